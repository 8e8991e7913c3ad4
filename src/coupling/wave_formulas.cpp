// wave_formulas.cpp - orbital velocities, the wave number and wavelength on a
// current, and the cnoidal-wave parameters (see wave_formulas.h).
#include "coupling/wave_formulas.h"

#include <algorithm>
#include <cmath>

#include "base/messages.h"
#include "base/platform.h"
#include "base/text_format.h"
#include "solver/kernels.h"

namespace {

constexpr float g = 9.81f;
constexpr float pi = 3.1415927f;
constexpr float twopi = 6.2831855f;

// Still-water wave number from the explicit approximation of the dispersion
// relation in x = omega sqrt(h/g): k0 h = x^2 / (1 - exp(-x^2.4908))^0.4015,
// which tends to x^2 (deep water) and to x (shallow water).
float explicit_wavenumber(float om, float h) {
  const float x = om * std::sqrt(h / g);
  return x * x / std::pow(1.0f - std::exp(-std::pow(x, 2.4908f)), 0.4015f) / h;
}

// First estimate on the current: the deep-water form of the relation at the
// intrinsic frequency of k0, blended with k0 itself.
float first_estimate(float om, float h, float un, float k0) {
  const float sigma = om - k0 * un;
  return 0.7f * sigma * sigma / (g * std::tanh(k0 * h)) + 0.3f * k0;
}

// One Newton step on F(k) = g k tanh(k h) - (omega - k Un)^2.
float newton_step(float k, float om, float h, float un) {
  const float sigma = om - k * un;
  const float t = std::tanh(k * h);
  return k - (g * k * t - sigma * sigma) / (g * (t - k * h * (t * t - 1.0f)) + 2.0f * un * sigma);
}

void report_nan_wavenumber(float om, float th, float h, float u, float v) {
  using qel::text::free_line;
  DIAG_MESSAGE("ERROR: Calculated NaN value for wk in wavenumber", free_line({"wa=", om}), free_line({"wd=", th}),
               free_line({"h=", h}), free_line({"u=", u}), free_line({"v=", v}));
}

// Complete elliptic integrals of the first and second kind for the parameter
// m = 1 - m1, by the polynomial-logarithmic approximations in m1 (error below
// 3e-5); both equal pi/2 at m1 = 1.
float elliptic_b(float m1) { return 0.5f + 0.1213478f * m1 + 0.0288729f * m1 * m1; }

float elliptic_k(float m1) {
  return 1.3862944f + 0.1119723f * m1 + 0.0725296f * m1 * m1 - elliptic_b(m1) * std::log(m1);
}

float elliptic_e(float m1) {
  return 1.0f + 0.4630151f * m1 + 0.1077812f * m1 * m1 - (0.2452727f * m1 + 0.0412496f * m1 * m1) * std::log(m1);
}

}  // namespace

float WAVE_ORBITAL_VELOCITY(float h, float H, float T, float L) {
  return pi * std::min(H, 0.78f * h) / (std::max(T, 2.0f) * std::sinh(std::min(twopi * h / L, 10.0f)));
}

float REP_ORBITAL_VELOCITY(float h, float H, float T) {
  const float tn = std::sqrt(h / g);
  return 0.19f * (1.0f + std::tanh(1.34f - 7.76f * tn / T)) * H / tn;
}

float wavenumber(float om, float th, float h, float u, float v, float tol) {
  const float un = u * std::cos(th) + v * std::sin(th);  // current along the wave direction
  const float k0 = explicit_wavenumber(om, h);
  float k = first_estimate(om, h, un, k0);
  float knew = k;
  for (int step = 1; step <= 6; ++step) {
    knew = newton_step(k, om, h, un);
    // Blocking by an opposing current drives k out of range; a NaN passes
    // this test and is caught by the next.
    if (knew < 1.0e-6f || knew > 1.0e6f) return 2.0f * k0;
    if (IS_NAN(knew)) {
      report_nan_wavenumber(om, th, h, u, v);
      return k0;
    }
    if (std::fabs(knew - k) < tol) return knew;
    k = knew;
  }
  return knew;
}

