// breaking_formulas.cpp - breaking height and the breaking terms of random
// waves (see breaking_formulas.h).
#include "coupling/breaking_formulas.h"

#include <algorithm>
#include <cmath>

#include "base/math_functions.h"

namespace {

// Heights below this carry no energy worth breaking (m).
constexpr float kNoWave = 1.0e-4f;
// 8/g: turns a dissipation into a rate per unit of wave energy E = g H^2 / 8.
constexpr float kEightOverG = 0.8154944f;

// No wave: nothing dissipates; the fraction is left as the caller had it.
bool no_wave(float hrms, float& diss, int& flag, float& rate) {
  if (hrms >= kNoWave) return false;
  diss = 0.0f;
  flag = 0;
  rate = 0.0f;
  return true;
}

// The outputs for the fraction q and the dissipation d it gives: breaking
// when q exceeds the threshold, otherwise all four zero.
void set_terms(float q, float threshold, float d, float hrms, float& qb, float& diss, int& flag, float& rate) {
  if (q > threshold) {
    qb = q;
    diss = d;
    rate = kEightOverG * (-d) / (hrms * hrms);
    flag = 1;
  } else {
    qb = 0.0f;
    diss = 0.0f;
    rate = 0.0f;
    flag = 0;
  }
}

}  // namespace

void BREAK_HEIGHT_MAX(float h, float /*slope*/, float kw, float& hmax) {
  // Only the divisor is floored: at k = 0 the tanh argument is 0 and so is Hm.
  const float kh = kw * h;
  hmax = 0.88f / std::max(kw, 1.0e-6f) * std::tanh((0.76f * kh + 0.29f) * kh / 0.88f);
}

void BREAK_DISS_EXP_TERMS(float hmax, float hrms, float f, float& qb, float& diss, int& flag, float& rate) {
  if (no_wave(hrms, diss, flag, rate)) return;
  const float q = hrms >= hmax ? 1.0f : 15.7053f * std::exp(-2.754f / std::pow(hrms / hmax, 1.342f));
  set_terms(q, 0.02f, -2.4525f * f * q * hmax * hmax, hrms, qb, diss, flag, rate);  // D = -(g/4) f Q Hm^2
}

void BREAK_DISS_ERF_TERMS(float h, float hmax, float hrms, float f, float& qb, float& diss, int& flag,
                          float& rate) {
  if (no_wave(hrms, diss, flag, rate)) return;
  const float r = hmax / hrms;
  float q = 1.0f + 0.942809f * (r * r * r + 1.5f * r) * std::exp(-r * r) - ERF_SERIES(r);
  q = std::min(std::max(q, 0.0f), 1.0f);
  set_terms(q, 0.05f, -2.601269f * f * q * hrms * hrms * hrms / std::max(h, 1.0e-4f), hrms, qb, diss, flag, rate);
}
