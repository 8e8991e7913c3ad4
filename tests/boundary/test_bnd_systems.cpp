// The open-boundary strings in the momentum and pressure-correction systems,
// on a 4 x 3 grid of 100 m cells in still water 5 m deep with every face
// coefficient 1: the increments of acoef, su, sv and sp per kind (the ghost
// velocity of each face form, damped and undamped, inflow and outflow), the
// Dirichlet ghost correction, flux faces dropped, the corrected levels and
// the opposite-face rule of cross-shore strings.
#include <gtest/gtest.h>

#include <cmath>
#include <string>

#include "DER_LIB.h"
#include "bnd_step_fixture.h"
#include "boundary/bnd_forcing.h"
#include "grid/face_interp.h"
#include "numerics/der_settings.h"

using namespace BND_DATA;
using namespace FLOW_DATA;
using qel::test::east;
using qel::test::north;
using qel::test::west;

namespace {

constexpr float depth = 5.0f, visc = 0.5f, width = 100.0f;
constexpr float D = visc * depth;  // visk hk dsxy of a face between square cells

class BoundarySystems : public qel::test::BoundaryStep {
 protected:
  void SetUp() override {
    BoundaryStep::SetUp();
    still_water(4, 3, width, depth, visc);
  }
};

// What a string routine must leave at one boundary cell.
struct Expected {
  float su, sv, sp;  // increments
  float ug, vg;      // ghost velocities
};

}  // namespace

// Per kind, the terms at cell 10 (north row) whose north face carries the
// flux F, with u = 0.3, v = -0.2 in the cell and a ghost half as deep: the
// extrapolated ghost components are 0.6 and -0.4.
TEST_F(BoundarySystems, MomentumTermsPerKind) {
  const int c = 10;
  const float A = width * depth;
  struct Case {
    std::string name;
    float F;
    float damping;
    void (*add)();
    Expected e;
  };
  const float a_in = 2.0f + D, a_out = D;  // upwind coefficients for F = -2 and F = +2
  const Case cases[] = {
      // Water level: the normal ghost velocity from the face flux, the tangential extrapolated.
      {"tidal inflow", -2.0f, 0.0f, [] { BND_ADD_TIDAL(); },
       {0.0f, a_in * (-2.0f / A), -a_in, 0.6f, -2.0f / A}},
      {"multiple level outflow", 2.0f, 0.0f, [] { BND_ADD_MULTI_WSE(); },
       {0.0f, a_out * (2.0f / A), -a_out, 0.6f, 2.0f / A}},
      {"database level", -2.0f, 0.0f, [] { BND_ADD_TDB_WSE(); },
       {0.0f, a_in * (-2.0f / A), -a_in, 0.6f, -2.0f / A}},
      // Single level, damping off: the same; damping on at outflow: still the face flux.
      {"single level", -2.0f, 0.0f, [] { BND_ADD_WSE(); }, {0.0f, a_in * (-2.0f / A), -a_in, 0.6f, -2.0f / A}},
      {"single level damped outflow", 2.0f, 2.5f, [] { BND_ADD_WSE(); },
       {0.0f, a_out * (2.0f / A), -a_out, 0.6f, 2.0f / A}},
      // Level and velocity: the given velocities at inflow, nothing at outflow.
      {"level and velocity inflow", -2.0f, 0.0f, [] { BND_ADD_MULTI_WSEVEL(); },
       {a_in * 0.7f, a_in * -0.9f, -a_in, 0.7f, -0.9f}},
      {"level and velocity outflow", 2.0f, 0.0f, [] { BND_ADD_MULTI_WSEVEL(); }, {0.0f, 0.0f, 0.0f, 0.6f, -0.4f}},
      {"database level and velocity", -2.0f, 0.0f, [] { BND_ADD_TDB_WSEVEL(); },
       {a_in * 0.7f, a_in * -0.9f, -a_in, 0.7f, -0.9f}},
  };
  for (const Case& cs : cases) {
    BND_DEFAULT();
    still_water(4, 3, width, depth, visc);
    bnd_damping = cs.damping;
    cs.add();
    auto fill = [&](auto& r) {
      set_string(r, {c}, north);
      if constexpr (requires { r.ubnd; }) {
        r.ubnd = values({0.7f});
        r.vbnd = values({-0.9f});
      }
    };
    if (n_tide_bnd) fill(tide_bnd(1));
    if (n_mwse_bnd) fill(mwse_bnd(1));
    if (n_tdb_wse_bnd) fill(tdb_wse_bnd(1));
    if (n_wse_bnd) fill(wse_bnd(1));
    if (n_mwsevel_bnd) fill(mwsevel_bnd(1));
    if (n_tdb_wsevel_bnd) fill(tdb_wsevel_bnd(1));
    const int k = qel::test::face_of(c, north), g = GRID_DATA::cell2cell(k, c);
    u(c) = 0.3f;
    v(c) = -0.2f;
    h(g) = depth / 2.0f;
    flux(k, c) = cs.F;
    BND_UV_STRINGS();
    EXPECT_NEAR(su(c), cs.e.su, 1e-6f) << cs.name;
    EXPECT_NEAR(sv(c), cs.e.sv, 1e-6f) << cs.name;
    EXPECT_NEAR(sp(c), cs.e.sp, 1e-6f) << cs.name;
    EXPECT_NEAR(u(g), cs.e.ug, 1e-6f) << cs.name;
    EXPECT_NEAR(v(g), cs.e.vg, 1e-6f) << cs.name;
    EXPECT_EQ(acoef(k, c), 0.0f) << cs.name;
    EXPECT_EQ(acoef(qel::test::face_of(c, west), c), 1.0f) << cs.name;
    EXPECT_EQ(su(c - 1) + sv(c - 1) + sp(c - 1), 0.0f) << cs.name;
  }
}

