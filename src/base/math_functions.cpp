// math_functions.cpp - log-normal distribution, error function, gamma and
// beta functions, exponential integrals. Single precision throughout; only the
// moduli of complex values that steer the series are formed in double.
#include "base/math_functions.h"

#include <cmath>

namespace {

constexpr float kEulerGamma = 0.5772157f;
constexpr float kPi = 3.1415927f;
constexpr float kSqrtTwoPi = 2.5066283f;

double modulus(ComplexF z) { return std::abs(std::complex<double>(z.real(), z.imag())); }

// Lanczos coefficients of ln Gamma with shift 5.5 (six terms).
constexpr float kLanczos[6] = {76.18009172947146f,  -86.50532032941677f,    24.01409824083091f,
                               -1.231739572450155f, 0.1208650973866179e-2f, -0.5395239384953e-5f};

}  // namespace

float LOGNORMAL_PDF(float x, float m, float s) {
  const float z = (std::log(x) - m) / s;
  return std::exp(-(z * z) / 2.0f) / (x * s * kSqrtTwoPi);
}

float LOGNORMAL_QUANTILE(float p, float m, float s) {
  // ln q = m + s sqrt(2) erfinv(2p - 1) = m - s sqrt(2) erfinv(1 - 2p).
  const float t = 1.0f - 2.0f * p;
  const float z = ERF_INV(t);
  return std::exp(z * (-1.4142135f) * s + m);
}

float ERF_INV(float y) {
  // Winitzki's approximation; 4.546894 = 2 / (pi a).
  constexpr float a = 0.140012f;
  const float l = std::log(1.0f - y * y);
  const float c = 4.546894f + l / 2.0f;
  const float sign = y > 0.0f ? 1.0f : (y < 0.0f ? -1.0f : 0.0f);
  return sign * std::sqrt(std::sqrt(c * c - l / a) - c);
}

float ERF_SERIES(float x) {
  if (x > 3.0f) return 1.0f;
  // The alternating series diverges in single precision far from 0; erf is
  // odd, so below -3 it is -1 as above 3 it is 1.
  if (x < -3.0f) return -1.0f;
  // erf(x) = 2x/sqrt(pi) * sum_i (-1)^i x^(2i) / (i! (2i+1)).
  const float b = 2.0f * x / 1.7724539f;
  const float bound = 1.0e-4f / b;
  float term = 1.0f;
  float sum = 1.0f;
  for (int i = 1; i <= 40; ++i) {
    term = -term * x * x * static_cast<float>(2 * i - 1) / static_cast<float>(i * (2 * i + 1));
    if (std::fabs(term) <= bound) break;
    sum += term;
  }
  return std::fmin(1.0f, b * sum);
}

float GAMMA_LN(float x) {
  float series = 1.0f;
  for (int j = 1; j <= 6; ++j) series += kLanczos[j - 1] / (x + static_cast<float>(j));
  return (x + 0.5f) * std::log(x + 5.5f) - (x + 5.5f) + std::log(kSqrtTwoPi * series / x);
}

float BETA_FN(float a, float b) { return std::exp(GAMMA_LN(a) + GAMMA_LN(b) - GAMMA_LN(a + b)); }

void EXPINT_COMPLEX(ComplexF z, ComplexF& e1) {
  if (z.real() == 0.0f && z.imag() == 0.0f) {
    e1 = ComplexF(1.0e30f, 0.0f);
    return;
  }
  const double az = modulus(z);
  if (az <= 10.0 || (z.real() < 0.0f && az < 20.0)) {
    // E1(z) = -gamma - ln z - sum_{k>=1} (-z)^k / (k k!), written as z * e.
    ComplexF c(1.0f, 0.0f);
    ComplexF e(1.0f, 0.0f);
    for (int k = 1; k <= 150; ++k) {
      c = -c * static_cast<float>(k) * z / static_cast<float>((k + 1) * (k + 1));
      e += c;
      if (modulus(c) <= 1.0e-6 * modulus(e)) break;
    }
    e1 = -kEulerGamma - std::log(z) + z * e;
  } else {
    // Continued fraction E1(z) = exp(-z) / (z + 1/(1 + 1/(z + 2/(1 + 2/(z + ...))))).
    ComplexF t(0.0f, 0.0f);
    for (int k = 120; k >= 1; --k) {
      const float fk = static_cast<float>(k);
      t = fk / (1.0f + fk / (z + t));
    }
    e1 = std::exp(-z) / (z + t);
    if (z.real() <= 0.0f && z.imag() == 0.0f) e1 = ComplexF(e1.real(), e1.imag() - kPi);
  }
}

ComplexF EXPINT_SERIES(float x) {
  ComplexF e1;
  EXPINT_COMPLEX(ComplexF(x, 0.0f), e1);
  return e1;
}

float EXPINT_EI(float x) {
  if (x == 0.0f) return -1.0e25f;
  if (x <= 40.0f) {
    // Ei(x) = gamma + ln|x| + sum_{k>=1} x^k / (k k!) (the modulus keeps the
    // series valid for x < 0, where Ei(x) = -E1(-x)).
    float c = 1.0f;
    float sum = 1.0f;
    for (int k = 1; k < 100; ++k) {
      c = c * x * static_cast<float>(k) / static_cast<float>((k + 1) * (k + 1));
      sum += c;
      if (std::fabs(c / sum) <= 1.0e-15f) break;
    }
    return kEulerGamma + std::log(std::fabs(x)) + x * sum;
  }
  // Asymptotic form e^x / x * sum_{k=0..20} k! / x^k.
  float term = 1.0f;
  float sum = 1.0f;
  for (int k = 1; k <= 20; ++k) {
    term = term * static_cast<float>(k) / x;
    sum += term;
  }
  return std::exp(x) / x * sum;
}
