// The structure discharges from hand-set water levels (gates, weirs and the
// culvert regimes, with their derivatives in the levels) and their terms in
// the pressure-correction system. Expected values are the discharge
// formulas evaluated here in double precision.
#include <gtest/gtest.h>

#include <cmath>

#include "FLOW_DATA.h"
#include "GRID_DATA.h"
#include "STRUCT_DATA.h"
#include "structures/struct_state_fixture.h"

using namespace STRUCT_DATA;
using FLOW_DATA::sp;
using FLOW_DATA::su;

namespace {

constexpr double g = 9.81;

void expect_rel(double actual, double expected, double tol = 2e-5) {
  EXPECT_NEAR(actual, expected, tol * std::fabs(expected) + 1e-9);
}

class StructFlux : public qel::test::StructStateTest {
 protected:
  void SetUp() override {
    make_state(5, 3);
    mid = cell(3, 2);
  }
  // A gate's flow moves halfway to the flow of the present levels at each
  // call: enough calls at fixed levels settle it there.
  static void settle() {
    for (int n = 0; n < 40; ++n) STRUCT_FACE_FLUX();
  }
  int mid = 0;
};

}  // namespace

TEST_F(StructFlux, GateDischargeUnderTheHeadDifference) {
  // Open height 1 m, distribution 1, coefficients 0.6, bed and gate bottom at
  // -2 m, back side (west) 0.5 m, forward side (east) 0.3 m.
  one_gate({mid}, 2, 0.6f, 0.4f, 1.0f, -2.0f, 1);
  set_level(west(mid), 0.5f);
  set_level(east(mid), 0.3f);
  set_level(north(mid), 5.0f);  // other sides play no part
  settle();
  EXPECT_NEAR(tg_qcell(1), 1.18855, 1e-4);
  EXPECT_NEAR(tg_dq2(1), 2.97136, 1e-4);
  EXPECT_NEAR(tg_dq1(1), -2.97136, 1e-4);
  // Back flow takes the second coefficient and turns the signs.
  set_level(west(mid), 0.3f);
  set_level(east(mid), 0.5f);
  settle();
  const double c = 0.4 * 4.429447;
  expect_rel(tg_qcell(1), -c * std::sqrt(0.2));
  expect_rel(tg_dq1(1), 0.5 * c / std::sqrt(0.2));
  expect_rel(tg_dq2(1), -0.5 * c / std::sqrt(0.2));
}

TEST_F(StructFlux, GateOpeningReducedWhenTheUpstreamDepthIsBelowItsHeight) {
  // Open height 3 m over a bed at -2 m with upstream level 0.5: depth 2.5,
  // so the opening counts 2.5/3; the gate bottom at -2.5 gives 2.5/3 again.
  one_gate({mid}, 2, 0.6f, 0.6f, 3.0f, -2.5f, 1);
  set_level(west(mid), 0.5f);
  set_level(east(mid), 0.3f);
  settle();
  const double c = (2.5 / 3.0) * 0.6 * (2.5 / 3.0) * 3.0 * 4.429447;
  expect_rel(tg_qcell(1), c * std::sqrt(0.2));
  expect_rel(tg_dq2(1), 0.5 * c / std::sqrt(0.2));
}

TEST_F(StructFlux, GateAtEqualLevelsClosedOrBesideADryCell) {
  one_gate({mid}, 2, 0.6f, 0.6f, 1.0f, -2.0f, 1);
  set_level(west(mid), 0.4f);
  set_level(east(mid), 0.4f);
  STRUCT_FACE_FLUX();
  // No flow; below a head of 1 cm the flow is linear in the head, with the
  // finite slope C / sqrt(0.01).
  EXPECT_EQ(tg_qcell(1), 0.0f);
  const float c = 0.6f * 4.429447f;
  expect_rel(tg_dq2(1), c / 0.1);
  expect_rel(tg_dq1(1), -c / 0.1);
  // A dry neighbour on either side: nothing passes, at once.
  set_level(west(mid), 0.5f);
  settle();
  EXPECT_GT(tg_qcell(1), 0.0f);
  FLOW_DATA::iwet(east(mid)) = 0;
  STRUCT_FACE_FLUX();
  EXPECT_EQ(tg_qcell(1), 0.0f);
  EXPECT_EQ(tg_dq1(1), 0.0f);
  EXPECT_EQ(tg_dq2(1), 0.0f);
  // Closed.
  FLOW_DATA::iwet(east(mid)) = 1;
  tg_open(1) = 0;
  STRUCT_FACE_FLUX();
  EXPECT_EQ(tg_qcell(1), 0.0f);
  EXPECT_EQ(tg_dq2(1), 0.0f);
  // Method 2 gates have no discharge here.
  tg_open(1) = 1;
  tg_meth(1) = 2;
  tg_qcell(1) = 7.0f;
  STRUCT_FACE_FLUX();
  EXPECT_EQ(tg_qcell(1), 7.0f);
}

