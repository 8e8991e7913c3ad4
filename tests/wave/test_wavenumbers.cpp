// Tests of the wave numbers with current of the wave model and of the
// speeds of a column segment.
#include <gtest/gtest.h>

#include <cmath>

#include "WAVE_MODEL_DATA.h"
#include "base/platform.h"
#include "wave/march/wave_column.h"
#include "wave/march/wavenumbers.h"
#include "wave/wave_fixture.h"

namespace W = WAVE_MODEL_DATA;
using qel::test::WaveScope;

namespace {

// sigma^2 = g k tanh(k h) solved in double precision.
double exact_k(double sigma, double h) {
  double k = sigma * sigma / 9.806;
  for (int n = 0; n < 100; ++n) k -= (9.806 * k * std::tanh(k * h) - sigma * sigma) / (9.806 * (std::tanh(k * h) + k * h / std::pow(std::cosh(k * h), 2)));
  return k;
}

}  // namespace

TEST(Wavenumbers, WithoutCurrentTheClosedFormStands) {
  struct Case {
    float h, period;
  };
  for (const Case& c : {Case{0.5f, 10.0f}, Case{2.0f, 8.0f}, Case{10.0f, 8.0f}, Case{50.0f, 6.0f}, Case{200.0f, 4.0f}}) {
    const float om = 6.2831855f / c.period;
    float cp, cg, sg, k;
    WAVENUMBER_CUR(0.3f, c.h, 0.0f, 0.0f, om, cp, cg, sg, k);
    const double x = om * std::sqrt(c.h / 9.806);
    const double k0 = x * x / std::pow(1.0 - std::exp(-std::pow(x, 2.5)), 0.4) / c.h;
    EXPECT_NEAR(k / k0, 1.0, 1e-5) << c.h;
    // The closed form is good to better than one per cent.
    EXPECT_NEAR(k / exact_k(om, c.h), 1.0, 1e-2) << c.h;
    EXPECT_NEAR(sg, std::sqrt(9.806 * k0 * std::tanh(std::min(k0 * c.h, 10.0))), 1e-5 * om);
    EXPECT_NEAR(cp, sg / k, 1e-5 * cp);
    const double kh = std::min(k0 * c.h, 10.0);
    EXPECT_NEAR(cg, (0.5 + k0 * c.h / std::sinh(std::min(2 * kh, 10.0))) * cp, 1e-4 * cp);
  }
}

TEST(Wavenumbers, WithCurrentTheDopplerRelationIsSolved) {
  struct Case {
    float th, u, v;
  };
  for (const Case& c : {Case{0.0f, 1.0f, 0.0f}, Case{0.0f, -0.8f, 0.0f}, Case{0.5f, 0.6f, 0.8f}, Case{-1.0f, 0.3f, -1.5f}}) {
    const float h = 5.0f, om = 6.2831855f / 8.0f;
    float cp, cg, sg, k;
    WAVENUMBER_CUR(c.th, h, c.u, c.v, om, cp, cg, sg, k);
    const double un = c.u * std::cos(c.th) + c.v * std::sin(c.th);
    const double sigma = om - k * un;
    EXPECT_NEAR(sigma * sigma / (9.806 * k * std::tanh(k * h)), 1.0, 1e-4) << c.u << " " << c.v;
    EXPECT_NEAR(sg / sigma, 1.0, 1e-4);
  }
}

namespace {

// The wave number of the Doppler relation (om - k U a)^2 = g k tanh(k h) on
// its branch of positive intrinsic frequency: the first sign change of
// g k tanh(k h) - (om - k U a)^2 from k = 0, bracketed on a fine scan and
// halved to the round-off. 0 when the current blocks the waves (no root).
double doppler_k(double om, double h, double ua) {
  auto f = [&](double k) { return 9.806 * k * std::tanh(k * h) - (om - k * ua) * (om - k * ua); };
  const double k_deep = om * om / 9.806, k_top = ua > 0.0 ? om / ua : 40.0 * k_deep + 40.0 / h;
  const double step = k_deep / 2000.0;
  double lo = step * 1e-3;
  for (double hi = step; hi <= k_top; hi += step) {
    if (f(hi) > 0.0) {
      for (int n = 0; n < 200; ++n) {
        const double mid = (lo + hi) / 2.0;
        (f(mid) > 0.0 ? hi : lo) = mid;
      }
      return om - hi * ua > 0.0 ? hi : 0.0;
    }
    lo = hi;
  }
  return 0.0;
}

}  // namespace

