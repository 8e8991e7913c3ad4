// Tests of the depth grid file and the water-level field.
#include <gtest/gtest.h>

#include "WAVE_MODEL_DATA.h"
#include "base/platform.h"
#include "wave/input/depth_grid.h"
#include "wave/wave_fixture.h"

namespace W = WAVE_MODEL_DATA;
using qel::test::depth_text;
using qel::test::run_expecting_stop;
using qel::test::WaveScope;

namespace {

// Feeds small text grids to the depth reader and checks the planes, limits and messages it leaves
// behind. The reader takes no arguments, so input and results pass through the shared model
// globals: this helper writes grid.dep, names eta.in as the water-level file and opens the depth
// stream before the call. A test that wants a water level or a coupled run must therefore set it
// up before calling the helper. Inputs that must end the run go through a second helper, which
// returns the console text for comparison.
void read_depth(const WaveScope& scope, const std::string& text) {
  scope.write("grid.dep", text);
  W::sim_files[12] = "eta.in";
  W::depth_file.open("grid.dep");
  qel::wave::read_depth_grid();
}

// The capture is in place before the run starts, so text printed ahead of the stop is kept; the
// stop itself must give the value 1.
std::string stop_message(const WaveScope& scope, const std::string& text) {
  qel::ConsoleCapture console;
  EXPECT_EQ(run_expecting_stop([&] { read_depth(scope, text); }), 1);
  return console.text();
}

}  // namespace

TEST(DepthGrid, RowsAreReadFromTheTopRowDown) {
  WaveScope scope;
  // depth(i, j) = 10 i + j; the top row runs over two lines.
  read_depth(scope, "3 2 10.\n12 22\n 32\n11 21 31\n");
  ASSERT_EQ(W::ni, 3);
  ASSERT_EQ(W::nj, 2);
  for (int j = 1; j <= 2; ++j)
    for (int i = 1; i <= 3; ++i) {
      EXPECT_FLOAT_EQ(W::depth(i, j), 10.0f * i + j);
      EXPECT_FLOAT_EQ(W::wforce(i, j, 1), 10.0f * i + j);  // plane 1 of the forcing holds the depth
      EXPECT_FLOAT_EQ(W::wforce(i, j, 2), 0.0f);
    }
  // hmax1 and hmin1 cover column 1 only, which holds 12 and 11, while dmax and dmin cover the
  // whole grid. The height cap follows column 1 too: 0.78 * 12 = 9.36, not 0.78 * 32.
  EXPECT_FLOAT_EQ(W::hmax1, 12.0f);
  EXPECT_FLOAT_EQ(W::hmin1, 11.0f);
  EXPECT_FLOAT_EQ(W::dmax, 32.0f);
  EXPECT_FLOAT_EQ(W::dmin, 11.0f);
  EXPECT_FLOAT_EQ(W::hs_cap, 0.78f * 12.0f);
  EXPECT_FALSE(W::depth_file.is_open());
}

TEST(DepthGrid, DepthsAreFlooredAndShallowCellsBecomeLandWithIwet) {
  WaveScope scope;
  struct Case {
    int iwet;
    float depth, expected;
  };
  // Without iwet the only change is the floor at -20, so -35 becomes -20 and 0.005 stays. With
  // iwet a depth below 0.01 becomes -10, while exactly 0.01 stays wet.
  for (const Case& c : {Case{1, 0.005f, -10.0f}, Case{0, 0.005f, 0.005f}, Case{0, -35.0f, -20.0f},
                        Case{1, -35.0f, -10.0f}, Case{1, 0.01f, 0.01f}}) {
    W::iwet = c.iwet;
    read_depth(scope, depth_text(2, 2, 5.0f, [&](int i, int) { return i == 1 ? 1.0f : c.depth; }));
    EXPECT_FLOAT_EQ(W::depth(2, 1), c.expected) << c.iwet << " " << c.depth;
    // The minimum is taken after the replacement: -35 with iwet gives -10 here. Column 1 holds
    // 1.0, so column 2 decides it in each case.
    EXPECT_FLOAT_EQ(W::dmin, c.expected);
  }
}

TEST(DepthGrid, CalmThresholdFollowsTheLargestDepth) {
  WaveScope scope;
  // The limit of 3 m belongs to the shallow side: 3.0 still gives 0.001 and 3.01 gives 0.05. One
  // cell alone carries the largest depth.
  for (const auto& [dmax, calm] : {std::pair{3.0f, 0.001f}, std::pair{3.01f, 0.05f}}) {
    read_depth(scope, depth_text(2, 2, 5.0f, [&](int i, int j) { return i == 2 && j == 2 ? dmax : 1.0f; }));
    EXPECT_FLOAT_EQ(W::calm_hs, calm) << dmax;
  }
}