// Flux strings take the ghost velocities of the flux distribution; an east
// face takes the normal velocity into U, the tangential V sees only the sink.
TEST_F(BoundarySystems, FluxAndEastFaces) {
  BND_ADD_FLUX();
  set_string(flux_bnd(1), {4}, east);
  const int k = qel::test::face_of(4, east), g = GRID_DATA::cell2cell(k, 4);
  u(g) = -0.05f;
  v(g) = 0.02f;
  flux(k, 4) = -1.0f;
  BND_ADD_TIDAL();
  set_string(tide_bnd(1), {8}, east);
  const int k8 = qel::test::face_of(8, east), g8 = GRID_DATA::cell2cell(k8, 8);
  flux(k8, 8) = 3.0f;
  v(8) = 0.4f;
  BND_UV_STRINGS();
  EXPECT_NEAR(su(4), (1.0f + D) * -0.05f, 1e-7f);
  EXPECT_NEAR(sv(4), (1.0f + D) * 0.02f, 1e-7f);
  EXPECT_NEAR(sp(4), -(1.0f + D), 1e-6f);
  EXPECT_NEAR(u(g8), 3.0f / (width * depth), 1e-7f);
  EXPECT_NEAR(v(g8), 0.4f, 1e-6f);
  EXPECT_NEAR(su(8), D * 3.0f / (width * depth), 1e-7f);
  EXPECT_EQ(sv(8), 0.0f);
  EXPECT_NEAR(sp(8), -D, 1e-6f);
}

// Damping on, inflow: the ghost takes the damped balance velocity of the
// inner cell, here the surface slope against friction plus damping:
// Vy = h (-dpy) / (cfrict uv + damping).
TEST_F(BoundarySystems, DampedBalanceVelocityAtInflow) {
  FACE_WEIGHTS();
  DER_DEFAULTS();
  DER_INIT();
  BND_ADD_WSE();
  set_string(wse_bnd(1), {10}, north);
  BND_ADD_WSE();
  set_string(wse_bnd(2), {8}, east);
  bnd_damping = 2.5f;
  uv.fill(0.5f);
  dpy(10) = -0.01f;
  dpx(8) = 0.02f;
  const int k = qel::test::face_of(10, north), g = GRID_DATA::cell2cell(k, 10);
  const int k8 = qel::test::face_of(8, east), g8 = GRID_DATA::cell2cell(k8, 8);
  flux(k, 10) = -1.0f;
  flux(k8, 8) = -1.0f;
  BND_UV_STRINGS();
  const float vy = depth * 0.01f / (0.003f * 0.5f + 2.5f);
  const float vx = depth * -0.02f / (0.003f * 0.5f + 2.5f);
  EXPECT_NEAR(v(g), vy, 1e-7f);
  EXPECT_NEAR(sv(10), (1.0f + D) * vy, 1e-7f);
  EXPECT_NEAR(u(g8), vx, 1e-7f);
  EXPECT_NEAR(su(8), (1.0f + D) * vx, 1e-7f);
}

