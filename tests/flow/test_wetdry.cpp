// Wetting and drying: depths and flags, closed sides, isolated and narrow
// cells, ponds, newly wetted cells and the closing of faces with a dry side,
// on small Cartesian fixtures drawn as text (see flow_fixture.h: 'x' a 2 m
// deep cell, a digit d a cell d/10 m deep, '^' a dry ridge, '.' land).
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <string>
#include <vector>

#include "BND_DATA.h"
#include "FLOW_DATA.h"
#include "FRIC_DATA.h"
#include "GRID_DATA.h"
#include "flow/flow.h"
#include "flow/wetdry.h"
#include "flow/flow_fixture.h"
#include "support/run_helpers.h"

using namespace FLOW_DATA;
using qel::test::cell_at;
using qel::test::flow_on_grid;
using qel::test::grid_from_rows;

namespace {

// Flux and face viscosity 1 on every face, so that a face the pass fails to
// close shows.
void open_every_face() {
  flux.fill(1.0f);
  visk.fill(1.0f);
}

// After a pass: no face with a dry side carries flux or face viscosity, on
// either side, and every closed-side ghost is dry.
void expect_dry_faces_closed(const std::string& label) {
  using namespace GRID_DATA;
  for (int i = 1; i <= ncells; ++i)
    for (int k = 1; k <= ncface(i); ++k) {
      const int n = cell2cell(k, i);
      if (iwet(i) * iwet(n) != 0) continue;
      EXPECT_EQ(flux(k, i), 0.0f) << label << " cell " << i << " face " << k;
      EXPECT_EQ(visk(k, i), 0.0f) << label << " cell " << i << " face " << k;
      EXPECT_EQ(flux(face_back(k, i), n), 0.0f) << label << " behind cell " << i << " face " << k;
      EXPECT_EQ(visk(face_back(k, i), n), 0.0f) << label << " behind cell " << i << " face " << k;
    }
  for (int m = 1; m <= BND_DATA::nwallface; ++m)
    EXPECT_EQ(iwet(cell2cell(BND_DATA::wallface(m), BND_DATA::wallcell(m))), 0) << label << " wall " << m;
}

// The wet flags of the active cells as rows of text, top row first: '1' wet,
// '0' dry, '.' land.
std::vector<std::string> wet_rows() {
  std::vector<std::string> rows;
  for (int j = GRID_DATA::nj; j >= 1; --j) {
    std::string row;
    for (int i = 1; i <= GRID_DATA::ni; ++i) {
      const int c = cell_at(i, j);
      row += c == 0 ? '.' : static_cast<char>('0' + iwet(c));
    }
    rows.push_back(row);
  }
  return rows;
}

}  // namespace

TEST(WetDry, DeadEndChannelDriesBackUnlessNarrowChannelsAreAllowed) {
  struct Case {
    bool narrow;
    std::vector<std::string> expected;
  };
  const Case cases[] = {
      {false, {"111...", "111000", "111..."}},
      {true, {"111...", "111111", "111..."}},
  };
  for (const auto& c : cases) {
    grid_from_rows({"xxx...", "xxxxxx", "xxx..."});
    flow_on_grid();
    narrow_on = c.narrow;
    ponding_on = true;
    open_every_face();
    FLOW_WETDRY(0);
    EXPECT_EQ(wet_rows(), c.expected) << "narrow " << c.narrow;
    expect_dry_faces_closed(c.narrow ? "narrow" : "not narrow");
  }
}

TEST(WetDry, ChannelBetweenBasinsStaysWetOnlyWhereEveryCellIsDeepEnough) {
  // Channel cells at columns 3..5 of the middle row; drydep1 is 0.25 m.
  struct Case {
    std::string name;
    float middle_depth;
    std::string expected_middle_row;
  };
  const Case cases[] = {
      {"deep", 2.0f, "1111111"},
      {"one cell at drydep1 exactly", 0.25f, "1111111"},
      {"one cell shallower than drydep1", 0.2f, "1100011"},
  };
  for (const auto& c : cases) {
    grid_from_rows({"xx...xx", "xxxxxxx", "xx...xx"});
    GRID_DATA::zb(cell_at(4, 2)) = -c.middle_depth;
    flow_on_grid();
    ponding_on = true;
    open_every_face();
    FLOW_WETDRY(0);
    const std::vector<std::string> expected = {"11...11", c.expected_middle_row, "11...11"};
    EXPECT_EQ(wet_rows(), expected) << c.name;
    expect_dry_faces_closed(c.name);
  }
}

