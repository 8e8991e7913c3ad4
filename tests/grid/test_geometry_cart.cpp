// Face geometry of Cartesian and telescoping grids.
#include <gtest/gtest.h>

#include <cmath>
#include <functional>
#include <string>
#include <vector>

#include "GRID_DATA.h"
#include "grid/geometry_cart.h"
#include "grid/grid_defaults.h"
#include "grid/read_grid_tel.h"
#include "support/grid_fixtures.h"
#include "support/run_helpers.h"

using namespace GRID_DATA;
using qel::test::DiagFileScope;
using qel::test::run_expecting_stop;

namespace {

struct NamedFixture {
  const char* name;
  std::function<void()> build;
};

const std::vector<NamedFixture>& all_fixtures() {
  static const std::vector<NamedFixture> fixtures = {
      {"uniform 4x3", [] { qel::test::grid_cart_uniform(4, 3, 10.0f); }},
      {"cartesian all active", [] { qel::test::grid_cart_all_active(); }},
      {"cartesian inactive cell", [] { qel::test::grid_cart_inactive_cell(); }},
      {"telescoping transition", [] { qel::test::grid_tel_transition(); }},
  };
  return fixtures;
}

// A grid of two cells side by side (west cell 1, east cell 2) from a
// telescoping file, with the east cell's height given; the west cell is 10 x 12.
void two_cells_east_west(float east_dy) {
  qel::TelCell west, east;
  west.x = 5.0f;
  west.y = 6.0f;
  west.dx = 10.0f;
  west.dy = 12.0f;
  west.nb = {0, 0, 2, 0, 0, 0, 0, 0};
  west.depth = 1.0f;
  east.x = 15.0f;
  east.y = 6.0f;
  east.dx = 10.0f;
  east.dy = east_dy;
  east.nb = {0, 0, 0, 0, 0, 0, 1, 0};
  east.depth = 1.0f;
  GRID_DEFAULTS();
  qel::build_grid_tel({west, east}, "two.tel");
  GRID_GEOMETRY();
}

}  // namespace

// The invariants the numerics rest on, on every fixture.
TEST(GridGeometry, InvariantsHoldOnEveryFixture) {
  for (const auto& fixture : all_fixtures()) {
    SCOPED_TRACE(fixture.name);
    fixture.build();
    std::vector<int> owners(static_cast<std::size_t>(nmaxfaces * ncellsd + 1), 0);
    auto slot = [&](int k, int i) { return static_cast<std::size_t>(k + (i - 1) * nmaxfaces); };
    for (int i = 1; i <= ncells; ++i) {
      // A closed cell outline: the outward face-area vectors sum to zero.
      float sx = 0.0f, sy = 0.0f;
      for (int k = 1; k <= ncface(i); ++k) {
        sx += dsx(k, i);
        sy += dsy(k, i);
      }
      EXPECT_EQ(sx, 0.0f) << "cell " << i;
      EXPECT_EQ(sy, 0.0f) << "cell " << i;
      for (int k = 1; k <= ncface(i); ++k) {
        const int n = cell2cell(k, i);
        const int m = face_back(k, i);
        ASSERT_GE(n, 1);
        ASSERT_LE(n, ncellsd);
        EXPECT_EQ(cell2cell(m, n), i) << "cell " << i << " face " << k;
        if (n <= ncells) {
          EXPECT_EQ(face_back(m, n), k) << "involution, cell " << i << " face " << k;
        }
        EXPECT_GT(ds(k, i), 0.0f);
        EXPECT_GT(dn(k, i), 0.0f);
        EXPECT_FLOAT_EQ(dsxy(k, i), ds(k, i) / dn(k, i));
      }
      for (int o = 1; o <= nface_own(i); ++o) {
        const int k = face_own(o, i);
        ++owners[slot(k, i)];
        const int n = cell2cell(k, i);
        ++owners[slot(face_back(k, i), n)];
      }
      EXPECT_EQ(nface_x(i) + nface_y(i), nface_own(i));
    }
    // Every face of every active cell is owned exactly once (counted from both sides).
    for (int i = 1; i <= ncells; ++i)
      for (int k = 1; k <= ncface(i); ++k) EXPECT_EQ(owners[slot(k, i)], 1) << "cell " << i << " face " << k;
    // Ghost columns own nothing and read zero in every face array.
    for (int g = ncells + 1; g <= ncellsd; ++g) {
      EXPECT_EQ(nface_own(g), 0);
      EXPECT_EQ(nface_x(g), 0);
      EXPECT_EQ(nface_y(g), 0);
      for (int k = 1; k <= nmaxfaces; ++k) {
        EXPECT_EQ(face_back(k, g), 0);
        EXPECT_EQ(rpx(k, g), 0.0f);
        EXPECT_EQ(rpy(k, g), 0.0f);
        EXPECT_EQ(ds(k, g), 0.0f);
      }
    }
    EXPECT_EQ(ncellsimple + ncelljoint, ncells);
  }
}

