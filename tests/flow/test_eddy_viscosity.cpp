// Eddy viscosity: the six models with and without waves, the treatment of
// walls, dry neighbours and cells between dry cells on Cartesian, telescoping
// and mesh grids, the face values, and the wall distance against its
// definition over every pair of cells.
#include <gtest/gtest.h>

#include <cmath>
#include <string>
#include <vector>

#include "FLOW_DATA.h"
#include "FRIC_DATA.h"
#include "GRID_DATA.h"
#include "STEER_DATA.h"
#include "WAVE_FIELD_DATA.h"
#include "flow/eddy_viscosity.h"
#include "flow/flow.h"
#include "flow/flow_fixture.h"
#include "grid/face_interp.h"
#include "support/grid_fixtures.h"
#include "support/mesh_fixtures.h"

using namespace FLOW_DATA;
using qel::test::cell_at;
using qel::test::flow_on_grid;

namespace {

void allocate_waves(float height, float orbital, float dissipation) {
  using namespace WAVE_FIELD_DATA;
  for (auto* a : {&Whgt, &Worb, &Wdiss}) a->allocate(GRID_DATA::ncellsd);
  Whgt.fill(height);
  Worb.fill(orbital);
  Wdiss.fill(dissipation);
}

void friction_arrays(float ustar, float cfrict) {
  FRIC_DATA::ustar.allocate(GRID_DATA::ncellsd);
  FRIC_DATA::cfrict.allocate(GRID_DATA::ncellsd);
  FRIC_DATA::ustar.fill(ustar);
  FRIC_DATA::cfrict.fill(cfrict);
}

// Wet flags from the depths, walls dry, no newly wetted cells.
void wet_state() {
  FLOW_WETDRY(0);
  for (int i = 1; i <= GRID_DATA::ncellsd; ++i) iwet1(i) = iwet(i);
}

// Leaves the flow settings and the wall distance as a fresh run has them.
class EddyViscosity : public ::testing::Test {
 protected:
  void TearDown() override {
    dwall.deallocate();
    FLOW_DEFAULTS();
    STEER_DATA::run_mode = 3;
  }
};
using WallDistance = EddyViscosity;

}  // namespace

TEST_F(EddyViscosity, SixModelsWithAndWithoutWaves) {
  // 3 x 3 cells of 10 m, 2 m deep; the centre cell has no dry neighbour.
  qel::test::grid_cart_uniform(3, 3, 10.0f);
  for (int i = 1; i <= GRID_DATA::ncellsd; ++i) GRID_DATA::zb(i) = -2.0f;
  flow_on_grid();
  ponding_on = true;
  wet_state();
  friction_arrays(0.05f, 0.003f);
  allocate_waves(1.2f, 0.5f, 50.0f);
  const int c = cell_at(2, 2);
  uv(c) = 0.6f;
  dux(c) = 0.01f;
  duy(c) = 0.02f;
  dvx(c) = -0.005f;
  dvy(c) = 0.004f;
  dwall.allocate(GRID_DATA::ncellsd);
  dwall.fill(3.0f);
  visc_hlen2 = 0.2f * 0.2f * 100.0f;  // cs^2 times the mean cell area
  visc_hlen4 = visc_hlen2 * visc_hlen2;

  const double nu0 = 1.0e-6, h = 2.0;
  const double s = std::sqrt(2.0 * (0.01 * 0.01 + 0.004 * 0.004) + 0.015 * 0.015);
  const double b = 0.0667 * 0.05 * h;
  const double w = 0.5 * 1.2 * 0.5 + 0.1 * h * std::pow(50.0 / 1025.0, 0.33333);
  const double lm = 0.41 * std::min(3.0, 0.2 * h);
  struct Case {
    std::string name;
    int model;
    double without_waves;
    bool wave_part;
  };
  const std::vector<Case> cases = {
      {"CONSTANT", 0, nu0, false},
      {"FALCONER", 1, nu0 + 0.0667 * 0.003 * 0.6 * h, true},
      {"PARABOLIC", 2, nu0 + b, true},
      {"SUBGRID-WU", 3, nu0 + std::sqrt(b * b + 16.0 * s * s), true},
      {"MIXING-LENGTH", 4, nu0 + std::sqrt(b * b + std::pow(lm, 4) * s * s), true},
      {"SUBGRID", 5, nu0 + b + 4.0 * s, true},
  };
  for (const auto& cs : cases) {
    for (int mode : {2, 3, 4}) {
      STEER_DATA::run_mode = mode;
      turb_model = cs.model;
      FLOW_EDDYVIS();
      const double expected = cs.without_waves + (mode >= 3 && cs.wave_part ? w : 0.0);
      EXPECT_NEAR(vis(c), expected, 2e-6 * expected) << cs.name << " run mode " << mode;
    }
  }
  // Every value, wave part included, is limited to visc_max.
  STEER_DATA::run_mode = 3;
  turb_model = 2;
  visc_max = 0.2f;
  FLOW_EDDYVIS();
  EXPECT_EQ(vis(c), 0.2f);
  // Any other model leaves the cell values as they are.
  visc_max = 20.0f;
  turb_model = 9;
  vis(c) = 123.0f;
  FLOW_EDDYVIS();
  EXPECT_EQ(vis(c), 123.0f);
}