TEST(WetDry, TwoCellStripShallowerThanDrydep2Dries) {
  // An east-west channel two rows high between two basins. The northern cell
  // of each column fails the two-cell test (north and two-south neighbours
  // dry); the southern one then fails the one-cell test. drydep2 is 0.1 m.
  struct Case {
    std::string name;
    float depth;
    std::vector<std::string> expected;
  };
  const Case cases[] = {
      {"deeper than drydep2", 0.2f, {"11..11", "111111", "111111", "11..11"}},
      {"shallower than drydep2", 0.08f, {"11..11", "110011", "110011", "11..11"}},
  };
  for (const auto& c : cases) {
    grid_from_rows({"xx..xx", "xxxxxx", "xxxxxx", "xx..xx"});
    for (int j = 2; j <= 3; ++j)
      for (int i = 3; i <= 4; ++i) GRID_DATA::zb(cell_at(i, j)) = -c.depth;
    flow_on_grid();
    ponding_on = true;
    FLOW_WETDRY(0);
    EXPECT_EQ(wet_rows(), c.expected) << c.name;
  }
}

// A cell holds water when its depth exceeds the drying depth by the
// allowance: one holding only its film (mindep = drydep) is dry, whatever
// the last digit of its level.
TEST(WetDry, DepthTestHoldsWaterAboveTheFilmAndModes) {
  struct Case {
    float depth;
    int wet;
  };
  const Case cases[] = {{0.04f, 0}, {0.05f, 0}, {0.0501f, 0}, {0.0502f, 1}, {2.0f, 1}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.depth);
    grid_from_rows({"xxx", "xxx", "xxx"});
    const int centre = cell_at(2, 2);
    GRID_DATA::zb(centre) = -c.depth;
    flow_on_grid();
    ntime = 0;
    ponding_on = true;
    narrow_on = true;
    FLOW_WETDRY(0);
    EXPECT_EQ(iwet(centre), c.wet);
    EXPECT_EQ(h(centre), c.wet == 1 ? c.depth : std::max(c.depth, mindep));
  }

  grid_from_rows({"xxx", "xxx", "xxx"});
  const int deep = cell_at(2, 2);
  flow_on_grid();
  ntime = 0;
  ponding_on = true;
  narrow_on = true;
  FLOW_WETDRY(0);
  EXPECT_EQ(h(deep), 2.0f);

  // Mode 1 only dries: a dry cell now deep enough stays dry, with its depth.
  iwet(deep) = 0;
  FLOW_WETDRY(1);
  EXPECT_EQ(iwet(deep), 0);
  EXPECT_EQ(h(deep), 2.0f);

  // Any other mode keeps depths and flags of the depth test, and still
  // closes the sides and faces.
  iwet(deep) = 1;
  h(deep) = 7.0f;
  iwet(GRID_DATA::ncells + 1) = 1;
  open_every_face();
  FLOW_WETDRY(2);
  EXPECT_EQ(h(deep), 7.0f);
  EXPECT_EQ(iwet(deep), 1);
  expect_dry_faces_closed("mode 2");
}

