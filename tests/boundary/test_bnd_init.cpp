// The boundary initialisation on small grids: the open-boundary list in kind
// order, the closed sides, and the preparation of each kind (flux units and
// directions, series clamps and smoothing, tidal phase lags and level
// deviations, duplicate strings, the old two-card form, cross-shore ends).
#include <gtest/gtest.h>

#include <cmath>
#include <string>
#include <vector>

#include "BND_DATA.h"
#include "GRID_DATA.h"
#include "bnd_card_fixture.h"
#include "bnd_file_fixture.h"
#include "support/grid_fixtures.h"
#include "support/mesh_fixtures.h"

using namespace BND_DATA;
using qel::test::bid_text;
using qel::test::face_of;
using qel::test::run_expecting_stop;

namespace {

constexpr float deg2rad = 0.017453292f;

// Cells i + ni (j - 1) of a row or a column of a Cartesian grid.
std::vector<int> row(int ni, int j, int i0, int i1) {
  std::vector<int> c;
  for (int i = i0; i <= i1; ++i) c.push_back(i + ni * (j - 1));
  return c;
}
std::vector<int> column(int ni, int i, int j0, int j1) {
  std::vector<int> c;
  for (int j = j0; j <= j1; ++j) c.push_back(i + ni * (j - 1));
  return c;
}

class BoundaryInit : public qel::test::BoundaryCardTest {
 protected:
  // Cards, then the initialisation, on the grid already set up.
  void init(const std::string& cards) {
    read_cards(cards);
    BND_INIT();
  }
  std::string stopped_text(const std::string& cards) {
    BND_DEFAULT();
    std::filesystem::remove(RUN_DATA::diag_file);
    EXPECT_EQ(run_expecting_stop([&] { init(cards); }), 1);
    return diag.text();
  }
};

}  // namespace

// The list holds the kinds in code order, whatever the order of the cards.
TEST_F(BoundaryInit, OpenBoundaryListInKindOrder) {
  qel::test::grid_cart_uniform(10, 5, 100.0f);
  diag.dir().write("s.bid", bid_text({row(10, 1, 1, 10), column(10, 1, 2, 4), row(10, 5, 2, 9),
                                      column(10, 10, 2, 4), row(10, 1, 2, 3)}));
  init("CROSS_SHORE_CELLSTRING s.bid 1\n" +
       block("WSE_BEGIN\nWSE_CONSTANT 0.5\nWSE_END", "CELLSTRING s.bid 2") +
       block("HARMONIC_BEGIN\nHARMONIC 28.9841 0.5 30.0\nHARMONIC_END", "CELLSTRING s.bid 3") +
       block("FLUX_BEGIN\nFLUX_VALUE 1.0\nFLUX_END", "CELLSTRING s.bid 4") +
       block("FLUX_BEGIN\nFLUX_VALUE 1.0\nFLUX_END", "CELLSTRING s.bid 5"));
  ASSERT_EQ(n_open_bnd, 5);
  std::vector<int> kinds, counts;
  for (int b = 1; b <= n_open_bnd; ++b) {
    kinds.push_back(open_bnd(b).kind);
    counts.push_back(open_bnd(b).nbcells);
  }
  EXPECT_EQ(kinds, (std::vector<int>{1, 1, 2, 3, 6}));
  EXPECT_EQ(counts, (std::vector<int>{3, 2, 8, 3, 10}));
  EXPECT_EQ(open_bnd(1).cells(2), 30);
  EXPECT_EQ(open_bnd(1).faces(2), face_of(30, qel::test::east));
  // 30 ghost faces around the 10 x 5 grid; open: the south row (two strings
  // share its ghosts), three west, eight north and three east faces.
  EXPECT_EQ(nwallface, 6);
}

