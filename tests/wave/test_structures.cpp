// Tests of the structures file and the run-up cells.
#include <gtest/gtest.h>

#include "WAVE_MODEL_DATA.h"
#include "base/platform.h"
#include "wave/input/depth_grid.h"
#include "wave/input/structures.h"
#include "wave/wave_fixture.h"

namespace W = WAVE_MODEL_DATA;
using qel::test::depth_text;
using qel::test::run_expecting_stop;
using qel::test::WaveScope;

namespace {

// A 5 x 4 grid of depth 2 m (cell (5, 4) 1.5 m) and the structures file.
template <class F>
void grid_and_structures(const WaveScope& scope, const std::string& structures, F depth) {
  scope.write("grid.dep", depth_text(5, 4, 10.0f, depth));
  // Names the water level file. A test that wants a level writes eta.in before calling this
  // helper; without that file the depths come out as given, with no level added.
  W::sim_files[12] = "eta.in";
  // The depths have to be in place before the structures are read, because structure lines are
  // checked against the grid size and the local depth, and then change that depth.
  W::depth_file.open("grid.dep");
  qel::wave::read_depth_grid();
  scope.write("s.struct", structures);
  W::struct_file.open("s.struct");
  qel::wave::read_structures();
}

// The single shallower cell (5, 4) gives a test a place where a draft of 2.0 m exceeds the depth.
void grid_and_structures(const WaveScope& scope, const std::string& structures) {
  grid_and_structures(scope, structures, [](int i, int j) { return i == 5 && j == 4 ? 1.5f : 2.0f; });
}

}  // namespace

TEST(Structures, EachTypeChangesTheDepthAndJoinsItsList) {
  WaveScope scope;
  qel::ConsoleCapture console;
  // The first line is the number of structure lines, and each line after it holds i, j, type and a
  // value, of which the last two may be missing. Ignored lines count towards the 8 as well.
  grid_and_structures(scope,
                      "8\n"
                      "1 1\n"            // no type: land at -10
                      "2 1 1 -3.5\n"     // land feature
                      "3 1 3 0.04\n"     // draft below 0.05: ignored
                      "5 4 3 2.0\n"      // draft beyond the depth 1.5: ignored
                      "4 1 3 1.0\n"      // floating breakwater
                      "1 2 6 3.0\n"      // porous breakwater deepens the cell to 3 m
                      "2 2 4 -1.0\n"     // submerged mound, crest 1 m down
                      "3 0 1 -1\n");    // j = 0: ignored
  EXPECT_FLOAT_EQ(W::depth(1, 1), -10.0f);
  EXPECT_FLOAT_EQ(W::depth(2, 1), -3.5f);
  EXPECT_FLOAT_EQ(W::depth(3, 1), 2.0f);
  EXPECT_FLOAT_EQ(W::depth(1, 2), 3.0f);
  EXPECT_FLOAT_EQ(W::depth(2, 2), 1.0f);
  // Of the eight lines three are ignored, leaving two land cells, two breakwaters and one mound.
  // Types 3 and 6 share one list, in the order of the file.
  ASSERT_EQ(W::land_cells.size(), 2u);
  ASSERT_EQ(W::bw_cells.size(), 2u);
  EXPECT_EQ(W::bw_cells[0].type, 3);
  EXPECT_FLOAT_EQ(W::bw_cells[0].value, 1.0f);
  EXPECT_EQ(W::bw_cells[1].type, 6);
  // The entry keeps the depth from before the cell was deepened, 2 m, while the grid now holds 3
  // m.
  EXPECT_FLOAT_EQ(W::bw_cells[1].depth0, 2.0f);
  ASSERT_EQ(W::mound_cells.size(), 1u);
  EXPECT_FLOAT_EQ(W::mound_cells[0].crest, -1.0f);
  EXPECT_FALSE(W::struct_file.is_open());
  // The whole text is compared, so the order of the blocks counts too: types 1, 3, 6, then 4/5,
  // whatever their order in the file. Type 2 has no lines here and prints no block.
  EXPECT_EQ(console.text(),
            "\n*** Land/reef/trench feature ***\n   (need feature depth info,\n    can be negative for land)\n"
            " Total Struc 1 Cell(s)=           2\n"
            "\n*** Floating Breakwater ***\n    (need average draft\n     < depth & > 0.05 m)\n"
            " Total Struc 3 Cell(s)=           1\n"
            "\n*** Flexible Porous Breakwater ***\n    (need without-breakwater\n     depth & > 0.05 m)\n"
            " Total Struc 6 Cell(s)=           1\n"
            "\n*** Bottom-mound Breakwater ***\n    (input crest elevation,\n     can be submerged < 0 m)\n"
            " Total Struc 4/5 Cell(s)=           1\n\n");
}

TEST(Structures, WaterLevelEntersPorousAndMoundCells) {
  WaveScope scope;
  // A water level of 0.5 m everywhere.
  std::string eta = "t\n0\n";
  // One value for each of the 5 x 4 cells, after the two header lines.
  for (int k = 0; k < 20; ++k) eta += "0.5\n";
  scope.write("eta.in", eta);
  grid_and_structures(scope, "3\n1 2 6 3.0\n2 2 4 -1.0\n3 2 5\n");
  EXPECT_FLOAT_EQ(W::depth(1, 2), 3.5f);  // 3 m without the breakwater plus the level
  EXPECT_FLOAT_EQ(W::depth(2, 2), 1.5f);  // level 0.5 over a crest 1 m down
  // A mound without crest elevation has its crest at the bed: the depth stays.
  EXPECT_FLOAT_EQ(W::mound_cells[1].crest, 0.5f - 2.5f);
  // The bed at 2 m plus the level of 0.5 m gives 2.5 m, and the level less the crest, 0.5 -
  // (-2.0), gives the same.
  EXPECT_FLOAT_EQ(W::depth(3, 2), 2.5f);
}