TEST(GridGeometry, UniformGridHasSimpleCellsAndMidpointFaces) {
  // Cells 10 m wide and 4 m high, so that dx and dy cannot be confused.
  qel::test::grid_cart(3, 2, {10.0f, 20.0f, 30.0f}, {4.0f, 8.0f}, std::vector<int>(6, 1),
                       std::vector<float>(6, 1.0f));
  EXPECT_EQ(ncelljoint, 0);
  EXPECT_EQ(ncellsimple, 6);
  for (int i = 1; i <= 6; ++i) EXPECT_EQ(idcellsimple(i), i);
  for (int i = 1; i <= ncells; ++i) {
    for (int k = 1; k <= 4; ++k) {
      EXPECT_EQ(rpx(k, i), 0.0f);
      EXPECT_EQ(rpy(k, i), 0.0f);
    }
    // Face 2 is the east face.
    EXPECT_EQ(ds(2, i), 4.0f);
    EXPECT_EQ(dn(2, i), 10.0f);
    EXPECT_EQ(dsxy(2, i), 0.4f);
    EXPECT_EQ(rnx(2, i), 5.0f);
    EXPECT_EQ(rny(2, i), 0.0f);
    EXPECT_EQ(dsx(2, i), 4.0f);
    EXPECT_EQ(dsy(2, i), 0.0f);
    EXPECT_EQ(dnx(2, i), 10.0f);
    // Face 3 is the south face: normal (0, -1), offset half a cell down.
    EXPECT_EQ(fnx(3, i), 0.0f);
    EXPECT_EQ(fny(3, i), -1.0f);
    EXPECT_EQ(ry(3, i), -2.0f);
    EXPECT_EQ(rny(3, i), -2.0f);
    EXPECT_EQ(dsy(3, i), -10.0f);
    EXPECT_EQ(dcc(1, i), 4.0f);
    EXPECT_EQ(dcc(2, i), 10.0f);
  }
  EXPECT_EQ(areaavg, 40.0f);
  EXPECT_EQ(areamin, 40.0f);
  // The east face of the east column leads to a ghost, whose back face is its west face.
  EXPECT_GT(cell2cell(2, 3), ncells);
  EXPECT_EQ(face_back(2, 3), 4);
  EXPECT_EQ(face_back(2, 1), 4);  // active neighbour 2, its west face
}

TEST(GridGeometry, AreasOfActiveAndGhostCells) {
  qel::test::grid_cart_all_active();  // widths 10, 20, 30, heights 10, 10
  EXPECT_EQ(areaavg, 200.0f);
  EXPECT_EQ(areamin, 100.0f);
  for (int g = ncells + 1; g <= ncellsd; ++g) EXPECT_EQ(areap(g), dx(g) * dy(g));
  EXPECT_EQ(areap(3), 300.0f);
}

TEST(GridGeometry, OwnedFacesGoToTheLowerNumberedCell) {
  qel::test::grid_cart_all_active();
  // Cell 1 (south-west corner) owns all four faces, cell 2 all but its west face.
  ASSERT_EQ(nface_own(1), 4);
  ASSERT_EQ(nface_own(2), 3);
  EXPECT_EQ(face_own(1, 2), 1);
  EXPECT_EQ(face_own(2, 2), 2);
  EXPECT_EQ(face_own(3, 2), 3);
  ASSERT_EQ(nface_x(2), 1);
  EXPECT_EQ(face_x(1, 2), 2);
  ASSERT_EQ(nface_y(2), 2);
  EXPECT_EQ(face_y(1, 2), 1);
  EXPECT_EQ(face_y(2, 2), 3);
  // Cell 5 (row 2, column 2): its south face belongs to cell 2, its west face to cell 4.
  ASSERT_EQ(nface_own(5), 2);
  EXPECT_EQ(face_own(1, 5), 1);
  EXPECT_EQ(face_own(2, 5), 2);
}