// A cell dry at the previous step wets when the highest level that can
// reach it stands the drying depth and its allowance over its bed (0.0501
// m): its carried level, the level it holds (bed + hdry), or the level of a
// face neighbour that was wet and holds water. A cell whose only water is
// its own (no wet neighbour's level over its bed) wets only when that
// stands half the drying depth higher (0.0751 m): held between the two it
// stays dry. (A wet neighbour's water 0.0502 m over a dry cell's bed left
// it dry while the gap held for every dry cell, and a flood over dry land
// came late.) It then starts no lower than its held level. Before the first
// step only its own level counts.
TEST(WetDry, DryCellWetsFromTheHighestLevelThatReachesIt) {
  // Three cells in a row, beds 1 m below the datum but the east one, whose
  // bed stands at `bed`; the west and middle cells hold 1 m of water. The
  // east cell was dry, its carried level `carried`, holding `held`.
  struct Case {
    const char* name;
    float bed, carried, held;
    bool middle_wet;  // the middle cell wet at the previous step
    int ntime;
    int wet;
    float start_level;  // the east cell's level after the pass
  };
  const Case cases[] = {
      {"carried level above the film", -1.0f, -0.9f, 0.05f, true, 1, 1, -0.9f},
      {"carried level at the film", -1.0f, -0.95f, 0.05f, false, 1, 0, -0.95f},
      {"held water", -1.0f, -0.99f, 0.3f, false, 1, 1, -0.7f},
      {"wet neighbour above the film", -0.5f, -0.5f, 0.05f, true, 1, 1, -0.45f},
      {"dry neighbour", -0.5f, -0.5f, 0.05f, false, 1, 0, -0.5f},
      {"set-up: own level alone", -0.5f, -0.5f, 0.3f, true, 0, 0, -0.5f},
      {"held water above the drying depth, below the wetting depth", -1.0f, -0.99f, 0.074f, false, 1, 0, -0.99f},
      {"held water above the wetting depth", -1.0f, -0.99f, 0.0753f, false, 1, 1, -0.9247f},
      {"wet neighbour 0.07 m over its bed", -0.07f, -0.07f, 0.05f, true, 1, 1, -0.02f},
      {"wet neighbour 0.076 m over its bed", -0.076f, -0.076f, 0.05f, true, 1, 1, -0.026f},
      {"wet neighbour 0.0502 m over its bed, nothing held", -0.0502f, -0.0502f, 0.0f, true, 1, 1, -0.0502f},
      {"wet neighbour 0.05 m over its bed, nothing held", -0.05f, -0.05f, 0.0f, true, 1, 0, -0.05f},
      {"own water between the two depths beside a wet neighbour below its bed", 0.1f, 0.1f, 0.06f, true, 1, 0,
       0.1f},
      {"own water above the wetting depth beside a wet neighbour below its bed", 0.1f, 0.1f, 0.0753f, true, 1, 1,
       0.1753f},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    grid_from_rows({"xxx"});
    const int west = cell_at(1, 1), middle = cell_at(2, 1), east = cell_at(3, 1);
    GRID_DATA::zb(east) = c.bed;
    flow_on_grid();
    ntime = c.ntime;
    ponding_on = true;
    narrow_on = true;
    // The ghosts of the closed sides were dry, as every pass leaves them.
    for (int g = GRID_DATA::ncells + 1; g <= GRID_DATA::ncellsd; ++g) iwet1(g) = 0;
    iwet1(west) = 1;
    iwet1(middle) = c.middle_wet ? 1 : 0;
    iwet1(east) = 0;
    hdry(east) = c.held;
    p(east) = 9.81f * c.carried;
    FLOW_WETDRY(0);
    EXPECT_EQ(iwet(east), c.wet);
    EXPECT_NEAR(p(east) * gravinv, c.start_level, 1e-6f);
  }
}

TEST(WetDry, PondsWithoutAnOpenBoundaryAreRemoved) {
  // Two basins split by a dry ridge; an open string on the west face of the
  // western basin's middle cell keeps that basin.
  const std::vector<std::string> rows = {"xxx^xxx", "xxx^xxx", "xxx^xxx"};
  struct Case {
    std::string name;
    bool open_west;
    std::vector<std::string> expected;
  };
  const Case cases[] = {
      {"no open boundary: everything dries", false, {"0000000", "0000000", "0000000"}},
      {"open string keeps its basin", true, {"1110000", "1110000", "1110000"}},
  };
  for (const auto& c : cases) {
    grid_from_rows(rows);
    std::vector<qel::test::OpenString> strings;
    if (c.open_west) strings.push_back({{cell_at(1, 2), 4}});
    flow_on_grid(strings);
    open_every_face();
    FLOW_WETDRY(0);
    EXPECT_EQ(wet_rows(), c.expected) << c.name;
    expect_dry_faces_closed(c.name);
    if (c.open_west) {
      const int c12 = cell_at(1, 2);
      EXPECT_EQ(iwet(GRID_DATA::cell2cell(4, c12)), 1) << "the open ghost is connected";
      // Corner cells of the kept basin have two dry neighbours, a cell beside
      // the ridge in the middle row one.
      EXPECT_EQ(idrynb(cell_at(1, 1)), 1);
      EXPECT_EQ(idrynb(cell_at(3, 1)), 1);
      EXPECT_EQ(idrynb(cell_at(3, 2)), 0);
      EXPECT_EQ(idrynb(cell_at(2, 2)), 0);
      EXPECT_EQ(idrynb(cell_at(6, 2)), 0) << "dry cells are not flagged";
    }
  }
}