TEST_F(BoundaryInit, ClosedSides) {
  qel::test::grid_cart_uniform(5, 5, 100.0f);
  init("");
  EXPECT_EQ(n_open_bnd, 0);
  EXPECT_TRUE(open_bnd.allocated());
  EXPECT_EQ(nwallface, 20);
  for (int m = 2; m <= nwallface; ++m)
    EXPECT_TRUE(wallcell(m) > wallcell(m - 1) || (wallcell(m) == wallcell(m - 1) && wallface(m) > wallface(m - 1)));
  // Every side open: no wall left.
  diag.dir().write("s.bid", bid_text({column(5, 1, 1, 5), row(5, 1, 1, 5), column(5, 5, 1, 5), row(5, 5, 1, 5)}));
  BND_DEFAULT();
  std::string cards;
  for (int s = 1; s <= 4; ++s)
    cards += block("FLUX_BEGIN\nFLUX_VALUE 1.0\nFLUX_END", "CELLSTRING s.bid " + std::to_string(s));
  init(cards);
  EXPECT_EQ(n_open_bnd, 4);
  EXPECT_EQ(nwallface, 0);
}

// A ghost cell outside an open face is open for every cell it borders.
TEST_F(BoundaryInit, SharedGhostIsNoWall) {
  qel::test::grid_cart_uniform(5, 5, 100.0f);
  const int west = qel::test::west;
  // Cell 1's west side borders the ghost outside cell 6's west face.
  GRID_DATA::cell2cell(face_of(1, west), 1) = GRID_DATA::cell2cell(face_of(6, west), 6);
  diag.dir().write("s.bid", bid_text({column(5, 1, 2, 3)}));
  init(block("FLUX_BEGIN\nFLUX_VALUE 1.0\nFLUX_END", "CELLSTRING s.bid 1"));
  EXPECT_EQ(nwallface, 17);  // 20 ghost faces, 2 open, 1 behind an open ghost
  for (int m = 1; m <= nwallface; ++m) EXPECT_FALSE(wallcell(m) == 1 && wallface(m) == face_of(1, west));
}

TEST_F(BoundaryInit, FluxUnitsAndDirections) {
  qel::test::grid_cart_uniform(10, 5, 100.0f);
  diag.dir().write("s.bid", bid_text({row(10, 1, 1, 10), column(10, 1, 2, 4), row(10, 5, 2, 4),
                                      column(10, 10, 2, 4)}));
  const struct {
    std::string body;
    int string;
    float qconst, angle;
  } cases[] = {
      {"FLUX_VALUE 2.0", 1, 20.0f, 90.0f},                      // 2 per cell on 10 cells; south side
      {"FLUX_VALUE 2.0 m^3/s", 1, 2.0f, 90.0f},
      {"FLUX_VALUE 100.0 ft^3/s", 2, 2.8316848f, 0.0f},         // west side
      {"FLUX_VALUE 1.0 ft^3/s/cell", 3, 3 * 0.028316848f, 270.0f},  // north side
      {"FLUX_VALUE 1.0\nINFLOW_DIRECTION 225", 4, 3.0f, 225.0f},  // a given direction (inward) stays
      {"FLUX_VALUE 1.0", 4, 3.0f, 180.0f},                      // east side
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.body);
    BND_DEFAULT();
    init(block("FLUX_BEGIN\n" + c.body + "\nFLUX_END", "CELLSTRING s.bid " + std::to_string(c.string)));
    ASSERT_EQ(n_flux_bnd, 1);
    EXPECT_NEAR(flux_bnd(1).qconst, c.qconst, 1e-6f * c.qconst);
    EXPECT_NEAR(flux_bnd(1).angle, c.angle, 1e-4);
  }
}