TEST_F(EddyViscosity, DryCellsTakeTheLiteralOnlyUnderTheStrainModels) {
  // Every cell dry: no wall treatment can reach them.
  qel::test::grid_cart_uniform(3, 3, 10.0f);
  flow_on_grid();
  friction_arrays(0.05f, 0.003f);
  iwet.fill(0);
  h.fill(0.02f);
  uv.fill(0.1f);
  visc_const = 1.0e-3f;
  STEER_DATA::run_mode = 2;
  const int c = cell_at(2, 2);
  struct Case {
    int model;
    double expected;
  };
  const std::vector<Case> cases = {
      {1, 1.0e-3 + 0.0667 * 0.003 * 0.1 * 0.02},
      {2, 1.0e-3 + 0.0667 * 0.05 * 0.02},
      {3, 1.0e-6},
      {4, 1.0e-6},
      {5, 1.0e-6},
  };
  for (const auto& cs : cases) {
    turb_model = cs.model;
    if (cs.model == 4) {
      dwall.allocate(GRID_DATA::ncellsd);
      dwall.fill(1.0f);
    }
    FLOW_EDDYVIS();
    EXPECT_NEAR(vis(c), cs.expected, 1e-6 * cs.expected) << cs.model;
  }
}

TEST_F(EddyViscosity, WetCellBesideADryCellTakesTheExcessOfItsOppositeSide) {
  // 5 x 5 cells; cell (3, 2) dry. The centre cell's southern neighbour is dry:
  // it takes nu0 plus the excess of its northern neighbour, and so does the
  // dry cell. Faces with a dry side carry no viscosity.
  qel::test::grid_from_rows({"xxxxx", "xxxxx", "xxxxx", "xx^xx", "xxxxx"});
  flow_on_grid();
  ponding_on = true;
  narrow_on = true;
  wet_state();
  turb_model = 9;  // keeps the cell values set below
  visc_const = 0.01f;
  for (int i = 1; i <= GRID_DATA::ncellsd; ++i) vis(i) = 0.1f * static_cast<float>(i);
  idrynb.fill(0);
  const int centre = cell_at(3, 3), north = cell_at(3, 4), dry = cell_at(3, 2);
  const float north_vis = vis(north);
  FLOW_EDDYVIS();
  EXPECT_FLOAT_EQ(vis(centre), 0.01f + (north_vis - 0.01f));
  EXPECT_FLOAT_EQ(vis(dry), vis(centre));
  using namespace GRID_DATA;
  for (int i = 1; i <= ncells; ++i)
    for (int k = 1; k <= ncface(i); ++k) {
      const int n = cell2cell(k, i);
      if (iwet(i) * iwet(n) == 0) {
        EXPECT_EQ(visk(k, i), 0.0f) << i << " " << k;
      } else {
        const float w = INTERP_LIB::fintp(k, i);
        EXPECT_FLOAT_EQ(visk(k, i), (1.0f - w) * vis(i) + w * vis(n)) << i << " " << k;
      }
    }
}

TEST_F(EddyViscosity, TelescopingSideWithTwoFacesGivesTheirMean) {
  // Cell 1 (20 m) has a ghost to the west and two cells (2, 3) to the east:
  // its last treated face (west) gives it nu0 plus the mean excess of 2 and 3.
  qel::test::grid_tel_transition();
  flow_on_grid();
  ponding_on = true;
  narrow_on = true;
  wet_state();
  ASSERT_EQ(iwet(1), 1);
  turb_model = 9;
  visc_const = 1.0f;
  vis.fill(0.0f);
  const float values[] = {10.0f, 2.0f, 4.0f, 6.0f, 8.0f};
  for (int i = 1; i <= 5; ++i) vis(i) = values[i - 1];
  idrynb.fill(0);
  FLOW_EDDYVIS();
  EXPECT_FLOAT_EQ(vis(1), 1.0f + ((2.0f - 1.0f) + (4.0f - 1.0f)) / 2.0f);
  EXPECT_FLOAT_EQ(vis(8), vis(1)) << "the west ghost takes the same value";
  for (int k = 1; k <= GRID_DATA::ncface(1); ++k) {
    if (GRID_DATA::cell2cell(k, 1) > GRID_DATA::ncells) {
      EXPECT_EQ(visk(k, 1), 0.0f) << "face " << k;
    }
  }
}

