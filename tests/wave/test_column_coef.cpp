// Tests of the column system of one segment and frequency: propagation,
// diffraction, edge rows, reflection, the sources that switch on and off.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <functional>
#include <string>
#include <vector>

#include "WAVE_MODEL_DATA.h"
#include "base/platform.h"
#include "wave/march/column_coef.h"
#include "wave/march/column_sources.h"
#include "wave/march/wave_column.h"
#include "wave/march/wavenumbers.h"
#include "wave/wave_fixture.h"

namespace W = WAVE_MODEL_DATA;
using qel::test::WaveScope;

namespace {

constexpr int nb = 5;

// Column 2 of a flat 8 m grid of 6 x 3 cells of 10 m, one frequency of
// 0.125 Hz and 5 bins of 30 degrees, the three rows one segment; the incoming
// action 1 in every bin, no friction, no breaking.
struct Segment {
  float om, c, cg, k;
  int nunk = 0;
};

Segment build(const WaveScope& scope, float akap, float wind = 0.0f) {
  qel::ConsoleCapture console;
  qel::test::prepared_condition(scope, 6, 3, 10.0f, [](int, int) { return 8.0f; }, {0.125f}, nb, [&] {
    W::spectrum_energy(1, 3) = 1.0f;
    W::wspd = wind;
  });
  W::akap = akap;
  qel::wave::allocate_column_work();
  qel::wave::set_bin_faces();
  COLUMN_WAVENUMBERS(2, 1, 3, 1);
  COLUMN_CELERITIES(2, 1, 3, W::freq(1));
  for (int r = 1; r <= 3; ++r) {
    W::dbrk(r) = 0.0f;
    W::fric_f(2, r) = 0.0f;
    for (int m = 1; m <= nb; ++m) qel::wave::work().wcol(r, m) = 1.0f;
  }
  Segment s;
  s.om = W::twopi * W::freq(1);
  float sg;
  WAVENUMBER_CUR(0.0f, 8.0f, 0.0f, 0.0f, s.om, s.c, s.cg, sg, s.k);
  return s;
}

void solve_coef(Segment& s) { WAVE_COEF(2, 1, 3, s.nunk, W::freq(1), W::dfreq(1), 1, 0); }

int var(int row, int m) { return (row - 1) * nb + m; }

}  // namespace

TEST(ColumnCoef, FlatBedHasPropagationAndDiffractionOnly) {
  WaveScope scope;
  Segment s = build(scope, 1.0f);
  solve_coef(s);
  auto& w = qel::wave::work();
  ASSERT_EQ(s.nunk, 15);
  const double kp = 1.0e-4, p = double(s.c) * s.cg, dx = 10, dy = 10, dth = M_PI / 6;
  const double cx = s.cg / dx, dc = (2 / s.om) / (dy * dy) * kp, dxd = kp / (2 * s.om) * (p / (dy * dy) + p / (dx * dx));
  const double dthd = s.k * s.cg / (dth * dth) * kp;
  // The bin along x in the middle row: no lateral transport but diffraction.
  const int n = var(2, 3);
  EXPECT_NEAR(w.acf(1, n) / (cx + dc * p + 2 * dthd + dxd), 1.0, 1e-5);
  EXPECT_NEAR(w.acf(2, n), -dc * p / 2, 1e-5 * cx);
  EXPECT_NEAR(w.acf(3, n), -dc * p / 2, 1e-5 * cx);
  EXPECT_NEAR(w.acf(4, n), -dthd, 1e-6 * cx);
  EXPECT_NEAR(w.acf(5, n), -dthd, 1e-6 * cx);
  EXPECT_EQ(w.jcf(2, n), n - nb);
  EXPECT_EQ(w.jcf(3, n), n + nb);
  EXPECT_NEAR(w.rhs(n) / (cx + dxd), 1.0, 1e-5);
  // A uniform field has no net lateral transport: the row below gives what the row above takes.
  const int up = var(2, 4);  // 30 degrees: lateral propagation upward
  const double cy = s.cg * std::sin(M_PI / 6) / dy;
  EXPECT_NEAR(w.acf(2, up), -dc * p / 2 - cy, 1e-5 * cx);
  EXPECT_NEAR(w.acf(3, up), -dc * p / 2, 1e-5 * cx);
  // What leaves through the top (on the diagonal) is what the row below gives.
  const double cxu = s.cg * std::cos(M_PI / 6) / dx;
  EXPECT_NEAR(w.acf(1, up) - (cxu + dc * p + 2 * dthd + dxd), cy, 1e-5 * cx);
  // The outer bins keep their outward terms on the diagonal but lose the coupling.
  EXPECT_EQ(w.jcf(4, var(2, 1)), 0);
  EXPECT_EQ(w.jcf(5, var(2, 5)), 0);
}

