// Gradient operators on a 2dm mesh of squares and triangles.
#include <gtest/gtest.h>

#include <cmath>
#include <string>
#include <vector>

#include "DER_LIB.h"
#include "FLOW_DATA.h"
#include "GRID_DATA.h"
#include "numerics/der_fixture.h"
#include "numerics/der_grad.h"
#include "numerics/der_settings.h"
#include "support/grid_fixtures.h"
#include "support/mesh_fixtures.h"
#include "support/run_helpers.h"

using qel::test::field;
using qel::test::filled;

namespace {

float linear(float x, float y) { return 2.0f - 0.4f * x + 0.3f * y; }

// Cells all of whose face neighbours are active cells.
bool interior(int i) {
  for (int k = 1; k <= GRID_DATA::ncface(i); ++k)
    if (GRID_DATA::cell2cell(k, i) > GRID_DATA::ncells) return false;
  return true;
}

}  // namespace

// Least squares (face and corner neighbours) is exact for a linear field at
// every cell; Green-Gauss with reconstruction, kept on a mesh, converges to
// it at interior cells over repeated calls.
TEST(DerMesh, LinearFieldOnTrianglesAndSquares) {
  qel::test::TempDir dir;
  qel::test::read_mesh(dir, qel::test::mesh_grid_text(4, 4, 10.0f));
  ASSERT_EQ(GRID_DATA::ncellpoly, GRID_DATA::ncells);
  const auto phi = field(linear);

  qel::test::der_build(6);
  auto gx = filled(0.0f), gy = filled(0.0f);
  DER_GRAD_EVAL(DER_LIB::der_op_wet, 0, phi, gx, gy);
  for (int i = 1; i <= GRID_DATA::ncells; ++i) {
    EXPECT_NEAR(gx(i), -0.4f, 1e-4f) << i;
    EXPECT_NEAR(gy(i), 0.3f, 1e-4f) << i;
  }

  qel::test::der_build(2);
  EXPECT_EQ(DER_LIB::der_op_all.method, 2);
  gx.fill(0.0f);
  gy.fill(0.0f);
  for (int pass = 0; pass < 40; ++pass) DER_GRAD_EVAL(DER_LIB::der_op_all, 0, phi, gx, gy);
  int checked = 0;
  for (int i = 1; i <= GRID_DATA::ncells; ++i) {
    if (!interior(i)) continue;
    ++checked;
    EXPECT_NEAR(gx(i), -0.4f, 1e-4f) << i;
    EXPECT_NEAR(gy(i), 0.3f, 1e-4f) << i;
  }
  EXPECT_GT(checked, 0);
}

// On a mesh every cell is a general cell: the ratio limiters (options 1-4)
// change nothing; the bound limiters act on cells 1..ncellpoly, and those
// that promise it (5 and 7) keep every face value of a rough field within the
// range of the cell and its neighbours; the smooth ones (6 and 8) only ever
// scale a gradient down. Finite differences are refused.
TEST(DerMesh, LimitersAndFiniteDifferences) {
  qel::test::TempDir dir;
  qel::test::read_mesh(dir, qel::test::mesh_grid_text(3, 3, 10.0f));
  qel::test::der_build(1, 1);
  const auto rough = qel::test::rough_field();
  auto gx0 = filled(0.0f), gy0 = filled(0.0f);
  DER_GRAD_EVAL(DER_LIB::der_op_all, 0, rough, gx0, gy0);
  ASSERT_FALSE(qel::test::cells_out_of_bounds(rough, gx0, gy0).empty());
  for (int option = 1; option <= 8; ++option) {
    auto gx = gx0, gy = gy0;
    DER_LIMIT(rough, option, gx, gy);
    if (option <= 4) {
      EXPECT_EQ(gx.storage(), gx0.storage()) << option;
      EXPECT_EQ(gy.storage(), gy0.storage()) << option;
      continue;
    }
    if (option == 5 || option == 7) {
      EXPECT_EQ(qel::test::cells_out_of_bounds(rough, gx, gy), std::vector<int>{}) << option;
    }
    for (int i = 1; i <= GRID_DATA::ncells; ++i) {
      // One factor in [0, 1] for both components of a polygon cell.
      const float fx = gx0(i) != 0.0f ? gx(i) / gx0(i) : 1.0f;
      EXPECT_GE(fx, 0.0f) << option << " cell " << i;
      EXPECT_LE(fx, 1.0f) << option << " cell " << i;
      EXPECT_NEAR(gy(i), fx * gy0(i), 1e-6f * std::fabs(gy0(i)) + 1e-12f) << option << " cell " << i;
    }
  }
  qel::test::DiagFileScope diag;
  qel::ConsoleCapture console;
  EXPECT_EQ(qel::test::run_expecting_stop([] { qel::test::der_build(8); }), 1);
  EXPECT_NE(diag.text().find("ERROR: Cannot use CBFD scheme for Telescoping or Unstructured Grids"),
            std::string::npos);
}

