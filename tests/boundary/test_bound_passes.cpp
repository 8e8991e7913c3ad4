// The dry-cell and wall passes of the boundary conditions of the momentum
// and pressure-correction systems, on closed domains (every ghost a dry
// closed side).
#include <gtest/gtest.h>

#include <cmath>

#include "FLOW_DATA.h"
#include "FRIC_DATA.h"
#include "GRID_DATA.h"
#include "boundary/boundary.h"
#include "support/flow_step_fixture.h"
#include "support/grid_fixtures.h"
#include "support/mesh_fixtures.h"
#include "support/run_helpers.h"

using namespace FLOW_DATA;
using GRID_DATA::cell2cell;
using GRID_DATA::ncells;
using GRID_DATA::ncface;

namespace {

// Log-law drag coefficient at distance d from a wall of roughness length z.
double loglaw(double d, double z) {
  const double k = 0.4 / std::log(d / z);
  return k * k;
}

// A momentum system with recognisable entries in every active cell.
void seed_momentum() {
  for (int i = 1; i <= ncells; ++i) {
    u(i) = 0.3f;
    v(i) = -0.2f;
    su(i) = 1.0f + static_cast<float>(i);
    sv(i) = -1.0f - static_cast<float>(i);
    sp(i) = -5.0f;
    spu(i) = spv(i) = 0.0f;
  }
}

class BoundPassesTest : public ::testing::Test {
 protected:
  void SetUp() override {
    // 3 x 3 cells of 10 m, depth 1 m, level 0 (h = hk = 1 m).
    qel::test::grid_cart_uniform(3, 3, 10.0f);
    qel::test::closed_domain(0.0f);
    seed_momentum();
  }
  qel::ConsoleCapture console;
};

}  // namespace

TEST_F(BoundPassesTest, DryCellsLeaveTheMomentumSystems) {
  for (bool wall_friction : {false, true}) {
    SCOPED_TRACE(wall_friction);
    FRIC_DATA::use_wall_fric = wall_friction;
    seed_momentum();
    iwet(4) = 0;
    BOUND_UV();
    EXPECT_EQ(u(4), 0.0f);
    EXPECT_EQ(v(4), 0.0f);
    EXPECT_EQ(su(4), 0.0f);
    EXPECT_EQ(sv(4), 0.0f);
    EXPECT_EQ(sp(4), -1.0f);
    EXPECT_EQ(spu(4), -1.0f);
    EXPECT_EQ(spv(4), -1.0f);
    // A wet cell keeps its system; without wall friction its sinks are the common one.
    EXPECT_EQ(su(6), 7.0f);
    EXPECT_EQ(sp(6), -5.0f);
    if (!wall_friction) {
      EXPECT_EQ(spu(5), -5.0f);
      EXPECT_EQ(spv(5), -5.0f);
    }
  }
}

TEST_F(BoundPassesTest, WallFrictionBrakesTheVelocityAlongTheWall) {
  FRIC_DATA::use_wall_fric = true;
  FRIC_DATA::wall_fric_factor = 2.0f;  // z0 of the walls: 2 x 0.001 m
  iwet(8) = 0;                         // the cell north of the middle dries
  BOUND_UV();
  // Centre 5 m from each wall; Cd |velocity along the wall| ds hk, ds = 10, hk = 1.
  const double cd = loglaw(5.0, 0.002);
  // Middle cell 5: the dry cell north of it brakes u only.
  EXPECT_NEAR(spu(5), -5.0 - cd * 0.3 * 10.0, 1e-6);
  EXPECT_EQ(spv(5), -5.0f);
  // Corner cell 1: closed sides south (brakes u) and west (brakes v).
  EXPECT_NEAR(spu(1), -5.0 - cd * 0.3 * 10.0, 1e-6);
  EXPECT_NEAR(spv(1), -5.0 - cd * 0.2 * 10.0, 1e-6);
  // The common sink is not touched.
  EXPECT_EQ(sp(1), -5.0f);
}