TEST(WetDry, PondSearchReachesAWindingLakeInOnePass) {
  // A channel that winds back and forth: the connection has to travel both
  // up and down the cell numbers to reach its end.
  grid_from_rows({"xxxxxxx", "^^^^^^x", "xxxxxxx", "x^^^^^^", "xxxxxxx"});
  flow_on_grid({{{cell_at(7, 5), 1}}});
  narrow_on = true;
  FLOW_WETDRY(0);
  EXPECT_EQ(wet_rows(), (std::vector<std::string>{"1111111", "0000001", "1111111", "1000000", "1111111"}));
}

TEST(WetDry, NewlyWettedCellsStartFromTheirNeighbours) {
  // A row of four cells: 1 and 2 were wet, 3 and 4 have just become wet.
  grid_from_rows({"xxxx"});
  flow_on_grid();
  narrow_on = true;
  ponding_on = true;
  const int c1 = cell_at(1, 1), c2 = cell_at(2, 1), c3 = cell_at(3, 1), c4 = cell_at(4, 1);
  iwet1(c3) = 0;
  iwet1(c4) = 0;
  u(c2) = 2.5f;
  v(c2) = -5.0f;
  vis(c1) = 9.0f;
  vis(c2) = 0.5f;
  FLOW_WETDRY(0);
  // Sweep by sweep in cell order, cell 3 sees cells 2 and 4 (two wet
  // neighbours), cell 4 sees cell 3 only (its ghosts are dry):
  //   u3 = (2.5 + u4) / 2 / 1.25, u4 = u3 / 1.25
  // giving (u3, u4) = (1, 0.8), (1.32, 1.056), (1.4224, 1.13792),
  // (1.455168, 1.1641344), (1.46565376, 1.172523) after five sweeps.
  EXPECT_NEAR(u(c3), 1.46565376f, 1e-6f);
  EXPECT_NEAR(u(c4), 1.172523f, 1e-6f);
  EXPECT_NEAR(v(c3), -2.0f * 1.46565376f, 1e-5f);
  // Viscosity: the mean without the 1.25: vis3 = (0.5 + vis4) / 2, vis4 = vis3.
  // (0.25, 0.25), (0.375, 0.375), (0.4375, ...), (0.46875, ...), (0.484375, ...).
  EXPECT_NEAR(vis(c3), 0.484375f, 1e-6f);
  EXPECT_NEAR(vis(c4), 0.484375f, 1e-6f);
  EXPECT_EQ(u(c2), 2.5f) << "cells wet before keep their velocity";
  EXPECT_EQ(vis(c1), 9.0f);
  // Their friction is linearised on that speed (the dry cells' was nought):
  // on a flat bed there is no faster sheet.
  EXPECT_NEAR(FRIC_DATA::uelwc(c3), std::hypot(u(c3), v(c3)), 1e-6f);
  EXPECT_NEAR(FRIC_DATA::uelwc(c4), std::hypot(u(c4), v(c4)), 1e-6f);
  EXPECT_EQ(FRIC_DATA::uelwc(c2), 0.0f) << "cells wet before keep their friction";
}

// A cell that wets on a slope starts its friction from the speed at which a
// sheet of its depth runs down its bed, where that outruns the velocity its
// neighbours give it: sqrt(g h |grad zb| / cfrict).
TEST(WetDry, NewlyWettedCellOnASlopeStartsItsFrictionAtTheSheetsSpeed) {
  grid_from_rows({"xx"});
  flow_on_grid();
  narrow_on = true;
  ponding_on = true;
  const int west = cell_at(1, 1), east = cell_at(2, 1);
  iwet1(east) = 0;
  u(west) = 0.1f;
  GRID_DATA::dzbx(east) = 3.0e-3f;
  GRID_DATA::dzby(east) = -4.0e-3f;
  FRIC_DATA::cfrict(east) = 0.01f;
  FLOW_WETDRY(0);
  ASSERT_EQ(iwet(east), 1);
  const float sheet = std::sqrt(9.81f * h(east) * 5.0e-3f / 0.01f);
  EXPECT_NEAR(FRIC_DATA::uelwc(east), sheet, 1e-4f * sheet);
  EXPECT_GT(sheet, std::hypot(u(east), v(east)));
}