// Through a reversal of the head the gate's flow follows a law of finite
// slope: linear in the head below 1 cm, C delta / sqrt(0.01), which meets
// C sqrt(delta) at 1 cm; and the flow moves only halfway to the new value at
// each call, so that a sign change is taken in steps.
TEST_F(StructFlux, GateFlowThroughAReversal) {
  one_gate({mid}, 2, 0.6f, 0.4f, 1.0f, -2.0f, 1);
  const double c_fw = 0.6 * 4.429447, c_bk = 0.4 * 4.429447;
  struct Case {
    float west, east;
    double q, dq2;  // settled flow and its derivative in the east level
  };
  const Case cases[] = {
      {0.404f, 0.4f, c_fw * 0.004 / 0.1, c_fw / 0.1},
      {0.4f, 0.397f, c_fw * 0.003 / 0.1, c_fw / 0.1},
      {0.4f, 0.406f, -c_bk * 0.006 / 0.1, -c_bk / 0.1},
      {0.42f, 0.4f, c_fw * std::sqrt(0.02), 0.5 * c_fw / std::sqrt(0.02)},
  };
  for (const Case& k : cases) {
    SCOPED_TRACE(k.q);
    set_level(west(mid), k.west);
    set_level(east(mid), k.east);
    settle();
    expect_rel(tg_qcell(1), k.q, 2e-3);
    expect_rel(tg_dq2(1), k.dq2, 2e-3);
    expect_rel(tg_dq1(1), -k.dq2, 2e-3);
  }
  // Halfway at each call from the settled flow towards that of new levels.
  const float before = tg_qcell(1);
  set_level(west(mid), 0.4f);
  set_level(east(mid), 0.6f);
  STRUCT_FACE_FLUX();
  const double after = -c_bk * std::sqrt(0.2);
  expect_rel(tg_qcell(1), 0.5 * (before + after), 1e-4);
  STRUCT_FACE_FLUX();
  expect_rel(tg_qcell(1), 0.25 * before + 0.75 * after, 1e-4);
}

TEST_F(StructFlux, WeirOverflowDrownedAndAtEqualLevels) {
  one_weir({mid}, 2, 0.6f, 0.5f, 1);
  GRID_DATA::zb(mid) = -1.0f;  // the crest
  set_level(west(mid), 0.0f);
  set_level(east(mid), -0.5f);
  STRUCT_FACE_FLUX();
  // Head over the crest 1 m, difference 0.5 m.
  double d = 1.0, delta = 0.5, s = std::exp(-8.5 * delta / d);
  double k = 0.6 * 3.132092 * std::sqrt(d), q = d * k;
  expect_rel(wr_qcell(1), (1 - s) * q);
  expect_rel(wr_dq1(1), -(8.5 * s / d) * q);
  expect_rel(wr_dq2(1), 1.5 * (1 - s) * k + 8.5 * s * (d - delta) / (d * d) * q);
  // Back flow with the second coefficient.
  set_level(west(mid), -0.5f);
  set_level(east(mid), 0.0f);
  STRUCT_FACE_FLUX();
  k = 0.5 * 3.132092 * std::sqrt(d);
  q = d * k;
  expect_rel(wr_qcell(1), -(1 - s) * q);
  expect_rel(wr_dq1(1), (8.5 * s / d) * q);
  expect_rel(wr_dq2(1), -(8.5 * s * (d - delta) / (d * d)) * q - 1.5 * (1 - s) * k);
  // Equal levels: no flow, finite derivatives.
  set_level(west(mid), 0.2f);
  set_level(east(mid), 0.2f);
  STRUCT_FACE_FLUX();
  d = 1.2;
  k = 0.6 * 3.132092 * std::sqrt(d);
  q = d * k;
  EXPECT_EQ(wr_qcell(1), 0.0f);
  expect_rel(wr_dq1(1), -8.5 / d * q);
  expect_rel(wr_dq2(1), 8.5 / d * q);
}