TEST_F(EddyViscosity, MeshDryNeighboursAndCellsBetweenDryCells) {
  // Triangle/quad mesh: cells 1 (quad), 2, 3; cell 3 touches 1, 2 and ghost 9.
  qel::test::TempDir dir;
  qel::test::read_mesh(dir, qel::test::mesh_tri_quad_text());
  flow_on_grid();
  iwet.fill(1);
  for (int g = GRID_DATA::ncells + 1; g <= GRID_DATA::ncellsd; ++g) iwet(g) = 0;
  turb_model = 9;
  visc_const = 1.0f;
  vis(1) = 3.0f;
  vis(2) = 5.0f;
  vis(3) = 9.0f;
  idrynb.fill(0);
  idrynb(3) = 1;
  FLOW_EDDYVIS();
  // nu0 plus the mean excess of the wet neighbours 1 and 2.
  EXPECT_FLOAT_EQ(vis(3), 1.0f + (2.0f + 4.0f) / 2.0f);
  EXPECT_EQ(vis(1), 3.0f) << "a mesh cell beside a wall keeps its value";
  EXPECT_EQ(vis(9), 9.0f) << "the wall ghost takes the value of its wet cell";

  // Cell 2 dry: it takes the value of its wet neighbour 3; cell 3's only wet
  // neighbour is then 1.
  iwet(2) = 0;
  vis(3) = 9.0f;
  FLOW_EDDYVIS();
  EXPECT_EQ(vis(2), 9.0f);
  EXPECT_FLOAT_EQ(vis(3), 3.0f);
}

// ---- Wall distance ----

namespace {

// The definition: the smallest distance from the centre of i to the edge of
// another dry cell (half the square root of its area from its centre), at
// most 1e6, computed over every pair in single precision.
float wall_distance_by_definition(int i) {
  using namespace GRID_DATA;
  float best = 1.0e6f;
  for (int j = 1; j <= ncellsd; ++j) {
    if (iwet(j) != 0 || j == i) continue;
    const float dx = x(i) - x(j);
    const float dy = y(i) - y(j);
    const float d = std::sqrt(dx * dx + dy * dy) - 0.5f * std::sqrt(areap(j));
    if (d < best) best = d;
  }
  return best;
}

void expect_definition(const std::string& name) {
  dwall.allocate(GRID_DATA::ncellsd);
  DISTANCE2WALL(dwall);
  for (int i = 1; i <= GRID_DATA::ncells; ++i)
    ASSERT_EQ(dwall(i), wall_distance_by_definition(i)) << name << " cell " << i;
}

}  // namespace

TEST_F(WallDistance, SameMinimumAsTheSearchOverEveryPair) {
  // Scattered dry cells on a 40 x 30 grid, dry walls, and random wet flags
  // from a fixed sequence.
  qel::test::grid_cart_uniform(40, 30, 7.5f);
  flow_on_grid();
  unsigned state = 12345u;
  for (int density : {2, 50, 400}) {
    for (int i = 1; i <= GRID_DATA::ncellsd; ++i) {
      state = state * 1103515245u + 12345u;
      iwet(i) = (state >> 16) % 1000 < static_cast<unsigned>(density) ? 0 : 1;
    }
    expect_definition("density " + std::to_string(density));
    // The walls alone.
    for (int i = 1; i <= GRID_DATA::ncells; ++i) iwet(i) = 1;
    for (int g = GRID_DATA::ncells + 1; g <= GRID_DATA::ncellsd; ++g) iwet(g) = 0;
    expect_definition("walls only");
  }
  // A single dry active cell far from everything (ghosts wet).
  iwet.fill(1);
  iwet(cell_at(3, 4)) = 0;
  expect_definition("one dry cell");
  // A dry cell's own distance is to the nearest other dry cell.
  iwet(cell_at(4, 4)) = 0;
  expect_definition("two dry cells");
  EXPECT_FLOAT_EQ(dwall(cell_at(3, 4)), 7.5f - 3.75f);
}

TEST_F(WallDistance, TelescopingCellsOfSeveralSizes) {
  qel::test::grid_tel_transition();
  flow_on_grid();
  for (int i = 1; i <= GRID_DATA::ncells; ++i) iwet(i) = 1;
  for (int g = GRID_DATA::ncells + 1; g <= GRID_DATA::ncellsd; ++g) iwet(g) = 0;
  expect_definition("telescoping walls");
  iwet(3) = 0;
  expect_definition("telescoping with a dry cell");
}

TEST_F(WallDistance, NoDryCellGivesOneMillion) {
  qel::test::grid_cart_uniform(4, 3, 10.0f);
  flow_on_grid();
  iwet.fill(1);
  dwall.allocate(GRID_DATA::ncellsd);
  DISTANCE2WALL(dwall);
  for (int i = 1; i <= GRID_DATA::ncells; ++i) EXPECT_EQ(dwall(i), 1.0e6f);
}

TEST_F(WallDistance, MixingLengthPassRefreshesTheDistance) {
  // The wet/dry pass computes the distance when the mixing-length model is on.
  qel::test::grid_cart_uniform(6, 1, 10.0f);
  flow_on_grid();
  turb_model = 4;
  ALLOCATE_FLOW_ARRAYS();
  narrow_on = true;
  ponding_on = true;
  FLOW_WETDRY(0);
  // Every cell of the row is 10 m from its north and south walls' centres,
  // whose edges lie 5 m away.
  for (int i = 1; i <= GRID_DATA::ncells; ++i) EXPECT_FLOAT_EQ(dwall(i), 5.0f) << i;
}