// The narrow-cell sweeps dry a dead end whatever its depth, and the run is
// warned of the first cell they dried deeper than drydep1 (0.25 m) with the
// depth it held. A cell dry at the previous step stands, once it wets, at
// the level it was started from (its wet neighbour's, here 2 m over its
// bed), not at water it held (9 cm): dried at once, it held no such depth,
// and naming it (a cell 0.5 m above the datum "1.16 m deep" under rain) sent
// the modeller after water that was never there.
TEST(WetDry, NarrowCellWarningNamesWaterTheCellHeld) {
  struct Case {
    const char* name;
    int wet_before;  // the dead end's flag at the previous step
    bool warned;
  };
  const Case cases[] = {{"wet at the step's start", 1, true}, {"just wetted from its neighbour", 0, false}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    qel::test::DiagFileScope diag;
    grid_from_rows({"xxx.", "xxxx", "xxx."});
    flow_on_grid();
    ntime = 1;
    narrow_on = false;
    ponding_on = true;
    const int end = cell_at(4, 2);
    iwet1(end) = c.wet_before;
    hdry(end) = 0.09f;
    FLOW_WETDRY(0);
    EXPECT_EQ(iwet(end), 0) << "a dead end dries";
    EXPECT_EQ(iwet(cell_at(3, 2)), 1);
    const std::string written = diag.text();
    // The cell by its number on the input grid (row 2, column 4) and its centre.
    const std::string line = "  First cell: 8 (x = 35, y = 15), 2 m deep\n";
    EXPECT_EQ(written.find("WARNING: Water deeper than the one-cell drying depth was dried as too narrow to flow\n" +
                           line) != std::string::npos,
              c.warned)
        << written;
  }
}

TEST(WetDry, EarlierPassUpdatesOnlyFacesThatChanged) {
  // Three cells in a row, all wet now; the face between 2 and 3 was closed at
  // the previous step (cell 3 dry), the face between 1 and 2 was open.
  grid_from_rows({"xxx"});
  flow_on_grid({{{cell_at(3, 1), 2}}});
  narrow_on = true;
  ponding_on = true;
  using namespace GRID_DATA;
  const int c1 = cell_at(1, 1), c2 = cell_at(2, 1), c3 = cell_at(3, 1);
  iwet1(c3) = 0;
  u.fill(0.0f);
  u(c2) = 1.0f;
  u(c3) = 3.0f;
  vis(c2) = 2.0f;
  vis(c3) = 4.0f;
  hk.fill(2.0f);
  flux(2, c1) = 5.0f;
  flux(4, c2) = -5.0f;
  visk(2, c1) = 6.0f;
  const int ghost = cell2cell(2, c3);
  zb(ghost) = 5.0f;  // the open ghost is dry by its depth
  FLOW_WETDRY0();
  EXPECT_EQ(iwet(ghost), 1) << "an open-boundary ghost follows its cell";
  EXPECT_EQ(flux(2, c1), 5.0f) << "a face open before and now is left alone";
  EXPECT_EQ(visk(2, c1), 6.0f);
  // Cells 2 and 3 are 10 m wide: weight 0.5, east normal, face 10 m long,
  // depth 2 m; the newly wet cell 3 starts from its neighbours before the
  // faces are updated.
  const float u3 = u(c3);
  EXPECT_NEAR(u3, u(c2) / 1.25f / 2.0f, 1e-6f) << "cell 3 sees cell 2 and its wet open ghost";
  EXPECT_FLOAT_EQ(flux(2, c2), 10.0f * 2.0f * (0.5f * u3 + 0.5f * 1.0f));
  EXPECT_EQ(flux(4, c3), -flux(2, c2));
  EXPECT_FLOAT_EQ(visk(2, c2), 0.5f * vis(c3) + 0.5f * 2.0f);
  EXPECT_EQ(visk(4, c3), visk(2, c2));
}
