// Tests of the breaking formulas that only the options other than 2 and 4
// would reach, and of the dispatch of the row breaking.
#include <gtest/gtest.h>

#include <cmath>

#include "WAVE_MODEL_DATA.h"
#include "wave/march/column_sources.h"
#include "wave/wave_fixture.h"

namespace W = WAVE_MODEL_DATA;
using qel::test::WaveScope;

namespace {

// Row 1 of a 3 x 2 grid, column 2: a row wave of 30 m in 1.5 m depth, height hrow.
void row(const WaveScope& scope, float hrow, float slope) {
  qel::test::spectral_state(scope, 3, 2, 10.0f, [](int, int) { return 1.5f; }, {0.1f}, 5);
  W::wlmr(1) = 30.0f;
  W::hmr(1) = 1.5f;
  W::slpr(1) = slope;
  W::cpmr(1) = 3.5f;
  W::sgmr(1) = 0.7f;
  W::hrow(1) = hrow;
  W::wlen0 = 100.0f;
  W::tpeak = 8.0f;
  W::dxs = 10.0f;
}

}  // namespace

TEST(ColumnSources, SlopeFormulaBreaksOnlyOnRisingBeds) {
  WaveScope scope;
  float d = 1.0f;
  row(scope, 1.5f, -0.02f);
  BREAK_DISS_SLOPE(d, 1, 2, 1, 1, 0.0f, 0.0f);
  EXPECT_EQ(d, 0.0f);
  EXPECT_EQ(W::ibrk(2, 1), 0);
  row(scope, 1.5f, 0.02f);
  BREAK_DISS_SLOPE(d, 1, 2, 1, 1, 0.0f, 0.0f);
  EXPECT_GT(d, 0.0f);
  EXPECT_EQ(W::ibrk(2, 1), 1);
  EXPECT_LT(W::dissw(2, 1), 0.0f);
}

TEST(ColumnSources, SteepnessFormulaKeepsBreakingBehindABreakingCell) {
  WaveScope scope;
  float d = 1.0f;
  // A low wave does not break ...
  row(scope, 0.2f, 0.02f);
  BREAK_DISS_STEEP(d, 1, 2, 1, 1);
  EXPECT_EQ(d, 0.0f);
  EXPECT_EQ(W::ibrk(2, 1), 0);
  // ... unless the same row of the previous column broke.
  row(scope, 0.2f, 0.02f);
  W::ibrk(1, 1) = 1;
  BREAK_DISS_STEEP(d, 1, 2, 1, 1);
  EXPECT_EQ(W::ibrk(2, 1), 1);
  // Never behind a dry cell or in the backward march.
  row(scope, 3.0f, 0.02f);
  BREAK_DISS_STEEP(d, 6, 2, 1, 1);
  EXPECT_EQ(d, 0.0f);
}

TEST(ColumnSources, RmsFormulaAndTheDispatch) {
  WaveScope scope;
  float d = 0.0f;
  row(scope, 1.0f, 0.0f);
  BREAK_DISS_RMS(d, 1, 2, 1, 1);
  EXPECT_GT(d, 0.0f);
  const float rms = W::dissw(2, 1);
  // The dispatch by iwvbk fills the rate of every row of the segment.
  struct Case {
    int iwvbk;
    bool breaks;
  };
  for (const Case& c : {Case{3, true}, Case{0, true}, Case{4, true}, Case{2, true}}) {
    row(scope, 1.0f, 0.05f);
    W::iwvbk = c.iwvbk;
    W::icode(2, 1) = 1;
    qel::wave::row_breaking(2, 1, 1);
    EXPECT_EQ(W::dbrk(1) > 0.0f, c.breaks) << c.iwvbk;
  }
  row(scope, 1.0f, 0.0f);
  W::iwvbk = 3;
  qel::wave::row_breaking(2, 1, 1);
  EXPECT_FLOAT_EQ(W::dissw(2, 1), rms);
}
