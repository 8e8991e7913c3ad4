// The quasi-3D settings (defaults, cards, set-up, summary), the surface
// stress and vertical eddy viscosity, and the point profile of a cell.
#include <gtest/gtest.h>

#include <cmath>
#include <functional>
#include <string>
#include <vector>

#include "FLOW_DATA.h"
#include "FRIC_DATA.h"
#include "GRID_DATA.h"
#include "MET_DATA.h"
#include "Q3D_DATA.h"
#include "ROLLER_DATA.h"
#include "SED_DATA.h"
#include "STEER_DATA.h"
#include "WAVE_FIELD_DATA.h"
#include "base/platform.h"
#include "flow/flow_fixture.h"
#include "flow/friction.h"
#include "flow/q3d.h"
#include "support/card_fixtures.h"
#include "support/run_helpers.h"

using namespace Q3D_DATA;

namespace {

// The settings as a run has them: never assigned, all zero.
void zero_settings() {
  q3d_on = q3d_to_flow = wavecur_on = layers_on = false;
  wavecur_factor = visv_base = visv_cel = visv_shear = visv_surf = visv_slope_base = visv_slope_coef = 0.0f;
  eff_vel_method = prof_stream = prof_trans = prof_surf = nvgrid = nlayers = 0;
  // Freed too, because Q3D_INIT keeps heights that are already allocated; a leftover sig_lay would
  // decide the layers of a later set-up.
  sig_lay.deallocate();
}

// Offers one line to Q3D_CARD and returns whether the module took it. The NEXT_CARD line behind it
// lets a caller check afterwards how far the card read.
bool offer(const std::string& line) { return qel::test::offer_first_card(line + "\nNEXT_CARD 1\n", Q3D_CARD); }

// Settings live in the globals of Q3D_DATA, so each test starts from Q3D_DEFAULTS and ends by
// zeroing them. The card unit stays open after offer, for next_card_word to read on, and is closed
// in TearDown.
class Q3dSettings : public ::testing::Test {
 protected:
  void SetUp() override { Q3D_DEFAULTS(); }
  void TearDown() override {
    qel::card_unit().close();
    zero_settings();
  }
  qel::test::DiagFileScope diag;
  qel::ConsoleCapture console;
};

}  // namespace

TEST_F(Q3dSettings, Defaults) {
  // SetUp has already assigned the defaults. Zeroing first means that the non-zero values expected
  // below must come from the call that follows.
  zero_settings();
  Q3D_DEFAULTS();
  EXPECT_FALSE(q3d_on);
  EXPECT_TRUE(q3d_to_flow);
  EXPECT_FALSE(wavecur_on);
  EXPECT_EQ(wavecur_factor, 0.5f);
  EXPECT_EQ(eff_vel_method, 1);
  EXPECT_EQ(prof_stream, 1);
  EXPECT_EQ(prof_trans, 0);
  EXPECT_EQ(prof_surf, 0);
  EXPECT_EQ(visv_base, 1.0e-4f);
  EXPECT_EQ(visv_cel, 0.0f);
  EXPECT_EQ(visv_shear, 0.067f);
  EXPECT_EQ(visv_surf, 0.5f);
  EXPECT_EQ(visv_slope_base, 0.05f);
  EXPECT_EQ(visv_slope_coef, 0.0085f);
  EXPECT_EQ(nvgrid, 50);
  EXPECT_FALSE(layers_on);
  EXPECT_EQ(nlayers, 3);
}