namespace {

// A culvert from the west edge cell of the middle row to the east edge cell:
// a box 2 m wide and 1 m high, 20 m long, inverts -1.5 (end 1) and -1.6
// (end 2), entry losses 0.5 and 0.4, exit losses 0.8 (end 1) and 1.0 (end 2).
class StructCulvert : public StructFlux {
 protected:
  void SetUp() override {
    StructFlux::SetUp();
    e1 = cell(1, 2);
    e2 = cell(5, 2);
    one_culvert(e1, e2);
    cv_width(1) = 2.0f;
    cv_rad(1) = 1.0f;
    cv_height(1) = 1.0f;
    cv_len(1) = 20.0f;
    cv_zinv1(1) = -1.5f;
    cv_zinv2(1) = -1.6f;
    cv_kent1(1) = 0.5f;
    cv_kent2(1) = 0.4f;
    cv_kexit1(1) = 0.8f;
    cv_kexit2(1) = 1.0f;
    cv_darcy(1) = 0.04f;
    cv_mann(1) = 0.02f;
  }
  // One call from a zero flow: cv_q holds half the new flow.
  void flow(float eta1, float eta2) {
    set_level(e1, eta1);
    set_level(e2, eta2);
    cv_q(1) = 0.0f;
    STRUCT_FACE_FLUX();
  }
  void expect_flow(double q, double d1, double d2, double area, double tol = 2e-5) {
    expect_rel(cv_q(1), 0.5 * q, tol);
    expect_rel(cv_dq1(1), d1, tol);
    expect_rel(cv_dq2(1), d2, tol);
    expect_rel(cv_vel(1), q / area, tol);
  }
  // A round barrel of diameter 1 m with its end-1 invert at -1.5 m.
  void circular() {
    cv_type(1) = 1;
    cv_width(1) = 1.0f;
    cv_rad(1) = 0.5f;
  }
  int e1 = 0, e2 = 0;
};

// Part-full circular segment of depth y in a barrel of radius r: area, top
// width and its rate of change with y.
struct Segment {
  double area, top, dtop;
};
Segment segment(double r, double y) {
  if (y <= r) {
    const double th = std::acos((r - y) / r), c = std::sqrt(r * r - (r - y) * (r - y));
    return {r * r * th - (r - y) * c, 2 * c, 2 * (r - y) / c};
  }
  const double th = M_PI - std::acos((y - r) / r), c = std::sqrt(r * r - (y - r) * (y - r));
  return {r * r * th + (y - r) * c, 2 * c, -2 * (y - r) / c};
}

}  // namespace

TEST_F(StructCulvert, OutletSubmerged) {
  // Box: area 2, hydraulic radius 0.5 A / (B + H) = 1/3.
  const double k = 2.0 * std::sqrt(19.62 / (0.5 + 1.0 + 0.04 * 0.25 * 20 / (1.0 / 3.0)));
  flow(0.0f, -0.3f);
  expect_flow(k * std::sqrt(0.3), 0.5 * k / std::sqrt(0.3), -0.5 * k / std::sqrt(0.3), 2.0);
  // From end 2: entry loss of end 2, exit loss of end 1, signs turned.
  const double k2 = 2.0 * std::sqrt(19.62 / (0.4 + 0.8 + 0.04 * 0.25 * 20 / (1.0 / 3.0)));
  flow(-0.3f, 0.0f);
  expect_flow(-k2 * std::sqrt(0.3), 0.5 * k2 / std::sqrt(0.3), -0.5 * k2 / std::sqrt(0.3), 2.0);
}

