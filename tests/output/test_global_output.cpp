// The global XMDF output and the debug dump: which datasets each pass
// writes, in which order, into which file, with which units, kind and cells;
// the values that the output computes; and that an output pass leaves the
// model's fields as it found them.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstring>
#include <filesystem>
#include <functional>
#include <string>
#include <vector>

#include "DER_LIB.h"
#include "FLOW_DATA.h"
#include "FRIC_DATA.h"
#include "GRID_DATA.h"
#include "MET_DATA.h"
#include "OUTPUT_DATA.h"
#include "ROLLER_DATA.h"
#include "SAL_DATA.h"
#include "SED_DATA.h"
#include "WAVE_FIELD_DATA.h"
#include "flow/flow.h"
#include "grid/face_interp.h"
#include "h5_read.h"
#include "numerics/der_grad.h"
#include "numerics/der_settings.h"
#include "output/debug_output.h"
#include "output/xmdf_output.h"
#include "output_test_support.h"
#include "support/grid_fixtures.h"
#include "support/xmdf_fixture.h"

using namespace OUTPUT_DATA;
namespace h5 = qel::test::h5;
using qel::test::DiagFileScope;

namespace {

// One dataset step as the writers report it.
struct Step {
  // The hook in SetUp fills this from the writer's arguments. file is the bare file name, so the
  // expected lists do not depend on the test's directory.
  std::string file, path, units;
  int kind, mode;
  // Comparing all five members lets one EXPECT_EQ on two vectors check the order of the datasets
  // as well as their file, path, units, kind and mode.
  bool operator==(const Step&) const = default;
};
// Googletest finds this operator when a comparison of steps fails and prints the readable form
// instead of raw bytes.
std::ostream& operator<<(std::ostream& os, const Step& s) {
  return os << "{" << s.file << ", " << s.path << ", \"" << s.units << "\", " << s.kind << ", " << s.mode << "}";
}

constexpr int S = 1, V = 2;          // scalar, vector
// A wet dataset holds -999 in dry cells, while an all dataset keeps the model's value there.
// Active cell 3 is dry so that the two modes give different results.
constexpr int wet = 0, all = 1;      // modes

// Array1 is indexed from 1, so f receives the cell or class number itself, not a zero-based
// offset.
void fill(qel::Array1<float>& a, int n, const std::function<float(int)>& f) {
  a.allocate(n);
  for (int i = 1; i <= n; ++i) a(i) = f(i);
}

// The model on the 3 x 2 Cartesian grid with input cell 2 inactive (active
// cells 1..5 are input cells 1, 3, 4, 5, 6), active cell 3 dry, every field
// of every module allocated with known values.
void model_state() {
  // The grid comes first: the array sizes, the velocities and the initial bed level below are all
  // taken from it.
  qel::test::grid_cart_inactive_cell();
  const int nd = GRID_DATA::ncellsd;
  FLOW_DEFAULTS();
  ALLOCATE_FLOW_ARRAYS();
  using namespace FLOW_DATA;
  // Every cell is set wet before cell 3 is made dry, so no flag depends on what the allocation
  // left behind.
  iwet.fill(1);
  iwet(3) = 0;
  for (int i = 1; i <= nd; ++i) {
    const float x = GRID_DATA::x(i), y = GRID_DATA::y(i);
    // A rigid rotation of 0.01 1/s about the origin.
    u(i) = -0.01f * y;
    // The speed is 0.01 times the distance from the origin. Active cell 2 at (45, 5) has u =
    // -0.05, v = 0.45 and a speed of about 0.453 m/s.
    v(i) = 0.01f * x;
    uv(i) = std::sqrt(u(i) * u(i) + v(i) * v(i));
    // These four are the exact derivatives of the rotation set above. Change the velocity field
    // and they must change with it, or the curvature expected by FlowWithEverySwitch no longer
    // holds.
    dux(i) = 0.0f;
    duy(i) = -0.01f;
    dvx(i) = 0.01f;
    dvy(i) = 0.0f;
    us(i) = 0.5f;
    vs(i) = 0.25f;
    // The pressure is the water level times 9.81, matching eta below. Cell 1 has p = 0.981, which
    // gives back a level of 0.1 m when multiplied by 0.101936795, the reciprocal of 9.81.
    p(i) = 9.81f * (0.1f * i);
    p1(i) = 9.81f * (0.1f * i - 0.1f);  // the level rose 0.1 m over the step
    eta(i) = 0.1f * i;
    // The 0.1 m between h and h1 agrees with the rise between p1 and p. The expected volume error
    // of 5 % rests on it, so the depths and pressures have to be changed together.
    h(i) = 2.0f;
    h1(i) = 1.9f;
    // Dividing by 9.81 turns these into level slopes of 1 and -1, the values expected for detax
    // and detay.
    dpx(i) = 9.81f;
    dpy(i) = -9.81f;
    vis(i) = 0.01f * i;
    pp(i) = 0.5f;
    dppx(i) = 1.0f;
    dppy(i) = 2.0f;
    resu(i) = 1e-3f;
    resv(i) = 2e-3f;
    resp(i) = 3e-3f;
  }
  // With no flow through the faces, nothing balances the depth change, so all of it shows up in
  // Vol_Per_Err.
  flux.fill(0.0f);
  tscheme = 1;
  INTERP_WEIGHTS_INIT();
  DER_DEFAULTS();
  DER_INIT();

  fill(FRIC_DATA::cfrict, nd, [](int) { return 0.003f; });
  fill(FRIC_DATA::uelwc, nd, [](int) { return 0.4f; });
  // Together with the depth of 2 m this gives the expected Norm_Rough of 30 * 0.001 / 2 = 0.015.
  fill(FRIC_DATA::z0, nd, [](int) { return 0.001f; });
  fill(FRIC_DATA::taub, nd, [](int i) { return 0.1f * i; });

  using namespace SED_DATA;
  nsed = 3;
  nlay = 2;
  // zb0 gets a placeholder value here along with the others; the loop that follows overwrites it.
  for (auto* a : {&Ct, &Ctstar, &rs, &qtx, &qty, &d50, &d90, &zb0, &lsus, &ltot, &alphat})
    fill(*a, nd, [](int i) { return 0.001f * i; });
  // The initial bed lies 0.25 m above the present one everywhere, so the morphology change,
  // present less initial, is -0.25 m in every cell, the dry one included.
  for (int i = 1; i <= nd; ++i) zb0(i) = GRID_DATA::zb(i) + 0.25f;
  // These hold one value per cell and size class. The three classes of qwsk at 0.5 add up to the
  // 1.5 expected for Wave_Sed_Trans_Onshore.
  for (auto* a : {&Ctk, &Ctkstar, &btk, &bsk, &qwsk}) {
    a->allocate(nd, nsed);
    a->fill(0.5f);
  }
  db.allocate(nd, nlay);
  db.fill(0.1f);
  pbk.allocate(nd, nsed, nlay);
  // Equal thirds make the percentiles easy to work out by hand. The 5th lies 0.05 / (1/3) = 0.15
  // of the way through class 1, which gives 0.2 * 2^0.15, or about 0.222 mm.
  pbk.fill(1.0f / 3.0f);
  // Three classes need four limits. Each is twice the one before: k = 1 to 4 gives 0.0002, 0.0004,
  // 0.0008 and 0.0016 m.
  fill(diamlim, nsed + 1, [](int k) { return 0.0001f * static_cast<float>(1 << k); });
  // These must stay the logarithms of diamlim, so a change to one formula has to be made in the
  // other.
  fill(logdiamlim, nsed + 1, [](int k) { return std::log(0.0001f * static_cast<float>(1 << k)); });
  bed_layer.allocate(nlay);
  bed_layer(1).comp_method = 3;

  using namespace WAVE_FIELD_DATA;
  for (auto* a : {&Whgt, &Wper, &Wlen, &wavestrx, &wavestry, &Worb, &Wdiss, &Wbrk, &Wroller})
    fill(*a, nd, [](int i) { return 1.0f + 0.1f * i; });
  // The direction (0.6, 0.8) has length 1, so a vector built from it keeps the magnitude it was
  // given. A transport of 1.5 has an x component of 0.9.
  fill(wunitx, nd, [](int) { return 0.6f; });
  fill(wunity, nd, [](int) { return 0.8f; });

  using namespace MET_DATA;
  for (auto* a : {&wind_u, &wind_v, &tauwindx, &tauwindy, &pressatm}) fill(*a, nd, [](int i) { return 3.0f * i; });
  // The components 3 and 4 give a magnitude of exactly 5. The curve's stress differs from the
  // field values above, which lets the debug test tell which source was written.
  wind_curve_u = 3.0f;
  wind_curve_v = 4.0f;
  tauwind_curve_x = 0.1f;
  tauwind_curve_y = 0.2f;

  // A 2 x 2 wave grid whose cell (1, 1) gives every flow cell its value.
  WAVE_FIELD_DATA::ni = WAVE_FIELD_DATA::nj = 2;
  WAVE_FIELD_DATA::w2f_cells.allocate(2, nd);
  WAVE_FIELD_DATA::w2f_cells.fill(1);
  WAVE_FIELD_DATA::w2f_weights.allocate(4, nd);
  for (int i = 1; i <= nd; ++i) WAVE_FIELD_DATA::w2f_weights(1, i) = 1.0f;
  for (auto* a : {&ROLLER_DATA::rol_diss, &ROLLER_DATA::rol_fx, &ROLLER_DATA::rol_fy}) {
    a->allocate(2, 2);
    a->fill(0.0f);
  }
  // Only wave cell (1, 1) is non-zero, so an interpolation that picked another cell would give 0
  // instead of these values.
  ROLLER_DATA::rol_diss(1, 1) = 0.7f;
  ROLLER_DATA::rol_fx(1, 1) = 0.3f;
  ROLLER_DATA::rol_fy(1, 1) = -0.2f;
  SAL_DATA::sal.allocate(nd);
  SAL_DATA::sal.fill(30.0f);
}

// Fixture for all tests here. SetUp builds a known model and installs a hook that records every
// dataset step in steps. A test then sets module switches, runs pass, and compares steps, console
// and the values read back through at.
class GlobalOutput : public ::testing::Test {
 protected:
  void SetUp() override {
    // The model lives in global modules shared by all tests, so what an earlier test left there is
    // cleared before the state is built, and again in TearDown.
    qel::test::reset_other_modules();
    model_state();
    qel::test::fresh_output(diag.dir().dir());
    RUN_DATA::input_version = 3.8f;
    FLOW_DATA::dt = 600.0f;
    // The passes run at time zero, which is an output time of the lists the tests define; the
    // console line of the flow tests shows it as 0.0000 hrs.
    FLOW_DATA::timehrs = 0.0f;
    FLOW_DATA::timesec = 0.0f;
    // The arguments are views owned by the writer, so they are copied into strings before being
    // kept. The lambda captures the fixture, which is why TearDown must remove the hook before the
    // object goes away.
    qel::set_xmdf_step_hook([this](std::string_view file, std::string_view path, std::string_view units, int kind,
                                   int mode) {
      steps.push_back({std::filesystem::path(std::string(file)).filename().string(), std::string(path),
                       std::string(units), kind, mode});
    });
  }
  void TearDown() override {
    qel::set_xmdf_step_hook(nullptr);
    RELEASE_FLOW_ARRAYS();
    qel::test::reset_other_modules();
  }
  // Cards, the set-up of the output files, then one output pass.
  void pass(const std::string& cards) {
    // The cards are read before the capture starts, so console holds only what the set-up of the
    // files and the output pass print. END_PARAMETERS is added here, so callers pass the bare
    // cards.
    qel::test::run_cards(diag, cards + "END_PARAMETERS\n");
    qel::ConsoleCapture capture;
    OUTPUT_FILES_INIT();
    // Cleared after the file set-up so that steps describes the output pass alone, also when a
    // test calls pass more than once.
    steps.clear();
    OUTPUT_STEP();
    console = capture.text();
  }
  // The values of the last step of a dataset at the input point of active cell a.
  float at(const std::string& file, const std::string& path, int a, int component = 0) {
    const auto values = h5::values<float>(diag.dir().file(file), "/Simulation/" + path + "/Values");
    // With one step in the dataset, the number of values over the number of input cells is the
    // component count: 1 for a scalar, 2 for a vector.
    const size_t ncomp = values.size() / static_cast<size_t>(GRID_DATA::ncellsfull);
    // Files are ordered by input cell, inactive ones included, with the components of a cell side
    // by side. Active cell 2 is input cell 3, so its y component is at index (3 - 1) * 2 + 1 = 5.
    return values[static_cast<size_t>(GRID_DATA::act2full(a) - 1) * ncomp + static_cast<size_t>(component)];
  }
  DiagFileScope diag;
  std::vector<Step> steps;
  std::string console;
};

// Puts every output group on time list 1. A group whose process is switched off still writes
// nothing, so a test selects its datasets by switching modules on.
const std::string every_group =
    "TIME_LIST_1 1 0 10 5\n"
    "WSE_OUT_TIMES_LIST 1\nVEL_OUT_TIMES_LIST 1\nEDDY_OUT_TIMES_LIST 1\nSED_OUT_TIMES_LIST 1\n"
    "MORPH_OUT_TIMES_LIST 1\nSALT_OUT_TIMES_LIST 1\nWAVE_OUT_TIMES_LIST 1\nWIND_OUT_TIMES_LIST 1\n"
    "TRANS_OUT_TIMES_LIST 1\nBED_OUT_TIMES_LIST 1\nSEDMIX_OUT_TIMES_LIST 1\nWAVE_DETAILS_OUT_TIMES_LIST 1\n"
    "STRESS_OUT_TIMES_LIST 1\n";

// The flow datasets that are not written by default. FlowOnlyWithDefaultSwitches shows what
// remains without these cards.
const std::string flow_switches =
    "PRESSURE_RESIDUALS_OUTPUT ON\nPRESSURE_OUTPUT ON\nTOTAL_DEPTH_OUTPUT ON\nWATER_LEVEL_GRADIENT_OUTPUT ON\n"
    "PRESSURE_GRADIENT_OUTPUT ON\nPRESSURE_CORRECTION_OUTPUT ON\nPRES_COR_GRAD_OUTPUT ON\nVOL_RES_OUTPUT ON\n"
    "TOTAL_VEL_OUTPUT ON\nTOTAL_VEL_MAG_OUTPUT ON\nVELOCITY_GRADIENT_OUTPUT ON\nVELOCITY_CURVATURE_OUTPUT ON\n"
    "STREAMWISE_CURVATURE_OUTPUT ON\nVELOCITY_RESIDUALS_OUTPUT ON\nMEAN_BED_SHEAR_STRESS_OUTPUT ON\n"
    "NORMALIZED_APPARENT_ROUGHNESS_OUTPUT ON\nNORMALIZED_ROUGHNESS_OUTPUT ON\n";

}  // namespace

