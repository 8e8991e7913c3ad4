// Tests of the orientation of the march grid: the choice of imod, the turned
// fields and the conditioning of the depths.
#include <gtest/gtest.h>

#include <cmath>

#include "WAVE_MODEL_DATA.h"
#include "base/platform.h"
#include "base/text_format.h"
#include "wave/loop/orientation.h"
#include "wave/loop/spectrum_prep.h"
#include "wave/wave_fixture.h"

namespace W = WAVE_MODEL_DATA;
using qel::test::spectral_state;
using qel::test::WaveScope;

namespace {

// A 3 x 2 grid of distinct depths 10 i + j with column widths 1, 2, 3 and row
// widths 10, 20.
void distinct_grid(const WaveScope& scope) {
  // As no two depths are equal, a swapped or mirrored index shows up as a wrong value: cell (3, 2)
  // holds 32 and cell (2, 1) holds 21.
  scope.write("d.dep", qel::test::depth_text(3, 2, 1.0f, [](int i, int j) { return 10.0f * i + j; }, " 999") +
                           "1 2 3\n10 20\n");
  W::depth_file.open("d.dep");
  qel::wave::read_depth_grid();
}

}  // namespace

TEST(Orientation, MarchGridOfEachTurn) {
  WaveScope scope;
  distinct_grid(scope);
  W::tide = 0.5f;
  struct Case {
    int imod;
    int ni, nj;
    std::vector<std::vector<float>> dep;  // dep[j'-1][i'-1]
    std::vector<float> dxc, dyr;
  };
  // For imod 1 the march column is the input row, and the march rows run backwards through the
  // input columns: march cell (1, 1) is input cell (3, 1) with 31, the column widths become 10, 20
  // and the row widths 3, 2, 1. The odd turns swap the two dimensions, while imod 2 only reverses
  // both directions.
  const std::vector<Case> cases = {
      {0, 3, 2, {{11, 21, 31}, {12, 22, 32}}, {1, 2, 3}, {10, 20}},
      {1, 2, 3, {{31, 32}, {21, 22}, {11, 12}}, {10, 20}, {3, 2, 1}},
      {2, 3, 2, {{32, 22, 12}, {31, 21, 11}}, {3, 2, 1}, {20, 10}},
      {3, 2, 3, {{12, 11}, {22, 21}, {32, 31}}, {20, 10}, {1, 2, 3}},
  };
  // The turn overwrites ni and nj, so each case has to start again from the input size of 3 x 2;
  // otherwise the 2 x 3 left by an odd turn would be turned once more.
  for (const auto& c : cases) {
    W::imod = c.imod;
    W::ni = 3;
    W::nj = 2;
    qel::wave::turn_march_grid();
    ASSERT_EQ(W::ni, c.ni);
    ASSERT_EQ(W::nj, c.nj);
    // The tide is added to every depth during the turn, so the 31 at march cell (1, 1) of imod 1
    // is expected as 31.5.
    for (int j = 1; j <= c.nj; ++j)
      for (int i = 1; i <= c.ni; ++i) EXPECT_FLOAT_EQ(W::dep(i, j), c.dep[j - 1][i - 1] + 0.5f) << c.imod << i << j;
    for (int i = 1; i <= c.ni; ++i) EXPECT_FLOAT_EQ(W::dxc(i), c.dxc[i - 1]) << c.imod;
    for (int j = 1; j <= c.nj; ++j) EXPECT_FLOAT_EQ(W::dyr(j), c.dyr[j - 1]) << c.imod;
    // The index maps are each other's inverse.
    for (int j = 1; j <= c.nj; ++j)
      for (int i = 1; i <= c.ni; ++i) {
        // The maps are checked as a round trip from march to input and back, with the orientation
        // and grid size that the turn of this case has left behind.
        int ii, jj, i2, j2;
        qel::wave::march_to_input(i, j, ii, jj);
        qel::wave::input_to_march(ii, jj, i2, j2);
        EXPECT_EQ(i2, i);
        EXPECT_EQ(j2, j);
      }
  }
}

