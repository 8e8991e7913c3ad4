// The structures in the sediment and salinity equations and the bed: the bed
// change held at gates and weirs and spread into the pores of a rubble
// mound, the hard bottom at gate sills, and the sediment and salt carried
// through a gate and a culvert, term by term (the right side of rows solved
// for the change of the field: each term at the present values) and as a
// uniform field that must pass unchanged, and the held row of a gate or weir
// cell emptied by the cut links.
#include <gtest/gtest.h>

#include <cmath>

#include "FLOW_DATA.h"
#include "GRID_DATA.h"
#include "SAL_DATA.h"
#include "SED_DATA.h"
#include "SOLVER_DATA.h"
#include "STRUCT_DATA.h"
#include "solver/solve.h"
#include "structures/struct_state_fixture.h"
#include "support/solver_fixtures.h"

using namespace STRUCT_DATA;
using FLOW_DATA::acoef;
using FLOW_DATA::sp;
using FLOW_DATA::su;

namespace {

class StructTransport : public qel::test::StructStateTest {
 protected:
  void SetUp() override {
    make_state(5, 3);
    mid = cell(3, 2);
    const int nd = GRID_DATA::ncellsd;
    SED_DATA::nsed = 1;
    SED_DATA::Ctk.allocate(nd, 3);
    SED_DATA::rsk.allocate(nd, 3);
    SED_DATA::dzb.allocate(nd);
    SED_DATA::dzbk.allocate(nd, 3);
    SED_DATA::hardzb.allocate(nd);
    SAL_DATA::sal.allocate(nd);
    SAL_DATA::sal.fill(0.0f);
    SAL_DATA::sal_rem.allocate(nd);
    SAL_DATA::sal_rem.fill(0.0f);
    acoef.fill(1.0f);
  }
  void TearDown() override {
    StructStateTest::TearDown();
    SED_DATA::nsed = 0;
    for (auto* a : {&SED_DATA::dzb, &SED_DATA::hardzb, &SAL_DATA::sal, &SAL_DATA::sal_rem}) a->deallocate();
    for (auto* a : {&SED_DATA::Ctk, &SED_DATA::rsk, &SED_DATA::dzbk}) a->deallocate();
  }
  void culvert(int e1, int e2, float q) {
    one_culvert(e1, e2);
    cv_qpass(1) = q;
  }
  int mid = 0;
};

}  // namespace

TEST_F(StructTransport, BedChangeHeldAtGatesAndWeirsAndSpreadInARubbleMound) {
  const int a = mid, b = cell(2, 2), r = cell(4, 2);
  one_gate({a}, 2, 0.6f, 0.6f, 1.0f, -2.0f, 2);
  tg_open(1) = 0;  // closed, method 2: held all the same
  one_weir({b}, 2, 0.6f, 0.6f, 1);
  one_rubble_mound({r}, 0.4f);
  SED_DATA::dzb.fill(0.01f);
  SED_DATA::dzbk.fill(0.002f);
  STRUCT_SED_BED();
  EXPECT_EQ(SED_DATA::dzb(a), 0.0f);
  EXPECT_EQ(SED_DATA::dzb(b), 0.0f);
  EXPECT_FLOAT_EQ(SED_DATA::dzb(r), 0.025f);  // x 2.5
  EXPECT_EQ(SED_DATA::dzb(cell(1, 1)), 0.01f);
  EXPECT_EQ(SED_DATA::dzbk(a, 1), 0.002f);  // one class: dzb only
  // Several classes: each class's change too.
  SED_DATA::nsed = 3;
  SED_DATA::dzb.fill(0.01f);
  STRUCT_SED_BED();
  for (int k = 1; k <= 3; ++k) {
    EXPECT_EQ(SED_DATA::dzbk(a, k), 0.0f);
    EXPECT_EQ(SED_DATA::dzbk(b, k), 0.0f);
    EXPECT_FLOAT_EQ(SED_DATA::dzbk(r, k), 0.005f);
  }
}

TEST_F(StructTransport, HardBottomRaisedToGateSills) {
  const int low = mid, high = cell(3, 1);
  one_gate({low, high}, 2, 0.6f, 0.6f, 1.0f, -1.0f, 1);
  one_weir({cell(1, 1)}, 2, 0.6f, 0.6f, 1);
  SED_DATA::hardzb.fill(-999.0f);
  SED_DATA::hardzb(high) = -0.5f;
  STRUCT_HARDBOTTOM();
  EXPECT_EQ(SED_DATA::hardzb(low), -1.0f);
  EXPECT_EQ(SED_DATA::hardzb(high), -0.5f);
  EXPECT_EQ(SED_DATA::hardzb(cell(1, 1)), -999.0f);  // weirs do not touch it
}