// Each case starts from the defaults, offers one card, checks the setting and then checks the read
// position. Aliases of one setting have a case of their own, so a name dropped from the module
// shows up by itself.
TEST_F(Q3dSettings, CardsClampAndMatchNames) {
  struct Case {
    std::string line;
    std::function<void()> check;
  };
  // Out-of-range values are clamped, not refused: 3 grid points become 5, 500 become 100, and a
  // base viscosity of 0 becomes 1e-6. The surface factor has no lower limit, so -0.1 is kept. An
  // unknown profile name still counts as a card taken and leaves the default in place.
  const std::vector<Case> cases = {
      {"QUASI3D_MODE ON", [] { EXPECT_TRUE(q3d_on); }},
      {"Q3D_MODE ON", [] { EXPECT_TRUE(q3d_on); }},
      {"QUASI3D_TO_FLOW OFF", [] { EXPECT_FALSE(q3d_to_flow); }},
      {"QUASI3D_WAVE_CURRENT ON", [] { EXPECT_TRUE(wavecur_on); }},
      {"QUASI3D_WAVE_CURRENT_INTERACTION ON", [] { EXPECT_TRUE(wavecur_on); }},
      {"WAVE_CUR_DEV_INTER ON", [] { EXPECT_TRUE(wavecur_on); }},
      {"WAVE_CUR_DEV_INTER_FACTOR 0.3", [] {
         // A positive factor also switches the interaction on, with no separate card needed.
         EXPECT_TRUE(wavecur_on);
         EXPECT_EQ(wavecur_factor, 0.3f);
       }},
      {"WAVE_CUR_DEV_INTER_FACTOR 0", [] {
         EXPECT_FALSE(wavecur_on);
         EXPECT_EQ(wavecur_factor, 0.0f);
       }},
      {"WAVE_EFFECTIVE_VELOCITY WEIGHTED", [] { EXPECT_EQ(eff_vel_method, 3); }},
      {"WAVE_EFFECTIVE_VELOCITY NONE", [] { EXPECT_EQ(eff_vel_method, 0); }},
      {"STREAMWISE_PROFILE POWER", [] { EXPECT_EQ(prof_stream, 2); }},
      {"STREAMWISE_PROFILE NONE", [] { EXPECT_EQ(prof_stream, 0); }},
      {"STREAMWISE_PROFILE LINEAR", [] { EXPECT_EQ(prof_stream, 1) << "not a streamwise name"; }},
      {"TRANSVERSE_PROFILE LINEAR", [] { EXPECT_EQ(prof_trans, 1); }},
      {"TRANSVERSE_PROFILE LOG", [] { EXPECT_EQ(prof_trans, 0); }},
      {"SURFZONE_PROFILE LOG", [] { EXPECT_EQ(prof_surf, 2); }},
      {"SURFZONE_PROFILE QUAD", [] { EXPECT_EQ(prof_surf, 1); }},
      {"SURFZONE_PROFILE quad", [] { EXPECT_EQ(prof_surf, 0) << "names are case-sensitive"; }},
      {"EDDY_VISCOSITY_VERTICAL_SLOPE 0", [] { EXPECT_EQ(visv_slope_base, 1.0e-6f); }},
      {"EDDY_VISCOSITY_VERTICAL_SLOPE_BASE 0.2", [] { EXPECT_EQ(visv_slope_base, 0.2f); }},
      {"EDDY_VISCOSITY_VERTICAL_SLOPE_COEF -1", [] { EXPECT_EQ(visv_slope_coef, 0.0f); }},
      {"EDDY_VISCOSITY_VERTICAL_SLOPE_COEFF 0.01", [] { EXPECT_EQ(visv_slope_coef, 0.01f); }},
      {"EDDY_VISCOSITY_VERTICAL_SHEAR -0.5", [] { EXPECT_EQ(visv_shear, 0.0f); }},
      {"EDDY_VISCOSITY_VERTICAL_CELERITY 0.02", [] { EXPECT_EQ(visv_cel, 0.02f); }},
      {"EDDY_VISCOSITY_VERTICAL_BASE 0", [] { EXPECT_EQ(visv_base, 1.0e-6f); }},
      {"EDDY_VISCOSITY_VERTICAL_CONSTANT 0.001", [] { EXPECT_EQ(visv_base, 0.001f); }},
      {"EDDY_VISCOSITY_VERTICAL_BACKGROUND 0.002", [] { EXPECT_EQ(visv_base, 0.002f); }},
      {"EDDY_VISCOSITY_VERTICAL_EFFICIENCY 0.7", [] { EXPECT_EQ(visv_surf, 0.7f); }},
      {"EDDY_VISCOSITY_VERTICAL_EFF -0.1", [] { EXPECT_EQ(visv_surf, -0.1f); }},
      {"VERTICAL_GRID_NUMBER 3", [] { EXPECT_EQ(nvgrid, 5); }},
      {"VERTICAL_GRID_NUMBER_STATION 500", [] { EXPECT_EQ(nvgrid, 100); }},
      {"STATION_VERTICAL_GRID_NUMBER 20", [] { EXPECT_EQ(nvgrid, 20); }},
      {"SAVEPOINT_VERTICAL_GRID_NUMBER 7", [] { EXPECT_EQ(nvgrid, 7); }},
      {"VERTICAL_LAYERS_NUMBER 1", [] {
         // The count is raised from 1 to 2, and giving a count switches the layers on by itself.
         EXPECT_EQ(nlayers, 2);
         EXPECT_TRUE(layers_on);
       }},
      {"VERTICAL_GRID_NUMBER_LAYERS 11", [] { EXPECT_EQ(nlayers, 10); }},
      {"GLOBAL_VERTICAL_GRID_NUMBER 4", [] { EXPECT_EQ(nlayers, 4); }},
      {"QUASI3D_LAYERS ON", [] { EXPECT_TRUE(layers_on); }},
  };
  for (const auto& c : cases) {
    // Without this reset a value left by one case could satisfy the next: QUASI3D_MODE ON would
    // hide a Q3D_MODE that did nothing.
    Q3D_DEFAULTS();
    EXPECT_TRUE(offer(c.line)) << c.line;
    c.check();
    // The next word must be the following card, which shows that the value was read and nothing
    // beyond its line.
    EXPECT_EQ(qel::test::next_card_word(), "NEXT_CARD") << c.line;
  }
  // QUASI3D begins several accepted names, so this shows that a bare prefix does not match.
  EXPECT_FALSE(offer("QUASI3D")) << "not a card of the module";
}

