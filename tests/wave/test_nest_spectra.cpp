// Tests of the combination of nest points into the boundary spectrum.
#include <gtest/gtest.h>

#include <cmath>

#include "WAVE_MODEL_DATA.h"
#include "base/platform.h"
#include "base/text_format.h"
#include "wave/input/nest_spectra.h"
#include "wave/loop/spectrum_prep.h"
#include "wave/wave_fixture.h"

namespace W = WAVE_MODEL_DATA;
using qel::test::spectral_state;
using qel::test::WaveScope;

namespace {

// A 3 x 4 grid of 10 m rows (boundary rows at 0, 10, 20, 30 m along y), one
// frequency, five bins; point 1 in the spectrum, the other points in the file.
void nest_state(const WaveScope& scope, int npts, const std::string& other_points) {
  spectral_state(scope, 3, 4, 10.0f, [](int, int) { return 8.0f; }, {0.1f}, 5);
  W::ibnd = 1;
  W::npts = npts;
  W::sin_az = 0.0f;  // the grid angle 0: rows along +y
  W::cos_az = 1.0f;
  scope.write("points.eng", other_points);
  W::spectrum_file.open("points.eng");
}

// One point record: header line and a block with energy e in bin m.
std::string point_record(float x, float y, float h, int m, float e) {
  std::string text = "1 0 0 0.1 0 " + std::to_string(x) + " " + std::to_string(y) + " " + std::to_string(h) + "\n";
  for (int k = 1; k <= 5; ++k) text += k == m ? " " + std::to_string(e) : " 0";
  return text + "\n";
}

}  // namespace

TEST(NestSpectra, RowsTakeTheirValuesFromTheNearPoints) {
  WaveScope scope;
  // Point 1 near row 2 (3 m away), energy 1 in bin 2; point 2 far up, energy 3 in bin 4.
  nest_state(scope, 2, point_record(0.0f, 100.0f, 2.0f, 4, 3.0f));
  W::spectrum_energy(1, 2) = 1.0f;
  W::nest_x(1) = 0.0f;
  W::nest_y(1) = 13.0f;
  W::nest_h(1) = 1.0f;
  qel::ConsoleCapture console;
  qel::wave::prepare_spectrum_first();
  qel::wave::combine_nest_spectra();
  // The mean spectrum; each point's energy ratio and direction offset.
  EXPECT_FLOAT_EQ(W::spectrum_energy(1, 2), 0.5f);
  EXPECT_FLOAT_EQ(W::spectrum_energy(1, 4), 1.5f);
  const double dth = M_PI / 6.0, th2 = 2 * dth - M_PI / 2, th4 = 4 * dth - M_PI / 2;
  const double mean = std::atan2(0.5 * std::sin(th2) + 1.5 * std::sin(th4), 0.5 * std::cos(th2) + 1.5 * std::cos(th4));
  const double ratio1 = 1.0 / 2.0, offset1 = (th2 - mean) / dth;
  EXPECT_NEAR(W::srow(2), ratio1, 1e-6);
  EXPECT_NEAR(W::row_dshift(2), offset1, 1e-5);
  // Row 1 lies at the origin: the virtual point there copies point 1 (the nearer).
  EXPECT_NEAR(W::srow(1), ratio1, 1e-6);
  // Row 4 (30 m) is weighted by 1/d^2 over the real and virtual points.
  const double ratio2 = 3.0 / 2.0, offset2 = (th4 - mean) / dth;
  struct P {
    double y, r, o;
  };
  const P pts[] = {{13, ratio1, offset1}, {100, ratio2, offset2}, {0, ratio1, offset1}, {40, ratio1, offset1}};
  double ws = 0, rs = 0, os = 0;
  for (const auto& p : pts) {
    const double w = 1.0 / ((p.y - 30.0) * (p.y - 30.0));
    ws += w;
    rs += w * p.r;
    os += w * p.o;
  }
  EXPECT_NEAR(W::srow(4), rs / ws, 1e-5);
  EXPECT_NEAR(W::row_dshift(4), os / ws, 1e-5);
  EXPECT_NEAR(W::hs_cap, std::sqrt((1.0 + 4.0) / 2.0), 1e-6);
}

TEST(NestSpectra, EndPointsCopyTheNearestRealPoint) {
  WaveScope scope;
  // Point 1 near the far end (38 m), point 2 near the origin (6 m), listed in that order.
  nest_state(scope, 2, point_record(0.0f, 6.0f, 1.0f, 3, 3.0f));
  W::spectrum_energy(1, 3) = 1.0f;
  W::nest_y(1) = 38.0f;
  qel::ConsoleCapture console;
  qel::wave::prepare_spectrum_first();
  qel::wave::combine_nest_spectra();
  EXPECT_NEAR(W::srow(1), 1.5, 1e-6);  // row 1 lies on the origin point, which copies point 2
  // Row 4 at 30 m: the far end point (40 m) copies point 1.
  const double pts[4][2] = {{38, 0.5}, {6, 1.5}, {0, 1.5}, {40, 0.5}};
  double ws = 0, rs = 0;
  for (const auto& p : pts) {
    const double w = 1.0 / ((p[0] - 30.0) * (p[0] - 30.0));
    ws += w;
    rs += w * p[1];
  }
  EXPECT_NEAR(W::srow(4), rs / ws, 1e-6);
}

TEST(NestSpectra, ParentGridAngleTurnsTheSpectrum) {
  WaveScope scope;
  nest_state(scope, 1, "");
  W::spectrum_energy(1, 3) = 1.0f;
  W::nest_angle = 12.0f;  // 12 degrees of 30-degree bins: 0.4 bin
  W::wdir = 5.0f;
  qel::ConsoleCapture console;
  qel::wave::prepare_spectrum_first();
  qel::wave::combine_nest_spectra();
  EXPECT_NE(console.text().find(qel::text::free_line({"Child Grid total rotation bin(s) =", 0})), std::string::npos);
  EXPECT_NEAR(W::spectrum_energy(1, 3), 0.6f, 1e-6f);
  EXPECT_NEAR(W::spectrum_energy(1, 4), 0.4f, 1e-6f);
  EXPECT_FLOAT_EQ(W::wdir, 17.0f);

  // Less than 0.01 bin: nothing written, nothing moved.
  nest_state(scope, 1, "");
  W::spectrum_energy(1, 3) = 1.0f;
  W::nest_angle = 0.1f;
  qel::ConsoleCapture quiet;
  qel::wave::prepare_spectrum_first();
  qel::wave::combine_nest_spectra();
  EXPECT_EQ(quiet.text().find("Child Grid"), std::string::npos);
  EXPECT_FLOAT_EQ(W::spectrum_energy(1, 3), 1.0f);
}
