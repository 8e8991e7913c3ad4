// Tests of the column solution driven across small grids by a test loop
// (each column's heights handed on as the march does).
#include <gtest/gtest.h>

#include <cmath>
#include <vector>

#include "WAVE_MODEL_DATA.h"
#include "base/platform.h"
#include "wave/march/wave_column.h"
#include "wave/march/wavenumbers.h"
#include "wave/wave_fixture.h"

namespace W = WAVE_MODEL_DATA;
using qel::test::prepared_condition;
using qel::test::WaveScope;

namespace {

// A narrow swell along +x: densities in the middle bin of 7, peak at 0.125 Hz.
void normal_swell() {
  const float s[] = {0.2f, 1.0f, 0.4f};
  for (int i = 1; i <= 3; ++i) {
    W::spectrum_energy(i, 4) = s[i - 1];
    W::spectrum_energy(i, 3) = 0.1f * s[i - 1];
    W::spectrum_energy(i, 5) = 0.1f * s[i - 1];
  }
  W::fp = 0.125f;
}

// Marches columns 1..ncol: each column's row heights and the period handed on.
// Returns the energy of frequency f in row j of every column: e[i][f][j].
std::vector<std::vector<std::vector<float>>> march() {
  std::vector<std::vector<std::vector<float>>> e(W::ncol + 1);
  for (int i = 1; i <= W::ncol; ++i) {
    W::dxs = W::dxc(i);
    WAVE_COLUMN(i, W::ndeep);
    e[i].assign(W::nfreq + 1, std::vector<float>(W::nrow + 1, 0.0f));
    for (int j = 1; j <= W::nrow; ++j) {
      W::hwave(i, j) = 4.0f * std::sqrt(std::max(W::etot(j), 1.0e-15f));
      W::twave(i, j) = W::tpeak;
      W::hrow(j) = W::hwave(i, j);
      for (int f = 1; f <= W::nfreq; ++f)
        for (int m = W::ith1; m <= W::ith2; ++m) e[i][f][j] += W::ecol(j, f, m);
    }
  }
  return e;
}

}  // namespace

TEST(WaveColumn, FlatBedKeepsTheEnergyOfEveryRow) {
  WaveScope scope;
  qel::ConsoleCapture console;
  prepared_condition(scope, 12, 5, 10.0f, [](int, int) { return 8.0f; }, {0.1f, 0.125f, 0.15f}, 7, normal_swell);
  const auto e = march();
  for (int j = 1; j <= 5; ++j)
    for (int i = 2; i <= 12; ++i) EXPECT_NEAR(W::hwave(i, j) / W::hwave(1, j), 1.0, 0.005) << i << " " << j;
}
TEST(WaveColumn, PlaneSlopeKeepsTheEnergyFluxOfEveryFrequency) {
  WaveScope scope;
  qel::ConsoleCapture console;
  // 8 m to 4.2 m over 20 columns: shoaling without breaking.
  prepared_condition(scope, 20, 5, 10.0f, [](int i, int) { return 8.0f - 0.2f * i; }, {0.1f, 0.125f, 0.15f}, 7,
                     normal_swell);
  const auto e = march();
  // The flux through the right face of each column: E cg at the corner line i + 1.
  for (int f = 1; f <= W::nfreq; ++f) {
    auto flux = [&](int i) {
      float c, cg, sg, k;
      WAVENUMBER_CUR(0.0f, W::depn(i + 1, 3), 0.0f, 0.0f, W::twopi * W::freq(f), c, cg, sg, k);
      return e[i][f][3] * cg;
    };
    for (int i = 2; i <= 19; ++i) EXPECT_NEAR(flux(i) / flux(1), 1.0, 0.02) << f << " " << i;
  }
  EXPECT_GT(W::hwave(19, 3), W::hwave(1, 3) * 1.05f);  // it shoals
}

TEST(WaveColumn, SymmetricShoalGivesASymmetricField) {
  WaveScope scope;
  qel::ConsoleCapture console;
  // A shoal centred on row 5 of 9.
  prepared_condition(scope, 15, 9, 10.0f,
                     [](int i, int j) {
                       const float r2 = (i - 8.0f) * (i - 8.0f) + (j - 5.0f) * (j - 5.0f);
                       return 6.0f - 3.0f * std::exp(-r2 / 8.0f);
                     },
                     {0.1f, 0.125f, 0.15f}, 7, normal_swell);
  march();
  for (int i = 2; i <= 15; ++i)
    for (int j = 1; j <= 4; ++j)
      EXPECT_NEAR(W::hwave(i, j) / W::hwave(i, 10 - j), 1.0, 2e-3) << i << " " << j;
  EXPECT_GT(W::hwave(12, 5), W::hwave(12, 1));  // the shoal focuses the waves on its axis
}

TEST(WaveColumn, SegmentsFollowTheCellCodes) {
  WaveScope scope;
  qel::test::spectral_state(scope, 3, 9, 10.0f, [](int, int) { return 5.0f; }, {0.1f}, 5);
  qel::wave::build_march_grid();
  struct Case {
    std::vector<int> codes;  // rows 1..9 of column 2
    std::vector<std::pair<int, int>> segments;
  };
  const std::vector<Case> cases = {
      {{2, 1, 1, 1, 1, 1, 1, 1, 2}, {{1, 9}}},                 // open water between the edge rows
      {{2, 1, 0, -1, 1, 8, 1, 1, 2}, {{1, 9}}},                // dry and blocked rows do not close it
      {{2, 1, 6, 1, 1, 4, 1, 1, 2}, {{1, 3}, {4, 6}, {7, 9}}}, // a code 6 closes; the next opens above it
      {{0, 0, 4, 1, 1, 1, 1, 1, 1}, {}},                       // still open at the last row: not solved
      {{2, 1, 5, 0, 0, 4, 1, 1, 2}, {{1, 3}, {6, 9}}},
  };
  for (const auto& c : cases) {
    for (int j = 1; j <= 9; ++j) W::icode(2, j) = c.codes[j - 1];
    std::vector<qel::wave::Segment> seg;
    qel::wave::find_segments(2, seg);
    ASSERT_EQ(seg.size(), c.segments.size());
    for (std::size_t s = 0; s < seg.size(); ++s) {
      EXPECT_EQ(seg[s].js, c.segments[s].first);
      EXPECT_EQ(seg[s].je, c.segments[s].second);
    }
  }
}

TEST(WaveColumn, OffshoreColumnKeepsOnlyItsFirstSegment) {
  WaveScope scope;
  qel::ConsoleCapture console;
  prepared_condition(scope, 6, 9, 10.0f, [](int, int) { return 8.0f; }, {0.1f, 0.125f, 0.15f}, 7, normal_swell);
  W::icode(1, 4) = 5;  // closes the first segment at row 4
  W::dxs = W::dxc(1);
  WAVE_COLUMN(1, W::ndeep);
  const float e0 = (W::hs_in / 4.0f) * (W::hs_in / 4.0f);
  for (int j = 1; j <= 4; ++j) EXPECT_NEAR(W::etot(j) / e0, 1.0, 1e-5) << j;
  for (int j = 5; j <= 9; ++j) EXPECT_EQ(W::etot(j), 0.0f) << j;
}