TEST_F(StructTransport, SedimentThroughAGateFacingEast) {
  one_gate({mid}, 2, 0.6f, 0.6f, 1.0f, -2.0f, 1);
  const int w = west(mid), e = east(mid);
  using SED_DATA::Ctk;
  using SED_DATA::rsk;
  Ctk(w, 1) = 2.0f;
  rsk(w, 1) = 0.8f;
  Ctk(e, 1) = 1.0f;
  rsk(e, 1) = 0.6f;
  struct Case {
    float q;
    double su_w, sp_w, su_e, sp_e;
  };
  // Faces 10 m long. The downstream side is drawn towards the upstream
  // suspended load r C with L |q| (on its diagonal); the upstream side keeps
  // its bed load (1 - r) L |q| C back from what its continuity gives up.
  const Case cases[] = {
      {0.5f, 10 * 0.5 * 0.2 * 2.0, 10 * 0.5 * 0.2, 10 * 0.5 * (2.0 * 0.8 - 1.0), -5.0},
      {-0.5f, 10 * 0.5 * (1.0 * 0.6 - 2.0), -5.0, 10 * 0.5 * 0.4 * 1.0, 10 * 0.5 * 0.4},
      {0.0f, 0.0, 0.0, 0.0, 0.0},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.q);
    su.fill(0.0f);
    sp.fill(0.0f);
    acoef.fill(1.0f);
    gate_passes(1, c.q);
    STRUCT_SED_CONC(1);
    EXPECT_NEAR(su(w), c.su_w, 1e-5);
    EXPECT_NEAR(sp(w), c.sp_w, 1e-5);
    EXPECT_NEAR(su(e), c.su_e, 1e-5);
    EXPECT_NEAR(sp(e), c.sp_e, 1e-5);
    // The links of both sides to the gate cell are cut, whatever the flow,
    // seen from the sides and from the gate cell.
    EXPECT_EQ(acoef(2, w), 0.0f);
    EXPECT_EQ(acoef(4, e), 0.0f);
    EXPECT_EQ(acoef(4, mid), 0.0f);
    EXPECT_EQ(acoef(2, mid), 0.0f);
    EXPECT_EQ(acoef(1, mid), 1.0f);
    EXPECT_EQ(acoef(3, north(mid)), 1.0f);
  }
  // A closed gate, or one of method 2, adds nothing and keeps the links.
  acoef.fill(1.0f);
  su.fill(0.0f);
  gate_passes(1, 0.5f);
  tg_open(1) = 0;
  STRUCT_SED_CONC(1);
  tg_open(1) = 1;
  tg_meth(1) = 2;
  STRUCT_SED_CONC(1);
  EXPECT_EQ(acoef(2, w), 1.0f);
  EXPECT_EQ(su(e), 0.0f);
}

TEST_F(StructTransport, SedimentThroughACulvertInBothDirections) {
  const int e1 = cell(1, 1), e2 = cell(5, 3);
  using SED_DATA::Ctk;
  using SED_DATA::rsk;
  Ctk(e1, 2) = 3.0f;
  rsk(e1, 2) = 0.7f;
  Ctk(e2, 2) = 1.0f;
  rsk(e2, 2) = 0.5f;
  culvert(e1, e2, 2.0f);
  su.fill(0.0f);
  sp.fill(0.0f);
  STRUCT_SED_CONC(2);
  EXPECT_FLOAT_EQ(sp(e1), 2.0f * 0.3f);
  EXPECT_FLOAT_EQ(su(e1), 2.0f * 0.3f * 3.0f);
  EXPECT_FLOAT_EQ(su(e2), 2.0f * (0.7f * 3.0f - 1.0f));
  EXPECT_FLOAT_EQ(sp(e2), -2.0f);
  su.fill(0.0f);
  sp.fill(0.0f);
  cv_qpass(1) = -2.0f;
  STRUCT_SED_CONC(2);
  EXPECT_FLOAT_EQ(sp(e2), 2.0f * 0.5f);
  EXPECT_FLOAT_EQ(su(e2), 2.0f * 0.5f * 1.0f);
  EXPECT_FLOAT_EQ(su(e1), 2.0f * (0.5f * 1.0f - 3.0f));
  EXPECT_FLOAT_EQ(sp(e1), -2.0f);
  // No flow, no terms; all bed load, nothing passes (the downstream side
  // still takes the flow on its diagonal).
  su.fill(0.0f);
  sp.fill(0.0f);
  cv_qpass(1) = 0.0f;
  STRUCT_SED_CONC(2);
  EXPECT_EQ(sp(e1), 0.0f);
  EXPECT_EQ(sp(e2), 0.0f);
  cv_qpass(1) = 2.0f;
  rsk(e1, 2) = 0.0f;
  STRUCT_SED_CONC(2);
  EXPECT_FLOAT_EQ(su(e2), 2.0f * -1.0f);
  EXPECT_FLOAT_EQ(sp(e2), -2.0f);
  EXPECT_FLOAT_EQ(sp(e1), 2.0f);
  EXPECT_FLOAT_EQ(su(e1), 2.0f * 3.0f);
}