TEST(BoundPasses, WallFrictionOnAnObliqueWallBrakesBothComponents) {
  qel::test::TempDir dir;
  qel::ConsoleCapture console;
  // Two triangles on a 10 m square split along the diagonal; triangle 2
  // dries, so triangle 1 meets it on the diagonal face.
  qel::test::read_mesh(dir, qel::test::mesh_two_triangles_text(10.0f));
  qel::test::closed_domain(6.0f);
  FRIC_DATA::use_wall_fric = true;
  FRIC_DATA::wall_fric_factor = 1.0f;
  seed_momentum();
  iwet(2) = 0;
  int diag = 0;
  for (int k = 1; k <= ncface(1); ++k)
    if (cell2cell(k, 1) == 2) diag = k;
  ASSERT_GT(diag, 0);
  // Other faces of triangle 1 are closed sides too (axis-aligned); take
  // their terms out by comparing with the same system with triangle 2 wet.
  BOUND_UV();
  const float spu_dry = spu(1), spv_dry = spv(1);
  seed_momentum();
  iwet(2) = 1;
  BOUND_UV();
  using namespace GRID_DATA;
  const double nx = fnx(diag, 1), ny = fny(diag, 1);
  const double d = std::sqrt(double(rx(diag, 1)) * rx(diag, 1) + double(ry(diag, 1)) * ry(diag, 1));
  const double un = nx * 0.3 + ny * -0.2;
  const double ut = std::hypot(0.3 - nx * un, -0.2 - ny * un);
  const double term = loglaw(d, 0.001) * ut * hk(diag, 1) * ds(diag, 1);
  EXPECT_NEAR(spu(1) - spu_dry, term, 1e-5);
  EXPECT_NEAR(spv(1) - spv_dry, term, 1e-5);
}

TEST_F(BoundPassesTest, DryCellCarriesTheLevelOfItsWetNeighbours) {
  // Middle cell 5 dry, its north neighbour 8 dry too; levels differ.
  for (int i = 1; i <= GRID_DATA::ncellsd; ++i) p(i) = 0.1f * static_cast<float>(i);
  for (int i = 1; i <= ncells; ++i) {
    for (int k = 1; k <= ncface(i); ++k) acoef(k, i) = 7.0f;
    su(i) = 3.0f;
    sp(i) = -2.0f;
  }
  iwet(5) = 0;
  iwet(8) = 0;
  BOUND_PP();
  // Wet neighbours 2, 4, 6 with weight 1 each, the dry one with 0.
  float W = 0.0f, S = 0.0f;
  for (int k = 1; k <= ncface(5); ++k) {
    const int nb = cell2cell(k, 5);
    EXPECT_EQ(acoef(k, 5), nb == 8 ? 0.0f : 1.0f) << k;
    W += acoef(k, 5);
    S += acoef(k, 5) * p(nb);
  }
  EXPECT_EQ(W, 3.0f);
  EXPECT_FLOAT_EQ(su(5), (p(2) + p(4) + p(6)) - 3.0f * p(5));
  EXPECT_EQ(sp(5), 0.0f);
  // Wet cells are left as assembled.
  EXPECT_EQ(su(1), 3.0f);
  EXPECT_EQ(sp(1), -2.0f);
  EXPECT_EQ(acoef(1, 1), 7.0f);
}

TEST_F(BoundPassesTest, DryCellWithoutWetActiveNeighboursTakesAllActiveOnes) {
  // Corner cell 1 dry with its active neighbours 2 and 4 dry; its west ghost
  // is made wet: ghosts do not count, so every active neighbour enters with
  // its ds/dn weight (1 here) and the ghosts with none.
  for (int i = 1; i <= GRID_DATA::ncellsd; ++i) p(i) = 0.2f * static_cast<float>(i);
  for (int c : {1, 2, 4}) iwet(c) = 0;
  for (int k = 1; k <= ncface(1); ++k)
    if (cell2cell(k, 1) > ncells) iwet(cell2cell(k, 1)) = 1;
  BOUND_PP();
  for (int k = 1; k <= ncface(1); ++k) {
    const int nb = cell2cell(k, 1);
    EXPECT_EQ(acoef(k, 1), nb > ncells ? 0.0f : GRID_DATA::dsxy(k, 1)) << k;
  }
  EXPECT_FLOAT_EQ(su(1), (p(2) + p(4)) - 2.0f * p(1));
  EXPECT_EQ(sp(1), 0.0f);
}