// Directions and gradients given on the cards are turned into the grid frame
// (90 - grid angle - value, folded into [0, 360] by as many whole turns as
// they need) with the grid angle the run ends up with, whichever card gave it.
TEST_F(BoundaryInit, DirectionsAndGradientsTurnIntoTheGridFrame) {
  qel::test::grid_cart_uniform(10, 5, 100.0f);
  diag.dir().write("s.bid", bid_text({row(10, 1, 1, 10)}));
  const struct {
    float grid_angle, value, expected;
  } cases[] = {{0.0f, 0.0f, 90.0f},     {100.0f, 30.0f, 320.0f}, {0.0f, -300.0f, 30.0f},
               {360.0f, 500.0f, 310.0f}, {0.0f, -990.0f, 360.0f}, {0.0f, 90.0f, 0.0f}};
  for (const auto& c : cases) {
    SCOPED_TRACE(c.value);
    BND_DEFAULT();
    GRID_DATA::grid_angle = 0.0f;
    read_cards(block("WSE_BEGIN\nWSE_OFFSET 1\nWSE_GRADIENTS 1.0e-4 0.0\nWSE_END\nHARMONIC_BEGIN\nINCIDENT_ANGLE " +
                         std::to_string(c.value) + "\nHARMONIC 28.9841 0.5 30.0\nHARMONIC_END",
                     "CELLSTRING s.bid 1"));
    GRID_DATA::grid_angle = c.grid_angle;
    BND_INIT();
    ASSERT_EQ(n_tide_bnd, 1);
    EXPECT_NEAR(tide_bnd(1).angle, c.expected * deg2rad, 1e-6);
    const float theta = c.grid_angle * deg2rad;
    EXPECT_NEAR(tide_bnd(1).dwsedx, 1.0e-4f * std::cos(theta), 1e-9);
    EXPECT_NEAR(tide_bnd(1).dwsedy, -1.0e-4f * std::sin(theta), 1e-9);
  }
  GRID_DATA::grid_angle = 0.0f;
}

// Without a given direction a node string's flow enters along the inward
// normal of its reference face: north through the bottom edge of the quad,
// west through the right edge of triangle 2, whose centroid lies off that
// edge's normal (the offset from the centroid to the edge's middle points 27
// degrees off it).
TEST_F(BoundaryInit, FluxDirectionOfANodeString) {
  const struct {
    std::vector<int> nodes;
    float east, north;
  } rows[] = {{{1, 2}, 0.0f, 1.0f}, {{3, 6}, -1.0f, 0.0f}};
  for (const auto& r : rows) {
    SCOPED_TRACE(r.nodes[0]);
    BND_DEFAULT();
    qel::test::read_mesh(diag.dir(), qel::test::mesh_tri_quad_text());
    diag.dir().write("n.bid", bid_text({r.nodes}));
    init(block("FLUX_BEGIN\nFLUX_VALUE 1.0\nFLUX_END", "NODESTRING n.bid 1"));
    ASSERT_EQ(n_flux_bnd, 1);
    const float a = flux_bnd(1).angle * deg2rad;
    EXPECT_NEAR(std::cos(a), r.east, 1e-6f);
    EXPECT_NEAR(std::sin(a), r.north, 1e-6f);
  }
}

TEST_F(BoundaryInit, SeriesOrdersAndSmoothing) {
  qel::test::grid_cart_uniform(5, 5, 100.0f);
  diag.dir().write("s.bid", bid_text({row(5, 1, 1, 5)}));
  diag.dir().write("one.xys", "XYS 1 1\n0 5.0\n");
  diag.dir().write("two.xys", "XYS 1 2\n0 5.0\n1 6.0\n");
  diag.dir().write("five.xys", "XYS 1 5\n0 0\n1 0\n2 5\n3 0\n4 0\n");
  init(block("FLUX_BEGIN\nFLUX_CURVE one.xys\nORDER 3\nFLUX_END", "CELLSTRING s.bid 1") +
       block("FLUX_BEGIN\nFLUX_CURVE two.xys\nORDER 3\nFLUX_END", "CELLSTRING s.bid 1") +
       block("FLUX_BEGIN\nFLUX_CURVE five.xys\nORDER 3\nTIME_SMOOTH_ITER 1\nTIME_SMOOTH_WIDTH 4\nFLUX_END",
             "CELLSTRING s.bid 1") +
       block("WSE_BEGIN\nWSE_CURVE one.xys\nTIME_INTERP_ORDER 3\nWSE_END", "CELLSTRING s.bid 1"));
  ASSERT_EQ(n_flux_bnd, 3);
  EXPECT_EQ(flux_bnd(1).interp_order, 1);
  EXPECT_EQ(flux_bnd(2).interp_order, 1);
  EXPECT_EQ(flux_bnd(3).interp_order, 3);
  // Width 4 becomes 5: the spike of 5 at the middle spreads over five samples;
  // then the flux is taken per cell over the 5 cells.
  EXPECT_EQ(flux_bnd(3).tsmooth_width, 5);
  EXPECT_NEAR(flux_bnd(3).values(3), 5.0f * 5.0f / 5.0f, 1e-5);
  EXPECT_NEAR(flux_bnd(3).values(2), 5.0f * 5.0f / 3.0f, 1e-5);
  EXPECT_EQ(flux_bnd(1).values(1), 25.0f);
  EXPECT_EQ(wse_bnd(1).interp_order, 1);
  EXPECT_EQ(wse_bnd(1).ntimes, 1);
}