TEST(Orientation, WindOnlySpectrumTurnsWithTheWind) {
  WaveScope scope;
  struct Case {
    float wdir;
    int imod;
    float local;
    std::string line;
  };
  // The turn takes off the nearest multiple of 90 degrees, and the rest is the local wind
  // direction: 100 - 90 = 10, -80 + 90 = 10, -135 + 180 = 45. The last two cases are the same
  // direction written in two ways and must give the same turn.
  const std::vector<Case> cases = {
      {100.0f, 1, 10.0f, "*** Set Local Lower-Right Corner as Origin"},
      {-80.0f, 3, 10.0f, "*** Set Local Upper-Left Corner as Origin"},
      {30.0f, 0, 30.0f, "*** Set Local Lower-Left Corner as Origin"},
      {-135.0f, 2, 45.0f, "*** Set Local Upper-Right Corner as Origin"},
      {225.0f, 2, 45.0f, "*** Set Local Upper-Right Corner as Origin"},
  };
  for (const auto& c : cases) {
    // The whole state is set up anew for each case, since the choice of orientation changes wdir
    // and imod and the march grid changes ni and nj.
    spectral_state(scope, 4, 3, 10.0f, [](int, int) { return 5.0f; }, {0.1f, 0.2f}, 5);
    qel::wave::prepare_spectrum_first();
    W::spectrum_energy.fill(0.0f);
    W::spectrum_energy(1, 2) = 1.0e-5f;
    // A height of 0 with wind makes this a wind-only condition despite the trace of energy in one
    // bin. The choice then sets iprp_w to 2 itself.
    W::hs_in = 0.0f;
    W::wspd = 5.0f;
    W::wdir = c.wdir;
    qel::ConsoleCapture console;
    qel::wave::choose_orientation();
    EXPECT_EQ(W::imod, c.imod) << c.wdir;
    EXPECT_FLOAT_EQ(W::wdir, c.local) << c.wdir;
    EXPECT_EQ(W::iprp_w, 2);
    EXPECT_NE(console.text().find(c.line + "\n"), std::string::npos) << console.text();
    // A half turn leaves no energy in the bin that was filled, and the console reports an original
    // height of 0.
    if (c.imod == 2) {
      EXPECT_FLOAT_EQ(W::spectrum_energy(1, 2), 0.0f);
      EXPECT_NE(console.text().find(qel::text::free_line({"Original 4*sqrt(E) =", 0.0f, "m"})), std::string::npos);
    }
    qel::wave::build_march_grid();
    // The input grid is 4 x 3, so the march grid has three columns after a quarter turn and four
    // otherwise.
    EXPECT_EQ(W::ni, c.imod % 2 == 1 ? 3 : 4);
    EXPECT_FLOAT_EQ(W::dir_inc, W::wdir * W::deg2rad);  // a pure wind sea marches along the wind
  }
}

TEST(Orientation, QuarterTurnMovesHalfTheBins) {
  WaveScope scope;
  // The first row (the new offshore side for imod 1) is 2.5 m deep, the first column 10 m.
  spectral_state(scope, 4, 3, 10.0f, [](int i, int j) { return j == 1 && i > 1 ? 2.5f : 10.0f; }, {0.1f, 0.2f}, 5);
  qel::wave::prepare_spectrum_first();
  for (int m = 1; m <= 5; ++m) W::spectrum_energy(1, m) = 0.001f * m;
  W::hs_in = 0.005f;
  W::wspd = 5.0f;
  W::wdir = 90.0f;
  qel::ConsoleCapture console;
  qel::wave::choose_orientation();
  ASSERT_EQ(W::imod, 1);
  // The energy that moves is scaled by the root of a depth ratio: the mean over the first row is
  // (10 + 3 * 2.5) / 4 = 4.375 m against 10 m for the first column, so f is about 0.661. Bins 4
  // and 5 move to bins 1 and 2, which gives bin 1 about 0.00265, and bin 4 is left empty.
  const float h1 = (10.0f + 3 * 2.5f) / 4.0f, f = std::sqrt(h1 / 10.0f);
  EXPECT_FLOAT_EQ(W::spectrum_energy(1, 1), f * 0.004f);
  EXPECT_FLOAT_EQ(W::spectrum_energy(1, 2), f * 0.005f);
  EXPECT_FLOAT_EQ(W::spectrum_energy(1, 3), 0.003f);  // the middle bin keeps its energy
  EXPECT_FLOAT_EQ(W::spectrum_energy(1, 4), 0.0f);
  // The height is worked out again from the turned spectrum, so the 0.005 set above must not
  // survive.
  EXPECT_NEAR(W::hs_in, qel::wave::spectrum_height(W::spectrum_energy), 1e-7);
}