// Q3D_INIT settles conflicts between settings, then allocates the cell arrays and sets the
// heights. The checks after the loop see the state left by the last case, whose grid and layer
// counts are still the defaults, 50 and 3.
TEST_F(Q3dSettings, InitialisationRulesAndHeights) {
  qel::test::grid_cart_uniform(3, 2, 10.0f);
  FLOW_DATA::visc_kin = 1.1812e-6f;
  struct Case {
    std::string name;
    std::vector<std::string> cards;
    float cel, shear, base;
  };
  // Only one scaling of the viscosity survives: a celerity coefficient of 0.02 sets the default
  // shear coefficient 0.067 to zero. In the last case two limits act in turn, the card raising 0
  // to 1e-6 and Q3D_INIT raising that to visc_kin, 1.1812e-6.
  const std::vector<Case> cases = {
      {"defaults", {}, 0.0f, 0.067f, 1.0e-4f},
      {"celerity takes precedence", {"EDDY_VISCOSITY_VERTICAL_CELERITY 0.02"}, 0.02f, 0.0f, 1.0e-4f},
      {"base raised to the molecular viscosity", {"EDDY_VISCOSITY_VERTICAL_BASE 0"}, 0.0f, 0.067f, 1.1812e-6f},
  };
  for (const auto& c : cases) {
    Q3D_DEFAULTS();
    sig_lay.deallocate();
    for (const auto& line : c.cards) offer(line);
    Q3D_INIT();
    EXPECT_EQ(visv_cel, c.cel) << c.name;
    EXPECT_EQ(visv_shear, c.shear) << c.name;
    EXPECT_EQ(visv_base, c.base) << c.name;
  }
  EXPECT_EQ(disp_xx.size(), GRID_DATA::ncellsd);
  // Not allocated while the wave-current interaction is off; the set-up with a factor of 0.3
  // further down does allocate it.
  EXPECT_FALSE(wc_usurf.allocated());
  ASSERT_EQ(sig_prof.size(), 50);
  // The 50 heights are k / 51, from about 0.0196 to 0.9804. Bed and surface are left out, where
  // the logarithms of the LOG shape are unbounded.
  EXPECT_FLOAT_EQ(sig_prof(1), 1.0f / 51.0f);
  EXPECT_FLOAT_EQ(sig_prof(50), 50.0f / 51.0f);
  ASSERT_EQ(sig_lay.size(), 3);
  // Three layers are spaced evenly between the fixed ends: (0.98 - 0.02) / 2 = 0.48 apart.
  EXPECT_EQ(sig_lay(1), 0.02f);
  EXPECT_EQ(sig_lay(2), 0.5f);
  EXPECT_EQ(sig_lay(3), 0.98f);
  // Layer first, cell second. The array exists although no card has switched the layers on.
  EXPECT_EQ(u_lay.size(1), 3);
  EXPECT_EQ(u_lay.size(2), GRID_DATA::ncellsd);

  // Layer heights are set once; two layers lie at 0.02 and 0.98.
  offer("VERTICAL_LAYERS_NUMBER 1");
  Q3D_INIT();
  EXPECT_EQ(sig_lay.size(), 3) << "kept from the first set-up";
  // Freeing the heights is what lets the next Q3D_INIT apply the count of 2.
  sig_lay.deallocate();
  offer("WAVE_CUR_DEV_INTER_FACTOR 0.3");
  SED_DATA::sed_on = true;
  SED_DATA::nsed = 2;
  Q3D_INIT();
  // Put back at once, as the fixture's TearDown does not touch SED_DATA.
  SED_DATA::sed_on = false;
  SED_DATA::nsed = 0;
  ASSERT_EQ(sig_lay.size(), 2);
  EXPECT_EQ(sig_lay(1), 0.02f);
  EXPECT_EQ(sig_lay(2), 0.98f);
  EXPECT_EQ(wc_usurf.size(), GRID_DATA::ncellsd);
  // The second extent is the number of sediment sizes, nsed = 2.
  EXPECT_EQ(sedq_x.size(2), 2);
}