// The tide arrives along the string as a long wave from the incident
// direction: a lag of distance / sqrt(g h) at each cell, zero at the
// reference cell (the 5th of 10).
TEST_F(BoundaryInit, TidalPhaseLagsAndLevelDeviations) {
  qel::test::grid_cart_uniform(10, 3, 100.0f);  // depth 1 m: bed at -1 m
  diag.dir().write("s.bid", bid_text({row(10, 1, 1, 10), row(10, 3, 4, 5)}));
  init(block("WSE_BEGIN\nWSE_OFFSET 8.81\nWSE_GRADIENTS 0.001 0.0\nWSE_END\n"
             "HARMONIC_BEGIN\nSPEED_UNITS rad\nHARMONIC 0.5 1.0 0.0\nHARMONIC 0.25 1.0 0.0\n"
             "INCIDENT_DIRECTION 90\nHARMONIC_END",
             "CELLSTRING s.bid 1") +
       block("HARMONIC_BEGIN\nHARMONIC 28.9841 0.5 30.0\nHARMONIC_END", "CELLSTRING s.bid 2"));
  ASSERT_EQ(n_tide_bnd, 2);
  const tide_bnd_rec& r = tide_bnd(1);
  ASSERT_EQ(r.nbcells, 10);
  EXPECT_EQ(r.angle, 0.0f);
  const double lag9 = 0.5 * 400.0 / 9.81 / 3600.0;
  EXPECT_NEAR(r.phase_lag(9, 1), lag9, 1e-6 * lag9);
  EXPECT_NEAR(r.phase_lag(1, 1), -lag9, 1e-6 * lag9);
  EXPECT_EQ(r.phase_lag(5, 1), 0.0f);
  EXPECT_NEAR(r.phase_lag(9, 2), lag9 / 2, 1e-6 * lag9);
  EXPECT_NEAR(r.dwse(10), 0.5f, 1e-6);
  EXPECT_NEAR(r.dwse(1), -0.4f, 1e-6);
  EXPECT_TRUE(r.wind_corr);
  EXPECT_EQ(r.wse_corr.size(), 10);
  EXPECT_EQ(r.wse0.size(), 10);
  // A string of two cells: no wind and wave correction, no corrected level.
  const tide_bnd_rec& s = tide_bnd(2);
  EXPECT_FALSE(s.wind_corr);
  EXPECT_FALSE(s.wse_corr.allocated());
  EXPECT_EQ(s.phase_lag.size(), 2u);
  EXPECT_EQ(s.phase_lag(2, 1), 0.0f);
}

TEST_F(BoundaryInit, TidalBoundaryWithADirectionMustBeWet) {
  qel::test::grid_cart_uniform(10, 3, 100.0f);
  diag.dir().write("s.bid", bid_text({row(10, 1, 1, 10)}));
  const std::string text = stopped_text(block("WSE_BEGIN\nWSE_OFFSET -1.0\nWSE_END\n"
                                              "HARMONIC_BEGIN\nHARMONIC 28.9841 0.5 30.0\nINCIDENT_ANGLE 10\n"
                                              "HARMONIC_END",
                                              "CELLSTRING s.bid 1"));
  EXPECT_NE(text.find("\nERROR: Tidal boundary with an incident direction lies dry\n"
                      "  Boundary defined on line 1 of the card file\n"),
            std::string::npos)
      << text;
}

