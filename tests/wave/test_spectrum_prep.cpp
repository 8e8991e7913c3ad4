// Tests of the preparation of the input spectrum: calm and wind-only spectra,
// fast mode, trimming, grouping, extension, inflation, the peak period.
#include <gtest/gtest.h>

#include <cmath>

#include "WAVE_MODEL_DATA.h"
#include "base/platform.h"
#include "base/text_format.h"
#include "wave/loop/spectrum_prep.h"
#include "wave/wave_fixture.h"
#include "wave/wave_storage.h"

namespace W = WAVE_MODEL_DATA;
using qel::test::number_after;
using qel::test::spectral_state;
using qel::test::WaveScope;

namespace {

std::vector<float> frequencies(int n, float first, float step) {
  std::vector<float> f;
  for (int k = 0; k < n; ++k) f.push_back(first + step * k);
  return f;
}

// Density of a preparation's result: the energy of a bin over its widths.
float density(int f, int m) { return W::spectrum_energy(f, m) / (W::dfreq(f) * W::dtheta); }

}  // namespace

TEST(SpectrumPrep, CalmRecordWritesCalmColumnsAndSolvesNothing) {
  WaveScope scope;
  spectral_state(scope, 3, 2, 10.0f, [](int, int) { return 5.0f; }, {0.08f, 0.1f, 0.12f}, 5);
  qel::ConsoleCapture console;
  qel::wave::prepare_spectrum_first();
  ASSERT_TRUE(qel::wave::cap_incident_height());
  const std::string column = "Average wave height =     0.0100\n";
  EXPECT_NE(console.text().find("Column 1\n" + column + "Column 2\n" + column + "Column 3\n" + column),
            std::string::npos)
      << console.text();
  EXPECT_FLOAT_EQ(W::hwave(3, 2), 0.01f);
  EXPECT_FLOAT_EQ(W::twave(1, 1), 1.0f);
  EXPECT_FLOAT_EQ(W::twave1(1, 1), 1.0f);
  EXPECT_FLOAT_EQ(W::hwave1(1, 1), 0.0f);
  EXPECT_FLOAT_EQ(W::dep(2, 2), 5.0f);
}

TEST(SpectrumPrep, WindOnlyRecordGetsAParametricWindSea) {
  WaveScope scope;
  spectral_state(scope, 3, 2, 10.0f, [](int, int) { return 10.0f; }, {0.05f, 0.08f, 0.12f, 0.16f, 0.2f}, 5);
  W::wspd = 10.0f;
  qel::ConsoleCapture console;
  qel::wave::prepare_spectrum_first();
  // No frequency below 0.1 Hz; 0.1 Hz in front.
  ASSERT_EQ(W::nfreq, 4);
  EXPECT_FLOAT_EQ(W::freq(1), 0.1f);
  EXPECT_FLOAT_EQ(W::freq(2), 0.12f);
  EXPECT_FALSE(qel::wave::cap_incident_height());
  qel::wave::prepare_spectrum_second();
  // One more frequency at the top, holding half the energy of the last.
  ASSERT_EQ(W::nfreq, 5);
  EXPECT_FLOAT_EQ(W::freq(5), 0.24f);
  // The wind sea at 0.12 Hz in the bin of the wind (theta = 0).
  const double g = 9.806, dth = M_PI / 6.0, f = 0.12, w = 2 * M_PI * f;
  const double f0 = std::min(0.33, 3 * std::min(1.0, 0.9 * g / (2 * M_PI * 10)));
  const double x = std::exp(0.74 * std::min(std::pow(f0 / f, 4), 10.0)) * std::pow(w, 5) / (dth * (0.2 - 0.16));
  const double e = 2000 * g * 2.666e-4 * (g / M_PI) / x;
  EXPECT_NEAR(density(2, 3) / e, 1.0, 1e-4);
  EXPECT_NEAR(density(5, 3) / density(4, 3), 0.5, 1e-5);  // half the energy of the last
}

