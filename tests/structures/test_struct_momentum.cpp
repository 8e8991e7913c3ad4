// The structure terms of the U and V momentum systems, term by term on a
// hand-set 5 x 3 state (10 m cells, area 100 m^2, depth 2 m): the
// through-flow cut-out with the outflow momentum, the resistance of
// method-2 cells, the culvert jet and the rubble-mound drag with its
// replaced sources.
#include <gtest/gtest.h>

#include <cmath>

#include "FLOW_DATA.h"
#include "GRID_DATA.h"
#include "STRUCT_DATA.h"
#include "structures/struct_state_fixture.h"

using namespace STRUCT_DATA;
using namespace FLOW_DATA;

namespace {

constexpr double g = 9.81;

void expect_rel(double actual, double expected, double tol = 2e-6) {
  EXPECT_NEAR(actual, expected, tol * std::fabs(expected) + 1e-6);
}

class StructMomentum : public qel::test::StructStateTest {
 protected:
  void SetUp() override {
    make_state(5, 3);
    mid = cell(3, 2);
    for (int c = 1; c <= GRID_DATA::ncellsd; ++c) uv(c) = 1.0f;
  }
  // Each neighbour's coefficient towards the middle cell: east 3, west 4,
  // north 5, south 6 (the faces of the neighbours that face back).
  void link_coefficients() {
    acoef(4, east(mid)) = 3.0f;
    acoef(2, west(mid)) = 4.0f;
    acoef(3, north(mid)) = 5.0f;
    acoef(1, south(mid)) = 6.0f;
  }
  int mid = 0;
};

}  // namespace

TEST_F(StructMomentum, ThroughFlowGateFacingEast) {
  one_gate({mid}, 2, 0.6f, 0.6f, 1.0f, -2.0f, 1);
  link_coefficients();
  tg_qcell(1) = 0.5f;  // m^2/s towards the east
  STRUCT_BOUND_UV();
  const int e = east(mid), w = west(mid), n = north(mid), s = south(mid);
  // The east neighbour receives the outflow momentum L q^2 / h = 10 x 0.25 / 2.
  EXPECT_FLOAT_EQ(su(e), 1.25f);
  EXPECT_FLOAT_EQ(spu(e), -5.0f);  // L |q|
  EXPECT_FLOAT_EQ(spv(e), -3.0f);  // its tangential link moved to the sink
  EXPECT_EQ(su(w), 0.0f);
  EXPECT_FLOAT_EQ(spu(w), -5.0f);
  EXPECT_FLOAT_EQ(spv(w), -4.0f);
  // North and south: no momentum, the normal sink on V, the link on U.
  EXPECT_EQ(sv(n), 0.0f);
  EXPECT_FLOAT_EQ(spv(n), -5.0f);
  EXPECT_FLOAT_EQ(spu(n), -5.0f);
  EXPECT_FLOAT_EQ(spv(s), -5.0f);
  EXPECT_FLOAT_EQ(spu(s), -6.0f);
  // Every link to the gate cell is cut.
  EXPECT_EQ(acoef(4, e), 0.0f);
  EXPECT_EQ(acoef(2, w), 0.0f);
  EXPECT_EQ(acoef(3, n), 0.0f);
  EXPECT_EQ(acoef(1, s), 0.0f);
  EXPECT_EQ(spu(mid), 0.0f);
}

TEST_F(StructMomentum, BackFlowAndANorthFacingWeir) {
  one_gate({mid}, 2, 0.6f, 0.6f, 1.0f, -2.0f, 1);
  tg_qcell(1) = -0.5f;  // towards the west: momentum -L q^2 / h in U of the west cell
  STRUCT_BOUND_UV();
  EXPECT_FLOAT_EQ(su(west(mid)), -1.25f);
  EXPECT_EQ(su(east(mid)), 0.0f);
  // A closed gate adds nothing.
  spu.fill(0.0f);
  tg_open(1) = 0;
  STRUCT_BOUND_UV();
  EXPECT_EQ(spu(west(mid)), 0.0f);
  // A weir facing north puts its momentum into V of the north cell.
  STRUCT_DEFAULT();
  for (auto* a : {&su, &sv, &spu, &spv}) a->fill(0.0f);
  one_weir({mid}, 1, 0.6f, 0.6f, 1);
  wr_qcell(1) = 0.5f;
  STRUCT_BOUND_UV();
  EXPECT_FLOAT_EQ(sv(north(mid)), 1.25f);
  EXPECT_EQ(sv(south(mid)), 0.0f);
  EXPECT_EQ(su(north(mid)), 0.0f);
  EXPECT_FLOAT_EQ(spv(north(mid)), -5.0f);
}

