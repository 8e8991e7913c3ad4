// Tests of the classification of the march grid: cell codes, blocked cells,
// reflection cells, deep columns, corner depths, column flags, the current
// limit on steep slopes.
#include <gtest/gtest.h>

#include <cmath>

#include "WAVE_MODEL_DATA.h"
#include "base/platform.h"
#include "wave/loop/cell_codes.h"
#include "wave/loop/orientation.h"
#include "wave/wave_fixture.h"

namespace W = WAVE_MODEL_DATA;
using qel::test::run_expecting_stop;
using qel::test::spectral_state;
using qel::test::WaveScope;

namespace {

// A march grid whose depths are set by hand after it is built: wet[j-1][i-1]
// is 1 for a 2 m deep cell, 0 for a dry one.
void hand_grid(const WaveScope& scope, const std::vector<std::vector<int>>& wet) {
  const int nj = static_cast<int>(wet.size()), ni = static_cast<int>(wet[0].size());
  spectral_state(scope, ni, nj, 10.0f, [](int, int) { return 2.0f; }, {0.1f, 0.2f}, 5);
  qel::wave::build_march_grid();
  for (int j = 1; j <= nj; ++j)
    for (int i = 1; i <= ni; ++i) W::dep(i, j) = wet[j - 1][i - 1] ? 2.0f : -2.0002f;
}

}  // namespace

TEST(CellCodes, CodesFollowTheDryNeighbours) {
  WaveScope scope;
  hand_grid(scope, {{1, 1, 0, 0, 1, 1},    // j = 1
                    {1, 0, 1, 1, 1, 1},
                    {1, 1, 1, 1, 0, 1},
                    {1, 1, 0, 1, 1, 1},
                    {1, 1, 1, 0, 1, 1},
                    {1, 1, 1, 1, 1, 1}});  // j = 6
  qel::wave::classify_cells();
  const int expected[6][6] = {{2, 2, 0, 0, 9, 2},
                              {1, 0, 6, 4, 5, 1},
                              {1, 4, 5, 1, 0, 8},
                              {1, 1, 0, 7, 4, 1},
                              {1, 1, 4, 0, 8, 1},
                              {2, 2, 2, 2, 2, 2}};
  for (int j = 1; j <= 6; ++j)
    for (int i = 1; i <= 6; ++i) EXPECT_EQ(W::icode(i, j), expected[j - 1][i - 1]) << i << " " << j;
  // Forward reflection off the cells coded 4 and 5, row by row.
  ASSERT_EQ(W::nfref, 6);
  EXPECT_EQ(W::fref_i[0], 4);
  EXPECT_EQ(W::fref_j[0], 2);
  EXPECT_FLOAT_EQ(W::fref_c(1), W::ark);  // the constant coefficient without a field
}

TEST(CellCodes, StraightBeachReflectsBackwardOncePerRow) {
  WaveScope scope;
  std::vector<std::vector<int>> wet(5, {1, 1, 1, 1, 1, 0, 0, 0});
  hand_grid(scope, wet);
  W::iarkr = 1;
  W::arkr = 0.3f;
  qel::ConsoleCapture console;
  qel::wave::classify_cells();
  EXPECT_EQ(W::nfref, 0);
  ASSERT_EQ(W::nbref, 5);
  for (int m = 0; m < 5; ++m) {
    EXPECT_EQ(W::bref_i[m], 5);
    EXPECT_EQ(W::bref_j[m], m + 1);
    EXPECT_FLOAT_EQ(W::bref_dir(m + 1), 0.0f);
    EXPECT_FLOAT_EQ(W::bref_c(m + 1), 0.3f);
  }
  EXPECT_NE(console.text().find("Total backward reflection cells =           5\n\n"), std::string::npos)
      << console.text();
}

TEST(CellCodes, BackwardDirectionsFollowTheShore) {
  WaveScope scope;
  // A shore stepping back towards the upper rows.
  hand_grid(scope, {{1, 1, 1, 1, 0, 0},
                    {1, 1, 1, 1, 1, 0},
                    {1, 1, 1, 1, 1, 0},
                    {1, 1, 1, 1, 1, 1}});
  qel::wave::classify_cells();
  ASSERT_EQ(W::nbref, 3);
  EXPECT_EQ(W::bref_i[0], 4);  // row 1: (5, 1) dry ahead, (4, 2) wet, (3, 2) wet
  EXPECT_FLOAT_EQ(W::bref_dir(1), 0.0f);
  EXPECT_EQ(W::bref_i[1], 5);  // row 2: ahead-below (6, 1) dry, ahead-above (6, 3) dry
  EXPECT_FLOAT_EQ(W::bref_dir(2), -30.0f);
  EXPECT_EQ(W::bref_j[2], 3);  // row 3: ahead-above (6, 4) wet, ahead-below (6, 2) dry
  EXPECT_FLOAT_EQ(W::bref_dir(3), -30.0f);
}

TEST(CellCodes, BlockedCellsAreDryExceptInTheFirstColumn) {
  WaveScope scope;
  hand_grid(scope, std::vector<std::vector<int>>(5, std::vector<int>(5, 1)));
  scope.write("block.dat", "2\n1 3\n3 3\n");
  qel::ConsoleCapture console;
  qel::wave::classify_cells();
  EXPECT_EQ(W::block_on, 1);
  EXPECT_FLOAT_EQ(W::dep(1, 3), 2.0f);
  EXPECT_FLOAT_EQ(W::dep(3, 3), 0.0f);
  EXPECT_EQ(W::icode(1, 3), -1);
  EXPECT_EQ(W::icode(3, 3), -1);
  EXPECT_EQ(W::icode(3, 4), 2);  // the code 4 above a blocked cell becomes 2
  EXPECT_EQ(W::icode(3, 2), 2);  // and the code 5 below it
  EXPECT_NE(console.text().find(" *** block.dat FILE FOUND ***\n     Read block cell file\n\n"), std::string::npos);

  scope.write("block.dat", "1\n9 3\n");
  qel::ConsoleCapture console2;
  EXPECT_EQ(run_expecting_stop([] { qel::wave::classify_cells(); }), 1);
  EXPECT_NE(console2.text().find("a blocked cell lies outside the march grid\n  File: block.dat\n  Line: 2"),
            std::string::npos);
}

