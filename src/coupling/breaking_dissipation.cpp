// breaking_dissipation.cpp - breaking dissipation of random waves.
//
// The breaking height Hm of a row comes from its depth and the wave number of
// its mean wave (BREAK_HEIGHT_MAX); the kernels turn Hm, the rms height and
// the frequency into the fraction of breaking waves Q, the dissipation D and
// its rate per unit of wave energy, which enters the column system.
#include "coupling/breaking_dissipation.h"

#include <algorithm>
#include <cmath>

#include "FLOW_DATA.h"
#include "GRID_DATA.h"
#include "WAVE_MODEL_DATA.h"
#include "coupling/wave_formulas.h"

namespace W = WAVE_MODEL_DATA;

namespace {

// Breaking height, rms height and frequency of segment row k (grid row j).
bool row_breaking_values(int k, int j, float& hmax, float& hrms, float& f) {
  const float kw = W::twopi / W::wlmr(k);
  if (kw < 1.0e-6f) return false;
  BREAK_HEIGHT_MAX(W::hmr(k), W::slpr(k), kw, hmax);
  hrms = W::hrow(j) / 1.4142135f;
  f = W::sgmr(k) / W::twopi;
  return true;
}

}  // namespace

void BREAK_DISS_EXP(float& d, int code, int i, int k, int j) {
  (void)code;
  d = 0.0f;
  W::dissw(i, j) = 0.0f;
  W::ibrk(i, j) = 0;
  float hmax, hrms, f, qb = 0.0f;
  if (!row_breaking_values(k, j, hmax, hrms, f)) return;
  BREAK_KERNEL_EXP(hmax, hrms, f, qb, W::dissw(i, j), W::ibrk(i, j), d);
}

void BREAK_DISS_ERF(float& d, int code, int i, int k, int j) {
  d = 0.0f;
  W::dissw(i, j) = 0.0f;
  W::ibrk(i, j) = 0;
  if (W::ibref == 1 || code >= 6) return;
  float hmax, hrms, f, qb = 0.0f;
  if (!row_breaking_values(k, j, hmax, hrms, f)) return;
  BREAK_KERNEL_ERF(W::hmr(k), hmax, hrms, f, qb, W::dissw(i, j), W::ibrk(i, j), d);
}

void BREAK_FRACTION(float h, float hrms, float wlen, float gamma, float& qb) {
  const float kw = 6.2831855f / wlen;
  const float hm = (0.88f / kw) * std::tanh(gamma * kw * h / 0.88f);
  const float r = hm / hrms;
  qb = std::exp(-(r * r));
}

float BREAK_DISS_RATE(float h, float hw, float tp, float wlen) {
  const float kw = 6.2831855f / wlen;
  const float hm = 0.14f * wlen * std::tanh(0.78f * kw * h / 0.88f);
  const float hr = hw / 1.4142135f;
  const float r = hr * hr / (hm * hm);
  const float q = std::exp((0.9698f * r - 1.0f) / (0.6574f * r));
  if (q < 0.5f) return 0.0f;
  return 0.25f * q * FLOW_DATA::rho_water * 9.81f * hm * hm / tp;
}

void BREAK_DISS_CELLS(const qel::Array1<float>& hw, const qel::Array1<float>& tp, const qel::Array1<float>& dir,
                      const qel::Array1<float>& h, const qel::Array1<float>& u, const qel::Array1<float>& v,
                      qel::Array1<float>& qb, qel::Array1<float>& d) {
  // The heights of the flow grid carry the ramp; the formula wants them free of it.
  const float s = std::sqrt(std::max(FLOW_DATA::ramp, 1.0e-5f)) * 1.4142135f;
  for (int n = 1; n <= GRID_DATA::ncells; ++n) {
    const float om = 6.2831855f / tp(n);
    const float kw = wavenumber(om, dir(n), h(n), u(n), v(n));
    const float slope = std::cos(dir(n)) * GRID_DATA::dzbx(n) + std::sin(dir(n)) * GRID_DATA::dzby(n);
    float hmax, diss = 0.0f;
    int flag = 0;
    BREAK_HEIGHT_MAX(h(n), slope, kw, hmax);
    BREAK_KERNEL_EXP(hmax, hw(n) / s, 1.0f / tp(n), qb(n), diss, flag, d(n));
  }
}
