// Breaking height and breaking terms: values worked out in double precision
// beside each case.
#include <gtest/gtest.h>

#include <cmath>

#include "coupling/breaking_formulas.h"

namespace {

double hm_ref(double h, double k) {
  return 0.88 / std::max(k, 1e-6) * std::tanh((0.29 + 0.76 * k * h) * k * h / 0.88);
}

double q_exp_ref(double ratio) { return ratio >= 1.0 ? 1.0 : 15.7053 * std::exp(-2.754 / std::pow(ratio, 1.342)); }

double q_erf_ref(double r) {
  const double q = 1.0 + 0.942809 * (r * r * r + 1.5 * r) * std::exp(-r * r) - std::erf(r);
  return std::min(std::max(q, 0.0), 1.0);
}

TEST(BreakHeightMax, DepthLimitedHeight) {
  struct Case {
    float h, k;
  } cases[] = {{2.0f, 0.5f}, {10.0f, 0.05f}, {0.5f, 2.0f}, {30.0f, 1.0f}};
  for (const auto& c : cases) {
    float hm = -1.0f;
    BREAK_HEIGHT_MAX(c.h, 0.0f, c.k, hm);
    EXPECT_NEAR(hm, hm_ref(c.h, c.k), 2e-6 * hm_ref(c.h, c.k)) << "h=" << c.h << " k=" << c.k;
  }
  float hm = 0.0f;
  BREAK_HEIGHT_MAX(2.0f, 0.0f, 0.5f, hm);
  EXPECT_NEAR(hm, 1.76 * std::tanh(1.05 / 0.88), 1e-5);  // about 1.463 m
  // Deep water: tanh -> 1 and Hm -> 0.88/k, the steepness limit.
  BREAK_HEIGHT_MAX(100.0f, 0.0f, 1.0f, hm);
  EXPECT_FLOAT_EQ(hm, 0.88f);
}

TEST(BreakHeightMax, FlooredDivisorAndIgnoredSlope) {
  float hm = -1.0f;
  BREAK_HEIGHT_MAX(5.0f, 0.0f, 0.0f, hm);
  EXPECT_EQ(hm, 0.0f);  // 0.88/1e-6 * tanh(0)
  // k = 1e-8: the tanh argument uses k itself, only the divisor is floored.
  BREAK_HEIGHT_MAX(5.0f, 0.0f, 1e-8f, hm);
  EXPECT_NEAR(hm, 0.88 / 1e-6 * std::tanh((0.29 + 0.76 * 5e-8) * 5e-8 / 0.88), 1e-9);
  EXPECT_NEAR(hm, 0.29 * 5e-8 / 1e-6, 1e-8);  // 0.0145 m, not the 0.88/k of an unfloored divisor
  float a = 0.0f, b = 0.0f;
  BREAK_HEIGHT_MAX(3.0f, 0.0f, 0.4f, a);
  BREAK_HEIGHT_MAX(3.0f, 0.3f, 0.4f, b);
  EXPECT_EQ(a, b);
}

TEST(BreakDissExpTerms, FractionAndDissipation) {
  const float hm = 1.5f, f = 0.1f;
  struct Case {
    float ratio;
    int flag;
  } cases[] = {
      {0.5f, 0},   // Q about 0.0146 < 0.02: nothing breaks
      {0.7f, 1},   // Q about 0.184
      {0.95f, 1},
      {1.0f, 1},   // Q = 1 at H = Hm
      {1.3f, 1},   // Q = 1 above Hm
  };
  for (const auto& c : cases) {
    float q = -7.0f, d = -7.0f, dc = -7.0f;
    int flag = -7;
    const float hrms = c.ratio * hm;
    BREAK_DISS_EXP_TERMS(hm, hrms, f, q, d, flag, dc);
    EXPECT_EQ(flag, c.flag) << c.ratio;
    if (c.flag == 0) {
      EXPECT_EQ(q, 0.0f);
      EXPECT_EQ(d, 0.0f);
      EXPECT_EQ(dc, 0.0f);
      continue;
    }
    const double qr = q_exp_ref(hrms / hm);
    EXPECT_NEAR(q, qr, 1e-5) << c.ratio;
    const double dr = -9.81 / 4.0 * f * qr * hm * hm;
    EXPECT_NEAR(d, dr, 1e-5 * std::fabs(dr) + 1e-7) << c.ratio;
    EXPECT_NEAR(dc, 8.0 / 9.81 * (-dr) / (hrms * hrms), 1e-5) << c.ratio;
  }
  EXPECT_NEAR(q_exp_ref(0.5), 0.0146, 1e-4);
  EXPECT_NEAR(q_exp_ref(0.7), 0.184, 1e-3);
  EXPECT_NEAR(15.7053 * std::exp(-2.754), 1.0, 1e-4);  // the explicit form meets Q = 1 at H = Hm
}

TEST(BreakDissErfTerms, FractionClampedAndDissipation) {
  const float h = 2.0f, hm = 1.2f, f = 0.125f;
  // R = Hm/H from 0.1 (H far above Hm: the raw form exceeds 1 and is clamped)
  // to 2.5 (almost no wave reaches Hm: Q < 0.05 and nothing breaks).
  for (float r : {0.1f, 0.5f, 1.0f, 1.5f, 2.0f, 2.5f}) {
    float q = -7.0f, d = -7.0f, dc = -7.0f;
    int flag = -7;
    const float hrms = hm / r;
    BREAK_DISS_ERF_TERMS(h, hm, hrms, f, q, d, flag, dc);
    const double qr = q_erf_ref(hm / static_cast<double>(hrms));
    if (qr <= 0.05) {
      EXPECT_EQ(flag, 0) << r;
      EXPECT_EQ(q, 0.0f);
      EXPECT_EQ(d, 0.0f);
      EXPECT_EQ(dc, 0.0f);
      continue;
    }
    EXPECT_EQ(flag, 1) << r;
    EXPECT_LE(q, 1.0f);
    EXPECT_NEAR(q, qr, 2e-4) << r;  // the series error function is good to about 1e-5
    const double dr = -2.601269 * f * q * std::pow(hrms, 3) / h;
    EXPECT_NEAR(d, dr, 1e-5 * std::fabs(dr)) << r;
    EXPECT_NEAR(dc, 8.0 / 9.81 * (-dr) / (hrms * hrms), 1e-5 * std::fabs(dc)) << r;
  }
  // The raw fraction at R = 0.1 is above 1: the clamp is what holds it at 1.
  EXPECT_GT(1.0 + 0.942809 * (0.001 + 0.15) * std::exp(-0.01) - std::erf(0.1), 1.0);
  float q = 0.0f, d = 0.0f, dc = 0.0f;
  int flag = 0;
  BREAK_DISS_ERF_TERMS(h, hm, hm / 0.1f, f, q, d, flag, dc);
  EXPECT_EQ(q, 1.0f);
  EXPECT_LT(q_erf_ref(2.5), 0.05);
  // A dry cell: the depth is floored at 1e-4 m.
  BREAK_DISS_ERF_TERMS(0.0f, hm, hm, f, q, d, flag, dc);
  EXPECT_NEAR(d, -2.601269 * f * q_erf_ref(1.0) * std::pow(1.2, 3) / 1e-4, 2e-4 * std::fabs(d));
}

TEST(BreakingTerms, NoWaveLeavesFractionAlone) {
  float q = 0.37f, d = 5.0f, dc = 5.0f;
  int flag = 1;
  BREAK_DISS_EXP_TERMS(1.0f, 0.5e-4f, 0.1f, q, d, flag, dc);
  EXPECT_EQ(q, 0.37f);
  EXPECT_EQ(d, 0.0f);
  EXPECT_EQ(dc, 0.0f);
  EXPECT_EQ(flag, 0);
  d = dc = 5.0f;
  flag = 1;
  BREAK_DISS_ERF_TERMS(1.0f, 1.0f, 0.5e-4f, 0.1f, q, d, flag, dc);
  EXPECT_EQ(q, 0.37f);
  EXPECT_EQ(d, 0.0f);
  EXPECT_EQ(dc, 0.0f);
  EXPECT_EQ(flag, 0);
}

}  // namespace
