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

constexpr double g = 9.806;

// The wave number of the Doppler relation (om - k u)^2 = g k tanh(k h), u the
// current along the waves (0: the dispersion relation), by Newton from the
// deep-water value.
double wave_number(double om, double h, double u = 0.0) {
  double k = om * om / g;
  for (int n = 0; n < 100; ++n) {
    const double t = std::tanh(k * h), s = om - k * u;
    const double f = g * k * t - s * s;
    const double df = g * t + g * k * h * (1.0 - t * t) + 2.0 * s * u;
    k -= f / df;
  }
  return k;
}

// Group velocity relative to the water and phase speed of wave number k at depth h.
double group_velocity(double k, double h) {
  const double sigma = std::sqrt(g * k * std::tanh(k * h));
  return sigma / k * (0.5 + k * h / std::sinh(2.0 * k * h));
}
double phase_speed(double k, double h) { return std::sqrt(g * k * std::tanh(k * h)) / k; }

// Height of linear shoaling at depth d of the boundary spectrum (energy per
// bin in spectrum_energy), conserving the flux of every frequency from depth d0.
double shoaled_height(double d0, double d) {
  double e = 0.0;
  for (int f = 1; f <= W::nfreq; ++f) {
    const double om = W::twopi * W::freq(f);
    const double cg0 = group_velocity(wave_number(om, d0), d0), cg = group_velocity(wave_number(om, d), d);
    for (int m = W::ith1; m <= W::ith2; ++m) e += W::spectrum_energy(f, m) * cg0 / cg;
  }
  return 4.0 * std::sqrt(e);
}

// A swell of one frequency: 0.125 Hz between two calm neighbours, all its
// energy in direction bin `bin` of 35 (bin 18 along the march, 5 degrees a
// bin), height hs.
std::string swell_of_one_frequency(float hs, int bin) {
  const double density = (hs / 4.0) * (hs / 4.0) / (5.0 * 3.14159265358979 / 180.0 * 0.01);
  std::string text = "3 35\n0.115 0.125 0.135\n1 0 0 0.125 0\n";
  for (int f = 1; f <= 3; ++f) {
    for (int m = 1; m <= 35; ++m) text += f == 2 && m == bin ? " " + std::to_string(density) : " 0";
    text += "\n";
  }
  return text;
}