// The sediment, salinity, wave and wind groups are all on the time list, yet with their modules
// off only the three flow files receive steps. us is 0.5 m/s in the model state, so subtracting it
// by mistake would show in the velocity check.
TEST_F(GlobalOutput, FlowOnlyWithDefaultSwitches) {
  pass(every_group);
  EXPECT_EQ(steps, (std::vector<Step>{{"bay_wse.h5", "Simulation/Water_Elevation", "m", S, wet},
                                      {"bay_vel.h5", "Simulation/Current_Magnitude", "m/s", S, wet},
                                      {"bay_vel.h5", "Simulation/Current_Velocity", "m/s", V, wet},
                                      {"bay_visc.h5", "Simulation/Eddy_Viscosity", "m^2/s", S, wet}}));
  EXPECT_EQ(console, "\n WRITING GLOBAL OUTPUT -     0.0000 hrs.\n");
  // Without the wave mass flux the current is the model velocity.
  EXPECT_FLOAT_EQ(at("bay_vel.h5", "Current_Velocity", 1, 0), FLOW_DATA::u(1));
}

TEST_F(GlobalOutput, FlowWithEverySwitch) {
  // Without the wave mass flux its velocity is zero.
  FLOW_DATA::us.fill(0.0f);
  FLOW_DATA::vs.fill(0.0f);
  // The switches ask for the total velocity too, but no Total_Flux_Velocity is expected, because
  // the wave mass flux is off.
  pass(every_group + flow_switches);
  // The order matters as much as the content. The pressure, its correction and their gradients
  // cover all cells, while the levels, velocities and residuals are null where dry.
  const std::vector<Step> expected = {
      {"bay_wse.h5", "Simulation/Water_Elevation", "m", S, wet},
      {"bay_wse.h5", "Simulation/Pres_Norm_Res", "none", S, wet},
      {"bay_wse.h5", "Simulation/Pressure", "m^2/s^2", S, all},
      {"bay_wse.h5", "Simulation/Total_Water_Depth", "m", S, wet},
      {"bay_wse.h5", "Simulation/detax", "none", S, wet},
      {"bay_wse.h5", "Simulation/detay", "none", S, wet},
      {"bay_wse.h5", "Simulation/dpx", "none", S, all},
      {"bay_wse.h5", "Simulation/dpy", "none", S, all},
      {"bay_wse.h5", "Simulation/Pressure_Correction", "m^2/s^2", S, all},
      {"bay_wse.h5", "Simulation/dppx", "m/s^2", S, all},
      {"bay_wse.h5", "Simulation/dppy", "m/s^2", S, all},
      {"bay_wse.h5", "Simulation/Vol_Per_Err", "", S, wet},
      {"bay_vel.h5", "Simulation/Current_Magnitude", "m/s", S, wet},
      {"bay_vel.h5", "Simulation/Current_Velocity", "m/s", V, wet},
      {"bay_vel.h5", "Simulation/dux", "none", S, wet},
      {"bay_vel.h5", "Simulation/duy", "none", S, wet},
      {"bay_vel.h5", "Simulation/dvx", "none", S, wet},
      {"bay_vel.h5", "Simulation/dvy", "none", S, wet},
      {"bay_vel.h5", "Simulation/d2udx2", "1/m/s", S, wet},
      {"bay_vel.h5", "Simulation/d2udy2", "1/m/s", S, wet},
      {"bay_vel.h5", "Simulation/d2vdx2", "1/m/s", S, wet},
      {"bay_vel.h5", "Simulation/d2vdy2", "1/m/s", S, wet},
      {"bay_vel.h5", "Simulation/Streamwise_Curvature", "1/m", S, wet},
      {"bay_vel.h5", "Simulation/Vx_Norm_Res", "none", S, wet},
      {"bay_vel.h5", "Simulation/Vy_Norm_Res", "none", S, wet},
      {"bay_visc.h5", "Simulation/Eddy_Viscosity", "m^2/s", S, wet},
      {"bay_rough.h5", "Simulation/Bed_Shear_Stress_Mean", "Pa", S, wet},
      {"bay_rough.h5", "Simulation/Norm_App_Rough", "-", S, wet},
      {"bay_rough.h5", "Simulation/Norm_Rough", "-", S, wet},
  };
  EXPECT_EQ(steps, expected);

  // Values the output computes.
  const int a = 2;  // active cell 2: input cell 3, centre (45, 5)
  EXPECT_FLOAT_EQ(at("bay_wse.h5", "detax", a), 9.81f * 0.101936795f);
  EXPECT_FLOAT_EQ(at("bay_wse.h5", "detay", a), -9.81f * 0.101936795f);
  // The depth rose 0.1 m of 2 m with nothing through the faces: 5 % of the volume.
  EXPECT_NEAR(at("bay_wse.h5", "Vol_Per_Err", a), 5.0f, 1e-4f);
  // The rigid rotation's streamlines are circles about the origin.
  EXPECT_NEAR(at("bay_vel.h5", "Streamwise_Curvature", a), 1.0f / std::hypot(45.0f, 5.0f), 1e-5f);
  EXPECT_FLOAT_EQ(at("bay_rough.h5", "Norm_Rough", a), 30.0f * 0.001f / 2.0f);
  // Cell 2 has a speed of about 0.453 m/s, which gives roughly 0.00016. The limit of 0.01
  // therefore does not take effect at this cell.
  const float apparent = std::min(std::exp(-1.0f - 0.4f / std::sqrt(0.4f * 0.003f / FLOW_DATA::uv(a))), 0.01f);
  EXPECT_FLOAT_EQ(at("bay_rough.h5", "Norm_App_Rough", a), apparent);
  // The dry cell holds the null value in wet datasets and its value in the others.
  EXPECT_EQ(at("bay_wse.h5", "Water_Elevation", 3), -999.0f);
  // Cell 3 is dry but keeps its pressure of 9.81 * 0.3 = 2.943.
  EXPECT_FLOAT_EQ(at("bay_wse.h5", "Pressure", 3), FLOW_DATA::p(3));
}