TEST(SpectrumPrep, FastModeNarrowsOrRegroupsTheBins) {
  WaveScope scope;
  auto narrow_swell = [&](int ndir) {
    spectral_state(scope, 3, 2, 10.0f, [](int, int) { return 10.0f; }, {0.08f, 0.1f, 0.12f}, ndir);
    W::iprp_w = -1;
    W::spectrum_energy(2, (ndir + 1) / 2) = 1.0f;
  };
  {
    narrow_swell(35);
    qel::ConsoleCapture console;
    qel::wave::prepare_spectrum_first();
    EXPECT_NE(console.text().find("* FAST MODE SELECTED *"), std::string::npos);
    EXPECT_NE(console.text().find("New Bin Indices ="), std::string::npos);
    EXPECT_EQ(W::iwindow, 1);
    EXPECT_EQ(W::ith2 - W::ith1, 6);
    EXPECT_LE(W::ith1, 18);
    EXPECT_GE(W::ith2, 18);
  }
  {
    narrow_swell(30);
    qel::ConsoleCapture console;
    qel::wave::prepare_spectrum_first();
    EXPECT_EQ(console.text().find("FAST MODE"), std::string::npos);
    EXPECT_EQ(W::iwindow, 0);
  }
  {
    // A wide spectrum is summed into five bins (no wind).
    spectral_state(scope, 3, 2, 10.0f, [](int, int) { return 10.0f; }, {0.08f, 0.1f, 0.12f}, 35);
    W::iprp_w = -1;
    for (int m = 1; m <= 35; ++m) W::spectrum_energy(2, m) = 1.0f;
    qel::ConsoleCapture console;
    qel::wave::prepare_spectrum_first();
    EXPECT_NE(console.text().find(qel::text::free_line({"New Total Direction Bins =", 5})), std::string::npos);
    EXPECT_EQ(W::ith2, 5);
    EXPECT_FLOAT_EQ(W::spectrum_energy(2, 1), 7.0f * 6.0f / 36.0f);
    EXPECT_FLOAT_EQ(W::dtheta, W::pi / 6.0f);
  }
}

TEST(SpectrumPrep, TrimmingFoldsTheTailsIntoThePeakAndKeepsTheHeight) {
  WaveScope scope;
  spectral_state(scope, 3, 2, 10.0f, [](int, int) { return 10.0f; }, frequencies(10, 0.05f, 0.01f), 5);
  const float s[] = {0.01f, 0.02f, 0.3f, 0.7f, 1.0f, 0.6f, 0.2f, 0.04f, 0.03f, 0.01f};
  for (int i = 1; i <= 10; ++i) W::spectrum_energy(i, 3) = s[i - 1];
  qel::ConsoleCapture console;
  qel::wave::prepare_spectrum_first();
  qel::wave::cap_incident_height();
  qel::wave::prepare_spectrum_second();
  const std::string text = console.text();
  EXPECT_NE(text.find(qel::text::free_line({"Renew frequency bin =", 5})), std::string::npos) << text;
  EXPECT_NEAR(number_after(text, "Truncated 4*sqrt(E) ="), number_after(text, "Original 4*sqrt(E) :"), 2e-6);
  EXPECT_FLOAT_EQ(W::freq(1), 0.07f);
  EXPECT_FLOAT_EQ(W::freq(5), 0.11f);
  EXPECT_EQ(W::kpk, 3);
  // The record gave no peak frequency: the peak of the spectrum, 0.09 Hz.
  EXPECT_NEAR(W::tpeak, 1.0 / 0.09, 1e-4);
  EXPECT_NEAR(W::wlen0, 1.56 * std::pow(1.0 / 0.09 / 1.05, 2), 1e-3);
}

TEST(SpectrumPrep, GroupingMergesThreeFrequenciesAroundThePeak) {
  WaveScope scope;
  struct Case {
    int peak;
    std::vector<int> centres;
  };
  for (const Case& c : {Case{5, {2, 5, 8, 11, 14, 17, 20}}, Case{6, {3, 6, 9, 12, 15, 18}}}) {
    const auto f = frequencies(20, 0.05f, 0.01f);
    spectral_state(scope, 3, 2, 10.0f, [](int, int) { return 10.0f; }, f, 3);
    std::vector<float> e(21);
    for (int i = 1; i <= 20; ++i) {
      e[i] = 1.0f + 0.01f * i + (i == c.peak ? 1.0f : 0.0f);
      W::spectrum_energy(i, 2) = e[i];
    }
    qel::ConsoleCapture console;
    qel::wave::prepare_spectrum_first();
    qel::wave::cap_incident_height();
    qel::wave::prepare_spectrum_second();
    EXPECT_NE(console.text().find("NO CHANGE OF INPUT SPECTRUM"), std::string::npos);
    ASSERT_EQ(W::nfreq, static_cast<int>(c.centres.size())) << c.peak;
    for (std::size_t g = 0; g < c.centres.size(); ++g) EXPECT_FLOAT_EQ(W::freq(g + 1), f[c.centres[g] - 1]);
    const int last = W::nfreq;
    if (c.peak == 5) {
      EXPECT_NEAR(density(last, 2), (e[19] + e[20]) / 3.0, 1e-5);
    } else {
      // Bin 20 joins the last group (centre 18) with that group's weight of bin 19.
      const double w = 0.01, group = (w * e[17] + w * e[18] + w * e[19]) / (3 * w);
      EXPECT_NEAR(density(last, 2), group + e[20] / 3.0, 1e-5);
      EXPECT_NEAR(density(1, 2), (w * (e[1] + e[2]) + w * e[3] + w * e[4]) / (3 * w), 1e-5);
    }
  }
}