TEST(ColumnCoef, WithoutDiffractionOnlyPropagationIsLeft) {
  WaveScope scope;
  Segment s = build(scope, 0.0f);
  solve_coef(s);
  auto& w = qel::wave::work();
  const int n = var(2, 3);
  EXPECT_NEAR(w.acf(1, n), s.cg / 10.0, 1e-5 * s.cg);
  for (int slot = 2; slot <= 5; ++slot) EXPECT_NEAR(w.acf(slot, n), 0.0, 1e-6 * s.cg) << slot;
  EXPECT_NEAR(w.rhs(n), s.cg / 10.0, 1e-5 * s.cg);
}

TEST(ColumnCoef, EdgeRowsByTheirCodes) {
  WaveScope scope;
  struct Case {
    int code;
    bool folded, kept_rhs;
  };
  for (const Case& c : {Case{2, true, true}, Case{3, false, true}, Case{9, false, false}}) {
    Segment s = build(scope, 1.0f);
    solve_coef(s);
    const double base = qel::wave::work().acf(1, var(1, 3));  // code 2 of the edge row
    const double coupling = -1.0e-4 * (2 / s.om) / 100.0 * s.c * s.cg / 2;
    W::icode(2, 1) = c.code;
    solve_coef(s);
    auto& w = qel::wave::work();
    const int n = var(1, 3);
    EXPECT_NEAR(w.acf(1, n), c.folded ? base : base - coupling, 1e-6 * base) << c.code;
    EXPECT_EQ(w.jcf(2, n), 0);
    EXPECT_EQ(w.acf(2, n), 0.0f);
    EXPECT_EQ(w.rhs(n) > 0.0f, c.kept_rhs) << c.code;
  }
  // Nothing comes from behind a dry cell.
  for (int code : {6, 7, 8}) {
    Segment s = build(scope, 1.0f);
    W::icode(2, 2) = code;
    solve_coef(s);
    EXPECT_EQ(qel::wave::work().rhs(var(2, 3)), 0.0f) << code;
  }
}

TEST(ColumnCoef, FirstRowReflectsIntoTheMirrorBin) {
  WaveScope scope;
  Segment s = build(scope, 0.0f);
  W::icode(2, 1) = 4;
  W::refl_f_on = 1;
  W::nfref = 1;
  W::fref_i = {2};
  W::fref_j = {1};
  W::fref_c(1) = 0.5f;
  W::fref_dir(1) = 0.0f;
  solve_coef(s);
  auto& w = qel::wave::work();
  // Bin 4 (30 degrees) reflects into bin 2 (-30 degrees) of the same row with R^2.
  const double cy = s.cg * std::sin(M_PI / 6) / 10.0;
  EXPECT_EQ(w.jcf(2, var(1, 4)), var(1, 2));
  EXPECT_NEAR(w.acf(2, var(1, 4)), -cy * 0.25, 1e-5 * cy);
  // Bin 2 heads away from the wall: nothing.
  EXPECT_EQ(w.acf(2, var(1, 2)), 0.0f);
  // An oblique wall (30 degrees) moves the mirror by two bins: bin 5 into bin 3.
  W::fref_dir(1) = 30.0f;
  solve_coef(s);
  EXPECT_EQ(w.jcf(2, var(1, 5)), var(1, 3));
}

TEST(ColumnCoef, WindSeaFloorOnlyRaisesTheAction) {
  WaveScope scope;
  Segment s = build(scope, 1.0f, 10.0f);
  auto& w = qel::wave::work();
  w.wcol(2, 3) = 0.0f;     // along the wind: raised to the wind-sea floor
  w.wcol(2, 4) = 1.0e6f;   // far above it: kept
  solve_coef(s);
  EXPECT_GT(w.wcol(2, 3), 0.0f);
  EXPECT_EQ(w.wcol(2, 4), 1.0e6f);
  EXPECT_GT(w.rhs(var(2, 3)), 0.0f);
  // Without wind there is no floor.
  s = build(scope, 1.0f, 0.0f);
  qel::wave::work().wcol(2, 3) = 0.0f;
  solve_coef(s);
  EXPECT_EQ(qel::wave::work().wcol(2, 3), 0.0f);
}