TEST_F(StructCulvert, FullBarrelWithAFreeOutlet) {
  // Upstream 0.5 above 1.5 H over the invert; outlet -0.7 below its top -0.6.
  const double k = 2.0 * std::sqrt(19.62 / (0.5 + 1.0 + 0.04 * 0.25 * 20 / (1.0 / 3.0)));
  const double head = 0.5 - (-1.6) - 1.0;
  flow(0.5f, -0.7f);
  expect_flow(k * std::sqrt(head), 0.5 * k / std::sqrt(head), 0.0, 2.0);
}

TEST_F(StructCulvert, PartFullBoxCriticalAndFrictionLimited) {
  // Outlet below its invert: critical flow at depth 0.6666 x 0.5.
  flow(-1.0f, -1.7f);
  double y = 0.6666 * 0.5, a = 2.0 * y, t = 2.0;
  expect_flow(a * std::sqrt(g * a / t), std::sqrt(g * a / (t * t * t)) * 0.5 * 3.0 * t * t, 0.0, a);
  // Outlet drowned 0.58 over its invert and a small difference: the friction
  // flow (Manning) is smaller than the critical one.
  flow(-1.0f, -1.02f);
  y = -1.02 + 1.6;
  a = 2.0 * y;
  const double r = a / (2.0 * y + 2.0);
  const double k = a * std::sqrt(19.62 / (0.5 + 1.0 + 19.62 * 0.02 * 0.02 * 20 / std::pow(r, 1.3333)));
  const double q = k * std::sqrt(0.02);
  ASSERT_LT(q, a * std::sqrt(g * a / t));
  // (levels kept as 9.81 eta in single precision: the 2 cm difference is
  // known to about 1e-5)
  expect_flow(q, 0.5 * k / std::sqrt(0.02), -0.5 * k / std::sqrt(0.02), a, 1e-4);
}

TEST_F(StructCulvert, PartFullCircularBelowAndAboveTheCentre) {
  circular();
  for (float up : {-1.2f, -0.6f}) {  // depths 0.2 (below the centre) and 0.6 (above)
    SCOPED_TRACE(up);
    flow(up, -1.7f);
    const double y = 0.6666 * (up + 1.5);
    const Segment s = segment(0.5, y);
    const double q = s.area * std::sqrt(g * s.area / s.top);
    const double d1 = std::sqrt(g * s.area / (s.top * s.top * s.top)) * 0.5 * (3 * s.top * s.top - s.area * s.dtop);
    expect_flow(q, d1, 0.0, s.area);
  }
}

TEST_F(StructCulvert, FlapGateNoHeadDryEndAndEqualLevels) {
  // Flap gate: no flow from end 2, set to zero at once.
  cv_flap(1) = 1;
  set_level(e1, -0.3f);
  set_level(e2, 0.0f);
  cv_q(1) = 0.7f;
  STRUCT_FACE_FLUX();
  EXPECT_EQ(cv_q(1), 0.0f);
  EXPECT_EQ(cv_dq1(1), 0.0f);
  EXPECT_EQ(cv_vel(1), 0.0f);
  flow(0.0f, -0.3f);  // from end 1 it passes
  EXPECT_GT(cv_q(1), 0.0f);
  // No head: upstream at most the higher invert plus the minimum depth.
  FLOW_DATA::mindep = 0.05f;
  set_level(e1, -1.46f);
  set_level(e2, -3.0f);
  cv_q(1) = 0.7f;
  STRUCT_FACE_FLUX();
  EXPECT_EQ(cv_q(1), 0.0f);
  EXPECT_EQ(cv_dq2(1), 0.0f);
  // A dry end: no flow and no derivatives, the regime's velocity kept.
  FLOW_DATA::iwet(e2) = 0;
  flow(0.0f, -0.3f);
  EXPECT_EQ(cv_q(1), 0.0f);
  EXPECT_EQ(cv_dq1(1), 0.0f);
  EXPECT_GT(cv_vel(1), 0.0f);
  // Equal levels: the flow decays by halves.
  FLOW_DATA::iwet(e2) = 1;
  set_level(e1, 0.1f);
  set_level(e2, 0.1f);
  cv_q(1) = 0.8f;
  STRUCT_FACE_FLUX();
  EXPECT_EQ(cv_q(1), 0.4f);
  EXPECT_EQ(cv_vel(1), 0.0f);
}

