// The wind and wave correction of prescribed levels and the forcing it
// integrates; cross-shore strings (sweep counts, the relaxed balance, dry
// strings, the level along them and their orientation); and the alternative
// pressure boundaries no step calls.
#include <gtest/gtest.h>

#include <cmath>

#include "WAVE_FIELD_DATA.h"
#include "bnd_step_fixture.h"
#include "boundary/bnd_forcing.h"

using namespace BND_DATA;
using namespace FLOW_DATA;
using qel::test::east;
using qel::test::north;
using qel::test::south;

namespace {

constexpr float width = 100.0f, depth = 4.0f;

class LevelCorrection : public qel::test::BoundaryStep {
 protected:
  void SetUp() override {
    BoundaryStep::SetUp();
    still_water(5, 4, width, depth);
  }
};

qel::Array1<int> list(const std::vector<int>& v) {
  qel::Array1<int> a(static_cast<int>(v.size()));
  for (size_t k = 0; k < v.size(); ++k) a(static_cast<int>(k) + 1) = v[k];
  return a;
}

}  // namespace

// A constant wind stress along x on a string along the north side: the level
// changes by tau dx / (9.81 h) from cell to cell, rising eastward whichever
// way the string is ordered; the reference cell keeps its level.
TEST_F(LevelCorrection, ConstantStressAlongAString) {
  MET_DATA::wind_curve_on = true;
  MET_DATA::tauwind_curve_x = 2.0e-4f;
  const float rise = 2.0e-4f * width / (9.81f * depth);
  const qel::Array1<float> wse = values({0.1f, 0.2f, 0.3f, 0.4f, 0.5f});
  for (const std::vector<int>& order : {std::vector<int>{16, 17, 18, 19, 20}, std::vector<int>{20, 19, 18, 17, 16}}) {
    qel::Array1<int> cells = list(order), faces(5);
    for (int k = 1; k <= 5; ++k) faces(k) = qel::test::face_of(cells(k), north);
    qel::Array1<float> corr = zeros(5);
    BND_WSE_CORRECTION(5, cells, faces, wse, corr);
    // Reference position 2.
    EXPECT_EQ(corr(2), wse(2));
    for (int k = 1; k <= 5; ++k) {
      const float east_of_ref = static_cast<float>(cells(k) - cells(2));
      EXPECT_NEAR(corr(k) - wse(k), east_of_ref * rise, 1e-7f) << k;
    }
  }
  // Without any forcing the levels stay; a single cell stays too.
  MET_DATA::wind_curve_on = false;
  qel::Array1<int> cells = list({16, 17, 18}), faces(3);
  for (int k = 1; k <= 3; ++k) faces(k) = qel::test::face_of(cells(k), north);
  qel::Array1<float> corr = zeros(3);
  BND_WSE_CORRECTION(3, cells, faces, wse, corr);
  for (int k = 1; k <= 3; ++k) EXPECT_EQ(corr(k), wse(k));
  MET_DATA::wind_curve_on = true;
  BND_WSE_CORRECTION(1, cells, faces, wse, corr);
  EXPECT_EQ(corr(1), wse(1));
}

// The forcing terms: waves only in coupled runs; the Lagrangian wind of the
// curve and of the field both; the pressure gradient over the column per
// unit density.
TEST_F(LevelCorrection, ForcingTerms) {
  using namespace MET_DATA;
  const int n = GRID_DATA::ncellsd, c = 7;
  WAVE_FIELD_DATA::wavestrx.allocate(n);
  WAVE_FIELD_DATA::wavestrx.fill(0.003f);
  EXPECT_EQ(BND_FORCE_X(c), 0.0f);
  STEER_DATA::run_mode = 4;
  EXPECT_NEAR(BND_FORCE_X(c), 0.003f, 1e-9f);
  STEER_DATA::run_mode = 2;
  for (auto* a : {&wind_u, &wind_v, &wind_coef, &dpatmx, &dpatmy, &tauwindx, &tauwindy}) a->allocate(n);
  wind_u.fill(8.0f);
  wind_coef.fill(0.02f * GRID_DATA::areap(c));
  u(c) = 0.5f;
  us(c) = 0.1f;
  wind_curve_u = 6.0f;
  wind_lagrangian = true;
  wind_curve_on = windpres_field_on = true;
  EXPECT_NEAR(BND_FORCE_X(c), 0.02f * ((6.0f - 0.4f) + (8.0f - 0.4f)), 1e-6f);
  wind_curve_on = windpres_field_on = wind_lagrangian = false;
  pres_field_on = true;
  dpatmy.fill(0.01f);
  EXPECT_NEAR(BND_FORCE_Y(c), -0.01f * depth / rho_water, 1e-9f);
}

// Sweeps: 29, 26, 21, 14 and 5 in outer iterations 1 to 5. Without mixing or
// forcing each sweep halves the velocity, so 2^30 becomes 2^(30 - K).
TEST_F(LevelCorrection, CrossShoreSweepCounts) {
  BND_ADD_CROSS_SHORE();
  cs_bnd_rec& r = cs_bnd(1);
  set_string(r, {5, 10, 15, 20}, east);
  r.cs_aux1 = zeros(4);
  r.cs_aux2 = values({1, 1, 1, 1});
  FRIC_DATA::cfrict.fill(1.0f);
  const int sweeps[] = {29, 26, 21, 14, 5, 5};
  for (int it = 1; it <= 6; ++it) {
    iter = it;
    r.cs_aux1.fill(1073741824.0f);
    BND_CROSS_SHORE_VEL();
    EXPECT_EQ(r.cs_aux1(3), std::ldexp(1.0f, 30 - sweeps[it - 1])) << it;
    EXPECT_EQ(r.cs_aux2(1), 0.0f);  // the other component is held at 0
  }
}