TEST_F(GlobalOutput, WaveMassFluxAndWaveDetails) {
  // These three switches bring in the mass-flux velocity, the wave file and the roller datasets.
  // They are set before pass because the output reads them from the modules, not from the cards.
  FLOW_DATA::wave_flux_on = true;
  STEER_DATA::wave_on = true;
  ROLLER_DATA::calc_roller = true;
  pass(every_group +
       "TOTAL_VEL_OUTPUT ON\nTOTAL_VEL_MAG_OUTPUT ON\nOUTPUT_WAVE_DETAILS ON\nWAVE_VELOCITY_OUTPUT ON\n"
       "WAVE_VEL_MAG_OUTPUT ON\nROLLER_DISSIPATION_OUTPUT ON\n");
  std::vector<Step> vel_and_wave;
  // Only the velocity and wave files are compared here. The filter keeps the recorded order, so
  // the sequence within and between them is still checked.
  for (const Step& s : steps)
    if (s.file == "bay_vel.h5" || s.file == "bay_wave.h5") vel_and_wave.push_back(s);
  const std::vector<Step> expected = {
      {"bay_vel.h5", "Simulation/Current_Magnitude", "m/s", S, wet},
      {"bay_vel.h5", "Simulation/Current_Velocity", "m/s", V, wet},
      {"bay_vel.h5", "Simulation/Total_Flux_Velocity", "m/s", V, wet},
      {"bay_vel.h5", "Simulation/Total_Flux_Velocity_Magnitude", "m/s", S, wet},
      {"bay_wave.h5", "Simulation/Wave_Height", "m", S, wet},
      {"bay_wave.h5", "Simulation/Wave_Period", "s", S, wet},
      {"bay_wave.h5", "Simulation/Wave_Height_Vec", "m", V, wet},
      {"bay_wave.h5", "Simulation/Wave_Dissipation", "none", S, wet},
      {"bay_wave.h5", "Simulation/Wave_Breaking", "none", S, wet},
      {"bay_wave.h5", "Simulation/Wave_Rad_Str", "none", V, wet},
      {"bay_wave.h5", "Simulation/Wave_Rad_Str_Mag", "none", S, wet},
      {"bay_wave.h5", "Simulation/Wave_Bot_Orb_Vel", "m/s", S, wet},
      {"bay_wave.h5", "Simulation/Wave_Length", "m", S, wet},
      {"bay_wave.h5", "Simulation/Wave_Flux_Velocity", "m/s", V, wet},
      {"bay_wave.h5", "Simulation/Wave_Flux_Velocity_Magnitude", "m/s", S, wet},
      {"bay_wave.h5", "Simulation/Roller_Energy", "", S, wet},
      {"bay_wave.h5", "Simulation/Roller_Stress", "m/s", V, wet},
      {"bay_wave.h5", "Simulation/Roller_Dissipation", "", S, wet},
  };
  EXPECT_EQ(vel_and_wave, expected);
  // The current is the velocity less the wave mass-flux velocity; the total
  // flux velocity is the model velocity itself.
  const int a = 4;
  EXPECT_FLOAT_EQ(at("bay_vel.h5", "Current_Velocity", a, 0), FLOW_DATA::u(a) - 0.5f);
  EXPECT_FLOAT_EQ(at("bay_vel.h5", "Current_Velocity", a, 1), FLOW_DATA::v(a) - 0.25f);
  EXPECT_FLOAT_EQ(at("bay_vel.h5", "Total_Flux_Velocity", a, 0), FLOW_DATA::u(a));
  // Whgt is 1.4 in cell 4, so the y component is 0.8 * 1.4 = 1.12.
  EXPECT_FLOAT_EQ(at("bay_wave.h5", "Wave_Height_Vec", a, 1), 0.8f * WAVE_FIELD_DATA::Whgt(a));
  EXPECT_FLOAT_EQ(at("bay_wave.h5", "Wave_Flux_Velocity_Magnitude", a), std::hypot(0.5f, 0.25f));
  EXPECT_FLOAT_EQ(at("bay_wave.h5", "Roller_Energy", a), 0.5f * WAVE_FIELD_DATA::Wroller(a));
  // The roller's wave-grid fields interpolated to the flow cells.
  EXPECT_FLOAT_EQ(at("bay_wave.h5", "Roller_Stress", a, 0), 0.3f);
  EXPECT_FLOAT_EQ(at("bay_wave.h5", "Roller_Stress", a, 1), -0.2f);
  EXPECT_FLOAT_EQ(at("bay_wave.h5", "Roller_Dissipation", a), 0.7f);
}

