// Tests of the boundary spectrum of the march: the rows of the offshore
// column carry the prepared height, scaled and turned per row.
#include <gtest/gtest.h>

#include <cmath>

#include "WAVE_MODEL_DATA.h"
#include "base/platform.h"
#include "wave/loop/orientation.h"
#include "wave/loop/spectrum_prep.h"
#include "wave/march/spectrum_to_grid.h"
#include "wave/wave_fixture.h"

namespace W = WAVE_MODEL_DATA;
using qel::test::spectral_state;
using qel::test::WaveScope;

TEST(SpectrumToGrid, EveryRowCarriesThePreparedHeight) {
  WaveScope scope;
  spectral_state(scope, 4, 3, 10.0f, [](int, int) { return 8.0f; }, {0.06f, 0.08f, 0.1f, 0.12f, 0.14f}, 5);
  const float e[5] = {0.05f, 0.4f, 1.0f, 0.5f, 0.2f};
  for (int i = 1; i <= 5; ++i) {
    W::spectrum_energy(i, 2) = 0.3f * e[i - 1];
    W::spectrum_energy(i, 3) = e[i - 1];
  }
  qel::ConsoleCapture console;
  qel::wave::prepare_spectrum_first();
  qel::wave::cap_incident_height();
  qel::wave::build_march_grid();
  qel::wave::prepare_spectrum_second();
  W::srow(1) = 1.0f;
  W::srow(2) = 0.5f;
  W::srow(3) = 2.0f;
  W::dir_inc = 0.3f;
  SPECTRUM_TO_GRID();
  for (int j = 1; j <= 3; ++j) {
    double sum = 0.0;
    for (int f = 1; f <= W::nfreq; ++f)
      for (int m = 1; m <= 5; ++m) sum += W::ecol(j, f, m);
    EXPECT_NEAR(sum / (W::srow(j) * std::pow(W::hs_in / 4.0, 2)), 1.0, 1e-5) << j;
    EXPECT_FLOAT_EQ(W::hrow(j), W::hs_in);
    EXPECT_FLOAT_EQ(W::dirrow(j), 0.3f);
    EXPECT_FLOAT_EQ(W::etot0(j), (W::hs_in / 4.0f) * (W::hs_in / 4.0f));
    EXPECT_FLOAT_EQ(W::ecol0(j, 2, 3), W::ecol(j, 2, 3));
  }
  EXPECT_FLOAT_EQ(W::dxs, 10.0f);
}

TEST(SpectrumToGrid, NestedRowsTurnByTheirShift) {
  WaveScope scope;
  spectral_state(scope, 4, 5, 10.0f, [](int, int) { return 8.0f; }, {0.1f}, 5);
  W::nfreq = 1;
  W::ith1 = 1;
  W::ith2 = 5;
  W::ibnd = 2;
  for (int m = 1; m <= 5; ++m) W::spectrum_energy(1, m) = static_cast<float>(m);
  struct Case {
    float shift;
    std::vector<float> expected;
  };
  const std::vector<Case> cases = {
      {1.0f, {0, 1, 2, 3, 9}},             // whole bins: the last bin keeps what would leave
      {0.5f, {0.5f, 1.5f, 2.5f, 3.5f, 4.5f}},  // half of the last bin is lost
      {-0.5f, {1.5f, 2.5f, 3.5f, 4.5f, 2.5f}},
      {0.005f, {1, 2, 3, 4, 5}},           // below 0.01: as spread
      {-1.5f, {3, 3.5f, 4.5f, 2.5f, 0}},      // down one bin (the first keeps bins 1 and 2), then half
  };
  for (std::size_t r = 0; r < cases.size(); ++r) W::row_dshift(static_cast<int>(r) + 1) = cases[r].shift;
  SPECTRUM_TO_GRID();
  for (std::size_t r = 0; r < cases.size(); ++r)
    for (int m = 1; m <= 5; ++m)
      EXPECT_FLOAT_EQ(W::ecol(static_cast<int>(r) + 1, 1, m), cases[r].expected[m - 1]) << cases[r].shift << " " << m;
}