TEST(GridGeometry, TelescopingTransition) {
  qel::test::grid_tel_transition();
  // Cell 1 (20 x 20): faces N to cell 4, N to half ghost 6, E to 2, E to 3, S ghost, W ghost.
  ASSERT_EQ(ncface(1), 6);
  const std::vector<int> dirs = {1, 1, 2, 2, 3, 4};
  const std::vector<float> ds_expected = {10, 10, 10, 10, 20, 20};
  const std::vector<float> rx_expected = {-5, 5, 10, 10, 0, -10};
  const std::vector<float> ry_expected = {10, 10, 5, -5, -10, 0};
  const std::vector<float> rpx_expected = {-5, 5, 0, 0, 0, 0};
  const std::vector<float> rpy_expected = {0, 0, 5, -5, 0, 0};
  for (int k = 1; k <= 6; ++k) {
    const auto s = static_cast<std::size_t>(k - 1);
    EXPECT_EQ(idirface(k, 1), dirs[s]) << k;
    EXPECT_EQ(ds(k, 1), ds_expected[s]) << k;
    EXPECT_EQ(rx(k, 1), rx_expected[s]) << k;
    EXPECT_EQ(ry(k, 1), ry_expected[s]) << k;
    EXPECT_EQ(rpx(k, 1), rpx_expected[s]) << k;
    EXPECT_EQ(rpy(k, 1), rpy_expected[s]) << k;
  }
  EXPECT_EQ(dn(1, 1), 15.0f);
  EXPECT_EQ(dcc(3, 1), std::sqrt(15.0f * 15.0f + 5.0f * 5.0f));
  // From the small cell 4 towards the large cell 1 the shared side is the
  // small cell's whole side: the face point is its midpoint.
  ASSERT_EQ(cell2cell(3, 4), 1);
  EXPECT_EQ(rx(3, 4), 0.0f);
  EXPECT_EQ(ry(3, 4), -5.0f);
  EXPECT_EQ(rpx(3, 4), 0.0f);
  EXPECT_EQ(ds(3, 4), 10.0f);
  EXPECT_EQ(face_back(3, 4), 1);
  EXPECT_EQ(face_back(1, 1), 3);
  EXPECT_EQ(face_back(3, 1), 4);  // cell 2's west face is its fourth
  EXPECT_EQ(face_back(4, 1), 4);  // so is cell 3's
  // Joint cells: 1 and its three small neighbours; cell 5 only meets cell 2 (equal size).
  ASSERT_EQ(ncelljoint, 4);
  ASSERT_EQ(ncellsimple, 1);
  for (int j = 1; j <= 4; ++j) EXPECT_EQ(idcelljoint(j), j);
  EXPECT_EQ(idcellsimple(1), 5);
  // Cell 1 owns all six faces: four on the y axis list, two on the x axis list.
  EXPECT_EQ(nface_own(1), 6);
  EXPECT_EQ(nface_x(1), 3);
  EXPECT_EQ(nface_y(1), 3);
}

TEST(GridGeometry, SizeRatioLimitsOfJointCells) {
  struct Case {
    float east_dy;
    int joint;
  };
  // West cell 12 m high: 12/10 = 1.2 stays simple, 12.1/10 (as 12/9.917) does not.
  const std::vector<Case> cases = {{10.0f, 0}, {12.0f, 0}, {12.0f / 1.21f, 2}, {6.0f, 2}};
  for (const auto& c : cases) {
    two_cells_east_west(c.east_dy);
    EXPECT_EQ(ncelljoint, c.joint) << c.east_dy;
  }
}