TEST(DepthGrid, CellSizesFromTheHeader) {
  WaveScope scope;
  {
    qel::ConsoleCapture console;  // three values: square cells, no message
    read_depth(scope, depth_text(2, 2, 5.0f, [](int, int) { return 1.0f; }));
    EXPECT_EQ(console.text(), "");
    EXPECT_FLOAT_EQ(W::dyj(2), 5.0f);
  }
  {
    qel::ConsoleCapture console;
    // A fourth header value is the row size, so two rows of 7.5 give a length of 15 along y.
    read_depth(scope, depth_text(2, 2, 5.0f, [](int, int) { return 1.0f; }, " 7.5"));
    EXPECT_EQ(console.text(), "\n Constant dx=   5.000000\n Constant dy=   7.500000\n");
    EXPECT_FLOAT_EQ(W::dxi(1), 5.0f);
    EXPECT_FLOAT_EQ(W::dyj(2), 7.5f);
    EXPECT_FLOAT_EQ(W::grid_len_y, 15.0f);
  }
  {
    qel::ConsoleCapture console;
    // A fourth value of 999 announces size arrays after the depth rows: first the ni values of dx,
    // then the nj values of dy, which may run over several lines. The length along x is then the
    // sum 4 + 6 = 10.
    read_depth(scope, depth_text(2, 2, 5.0f, [](int, int) { return 1.0f; }, " 999") + "4 6\n8\n9\n");
    EXPECT_EQ(console.text(), " *** Variable dx and dy arrays ***\n");
    EXPECT_FLOAT_EQ(W::dxi(2), 6.0f);
    EXPECT_FLOAT_EQ(W::dyj(1), 8.0f);
    EXPECT_FLOAT_EQ(W::grid_len_x, 10.0f);
  }
  {
    qel::ConsoleCapture console;
    // One dy value is missing, and both arrays are dropped: dx(2) goes back to 5 although its 6
    // was present, and dy takes the 5 of dx rather than the 999.
    read_depth(scope, depth_text(2, 2, 5.0f, [](int, int) { return 1.0f; }, " 999") + "4 6\n8\n");
    EXPECT_EQ(console.text(), "*** Incomplete dx dy arrays ***\n  So switch to square cell grid\n");
    EXPECT_FLOAT_EQ(W::dxi(2), 5.0f);
    EXPECT_FLOAT_EQ(W::dyj(1), 5.0f);
  }
}

TEST(DepthGrid, VariableCellSizesAreLoggedInACoupledRun) {
  WaveScope scope;
  STEER_DATA::run_mode = 3;
  qel::ConsoleCapture console;
  read_depth(scope, depth_text(2, 2, 5.0f, [](int, int) { return 1.0f; }, " 999") + "4 6\n8 9\n");
  // In run mode 3 the notice is looked for in the diagnostic text, with its own wording and blank
  // lines, not on the console.
  EXPECT_EQ(scope.diag(), "\n*** Variable dx & dy arrays ***\n\n");
}

TEST(DepthGrid, MissingLevelsAreFilledAlongTheColumn) {
  WaveScope scope;
  // Column 5 of a 5 x 6 grid: 999 at rows 1, 4 and 6; 0.2 at rows 3 and 5.
  std::string eta = "title\n0 header\n";
  // The level file lists its rows from the top down like the depth grid, hence the loop from row 6
  // to row 1.
  for (int j = 6; j >= 1; --j) {
    for (int i = 1; i <= 5; ++i) {
      float v = 0.1f;
      if (i == 5) v = (j == 1 || j == 4 || j == 6) ? 999.0f : 0.2f;
      eta += " " + std::to_string(v);
    }
    eta += "\n";
  }
  scope.write("eta.in", eta);
  // depth(5, 1) differs from depth(5, 2); depth(5, 6) equals depth(5, 5).
  read_depth(scope, depth_text(5, 6, 10.0f, [](int i, int j) { return i == 5 && j == 1 ? 3.0f : 2.0f; }));
  // Row 4 lies between two rows of 0.2 and takes that level. At the ends the still-water depth
  // decides: row 6 has the 2.0 of row 5 and copies its 0.2, but row 1 has 3.0 against 2.0 in row 2
  // and gets level 0.
  EXPECT_FLOAT_EQ(W::weta(5, 4), 0.2f);
  EXPECT_FLOAT_EQ(W::weta(5, 1), 0.0f);
  EXPECT_FLOAT_EQ(W::weta(5, 6), 0.2f);
  // The depth plane holds still water plus level, 2.0 + 0.2, whereas the forcing keeps the two
  // apart in planes 1 and 2.
  EXPECT_FLOAT_EQ(W::depth(5, 4), 2.2f);
  EXPECT_FLOAT_EQ(W::depth(5, 1), 3.0f);
  EXPECT_FLOAT_EQ(W::wforce(5, 4, 1), 2.0f);  // the still-water depth
  EXPECT_FLOAT_EQ(W::wforce(5, 4, 2), 0.2f);
  EXPECT_FLOAT_EQ(W::depth(1, 1), 2.1f);
}