// With no mixing, forcing S and friction N the relaxed sweeps approach S / N
// by halving the distance: from 0, five sweeps give (31/32) S / N. A dry
// string gives 0.
TEST_F(LevelCorrection, CrossShoreBalance) {
  BND_ADD_CROSS_SHORE();
  cs_bnd_rec& r = cs_bnd(1);
  set_string(r, {1, 2, 3, 4, 5}, south);  // along x: the y velocity through it
  r.cs_aux1 = zeros(5);
  r.cs_aux2 = zeros(5);
  MET_DATA::wind_curve_on = true;
  MET_DATA::tauwind_curve_y = 0.002f;
  FRIC_DATA::cfrict.fill(0.004f);
  iter = 5;
  BND_CROSS_SHORE_VEL();
  for (int k = 1; k <= 5; ++k) EXPECT_NEAR(r.cs_aux2(k), 31.0f / 32.0f * 0.002f / 0.004f, 1e-6f) << k;
  iwet.fill(0);
  BND_CROSS_SHORE_VEL();
  for (int k = 1; k <= 5; ++k) EXPECT_EQ(r.cs_aux2(k), 0.0f);
}

// The level along a string from its first cell: with uniform forcing F along
// x it rises F dx / (9.81 h) per cell; the middle cell's face decides the axis.
TEST_F(LevelCorrection, CrossShoreLevel) {
  BND_ADD_CROSS_SHORE();
  cs_bnd_rec& r = cs_bnd(1);
  set_string(r, {1, 2, 3, 4, 5}, south);
  r.wse = zeros(5);
  MET_DATA::wind_curve_on = true;
  MET_DATA::tauwind_curve_x = 3.0e-4f;
  MET_DATA::tauwind_curve_y = 5.0e-4f;
  p(1) = 9.81f * 0.2f;
  BND_CROSS_SHORE_WSE();
  for (int k = 1; k <= 5; ++k)
    EXPECT_NEAR(r.wse(k), 0.2f + (k - 1) * 3.0e-4f * width / (9.81f * depth), 1e-6f) << k;
  // A string along y integrates the y forcing.
  set_string(r, {5, 10, 15}, east);
  p(5) = 0.0f;
  BND_CROSS_SHORE_WSE();
  EXPECT_NEAR(r.wse(3), 2.0f * 5.0e-4f * width / (9.81f * depth), 1e-6f);
}

// The routines no step calls: the level-step terms, the pressure form of the
// Dirichlet condition and the ghost state of a water-level string.
TEST_F(LevelCorrection, AlternativeForms) {
  EXPECT_EQ(BND_DWSE_X(7, 7), 0.0f);
  EXPECT_EQ(BND_DWSE_Y(7, 8), 0.0f);  // no forcing
  MET_DATA::wind_curve_on = true;
  MET_DATA::tauwind_curve_x = 1.0e-4f;
  EXPECT_NEAR(BND_DWSE_X(8, 7), 1.0e-4f * width / (9.81f * depth), 1e-8f);

  BND_ADD_WSE();
  wse_bnd_rec& w = wse_bnd(1);
  set_string(w, {16, 17}, north);
  w.wind_corr = false;
  w.wse = values({1.0f, 1.0f});
  BND_ADD_FLUX();
  set_string(flux_bnd(1), {1}, south);
  acoef.fill(0.5f);
  BOUND_P();
  EXPECT_NEAR(p(ghost(w, 1)), 9.81f, 1e-6f);
  EXPECT_NEAR(su(16), 9.81f * 0.5f, 1e-6f);
  EXPECT_NEAR(sp(16), -0.5f, 1e-7f);
  EXPECT_EQ(acoef(w.faces(1), 16), 0.0f);
  EXPECT_EQ(acoef(flux_bnd(1).faces(1), 1), 0.0f);

  // Ghost state: the level, its pressure and depth, and the face-flux velocity.
  const int g = ghost(w, 2);
  flux(w.faces(2), 17) = 0.0f;
  u(g) = v(g) = 3.0f;
  w.wse(2) = 0.4f;
  h(1) = 2.5f;
  BND_GHOST_STATE();
  EXPECT_EQ(eta(g), 0.4f);
  EXPECT_NEAR(p(g), 9.81f * 0.4f, 1e-6f);
  EXPECT_NEAR(h(g), 0.4f - GRID_DATA::zb(g), 1e-6f);
  EXPECT_EQ(u(g), 0.0f);
  EXPECT_EQ(v(g), 0.0f);
  EXPECT_EQ(h(ghost(flux_bnd(1), 1)), 2.5f);
  flux(w.faces(2), 17) = 2.0f;
  BND_GHOST_WSE(2, w.cells, w.faces, w.wse);
  EXPECT_NEAR(v(g), 2.0f / (width * depth), 1e-8f);
}