TEST_F(GlobalOutput, SedimentWithThreeClassesAndTwoLayers) {
  // Several size classes with the wave-driven transport on bring in all four sediment files:
  // transport, morphology, bed composition and class fractions.
  SED_DATA::sed_on = true;
  SED_DATA::single_size = false;
  SED_DATA::wave_sed_on = true;
  // Percentiles 5, 16 and 90 are used by the bed composition.
  for (int p : {5, 16, 90})
    for (int i = 0; i < SED_DATA::n_perc; ++i)
      if (SED_DATA::perc_list[static_cast<size_t>(i)] == p) SED_DATA::perc_on[static_cast<size_t>(i)] = true;
  pass(every_group + "FRAC_SUSP_OUTPUT ON\n");
  std::vector<Step> sed;
  // The flow files are left out, as the flow tests cover them. Any other file stays in, so an
  // unexpected one makes the comparison fail.
  for (const Step& s : steps)
    if (s.file != "bay_wse.h5" && s.file != "bay_vel.h5" && s.file != "bay_visc.h5") sed.push_back(s);
  // D50 and D90 come first in any case, so switching percentile 90 on adds no second D90.
  // Single-digit percentiles are padded with a blank, hence "D 5".
  std::vector<Step> expected = {
      {"bay_sed.h5", "Simulation/Concentration", "kg/m^3", S, wet},
      {"bay_sed.h5", "Simulation/Capacity", "kg/m^3", S, wet},
      {"bay_sed.h5", "Simulation/Total_Sediment_Transport", "kg/m/s", V, wet},
      {"bay_sed.h5", "Simulation/Fraction_Suspended", "none", S, wet},
      {"bay_sed.h5", "Simulation/Wave_Sed_Trans_Onshore", "m^2/s", S, wet},
      {"bay_sed.h5", "Simulation/Wave_Sed_Trans", "m^2/s", V, wet},
      {"bay_morph.h5", "Simulation/Depth", "m", S, all},
      {"bay_morph.h5", "Simulation/Morphology_Change", "m", S, all},
      {"bay_bedcomp.h5", "Simulation/D50", "mm", S, all},
      {"bay_bedcomp.h5", "Simulation/D90", "mm", S, all},
      {"bay_bedcomp.h5", "Simulation/D 5", "mm", S, all},
      {"bay_bedcomp.h5", "Simulation/D16", "mm", S, all},
  };
  // The classes form the outer loop: concentration and capacity of class 1, then of class 2, and
  // so on.
  for (const char* k : {"01", "02", "03"}) {
    expected.push_back({"bay_sedfrac.h5", std::string("Simulation/Concentration_") + k, "kg/m^3", S, wet});
    expected.push_back({"bay_sedfrac.h5", std::string("Simulation/Capacity_") + k, "kg/m^3", S, wet});
  }
  // Each layer writes its thickness and then its class fractions, with the layer number last, as
  // in "Fraction_02 (1)".
  for (const char* l : {" (1)", " (2)"}) {
    expected.push_back({"bay_sedfrac.h5", std::string("Simulation/Thickness") + l, "m", S, all});
    for (const char* k : {"01", "02", "03"})
      expected.push_back({"bay_sedfrac.h5", std::string("Simulation/Fraction_") + k + l, "none", S, all});
  }
  EXPECT_EQ(sed, expected);
  // Values of the morphology and composition, the dry cell included.
  EXPECT_FLOAT_EQ(at("bay_morph.h5", "Depth", 3), -GRID_DATA::zb(3));
  EXPECT_FLOAT_EQ(at("bay_morph.h5", "Morphology_Change", 3), -0.25f);
  // Diameters are kept in metres and written in millimetres: 0.002 m in cell 2 is written as 2.
  EXPECT_FLOAT_EQ(at("bay_bedcomp.h5", "D50", 2), 1000.0f * SED_DATA::d50(2));
  // Equal thirds in classes (0.2, 0.4), (0.4, 0.8), (0.8, 1.6) mm: the 5th
  // percentile lies 15 % into class 1, geometrically.
  EXPECT_NEAR(at("bay_bedcomp.h5", "D 5", 2), 0.2f * std::pow(2.0f, 0.15f), 1e-5f);
  EXPECT_FLOAT_EQ(at("bay_sed.h5", "Wave_Sed_Trans_Onshore", 2), 1.5f);
  EXPECT_FLOAT_EQ(at("bay_sed.h5", "Wave_Sed_Trans", 2, 0), 1.5f * 0.6f);

  // With the EXNER formulation no capacity is written.
  steps.clear();
  SED_DATA::sed_model = 3;
  // The second run starts from fresh output, so input_version is set again as in SetUp. The module
  // switches and the model fields carry over from the first run.
  qel::test::fresh_output(diag.dir().dir());
  RUN_DATA::input_version = 3.8f;
  pass(every_group);
  for (const Step& s : steps) EXPECT_EQ(s.path.find("Capacity"), std::string::npos) << s;
}