TEST_F(StructTransport, UniformSuspendedSedimentAndSaltPassUnchanged) {
  // The rows are solved for the change of the field, their right sides the
  // imbalance at the present values: a uniform field is left exactly as it
  // is only if every structure term adds exactly nothing to it. An open
  // gate, a through-flow weir and a culvert carry flows.
  one_gate({mid}, 2, 0.6f, 0.6f, 1.0f, -2.0f, 1);
  one_weir({cell(2, 3)}, 1, 0.6f, 0.6f, 1);
  culvert(cell(1, 1), cell(5, 3), 2.0f);
  gate_passes(1, 0.5f);
  weir_passes(1, -0.3f);
  // Sediment, all of it in suspension.
  for (int c = 1; c <= GRID_DATA::ncellsd; ++c) {
    SED_DATA::Ctk(c, 1) = 1.5f;
    SED_DATA::rsk(c, 1) = 1.0f;
  }
  su.fill(0.0f);
  STRUCT_SED_CONC(1);
  for (int c = 1; c <= GRID_DATA::ncells; ++c) EXPECT_EQ(su(c), 0.0f) << "cell " << c;
  // Salt: the inflow's salt at every sweep.
  SAL_DATA::sal.fill(30.0f);
  acoef.fill(1.0f);
  su.fill(0.0f);
  STRUCT_SAL();
  STRUCT_SAL_INFLOW(su);
  for (int c = 1; c <= GRID_DATA::ncells; ++c) EXPECT_EQ(su(c), 0.0f) << "cell " << c;
}

TEST_F(StructTransport, SaltThroughAGateAndACulvert) {
  one_gate({mid}, 2, 0.6f, 0.6f, 1.0f, -2.0f, 1);
  const int w = west(mid), e = east(mid);
  SAL_DATA::sal(w) = 35.0f;
  SAL_DATA::sal(e) = 5.0f;
  gate_passes(1, 0.5f);
  culvert(cell(1, 1), cell(5, 3), -2.0f);
  SAL_DATA::sal(cell(5, 3)) = 20.0f;
  SAL_DATA::sal(cell(1, 1)) = 10.0f;
  STRUCT_SAL();
  su.fill(0.0f);
  STRUCT_SAL_INFLOW(su);
  // Downstream (east) is drawn towards 35 ppt with L q = 5 m^3/s; upstream
  // no term.
  EXPECT_FLOAT_EQ(su(e), 5.0f * (35.0f - 5.0f));
  EXPECT_FLOAT_EQ(sp(e), -5.0f);
  EXPECT_EQ(su(w), 0.0f);
  EXPECT_EQ(sp(w), 0.0f);
  EXPECT_EQ(acoef(2, w), 0.0f);
  EXPECT_EQ(acoef(4, e), 0.0f);
  // The culvert flows from end 2 to end 1.
  EXPECT_FLOAT_EQ(su(cell(1, 1)), 2.0f * (20.0f - 10.0f));
  EXPECT_FLOAT_EQ(sp(cell(1, 1)), -2.0f);
  EXPECT_EQ(sp(cell(5, 3)), 0.0f);
  // The inflow's salt is that of the upstream side as the sweeps leave it,
  // not as the step began: the side the salt leaves gives up that salinity.
  SAL_DATA::sal(w) = 30.0f;
  su.fill(0.0f);
  STRUCT_SAL_INFLOW(su);
  EXPECT_FLOAT_EQ(su(e), 5.0f * (30.0f - 5.0f));
}

