// The U and V momentum systems: the step-constant terms and the terms of the
// iterate, checked against values worked out by hand for cell 1 of the 3 x 2
// Cartesian fixture (10 x 10 m, bed -1 m, level 0.5 m, so h = 1.5 m).
#include <gtest/gtest.h>

#include <functional>
#include <string>

#include "FLOW_DATA.h"
#include "FRIC_DATA.h"
#include "GRID_DATA.h"
#include "MET_DATA.h"
#include "STEER_DATA.h"
#include "WAVE_FIELD_DATA.h"
#include "flow/momentum.h"
#include "support/flow_step_fixture.h"
#include "support/grid_fixtures.h"

using namespace FLOW_DATA;

namespace {

// The face of cell i toward cell nb.
int face_toward(int i, int nb) {
  for (int k = 1; k <= GRID_DATA::ncface(i); ++k)
    if (GRID_DATA::cell2cell(k, i) == nb) return k;
  return 0;
}

void put_flux(int i, int nb, float F) {
  const int k = face_toward(i, nb);
  flux(k, i) = F;
  flux(GRID_DATA::face_back(k, i), nb) = -F;
}

void fresh_met() {
  using namespace MET_DATA;
  wind_curve_on = pres_curve_on = windpres_field_on = pres_field_on = metsta_on = wind_lagrangian = false;
  wind_curve_u = wind_curve_v = tauwind_curve_x = tauwind_curve_y = 0.0f;
}

class MomentumTest : public ::testing::Test {
 protected:
  void SetUp() override {
    qel::test::grid_cart_all_active();
    qel::test::closed_domain(0.5f, 60.0f);
    fresh_met();
    const int nd = GRID_DATA::ncellsd;
    for (auto* a : {&WAVE_FIELD_DATA::wavestrx, &WAVE_FIELD_DATA::wavestry, &MET_DATA::wind_u, &MET_DATA::wind_v,
                    &MET_DATA::tauwindx, &MET_DATA::tauwindy, &MET_DATA::wind_coef, &MET_DATA::dpatmx,
                    &MET_DATA::dpatmy})
      a->allocate(nd);
    // Cell 1: u = 0.2, v = 0.1 m/s now and before; a pressure gradient of
    // 0.01 and -0.02 m/s^2; f = 1e-4 1/s.
    u(1) = 0.2f;
    v(1) = 0.1f;
    dpx(1) = 0.01f;
    dpy(1) = -0.02f;
    fcor.fill(1e-4f);
    qel::test::keep_as_previous();
    put_flux(1, 2, 0.3f);   // out through the east face
    put_flux(1, 4, -0.2f);  // in through the north face
  }
  void TearDown() override {
    fresh_met();
    STEER_DATA::run_mode = 3;
    wave_flux_on = false;
  }
};

}  // namespace

TEST_F(MomentumTest, TermsOfAStepAndAnIterate) {
  ASSERT_FLOAT_EQ(h(1), 1.5f);
  ASSERT_FLOAT_EQ(GRID_DATA::areap(1), 100.0f);
  FLOW_SRCSNK_STATIC();
  // Time derivative: A h1 u1 / dt and the storage factor of the correction equation.
  EXPECT_FLOAT_EQ(su0(1), 0.5f);
  EXPECT_FLOAT_EQ(sv0(1), 0.25f);
  EXPECT_FLOAT_EQ(spuv0(1), -2.5f);
  EXPECT_FLOAT_EQ(spp0(1), -100.0f / (9.81f * 60.0f));
  EXPECT_FLOAT_EQ(sup0(1), 100.0f * 9.81f * 0.5f / (9.81f * 60.0f));

  COEFFSOURCESINK_UV(CONV_UPWIND);
  // The Coriolis force turns the velocity the faces carry: u within the
  // range of the faces' normal velocities along x, [0, 0.3 / (1.8333 x 10)]
  // (the east face's outflow over its depth and length), v within
  // [-0.2 / (3 x 10), 0] (the north face's inflow); u = 0.2 and v = 0.1
  // lie outside, so the force takes u = 0.016364 and v = 0.
  // (v f - dp/dx) h A + su0 = (0 - 0.01) 150 + 0.5.
  EXPECT_NEAR(su(1), -1.0f, 1e-5f);
  // (-u f - dp/dy) h A + sv0 = (-1.6364e-6 + 0.02) 150 + 0.25.
  EXPECT_NEAR(sv(1), 3.2497546f, 1e-5f);
  // -A h1/dt - Cd uelwc A = -2.5 - 0.0025 0.1 100.
  EXPECT_FLOAT_EQ(FRIC_DATA::fric_sink(1), 0.025f);
  EXPECT_FLOAT_EQ(sp(1), -2.525f);
  // East face: hk = 0.5 + 4/3 (bed interpolated 1/3 of the way to -2 m),
  // ds/dn = 10/15: D = 0.1 x 1.8333 x 0.6667, outflow adds nothing.
  EXPECT_NEAR(acoef(face_toward(1, 2), 1), 0.1222222f, 1e-6f);
  // North face: hk = 3, ds/dn = 1: D = 0.3, plus the inflow 0.2.
  EXPECT_NEAR(acoef(face_toward(1, 4), 1), 0.5f, 1e-6f);

  // Advection off keeps the diffusion alone.
  COEFFSOURCESINK_UV(CONV_NONE);
  EXPECT_NEAR(acoef(face_toward(1, 2), 1), 0.1222222f, 1e-6f);
  EXPECT_NEAR(acoef(face_toward(1, 4), 1), 0.3f, 1e-6f);

  // Faces that carry the cell's velocity (0.25 m/s out through the east
  // face, 0.12 m/s out through the north face): the force turns u and v.
  put_flux(1, 2, 0.25f * (0.5f + 4.0f / 3.0f) * 10.0f);
  put_flux(1, 4, 0.12f * 3.0f * 10.0f);
  COEFFSOURCESINK_UV(CONV_UPWIND);
  // (v f - dp/dx) h A + su0 = (1e-5 - 0.01) 150 + 0.5.
  EXPECT_NEAR(su(1), -0.9985f, 1e-5f);
  // (-u f - dp/dy) h A + sv0 = (-2e-5 + 0.02) 150 + 0.25.
  EXPECT_NEAR(sv(1), 3.247f, 1e-5f);
}