TEST_F(GlobalOutput, WindCurve) {
  MET_DATA::wind_curve_on = true;
  MET_DATA::pres_curve_on = true;
  // The stress card is on to show that it has no effect on the global output when the wind comes
  // from a curve.
  pass(every_group + "ATM_PRES_OUTPUT ON\nWIND_STRESS_OUTPUT ON\n");
  std::vector<Step> met;
  for (const Step& s : steps)
    if (s.file == "bay_met.h5") met.push_back(s);
  // The magnitude of a curve's wind is written whatever its switch; no stress.
  EXPECT_EQ(met, (std::vector<Step>{{"bay_met.h5", "Simulation/Wind_Velocity", "m/s", V, all},
                                    {"bay_met.h5", "Simulation/Wind_Magnitude", "m/s", S, all},
                                    {"bay_met.h5", "Simulation/Atm_Pressure", "Pa", S, all}}));
  // A curve gives one wind for the whole domain, so all five active cells hold 5 m/s, the dry one
  // too.
  for (int a = 1; a <= 5; ++a) EXPECT_FLOAT_EQ(at("bay_met.h5", "Wind_Magnitude", a), 5.0f);
  EXPECT_FLOAT_EQ(at("bay_met.h5", "Wind_Velocity", 3, 1), 4.0f);
}

