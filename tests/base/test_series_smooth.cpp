// Smoothing of series (moving average with shrinking end windows, vector
// series, box and kernel convolutions) and the harmonic amplitude and phase.
#include <gtest/gtest.h>

#include <cmath>
#include <vector>

#include "base/series_smooth.h"

namespace {

// Takes the series by value, so the caller's samples stay as they were. SMOOTH_SERIES may correct
// the width it is given; width_out hands that corrected value back.
std::vector<float> smoothed(std::vector<float> v, int passes, int width, int* width_out = nullptr) {
  SMOOTH_SERIES(passes, width, static_cast<int>(v.size()), v.data());
  if (width_out) *width_out = width;
  return v;
}

// The size check must come first: a failed ASSERT leaves this helper, so the loop cannot index
// past the shorter series. It does not end the calling test.
void expect_series(const std::vector<float>& got, const std::vector<float>& want, float tol = 1e-6f) {
  ASSERT_EQ(got.size(), want.size());
  for (std::size_t k = 0; k < want.size(); ++k) EXPECT_NEAR(got[k], want[k], tol) << "v(" << k + 1 << ")";
}

}  // namespace

TEST(SmoothSeries, TableOfCases) {
  struct Case {
    const char* what;
    std::vector<float> v;
    int passes, width;
    std::vector<float> want;
    int width_after;
  };
  // Near an end the window shrinks on both sides alike. With width 5 on {0, 0, 5, 0, 0}, v(2) has
  // one neighbour on each side and gives (0 + 0 + 5)/3, while v(3) uses all five samples and gives
  // 5/5 = 1. A second pass works on the result of the first: {0, 1, 1, 1, 0} gives (0 + 1 + 1)/3
  // at v(2). An even width is raised by one even when no pass is made; a negative one is left
  // alone.
  const std::vector<Case> cases = {
      {"width 3, one pass", {0, 0, 3, 0, 0}, 1, 3, {0, 1, 1, 1, 0}, 3},
      {"width 4 raised to 5", {0, 0, 5, 0, 0}, 1, 4, {0, 5.0f / 3, 1, 5.0f / 3, 0}, 5},
      {"two passes", {0, 0, 3, 0, 0}, 2, 3, {0, 2.0f / 3, 1, 2.0f / 3, 0}, 3},
      {"window wider than the series", {0, 3, 0}, 1, 5, {0, 1, 0}, 5},
      {"one sample", {7}, 3, 5, {7}, 5},
      {"two samples", {1, 9}, 3, 5, {1, 9}, 5},
      {"no passes: unchanged, width made odd", {0, 0, 3, 0, 0}, 0, 2, {0, 0, 3, 0, 0}, 3},
      {"negative width: no window", {0, 0, 3, 0, 0}, 1, -3, {0, 0, 3, 0, 0}, -3},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    int width_after = 0;
    expect_series(smoothed(c.v, c.passes, c.width, &width_after), c.want);
    EXPECT_EQ(width_after, c.width_after);
  }
}

// The window at an end holds just the end sample, so 3 and 6 must come back exactly, whatever the
// number of passes. A symmetric window on a straight line averages to its middle value, which
// keeps the ramp up to rounding.
TEST(SmoothSeries, LinearTrendIsKeptAndEndsNeverChange) {
  std::vector<float> v = {3, 1, 4, 1, 5, 9, 2, 6};
  const std::vector<float> out = smoothed(v, 4, 5);
  EXPECT_EQ(out.front(), 3.0f);
  EXPECT_EQ(out.back(), 6.0f);
  std::vector<float> ramp;
  for (int k = 0; k < 9; ++k) ramp.push_back(2.0f * k - 1.0f);
  expect_series(smoothed(ramp, 3, 5), ramp, 1e-5f);
}

TEST(SmoothVectorSeries, ConstantVectorKeptAndDirectionsInRange) {
  const float pi = 3.14159265f;
  std::vector<float> mag = {2, 2, 2, 2};
  std::vector<float> dir = {2.5f * pi, 0.5f * pi, -1.5f * pi, 0.5f * pi};  // all due +x (sin = 1)
  int width = 2;
  SMOOTH_VECTOR_SERIES(2, width, 4, mag.data(), dir.data());
  EXPECT_EQ(width, 3);
  for (int k = 0; k < 4; ++k) {
    EXPECT_NEAR(mag[k], 2.0f, 1e-5f);
    EXPECT_NEAR(dir[k], 0.5f * pi, 1e-5f);
  }
}