// A wet cell whose neighbours have all dried (a pool left by the falling tide)
// on a mesh whose outlines do not cancel to the last bit: the wet/dry refresh
// goes on, and the cell takes a zero gradient, with Green-Gauss and with
// least squares. A cell with one wet neighbour keeps a gradient.
TEST(DerMesh, IsolatedWetCellTakesAZeroGradient) {
  qel::test::TempDir dir;
  qel::test::read_mesh(dir, qel::test::mesh_jittered_text(5, 5, 7.3f, 0.2f, 30.0f));
  for (int method : {1, 2, 6}) {
    SCOPED_TRACE("method " + std::to_string(method));
    qel::test::der_build(method);
    // The cell whose outline cancels least well in single precision.
    int pool = 0;
    float worst = 0.0f;
    for (int i = 1; i <= GRID_DATA::ncells; ++i) {
      float sx = 0.0f, sy = 0.0f;
      for (int k = 1; k <= GRID_DATA::ncface(i); ++k) {
        sx += GRID_DATA::dsx(k, i);
        sy += GRID_DATA::dsy(k, i);
      }
      const float rest = (std::fabs(sx) + std::fabs(sy)) / GRID_DATA::areap(i);
      if (rest > worst) {
        worst = rest;
        pool = i;
      }
    }
    ASSERT_GT(worst, 1e-8f) << "every outline cancels exactly";
    for (int i = 1; i <= GRID_DATA::ncellsd; ++i) FLOW_DATA::iwet(i) = 0;
    FLOW_DATA::iwet(pool) = 1;
    DER_WETDRY_UPDATE();
    EXPECT_EQ(DER_LIB::der_op_wet.nstenx(pool), 0);
    EXPECT_EQ(DER_LIB::der_op_wet.nsteny(pool), 0);
    const auto phi = field(linear);
    auto gx = filled(0.0f), gy = filled(0.0f);
    DER_GRAD_EVAL(DER_LIB::der_op_wet, 0, phi, gx, gy);
    EXPECT_EQ(gx(pool), 0.0f);
    EXPECT_EQ(gy(pool), 0.0f);
    if (method != 6) {  // least squares cannot fit one neighbour
      FLOW_DATA::iwet(GRID_DATA::cell2cell(1, pool)) = 1;
      DER_WETDRY_UPDATE();
      EXPECT_GT(DER_LIB::der_op_wet.nstenx(pool) + DER_LIB::der_op_wet.nsteny(pool), 0);
    }
  }
}

// Green-Gauss with reconstruction is exact for a linear field at every cell
// of a jittered, turned mesh, boundary cells included, when the ghost cells
// hold the field's linear extension (their centres mirror the cells'): at a
// face towards a ghost the cell's own lagged gradient carries the whole
// offset of the face centre. (With the own side weighted 1 - f, the slope at
// boundary cells was off by up to 15 %.)
TEST(DerMesh, ReconstructionIsExactAtBoundaryCells) {
  qel::test::TempDir dir;
  qel::test::read_mesh(dir, qel::test::mesh_jittered_text(6, 6, 10.0f, 0.2f, 30.0f));
  qel::test::der_build(2);
  ASSERT_EQ(DER_LIB::der_op_all.method, 2);
  const auto phi = field(linear);
  auto gx = filled(0.0f), gy = filled(0.0f);
  for (int pass = 0; pass < 25; ++pass) DER_GRAD_EVAL(DER_LIB::der_op_all, 0, phi, gx, gy);
  int boundary = 0;
  for (int i = 1; i <= GRID_DATA::ncells; ++i) {
    boundary += interior(i) ? 0 : 1;
    EXPECT_NEAR(gx(i), -0.4f, 1e-4f) << "cell " << i << (interior(i) ? "" : " (boundary)");
    EXPECT_NEAR(gy(i), 0.3f, 1e-4f) << "cell " << i << (interior(i) ? "" : " (boundary)");
  }
  EXPECT_GT(boundary, 0);
}

// Least squares fits corner neighbours too: when a cell dries, the cells that
// share only a corner with it are refitted, so no stencil keeps the dry value.
TEST(DerMesh, WetDryRefreshReachesCornerNeighboursOfLeastSquares) {
  qel::test::TempDir dir;
  qel::test::read_mesh(dir, qel::test::mesh_grid_text(4, 4, 10.0f));
  qel::test::der_build(6);
  // A cell with a corner neighbour that is no face neighbour of it.
  int dried = 0, corner = 0;
  for (int i = 1; i <= GRID_DATA::ncells && dried == 0; ++i)
    for (int j = 1; j <= GRID_DATA::ncell_ext(i); ++j) {
      const int n = GRID_DATA::cell_ext(j, i);
      if (n < 1 || n > GRID_DATA::ncells) continue;
      dried = i;
      corner = n;
      break;
    }
  ASSERT_GT(dried, 0);
  auto holds = [](int cell, int member) {
    const der_op_rec& op = DER_LIB::der_op_wet;
    for (int j = 1; j <= op.nstenx(cell); ++j)
      if (op.istenx(j, cell) == member) return true;
    for (int j = 1; j <= op.nsteny(cell); ++j)
      if (op.isteny(j, cell) == member) return true;
    return false;
  };
  ASSERT_TRUE(holds(corner, dried));
  FLOW_DATA::iwet(dried) = 0;
  DER_WETDRY_UPDATE();
  bool listed = false;
  for (int l = 1; l <= DER_LIB::ncellder; ++l) listed = listed || DER_LIB::idcellder(l) == corner;
  EXPECT_TRUE(listed);
  EXPECT_FALSE(holds(corner, dried));
  EXPECT_EQ(DER_LIB::der_op_wet.nstenx(dried), 0);
  FLOW_DATA::iwet(dried) = 1;
  DER_WETDRY_UPDATE();
  EXPECT_TRUE(holds(corner, dried));
}