TEST_F(GlobalOutput, WindFields) {
  // One field type with the met datasets it should produce, in order.
  struct Case {
    int type;
    std::vector<Step> met;
  };
  const Case cases[] = {
      {0,
       {{"bay_met.h5", "Simulation/Wind_Velocity", "m/s", V, all},
        {"bay_met.h5", "Simulation/Wind_Magnitude", "m/s", S, all},
        {"bay_met.h5", "Simulation/Wind_Stress", "N/m^2", V, all},
        {"bay_met.h5", "Simulation/Wind_Stress_Magnitude", "N/m^2", S, all}}},
      // A stress-and-pressure file holds no wind velocity.
      {7,
       {{"bay_met.h5", "Simulation/Wind_Stress", "N/m^2", V, all},
        {"bay_met.h5", "Simulation/Wind_Stress_Magnitude", "N/m^2", S, all}}},
  };
  // Each type starts from fresh output, so no dataset of the previous one remains. The value check
  // after the loop therefore reads the file of the last type, 7.
  for (const Case& c : cases) {
    qel::test::fresh_output(diag.dir().dir());
    RUN_DATA::input_version = 3.8f;
    MET_DATA::windpres_field_on = true;
    MET_DATA::windpres_field_type = c.type;
    pass(every_group + "WIND_MAG_OUTPUT ON\nWIND_STRESS_OUTPUT ON\nWIND_STRESS_MAG_OUTPUT ON\n");
    std::vector<Step> met;
    for (const Step& s : steps)
      if (s.file == "bay_met.h5") met.push_back(s);
    EXPECT_EQ(met, c.met) << c.type;
  }
  // The stress is kept per unit water density and written in N/m^2.
  EXPECT_FLOAT_EQ(at("bay_met.h5", "Wind_Stress_Magnitude", 2), FLOW_DATA::rho_water * std::hypot(6.0f, 6.0f));
}