TEST_F(BoundaryInit, SingleLevelStringsAndGradients) {
  qel::test::grid_cart_uniform(5, 5, 100.0f);
  diag.dir().write("s.bid", bid_text({row(5, 1, 1, 5), column(5, 1, 2, 3)}));
  init(block("WSE_BEGIN\nWSE_CONSTANT 1.0\nWSE_GRADIENTS 0.0 0.002\nWSE_END", "CELLSTRING s.bid 1") +
       block("WSE_BEGIN\nWSE_CONSTANT 1.0\nWSE_GRADIENTS 0.0 0.002\nWSE_END", "CELLSTRING s.bid 2"));
  ASSERT_EQ(n_wse_bnd, 2);
  EXPECT_TRUE(wse_bnd(1).wind_corr);
  EXPECT_EQ(wse_bnd(1).dwse(5), 0.0f);  // a row: no change along y
  EXPECT_EQ(wse_bnd(1).ntimes, 0);
  // The column of two cells: the reference is its first cell; the second lies 100 m north.
  EXPECT_FALSE(wse_bnd(2).wind_corr);
  EXPECT_FALSE(wse_bnd(2).wse_corr.allocated());
  EXPECT_EQ(wse_bnd(2).dwse(1), 0.0f);
  EXPECT_NEAR(wse_bnd(2).dwse(2), 0.2f, 1e-6);
}

// One-line cards take their series from the XMDF cell string's own group;
// a level-only string repeated by a level-and-velocity string is dropped.
TEST_F(BoundaryInit, DuplicateStringsAndPerCellSeries) {
  qel::test::grid_cart_uniform(5, 5, 100.0f);
  qel::test::XmdfGroupFixture g;
  g.group = "Strings/West";
  g.cells = column(5, 1, 1, 5);
  g.times = {0.0f, 1.0f};
  for (int j = 1; j <= 5; ++j) {
    const std::string n = std::to_string(1 + 5 * (j - 1));
    g.properties.push_back({"WSE/WaterLevel_" + n, {0.0f, j == 3 ? 1.0f : 0.0f}});
    for (const char* side : {"Left", "Right", "Top", "Bottom"}) g.properties.push_back({std::string(side) + "/Velocity_" + n, {0.1f, 0.2f}});
  }
  qel::test::XmdfGroupFixture other = g;
  other.group = "Strings/Other";
  qel::test::write_xmdf_groups(file("cells.h5"), {g, other});
  qel::test::write_xmdf_groups(file("copy.h5"), {g});
  init("MULTI_HDRIVER_CELLSTRING cells.h5 Strings/West\n"
       "MULTI_HDRIVER_CELLSTRING copy.h5 Strings/West\n"
       "MULTI_HDRIVER_CELLSTRING cells.h5 Strings/Other\n"
       "MULTI_HVDRIVER_CELLSTRING cells.h5 Strings/West\n"
       "MULTI_HDRIVER_CELLSTRING cells.h5 Strings/West\n" +
       block("WSE_BEGIN\nWSE_DATASET cells.h5 Strings/Other\nSMOOTHING_WIDTH 4\nSMOOTHING_ITER 1\nWSE_END",
             "CELLSTRING cells.h5 Strings/Other") +
       block("WSE_BEGIN\nWSE_DATASET cells.h5 Strings/Other\nSMOOTHING_WIDTH 2\nSMOOTHING_ITER 1\nWSE_END",
             "CELLSTRING cells.h5 Strings/Other"));
  // Kept: the West string of the other file, the Other string and the two blocks.
  ASSERT_EQ(n_mwse_bnd, 4);
  EXPECT_EQ(mwse_bnd(1).bid_file, file("copy.h5"));
  EXPECT_EQ(mwse_bnd(2).bid_path, "Strings/Other");
  ASSERT_EQ(n_mwsevel_bnd, 1);
  const mwsevel_bnd_rec& v = mwsevel_bnd(1);
  EXPECT_EQ(v.nbcells, 5);
  EXPECT_EQ(v.vel_ntimes, 2);
  EXPECT_EQ(v.u_values(2, 4), 0.2f);
  EXPECT_EQ(v.wse.size(), 5);
  // Smoothing along the string: width 2 never smooths; width 4 becomes 5.
  const mwse_bnd_rec& smoothed = mwse_bnd(3);
  EXPECT_EQ(smoothed.ssmooth_width, 5);
  EXPECT_NEAR(smoothed.values(2, 3), 1.0f / 5.0f, 1e-6);
  EXPECT_EQ(mwse_bnd(4).ssmooth_width, 2);
  EXPECT_EQ(mwse_bnd(4).values(2, 3), 1.0f);
  int kind5 = 0;
  for (int b = 1; b <= n_open_bnd; ++b) kind5 += open_bnd(b).kind == 5;
  EXPECT_EQ(kind5, 1);
  EXPECT_EQ(n_open_bnd, 5);
}

