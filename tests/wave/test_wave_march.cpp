// Tests of the march of a wave condition through WAVE_MODEL on the plane
// beach and on small grids made to show one effect each.
#include <gtest/gtest.h>

#include <cmath>
#include <vector>

#include "WAVE_MODEL_DATA.h"
#include "base/platform.h"
#include "coupling/breaking_formulas.h"
#include "support/wave_cases.h"
#include "wave/march/march_steps.h"
#include "wave/march/wavenumbers.h"
#include "wave/wave_fixture.h"
#include "wave/wave_model.h"

namespace W = WAVE_MODEL_DATA;
using qel::test::BeachCase;
using qel::test::WaveScope;

namespace {

// Runs a beach case in process (the march planes stay for inspection).
std::string run_beach(const WaveScope& scope, const BeachCase& beach) {
  qel::test::write_beach_case(scope.dir().dir(), beach);
  scope.command_line("case.sim");
  qel::ConsoleCapture console;
  WAVE_MODEL();
  return console.text();
}

// Height of linear shoaling at depth d of the boundary spectrum (energy per
// bin in spectrum_energy), conserving the flux of every frequency from depth d0.
double shoaled_height(double d0, double d) {
  double e = 0.0;
  for (int f = 1; f <= W::nfreq; ++f) {
    float c, cg0, cg, sg, k;
    WAVENUMBER_CUR(0.0f, static_cast<float>(d0), 0.0f, 0.0f, W::twopi * W::freq(f), c, cg0, sg, k);
    WAVENUMBER_CUR(0.0f, static_cast<float>(d), 0.0f, 0.0f, W::twopi * W::freq(f), c, cg, sg, k);
    for (int m = W::ith1; m <= W::ith2; ++m) e += W::spectrum_energy(f, m) * cg0 / cg;
  }
  return 4.0 * std::sqrt(e);
}

}  // namespace

TEST(WaveMarch, QuickBeachShoalsThenBreaks) {
  WaveScope scope;
  const std::string out = run_beach(scope, qel::test::quick_beach());
  // A line pair for every column.
  for (int c = 1; c <= 81; ++c)
    EXPECT_NE(out.find("Column " + std::to_string(c) + "\nAverage wave height = "), std::string::npos) << c;
  const int j = 3;
  int broken = 0;
  for (int i = 2; i <= 81; ++i) {
    // The flux face of column i lies at its right corner line.
    const double lin = shoaled_height(W::depn(2, j), W::depn(i + 1, j));
    if (W::ibrk(i, j) == 0) {
      EXPECT_NEAR(W::hwave(i, j) / lin, 1.0, 0.03) << i;
    } else {
      ++broken;
      EXPECT_LT(W::hwave(i, j), lin) << i;
    }
  }
  EXPECT_GT(broken, 3);
  EXPECT_EQ(W::ibrk(10, j), 0);
  EXPECT_EQ(W::ibrk(81, j), 1);
}

TEST(WaveMarch, FlatBedKeepsTheHeight) {
  WaveScope scope;
  BeachCase flat = qel::test::quick_beach();
  flat.ni = 40;
  flat.depth_shore = flat.depth_offshore;
  run_beach(scope, flat);
  for (int i = 1; i <= 40; ++i)
    for (int j = 1; j <= 5; ++j) EXPECT_NEAR(W::hwave(i, j) / W::hwave(1, 3), 1.0, 0.005) << i << " " << j;
}

TEST(WaveMarch, MarchPlanesAreTheSameOnOneAndFourThreads) {
  std::vector<std::vector<float>> planes;
  for (int threads : {1, 4}) {
    WaveScope scope;
    BeachCase beach = qel::test::quick_beach();
    beach.ni = 30;
    beach.nj = 20;  // enough rows for the threads to share the work
    beach.options = "1 0 0 0 0 0 0 0 0 0 1.0 0.0 0.5 0.3 0 0 0 0 0 0 0 0 " + std::to_string(threads) + " 0 0\n";
    run_beach(scope, beach);
    std::vector<float> p;
    for (int j = 1; j <= W::nrow; ++j)
      for (int i = 1; i <= W::ncol; ++i) {
        p.push_back(W::hwave(i, j));
        p.push_back(W::twave(i, j));
        p.push_back(W::dwave(i, j));
      }
    planes.push_back(p);
  }
  EXPECT_EQ(planes[0], planes[1]);
}