TEST(Orientation, PassesAndSwellDecideTheTurn) {
  WaveScope scope;
  struct Case {
    int ipass, iprp;
    float hs, wspd;
    int imod;
  };
  // The wind blows towards 90 degrees in each case, yet only the last one makes the quarter turn:
  // pass 2 takes the half turn even without wind, pass 1 keeps the input orientation, and so does
  // a single pass with waves and iprp 1. With iprp 2 the wind decides although there are waves.
  for (const Case& c : {Case{2, 1, 1.0f, 0.0f, 2}, Case{1, 2, 0.0f, 5.0f, 0}, Case{0, 1, 1.0f, 5.0f, 0},
                        Case{0, 2, 1.0f, 5.0f, 1}}) {
    spectral_state(scope, 4, 3, 10.0f, [](int i, int j) { return 10.0f * i + j; }, {0.1f, 0.2f}, 5);
    W::ipass = c.ipass;
    W::iprp_w = c.iprp;
    W::hs_in = c.hs;
    W::wspd = c.wspd;
    W::wdir = 90.0f;
    W::tide = 0.25f;
    qel::ConsoleCapture console;
    qel::wave::choose_orientation();
    EXPECT_EQ(W::imod, c.imod) << c.ipass << " " << c.iprp;
    qel::wave::build_march_grid();
    if (c.imod == 2) {
      EXPECT_FLOAT_EQ(W::dep(1, 1), 43.25f);  // input corner (4, 3) plus the tide
    }
  }
}

TEST(Orientation, DepthsAreConditioned) {
  WaveScope scope;
  // The rows of the table are grid rows, so the depth of cell (i, j) is d[j - 1][i - 1]. Zero and
  // negative values are cells that are not wet.
  const float d[5][5] = {{1.0f, 1.0f, 1.0f, 1.0f, 1.0f},          // j = 1
                         {-3.0f, 1.0f, -1.0f, 1.0f, 3.0f},        // j = 2
                         {1.0f, -1.0f, 1.0f, -1.0f, 0.0f},        // j = 3
                         {1.0f, 1.0f, -0.5f, 0.005f, 1.0f},       // j = 4
                         {-0.005f, 1.0f, 1.0f, 1.0f, 2.0f}};      // j = 5
  spectral_state(scope, 5, 5, 10.0f, [&](int i, int j) { return d[j - 1][i - 1]; }, {0.1f, 0.2f}, 5);
  qel::wave::build_march_grid();
  struct Case {
    int i, j;
    float dep;
  };
  // Traced from the table: cell (5, 3) has depth 0 and takes (3 + 1) / 2 = 2 from the cells above
  // and below. Cell (3, 1) is 1 m deep but lies beside the -1 of cell (3, 2), so it becomes 0.
  // Cell (4, 5) goes the same way because its neighbour (4, 4), with 0.005 m, counts as dry, while
  // (2, 1) has a wet neighbour and keeps its 1 m.
  for (const Case& c : {Case{1, 2, 0.01f},      // the first column is never dry
                        Case{1, 5, 0.01f},
                        Case{3, 4, -2.0002f},   // land
                        Case{5, 3, 2.0f},       // last column: the mean of the rows around it
                        Case{3, 1, 0.0f},       // edge rows beside a dry cell
                        Case{3, 5, 0.0f}, Case{4, 5, 0.0f},
                        Case{4, 4, 0.0f},       // a shallow inner cell is dry
                        Case{3, 3, 0.0f},       // wet between two dry cells of its column
                        Case{2, 1, 1.0f}, Case{5, 5, 2.0f}})
    EXPECT_FLOAT_EQ(W::dep(c.i, c.j), c.dep) << c.i << " " << c.j;
  // The cell that went dry between its two neighbours must also carry the code 1, not just a depth
  // of 0.
  EXPECT_EQ(W::icode(3, 3), 1);
}