TEST_F(MomentumTest, ThreeLevelTimeTerms) {
  // w = 1: tcoef2 = 2, tcoef3 = 0.5, with the level two steps back at 0.4 m
  // (h2 = 1.4 m) and u2 = 0.1 m/s.
  tscheme = 2;
  tcoef1 = 1.5f;
  tcoef2 = 2.0f;
  tcoef3 = 0.5f;
  for (auto* a : {&u2, &v2, &p2, &h2}) a->allocate(GRID_DATA::ncellsd);
  p2(1) = 9.81f * 0.4f;
  h2(1) = 1.4f;
  u2(1) = 0.1f;
  FLOW_SRCSNK_STATIC();
  // A (2 p1 - 0.5 p2)/(9.81 dt) = 100 (1.0 - 0.2)/60.
  EXPECT_NEAR(sup0(1), 100.0f * 0.8f / 60.0f, 1e-5f);
  // -A (2 h1 - 0.5 h2)/dt = -100 x 2.3/60.
  EXPECT_NEAR(spuv0(1), -100.0f * 2.3f / 60.0f, 1e-5f);
  // A (2 h1 u1 - 0.5 h2 u2)/dt = 100 (0.6 - 0.07)/60.
  EXPECT_NEAR(su0(1), 100.0f * 0.53f / 60.0f, 1e-5f);
}

TEST_F(MomentumTest, ForcingByRunModeAndMeteorology) {
  WAVE_FIELD_DATA::wavestrx.fill(0.01f);
  WAVE_FIELD_DATA::wavestry.fill(-0.02f);
  us.fill(0.05f);
  vs.fill(0.02f);
  MET_DATA::wind_coef.fill(0.3f);
  MET_DATA::tauwindx.fill(0.004f);
  MET_DATA::tauwindy.fill(0.002f);
  MET_DATA::wind_u.fill(6.0f);
  MET_DATA::wind_v.fill(-3.0f);
  MET_DATA::dpatmx.fill(0.001f);
  MET_DATA::dpatmy.fill(-0.002f);

  // The terms without any forcing, for reference.
  FLOW_SRCSNK_STATIC();
  COEFFSOURCESINK_UV(CONV_UPWIND);
  const float su_plain = su(1), sv_plain = sv(1), sp_plain = sp(1);

  struct Case {
    std::string what;
    std::function<void()> set;
    float dsu, dsv, dsp;  // change of su, sv, sp in cell 1 (A = 100, h = 1.5)
  };
  const float rho = 1025.0f;
  const Case cases[] = {
      // Waves act only in a coupled run: radiation stress A wavestr, and
      // friction on the Eulerian part: + us fric_sink (fric_sink = 0.025).
      {"no waves in a flow-only run", [] { wave_flux_on = true; }, 0, 0, 0},
      {"wave forcing", [] { STEER_DATA::run_mode = 3; }, 1.0f, -2.0f, 0},
      {"wave forcing and mass flux",
       [] {
         STEER_DATA::run_mode = 4;
         wave_flux_on = true;
       },
       1.0f + 0.05f * 0.025f, -2.0f + 0.02f * 0.025f, 0},
      // The curve's stress in the Eulerian frame: A tau.
      {"curve stress",
       [] {
         MET_DATA::wind_curve_on = true;
         MET_DATA::tauwind_curve_x = 0.001f;
         MET_DATA::tauwind_curve_y = -0.003f;
       },
       0.1f, -0.3f, 0},
      {"field stress", [] { MET_DATA::windpres_field_on = true; }, 0.4f, 0.2f, 0},
      // Lagrangian frame: no stress in the static terms; wind_coef (W + Us)
      // in the sources and wind_coef in the sink.
      {"Lagrangian curve wind",
       [] {
         MET_DATA::wind_curve_on = true;
         MET_DATA::wind_lagrangian = true;
         MET_DATA::tauwind_curve_x = 0.001f;
         MET_DATA::wind_curve_u = 5.0f;
         MET_DATA::wind_curve_v = 1.0f;
       },
       0.3f * 5.05f, 0.3f * 1.02f, -0.3f},
      {"Lagrangian field wind",
       [] {
         MET_DATA::windpres_field_on = true;
         MET_DATA::wind_lagrangian = true;
       },
       0.3f * 6.05f, 0.3f * -2.98f, -0.3f},
      // A pressure curve alone has no gradient; a field has: - dpatm h A / rho.
      {"pressure curve", [] { MET_DATA::pres_curve_on = true; }, 0, 0, 0},
      {"pressure field", [] { MET_DATA::pres_field_on = true; }, -0.001f * 150.0f / rho,
       0.002f * 150.0f / rho, 0},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    fresh_met();
    STEER_DATA::run_mode = 2;
    wave_flux_on = false;
    rho_water = rho;
    c.set();
    FLOW_SRCSNK_STATIC();
    COEFFSOURCESINK_UV(CONV_UPWIND);
    EXPECT_NEAR(su(1) - su_plain, c.dsu, 2e-5f);
    EXPECT_NEAR(sv(1) - sv_plain, c.dsv, 2e-5f);
    EXPECT_NEAR(sp(1) - sp_plain, c.dsp, 2e-6f);
  }
}