TEST_F(StructCulvert, RepeatedCallsMoveHalfwayTowardsTheFlowOfTheLevels) {
  flow(0.0f, -0.3f);
  const float q = 2.0f * cv_q(1);
  STRUCT_FACE_FLUX();
  EXPECT_FLOAT_EQ(cv_q(1), 0.75f * q);
  STRUCT_FACE_FLUX();
  EXPECT_FLOAT_EQ(cv_q(1), 0.875f * q);
}

// The gate cell joins its back (west) and forward (east) sides: each side's
// row takes the flow q through its shared face, and is linked to the gate
// cell across it by the conductance |dq/d eta_back| + |dq/d eta_forward|
// (the derivatives as the flow's direction picks them: q, dq1 = -3, dq2 = 4
// give 3 + 4, and 4 + 4 at q = 0) times the face length over g, seen from
// both cells; the gate cell holds no water. With the corrections of a solve
// (the gate cell's the mean of its two sides'), the back face passes what
// the forward face passes, q plus half the conductance times the step of
// the corrections over g, and the gate cell's correction then carries the
// level of its wet neighbours into it, as a dry cell's does.
TEST_F(StructFlux, GateSidesAreJoinedThroughTheGateCell) {
  using FLOW_DATA::acoef;
  using FLOW_DATA::p;
  using FLOW_DATA::pp;
  using GRID_DATA::face_back;
  one_gate({mid}, 2, 0.6f, 0.6f, 1.0f, -2.0f, 1);
  const int w = west(mid), e = east(mid), n = north(mid), s = south(mid);  // faces 10 m long
  set_level(n, 0.2f);
  struct Case {
    float q;
    double conductance;
  };
  const Case cases[] = {{2.0f, 7.0}, {-2.0f, 7.0}, {0.0f, 8.0}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.q);
    su.fill(0.0f);
    sp.fill(0.0f);
    acoef.fill(1.0f);
    tg_qcell(1) = c.q;
    tg_dq1(1) = -3.0f;
    tg_dq2(1) = 4.0f;
    STRUCT_BOUND_PP();
    expect_rel(su(w), -10.0 * c.q);
    expect_rel(su(e), 10.0 * c.q);
    const double link = c.conductance * 10.0 / g;
    expect_rel(acoef(4, mid), link);
    expect_rel(acoef(2, mid), link);
    expect_rel(acoef(face_back(4, mid), w), link);
    expect_rel(acoef(face_back(2, mid), e), link);
    EXPECT_EQ(acoef(1, mid), 0.0f);
    EXPECT_EQ(acoef(3, mid), 0.0f);
    EXPECT_EQ(acoef(face_back(1, mid), n), 1.0f);
    for (int cell : {w, e, n, mid}) EXPECT_EQ(sp(cell), 0.0f);
    EXPECT_EQ(su(n), 0.0f);
    EXPECT_EQ(su(mid), 0.0f);
    pp(w) = 0.3f;
    pp(e) = 0.5f;
    pp(mid) = 0.4f;
    STRUCT_PASSED_FLOW();
    const double through = c.q + 0.5 * c.conductance * (0.3 - 0.5) / g;
    expect_rel(tg_qpass(4, 1), through);
    expect_rel(tg_qpass(2, 1), through);
    EXPECT_EQ(tg_qpass(1, 1), 0.0f);
    EXPECT_EQ(tg_qpass(3, 1), 0.0f);
    expect_rel(pp(mid), (p(w) + 0.3 + p(e) + 0.5 + p(n) + p(s)) / 4.0 - p(mid));
    pp.fill(0.0f);
  }
  // A closed gate, or a method-2 gate, adds nothing and keeps the rows.
  su.fill(0.0f);
  acoef.fill(1.0f);
  tg_open(1) = 0;
  STRUCT_BOUND_PP();
  tg_open(1) = 1;
  tg_meth(1) = 2;
  STRUCT_BOUND_PP();
  EXPECT_EQ(su(w), 0.0f);
  EXPECT_EQ(acoef(4, mid), 1.0f);
  EXPECT_EQ(acoef(face_back(2, mid), e), 1.0f);
}