// Runs a beach of ni x nj cells of dx with depth(i) and the swell in process.
template <class Depth>
void run_swell(const WaveScope& scope, int ni, int nj, float dx, Depth depth, float hs, int bin,
               const std::string& options = "1 0 0 0 0 0 0 0 0 0\n", const std::string& extra_keys = "") {
  scope.write("case.sim", "QEL       0.0 0.0 0.0\nOPTS  options.std\nDEP   depth.dat\nSPEC  spectra.eng\n" + extra_keys);
  scope.write("options.std", options);
  scope.write("depth.dat", qel::test::depth_text(ni, nj, dx, [&](int i, int) { return depth(i); }));
  scope.write("spectra.eng", swell_of_one_frequency(hs, bin));
  scope.command_line("case.sim");
  qel::ConsoleCapture console;
  WAVE_MODEL();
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
  // the peak frequency at the depth (the direction plane still holds 0).
  const int i = 11, j = 3;
  ASSERT_EQ(W::ibrk(i, j), 1);
  float hmax;
  const double k = wave_number(W::twopi * W::freq(W::kpk), W::dep(i, j));
  BREAK_HEIGHT_MAX(W::dep(i, j), 0.0f, static_cast<float>(k), hmax);
  EXPECT_NEAR(W::hwave(i, j) / (1.4142135f * hmax), 1.0, 0.01);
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

// Linear shoaling of one frequency from the beach normal: the energy flux
// E cg is kept, H = H1 sqrt(cg1 / cg), cg from the dispersion relation.
TEST(WaveMarch, ShoalingKeepsTheEnergyFlux) {
  WaveScope scope;
  run_swell(scope, 201, 7, 5.0f, [](int i) { return 10.0f - 8.5f * (i - 1) / 200.0f; }, 0.1f, 18);
  const int j = 4;
  const double om = W::twopi * 0.125, h1 = W::depn(2, j);
  const double cg1 = group_velocity(wave_number(om, h1), h1);
  for (int i = 2; i <= 200; ++i) {
    const double h = W::depn(i + 1, j);  // the flux face of column i is its right corner line
    const double expected = W::hwave(1, j) * std::sqrt(cg1 / group_velocity(wave_number(om, h), h));
    EXPECT_NEAR(W::hwave(i, j) / expected, 1.0, 0.01) << "column " << i;
  }
  EXPECT_GT(W::hwave(200, j), 1.1f * W::hwave(1, j));
}

// Waves of 1.5 m on a beach from 5 m to 0.2 m break; no cell holds more than
// sqrt(2) times the breaking height (0.88 / k) tanh(gamma k h / 0.88), gamma =
// 0.29 + 0.76 k h, k of the dispersion relation at the cell's depth.
TEST(WaveMarch, BreakingNeverExceedsItsCriterion) {
  WaveScope scope;
  run_swell(scope, 121, 7, 2.0f, [](int i) { return 5.0f - 4.8f * (i - 1) / 120.0f; }, 1.5f, 18);
  const double om = W::twopi * 0.125;
  int broken = 0;
  for (int i = 2; i <= 121; ++i)
    for (int j = 1; j <= 7; ++j) {
      const double h = W::dep(i, j), k = wave_number(om, h);
      const double gamma = 0.29 + 0.76 * k * h;
      const double hmax = 0.88 / k * std::tanh(gamma * k * h / 0.88);
      EXPECT_LE(W::hwave(i, j), 1.01 * std::sqrt(2.0) * hmax) << i << " " << j;
      broken += W::ibrk(i, j);
    }
  EXPECT_GT(broken, 7 * 20);
}

// Oblique waves on the plane beach turn towards the normal by Snell's law
// (sin theta / c constant) and shoal with the flux across the depth
// contours, H = H1 sqrt(cg1 cos theta1 / (cg cos theta)).
TEST(WaveMarch, ObliqueWavesFollowSnellsLaw) {
  WaveScope scope;
  run_swell(scope, 201, 41, 5.0f, [](int i) { return 10.0f - 8.5f * (i - 1) / 200.0f; }, 0.1f, 24);  // 30 degrees
  const int j = 21;
  const double om = W::twopi * 0.125, deg = 3.14159265358979 / 180.0, h1 = W::depn(2, j);
  const double k1 = wave_number(om, h1), theta1 = W::dwave(1, j) * deg;
  EXPECT_NEAR(W::dwave(1, j), 30.0, 1.5);
  for (int i = 2; i <= 200; ++i) {
    const double h = W::depn(i + 1, j), k = wave_number(om, h);
    const double theta = std::asin(std::sin(theta1) * phase_speed(k, h) / phase_speed(k1, h1));
    EXPECT_NEAR(W::dwave(i, j), theta / deg, 1.5) << "column " << i;
    const double expected = W::hwave(1, j) * std::sqrt(group_velocity(k1, h1) * std::cos(theta1) /
                                                       (group_velocity(k, h) * std::cos(theta)));
    EXPECT_NEAR(W::hwave(i, j) / expected, 1.0, 0.01) << "column " << i;
  }
}

// On a flat bed with a current growing along the march, the wave action flux
// E (cg + U) / sigma is kept, sigma = om - k U from the Doppler relation.
TEST(WaveMarch, WaveActionIsKeptOnACurrentGradient) {
  for (float u_end : {-1.0f, 1.0f}) {
    WaveScope scope;
    const int ni = 101, nj = 7;
    std::string current = std::to_string(ni) + " " + std::to_string(nj) + "\n1\n";
    for (int j = 1; j <= nj; ++j) {
      for (int i = 1; i <= ni; ++i) current += " " + std::to_string(u_end * (i - 1) / (ni - 1)) + " 0";
      current += "\n";
    }
    scope.write("current.dat", current);
    run_swell(scope, ni, nj, 10.0f, [](int) { return 10.0f; }, 0.1f, 18, "1 1 0 0 0 0 0 0 0 0\n", "CURR  current.dat\n");
    const int j = 4;
    const double om = W::twopi * 0.125, h = 10.0;
    auto action_flux = [&](int i) {
      const double u = W::ucurn(i + 1, j), k = wave_number(om, h, u);
      const double e = std::pow(W::hwave(i, j) / 4.0, 2);
      return e * (group_velocity(k, h) + u) / (om - k * u);
    };
    ASSERT_NEAR(W::ucur(ni, j), u_end, 1e-6);
    const double first = action_flux(1);
    for (int i = 2; i <= ni - 1; ++i) EXPECT_NEAR(action_flux(i) / first, 1.0, 0.005) << "U " << u_end << " column " << i;
    if (u_end < 0.0f) {
      EXPECT_GT(W::hwave(ni - 1, j), 1.05f * W::hwave(1, j));  // against the current the waves steepen
    } else {
      EXPECT_LT(W::hwave(ni - 1, j), 0.95f * W::hwave(1, j));
    }
  }
}