TEST_F(BoundaryInit, OldFormTidalBoundariesLeftUnpaired) {
  qel::test::grid_cart_uniform(5, 5, 100.0f);
  diag.dir().write("s.bid", bid_text({row(5, 1, 1, 5)}));
  // A lone constituent block is dropped; the block-defined boundary stays.
  init(block("HARMONIC_BEGIN\nHARMONIC 28.9841 0.5 30.0\nHARMONIC_END", "CELLSTRING s.bid 1") +
       "TIDAL_CONSTITUENTS_BEGIN\nTIDAL_CONSTITUENT_M2 0.5 10.0\nTIDAL_CONSTITUENTS_END\n");
  EXPECT_NE(console.text().find("WARNING: Missing cell string for tidal constituents\n"
                                "  Tidal constituents will be ignored\n"),
            std::string::npos);
  ASSERT_EQ(n_tide_bnd, 1);
  EXPECT_FALSE(tide_bnd(1).nodal);
  EXPECT_EQ(n_open_bnd, 1);
  const std::string text = stopped_text("TIDAL_CELLSTRING s.bid 1\n");
  EXPECT_NE(text.find("\nERROR: Missing tidal constituents for cell string\n Tread=  T  Tide_read= F\n"),
            std::string::npos)
      << text;
}

TEST_F(BoundaryInit, CrossShoreStringsStartAtTheirDeeperEnd) {
  // Depths 1, 2, 3 along the rows: the west column deepens northwards.
  qel::test::grid_cart(3, 3, {10, 20, 30}, {10, 20, 30}, std::vector<int>(9, 1), {1, 1, 1, 2, 2, 2, 3, 3, 3});
  diag.dir().write("s.bid", bid_text({{1, 4, 7}, {7, 8, 9}, {4, 5}}));
  init("CROSS_SHORE_CELLSTRING s.bid 1\nCROSS-SHORE_CELLSTRING s.bid 2\n");
  ASSERT_EQ(n_cs_bnd, 2);
  EXPECT_EQ(cs_bnd(1).cells(1), 7);
  EXPECT_EQ(cs_bnd(1).cells(3), 1);
  EXPECT_EQ(cs_bnd(1).faces(1), face_of(4, qel::test::west));
  EXPECT_EQ(cs_bnd(2).cells(1), 7);  // equal end depths: as read
  EXPECT_EQ(cs_bnd(2).wse.size(), 3);
  // {4, 5}: cell 4's open west face has no like face in cell 5, which lies inside.
  EXPECT_NE(stopped_text("CROSS_SHORE_CELLSTRING s.bid 3\n")
                .find("\nERROR: Cell string ends on a cell without an open face along the string\n"),
            std::string::npos);
  qel::test::read_mesh(diag.dir(), qel::test::mesh_tri_quad_text());
  diag.dir().write("n.bid", bid_text({{1, 2, 3}}));
  EXPECT_NE(stopped_text("CROSS_SHORE_CELLSTRING n.bid 1\n").find("\nERROR: Cross-shore boundary condition not supported\n"),
            std::string::npos);
}

// A nested boundary whose parent run has no solution file beside its card
// file stops the initialisation, naming the file looked for last.
TEST_F(BoundaryInit, NestedBoundaryWithoutParentSolutionStops) {
  qel::test::grid_cart_uniform(5, 5, 100.0f);
  diag.dir().write("s.bid", bid_text({row(5, 1, 1, 5)}));
  const std::string text =
      stopped_text("! comment\n" + block("WSE_BEGIN\nWSE_NEST\nWSE_END\n"
                                         "PARENT_BEGIN\nGRID_FILE parent_grid.h5\nPARENT_END",
                                         "CELLSTRING s.bid 1"));
  EXPECT_NE(text.find("\nERROR: Could not find parent wse solution file:\n" + diag.dir().dir() + "parent_sol.h5\n"),
            std::string::npos)
      << text;
}