TEST_F(StructMomentum, ResistanceOfAMethodTwoGate) {
  one_gate({mid}, 2, 0.6f, 0.4f, 1.0f, -2.0f, 2);
  tg_dist(1) = 0.8f;
  const int w = west(mid), e = east(mid);
  auto r = [](double c) { return g * c * c * 1.0 * 100.0 / std::pow(2.0, 0.33333); };
  struct Case {
    float back, forward;
    double coef;
  };
  // The back-flow coefficient when the back side stands lower; equal levels
  // take the forward one.
  for (const Case& c : {Case{0.1f, 0.3f, 0.8 * 0.4}, Case{0.3f, 0.1f, 0.8 * 0.6}, Case{0.2f, 0.2f, 0.8 * 0.6}}) {
    SCOPED_TRACE(c.coef);
    spu.fill(0.0f);
    spv.fill(0.0f);
    sp.fill(0.0f);
    set_level(w, c.back);
    set_level(e, c.forward);
    STRUCT_BOUND_UV();
    expect_rel(spu(mid), -r(c.coef));
    expect_rel(spv(mid), -r(c.coef));
    expect_rel(spu(w), -r(c.coef));
    expect_rel(spv(e), -r(c.coef));
    EXPECT_EQ(spu(north(mid)), 0.0f);
    // The same drag in the common sink the pressure correction reads, and
    // recorded per cell.
    for (const int x : {mid, w, e}) {
      expect_rel(sp(x), -r(c.coef));
      expect_rel(sp_struct(x), r(c.coef));
    }
    EXPECT_EQ(sp(north(mid)), 0.0f);
    EXPECT_EQ(sp_struct(north(mid)), 0.0f);
  }
  // A dry cell gets no resistance.
  spu.fill(0.0f);
  iwet(e) = 0;
  STRUCT_BOUND_UV();
  EXPECT_EQ(spu(e), 0.0f);
  EXPECT_LT(spu(w), 0.0f);
}

TEST_F(StructMomentum, CulvertJetAtTheOutlet) {
  const int e1 = cell(1, 1), e2 = cell(5, 3);
  one_culvert(e1, e2);
  cv_q(1) = 2.0f;
  cv_vel(1) = 1.5f;
  cv_angle1(1) = 3.1415927f;
  cv_angle2(1) = 90.0f * 0.017453292f;
  STRUCT_BOUND_UV();
  // 90 degrees: the jet |vel Q| = 3 goes into V (a negligible part into U).
  EXPECT_NEAR(su(e2), 0.0f, 1e-6);
  EXPECT_FLOAT_EQ(sv(e2), 3.0f);
  EXPECT_FLOAT_EQ(spu(e2), -2.0f);
  EXPECT_FLOAT_EQ(spv(e2), -2.0f);
  EXPECT_EQ(spu(e1), 0.0f);  // the inlet gets nothing
  // Flow towards end 1 leaves there, along its angle of 180 degrees.
  cv_q(1) = -2.0f;
  STRUCT_BOUND_UV();
  EXPECT_FLOAT_EQ(su(e1), -3.0f);
  EXPECT_FLOAT_EQ(spu(e1), -2.0f);
  // An angle outside 0 .. 360 degrees gives no jet.
  spu.fill(0.0f);
  cv_angle1(1) = -1.0f * 0.017453292f;
  STRUCT_BOUND_UV();
  EXPECT_EQ(spu(e1), 0.0f);
}