TEST_F(Q3dSettings, Summary) {
  struct Case {
    std::string name;
    std::vector<std::string> cards;
    std::string expected;
  };
  // Q3D_PRINT does not look at q3d_on: the defaults leave it false and the header still reads ON.
  const std::string head = "\nQuasi-3D Mode:                  ON  (BETA)\n";
  const std::string viscosity = "  Vertical Viscosity: \n    Base Value:                 0.00010\n"
                                "    Surface Stress Factor:      0.50000\n    Shear Coefficient:          0.06700\n"
                                "    Celerity Coefficient:       0.00000\n";
  const std::string pad = std::string(17, ' ');  // to 20 characters after "LOG"
  // Two parts of the text depend on the settings: the factor line appears with the interaction on,
  // and the two slope lines with the LOG surf zone profile. Profile names are padded to 20
  // characters, so POWER takes 15 blanks and NONE 16.
  const std::vector<Case> cases = {
      {"defaults",
       {},
       head + "  Q3D to 2DH Interaction:       ON\n  Wave-current Interaction:     OFF\n  Profiles:\n"
              "    Streamwise:                 LOG" + pad + "\n    Transverse:                 NONE" +
           std::string(16, ' ') + "\n    Surf zone:                  NONE" + std::string(16, ' ') + "\n" + viscosity},
      {"interaction and linear-viscosity surf zone",
       {"WAVE_CUR_DEV_INTER_FACTOR 0.3", "SURFZONE_PROFILE LOG", "STREAMWISE_PROFILE POWER", "QUASI3D_TO_FLOW OFF"},
       head + "  Q3D to 2DH Interaction:       OFF\n  Wave-current Interaction:     ON\n"
              "    Factor:                     0.30000\n  Profiles:\n"
              "    Streamwise:                 POWER" + std::string(15, ' ') + "\n    Transverse:                 NONE" +
           std::string(16, ' ') + "\n    Surf zone:                  LOG" + pad + "\n" + viscosity +
           "    Slope Base Value:           0.05000\n    Slope Coefficient:          0.00850\n"},
  };
  for (const auto& c : cases) {
    Q3D_DEFAULTS();
    for (const auto& line : c.cards) offer(line);
    // Removes the text of the previous case, so that diag.text() holds the output of this one
    // alone.
    std::remove(RUN_DATA::diag_file.c_str());
    qel::ConsoleCapture screen;
    Q3D_PRINT();
    // The screen gets one more leading newline than the diagnostics file.
    EXPECT_EQ(screen.text(), "\n" + c.expected) << c.name;
    EXPECT_EQ(diag.text(), c.expected) << c.name;
  }
}