// Wherever the current lets the waves through, the wave number is the root of
// the Doppler relation, in shallow and in deep water alike (the iteration
// must not give up and return the current-free answer once k h is large).
TEST(Wavenumbers, CurrentAlongTheWavesGivesTheDopplerRoot) {
  int roots = 0;
  for (float h : {2.0f, 5.0f, 10.0f, 50.0f})
    for (float period : {4.0f, 8.0f, 12.0f})
      for (float u : {-2.0f, -1.5f, -1.0f, -0.5f, 0.5f, 1.0f, 1.5f, 2.0f})
        for (float th : {0.0f, 0.6f, 1.04f}) {  // |cos| from 1 down to 0.506
          const float om = 6.2831855f / period;
          const double k = doppler_k(om, h, u * std::cos(static_cast<double>(th)));
          if (k == 0.0) continue;
          ++roots;
          float c, cg, sg, wk;
          WAVENUMBER_CUR(th, h, u, 0.0f, om, c, cg, sg, wk);
          EXPECT_NEAR(wk / k, 1.0, 1e-4) << "h " << h << " T " << period << " U " << u << " th " << th;
          EXPECT_NEAR(sg / (om - k * u * std::cos(static_cast<double>(th))), 1.0, 1e-4);
        }
  EXPECT_GT(roots, 270);
  // The case of the deep water against the current: 0.7023, not the current-free 0.2516.
  float c, cg, sg, wk;
  WAVENUMBER_CUR(0.0f, 50.0f, -1.5f, 0.0f, 6.2831855f / 4.0f, c, cg, sg, wk);
  EXPECT_NEAR(wk, 0.70226, 1e-4);
}

TEST(Wavenumbers, FallbacksGiveTheCurrentFreeAnswer) {
  const float h = 3.0f, om = 6.2831855f / 3.0f;
  float c0, cg0, sg0, k0;
  WAVENUMBER_CUR(0.0f, h, 0.0f, 0.0f, om, c0, cg0, sg0, k0);
  float c, cg, sg, k;
  // A current too strong against the waves: blocked.
  WAVENUMBER_CUR(0.0f, h, -5.0f, 0.0f, om, c, cg, sg, k);
  EXPECT_FLOAT_EQ(k, k0);
  EXPECT_FLOAT_EQ(sg, om);
  EXPECT_FLOAT_EQ(c, om / k0);
  // A current across the waves changes nothing.
  WAVENUMBER_CUR(0.0f, h, 0.0f, 2.0f, om, c, cg, sg, k);
  EXPECT_FLOAT_EQ(k, k0);
  EXPECT_FLOAT_EQ(sg, sg0);
  // Below 0.01 m/s the current is ignored.
  WAVENUMBER_CUR(0.0f, h, 0.009f, 0.0f, om, c, cg, sg, k);
  EXPECT_FLOAT_EQ(k, k0);
}

TEST(Wavenumbers, ColumnCeleritiesOfASegment) {
  WaveScope scope;
  qel::ConsoleCapture console;
  // depth(i, j) = 4 + i - 0.5 j.
  qel::test::prepared_condition(scope, 5, 4, 10.0f, [](int i, int j) { return 4.0f + i - 0.5f * j; },
                                {0.1f, 0.125f, 0.15f}, 7, [] { W::spectrum_energy(2, 4) = 1.0f; });
  qel::wave::allocate_column_work();
  for (int j = 1; j <= 4; ++j) {
    W::twave(1, j) = 8.0f;
    W::dirrow(j) = 0.2f;
  }
  COLUMN_CELERITIES(2, 2, 3, 0.125f);
  auto& w = qel::wave::work();
  const float om = W::twopi * 0.125f;
  for (int k = 0; k <= 2; ++k)
    for (int s = 1; s <= 2; ++s) {
      float c, cg, sg, wk;
      WAVENUMBER_CUR(W::theta(5), std::max(W::depn(1 + s, 2 + k), 0.01f), 0.0f, 0.0f, om, c, cg, sg, wk);
      EXPECT_FLOAT_EQ(w.cnl(k, s, 5), c) << k << s;
      EXPECT_FLOAT_EQ(w.cgnl(k, s, 5), cg) << k << s;
    }
  // Row 3: the mean of its corner depths, the wave of its mean direction and period.
  const float d1 = W::depn(2, 3), d2 = W::depn(2, 4), d3 = W::depn(3, 3), d4 = W::depn(3, 4);
  EXPECT_FLOAT_EQ(W::hmr(3), (d1 + d2 + d3 + d4) / 4.0f);
  float c, cg, sg, wk;
  WAVENUMBER_CUR(0.2f, W::hmr(3), 0.0f, 0.0f, W::twopi / 8.0f, c, cg, sg, wk);
  EXPECT_FLOAT_EQ(W::wlmr(3), W::twopi / wk);
  EXPECT_FLOAT_EQ(W::sgmr(3), sg);
  // Shallower along +x and towards row 1: both parts of the slope are positive.
  const double sx = ((d1 + d2) - (d3 + d4)) / 20.0 * std::cos(0.2), sy = ((d1 + d3) - (d2 + d4)) / 20.0 * std::sin(0.2);
  EXPECT_NEAR(W::slpr(3), sx + sy, 1e-6);
}
