// The surface roller on small wave grids: the spacings, the balance of a
// uniform channel against its analytic and discrete solutions, the end
// tests of the iteration (divergence, iteration limit, nothing to sweep),
// the depth taper of the forces, the datasets, and the wave-grid forcing of
// the wave mass flux.
#include <gtest/gtest.h>

#include <cmath>
#include <regex>
#include <string>
#include <vector>

#include "FLOW_DATA.h"
#include "ROLLER_DATA.h"
#include "STEER_DATA.h"
#include "WAVE_FIELD_DATA.h"
#include "WAVE_MODEL_DATA.h"
#include "coupling/roller.h"
#include "coupling/wave_grid_forcing.h"
#include "io/xmdf.h"
#include "output/h5_read.h"
#include "support/run_helpers.h"
#include "wave/march/wavenumbers.h"

namespace {

namespace W = WAVE_FIELD_DATA;
namespace R = ROLLER_DATA;
namespace F = FLOW_DATA;
using qel::test::lines_of;

class Roller : public ::testing::Test {
 protected:
  void SetUp() override {
    ROL_DEFAULT();
    R::calc_roller = true;
    F::drydep = 0.05f;
    F::rho_water = 1025.0f;
    STEER_DATA::steer_count = 1;
    STEER_DATA::steer_interval = 3600.0f;
    F::reftime = 2455763.5;
    WAVE_MODEL_DATA::sim_files[19] = diag.dir().file("wave_out.h5");
  }
  void TearDown() override {
    ROL_DEFAULT();
    STEER_DATA::steer_count = 0;
    F::reftime = 0.0;
    WAVE_MODEL_DATA::sim_files[19].clear();
  }
  // A wave grid with columns and rows at the given centres, the roller's
  // arrays made from it; every wave field 0 but the depth (1 m) and the
  // height (1 m).
  static void grid(const std::vector<float>& xs, const std::vector<float>& ys) {
    W::ni = static_cast<int>(xs.size());
    W::nj = static_cast<int>(ys.size());
    W::nij = W::ni * W::nj;
    W::wxc.allocate(W::ni);
    W::wyc.allocate(W::nj);
    for (int i = 1; i <= W::ni; ++i) W::wxc(i) = xs[static_cast<std::size_t>(i - 1)];
    for (int j = 1; j <= W::nj; ++j) W::wyc(j) = ys[static_cast<std::size_t>(j - 1)];
    for (auto* a : {&W::wtotdepth, &W::wu, &W::wv, &W::wcos, &W::wsin, &W::wheight, &W::wdiss, &W::wxrs1, &W::wyrs1,
                    &W::wperiod, &W::wbreak})
      a->allocate(W::ni, W::nj), a->fill(0.0f);
    W::wtotdepth.fill(1.0f);
    W::wheight.fill(1.0f);
    ROL_WAVEGRID();
  }
  static std::vector<float> evenly(int n, float d) {
    std::vector<float> v;
    for (int k = 0; k < n; ++k) v.push_back(d * (static_cast<float>(k) + 0.5f));
    return v;
  }
  // The roller solved, its screen lines returned.
  std::vector<std::string> solve() {
    testing::internal::CaptureStdout();
    ROL_SOLVE();
    return lines_of(testing::internal::GetCapturedStdout());
  }
  qel::test::DiagFileScope diag;
};

TEST_F(Roller, SpacingsOnAnUnevenGrid) {
  grid({0.0f, 10.0f, 30.0f, 60.0f}, {5.0f, 6.0f, 8.0f});
  EXPECT_EQ(R::rol_dxc.size(), 4);
  const float dxc[] = {10, 30, 50, 30}, dxs[] = {10, 20, 30, 30}, dyc[] = {1, 3, 2}, dys[] = {1, 2, 2};
  for (int i = 1; i <= 4; ++i) EXPECT_EQ(R::rol_dxc(i), dxc[i - 1]) << i;
  for (int i = 1; i <= 4; ++i) EXPECT_EQ(R::rol_dxs(i), dxs[i - 1]) << i;
  for (int j = 1; j <= 3; ++j) EXPECT_EQ(R::rol_dyc(j), dyc[j - 1]) << j;
  for (int j = 1; j <= 3; ++j) EXPECT_EQ(R::rol_dys(j), dys[j - 1]) << j;
  for (auto* a : {&R::rol_e2, &R::rol_diss, &R::rol_fx, &R::rol_fy}) {
    ASSERT_TRUE(a->allocated());
    EXPECT_EQ(a->size(), 12);
  }
  // Without the roller only the spacings, and the roller's mass flux is off.
  R::calc_roller = false;
  R::roller_massflux = true;
  for (auto* a : {&R::rol_e2, &R::rol_diss, &R::rol_fx, &R::rol_fy}) a->deallocate();
  grid({0.0f, 10.0f}, {0.0f, 1.0f});
  EXPECT_FALSE(R::roller_massflux);
  EXPECT_FALSE(R::rol_e2.allocated());
  EXPECT_EQ(R::rol_dxs(2), 10.0f);
}

TEST_F(Roller, OneColumnOrOneRowIsFatal) {
  for (const auto& [xs, ys] : {std::pair{std::vector<float>{1.0f}, std::vector<float>{1.0f, 2.0f}},
                               std::pair{std::vector<float>{1.0f, 2.0f, 3.0f}, std::vector<float>{1.0f}}}) {
    testing::internal::CaptureStdout();
    const int status = qel::test::run_expecting_stop([&] { grid(xs, ys); });
    const std::string screen = testing::internal::GetCapturedStdout();
    EXPECT_EQ(status, 1);
    EXPECT_NE(screen.find("  Wave grid: " + std::to_string(xs.size()) + " columns, " + std::to_string(ys.size()) +
                          " rows"),
              std::string::npos)
        << screen;
  }
}

// A uniform channel 1 m deep, waves along x breaking with dissipation 1:
// away from the inflow column the roller balances the breaking,
// E = eff Dw c / (g beta) with c = sqrt(g h); its dissipation then equals
// the breaking's and is added to it; the force vanishes where E is uniform.
TEST_F(Roller, UniformChannelReachesTheAnalyticBalance) {
  grid(evenly(40, 5.0f), evenly(3, 5.0f));
  W::wcos.fill(1.0f);
  W::wdiss.fill(1.0f);
  const std::vector<std::string> screen = solve();
  const float einf = 1.0f * 1.0f * std::sqrt(9.81f) / (9.81f * 0.1f);
  EXPECT_NEAR(einf, 3.193f, 5e-4);
  for (int i = 20; i <= 39; ++i)
    for (int j = 1; j <= 3; ++j) {
      EXPECT_NEAR(R::rol_e2(i, j), einf, 0.02f * einf) << i << " " << j;
      EXPECT_NEAR(W::wdiss(i, j), 2.0f, 0.02f) << i;
      if (i < 39) {  // 39 sees the last column, held at 0
        EXPECT_NEAR(R::rol_fx(i, j), 0.0f, 1e-4f) << i;
      }
      EXPECT_EQ(W::wxrs1(i, j), R::rol_fx(i, j));
    }
  EXPECT_EQ(R::rol_e2(1, 2), 0.0f);   // the inflow column is never updated
  EXPECT_EQ(R::rol_e2(40, 2), 0.0f);  // nor the last
  ASSERT_GE(screen.size(), 7u);
  EXPECT_EQ(std::vector<std::string>(screen.begin(), screen.begin() + 3),
            (std::vector<std::string>{"", "*** Starting Roller ****", "Iteration  Error"}));
  EXPECT_EQ(std::vector<std::string>(screen.end() - 2, screen.end()),
            (std::vector<std::string>{"*** Roller Finished ****", ""}));
}

// On columns 1 m and 2 m apart in turn, the steady upwind balance divides
// each backward difference by the spacing it spans:
// c (E(i) - E(i-1)) / (x(i) - x(i-1)) = Dw - g beta E(i) / c.
TEST_F(Roller, UnevenColumnsUseTheSpacingBehindTheCell) {
  std::vector<float> xs = {0.5f};
  for (int i = 2; i <= 30; ++i) xs.push_back(xs.back() + (i % 2 == 0 ? 1.0f : 2.0f));
  grid(xs, evenly(2, 1.0f));
  W::wcos.fill(1.0f);
  W::wdiss.fill(1.0f);
  R::roller_tol = 1e-6f;
  solve();
  const double c = std::sqrt(9.81 * 1.0), k = 9.81 * 0.1 / c;
  double e = 0.0;
  for (int i = 2; i <= 29; ++i) {
    const double dx = xs[static_cast<std::size_t>(i - 1)] - xs[static_cast<std::size_t>(i - 2)];
    e = (1.0 + c * e / dx) / (c / dx + k);
    EXPECT_NEAR(R::rol_e2(i, 1), e, 1e-3 * e) << i;
  }
}

// The datasets gain one step per converged roller run, at the steering
// time of the wave run, with their properties written once.
TEST_F(Roller, DatasetsGainOneStepPerRun) {
  grid(evenly(5, 1.0f), evenly(3, 1.0f));
  W::wcos.fill(1.0f);
  W::wdiss.fill(1.0f);
  const std::vector<std::string> first = solve();
  EXPECT_NE(std::find(first.begin(), first.end(), "BINARY FILE CREATED: " + WAVE_MODEL_DATA::sim_files[19]),
            first.end());
  EXPECT_NE(std::find(first.begin(), first.end(), "CREATED DATASET - Roller_Stress"), first.end());
  STEER_DATA::steer_count = 2;
  const std::vector<std::string> second = solve();
  EXPECT_EQ(std::find(second.begin(), second.end(), "CREATED DATASET - Roller_Energy"), second.end());
  // Messages of the datasets reach the screen only.
  EXPECT_EQ(diag.text().find("CREATED DATASET"), std::string::npos);

  namespace h5 = qel::test::h5;
  const std::string file = WAVE_MODEL_DATA::sim_files[19];
  for (const char* name : {"Roller_Energy", "Roller_Stress_Mag", "Dissipation", "Roller_Stress"})
    EXPECT_EQ(h5::values<double>(file, std::string("/Dataset/") + name + "/Times"), (std::vector<double>{0.0, 1.0}))
        << name;
  const std::vector<float> energy = h5::values<float>(file, "/Dataset/Roller_Energy/Values");
  ASSERT_EQ(energy.size(), 30u);
  // Cell (3, 2) of the second step: i fastest within each row; half of rol_e2.
  EXPECT_EQ(energy[15 + 5 + 2], 0.5f * R::rol_e2(3, 2));
  const std::vector<float> stress = h5::values<float>(file, "/Dataset/Roller_Stress/Values");
  EXPECT_EQ(stress[2 * (15 + 5 + 2)], R::rol_fx(3, 2));
  hid_t f = -1, id = -1;
  ASSERT_GE(xmdf::open_file(file, true, f), 0);
  for (const char* name : {"Roller_Energy", "Roller_Stress_Mag", "Dissipation"}) {
    ASSERT_GE(xmdf::open_group(f, std::string("Dataset/") + name, id), 0);
    int loc = -1;
    double reftime = 0.0;
    xmdf::read_scalar_data_location(id, loc);
    xmdf::read_reftime(id, reftime);
    EXPECT_EQ(loc, 0) << name;
    EXPECT_EQ(reftime, 2455763.5) << name;
    xmdf::close_group(id);
  }
  xmdf::close_file(f);
}

// No cell to sweep (no waves): the norm is 0 and the iteration ends at 20;
// the forces come from the roller field as it stands, faded out between
// h_t = 0.25 m and 0.5 m of depth (default drying depth).
TEST_F(Roller, NothingToSweepEndsAtTwentyAndTheTaperFades) {
  grid(evenly(7, 2.0f), evenly(3, 1.0f));
  W::wheight.fill(0.0f);
  W::wcos.fill(1.0f);
  const float depth[] = {0.1f, 0.25f, 0.3125f, 0.375f, 0.5f, 0.8f, 1.0f};
  for (int i = 1; i <= 7; ++i)
    for (int j = 1; j <= 3; ++j) {
      W::wtotdepth(i, j) = depth[i - 1];
      R::rol_e2(i, j) = 2.0f * W::wxc(i);  // dE/dx = 2, so the force before the taper is -2
    }
  const std::vector<std::string> screen = solve();
  EXPECT_NE(std::find(screen.begin(), screen.end(), "     20     0.000E+00"), screen.end());
  const float pi = 3.14159265f;
  const float taper[] = {0.0f, 0.0f, 0.5f - 0.5f * std::cos(pi * 0.25f), 0.5f, 1.0f, 1.0f, 1.0f};
  for (int i = 2; i <= 6; ++i) EXPECT_NEAR(R::rol_fx(i, 2), -2.0f * taper[i - 1] / 1025.0f, 1e-7) << i;
  EXPECT_EQ(R::rol_fy(4, 2), 0.0f);
  EXPECT_EQ(R::rol_e2(4, 2), 14.0f);  // unchanged: twice the centre 7 m
}

// A field that decays by about 1.1 % per iteration (no waves, no
// transport, a start value of 1e6) meets no end test: progress lines every
// 50 iterations and two lines with the same norm at the limit.
TEST_F(Roller, IterationLimitWritesTwoLinesWithTheSameNorm) {
  grid(evenly(3, 1.0f), evenly(2, 1.0f));
  R::rol_e2.fill(1.0e6f);
  R::roller_diss = 0.022f;
  R::roller_tol = -1.0f;
  const std::vector<std::string> screen = solve();
  std::vector<std::string> progress;
  for (const auto& line : screen)
    if (std::regex_match(line, std::regex("   [ 0-9]{4}  [ 0-9.E+-]{12}"))) progress.push_back(line);
  ASSERT_EQ(progress.size(), 21u);
  EXPECT_EQ(progress[0].substr(0, 7), "     50");
  EXPECT_EQ(progress[19].substr(0, 7), "   1000");
  EXPECT_EQ(progress[20].substr(0, 7), "   1001");
  EXPECT_EQ(progress[19].substr(7), progress[20].substr(7));
  EXPECT_NE(std::find(screen.begin(), screen.end(), "*** Roller Finished ****"), screen.end());
}

// A growing field (a negative dissipation coefficient, used as read) is
// found divergent at iteration 50: the warning, no forces, no datasets.
TEST_F(Roller, DivergenceAtFiftyIgnoresTheRoller) {
  grid(evenly(3, 1.0f), evenly(2, 1.0f));
  R::rol_e2.fill(1.0f);
  R::roller_diss = -0.022f;
  W::wxrs1.fill(0.5f);
  const std::vector<std::string> screen = solve();
  const auto k = std::find(screen.begin(), screen.end(), "WARNING: Roller Model Divergent");
  ASSERT_NE(k, screen.end());
  EXPECT_EQ(*(k - 1), "");  // the warning's frame
  EXPECT_EQ((k - 2)->substr(0, 7), "     50");
  EXPECT_EQ(std::vector<std::string>(k, k + 4), (std::vector<std::string>{"WARNING: Roller Model Divergent",
                                                                          "  Roller Stresses Ignored",
                                                                          "*** Roller Finished ****", ""}));
  EXPECT_EQ(W::wxrs1(2, 1), 0.5f);
  EXPECT_GT(R::rol_e2(2, 1), 1.0f);
  EXPECT_FALSE(qel::file_exists(WAVE_MODEL_DATA::sim_files[19]));
}

// ---- Wave-grid forcing of the wave mass flux ----------------------------------

class FluxForcing : public Roller {
 protected:
  // A 5 x 5 grid of 10 m cells, waves of period 8 s along x (or y), height
  // growing along the axis of travel; depth 2 m, no current.
  void waves(bool along_x) {
    R::calc_roller = false;
    grid(evenly(5, 10.0f), evenly(5, 10.0f));
    W::wtotdepth.fill(2.0f);
    W::wperiod.fill(8.0f);
    (along_x ? W::wcos : W::wsin).fill(1.0f);
    for (int i = 1; i <= 5; ++i)
      for (int j = 1; j <= 5; ++j) W::wheight(i, j) = 0.2f * static_cast<float>(along_x ? i : j);
    W::wxrs1.fill(0.3f);
    W::wyrs1.fill(-0.3f);
  }
  // Wave number of the 8 s waves 2 m deep, as the wave model gives it.
  static double wavenumber() {
    float c, cg, sg, k;
    WAVENUMBER_CUR(0.0f, 2.0f, 0.0f, 0.0f, 6.2831855f / 8.0f, c, cg, sg, k);
    return k;
  }
  // d us^2 at a height: us = E / (rho c d), E = rho g H^2 / 16 (g 9.81).
  static double flux(double height) {
    const double om = 2.0 * 3.14159265358979323846 / 8.0, k = wavenumber();
    const double c = om / k, us = 9.81 / 16.0 * height * height / (c * 2.0);
    return 2.0 * us * us;
  }
};

TEST_F(FluxForcing, WavesAlongXChangeOnlyTheInteriorXForce) {
  waves(true);
  WAVE_FLUX_FORCE_GRID();
  for (int i = 1; i <= 5; ++i)
    for (int j = 1; j <= 5; ++j) {
      EXPECT_EQ(W::wyrs1(i, j), -0.3f) << i << " " << j;
      const bool interior = i > 1 && i < 5 && j > 1 && j < 5;
      const double expect = interior ? 0.3 - (flux(0.2 * (i + 1)) - flux(0.2 * (i - 1))) / 20.0 : 0.3;
      EXPECT_NEAR(W::wxrs1(i, j), expect, 1e-6) << i << " " << j;
    }
  EXPECT_LT(W::wxrs1(3, 3), 0.3f);
}

TEST_F(FluxForcing, WavesAlongYChangeOnlyTheYForce) {
  waves(false);
  WAVE_FLUX_FORCE_GRID();
  EXPECT_EQ(W::wxrs1(3, 3), 0.3f);
  EXPECT_NEAR(W::wyrs1(3, 3), -0.3 - (flux(0.8) - flux(0.4)) / 20.0, 1e-6);
}

TEST_F(FluxForcing, FewerThanThreeColumnsOrRowsLeaveTheForces) {
  R::calc_roller = false;
  for (const auto& [ni, nj] : {std::pair{2, 5}, std::pair{5, 2}}) {
    grid(evenly(ni, 10.0f), evenly(nj, 10.0f));
    W::wperiod.fill(8.0f);
    W::wcos.fill(1.0f);
    W::wxrs1.fill(0.3f);
    WAVE_FLUX_FORCE_GRID();
    for (int i = 1; i <= ni; ++i)
      for (int j = 1; j <= nj; ++j) EXPECT_EQ(W::wxrs1(i, j), 0.3f);
  }
}

// The two forms without a caller: the radiation-stress forcing of a wave
// along x growing in height, and the dissipation of its energy flux where
// it breaks.
TEST_F(FluxForcing, RadiationStressForcingAndFluxDissipation) {
  waves(true);
  W::wbreak.fill(1.0f);
  W::wbreak(3, 2) = 0.0f;
  WAVE_FORCE_GRID();
  const double om = 2.0 * 3.14159265358979323846 / 8.0, k = wavenumber();
  const double n = k * 2.0 / std::sinh(4.0 * k) + 0.5;
  auto sxx = [n](double h) { return (2.0 * n - 0.5) * 1025.0 * 9.81 / 16.0 * h * h; };
  EXPECT_NEAR(W::wxrs1(3, 3), -(sxx(0.8) - sxx(0.4)) / 20.0 / 1025.0, 1e-6);
  EXPECT_NEAR(W::wxrs1(1, 3), -(sxx(0.4) - sxx(0.2)) / 10.0 / 1025.0, 1e-6);  // one-sided at the edge
  EXPECT_NEAR(W::wyrs1(3, 3), 0.0, 1e-7);
  WAVE_DISS_GRID();
  const double cg = om / k * n;
  auto f = [cg](double h) { return cg * 9.81 / 16.0 * 1025.0 * h * h; };
  EXPECT_NEAR(W::wdiss(3, 3), (f(0.8) - f(0.4)) / 20.0, 1e-3);
  EXPECT_EQ(W::wdiss(3, 2), 0.0f);
}

}  // namespace
