// Gradient operators on a 2dm mesh of squares and triangles.
#include <gtest/gtest.h>

#include <cmath>

#include "DER_LIB.h"
#include "GRID_DATA.h"
#include "numerics/der_fixture.h"
#include "numerics/der_grad.h"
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
// change nothing, the bound limiters act on cells 1..ncellpoly; finite
// differences are refused.
TEST(DerMesh, LimitersAndFiniteDifferences) {
  qel::test::TempDir dir;
  qel::test::read_mesh(dir, qel::test::mesh_grid_text(3, 3, 10.0f));
  qel::test::der_build(1, 1);
  const auto bump = field([](float x, float y) { return -((x - 15) * (x - 15) + (y - 15) * (y - 15)); });
  for (int option = 1; option <= 8; ++option) {
    auto gx = filled(0.5f), gy = filled(-0.5f);
    DER_LIMIT(bump, option, gx, gy);
    if (option <= 4) {
      EXPECT_EQ(gx.storage(), filled(0.5f).storage()) << option;
    } else {
      EXPECT_NE(gx.storage(), filled(0.5f).storage()) << option;
    }
  }
  qel::test::DiagFileScope diag;
  qel::ConsoleCapture console;
  EXPECT_EQ(qel::test::run_expecting_stop([] { qel::test::der_build(8); }), 1);
  EXPECT_NE(diag.text().find("ERROR: Cannot use CBFD scheme for Telescoping or Unstructured Grids"),
            std::string::npos);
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