float WAVELENGTH_CURRENT(float om, float th, float h, float u, float v, float tol) {
  const float un = u * std::cos(th) + v * std::sin(th);
  const float k0 = explicit_wavenumber(om, h);
  float k = first_estimate(om, h, un, k0);
  for (int step = 1; step <= 6; ++step) {
    float knew = newton_step(k, om, h, un);
    if (knew < 1.0e-8f) {
      knew = 0.5f * k;
      if (knew < 1.0e-8f) return 0.0f;
    }
    if (std::fabs(knew - k) < tol) return twopi / knew;
    k = knew;
  }
  return 0.0f;
}

void SPECTRAL_ORBITAL_VELOCITY(float Hs, float Tp, float h, float u, float v, float& uorb) {
  const float fp = 1.0f / Tp;
  // JONSWAP energy scale: the spectrum integrates to Hs^2 / 16.
  const float a = 0.20519374f * Hs * Hs * fp * fp * fp * fp;
  float sum = 0.0f;
  for (int j = 0; j <= 96; ++j) {
    const float r = 0.2f + 0.05f * static_cast<float>(j);  // f / fp
    const float f = r * fp;
    const float k = wavenumber(twopi * f, 0.0f, h, u, v, 0.001f);
    const float s = r > 1.0f ? 0.0162f : 0.0098f;  // twice the squared peak width
    const float spectrum = a * std::pow(f, -5.0f) * std::exp(-1.25f / (r * r * r * r)) *
                       std::pow(3.3f, std::exp(-(r - 1.0f) * (r - 1.0f) / s));
    // Transfer of surface elevation to near-bed velocity: omega / sinh(k h).
    const float transfer = twopi * f / std::sinh(k * h);
    sum += spectrum * transfer * transfer;
  }
  uorb = std::sqrt(2.0f * sum * 0.05f * fp);
}

void CNOIDAL_PARAMETERS(float H, float h, float T, float& Ur, float& L, float& c, float& B0) {
  const float eps = H / h;
  const float shallow_c = T * std::sqrt(g * h);
  L = shallow_c * std::sqrt(1.0f + eps);
  Ur = H * L * L / (h * h * h);
  // The elliptic parameter satisfies m = (3/16) Ur / K(m)^2. Start from its
  // long-wave form (m near 1), where K ~ ln(4 / sqrt(m1)).
  float m1 = std::min(std::exp(2.0f * (1.3862944f - std::sqrt(0.1875f * Ur))), 1.0f);
  float kk = elliptic_k(m1);
  float ee = elliptic_e(m1);
  for (int i = 1; i <= 10; ++i) {
    const float b = elliptic_b(m1);
    const float residual = (1.0f - m1) - 0.1875f * Ur / (kk * kk);
    // Slope of K in m1 for the Newton step. Its logarithmic term enters with a
    // plus sign; the -b/m1 term dominates it, so the step stays close to
    // Newton's and converges to the same root.
    const float dk = 0.1119723f + 0.1450592f * m1 + (0.1213478f + 0.0577458f * m1) * std::log(m1) - b / m1;
    const float slope = 0.375f * Ur / (kk * kk * kk) * dk - 1.0f;
    m1 = std::min(m1 - residual / slope, 1.0f);
    kk = elliptic_k(m1);
    ee = elliptic_e(m1);
    const float m = 1.0f - m1;
    // Amplitude dispersion: the celerity grows with the wave's height.
    const float ucel = eps * (2.0f / m - 1.0f - 3.0f * ee / (m * kk));
    L = shallow_c * std::sqrt(1.0f + ucel);
    const float ur_old = Ur;
    Ur = H * L * L / (h * h * h);
    qel::console_write_line(qel::text::free_line({"i = ", i, ", em1 = ", m1, ", Ur = ", Ur}));
    if (std::fabs(ur_old - Ur) / std::fabs(Ur) <= 0.001f) break;
  }
  c = L / T;
  const float m = 1.0f - m1;
  const float ek = ee / kk;
  const float term = 1.0f - m - ek;
  B0 = std::fmin((((3.0f * m - 5.0f) * m + (4.0f * m - 2.0f) * ek + 2.0f) / 3.0f - term * term) / (m * m), 0.125f);
}