// Salinity writes no progress line of its own.
TEST_F(GlobalOutput, SalinityAlone) {
  SAL_DATA::calc_salinity = true;
  // No other group is given a time list, so salinity must be the only dataset written.
  pass("TIME_LIST_2 1 0 1 1\nSALT_OUT_TIMES_LIST 2\n");
  EXPECT_EQ(steps, (std::vector<Step>{{"bay_salt.h5", "Simulation/Salinity", "ppt", S, wet}}));
  EXPECT_EQ(console, "");
}

// An output pass and a debug dump read the model and change none of its fields.
TEST_F(GlobalOutput, OutputLeavesTheFlowStateAsItFound) {
  using namespace FLOW_DATA;
  // Waves, mass flux and debug mode are switched on so that the passes also go through the code
  // that works with us and vs, where the velocities could be altered.
  FLOW_DATA::wave_flux_on = true;
  FLOW_DATA::debug_mode = true;
  STEER_DATA::wave_on = true;
  const std::vector<qel::Array1<float>*> cells = {&p, &p1, &dpx, &dpy, &eta, &uv, &h, &h1, &u, &u1, &dux, &duy,
                                                  &v, &v1, &dvx, &dvy, &pp, &dppx, &dppy, &resp, &resu, &resv,
                                                  &vis, &us, &vs};
  // The copies are taken before pass, so changes made while reading the cards or setting up the
  // files would be caught as well.
  std::vector<std::vector<float>> before;
  for (auto* a : cells) before.push_back(a->storage());
  const std::vector<int> wet_before = iwet.storage();
  const std::vector<float> flux_before = flux.storage();
  pass(every_group + flow_switches + "OUTPUT_WAVE_DETAILS ON\n");
  DEBUG_XMDF();
  // The bytes are compared, not the values, so even a NaN must come back unchanged. That matters
  // for u1 and v1, which model_state does not assign.
  for (size_t k = 0; k < cells.size(); ++k)
    EXPECT_EQ(std::memcmp(cells[k]->data(), before[k].data(), before[k].size() * sizeof(float)), 0) << "array " << k;
  EXPECT_EQ(iwet.storage(), wet_before);
  EXPECT_EQ(std::memcmp(flux.data(), flux_before.data(), flux_before.size() * sizeof(float)), 0);
}

// ---- The debug dump ----------------------------------------------------------------------

namespace {

std::vector<std::string> paths_of(const std::vector<Step>& steps) {
  std::vector<std::string> out;
  // Drops the leading group, so "Bay/Depth_Debug" becomes "Depth_Debug" and one list serves runs
  // with different labels. A path without a slash is kept whole, since npos + 1 wraps to 0.
  for (const Step& s : steps) out.push_back(s.path.substr(s.path.find('/') + 1));
  return out;
}

// The 20 datasets of a plain flow run, in writing order. Both debug tests build on this list, and
// the three residuals carry no _Debug suffix.
const std::vector<std::string> debug_flow = {
    "Depth_Debug",    "Wet_Debug",      "Total_Depth_Debug",   "Water_Elevation_Debug", "Current_Velocity_Debug",
    "dux_Debug",      "duy_Debug",      "dvx_Debug",           "dvy_Debug",             "Current_Magnitude_Debug",
    "Eddy_Viscosity_Debug", "Pressure_Debug", "dpx_Debug",     "dpy_Debug",             "Pressure_Correction_Debug",
    "dppx_Debug",     "dppy_Debug",     "Vx_Norm_Res",         "Vy_Norm_Res",           "Pres_Norm_Res"};

}  // namespace

