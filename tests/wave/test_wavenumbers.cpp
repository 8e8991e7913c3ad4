// Tests of the wave numbers with current of the wave model and of the
// speeds of a column segment.
#include <gtest/gtest.h>

#include <cmath>
#include <string>

#include "WAVE_MODEL_DATA.h"
#include "base/platform.h"
#include "wave/doppler_root.h"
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
    // n = 1/2 + k h / sinh(2 k h), tending to 1/2 in deep water (k h 50 at 200 m).
    const double kh = std::min(k0 * c.h, 20.0);
    EXPECT_NEAR(cg, (0.5 + kh / std::sinh(2 * kh)) * cp, 1e-4 * cp);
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

// Wherever the current lets the waves through, the wave number is the root of
// the Doppler relation on its branch of positive intrinsic frequency (the
// smaller of the two roots against the current; the larger one belongs to
// blocked waves), in shallow and deep water, from still water up to blocking:
// within 1e-4 where the waves travel against the water at 0.1 m/s or more
// (cg + U cos above 0.1), within 1 % nearer to blocking, where the two roots
// nearly meet. Where there is no root the waves are blocked and the
// current-free answer stands. The reference is solved apart from the model.
TEST(Wavenumbers, CurrentAlongTheWavesGivesTheDopplerRootUpToBlocking) {
  int roots = 0, near_blocking = 0, blocked = 0;
  for (int n_th = 0; n_th <= 31; ++n_th) {
    const float th = 0.1f * static_cast<float>(n_th);
    const double cos_th = std::cos(static_cast<double>(th));
    if (std::fabs(cos_th) < 0.5) continue;  // across the current k0 stands (not iterated)
    for (float h : {1.0f, 2.0f, 5.0f, 10.0f, 50.0f, 200.0f})
      for (float period : {2.0f, 3.0f, 4.0f, 6.0f, 8.0f, 12.0f, 16.0f, 20.0f})
        for (int n_u = -30; n_u <= 30; ++n_u) {
          if (n_u == 0) continue;
          const float u = 0.1f * static_cast<float>(n_u), om = 6.2831855f / period;
          const double ua = u * cos_th;
          const double k = qel::test::doppler_root(om, h, ua);
          float c, cg, sg, wk;
          WAVENUMBER_CUR(th, h, u, 0.0f, om, c, cg, sg, wk);
          const std::string where = "th " + std::to_string(th) + " h " + std::to_string(h) + " T " +
                                    std::to_string(period) + " U " + std::to_string(u);
          if (k == 0.0) {
            ++blocked;
            float c0, cg0, sg0, k0;
            WAVENUMBER_CUR(th, h, 0.0f, 0.0f, om, c0, cg0, sg0, k0);
            EXPECT_EQ(wk, k0) << where;
            EXPECT_EQ(sg, om) << where;
            continue;
          }
          const double margin = qel::test::group_velocity_of(k, h) + ua;
          const double tolerance = margin > 0.1 ? 1e-4 : 1e-2;
          (margin > 0.1 ? roots : near_blocking) += 1;
          EXPECT_NEAR(wk / k, 1.0, tolerance) << where << " margin " << margin;
          EXPECT_NEAR(sg / (om - k * ua), 1.0, tolerance) << where;
        }
  }
  EXPECT_GT(roots, 30000);
  EXPECT_GT(near_blocking, 20);
  EXPECT_GT(blocked, 1000);
}