// ---- Surface stress, vertical eddy viscosity, point profiles ----

namespace {

// A row of three cells of 10 m by 10 m, 2 m deep, with the wave and friction arrays that the
// column routines read. Tests set values in single cells and leave the others at the fill values.
class Q3dColumn : public ::testing::Test {
 protected:
  void SetUp() override {
    qel::test::grid_cart_uniform(3, 1, 10.0f);
    qel::test::flow_on_grid();
    const int nd = GRID_DATA::ncellsd;
    for (auto* a : {&FRIC_DATA::taub, &FRIC_DATA::uelwc, &FRIC_DATA::cfrict}) {
      a->allocate(nd);
      a->fill(0.0f);
    }
    using namespace WAVE_FIELD_DATA;
    for (auto* a : {&Whgt, &Worbrep, &Wdiss, &wunitx, &wunity, &Wroller}) {
      a->allocate(nd);
      a->fill(0.0f);
    }
    for (auto* a : {&Wper, &Wlen}) {
      a->allocate(nd);
      a->fill(1.0f);
    }
    // With h = 2 the long-wave celerity sqrt(g h) is sqrt(19.62) = 4.429, which enters most of the
    // expected values below.
    FLOW_DATA::h.fill(2.0f);
    ROLLER_DATA::roller_diss = 0.1f;
    ROLLER_DATA::roller_eff = 1.0f;
    MET_DATA::wind_curve_on = MET_DATA::windpres_field_on = MET_DATA::wind_lagrangian = false;
    MET_DATA::wind_curve_u = MET_DATA::wind_curve_v = 0.0f;
    MET_DATA::tauwind_curve_x = MET_DATA::tauwind_curve_y = 0.0f;
    // Mode 2 is flow alone, so wave fields add nothing; tests that need waves switch to mode 3,
    // the value TearDown restores.
    STEER_DATA::run_mode = 2;
    Q3D_DEFAULTS();
  }
  void TearDown() override {
    zero_settings();
    STEER_DATA::run_mode = 3;
    MET_DATA::wind_curve_on = MET_DATA::wind_lagrangian = false;
    FRIC_DATA::bbl_streaming = false;
  }
};

}  // namespace