TEST_F(StructTransport, SaltThroughAWeirEitherWayAndAtRest) {
  one_weir({mid}, 2, 0.6f, 0.6f, 1);
  const int w = west(mid), e = east(mid), n = north(mid);
  SAL_DATA::sal(w) = 35.0f;
  SAL_DATA::sal(e) = 5.0f;
  struct Case {
    float q;
    double su_w, sp_w, su_e, sp_e;
  };
  // Faces 10 m long: the downstream side is drawn towards the upstream
  // side's salinity with L |q| (on its diagonal); the upstream side gets no
  // term; at rest nothing moves.
  const Case cases[] = {
      {0.5f, 0.0, 0.0, 5.0 * (35.0 - 5.0), -5.0},
      {-0.5f, 5.0 * (5.0 - 35.0), -5.0, 0.0, 0.0},
      {0.0f, 0.0, 0.0, 0.0, 0.0},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.q);
    su.fill(0.0f);
    sp.fill(0.0f);
    acoef.fill(1.0f);
    weir_passes(1, c.q);
    STRUCT_SAL();
    STRUCT_SAL_INFLOW(su);
    EXPECT_NEAR(su(w), c.su_w, 1e-4);
    EXPECT_NEAR(sp(w), c.sp_w, 1e-6);
    EXPECT_NEAR(su(e), c.su_e, 1e-4);
    EXPECT_NEAR(sp(e), c.sp_e, 1e-6);
    // Both sides lose their link to the weir cell, and the weir cell its
    // links to them, whatever the flow; the cells beside it along the crest
    // keep theirs and get nothing.
    EXPECT_EQ(acoef(2, w), 0.0f);
    EXPECT_EQ(acoef(4, e), 0.0f);
    EXPECT_EQ(acoef(4, mid), 0.0f);
    EXPECT_EQ(acoef(2, mid), 0.0f);
    EXPECT_EQ(acoef(1, mid), 1.0f);
    EXPECT_EQ(acoef(3, n), 1.0f);
    EXPECT_EQ(su(n), 0.0f);
    EXPECT_EQ(sp(n), 0.0f);
  }
}

TEST_F(StructTransport, EmptiedWeirCellsKeepTheirConcentrationInTheSolve) {
  // A weir across the channel (column 3 of 5 x 3): its cells are dry, and
  // their only wet neighbours are its two sides. Their dry-cell rows tie them
  // to those sides (coefficient 1); the structure terms cut the links, which
  // leaves their rows empty: held (diagonal 1, nothing on the right side of
  // the rows solved for the change). Solved with a flow through the weir and
  // a concentration varying along the channel, the weir cells keep their
  // value to the last bit, every residual is finite and the sides take the
  // sediment the weir passes.
  SOLVER_DEFAULTS();
  qel::test::install_flow_settings();
  FLOW_DATA::niter(4) = 20;
  SOLVER_DATA::solver_type = 4;
  PREPARE_SOLVER_ARRAYS();
  const int weir[] = {cell(3, 1), cell(3, 2), cell(3, 3)};
  one_weir({weir[0], weir[1], weir[2]}, 2, 0.6f, 0.6f, 1);
  using FLOW_DATA::iwet;
  for (int c = 1; c <= GRID_DATA::ncellsd; ++c) iwet(c) = c <= GRID_DATA::ncells ? 1 : 0;
  for (int c : weir) iwet(c) = 0;
  qel::Array1<float> conc(GRID_DATA::ncellsd), res(GRID_DATA::ncellsd);
  for (int c = 1; c <= GRID_DATA::ncellsd; ++c) {
    SED_DATA::Ctk(c, 1) = conc(c) = 1.0f + 0.1f * static_cast<float>(c);
    SED_DATA::rsk(c, 1) = 1.0f;
  }
  for (int c : weir) SED_DATA::Ctk(c, 1) = conc(c) = 7.0f;
  // Rows as the assembly leaves them: wet cells with their storage and
  // faces to wet active neighbours; dry cells the mean of their wet ones.
  for (int c = 1; c <= GRID_DATA::ncells; ++c) {
    su(c) = 0.0f;
    sp(c) = iwet(c) == 1 ? -100.0f * 2.0f / 60.0f : 0.0f;
    for (int k = 1; k <= 4; ++k) {
      const int nb = GRID_DATA::cell2cell(k, c);
      const bool wet_active = nb <= GRID_DATA::ncells && iwet(nb) == 1;
      acoef(k, c) = iwet(c) == 1 ? (iwet(nb) == 1 ? 0.5f : 0.0f) : (wet_active ? 1.0f : 0.0f);
    }
  }
  for (int j = 1; j <= 3; ++j) weir_passes(j, 0.4f);
  STRUCT_SED_CONC(1);
  for (int c : weir) {
    SCOPED_TRACE(c);
    for (int k = 1; k <= 4; ++k) EXPECT_EQ(acoef(k, c), 0.0f) << "face " << k;
    EXPECT_EQ(sp(c), -1.0f);
    EXPECT_EQ(su(c), 0.0f);
  }
  SOLVE_INCREMENT(acoef, su, sp, res, conc, 4);
  EXPECT_EQ(FLOW_DATA::flow_status, 1);
  for (int c = 1; c <= GRID_DATA::ncells; ++c) {
    EXPECT_TRUE(std::isfinite(res(c))) << c;
    EXPECT_TRUE(std::isfinite(conc(c))) << c;
  }
  for (int c : weir) EXPECT_EQ(conc(c), 7.0f) << c;
}