TEST(GridGeometry, WorldCoordinatesTurnAboutTheOrigin) {
  struct Case {
    float angle;
    float xw, yw;  // of the centre (5, 5) of cell 1, origin (1000, 2000)
  };
  const std::vector<Case> cases = {{0.0f, 1005.0f, 2005.0f}, {90.0f, 995.0f, 2005.0f}, {180.0f, 995.0f, 1995.0f}};
  for (const auto& c : cases) {
    qel::test::grid_cart_uniform(2, 2, 10.0f, false);
    grid_angle = c.angle;
    xorigin = 1000.0f;
    yorigin = 2000.0f;
    GRID_GEOMETRY();
    EXPECT_NEAR(xglob(1), c.xw, 1e-3) << c.angle;
    EXPECT_NEAR(yglob(1), c.yw, 1e-3) << c.angle;
    // Ghost cells get world coordinates too: the west ghost of cell 1 at (-5, 5).
    const int west_ghost = cell2cell(4, 1);
    EXPECT_NEAR(xglob(west_ghost), c.angle == 0.0f ? 995.0f : (c.angle == 90.0f ? 995.0f : 1005.0f), 1e-3);
  }
}

TEST(GridGeometry, ProjectionTexts) {
  qel::test::grid_cart_uniform(2, 2, 10.0f, false);
  GRID_GEOMETRY();
  EXPECT_EQ(hproj_text, "\"LOCAL, LOCAL, ZONE    0, METERS\"");
  EXPECT_EQ(vproj_text, "\"LOCAL, METERS\"");
  grid_proj.hdatum = 1;
  grid_proj.hsystem = 2;
  grid_proj.hzone = 3001;
  grid_proj.vdatum = 7;
  grid_proj.vunits = 3;
  GRID_GEOMETRY();
  EXPECT_EQ(hproj_text, "\"NAD83, STATE_PLANE, ZONE 3001, METERS\"");
  EXPECT_EQ(vproj_text, "\"NAVD88, US_FEE\"");
  grid_proj.hzone = 12345;
  GRID_GEOMETRY();
  EXPECT_EQ(hproj_text, "\"NAD83, STATE_PLANE, ZONE ****, METERS\"");
}

TEST(GridGeometry, BedSlopesStartAtZero) {
  qel::test::grid_cart_all_active();
  ASSERT_EQ(dzbx.size(), ncellsd);
  ASSERT_EQ(dzby.size(), ncellsd);
  for (int i = 1; i <= ncellsd; ++i) {
    EXPECT_EQ(dzbx(i), 0.0f);
    EXPECT_EQ(dzby(i), 0.0f);
  }
}

TEST(GridGeometry, HorizontalUnitsMustBeMetres) {
  qel::test::grid_cart_uniform(2, 2, 10.0f, false);
  grid_proj.hunits = 1;  // feet
  DiagFileScope diag;
  qel::ConsoleCapture console;
  EXPECT_EQ(run_expecting_stop([] { GRID_GEOMETRY(); }), 1);
  EXPECT_EQ(diag.text(), "\nERROR: Input horizontal units must be meters\n");
}

TEST(GridGeometry, ZeroWidthCellStopsNamingInputCells) {
  // Column 2 has zero width; its first face (north, to input cell 5) fails.
  qel::test::grid_cart(3, 2, {10.0f, 10.0f, 20.0f}, {10.0f, 20.0f}, std::vector<int>(6, 1),
                       std::vector<float>(6, 1.0f), false);
  DiagFileScope diag;
  qel::ConsoleCapture console;
  EXPECT_EQ(run_expecting_stop([] { GRID_GEOMETRY(); }), 1);
  EXPECT_EQ(diag.text(),
            "\nERROR: Problem in calculating cell face length at:\n"  // trailing blank trimmed
            "  Cell:            2\n"
            "  Face:            1\n"
            "  Neighbor:            5\n");
}

TEST(GridGeometry, BrokenConnectivityStops) {
  qel::test::grid_cart_all_active(false);
  cell2cell(2, 1) = 3;  // cell 3 has no face leading back to cell 1
  GRID_DATA::grid_file = "cart.h5";
  DiagFileScope diag;
  qel::ConsoleCapture console;
  EXPECT_EQ(run_expecting_stop([] { GRID_GEOMETRY(); }), 1);
  EXPECT_EQ(diag.text(),
            "\nERROR: Problem is calculating backwards cell to cell connectivity\n  File: cart.h5\n"
            "  Cell:            1\n  Neighbor:            3\n");
}