// A weir facing north joins its south and north sides alike, in either
// direction (dq1 = -2, dq2 = 5: a conductance of 7), and passes through its
// south and north faces one flow; its east and west faces pass nothing.
TEST_F(StructFlux, PassedFlowsOfAWeirFacingNorth) {
  using FLOW_DATA::pp;
  one_weir({mid}, 1, 0.6f, 0.6f, 1);
  const int s = south(mid), n = north(mid);  // faces 10 m long
  for (const float q : {0.7f, -0.7f}) {
    SCOPED_TRACE(q);
    su.fill(0.0f);
    sp.fill(0.0f);
    wr_qcell(1) = q;
    wr_dq1(1) = -2.0f;
    wr_dq2(1) = 5.0f;
    STRUCT_BOUND_PP();
    expect_rel(FLOW_DATA::acoef(3, mid), 7.0 * 10.0 / g);
    expect_rel(FLOW_DATA::acoef(1, mid), 7.0 * 10.0 / g);
    pp(s) = -0.4f;
    pp(n) = 0.6f;
    pp(mid) = 0.1f;
    STRUCT_PASSED_FLOW();
    const double through = q + 0.5 * 7.0 * (-0.4 - 0.6) / g;
    expect_rel(wr_qpass(3, 1), through);
    expect_rel(wr_qpass(1, 1), through);
    EXPECT_EQ(wr_qpass(2, 1), 0.0f);
    EXPECT_EQ(wr_qpass(4, 1), 0.0f);
    pp.fill(0.0f);
  }
}

TEST_F(StructFlux, PressureCorrectionTermsOfACulvertAndARubbleMound) {
  const int e1 = cell(1, 1), e2 = cell(5, 3);
  one_culvert(e1, e2);
  cv_q(1) = 1.5f;
  cv_dq1(1) = 2.0f;
  cv_dq2(1) = -3.0f;
  FLOW_DATA::pp(e1) = 0.1f;
  FLOW_DATA::pp(e2) = 0.2f;
  // Rubble mound on the middle cell, porosity 0.4; step 10 s, area 100 m^2.
  const int c = mid;
  one_rubble_mound({c}, 0.4f);
  FLOW_DATA::dt = 10.0f;
  FLOW_DATA::tscheme = 1;
  FLOW_DATA::p(c) = 1.0f;
  FLOW_DATA::p1(c) = 0.5f;
  STRUCT_BOUND_PP();
  expect_rel(su(e1), -1.5 - (-3.0 / g) * 0.2);
  expect_rel(su(e2), 1.5 + (2.0 / g) * 0.1);
  expect_rel(sp(e1), -2.0 / g);
  expect_rel(sp(e2), -3.0 / g);
  const double f = 100.0 / (g * 10.0) * 0.6;
  expect_rel(su(c), 0.5 * f);
  expect_rel(sp(c), f);
  // Three-level weights.
  su.fill(0.0f);
  sp.fill(0.0f);
  FLOW_DATA::tscheme = 2;
  FLOW_DATA::tcoef1 = 1.5f;
  FLOW_DATA::tcoef2 = 2.0f;
  FLOW_DATA::tcoef3 = 0.5f;
  FLOW_DATA::p2(c) = 0.2f;
  STRUCT_BOUND_PP();
  expect_rel(su(c), (1.5 * 1.0 - 2.0 * 0.5 + 0.5 * 0.2) * f);
  // Porosity 1, or a dry cell: no correction.
  su.fill(0.0f);
  sp.fill(0.0f);
  rm_poros(1) = 1.0f;
  STRUCT_BOUND_PP();
  EXPECT_EQ(sp(c), 0.0f);
  rm_poros(1) = 0.4f;
  FLOW_DATA::iwet(c) = 0;
  STRUCT_BOUND_PP();
  EXPECT_EQ(sp(c), 0.0f);
  EXPECT_EQ(su(c), 0.0f);
  FLOW_DATA::tscheme = 1;
}