TEST_F(Q3dColumn, SurfaceStressOfWavesRollerAndWind) {
  // The 9s are markers: a zero afterwards proves that the routine wrote the value.
  float tx = 9.0f, ty = 9.0f, us = 9.0f;
  // Flow alone, no wind: nothing, whatever was passed in.
  EXPECT_EQ(WAVE_TRANSPORT_VEL(1, tx, ty, us), 0.0f);
  EXPECT_EQ(tx, 0.0f);
  EXPECT_EQ(ty, 0.0f);

  // Coupled waves along x: tau = f_s D / sqrt(g h), times a = H / (2 sqrt 2 h).
  using namespace WAVE_FIELD_DATA;
  STEER_DATA::run_mode = 3;
  Whgt(1) = 1.0f;
  wunitx(1) = 1.0f;
  Wroller(1) = 20.0f;
  Wdiss(1) = 50.0f;
  // For H = 1 and h = 2, a = 0.1768 and r = 0.2258.
  const double a = 0.5 / 1.4142135 / 2.0, r = 1.0 / std::sqrt(9.81 * 2.0);
  struct Case {
    float alpha;
    double dissipation;
  };
  // Efficiency 1 takes the dissipation from the roller, 9.81 * 0.1 * 20 = 19.62, and efficiency 0
  // takes Wdiss, 50. With the default surface factor 0.5 the stresses are about 0.392 and 0.998.
  for (const Case c : {Case{1.0f, 9.81 * 0.1 * 20.0}, Case{0.0f, 50.0}}) {
    ROLLER_DATA::roller_eff = c.alpha;
    WAVE_TRANSPORT_VEL(1, tx, ty, us);
    EXPECT_NEAR(tx, 0.5 * c.dissipation * r * a, 1e-5) << "efficiency " << c.alpha;
    EXPECT_EQ(ty, 0.0f);
    // The friction velocity uses the stress magnitude, here equal to tx because ty is zero, and a
    // water density of 1025.
    EXPECT_NEAR(us, std::sqrt(tx / 1025.0), 1e-7);
  }

  // The wind stress of the curve is added as stored.
  STEER_DATA::run_mode = 2;
  MET_DATA::wind_curve_on = true;
  MET_DATA::tauwind_curve_x = 2.0e-4f;
  MET_DATA::tauwind_curve_y = -1.0e-4f;
  WAVE_TRANSPORT_VEL(2, tx, ty, us);
  // Exact equality holds because the stored stress is neither scaled nor divided by a density.
  EXPECT_EQ(tx, 2.0e-4f);
  EXPECT_EQ(ty, -1.0e-4f);
  // Lagrangian: wind_coef (W - U + Us) / area; a current equal to the wind
  // less the mass flux gives no stress.
  MET_DATA::wind_lagrangian = true;
  MET_DATA::wind_coef.allocate(GRID_DATA::ncellsd);
  MET_DATA::wind_coef.fill(0.5f);
  MET_DATA::wind_curve_u = 5.0f;
  // 5 - 5.5 + 0.5 = 0. The stored 2e-4 is still set, so a zero result also shows that the
  // Lagrangian stress replaces it.
  FLOW_DATA::u(2) = 5.5f;
  FLOW_DATA::us(2) = 0.5f;
  WAVE_TRANSPORT_VEL(2, tx, ty, us);
  EXPECT_EQ(tx, 0.0f);
  EXPECT_EQ(us, 0.0f);
  FLOW_DATA::u(2) = 4.0f;
  WAVE_TRANSPORT_VEL(2, tx, ty, us);
  // 5 - 4 + 0.5 = 1.5, over a cell area of 10 * 10 = 100, gives 0.0075.
  EXPECT_FLOAT_EQ(tx, 0.5f * 1.5f / 100.0f);
}

TEST_F(Q3dColumn, VerticalEddyViscosity) {
  // The defaults: shear-scaled, 0.067 (a + b) depth + 1e-4.
  EXPECT_FLOAT_EQ(Q3D_VERT_EDDYVIS(2.0f, 0.5f, 0.03f), 0.067f * 0.53f * 2.0f + 1.0e-4f);
  // Celerity-scaled.
  visv_shear = 0.0f;
  // The shear coefficient is zeroed by hand because Q3D_INIT, which does this in a run, is not
  // called here. The result is 0.01 * 4.429 * 2 + 0.0001 = 0.0887.
  visv_cel = 0.01f;
  EXPECT_FLOAT_EQ(Q3D_VERT_EDDYVIS(2.0f, 0.5f, 0.03f), 0.01f * std::sqrt(19.62f) * 2.0f + 1.0e-4f);
  // The settings of a run are all zero: no vertical mixing at all.
  zero_settings();
  EXPECT_EQ(Q3D_VERT_EDDYVIS(2.0f, 0.5f, 0.03f), 0.0f);
}

namespace {

// Outputs of one profile call. The starting values -1 and -9 are markers, so a field that still
// holds one was not written. The kinds seen below are 0 for NONE, 1 LOG, 2 POWER, 3 QUAD and 4 the
// surf zone profile with linear viscosity.
struct Point {
  int kind = -1;
  float ue = -9, ve = -9, tx = -9, ty = -9, wrx = -9, wry = -9, z0h = -9, ew = -9, kappa = -9, nu = -9, nub = -9,
        slope = -9;
  std::vector<float> u, v;
};

Point profile(int i, const std::vector<float>& sig) {
  Point p;
  // Sized before the call, since the routine writes through plain pointers. The 7s tell an
  // untouched velocity from one set to zero.
  p.u.assign(sig.size(), 7.0f);
  p.v.assign(sig.size(), 7.0f);
  Q3D_PROFILE_POINT(i, static_cast<int>(sig.size()), sig.data(), p.kind, p.ue, p.ve, p.tx, p.ty, p.wrx, p.wry, p.z0h,
                    p.ew, p.kappa, p.nu, p.nub, p.slope, p.u.data(), p.v.data());
  return p;
}

}  // namespace