TEST_F(StructMomentum, RubbleMoundDragAndReplacedSources) {
  // One entry of two cells, the middle cell and its east neighbour, and a
  // second entry on the south-east corner cell (ghosts to its south and east).
  const int c1 = mid, c2 = east(mid), corner = cell(5, 1);
  nrm = 2;
  rm_ptr.allocate(0, 2);
  rm_ptr(1) = 2;
  rm_ptr(2) = 3;
  rm_cell.allocate(3);
  rm_cell(1) = c1;
  rm_cell(2) = c2;
  rm_cell(3) = corner;
  rm_forcha.allocate(2);
  rm_forchb.allocate(2);
  rm_forcha.fill(0.01f);
  rm_forchb.fill(0.1f);
  dt = 10.0f;
  tscheme = 1;
  for (int c = 1; c <= GRID_DATA::ncellsd; ++c) {
    u1(c) = 0.2f;
    v1(c) = -0.1f;
    dpx(c) = 0.01f;
    dpy(c) = 0.02f;
    su(c) = 99.0f;  // wind, waves, Coriolis, corrections: dropped at rubble cells
    sv(c) = 99.0f;
  }
  STRUCT_BOUND_UV();
  // Step-constant terms from the time derivative alone: f = h1 A / dt = 20.
  EXPECT_FLOAT_EQ(spuv0(c1), -20.0f);
  EXPECT_FLOAT_EQ(su0(c1), 4.0f);
  EXPECT_FLOAT_EQ(sv0(c1), -2.0f);
  EXPECT_FLOAT_EQ(su(c1), 4.0f - 0.01f * 2.0f * 100.0f);
  EXPECT_FLOAT_EQ(sv(c1), -2.0f - 0.02f * 2.0f * 100.0f);
  // Drag (b |u| + a) g h A on the cell, half of it on each neighbour outside
  // the entry, none on the other cell of the entry through their shared face.
  const double drag = (0.1 + 0.01) * g * 2.0 * 100.0;
  expect_rel(spu(c1), -drag);
  expect_rel(spv(c2), -drag);
  expect_rel(sp(c1), -drag);
  expect_rel(sp_struct(c1), drag);
  expect_rel(sp_struct(west(c1)), 0.5 * drag);
  expect_rel(spu(west(c1)), -0.5 * drag);
  expect_rel(spu(north(c1)), -0.5 * drag);
  expect_rel(spu(north(c2)), -0.5 * drag);
  // The cells east and south of c2 also border the corner entry: half a drag
  // from each.
  expect_rel(spu(east(c2)), -drag);
  expect_rel(spu(south(c2)), -drag);
  EXPECT_EQ(su(west(c1)), 99.0f);
  // No term on ghost cells.
  EXPECT_EQ(spu(south(corner)), 0.0f);
  EXPECT_EQ(spu(east(corner)), 0.0f);
  // Dry: no drag.
  spu.fill(0.0f);
  iwet(c1) = 0;
  STRUCT_BOUND_UV();
  EXPECT_EQ(spu(c1), 0.0f);
}

TEST_F(StructMomentum, RubbleMoundStepConstantTermsOfTheThreeLevelScheme) {
  one_rubble_mound({mid}, 0.4f);
  dt = 10.0f;
  tscheme = 2;
  tcoef2 = 2.0f;
  tcoef3 = 0.5f;
  h1(mid) = 2.0f;
  h2(mid) = 1.0f;
  u1(mid) = 0.2f;
  u2(mid) = 0.1f;
  v1(mid) = 0.4f;
  v2(mid) = 0.3f;
  STRUCT_BOUND_UV();
  // f1 = 2 x 2 x 100 / 10 = 40, f2 = 0.5 x 1 x 100 / 10 = 5.
  EXPECT_FLOAT_EQ(spuv0(mid), -35.0f);
  EXPECT_FLOAT_EQ(su0(mid), 0.2f * 40.0f - 0.1f * 5.0f);
  EXPECT_FLOAT_EQ(sv0(mid), 0.4f * 40.0f - 0.3f * 5.0f);
  tscheme = 1;
}

TEST_F(StructMomentum, NoStructuresChangeNothing) {
  link_coefficients();
  STRUCT_BOUND_UV();
  for (int c = 1; c <= GRID_DATA::ncellsd; ++c) {
    EXPECT_EQ(su(c), 0.0f);
    EXPECT_EQ(spu(c), 0.0f);
    EXPECT_EQ(spv(c), 0.0f);
  }
  EXPECT_EQ(acoef(4, east(mid)), 3.0f);
}