TEST_F(GlobalOutput, DebugDumpOfAFlowRun) {
  // The simulation label names the top group of the file, so the datasets below are read from
  // /Bay. Without the card the group is /Simulation.
  qel::test::run_cards(diag, "SIMULATION_LABEL Bay\nEND_PARAMETERS\n");
  OUTPUT_FILES_INIT();
  // An earlier run's debug file is replaced by the first dump.
  qel::test::write_dataset(diag_xmdf_file, qel::test::scalar_dataset("Bay/Old", {0.0}, {{1, 2, 3, 4, 5, 6}}));
  steps.clear();
  FLOW_DATA::timehrs = 1.5f;
  // This first dump goes through DEBUG_OUTPUT; the second below calls DEBUG_XMDF directly and must
  // append to the same file.
  DEBUG_OUTPUT();
  EXPECT_EQ(paths_of(steps), debug_flow);
  EXPECT_EQ(steps.size(), 20u);
  for (const Step& s : steps) EXPECT_EQ(s.file, "bay_diag.h5");
  EXPECT_FALSE(h5::exists(diag_xmdf_file, "/Bay/Old"));
  // The water level from the pressure in wet cells; dry cells null, but with
  // their values in the depth, wet flag and pressure.
  const auto level = h5::values<float>(diag_xmdf_file, "/Bay/Water_Elevation_Debug/Values");
  // The raw values are read in input-cell order with zero-based indices, so [0] is input cell 1,
  // whose level is 0.1 m.
  EXPECT_FLOAT_EQ(level[0], FLOW_DATA::p(1) * 0.101936795f);
  EXPECT_EQ(level[3], -999.0f);  // input cell 4: active cell 3, dry
  EXPECT_EQ(h5::values<float>(diag_xmdf_file, "/Bay/Wet_Debug/Values")[3], 0.0f);
  EXPECT_FLOAT_EQ(h5::values<float>(diag_xmdf_file, "/Bay/Pressure_Debug/Values")[3], FLOW_DATA::p(3));
  EXPECT_FALSE(h5::exists(diag_xmdf_file, "/Bay/Wave_Height_Debug"));

  // A second dump of the run adds a step.
  FLOW_DATA::timehrs = 2.0f;
  DEBUG_XMDF();
  // Both times present means that the second dump did not replace the file again.
  EXPECT_EQ(h5::values<double>(diag_xmdf_file, "/Bay/Depth_Debug/Times"), (std::vector<double>{1.5, 2.0}));
}

TEST_F(GlobalOutput, DebugDumpWithSedimentWavesAndWind) {
  SED_DATA::sed_on = true;
  SED_DATA::single_size = false;
  SED_DATA::sed_model = 1;
  SED_DATA::adapt_tot_method = 1;
  STEER_DATA::wave_on = true;
  // Both wind sources are on at once, which is what makes the precedence check on the stress below
  // meaningful.
  MET_DATA::wind_curve_on = true;
  MET_DATA::windpres_field_on = true;
  qel::test::run_cards(diag, "END_PARAMETERS\n");
  OUTPUT_FILES_INIT();
  steps.clear();
  DEBUG_XMDF();
  std::vector<std::string> expected = debug_flow;
  for (const char* name : {"Concentration_Debug", "Capacity_Debug", "Total_Sediment_Transport_Debug", "alphat_Debug",
                           "Beta_t_Debug", "Beta_s_Debug", "D50", "D35", "D90", "Wave_Height_Debug",
                           "Wave_Period_Debug", "Wave_Height_Vec", "Wave_Rad_Stress_Debug", "Wave_Rad_Str_Mag_Debug",
                           "Wind_Stress_Debug"})
    expected.push_back(name);
  EXPECT_EQ(paths_of(steps), expected);
  EXPECT_EQ(steps.size(), 35u);
  // Index 29 is Wave_Height_Debug: it follows the 20 flow datasets and nine sediment ones.
  EXPECT_EQ(steps[29].units, "m/s") << "the wave height's units as the dump writes them";
  // The curve's stress wins over the field's.
  const auto stress = h5::values<float>(diag_xmdf_file, "/Simulation/Wind_Stress_Debug/Values");
  // The first two values are the x and y components in input cell 1. The field would have given
  // 3.0 for both.
  EXPECT_FLOAT_EQ(stress[0], 0.1f);
  EXPECT_FLOAT_EQ(stress[1], 0.2f);
  EXPECT_FLOAT_EQ(h5::values<float>(diag_xmdf_file, "/Simulation/D50/Values")[0], 1000.0f * SED_DATA::d50(1));

  // Adaptation lengths with the methods 5 and up; D16 and D84 for that composition.
  steps.clear();
  SED_DATA::adapt_tot_method = 5;
  SED_DATA::sed_model = 3;
  SED_DATA::bed_layer(1).comp_method = 2;
  DEBUG_XMDF();
  // The recorded steps are searched, not the file, because the file still holds D35, D90 and the
  // capacity from the first dump.
  const auto names = paths_of(steps);
  for (const char* name : {"vLsus_Debug", "vLtot_Debug", "D16", "D84"})
    EXPECT_NE(std::find(names.begin(), names.end(), name), names.end()) << name;
  for (const char* name : {"Capacity_Debug", "D35", "D90"})
    EXPECT_EQ(std::find(names.begin(), names.end(), name), names.end()) << name;
}
