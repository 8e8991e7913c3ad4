// wu_capacity.cpp - the transport capacity of non-uniform sediment by Wu's
// fractional bed-load and suspended-load formulas.
//
// Per class k, with the critical stress tau_ck = 0.03 g (rhosed - rho_w) d_k
// xi_k (xi the hiding and exposure factor) and G = sqrt(g' d_k^3),
//
//   q_b = 0.0053 (tau'_b / tau_ck - 1)^2.2 G                (grain stress tau'_b)
//   q_s = 2.62e-5 ((tau_b / tau_ck - 1) U / ws_k)^1.74 G    (total stress tau_b)
//
// in m^2/s. Under waves the bed load is the vector sum of the loads of the
// crest and trough half cycles under the combined current and orbital
// velocity, and the suspended load is driven by the combined wave-current
// stress. CtstarP = rhosed (q_b + q_s) / (h U), at most 200 kg/m^3; rsk the
// suspended share.
#include <algorithm>
#include <cmath>

#include "FLOW_DATA.h"
#include "FRIC_DATA.h"
#include "GRID_DATA.h"
#include "SED_DATA.h"
#include "STEER_DATA.h"
#include "WAVE_FIELD_DATA.h"
#include "sediment/sediment_step.h"

using namespace SED_DATA;

namespace {

// Shared by both forms: the capacity and suspended share from the loads.
void store_loads(int i, int k, float qb, float qs, float depth, float u) {
  rsk(i, k) = qs / (qb + qs + 1.0e-15f);
  CtstarP(i, k) = std::min(200.0f, rhosed * (qb + qs) / (depth * u + 1.0e-15f));
}

// max(x, 0) where a NaN ratio counts as 0.
float excess(float x) { return x > 0.0f ? x : 0.0f; }

void current_only(int i, float w, float depth) {
  const float u = FLOW_DATA::uv(i);
  const float taub = FRIC_DATA::taub(i);
  // n' / n: the grain share of the Manning coefficient, not bounded.
  const float r = std::pow(d50(i), 0.166667f) / 20.0f / FRIC_DATA::mann_n(i);
  const float r15 = std::pow(r, 1.5f);
  for (int k = 1; k <= nsed; ++k) {
    const float tauck = 0.2943f * (rhosed - FLOW_DATA::rho_water) * diam(k) * varsigma(i, k);
    const float g = std::sqrt(gred * diam(k) * diam(k) * diam(k));
    const float tb = std::max(0.0f, r15 * taub / tauck - 1.0f);
    const float qb = bedload_fac * w * 0.0053f * std::pow(tb, 2.2f) * g;
    const float ts = std::max(0.0f, taub / tauck - 1.0f);
    const float qs = suspload_fac * w * 2.62e-5f * std::pow(ts * u / wsfall(k), 1.74f) * g;
    store_loads(i, k, qb, qs, depth, u);
  }
}

void wave_current(int i, float w, float depth) {
  namespace wf = WAVE_FIELD_DATA;
  const float u = FLOW_DATA::uv(i);
  const float uw = wf::Worbrep(i);
  const float t = wf::Wper(i);
  const float cf = FRIC_DATA::cfrict(i);
  const float rhow = FLOW_DATA::rho_water;
  const float d50i = d50(i), d90i = d90(i);

  // Wave-current angle, wrapped once from below.
  float phi = wf::Wang(i) - std::atan2(FLOW_DATA::v(i), FLOW_DATA::u(i));
  if (phi < 0.0f) phi += 6.283185f;

  const float a = std::max(0.01f, 0.5f * uw * t / 3.14159f);  // orbital semi-excursion
  // Wave ripples and the total roughness.
  const float lr = a / (1.0f + 0.00187f * (a / d50i) * (1.0f - std::exp(-std::pow(0.0002f * a / d50i, 1.5f))));
  const float hr = 0.15f * lr * (1.0f - std::exp(-std::pow(5000.0f * d50i / a, 3.5f)));
  const float ks = 3.0f * d90i + 12.0f * hr * hr / lr;
  const float r = std::min(std::pow(d50i, 0.1666667f) / 20.0f / FRIC_DATA::mann_n(i), 1.0f);
  const float xc = u * u / (u * u + 0.5f * uw * uw + 1.0e-15f);

  // Crest and trough half cycles.
  const float tc = 0.5f * t, tt = t - tc;
  const float ac = 3.141593f * tc / t, at = 3.141593f * tt / t;
  const float uc = std::sqrt(0.5f * uw * uw * std::fabs(1.0f + std::sin(2.0f * ac) / (12.0f * ac)));
  const float ut = std::sqrt(0.5f * uw * uw * std::fabs(1.0f + std::sin(2.0f * at) / (12.0f * at)));
  const float wc = std::sqrt(u * u + uc * uc + 2.0f * u * uc * std::cos(phi));
  const float wt = std::sqrt(u * u + ut * ut + 2.0f * u * ut * std::cos(3.141593f - phi));

  // Grain friction and the half-cycle bed stresses.
  const float fw = 0.237f * std::pow(a / (3.0f * d90i), -0.52f);
  const float fcw = 2.0f * cf * std::pow(r, 1.5f) * xc + fw * (1.0f - xc);
  const float tau_c = 0.5f * rhow * fcw * wc * wc;
  const float tau_t = 0.5f * rhow * fcw * wt * wt;

  // Deviation of each combined velocity from the current (half-angle formula).
  auto deviation = [u](float ub, float wb) {
    const float s = std::max(0.5f * (ub + u + wb), std::max(wb, u));
    return std::asin(std::min(1.0f, std::sqrt((s - u) * (s - wb) / ((wb + 1.0e-15f) * (u + 1.0e-15f)))));
  };
  const float alc = deviation(uc, wc), alt = deviation(ut, wt);
  const float cos_cross = std::cos(2.0f * alc + 2.0f * alt);

  // Combined stress for the suspension.
  const float tau_cur = rhow * cf * u * u;
  const float tau_w = 0.05925f * rhow * std::pow(a / ks, -0.52f) * uw * uw;
  const float tau_cw = std::sqrt(tau_cur * tau_cur + 2.0f * tau_cur * tau_w * std::cos(phi) + tau_w * tau_w);

  for (int k = 1; k <= nsed; ++k) {
    const float tauck = 0.2943f * (rhosed - rhow) * diam(k) * varsigma(i, k);
    const float g = std::sqrt(gred * diam(k) * diam(k) * diam(k));
    const float qc = 0.0053f * (tc / t) * std::pow(excess(tau_c / tauck - 1.0f), 2.2f);
    const float qt = 0.0053f * (tt / t) * std::pow(excess(tau_t / tauck - 1.0f), 2.2f);
    float phib = std::sqrt(std::max(0.0f, qc * qc + 2.0f * qc * qt * cos_cross + qt * qt));
    if (std::isnan(phib)) phib = 0.0f;
    const float qb = bedload_fac * w * g * phib;
    const float phis = std::pow(excess(tau_cw / tauck - 1.0f) * u / wsfall(k), 1.74f);
    const float qs = suspload_fac * w * 2.62e-5f * g * phis;
    store_loads(i, k, qb, qs, depth, u);
  }
}

}  // namespace

// Serial, cells and classes in order; ghost cells are not touched.
void SEDIMENT_CAPACITY_WU() {
  const bool waves = STEER_DATA::waves_on_flow_grid();
  for (int i = 1; i <= GRID_DATA::ncells; ++i) {
    const float w = FLOW_DATA::iwet(i) == 1 ? 1.0f : 0.0f;
    const float depth = std::max(FLOW_DATA::h(i), 3.0f * FLOW_DATA::mindep);
    if (waves) {
      wave_current(i, w, depth);
    } else {
      current_only(i, w, depth);
    }
  }
}