TEST(CellCodes, TooManyForwardReflectionCellsStopTheRun) {
  WaveScope scope;
  // Every other row dry: 101 columns x 100 rows of cells coded 5.
  std::vector<std::vector<int>> wet;
  for (int j = 1; j <= 203; ++j) wet.push_back(std::vector<int>(103, j % 2));
  hand_grid(scope, wet);
  W::iark = 1;
  qel::ConsoleCapture console;
  EXPECT_EQ(run_expecting_stop([] { qel::wave::classify_cells(); }), 1);
  EXPECT_NE(console.text().find("Total forward reflection cells >       10000\nNeed to increase total reflection "
                                "cells\nallowed -- Stop run\n"),
            std::string::npos)
      << console.text().substr(0, 300);
}

TEST(CellCodes, DeepColumns) {
  WaveScope scope;
  struct Case {
    float first_depth;
    int ndeep;
  };
  for (const Case& c : {Case{0.8f, 1}, Case{2.0f, 4}}) {
    // Column 5 has a dry cell in an inner row.
    spectral_state(scope, 6, 4, 10.0f, [&](int i, int j) { return i == 1 ? c.first_depth : (i == 5 && j == 2 ? -1.0f : 3.0f); },
                   {0.1f, 0.2f}, 5);
    qel::wave::build_march_grid();
    qel::wave::classify_cells();
    EXPECT_EQ(W::ndeep, c.ndeep) << c.first_depth;
  }
}

TEST(CellCodes, CornerDepthsAndColumnFlags) {
  WaveScope scope;
  // depth(i, j) = i + 0.5 j: varies across the rows from column 1 on.
  spectral_state(scope, 4, 3, 10.0f, [](int i, int j) { return i + 0.5f * j; }, {0.1f, 0.2f}, 5);
  qel::wave::build_march_grid();
  qel::wave::classify_cells();
  EXPECT_FLOAT_EQ(W::depn(2, 2), (1.5f + 2.5f + 2.0f + 3.0f) / 4.0f);  // inner: four cells
  EXPECT_FLOAT_EQ(W::depn(1, 1), 1.5f);                                 // grid corner: the cell
  EXPECT_FLOAT_EQ(W::depn(1, 2), (1.5f + 2.0f) / 2.0f);                 // first column: two cells
  EXPECT_FLOAT_EQ(W::depn(5, 4), 5.5f);                                 // last corner
  EXPECT_FLOAT_EQ(W::depn(3, 1), (2.5f + 3.5f) / 2.0f);                 // first row
  EXPECT_FLOAT_EQ(W::dmincol(3), 3.5f);
  EXPECT_FLOAT_EQ(W::dmincol(1), W::dmincol(2));
  for (int i = 1; i <= 4; ++i) EXPECT_EQ(W::colstop(i), 1);

  // Uniform across the rows until a bump in column 4.
  spectral_state(scope, 6, 3, 10.0f, [](int i, int j) { return i == 4 && j == 2 ? 1.0f : 5.0f; }, {0.1f, 0.2f}, 5);
  qel::wave::build_march_grid();
  qel::wave::classify_cells();
  const int stop[7] = {0, 0, 0, 1, 1, 1, 1}, vary[7] = {0, 0, 1, 1, 1, 1, 1};
  for (int i = 1; i <= 6; ++i) {
    EXPECT_EQ(W::colstop(i), stop[i]) << i;
    EXPECT_EQ(W::colvary(i), vary[i]) << i;
  }
}

TEST(CellCodes, CurrentTurnsOffshoreOnSteepSlopes) {
  WaveScope scope;
  spectral_state(scope, 3, 2, 10.0f, [](int i, int) { return i == 1 ? 5.0f : (i == 2 ? 1.0f : 0.9f); }, {0.1f, 0.2f},
                 5);
  W::icur = 1;
  W::hs_in = 0.5f;
  W::fp = 0.1f;
  W::fric_max = 0.001f;
  qel::wave::build_march_grid();
  W::ucur(1, 1) = 0.1f;
  W::vcur(1, 1) = 0.5f;
  W::ucur(2, 1) = 0.1f;
  W::vcur(2, 1) = 0.5f;
  qel::wave::classify_cells();
  qel::wave::prepare_march();
  // Column 1: slope 0.4, fp^2 H / s^2 = 0.03 < 20; column 2: slope 0.02 gives 12.5 < 20 too.
  EXPECT_FLOAT_EQ(W::ucur(1, 1), -0.5f);
  EXPECT_FLOAT_EQ(W::ucur(2, 1), -0.5f);
  EXPECT_FLOAT_EQ(W::ucurn(1, 1), -std::fabs(W::vcurn(1, 1)));
  EXPECT_FLOAT_EQ(W::dirrow(2), W::dir_inc);
  W::fric_max = 0.01f;  // with friction the limit is off
  W::ucur(1, 1) = 0.1f;
  qel::wave::prepare_march();
  EXPECT_FLOAT_EQ(W::ucur(1, 1), 0.1f);
}
