// The two transfers of a wave run and the wave fields at wetting and drying,
// on a 4 x 3 flow grid of 10 m cells inside a 3 x 2 wave grid of unequal
// cells, turned 0 or 30 degrees against it.
//
// Expected vectors come from world geometry: a world vector's components in
// axes turned by an angle are its dot products with the turned unit vectors.
#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <string>
#include <tuple>

#include "FLOW_DATA.h"
#include "GRID_DATA.h"
#include "ROLLER_DATA.h"
#include "SED_DATA.h"
#include "STEER_DATA.h"
#include "WAVE_FIELD_DATA.h"
#include "WAVE_MODEL_DATA.h"
#include "coupling/coupling_fixture.h"
#include "coupling/interp_coefficients.h"
#include "coupling/steering.h"
#include "support/grid_fixtures.h"
#include "support/run_helpers.h"

namespace {

namespace W = WAVE_FIELD_DATA;
namespace WM = WAVE_MODEL_DATA;
namespace F = FLOW_DATA;
constexpr double kDeg = 3.14159265358979323846 / 180.0;

// Components of the world vector (vx, vy) in axes turned anticlockwise by a
// degrees.
void components(double vx, double vy, double a, double& cx, double& cy) {
  cx = vx * std::cos(a * kDeg) + vy * std::sin(a * kDeg);
  cy = -vx * std::sin(a * kDeg) + vy * std::cos(a * kDeg);
}

class WaveTransfer : public ::testing::Test {
 protected:
  // Flow grid 40 x 30 m at the origin, angle 0; the wave grid (3 x 2 cells of
  // 40/44/36 by 50/46 m) turned by wave_angle and centred on the flow grid.
  // A wide flow grid (12 x 10 cells, centre (60, 50)) holds wave-cell
  // centres for the flow-to-wave direction.
  void make_grids(float wave_angle, bool wide = false) {
    qel::test::grid_cart_uniform(wide ? 12 : 4, wide ? 10 : 3, 10.0f);
    const double xc = wide ? 60.0 : 20.0, yc = wide ? 50.0 : 15.0;
    const int nd = GRID_DATA::ncellsd;
    for (auto* a : {&F::p, &F::u, &F::v, &F::us, &F::vs, &F::h}) a->allocate(nd), a->fill(0.0f);
    F::iwet.allocate(nd);
    F::iwet.fill(1);
    F::h.fill(3.0f);
    SED_DATA::zb0.allocate(nd);
    F::drydep = 0.05f;
    F::rho_water = 1000.0f;
    F::debug_mode = false;
    F::wave_flux_on = false;
    ROLLER_DATA::calc_roller = false;
    SED_DATA::sed_on = false;
    const double a = wave_angle * kDeg;
    // origin = centre of the flow grid - R(a) (60, 48)
    const float x0 = static_cast<float>(xc - (60.0 * std::cos(a) - 48.0 * std::sin(a)));
    const float y0 = static_cast<float>(yc - (60.0 * std::sin(a) + 48.0 * std::cos(a)));
    SED_DATA::sed_on = true;  // the bed follows the flow model: the start depth is kept
    STEER_DATA::bed_method = 1;
    qel::test::set_wave_grid(x0, y0, wave_angle, {40, 44, 36}, {50, 46});
    SED_DATA::sed_on = false;
    W::f2w_file = dir.file("f2w.bin");
    W::w2f_file = dir.file("w2f.bin");
    STEER_DATA::f2w_extrap_mode = 2;
    STEER_DATA::w2f_extrap_mode = 2;
    FLOW_TO_WAVE_COEFFICIENTS();
    WAVE_TO_FLOW_COEFFICIENTS();
    W::wtotdepth.fill(5.0f);
    W::wetmax.fill(1.0f);
  }
  // Result planes of the wave model on its march grid (ncol x nrow), margins
  // included.
  void march_planes(int ncol, int nrow) {
    for (auto* p : {&WM::rsfx, &WM::rsfy, &WM::hsig, &WM::twave, &WM::dwave, &WM::dissw})
      p->allocate(0, ncol + 1, 0, nrow + 1), p->fill(0.0f);
    WM::ibrk.allocate(0, ncol + 1, 0, nrow + 1);
    WM::ibrk.fill(0);
  }
  void TearDown() override {
    STEER_DATA::break_smooth_iter = 3;
    STEER_DATA::stress_smooth_iter = 1;
    STEER_DATA::diss_smooth_iter = 0;
    STEER_DATA::period_smooth_iter = 4;
    WM::imod = 0;
  }
  qel::test::TempDir dir;
};

// The wave model's cell that lands on wave-grid cells (1, 1) and (3, 2) of the
// 3 x 2 grid for each march orientation.
TEST_F(WaveTransfer, ResultCellsComeFromTheMarchOrientation) {
  make_grids(0.0f);
  STEER_DATA::break_smooth_iter = STEER_DATA::stress_smooth_iter = STEER_DATA::period_smooth_iter = 0;
  struct Case {
    int imod, ncol, nrow;
    int src11_i, src11_j, src32_i, src32_j;
  };
  for (const Case& c : {Case{0, 3, 2, 1, 1, 3, 2}, Case{1, 2, 3, 1, 3, 2, 1}, Case{2, 3, 2, 3, 2, 1, 1},
                        Case{3, 2, 3, 2, 1, 1, 3}}) {
    WM::imod = c.imod;
    march_planes(c.ncol, c.nrow);
    for (int i = 1; i <= c.ncol; ++i)
      for (int j = 1; j <= c.nrow; ++j) WM::hsig(i, j) = static_cast<float>(10 * i + j);
    GETWAVE();
    EXPECT_FLOAT_EQ(W::wheight(1, 1), static_cast<float>(10 * c.src11_i + c.src11_j)) << "imod " << c.imod;
    EXPECT_FLOAT_EQ(W::wheight(3, 2), static_cast<float>(10 * c.src32_i + c.src32_j)) << "imod " << c.imod;
  }
}

// A uniform world forcing and direction, given by the wave model in its
// march axes, come back as the same world vector in the flow grid's axes,
// for every orientation and 0 or 30 degrees between the grids.
class WaveTransferTurns : public WaveTransfer, public ::testing::WithParamInterface<std::tuple<float, int>> {};

TEST_P(WaveTransferTurns, UniformWorldVectorsComeBackInFlowAxes) {
  const auto [wave_angle, imod] = GetParam();
  make_grids(wave_angle);
  WM::imod = imod;
  const bool odd = imod % 2 == 1;
  march_planes(odd ? 2 : 3, odd ? 3 : 2);
  const double march_angle = wave_angle + (imod == 1 ? 90.0 : imod == 2 ? 180.0 : imod == 3 ? -90.0 : 0.0);
  const double vx = 0.6, vy = -0.8;  // world forcing; its direction is the wave direction
  double mx, my;
  components(vx, vy, march_angle, mx, my);
  WM::rsfx.fill(static_cast<float>(mx));
  WM::rsfy.fill(static_cast<float>(my));
  WM::dwave.fill(static_cast<float>(std::atan2(my, mx) / kDeg));
  WM::hsig.fill(1.5f);
  WM::twave.fill(8.0f);
  WM::ibrk.fill(1);
  WM::dissw.fill(-2.0f);
  GETWAVE();
  double fx, fy;
  components(vx, vy, GRID_DATA::grid_angle, fx, fy);
  for (int c = 1; c <= GRID_DATA::ncells; ++c) {
    EXPECT_NEAR(W::wavestrx2(c), fx, 2e-5) << c;
    EXPECT_NEAR(W::wavestry2(c), fy, 2e-5) << c;
    EXPECT_NEAR(W::wunitx2(c), fx, 2e-5) << c;
    EXPECT_NEAR(W::wunity2(c), fy, 2e-5) << c;
    EXPECT_NEAR(W::Whgt2(c), 1.5f, 1e-5);
    EXPECT_NEAR(W::Wdiss2(c), 2000.0f, 1e-2);  // -dissipation x density x breaking
    EXPECT_NEAR(W::Wbrk2(c), 1.0f, 1e-6);
  }
}

INSTANTIATE_TEST_SUITE_P(AnglesAndOrientations, WaveTransferTurns,
                         ::testing::Combine(::testing::Values(0.0f, -30.0f), ::testing::Values(0, 1, 2, 3)));

// A uniform flow current arrives at the wave model in the wave grid's axes.
TEST_F(WaveTransfer, UniformCurrentArrivesInWaveAxes) {
  for (float wave_angle : {0.0f, -30.0f}) {
    make_grids(wave_angle, true);
    F::u.fill(0.5f);
    F::v.fill(0.2f);
    F::us.fill(0.1f);  // the wave mass-flux velocity is taken out
    GRID_DATA::zb.fill(-4.0f);
    STEER_DATA::bed_method = 1;
    STEER_DATA::wse_method = 0;
    STEER_DATA::vel_method = 1;
    testing::internal::CaptureStdout();
    SETWAVE();
    testing::internal::GetCapturedStdout();
    double cx, cy;
    components(0.4, 0.2, wave_angle, cx, cy);
    int inside = 0;
    for (int i = 1; i <= W::ni; ++i)
      for (int j = 1; j <= W::nj; ++j) {
        if (W::f2w_cells(0, i, j) < 1) continue;  // outside the flow grid: tapered
        ++inside;
        EXPECT_NEAR(WM::wforce(i, j, 3), cx, 1e-5) << i << "," << j;
        EXPECT_NEAR(WM::wforce(i, j, 4), cy, 1e-5) << i << "," << j;
        EXPECT_NEAR(WM::wforce(i, j, 1), 4.0f, 1e-5);
      }
    EXPECT_GT(inside, 0);
  }
}

// The dry test and the depth plane under bed method 2.
TEST_F(WaveTransfer, DryTestAndBedChange) {
  make_grids(0.0f, true);
  STEER_DATA::wse_method = 0;
  STEER_DATA::vel_method = 0;
  // Bed method 2: a bed risen 0.3 m over a start depth of 5 m.
  STEER_DATA::bed_method = 2;
  W::wdepth0.fill(5.0f);
  SED_DATA::zb0.fill(-5.0f);
  GRID_DATA::zb.fill(-4.7f);
  testing::internal::CaptureStdout();
  SETWAVE();
  // Bed method 1 with 0.04 m of water and drydep 0.05 m: dry everywhere inside.
  STEER_DATA::bed_method = 1;
  STEER_DATA::wse_method = 2;
  STEER_DATA::tide_wave = 0.0f;
  qel::Array3<float> before = WM::wforce;
  WM::wforce.fill(7.0f);
  GRID_DATA::zb.fill(-0.04f);
  SETWAVE();
  testing::internal::GetCapturedStdout();
  int inside = 0;
  for (int i = 1; i <= W::ni; ++i)
    for (int j = 1; j <= W::nj; ++j) {
      if (W::f2w_cells(0, i, j) < 1) continue;
      ++inside;
      EXPECT_NEAR(before(i, j, 1), 4.7f, 1e-5);
      // A dry cell never takes the depth, and takes the level of the bed it
      // kept: the wave model's depth, their sum, is 0.
      EXPECT_EQ(WM::wforce(i, j, 1), 7.0f);
      EXPECT_EQ(WM::wforce(i, j, 2), -7.0f);
      for (int k = 3; k <= 4; ++k) EXPECT_EQ(WM::wforce(i, j, k), 0.0f);
      EXPECT_EQ(W::wtotdepth(i, j), 1e-5f);
    }
  EXPECT_GT(inside, 0);
}

// Every water-level and current method: the values and the exact lines.
TEST_F(WaveTransfer, LevelAndCurrentMethods) {
  make_grids(0.0f, true);
  GRID_DATA::zb.fill(-4.0f);
  F::p.fill(9.81f * 0.2f);
  F::u.fill(0.3f);
  STEER_DATA::bed_method = 1;
  STEER_DATA::tide_flow = 0.1f;
  STEER_DATA::tide_wave = 0.35f;
  struct Case {
    int wse, vel;
    float level, current;
    std::string lines;
  };
  const Case cases[] = {
      {0, 0, 0.0f, 0.0f, "   wse(wave_time,wave_grid) = 0.0 m\n   vel(wave_time,wave_grid)=0.0\n"},
      {1, 1, 0.2f, 0.3f,
       "   wse(wave_time,wave_grid) = wse(flow_time,flow_grid)\n   vel(wave_time,wave_grid)=vel(flow_time,flow_grid)\n"},
      {2, 0, 0.35f, 0.0f, std::string("    wse(wave_time,wave_grid) = tide(flow_time) =   0.3500000     m\n") +
                              "   vel(wave_time,wave_grid)=0.0\n"},
      {5, 0, 0.45f, 0.0f,
       "   wse(wave_time,wave_grid) = wse(flow_time,flow_grid)\n            + tide(wave_time) - tide(flow_time)\n"},
  };
  for (const Case& c : cases) {
    STEER_DATA::wse_method = c.wse;
    STEER_DATA::vel_method = c.vel;
    testing::internal::CaptureStdout();
    SETWAVE();
    const std::string out = testing::internal::GetCapturedStdout();
    EXPECT_NE(out.find(c.lines), std::string::npos) << c.wse << ":\n" << out;
    EXPECT_NE(out.find("\n Starting flow-to-wave interpolation\n"), std::string::npos);
    EXPECT_NE(out.find(" Flow-to-wave interpolation complete\n\n"), std::string::npos);
    for (int i = 1; i <= W::ni; ++i)
      for (int j = 1; j <= W::nj; ++j) {
        if (W::f2w_cells(0, i, j) < 1) continue;
        EXPECT_NEAR(WM::wforce(i, j, 2), c.level, 1e-5) << c.wse;
        EXPECT_NEAR(WM::wforce(i, j, 3), c.current, 1e-5) << c.vel;
      }
  }
}

// The pipeline order: the mask before the breaking smoothing, dry cells
// breaking before each pass, then the confinement of the forcing. One wave
// cell breaks; its forcing spreads only as far as the smoothed breaking.
TEST_F(WaveTransfer, BreakingMaskSmoothingAndConfinement) {
  make_grids(0.0f);
  march_planes(3, 2);
  STEER_DATA::break_smooth_iter = 1;
  STEER_DATA::stress_smooth_iter = 0;
  STEER_DATA::period_smooth_iter = 0;
  WM::rsfx.fill(1.0f);
  WM::ibrk.fill(1);
  WM::dissw.fill(-0.000001f);       // breaking flag set but no dissipation: masked
  WM::dissw(1, 1) = -1.0f;          // cell (1, 1) breaks
  W::wtotdepth(3, 2) = 0.01f;       // dry: counts as breaking before the pass
  GETWAVE();
  // One pass of (2 f + 4 neighbours) / 6, a missing neighbour is the point.
  // Before the pass wbreak is 1 at (1, 1) and (3, 2), 0 elsewhere.
  const float expected[4][3] = {{0, 0, 0}, {0, 4.0f / 6, 1.0f / 6}, {0, 1.0f / 6, 1.0f / 6}, {0, 1.0f / 6, 4.0f / 6}};
  for (int i = 1; i <= 3; ++i)
    for (int j = 1; j <= 2; ++j) {
      EXPECT_NEAR(W::wbreak(i, j), expected[i][j], 1e-6) << i << "," << j;
      EXPECT_NEAR(W::wxrs1(i, j), expected[i][j], 1e-6) << i << "," << j;
    }
}

TEST_F(WaveTransfer, NanInDebugModeIsReportedAndStops) {
  make_grids(0.0f);
  march_planes(3, 2);
  F::debug_mode = true;
  WM::hsig(2, 1) = std::numeric_limits<float>::quiet_NaN();
  qel::test::DiagFileScope diag;
  testing::internal::CaptureStdout();
  const int status = qel::test::run_expecting_stop([] { GETWAVE(); });
  const std::string screen = testing::internal::GetCapturedStdout();
  EXPECT_EQ(status, 1) << screen;
  EXPECT_NE(screen.find("wheight(    2    1)="), std::string::npos) << screen;
  EXPECT_NE(diag.text().find("wheight(    2    1)="), std::string::npos);
  EXPECT_NE(diag.text().find("ERROR: NaN values in the wave model results"), std::string::npos) << diag.text();
  bool found = false;
  W::wheight(2, 1) = std::numeric_limits<float>::quiet_NaN();
  testing::internal::CaptureStdout();
  CHECK_WAVE_FIELD(3, 2, W::wheight, "wheight", found);
  const std::string out = testing::internal::GetCapturedStdout();
  EXPECT_TRUE(found);
  EXPECT_EQ(W::wheight(2, 1), 0.0f);
  EXPECT_EQ(out.rfind("wheight(    2    1)=", 0), 0u) << out;
  found = false;
  CHECK_WAVE_FIELD(3, 2, W::wheight, "wheight", found);
  EXPECT_FALSE(found);
}

}  // namespace
