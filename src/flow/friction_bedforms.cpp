// friction_bedforms.cpp - see friction_bedforms.h.
//
// FRIC_DRAG_ITER: u* = sqrt(U X); in the viscous regime (Re* = h u*/nu <=
// 11.63) the linear friction nu / h; otherwise the log law with the
// roughness function dB of ks+ = 30 z0 u* / nu (0 hydraulically smooth below
// 2.25, 2.5 ln ks+ - 3.3 fully rough from 90, a sine blend between):
//   X = 0.4 u* / ln(Re* exp(0.4 (5.2 - dB))).
// Ripples: the wave ripples follow the orbital excursion A over the grain
// size, the current ripples the grain size, washed out between two Shields
// numbers; the larger of each pair is the equilibrium, approached at rates
// that grow with the excess Shields number.
#include "flow/friction_bedforms.h"

#include <cmath>

#include "FLOW_DATA.h"
#include "flow/friction.h"
#include "flow/friction_models.h"

namespace {

constexpr float two_pi = 6.2831855f;

}  // namespace

void FRIC_DRAG_ITER(float h, float z0, float u, float& x) {
  const float nu = FLOW_DATA::visc_kin;
  const float zr = z0 > 1.0e-6f ? z0 : 1.0e-6f;
  const float r = 0.4f / std::log(h / (zr < h ? zr : h));
  const float x0 = u * r * r;
  x = x0;
  float xnew = x0;
  for (int it = 1; it <= 10; ++it) {
    const float ustar = std::sqrt(std::fabs(u * x));
    const float re = h * ustar / nu;
    if (re > 11.63f) {
      const float ksp = 30.0f * z0 * ustar / nu;
      float db = 0.0f;
      if (ksp >= 90.0f) {
        db = 2.5f * std::log(ksp) - 3.3f;
      } else if (ksp >= 2.25f) {
        db = (2.5f * std::log(ksp) - 3.3f) * std::sin(0.4258f * (std::log(ksp) - 0.811f));
      }
      xnew = 0.4f * ustar / std::log((re > 0.001f ? re : 0.001f) * std::exp(0.4f * (5.2f - db)));
    } else {
      xnew = nu / h;
    }
    if (xnew < 0.0f || xnew > 1.0f) {
      x = x0;
      return;
    }
    if (std::fabs(xnew - x) / x < 0.001f) return;
    x = xnew;
  }
  x = xnew;
}

void RIPPLE_EQUILIBRIUM(float s, float d, float uw, float t, float& eta, float& lambda) {
  const float psi = uw * uw / ((s - 1.0f) * 9.81f * d);
  const float a = t * uw / two_pi;
  if (psi < 10.0f) {
    eta = 0.22f * a;
    lambda = 1.25f * a;
  } else if (psi < 250.0f) {
    eta = 2.8e-13f * std::pow(250.0f - psi, 5.0f) * a;
    lambda = 1.4e-6f * std::pow(250.0f - psi, 2.5f) * a;
  } else {
    eta = 0.0f;
    lambda = 0.0f;
  }
  const float eta_min = 1000.0f * d / 7.0f;
  const float lambda_min = 1000.0f * d;
  if (eta < eta_min) eta = eta_min;
  if (lambda < lambda_min) lambda = lambda_min;
}

void RIPPLE_EVOLVE(float s, float d, float dstar, float thetacr, float h, float u, float uw, float t, float& eta,
                   float& lambda, std::optional<float> dt) {
  const float a = uw * t / two_pi;
  // Wave friction factor of the grain roughness ks = 2.5 d (z0 = ks / 30).
  const float fw = FRIC_FW_SWART(2.5f * d / 30.0f, uw, t);
  const float dg = (s - 1.0f) * 9.81f * d;

  // Shields numbers of the waves and of the current (log law over d / 12).
  const float theta_w = 0.5f * fw * uw * uw / dg;
  const float theta_c = FRIC_CD_FROM_Z0(d / 12.0f, h) * u * u / dg;
  if (thetacr >= (theta_w > theta_c ? theta_w : theta_c)) return;

  // Wave ripples.
  const float rel = a / d;
  float lambda_w, eta_w;
  if (rel < 6000.0f) {
    lambda_w = a / (1.0f + 0.00187f * rel * (1.0f - std::exp(-std::pow(2.0e-4f * rel, 1.5f))));
    eta_w = 0.15f * lambda_w * (1.0f - std::exp(-std::pow(5000.0f / rel, 3.5f)));
  } else {
    lambda_w = a / 9.2063f;
    eta_w = 0.0f;
  }

  // Current ripples, washed out between theta1 and theta2.
  const float lambda_c = d * (500.0f + 1881.0f * std::pow(dstar, -1.5f));
  const float eta_c0 = 202.0f * d * std::pow(dstar, -0.554f);
  float theta1 = 0.916f, theta2 = 1.25f;
  if (dstar > 1.58f) {
    theta1 = 1.66f * std::pow(dstar, -1.3f);
    theta2 = 2.26f * std::pow(dstar, -1.3f);
  }
  float eta_c = 0.0f;
  if (theta_c > thetacr && theta_c <= theta1) {
    eta_c = eta_c0;
  } else if (theta_c > theta1 && theta_c <= theta2) {
    eta_c = eta_c0 * (theta2 - theta_c) / (theta2 - theta1);
  }

  const float lambda_eq = lambda_c > lambda_w ? lambda_c : lambda_w;
  const float eta_eq = eta_c > eta_w ? eta_c : eta_w;
  if (!dt) {
    eta = eta_eq;
    lambda = lambda_eq;
    return;
  }

  // Relaxation over the step, on the time scale of a ripple's migration.
  const float psi = uw * uw / dg;
  const float p = std::pow(psi, 1.07f);
  const float tc_ripple = eta_c * lambda_c / std::sqrt((s - 1.0f) * 9.81f * d * d * d);
  const float tc = tc_ripple > t ? tc_ripple : t;
  const float k_waves = 2.996f * p / (p + 21700.0f);
  const float k_step = 1.6f * tc / *dt;
  const float kmin = k_waves > k_step ? k_waves : k_step;
  float k_eta = kmin, k_lambda = kmin;
  const float excess = theta_c - thetacr;
  if (excess > 0.0f) {
    const float e = std::pow(excess, 1.5f);
    const float ke = 20.0f * e / (2.5f + e);
    const float kl = 12.0f * e / (2.5f + e);
    k_eta = ke > kmin ? ke : kmin;
    k_lambda = kl > kmin ? kl : kmin;
  }
  eta = eta + (eta_eq - eta) * (1.0f - std::exp(-k_eta * *dt / tc));
  lambda = lambda + (lambda_eq - lambda) * (1.0f - std::exp(-k_lambda * *dt / tc));
}

float FRIC_Z0_FROM_KS(float ks) { return ks / 30.0f; }

float FRIC_SQRT_EXCESS(float a, float b, float c) { return 5.67f * a * std::sqrt(b - c); }

void FRIC_LOG_DAMPING(float a1, float a2, float a3, float a4, float a5, float& r1, float& r2) {
  const float l = std::log(a2 / (a4 + a5)) - 1.0f;
  r1 = a1 / (1.5625f * (a2 / a3) * l * l + 1.0f);
  r2 = r1 * (8.0f * a2 / a3 + 1.0f);
}