// A sea laid from the wind (an input below 0.05 m) keeps all its frequencies:
// merged around the wind's own peak, each wind would get its own bins. The
// same 22 frequencies under the same wind with a sea of its own in the input
// are merged in threes as ever.
TEST(SpectrumPrep, SeaLaidFromTheWindKeepsItsFrequencies) {
  WaveScope scope;
  for (const float level : {0.0f, 1.0f}) {
    SCOPED_TRACE(level);
    spectral_state(scope, 3, 2, 10.0f, [](int, int) { return 20.0f; }, frequencies(22, 0.1f, 0.01f), 5);
    for (int i = 1; i <= 22; ++i) W::spectrum_energy(i, 3) = level;
    W::wspd = 15.0f;
    qel::ConsoleCapture console;
    qel::wave::prepare_spectrum_first();
    qel::wave::cap_incident_height();
    qel::wave::prepare_spectrum_second();
    const bool grouped = console.text().find("New group total frequency bin") != std::string::npos;
    if (level == 0.0f) {
      EXPECT_FALSE(grouped) << console.text();
      ASSERT_EQ(W::nfreq, 23);  // the 22 and one more at the top
      for (int i = 1; i <= 22; ++i) EXPECT_NEAR(W::freq(i), 0.1f + 0.01f * (i - 1), 1e-6f) << i;
    } else {
      EXPECT_TRUE(grouped) << console.text();
      EXPECT_LE(W::nfreq, 9);
    }
  }
}

TEST(SpectrumPrep, StormInsertsALowFrequency) {
  WaveScope scope;
  spectral_state(scope, 3, 2, 10.0f, [](int, int) { return 10.0f; }, frequencies(9, 0.12f, 0.01f), 5);
  for (int i = 1; i <= 9; ++i) W::spectrum_energy(i, 3) = 1.0f;
  W::wspd = 25.0f;
  qel::ConsoleCapture console;
  qel::wave::prepare_spectrum_first();
  qel::wave::cap_incident_height();
  qel::wave::prepare_spectrum_second();
  ASSERT_EQ(W::nfreq, 11);
  EXPECT_NEAR(W::freq(1), 0.11f, 1e-6f);
  EXPECT_NEAR(W::freq(11), 0.21f, 1e-6f);
  EXPECT_FLOAT_EQ(W::spectrum_energy(1, 3), 0.0f);
  EXPECT_NE(console.text().find(qel::text::free_line({"Final total frequency bin =", 11})), std::string::npos);
}

TEST(SpectrumPrep, SmallSwellIsInflatedToTheLocalWindSea) {
  WaveScope scope;
  spectral_state(scope, 3, 2, 10.0f, [](int, int) { return 10.0f; }, {0.08f, 0.1f, 0.12f}, 5);
  for (int i = 1; i <= 3; ++i) W::spectrum_energy(i, 5) = 0.01f;
  W::wspd = 10.0f;
  W::wdir = 90.0f;
  W::fp = 0.1f;
  // Offshore depths of the rows: 4 m and 1 m.
  W::dep(1, 1) = 4.0f;
  W::dep(1, 2) = 1.0f;
  qel::ConsoleCapture console;
  qel::wave::prepare_spectrum_first();
  qel::wave::cap_incident_height();
  qel::wave::prepare_spectrum_second();
  // The mean direction is that of bin 5 (60 degrees), the wind 90 degrees.
  const double hw = std::pow(10.0, 1.5) / (17.8 * std::sqrt(9.806 * 0.1)) * std::cos(M_PI / 6.0) * 1.0;
  EXPECT_NEAR(W::hs_in, hw, 1e-4);
  EXPECT_NE(console.text().find("*** Inflat incident wave ***"), std::string::npos);
  EXPECT_FLOAT_EQ(W::srow(1), 1.0f);
  EXPECT_NEAR(W::srow(2), std::pow(0.25, 0.25), 1e-6);
  EXPECT_FLOAT_EQ(W::xrow(2), W::hs_in);
  // The energy per bin now gives the height: 4 sqrt of its sum.
  float sum = 0.0f;
  for (int i = 1; i <= W::nfreq; ++i)
    for (int m = 1; m <= 5; ++m) sum += W::spectrum_energy(i, m);
  EXPECT_NEAR(4.0f * std::sqrt(sum), W::hs_in, 1e-5);
}

// Extending by the spacing of the last two frequencies needs two: a single
// frequency under a storm wind stays the only one.
TEST(SpectrumPrep, SingleFrequencyIsNotExtendedByTheWind) {
  WaveScope scope;
  spectral_state(scope, 3, 2, 10.0f, [](int, int) { return 10.0f; }, {0.125f}, 5);
  W::spectrum_energy(1, 3) = 1.0f;
  W::wspd = 25.0f;
  qel::ConsoleCapture console;
  qel::wave::prepare_spectrum_first();
  qel::wave::cap_incident_height();
  qel::wave::prepare_spectrum_second();
  ASSERT_EQ(W::nfreq, 1);
  EXPECT_FLOAT_EQ(W::freq(1), 0.125f);
}