// The level of a water-level string is fixed through the ghost correction:
// pp(g) = 9.81 level - p(g), moved into the source with the face coefficient.
TEST_F(BoundarySystems, PressureCorrectionStrings) {
  BND_ADD_WSE();
  wse_bnd_rec& w = wse_bnd(1);
  set_string(w, {9, 10, 11, 12}, north);
  w.wind_corr = false;
  w.wse = values({0.5f, 0.5f, 0.5f, 0.6f});
  BND_ADD_FLUX();
  set_string(flux_bnd(1), {1, 5}, west);
  for (int c : {9, 10, 11, 12}) {
    const int k = qel::test::face_of(c, north);
    acoef(k, c) = 0.8f;
    p(GRID_DATA::cell2cell(k, c)) = 9.81f * 0.2f;
  }
  BND_PP_STRINGS();
  const int g12 = ghost(w, 4);
  EXPECT_NEAR(pp(g12), 9.81f * 0.4f, 1e-5f);
  EXPECT_NEAR(su(12), 0.8f * 9.81f * 0.4f, 1e-5f);
  EXPECT_NEAR(sp(12), -0.8f, 1e-6f);
  EXPECT_EQ(acoef(w.faces(4), 12), 0.0f);
  // Flux faces drop out, with no source or sink.
  EXPECT_EQ(acoef(flux_bnd(1).faces(2), 5), 0.0f);
  EXPECT_EQ(su(5), 0.0f);
  EXPECT_EQ(sp(5), 0.0f);
  EXPECT_EQ(acoef(qel::test::face_of(5, east), 5), 1.0f);
}

// With the correction on, the ghosts follow wse_corr: a wind stress along x
// raises the level eastward from the reference cell; off, wse.
TEST_F(BoundarySystems, CorrectedLevelsFixTheGhosts) {
  BND_ADD_TIDAL();
  tide_bnd_rec& t = tide_bnd(1);
  set_string(t, {9, 10, 11, 12}, north);
  t.wse = values({0.5f, 0.5f, 0.5f, 0.5f});
  t.wse_corr = zeros(4);
  MET_DATA::wind_curve_on = true;
  MET_DATA::tauwind_curve_x = 1.0e-4f;
  BND_PP_STRINGS();
  // Reference position 2 (cell 10); one cell east: +tau dx / (9.81 h).
  const float rise = 1.0e-4f * width / (9.81f * depth);
  EXPECT_NEAR(t.wse_corr(2), 0.5f, 1e-7f);
  EXPECT_NEAR(t.wse_corr(4), 0.5f + 2.0f * rise, 1e-7f);
  EXPECT_NEAR(pp(ghost(t, 1)), 9.81f * (0.5f - rise), 1e-5f);
  t.wind_corr = false;
  t.wse_corr.fill(-7.0f);
  acoef.fill(1.0f);
  BND_PP_STRINGS();
  EXPECT_NEAR(pp(ghost(t, 1)), 9.81f * 0.5f, 1e-5f);
  EXPECT_EQ(t.wse_corr(1), -7.0f);
}

// Cross-shore strings fix the level only at outflow, moving the coefficient
// of the opposite face: outflow through the east face moves that of the west.
TEST_F(BoundarySystems, CrossShoreOppositeFace) {
  BND_ADD_CROSS_SHORE();
  cs_bnd_rec& r = cs_bnd(1);
  set_string(r, {4, 8}, east);
  r.wse = zeros(2);
  r.cs_aux1 = zeros(2);
  r.cs_aux2 = zeros(2);
  acoef(qel::test::face_of(4, west), 4) = 0.7f;
  acoef(qel::test::face_of(8, west), 8) = 0.7f;
  r.flux0 = zeros(2);
  r.tie_coef = zeros(2);
  r.solved_flux = zeros(2);
  flux(r.faces(1), 4) = 1.0f;   // outflow
  flux(r.faces(2), 8) = -1.0f;  // inflow
  BND_CROSS_SHORE_BRANCH();     // the branches of the step
  p(ghost(r, 1)) = 0.5f;
  BND_PP_STRINGS();
  // Levels from the first cell's (0) with no forcing: 0 along the string.
  EXPECT_EQ(r.wse(2), 0.0f);
  EXPECT_NEAR(pp(ghost(r, 1)), -0.5f, 1e-7f);
  EXPECT_NEAR(su(4), -0.5f * 0.7f, 1e-7f);
  EXPECT_NEAR(sp(4), -0.7f, 1e-7f);
  EXPECT_EQ(acoef(r.faces(1), 4), 0.0f);
  EXPECT_EQ(su(8), 0.0f);
  EXPECT_EQ(sp(8), 0.0f);
  EXPECT_EQ(acoef(r.faces(2), 8), 0.0f);
  EXPECT_EQ(acoef(qel::test::face_of(8, west), 8), 0.7f);
}

