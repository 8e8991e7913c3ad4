// grain_formulas.cpp - class diameters, settling velocity, porosity,
// incipient motion and bed-slope factors of a grain. The constants are those
// of the published fits, in single precision as the fits were made.
#include "sediment/grain_formulas.h"

#include <cmath>

#include "FLOW_DATA.h"
#include "SED_DATA.h"

void CLASS_DIAMETERS_FROM_BOUNDS(int n, const float* b, float* d) {
  for (int k = 0; k < n; ++k) d[k] = std::sqrt(b[k] * b[k + 1]);
}

void CLASS_BOUNDS_FROM_DIAMETERS(int n, const float* d, float* b) {
  if (n < 1) return;
  if (n == 1) {
    b[0] = d[0];
    b[1] = d[0];
    return;
  }
  for (int k = 0; k < n - 1; ++k) b[k + 1] = std::sqrt(d[k] * d[k + 1]);
  // The outer bound lies as far outside the outer diameter, in ln d, as the
  // neighbouring inner bound lies inside it.
  b[0] = d[0] * d[0] / b[1];
  b[n] = d[n - 1] * d[n - 1] / b[n - 1];
}

void PERCENTILE_DIAMETER(int n, const float* /*dc*/, const float* b, const float* f, float p, float& diameter) {
  float below = 0.0f;  // cumulative fraction below class k
  for (int k = 0; k < n; ++k) {
    const float upto = below + f[k];
    if (upto >= p && p > below) {
      // Linear in the cumulative fraction, geometric in the diameter.
      const float w = (upto - p) / (upto - below);
      diameter = std::exp((1.0f - w) * std::log(b[k + 1]) + w * std::log(b[k]));
      return;
    }
    below = upto;
  }
  diameter = p > below ? b[n] : b[0];
}

float FALL_VELOCITY_SOULSBY(float nu, float d, float dstar, float c) {
  // 107.3296 = 10.36^2: the velocity is zero for D* = 0.
  const float hinder = std::pow(1.0f - c, 4.7f);
  return nu / d * (std::sqrt(107.3296f + 1.049f * hinder * (dstar * dstar * dstar)) - 10.36f);
}

float FALL_VELOCITY_VANRIJN(float nu, float d) {
  const float g = SED_DATA::gred;
  if (d > 6.5e-5f && d <= 1.0e-4f) return d * d * g / (18.0f * nu);
  if (d > 1.0e-4f && d <= 0.001f) return 10.0f * nu / d * (std::sqrt(1.0f + 0.01f * g * (d * d * d) / (nu * nu)) - 1.0f);
  return 1.1f * std::sqrt(g * d);
}

float FALL_VELOCITY_WU(float sf, float d, float dstar) {
  const float m = 53.5f * std::exp(-0.65f * sf);
  const float nn = 5.65f * std::exp(-2.5f * sf);
  const float ex = 0.7f + 0.9f * sf;
  // 1.333333 as in the published fit, not 4/3 to full precision.
  const float inner = std::pow(1.333333f * nn / (m * m) * (dstar * dstar * dstar), 1.0f / ex);
  return FLOW_DATA::visc_kin * m / nn / d * std::pow(std::sqrt(0.25f + inner) - 0.5f, ex);
}

float POROSITY_WU(float d50_mm) { return 0.13f + 0.21f / std::pow(d50_mm + 0.002f, 0.21f); }

float DEY_SLOPE_FACTOR(float s1, float s2, float tan_phi) {
  return std::pow(1.0f + s1 / tan_phi, 0.75f) * std::pow(1.0f - std::fabs(s2) / tan_phi, 0.37f);
}

float WU_SLOPE_SHEAR(float alpha, float phi, float tau, float tauc) {
  const float e = std::sin(alpha) / std::sin(phi);
  if (alpha > 0.0f) return tau + (1.0f + 0.22f * std::pow(tau / tauc, 0.15f) * std::exp(2.0f * e)) * tauc * e;
  return tau + e * tauc;
}

float CRIT_SHIELDS_SOULSBY(float dstar) {
  return 0.3f / (1.0f + 1.2f * dstar) + 0.055f * (1.0f - std::exp(-0.02f * dstar));
}

float CRIT_SHIELDS_WU(float dstar) {
  if (dstar < 1.5f) return 0.126f * std::pow(dstar, -0.44f);
  if (dstar < 10.0f) return 0.131f * std::pow(dstar, -0.55f);
  if (dstar < 20.0f) return 0.0685f * std::pow(dstar, -0.27f);
  if (dstar < 40.0f) return 0.0173f * std::pow(dstar, 0.19f);
  if (dstar < 150.0f) return 0.0115f * std::pow(dstar, 0.3f);
  return 0.052f;
}

float CRIT_VELOCITY_SOULSBY(float d, float dstar, float h) {
  const float theta = CRIT_SHIELDS_SOULSBY(dstar);
  return 7.0f * std::pow(h / d, 1.0f / 7.0f) * std::sqrt(SED_DATA::gred * d * theta);
}

float CRIT_VELOCITY_VANRIJN(float d50, float d90, float h) {
  if (d50 < 0.0005f) return 0.19f * std::pow(d50, 0.1f) * std::log10(4.0f * h / d90);
  return 8.5f * std::pow(d50, 0.6f) * std::log10(4.0f * h / d90);
}

float CRIT_ORBITAL_VELOCITY(float d, float t) {
  const float g = SED_DATA::gred;
  // The exponents as fitted (0.66 and 0.33, not 2/3 and 1/3).
  if (d < 0.0005f) return 0.24f * std::pow(g, 0.66f) * std::pow(d, 0.33f) * std::pow(t, 0.33f);
  return 0.95f * std::pow(g, 0.57f) * std::pow(d, 0.43f) * std::pow(t, 0.14f);
}