TEST(WaveMarch, BreakingLimitHoldsTheHeightAtTheDepthLimit) {
  WaveScope scope;
  BeachCase step = qel::test::quick_beach();
  step.ni = 11;
  qel::test::write_beach_case(scope.dir().dir(), step);
  // A step from 10 m to 0.6 m at the last column: the height jumps past the limit.
  scope.write("depth.dat", qel::test::depth_text(11, 5, 10.0f, [](int i, int) { return i < 11 ? 10.0f : 0.6f; }));
  scope.command_line("case.sim");
  qel::ConsoleCapture console;
  WAVE_MODEL();
  // Its height is sqrt(2) times the breaking height of the wave number of
  // direction 0 at the peak frequency (the direction plane still holds 0).
  const int i = 11, j = 3;
  ASSERT_EQ(W::ibrk(i, j), 1);
  const int b = static_cast<int>((W::pi_half - W::dtheta) / W::dtheta + 1.5f);
  float hmax;
  BREAK_HEIGHT_MAX(W::dep(i, j), 0.0f, std::fabs(W::wkn(j, W::kpk, b)), hmax);
  EXPECT_NEAR(W::hwave(i, j), 1.4142135f * hmax, 1e-5f);
  float e = 0.0f;
  for (int f = 1; f <= W::nfreq; ++f)
    for (int m = W::ith1; m <= W::ith2; ++m) e += W::ecol(j, f, m);
  EXPECT_NEAR(4.0f * std::sqrt(e), W::hwave(i, j), 1e-4f);  // the spectrum scaled with it
}

TEST(WaveMarch, BeachThatRunsDryHasNoNumberMissing) {
  WaveScope scope;
  BeachCase dry = qel::test::quick_beach();
  dry.depth_shore = -1.0f;  // dry from about column 72 on
  dry.options = "1 0 0 2 0\n";
  const std::string out = run_beach(scope, dry);
  const float t0 = 1.0f / W::freq(W::nfreq);
  for (int i = 1; i <= 81; ++i)
    for (int j = 1; j <= 5; ++j) {
      for (const W::Plane* p : {&W::hwave, &W::twave, &W::dwave, &W::weta, &W::sxx})
        EXPECT_TRUE(std::isfinite((*p)(i, j))) << i << " " << j;
      if (W::dep(i, j) < 0.01f) {
        EXPECT_EQ(W::hwave(i, j), 0.0f) << i;
        EXPECT_FLOAT_EQ(W::twave(i, j), t0) << i;
        EXPECT_EQ(W::dwave(i, j), 0.0f) << i;
      }
    }
  // Nothing left to march past the middle of the grid: the march ends early.
  EXPECT_EQ(out.find("Column 81\n"), std::string::npos);
}

TEST(WaveMarch, SetDownOutsideTheSurfZoneAndSetUpInside) {
  WaveScope scope;
  BeachCase beach = qel::test::quick_beach();
  beach.options = "1 0 0 2 0\n";
  run_beach(scope, beach);
  const int j = 3;
  int first_break = 0;
  for (int i = 2; i <= 81 && first_break == 0; ++i)
    if (W::ibrk(i, j) == 1) first_break = i;
  ASSERT_GT(first_break, 10);
  EXPECT_LT(W::weta(first_break - 2, j), 0.0f);  // set-down
  EXPECT_GT(W::weta(80, j), W::weta(first_break, j));  // rising towards the shore
  EXPECT_GT(W::weta(80, j), 0.0f);
}