// A cross-shore cell keeps the branch its face flux had at the start of the
// step, though the flux changes sign in a later outer iteration: cell 4
// started at outflow and stays tied to the string level (and extrapolated in
// the momentum systems), cell 8 started at inflow and stays free of the tie
// (and takes the string's velocity).
TEST_F(BoundarySystems, CrossShoreBranchHoldsForTheStep) {
  BND_ADD_CROSS_SHORE();
  cs_bnd_rec& r = cs_bnd(1);
  set_string(r, {4, 8}, east);
  for (auto* a : {&r.wse, &r.cs_aux1, &r.cs_aux2, &r.flux0, &r.tie_coef, &r.solved_flux}) *a = zeros(2);
  flux(r.faces(1), 4) = 1.0f;
  flux(r.faces(2), 8) = -1.0f;
  BND_CROSS_SHORE_BRANCH();
  // A later iteration: both fluxes near zero, of the other sign.
  flux(r.faces(1), 4) = -1.0e-3f;
  flux(r.faces(2), 8) = 1.0e-3f;
  acoef(qel::test::face_of(4, west), 4) = 0.7f;
  acoef(qel::test::face_of(8, west), 8) = 0.7f;
  BND_PP_STRINGS();
  EXPECT_NEAR(sp(4), -0.7f, 1e-7f);
  EXPECT_EQ(r.tie_coef(1), 0.7f);
  EXPECT_EQ(sp(8), 0.0f);
  EXPECT_EQ(r.tie_coef(2), 0.0f);

  acoef.fill(1.0f);
  FRIC_DATA::cfrict.fill(1.0f);
  BND_UV_CROSS_SHORE();
  EXPECT_EQ(spu(4), 0.0f);
  EXPECT_NEAR(spu(8), -D, 1e-6f);  // the upwind coefficient of the flux as it is now
}

// Cross-shore strings in the momentum systems: at inflow the velocity through
// the string enters its own component's sink (spu here), at outflow the ghost
// extrapolates; a dry boundary cell is left alone.
TEST_F(BoundarySystems, CrossShoreMomentum) {
  BND_ADD_CROSS_SHORE();
  cs_bnd_rec& r = cs_bnd(1);
  set_string(r, {4, 8, 12}, east);
  r.wse = zeros(3);
  r.cs_aux1 = zeros(3);
  r.cs_aux2 = zeros(3);
  flux(r.faces(1), 4) = -1.0f;
  flux(r.faces(2), 8) = 1.0f;
  flux(r.faces(3), 12) = -1.0f;
  r.flux0 = zeros(3);
  BND_CROSS_SHORE_BRANCH();
  iwet(12) = 0;
  u(8) = 0.2f;
  FRIC_DATA::cfrict.fill(1.0f);
  BND_UV_CROSS_SHORE();
  // No forcing: the velocity through the string stays 0.
  EXPECT_EQ(r.cs_aux1(1), 0.0f);
  EXPECT_EQ(u(ghost(r, 1)), 0.0f);
  EXPECT_EQ(su(4), 0.0f);
  EXPECT_NEAR(spu(4), -(1.0f + D), 1e-6f);
  EXPECT_EQ(spv(4), 0.0f);
  EXPECT_NEAR(u(ghost(r, 2)), 0.2f, 1e-7f);
  EXPECT_EQ(spu(8), 0.0f);
  EXPECT_EQ(acoef(r.faces(3), 12), 1.0f);
}
