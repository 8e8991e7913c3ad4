// Tests of the breaking dissipation of the column rows and of the fraction of
// breaking waves.
#include <gtest/gtest.h>

#include <cmath>

#include "WAVE_MODEL_DATA.h"
#include "coupling/breaking_dissipation.h"
#include "wave/wave_fixture.h"

namespace W = WAVE_MODEL_DATA;
using qel::test::WaveScope;

namespace {

// Row 1 of column 2 of a 3 x 2 grid with a row wave of length 40 m in 2 m
// depth and intrinsic frequency 0.8 rad/s; the row height hrow.
void row(const WaveScope& scope, float hrow) {
  qel::test::spectral_state(scope, 3, 2, 10.0f, [](int, int) { return 2.0f; }, {0.1f}, 5);
  W::wlmr(1) = 40.0f;
  W::hmr(1) = 2.0f;
  W::slpr(1) = 0.01f;
  W::sgmr(1) = 0.8f;
  W::hrow(1) = hrow;
  W::dissw(2, 1) = 7.0f;
  W::ibrk(2, 1) = 7;
}

float breaking_height() {
  float hmax;
  BREAK_HEIGHT_MAX(2.0f, 0.0f, 6.2831855f / 40.0f, hmax);
  return hmax;
}

}  // namespace

TEST(BreakingDissipation, ExponentialFormAtItsThresholds) {
  WaveScope scope;
  float d = 1.0f;
  // No wave: nothing, planes cleared.
  row(scope, 1.0e-4f);
  BREAK_DISS_EXP(d, 1, 2, 1, 1);
  EXPECT_EQ(d, 0.0f);
  EXPECT_EQ(W::dissw(2, 1), 0.0f);
  EXPECT_EQ(W::ibrk(2, 1), 0);
  // Above the breaking height every wave breaks: the rate is the dissipation over the energy.
  const float hmax = breaking_height(), f = 0.8f / 6.2831855f;
  row(scope, 1.5f * 1.4142135f * hmax);
  BREAK_DISS_EXP(d, 1, 2, 1, 1);
  const double hrms = 1.5 * hmax;
  EXPECT_NEAR(d, 0.8154944 * 2.4525 * f * hmax * hmax / (hrms * hrms), 1e-6);
  EXPECT_NEAR(W::dissw(2, 1), -2.4525 * f * hmax * hmax, 1e-6);
  EXPECT_EQ(W::ibrk(2, 1), 1);
  // Just below and above a fraction of 0.02: Q = 15.7053 exp(-2.754 / r^1.342).
  const double r02 = std::pow(2.754 / std::log(15.7053 / 0.02), 1.0 / 1.342);
  for (const auto& [factor, breaks] : {std::pair{0.999, false}, std::pair{1.001, true}}) {
    row(scope, static_cast<float>(factor * r02 * hmax * 1.4142135));
    BREAK_DISS_EXP(d, 1, 2, 1, 1);
    EXPECT_EQ(W::ibrk(2, 1), breaks ? 1 : 0) << factor;
    EXPECT_EQ(d > 0.0f, breaks);
  }
}

TEST(BreakingDissipation, TruncatedRayleighFormClearsOnObstaclesAndBackward) {
  WaveScope scope;
  float d = 1.0f;
  const float hmax = breaking_height();
  row(scope, 2.0f * 1.4142135f * hmax);
  BREAK_DISS_ERF(d, 1, 2, 1, 1);
  EXPECT_GT(d, 0.0f);
  EXPECT_EQ(W::ibrk(2, 1), 1);
  for (int code : {6, 9}) {
    row(scope, 2.0f * 1.4142135f * hmax);
    BREAK_DISS_ERF(d, code, 2, 1, 1);
    EXPECT_EQ(d, 0.0f);
    EXPECT_EQ(W::dissw(2, 1), 0.0f);
    EXPECT_EQ(W::ibrk(2, 1), 0);
  }
  row(scope, 2.0f * 1.4142135f * hmax);
  W::ibackw = 1;
  BREAK_DISS_ERF(d, 1, 2, 1, 1);
  EXPECT_EQ(d, 0.0f);
  // The exponential form acts in both.
  BREAK_DISS_EXP(d, 9, 2, 1, 1);
  EXPECT_GT(d, 0.0f);
  W::ibackw = 0;
  // At R = 1 the expression exceeds 1 and is limited to it.
  row(scope, 1.4142135f * hmax);
  BREAK_DISS_ERF(d, 1, 2, 1, 1);
  const double hrms = hmax, f = 0.8 / 6.2831855;
  EXPECT_NEAR(W::dissw(2, 1), -2.601269 * f * hrms * hrms * hrms / 2.0, 1e-5);
}

TEST(BreakingDissipation, FractionOfBreakingWavesReachesItsLimits) {
  float qb = -1.0f;
  BREAK_FRACTION(1.0e-6f, 0.5f, 20.0f, 0.78f, qb);
  EXPECT_NEAR(qb, 1.0f, 1e-6f);  // very shallow: every wave breaks
  BREAK_FRACTION(2.0f, 100.0f, 20.0f, 0.78f, qb);
  EXPECT_NEAR(qb, 1.0f, 1e-3f);
  BREAK_FRACTION(2.0f, 0.01f, 20.0f, 0.78f, qb);
  EXPECT_NEAR(qb, 0.0f, 1e-6f);
  const double kw = 2 * M_PI / 20.0, hm = 0.88 / kw * std::tanh(0.78 * kw * 2.0 / 0.88);
  BREAK_FRACTION(2.0f, 0.8f, 20.0f, 0.78f, qb);
  EXPECT_NEAR(qb, std::exp(-std::pow(hm / 0.8, 2)), 1e-6);
}

TEST(BreakingDissipation, RateAndCellsWithoutCaller) {
  // Below a Q of 0.5 nothing; above it a quarter of Q rho g Hm^2 / Tp.
  EXPECT_EQ(BREAK_DISS_RATE(5.0f, 0.2f, 8.0f, 50.0f), 0.0f);
  const double kw = 2 * M_PI / 50.0, hm = 0.14 * 50.0 * std::tanh(0.78 * kw * 2.0 / 0.88);
  const double r = std::pow(3.0 / 1.4142135, 2) / (hm * hm), q = std::exp((0.9698 * r - 1) / (0.6574 * r));
  EXPECT_NEAR(BREAK_DISS_RATE(2.0f, 3.0f, 8.0f, 50.0f) / (0.25 * q * 1025 * 9.81 * hm * hm / 8.0), 1.0, 1e-5);
}