TEST(DepthGrid, UnreadableWaterLevelIsTakenAsAbsent) {
  WaveScope scope;
  scope.write("eta.in", "title\n0\n0.5 0.5\n0.5 x\n");
  qel::ConsoleCapture console;
  read_depth(scope, depth_text(2, 2, 10.0f, [](int, int) { return 2.0f; }));
  EXPECT_NE(console.text().find("WARNING: Could not read the water-level file\n  File: eta.in\n  Line: 4"),
            std::string::npos)
      << console.text();
  EXPECT_FALSE(W::eta_file.is_open());
  // One bad value discards the whole field, including the three levels that could be read.
  for (int j = 1; j <= 2; ++j)
    for (int i = 1; i <= 2; ++i) {
      EXPECT_FLOAT_EQ(W::weta(i, j), 0.0f);
      EXPECT_FLOAT_EQ(W::depth(i, j), 2.0f);
    }
}

TEST(DepthGrid, CoupledRunReadsNoWaterLevel) {
  WaveScope scope;
  STEER_DATA::run_mode = 3;
  // This file is valid and would raise the depth to 2.5 if it were read.
  scope.write("eta.in", "title\n0\n0.5 0.5\n0.5 0.5\n");
  read_depth(scope, depth_text(2, 2, 10.0f, [](int, int) { return 2.0f; }));
  EXPECT_FLOAT_EQ(W::depth(1, 1), 2.0f);
  EXPECT_FLOAT_EQ(W::wforce(1, 1, 2), 0.0f);
}

TEST(DepthGrid, GridLargerThanTheLimitStopsBeforeAnyRow) {
  WaveScope scope;
  const std::string stars(52, '*');
  // The text has no depth rows, so a check made after reading them would report a short file
  // instead. Comparing the whole output shows that nothing else is printed.
  EXPECT_EQ(stop_message(scope, "2501 10 5.\n"),
            stars + "\nThis version of QEL-Wave is statically dimensioned\nand has a limit of NI = 2500, NJ = 2500\n"
                    "in the near future a dynamically dimensioned version\nwill become available.\n" +
                stars + "\n");
}

TEST(DepthGrid, RowsThatDoNotMatchTheHeaderStopTheRun) {
  WaveScope scope;
  struct Case {
    std::string text;
    std::string message;
  };
  // Rows are numbered by their j index, not by their place in the file: with two rows, the first
  // line after the header is row 2.
  const std::vector<Case> cases = {
      {"3 2 10.\n1 2 3\n4 5\n", "the file ends inside row 1 of the depth grid (3 values expected)\n  File: grid.dep"},
      {"3 2 10.\n1 2 3 4\n5 6 7\n", "row 2 of the depth grid holds more than the 3 values of the header\n"
                                   "  File: grid.dep\n  Line: 2"},
      {"3 2 10.\n1 2 3\n4 x 6\n", "cannot read value 2 of row 1 of the depth grid (3 values expected)\n"
                                 "  File: grid.dep\n  Line: 3"},
      {"3\n", "the header must give the columns, the rows and the cell size of the grid"},
  };
  for (const auto& c : cases) {
    const std::string text = stop_message(scope, c.text);
    EXPECT_NE(text.find(c.message), std::string::npos) << c.text << "\n" << text;
  }
}

TEST(DepthGrid, PlanesAreSizedFromTheGrid) {
  WaveScope scope;
  read_depth(scope, depth_text(2500, 3, 1.0f, [](int i, int j) { return 0.001f * i + j; }));
  EXPECT_EQ(W::ni, 2500);
  EXPECT_FLOAT_EQ(W::depth(2500, 3), 5.5f);
  // The planes carry a border of one cell on each side, so 2500 x 3 needs 2502 x 5.
  EXPECT_EQ(W::depth.size(), 2502u * 5u);
  EXPECT_EQ(W::hsig.size(), 2502u * 5u);

  // A second, smaller read must shrink the planes again. The forcing has no border: 6 x 4 cells in
  // four planes.
  read_depth(scope, depth_text(6, 4, 1.0f, [](int, int) { return 1.0f; }));
  EXPECT_EQ(W::depth.size(), 8u * 6u);
  EXPECT_EQ(W::rsfx.size(), 8u * 6u);
  EXPECT_EQ(W::wforce.size(), 6u * 4u * 4u);
}