TEST(Structures, ListedRunupCells) {
  WaveScope scope;
  qel::ConsoleCapture console;
  // Two run-up cells, one with a height and one with a negative value, and a land line that must
  // stay out of the run-up list.
  grid_and_structures(scope, "3\n1 3 2 1.2\n2 3 2 -1\n4 4 1 -2\n");
  ASSERT_EQ(W::runup_cells.size(), 2u);
  EXPECT_FLOAT_EQ(W::runup_cells[0].height, 1.2f);
  EXPECT_FLOAT_EQ(W::depth(1, 3), -1.2f);
  // The height stored is minus the depth of the cell, -2.0, and not the -1 of the file.
  EXPECT_FLOAT_EQ(W::runup_cells[1].height, -2.0f);  // a negative value keeps the depth
  EXPECT_FLOAT_EQ(W::depth(2, 3), 2.0f);
  EXPECT_EQ(W::irs, 2);
  EXPECT_NE(console.text().find("*** Wave run-up calculation ***\n    (input max beach height,\n"
                                "     or top structure elev.,\n     no effect if elev < 0 m)\n"
                                " Total Struc 2 Cell(s)=             2\n"),
            std::string::npos)
      << console.text();
}

TEST(Structures, AutomaticRunupNeedsDryLand) {
  WaveScope scope;
  W::irunup = 1;
  // The smallest depth -0.005 is not below -0.01: the listed cells are read instead.
  grid_and_structures(scope, "1\n1 1 2 0.5\n", [](int i, int) { return i == 5 ? -0.005f : 2.0f; });
  EXPECT_EQ(W::runup_cells.size(), 1u);

  // Set again so that the second half does not depend on what the first reading left in the flag.
  W::irunup = 1;
  qel::ConsoleCapture console;
  // The formula gives -1 + 2 - 2 = -1 m in column 4 and -1 + 2.5 - 2 = -0.5 m in column 5. Two
  // columns of four rows make 8 cells; the listed cell (1, 1) is not added to them.
  grid_and_structures(scope, "1\n1 1 2 0.5\n", [](int i, int) { return i >= 4 ? -1.0f + 0.5f * i - 2.0f : 2.0f; });
  // Column 4 at -1 m and column 5 at -0.5 m: every cell between -3 and 0.05 m, scanned row by row.
  ASSERT_EQ(W::runup_cells.size(), 8u);
  // The column index runs fastest: (4, 1), (5, 1), then (4, 2).
  EXPECT_EQ(W::runup_cells[0].i, 4);
  EXPECT_EQ(W::runup_cells[1].i, 5);
  EXPECT_EQ(W::runup_cells[2].j, 2);
  EXPECT_FLOAT_EQ(W::runup_cells[1].height, 0.5f);
  EXPECT_NE(console.text().find("*** Automatic Runup trigger ***\n"), std::string::npos);
}

TEST(Structures, AutomaticRunupStopsAtTheLimitWithItsWarning) {
  WaveScope scope;
  W::irunup = 1;
  qel::ConsoleCapture console;
  // 300 x 300 = 90000 cells, all dry enough to qualify, exceed the limit. No structures file is
  // opened, as automatic mode finds its cells from the depths.
  scope.write("grid.dep", depth_text(300, 300, 1.0f, [](int, int) { return -1.0f; }));
  W::depth_file.open("grid.dep");
  qel::wave::read_depth_grid();
  qel::wave::read_structures();
  // The list ends one short of 80000, and the run goes on after the warning, whereas too many
  // listed cells stop it.
  EXPECT_EQ(W::runup_cells.size(), 79999u);
  EXPECT_NE(console.text().find("************ WARNING  WARNING  WARNING ************\n"), std::string::npos);
  EXPECT_NE(console.text().find("Suggest switch to non-automatic mode, use *.struct.\n"), std::string::npos);
}

TEST(Structures, TooManyListedRunupCellsStopTheRun) {
  WaveScope scope;
  std::string text = "80001\n";
  // One line more than the limit allows. Naming the same cell each time is enough to bring the
  // stop.
  for (int k = 0; k < 80001; ++k) text += "1 1 2 -1\n";
  qel::ConsoleCapture console;
  EXPECT_EQ(run_expecting_stop([&] { grid_and_structures(scope, text); }), 1);
  const std::string stars(51, '*');
  EXPECT_NE(console.text().find("\n" + stars + "\nThis version of QEL-Wave is statically dimensioned.\n"
                                "It has a limit of total wave run-up cells  = 80000.\n"
                                "The input total wave run-up cells is over the limit\n"
                                "Please revise the data in *.struct file and re-run.\n" + stars + "\n"),
            std::string::npos);
}

TEST(Structures, BadStructureFilesStopTheRun) {
  WaveScope scope;
  struct Case {
    std::string text;
    std::string message;
  };
  const std::vector<Case> cases = {
      {"3\n1 1 1 -1\n2 2 1 -1\n", "the file ends after 2 of its 3 structure lines\n  File: s.struct\n  Line: 3"},
      {"1\n6 1 1 -1\n", "a structure cell lies outside the grid\n  File: s.struct\n  Line: 2\n  Cell: 6 1"},
      {"x\n", "cannot read the number of structure lines"},
  };
  for (const auto& c : cases) {
    // A fresh capture for each case keeps the message of an earlier one from satisfying a later
    // check.
    qel::ConsoleCapture console;
    EXPECT_EQ(run_expecting_stop([&] { grid_and_structures(scope, c.text); }), 1);
    EXPECT_NE(console.text().find(c.message), std::string::npos) << console.text();
  }
}