TEST(WaveMarch, WaveFieldOfASymmetricShoalIsSymmetric) {
  WaveScope scope;
  BeachCase beach = qel::test::quick_beach();
  beach.ni = 30;
  beach.nj = 11;
  beach.depth_shore = beach.depth_offshore;
  qel::test::write_beach_case(scope.dir().dir(), beach);
  // A shoal centred on row 6.
  scope.write("depth.dat", qel::test::depth_text(30, 11, 10.0f, [](int i, int j) {
                float r2 = (i - 15.0f) * (i - 15.0f) + (j - 6.0f) * (j - 6.0f);
                return 10.0f - 6.0f * std::exp(-r2 / 10.0f);
              }));
  scope.command_line("case.sim");
  qel::ConsoleCapture console;
  WAVE_MODEL();
  for (int i = 1; i <= 30; ++i)
    for (int j = 1; j <= 5; ++j) EXPECT_NEAR(W::hwave(i, j) / W::hwave(i, 12 - j), 1.0, 2e-3) << i << " " << j;
  EXPECT_GT(W::hwave(25, 6), W::hwave(25, 1));
}

TEST(WaveMarch, WavesReflectBackFromAWall) {
  WaveScope scope;
  BeachCase wall = qel::test::quick_beach();
  wall.ni = 40;
  wall.depth_shore = 6.0f;
  qel::test::write_beach_case(scope.dir().dir(), wall);
  // The last five columns are a wall.
  scope.write("depth.dat", qel::test::depth_text(40, 5, 10.0f, [](int i, int) { return i > 35 ? -2.0f : 10.0f - 0.1f * i; }));
  scope.write("options.std", "1 0 0 0 0 0 0 0 0 1 1.0 0.0 0.5 0.3\n");
  scope.command_line("case.sim");
  {
    qel::ConsoleCapture console;
    WAVE_MODEL();
    EXPECT_NE(console.text().find("\n*** Backward Reflection Calculation ***\n"), std::string::npos);
    EXPECT_NE(console.text().find("Calc. Backward Reflection at 1\n"), std::string::npos);
  }
  ASSERT_EQ(W::nbref, 5);
  // The reflected height: below the forward one, and within what the depth leaves.
  EXPECT_GT(W::hwave1(30, 3), 0.0f);
  EXPECT_LT(W::hwave1(30, 3), W::hwave(30, 3));
  for (int i = 1; i <= 35; ++i) {
    const float room = (W::dep(i, 3) * W::dep(i, 3) - W::hwave(i, 3) * W::hwave(i, 3));
    EXPECT_LE(W::hwave1(i, 3) * W::hwave1(i, 3), std::max(0.0f, room) * 1.0001f) << i;
  }
  // The reflected direction points offshore (about 180 degrees).
  EXPECT_GT(std::fabs(W::dwave1(30, 3)), 150.0f);
  // The grid is back in its order: the depth of the wall end stays at the end.
  EXPECT_LT(W::dep(40, 3), 0.0f);
  EXPECT_GT(W::dep(1, 3), 9.0f);
  EXPECT_FLOAT_EQ(W::dxc(1), 10.0f);

  // Without a wall the list is empty and the backward march does not start.
  scope.write("depth.dat", qel::test::depth_text(40, 5, 10.0f, [](int i, int) { return 10.0f - 0.1f * i; }));
  qel::ConsoleCapture console;
  WAVE_MODEL();
  EXPECT_EQ(console.text().find("Backward Reflection"), std::string::npos);
}

TEST(WaveMarch, RunupWetsTheBeachAboveTheShoreline) {
  WaveScope scope;
  BeachCase beach = qel::test::quick_beach();
  beach.depth_shore = -1.0f;  // land from column 74 on
  beach.options = "1 0 0 2 0 0 0 0 0 0 1.0 0.0 0.5 0.3 0 0 0 1\n";  // automatic run-up cells
  const std::string out = run_beach(scope, beach);
  EXPECT_NE(out.find("*** Automatic Runup trigger ***"), std::string::npos);
  EXPECT_FALSE(W::runup_cells.empty());
  int wetted = 0;
  for (int i = 74; i <= 81; ++i)
    for (int j = 1; j <= 5; ++j) {
      EXPECT_TRUE(std::isfinite(W::weta(i, j)));
      if (W::dep(i, j) > 0.0f) ++wetted;
    }
  EXPECT_GT(wetted, 0);
  // Land cells are never wetted by spreading behind a wetted cell.
  EXPECT_LT(W::dep(81, 3), 0.0f);
}