TEST(SmoothVectorSeries, NoPassesStillMapsDirectionsAndMagnitudes) {
  // The series goes through its components even when nothing is smoothed: a
  // negative magnitude turns into the opposite direction.
  const float pi = 3.14159265f;
  // The second sample has components (0, -2), which read back as magnitude 2 in the direction pi.
  // The first direction, 2.5 pi, comes back as 0.5 pi.
  std::vector<float> mag = {1, -2};
  std::vector<float> dir = {2.5f * pi, 0.0f};
  int width = 4;
  SMOOTH_VECTOR_SERIES(0, width, 2, mag.data(), dir.data());
  EXPECT_EQ(width, 5);
  EXPECT_NEAR(mag[0], 1.0f, 1e-6f);
  EXPECT_NEAR(dir[0], 0.5f * pi, 1e-5f);
  EXPECT_NEAR(mag[1], 2.0f, 1e-6f);
  // The sign is left open here; the next two checks settle the range as above -pi and up to pi.
  EXPECT_NEAR(std::fabs(dir[1]), pi, 1e-5f);
  EXPECT_LE(dir[1], pi);
  EXPECT_GT(dir[1], -pi);
}

TEST(SmoothVectorSeries, OpposedVectorsCancelInTheMiddle) {
  std::vector<float> mag = {1, 1, 1};
  std::vector<float> dir = {0.0f, 3.14159265f, 0.0f};
  int width = 3;
  SMOOTH_VECTOR_SERIES(1, width, 3, mag.data(), dir.data());
  // Components (0,1), (0,-1), (0,1): the middle one becomes (0, 1/3).
  EXPECT_NEAR(mag[1], 1.0f / 3.0f, 1e-6f);
  EXPECT_NEAR(dir[1], 0.0f, 1e-6f);
}

TEST(HarmonicAmplitudePhase, CosineOverWholePeriods) {
  const float two_pi = 6.2831855f;
  // The phases 4 and 6 lie above pi, where a plain arctangent would give negative angles (4 - 2 pi
  // is about -2.28). They check that the result is moved into the range from 0 to below 2 pi.
  for (float phi : {0.3f, 2.0f, 4.0f, 6.0f}) {
    SCOPED_TRACE(phi);
    const int n = 48;  // two whole periods
    std::vector<float> v(n), theta(n);
    for (int k = 0; k < n; ++k) {
      theta[k] = two_pi * static_cast<float>(k) / 24.0f;
      v[k] = std::cos(theta[k] - phi);
    }
    float amp = 0, phase = 0;
    HARMONIC_AMPLITUDE_PHASE(n, v.data(), theta.data(), amp, phase);
    // A cosine of amplitude 1 gives 0.5: the result is half the usual amplitude, which is the size
    // of the mean of v times cosine and sine over whole periods.
    EXPECT_NEAR(amp, 0.5f, 1e-5f);
    EXPECT_NEAR(phase, phi, 1e-4f);
    EXPECT_GE(phase, 0.0f);
    EXPECT_LT(phase, two_pi);
  }
  // Starting from -1 shows that both zeros are really written.
  float amp = -1, phase = -1;
  HARMONIC_AMPLITUDE_PHASE(0, nullptr, nullptr, amp, phase);  // no samples: no harmonic, not NaN
  EXPECT_EQ(amp, 0.0f);
  EXPECT_EQ(phase, 0.0f);
}

TEST(SmoothSeriesBox, EndsAverageTheCoveredSamples) {
  // Same as the moving average inside the series ...
  std::vector<float> v = {0, 0, 3, 0, 0};
  SMOOTH_SERIES_BOX(1, 3, 5, v.data());
  expect_series(v, {0, 1, 1, 1, 0});
  // ... but the ends change: v(1) is the mean of v(1), v(2).
  std::vector<float> e = {3, 0, 0, 0, 6};
  // The box is cut off at the series end instead of shrinking on both sides, so v(5) is (0 + 6)/2
  // = 3 and v(4) is (0 + 0 + 6)/3 = 2.
  SMOOTH_SERIES_BOX(1, 3, 5, e.data());
  expect_series(e, {1.5f, 1, 0, 2, 3});
  // An even box is centred by width/2.
  std::vector<float> s = {0, 4, 0, 0};
  // The width stays 2 here, where SMOOTH_SERIES would make it 3. Each mean takes a sample and the
  // one after it: v(1) = (0 + 4)/2, v(2) = (4 + 0)/2, and v(4) stands alone.
  SMOOTH_SERIES_BOX(1, 2, 4, s.data());
  expect_series(s, {2, 2, 0, 0});
}

TEST(SmoothSeriesKernel, NormalisedWeightsAndCentring) {
  // The weights add up to 4, not 1, so each result is divided by the sum of the weights that fall
  // inside the series: 4 in the middle, 3 at the ends.
  const float kernel[3] = {1, 2, 1};
  std::vector<float> v = {4, 0, 0, 8};
  SMOOTH_SERIES_KERNEL(3, kernel, 4, v.data());
  // v(1): (2*4 + 1*0)/3; v(2): (4 + 0 + 0)/4; v(3): (0 + 0 + 8)/4; v(4): (2*8 + 0)/3.
  expect_series(v, {8.0f / 3, 1, 2, 16.0f / 3});
}