// Each source term alone, against its formula: the middle row's bin along x
// (theta 0) of column 2, flat 8 m bed, no diffraction; the term's rate is
// what it adds to the diagonal. The previous column holds 1 m waves of 8 s.
TEST(ColumnCoef, EachSourceTermAddsItsRate) {
  constexpr double g = 9.806;
  struct Case {
    std::string term;
    std::function<void()> switch_on;
    std::function<double(const Segment&)> rate;  // added to the diagonal
    float action = 1.0f;                          // the incoming action of every bin
  };
  const int r = 2, m = 3;
  auto kh = [](const Segment& s) { return s.k * 8.0; };
  const std::vector<Case> cases = {
      {"bottom friction", [] { for (int j = 1; j <= 3; ++j) W::fric_f(2, j) = 0.05f; },
       [&](const Segment& s) {
         const double cf0 = 0.5 * s.om * s.om / std::sqrt(g), phi = 1.0 / std::sqrt(8.0);
         return cf0 * phi * 0.05 / std::pow(std::sinh(std::min(kh(s), 5.0)), 2);
       }},
      {"mud, viscosity", [] { W::imud = 1; for (int j = 1; j <= 3; ++j) W::mud_f(2, j) = 1.0f; },
       [&](const Segment& s) { return 4.0 * s.om * s.om / (s.c * s.c) * 1.0 * (1.0 / 8.01); }},
      {"mud, boundary layer", [] { W::imud = -1; for (int j = 1; j <= 3; ++j) W::mud_f(2, j) = 1.0f; },
       [&](const Segment& s) {
         const double nu = std::sqrt(2.0 * 1.0 / s.om) * (1.0 / 8.01);
         return s.k * s.k * nu * s.cg / (2.0 * kh(s) + std::sinh(std::min(2.0 * kh(s), 5.0)));
       }},
      // A breath of wind (0.01 to 0.1 m/s) lets the whitecapping act without wind growth.
      {"whitecapping", [] { W::wspd = 0.05f; },
       [&](const Segment& s) {
         const double U = 0.05, cwc = 0.01 * std::pow(s.om, 3.5) / (g * W::dtheta * W::dfreq(1));
         const double sp = 2.0 * std::sqrt(1.0 * s.om) / s.c;  // steepness of N = 1
         const double rel = std::min(2.0, (1.0 + 0.3 * U) / std::sqrt(U * U + 2.0 * s.cg * U + s.cg * s.cg + 0.1));
         return s.cg * cwc * rel * std::pow(sp, 1.5) / std::tanh(kh(s));
       }},
      // 20 m/s along the bin over a tiny action: growth (negative on the
      // diagonal) well above the whitecapping.
      {"wind growth", [] { W::wspd = 20.0f; },
       [&](const Segment& s) {
         const double U = 20.0, N = 1e-6, cwc = 0.01 * std::pow(s.om, 3.5) / (g * W::dtheta * W::dfreq(1));
         const double sp = 2.0 * std::sqrt(N * s.om) / s.c;
         const double rel = std::min(2.0, (1.0 + 0.3 * U) / std::sqrt(U * U + 2.0 * s.cg * U + s.cg * s.cg + 0.1));
         const double whitecap = s.cg * cwc * rel * std::pow(sp, 1.5) / std::tanh(kh(s));
         const double cwind = 2.0e-5 * s.om * s.om / (g * W::dtheta * 0.03);
         const double reach = U * std::tanh(50.0 * 2 / 10.0), v = std::max(reach - s.cg, 0.0), rho = U / s.cg;
         const double growth = cwind * v * std::log10(rho) / rho / (0.5 * (1.0 - std::tanh(8.0 / 5.0)) + 0.8);
         return whitecap - growth;
       },
       1e-6f},
      // One frequency: the transfer between frequencies alone, -2 E^3 of the bin.
      {"nonlinear transfer", [] { W::nonln = 1; W::ecol(2, 1, 3) = 300.0f; },
       [&](const Segment& s) {
         const double df = W::dfreq(1), n = s.cg / s.c;
         const double c2 = 0.5 * std::pow(s.om, 5.0) / (4.0 * M_PI * M_PI * std::pow(df, 4.0) * g);
         const double x = std::min(std::cosh(std::min(s.om * s.om * 8.0 / g, 9.424)) / 6200.0, std::tanh(0.08 * 0.08));
         const double rf = (2.0 * M_PI / 8.0) / s.om;
         const double a2 = c2 * std::pow(rf, 12.0) * x * x;
         return -(std::pow(s.k, 3.0) * a2 * std::pow(n, 5.0) * (-2.0 * std::pow(300.0, 3.0)) / (1.0 + 1e-10));
       }},
  };
  for (const auto& c : cases) {
    WaveScope scope;
    Segment s = build(scope, 0.0f);
    auto prepare = [&] {
      for (int j = 1; j <= 3; ++j) {
        W::hwave(1, j) = 1.0f;
        W::twave(1, j) = 8.0f;
        W::xrow(j) = 0.0f;
        W::pdirrow(j) = 0.0f;
        for (int b = 1; b <= nb; ++b) qel::wave::work().wcol(j, b) = c.action;
      }
      W::wdir = 0.0f;
    };
    prepare();
    solve_coef(s);
    const double base = qel::wave::work().acf(1, var(r, m));
    c.switch_on();
    prepare();
    solve_coef(s);
    const double expected = c.rate(s);
    ASSERT_GT(std::fabs(expected), 1e-4 * base) << c.term << ": the term must show";
    EXPECT_NEAR((qel::wave::work().acf(1, var(r, m)) - base) / expected, 1.0, 2e-3) << c.term;
  }
}