// Walks one cell through the choice of profile: dry, then the streamwise forms, then the surf zone
// forms. Settings carry over from step to step, so the order matters.
TEST_F(Q3dColumn, PointProfileBranches) {
  const std::vector<float> sig = {0.1f, 0.5f, 0.9f};
  using FLOW_DATA::u;
  u(1) = 0.5f;
  FLOW_DATA::uv(1) = 0.5f;
  FRIC_DATA::taub(1) = 0.6f;
  FRIC_DATA::uelwc(1) = 0.5f;
  FRIC_DATA::cfrict(1) = 0.003f;

  // A dry cell: zeros, and nothing else written.
  FLOW_DATA::iwet(1) = 0;
  Point p = profile(1, sig);
  EXPECT_EQ(p.u, std::vector<float>(3, 0.0f));
  EXPECT_EQ(p.kind, -1);
  EXPECT_EQ(p.ue, -9.0f);
  FLOW_DATA::iwet(1) = 1;

  // Flow alone: the LOG profile of the current and the relative wind.
  p = profile(1, sig);
  EXPECT_EQ(p.kind, 1);
  EXPECT_EQ(p.ue, 0.5f);
  EXPECT_EQ(p.nu, 0.0f);
  EXPECT_EQ(p.wrx, -0.5f) << "still air against the current";
  EXPECT_EQ(p.tx, 0.0f);
  EXPECT_EQ(p.kappa, -9.0f) << "untouched without the transverse profile";
  EXPECT_FLOAT_EQ(p.z0h, WAVE_FRIC_FACTOR(0.5f, 0.5f, 0.003f));
  EXPECT_LT(p.u[0], p.u[2]) << "slower near the bed";
  // POWER, and NONE leaving the caller's values.
  prof_stream = 2;
  EXPECT_EQ(profile(1, sig).kind, 2);
  prof_stream = 0;
  p = profile(1, sig);
  EXPECT_EQ(p.kind, 0);
  // Unlike a dry cell, which gets zeros, NONE writes no velocities; a caller has to fill the
  // arrays beforehand.
  EXPECT_EQ(p.u, std::vector<float>(3, 7.0f));

  // Coupled waves outside the surf zone (dissipation not above 0.001): the
  // streamwise branch.
  prof_stream = 1;
  STEER_DATA::run_mode = 3;
  WAVE_FIELD_DATA::Wdiss(1) = 0.001f;
  // The limit itself, 0.001, still counts as outside, so the comparison is strict.
  EXPECT_EQ(profile(1, sig).kind, 1);

  // In the surf zone: QUAD with a constant viscosity, else the linear one
  // (for NONE as for LOG).
  WAVE_FIELD_DATA::Wdiss(1) = 10.0f;
  // A wave height is needed here because the slope of the linear viscosity has H / h in its
  // denominator.
  WAVE_FIELD_DATA::Whgt(1) = 1.0f;
  WAVE_FIELD_DATA::wunitx(1) = 1.0f;
  struct Case {
    int surf, kind;
  };
  for (const Case c : {Case{1, 3}, Case{0, 4}, Case{2, 4}}) {
    prof_surf = c.surf;
    p = profile(1, sig);
    EXPECT_EQ(p.kind, c.kind) << c.surf;
    EXPECT_GT(p.nu, 0.0f) << c.surf;
    // Zero instead of the marker -9: the surf zone branch clears the relative wind and the
    // transverse amplitude, but leaves kappa alone.
    EXPECT_EQ(p.wrx, 0.0f) << c.surf;
    EXPECT_EQ(p.tx, 0.0f) << c.surf;
    EXPECT_EQ(p.kappa, -9.0f) << c.surf;
    // A constant viscosity has the same value at the bed as in the mean and no slope; the linear
    // one must increase upwards.
    if (c.kind == 3) {
      EXPECT_EQ(p.nub, p.nu);
      EXPECT_EQ(p.slope, 0.0f);
    } else {
      EXPECT_GT(p.slope, 0.0f);
    }
  }
}