// Cases of strong currents against the waves short of blocking, and of
// deep water, with their roots.
TEST(Wavenumbers, StrongCurrentsShortOfBlocking) {
  struct Case {
    float th, h, period, u;
    double root;
  };
  for (const Case& c : {Case{0.3f, 5.0f, 4.0f, -1.6f, 0.7744}, Case{2.6f, 5.0f, 4.0f, 1.8f, 0.8236},
                        Case{0.0f, 1.0f, 12.0f, -1.6f, 0.3568}, Case{0.0f, 2.0f, 16.0f, -2.2f, 0.1841},
                        Case{0.0f, 5.0f, 6.0f, -2.3f, 0.4756}, Case{0.0f, 1.0f, 12.0f, -1.4f, 0.3112},
                        Case{0.0f, 50.0f, 4.0f, -1.5f, 0.70226}}) {
    const float om = 6.2831855f / c.period;
    EXPECT_NEAR(qel::test::doppler_root(om, c.h, c.u * std::cos(static_cast<double>(c.th))), c.root, 1e-4);
    float cp, cg, sg, wk;
    WAVENUMBER_CUR(c.th, c.h, c.u, 0.0f, om, cp, cg, sg, wk);
    EXPECT_NEAR(wk, c.root, 1e-4) << c.th << " " << c.h << " " << c.period << " " << c.u;
  }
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

// Deep-water group velocity: n = cg / c tends to 1/2 as k h grows, so a
// group velocity keeps to the exact one (of the root solved in the test) in
// deep water however deep, on a current (the iterated form, T 4 s against
// -1.5 m/s) and at rest (the start answer and the current-free answer, up to
// k h 40). Where k h <= 5 the values are those the model has always given,
// bit for bit.
TEST(Wavenumbers, DeepWaterGroupVelocityTendsToHalfThePhaseSpeed) {
  struct OnCurrent {
    float h;
  };
  for (const OnCurrent& c : {OnCurrent{30.0f}, OnCurrent{50.0f}, OnCurrent{100.0f}, OnCurrent{200.0f}}) {
    const float om = 6.2831855f / 4.0f;
    float cp, cg, sg, wk;
    WAVENUMBER_CUR(0.0f, c.h, -1.5f, 0.0f, om, cp, cg, sg, wk);
    const double k = qel::test::doppler_root(om, c.h, -1.5);
    EXPECT_NEAR(cg / qel::test::group_velocity_of(k, c.h), 1.0, 5e-4) << "h " << c.h;
  }
  // At rest: 10 m deep, from 0.05 Hz (k h 0.7) to 1 Hz (k h 40).
  for (float fr : {0.1f, 0.2f, 0.3f, 0.35f, 0.4f, 0.5f, 0.7f, 1.0f}) {
    qel::wave::Dispersion d;
    qel::wave::current_free(10.0f, 6.2831855f * fr, d);
    const double kh = static_cast<double>(d.kh0);
    if (kh < 5.0) continue;
    const double k = qel::test::doppler_root(6.2831855f * fr, 10.0, 0.0);
    const double exact = qel::test::group_velocity_of(k, 10.0);
    EXPECT_NEAR(d.cg_a / exact, 1.0, 5e-4) << "f " << fr << " kh " << kh;
    EXPECT_NEAR(d.cg_b / exact, 1.0, 5e-4) << "f " << fr << " kh " << kh;
  }
  // Shallower (k h <= 5): the values stand bit for bit.
  struct Kept {
    float h, period, u;
    float cg, cg_a, cg_b;  // iterated or start answer, start answer, current-free answer
  };
  for (const Kept& c : {Kept{10.0f, 10.0f, 0.0f, 0x1.02d8f4p+3f, 0x1.02d8f4p+3f, 0x1.048382p+3f},
                        Kept{10.0f, 4.0f, 0.0f, 0x1.a1db8p+1f, 0x1.a1db8p+1f, 0x1.a0c476p+1f},
                        Kept{5.0f, 4.0f, -1.5f, 0x1.e18522p+0f, 0x1.d842dp+1f, 0x1.d6d734p+1f},
                        Kept{5.0f, 6.0f, 1.0f, 0x1.69ce72p+2f, 0x1.519e88p+2f, 0x1.532706p+2f},
                        Kept{2.0f, 8.0f, 0.5f, 0x1.0d5d88p+2f, 0x1.0a3db8p+2f, 0x1.0bdd5cp+2f},
                        Kept{20.0f, 8.0f, -0.5f, 0x1.bf274ap+2f, 0x1.d842dp+2f, 0x1.d6d734p+2f},
                        Kept{12.0f, 3.2f, 0.0f, 0x1.4004e4p+1f, 0x1.4004e4p+1f, 0x1.3ffbcp+1f}}) {
    const float om = 6.2831855f / c.period;
    float cp, cg, sg, wk;
    WAVENUMBER_CUR(0.0f, c.h, c.u, 0.0f, om, cp, cg, sg, wk);
    qel::wave::Dispersion d;
    qel::wave::current_free(c.h, om, d);
    EXPECT_EQ(cg, c.cg) << c.h << " " << c.period << " " << c.u;
    EXPECT_EQ(d.cg_a, c.cg_a) << c.h << " " << c.period;
    EXPECT_EQ(d.cg_b, c.cg_b) << c.h << " " << c.period;
  }
}