TEST_F(Q3dColumn, TransverseAmplitudesOfAStillColumn) {
  // uE = vE = 0 with the transverse profile on: tx = 0.5 f h g, ty = -0.5 f h g,
  // g = 6.25 (1.5 - 3 / (ln(1/z0h) - 1)).
  prof_trans = 1;
  FLOW_DATA::fcor.allocate(GRID_DATA::ncellsd);
  FLOW_DATA::fcor.fill(1.0e-4f);
  FRIC_DATA::cfrict(1) = 0.003f;
  const Point p = profile(1, {0.1f, 0.5f, 0.9f});
  // Uses the roughness the call returned, so the check does not depend on its value. For example,
  // z0h = 0.001 gives a = 6.908 and g = 6.20.
  const double a = std::log(1.0 / p.z0h), g = 6.25 * (1.5 - 3.0 / (a - 1.0));
  EXPECT_NEAR(p.tx, 0.5e-4 * 2.0 * g, 1e-8);
  EXPECT_NEAR(p.ty, -0.5e-4 * 2.0 * g, 1e-8);
  EXPECT_NE(p.kappa, -9.0f) << "the curvature is set";
}

TEST_F(Q3dColumn, FirstHeightBelowTheRoughnessActsAsTheRoughness) {
  // A still wind over a current moving with it: only the bed layer remains.
  FLOW_DATA::u(1) = 0.5f;
  FLOW_DATA::uv(1) = 0.5f;
  // Equal to the current, so the relative wind is zero and no surface layer is added to the
  // profile.
  MET_DATA::wind_curve_u = 0.5f;
  FRIC_DATA::cfrict(1) = 0.003f;
  FRIC_DATA::uelwc(1) = 0.5f;
  const float z0h = WAVE_FRIC_FACTOR(0.5f, 0.5f, 0.003f);
  // The LOG shape changes sign below the roughness. At z0h / 2 with z0h = 0.001 it would give
  // 0.693 / (1 + ln z0h) = -0.117 times the current; held at z0h it gives exactly zero.
  const Point p = profile(1, {z0h / 2.0f, 0.5f});
  EXPECT_NEAR(p.u[0], 0.0f, 1e-6f) << "M = -1 at the first height";
}

TEST_F(Q3dColumn, BedViscosityFloor) {
  // The slope from the waves, 0.0085 sqrt(g h) / (0.7071 H / h) + 0.05, while
  // it keeps the bed value positive.
  float slope = 0.0f, nub = 0.0f;
  // The bed value is nu - slope h / 2. Here the slope is 0.1065 + 0.05 = 0.1565, and as h / 2 = 1
  // the bed value is 0.8435.
  Q3D_VISC_SLOPE(2.0f, 1.0f, 1.0f, slope, nub);
  EXPECT_FLOAT_EQ(slope, 0.0085f * std::sqrt(19.62f) / (0.7071f * 0.5f) + 0.05f);
  EXPECT_FLOAT_EQ(nub, 1.0f - slope) << "depth mean nu";
  // Otherwise at most 2 (nu - visc_kin) / h; a bed value below 1e-6 is
  // raised to it, and the mean of nu(sigma) then exceeds nu.
  FLOW_DATA::visc_kin = 1.0e-7f;
  visv_slope_base = 1.0f;
  // The wave slope would be about 1.106 and the bed value 0.001 - 1.106, below zero, so the upper
  // limit applies. That leaves visc_kin = 1e-7 at the bed, chosen below 1e-6 so that the floor
  // acts as well.
  Q3D_VISC_SLOPE(2.0f, 1.0f, 1.0e-3f, slope, nub);
  EXPECT_FLOAT_EQ(slope, 1.0e-3f - 1.0e-7f);
  EXPECT_EQ(nub, 1.0e-6f);
  // TearDown does not restore visc_kin, so it is set back here for the tests that follow.
  FLOW_DATA::visc_kin = 1.1812e-6f;
}
