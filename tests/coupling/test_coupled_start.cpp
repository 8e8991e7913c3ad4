// The coupled start of both run modes and the steering cycle that continues
// from it (run mode 3 with a scripted wave model), the steering and roller
// summaries, and the steering and roller card words.
#include <gtest/gtest.h>

#include <cmath>
#include <string>
#include <vector>

#include "BND_DATA.h"
#include "FLOW_DATA.h"
#include "GRID_DATA.h"
#include "ROLLER_DATA.h"
#include "RUN_DATA.h"
#include "SED_DATA.h"
#include "STEER_DATA.h"
#include "WAVE_FIELD_DATA.h"
#include "WAVE_MODEL_DATA.h"
#include "coupling/roller.h"
#include "coupling/steering.h"
#include "support/card_fixtures.h"
#include "support/grid_fixtures.h"
#include "support/run_helpers.h"
#include "support/xmdf_fixture.h"
#include "base/platform.h"

namespace {

namespace W = WAVE_FIELD_DATA;
namespace WM = WAVE_MODEL_DATA;
namespace F = FLOW_DATA;
using qel::test::lines_of;
namespace S = STEER_DATA;

// ---- Summaries ------------------------------------------------------------------

class Summaries : public ::testing::Test {
 protected:
  void SetUp() override {
    RUN_DATA::flow_path = "/runs/bay/";
    RUN_DATA::card_file = "/runs/bay/bay.qelcards";
    RUN_DATA::input_version = 3.8f;
    S::wave_path = "/runs/wave/";
    S::wave_sim_file = "beach.sim";
    S::steer_interval = 10800.0f;
    S::wse_method = 3;
    S::vel_method = 1;
    S::bed_method = 2;
    S::wave_time_interp = true;
    S::wave_height_path = "Bay/Datasets/H";
    S::wave_period_path = "Bay/Datasets/T";
    S::wave_dir_path = "Bay/Datasets/D";
    S::wave_diss_path = "Bay/Datasets/Q";
    S::wave_rstress_path = "Bay/Datasets/F";
  }
  void TearDown() override {
    S::run_mode = 3;
    F::debug_mode = false;
    RUN_DATA::flow_path.clear();
    RUN_DATA::card_file.clear();
    ROL_DEFAULT();
  }
  // The summary's screen lines, checked equal to the lines the diagnostic
  // file received, and the file closed again.
  static std::string summary(void (*routine)()) {
    qel::test::DiagFileScope diag;
    testing::internal::CaptureStdout();
    routine();
    const std::string screen = testing::internal::GetCapturedStdout();
    EXPECT_FALSE(RUN_DATA::diag_unit.is_open());
    EXPECT_EQ(diag.text(), screen);
    return screen;
  }
};

const std::string flow_block =
    "\n"
    "QEL-Flow Path:                  /runs/bay/\n"
    "QEL-Flow Card File:             bay.qelcards\n"
    "Input Version:                  3.80\n";

TEST_F(Summaries, SteeringSummaryOfEachRunMode) {
  const int bed_card = S::bed_method;  // as the cards set it
  S::run_mode = 2;
  EXPECT_EQ(summary(STEER_SUMMARY), flow_block);
  F::debug_mode = true;
  EXPECT_EQ(summary(STEER_SUMMARY), flow_block + "\nDebug Mode:                     ON\n");
  F::debug_mode = false;

  // With sediment transport the wave grid's bed follows the flow model's
  // (the method settled from its unset value); without, it keeps its own.
  S::run_mode = 3;
  SED_DATA::sed_on = true;
  S::bed_method = bed_card;
  const std::string inline_block =
      "\n"
      "QEL-Wave Path:                  /runs/wave/\n"
      "QEL-Wave Sim File:              beach.sim\n"
      "\n"
      "Steering Mode:                  ON\n"
      "Steering Interval:              3.000 hrs\n"
      "Wave-to-Flow Coupling:\n"
      "  Temporal Interpolation:       LINEAR\n"
      "\n"
      "Wave-to-Flow Coupling:\n"
      "  Temporal Extrapolation: \n"
      "    Water Level: \n"
      "      wse(wave_time,wave_grid) = wse(flow_time,flow_grid) \n"
      "             + tide(wave_time) - tide(flow_time)\n"
      "    Current Velocities:\n"
      "      vel(wave_time,wave_grid) = vel(flow_time,flow_grid)\n"
      "    Bed Elevation: \n"
      "      zb(wave_time,wave_grid) = zb(start_time,wave_grid) \n"
      "           + zb(flow_time,flow_grid) - zb(start_time,flow_grid)\n";
  EXPECT_EQ(summary(STEER_SUMMARY), flow_block + inline_block);
  SED_DATA::sed_on = false;
  S::bed_method = -1;
  EXPECT_NE(summary(STEER_SUMMARY).find("    Bed Elevation: \n      zb(wave_grid) = zb(wave_grid)\n"), std::string::npos);

  // The real interpolation setting; a method outside its table writes no line.
  S::wave_time_interp = false;
  S::wse_method = 0;
  S::vel_method = 7;
  S::bed_method = 0;
  F::debug_mode = true;
  const std::string text = summary(STEER_SUMMARY);
  EXPECT_NE(text.find("\n  Temporal Interpolation:       OFF\n"), std::string::npos) << text;
  EXPECT_NE(text.find("\n    Water Level: \n      wse(wave_time,wave_grid) = 0.0\n    Current Velocities:\n"
                      "    Bed Elevation: \n      zb(wave_grid) = zb(wave_grid)\n\nDebug Mode:                     ON\n"),
            std::string::npos)
      << text;
  F::debug_mode = false;

  S::run_mode = 4;
  EXPECT_EQ(summary(STEER_SUMMARY), flow_block +
                                        "Wave Height Dataset:            Bay/Datasets/H\n"
                                        "Wave Period Dataset:            Bay/Datasets/T\n"
                                        "Wave Direction Dataset:         Bay/Datasets/D\n"
                                        "Wave Dissipation Dataset:       Bay/Datasets/Q\n"
                                        "Radiation Stress Dataset:       Bay/Datasets/F\n"
                                        "Wave Dataset Time Units:        none (seconds)\n");

  // A card file without extension keeps the ".".
  S::run_mode = 2;
  RUN_DATA::card_file = "/runs/bay/bay";
  EXPECT_NE(summary(STEER_SUMMARY).find("\nQEL-Flow Card File:             bay.\n"), std::string::npos);

  // Values too wide for their fields widen them: never asterisks.
  S::run_mode = 3;
  S::steer_interval = 3.6e8f;
  RUN_DATA::input_version = 12345.0f;
  const std::string wide = summary(STEER_SUMMARY);
  EXPECT_NE(wide.find("\nInput Version:                  12345.00\n"), std::string::npos) << wide;
  EXPECT_NE(wide.find("\nSteering Interval:            100000.000 hrs\n"), std::string::npos) << wide;
}

TEST_F(Summaries, RollerSummaryOffAndOn) {
  ROL_DEFAULT();
  EXPECT_EQ(summary(ROL_SUMMARY), "\nRoller Model:                   OFF\n");
  ROLLER_DATA::calc_roller = true;
  ROLLER_DATA::roller_massflux = true;
  ROLLER_DATA::roller_diss = 0.08f;
  ROLLER_DATA::roller_scheme = 2;
  EXPECT_EQ(summary(ROL_SUMMARY),
            "\nRoller Model:                   ON\n"
            "  Mass Flux:                    ON\n"
            "  Dissipation Coefficient:       0.08\n"
            "  Wave Breaking Efficiency:      1.00\n"
            "  Transport Scheme:             LAX\n");
  for (const auto& [scheme, name] : {std::pair{1, "UPWIND1"}, std::pair{3, "UPWIND2"}, std::pair{9, "UPWIND2"}}) {
    ROLLER_DATA::roller_scheme = scheme;
    EXPECT_NE(summary(ROL_SUMMARY).find(std::string("\n  Transport Scheme:             ") + name + "\n"),
              std::string::npos);
  }
  // An efficiency too wide for its field widens it: never asterisks.
  ROLLER_DATA::roller_eff = 1000.0f;
  EXPECT_NE(summary(ROL_SUMMARY).find("\n  Wave Breaking Efficiency:     1000.00\n"), std::string::npos);
}

// ---- Card words -------------------------------------------------------------------

TEST(SteeringCards, EveryWordIsTakenAndReadsNothing) {
  const char* words[] = {
      "QEL-WAVE_SIM_FILE", "QEL_WAVE_SIM_FILE", "QELWAVE_SIM_FILE", "WAVE_SIM_FILE", "STEERING_INTERVAL",
      "TEMPORAL_WAVE_INTERPOLATION", "WAVE_WATER_LEVEL", "FLOW-TO-WAVE_WATER_LEVEL", "FLOW_TO_WAVE_WATER_LEVEL",
      "FLOW-TO-WAVE_WATER_ELEVATION", "FLOW_TO_WAVE_WATER_ELEVATION", "WAVE_CURRENT_VELOCITY",
      "FLOW-TO-WAVE_CURRENT_VELOCITY", "FLOW_TO_WAVE_CURRENT_VELOCITY", "WAVE_BED_ELEVATION",
      "FLOW-TO-WAVE_BED_ELEVATION", "FLOW_TO_WAVE_BED_ELEVATION", "WAVE_WATER_DEPTH", "FLOW-TO-WAVE_WATER_DEPTH",
      "FLOW_TO_WAVE_WATER_DEPTH", "FLOW_TO_WAVE_DEPTH", "FLOW_EXTRAPOLATION_DISTANCE",
      "FLOW_TO_WAVE_EXTRAPOLATION_DISTANCE", "FLOW-TO-WAVE_EXTRAPOLATION_DISTANCE", "WAVE_EXTRAPOLATION_DISTANCE",
      "WAVE_TO_FLOW_EXTRAPOLATION_DISTANCE", "WAVE-TO-FLOW_EXTRAPOLATION_DISTANCE", "WAVE_RSTRESS_DATASET",
      "WAVE_HEIGHT_DATASET", "WAVE_PERIOD_DATASET", "WAVE_DIRECTION_DATASET", "WAVE_DISS_DATASET",
      "WAVE_BREAKING_SMOOTHING_ITERATIONS", "WAVE_BREAKING_SMOOTHING_ITER", "WAVE_BREAKING_SMOOTH_ITER",
      "WAVE_DISSIPATION_SMOOTHING_ITERATIONS", "WAVE_DISSIPATION_SMOOTHING_ITER", "WAVE_DISSIPATION_SMOOTH_ITER",
      "WAVE_STRESSES_SMOOTHING_ITERATIONS", "WAVE_STRESS_SMOOTHING_ITERATIONS", "WAVE_STRESSES_SMOOTHING_ITER",
      "WAVE_STRESSES_SMOOTH_ITER", "WAVE_STRESS_SMOOTH_ITER", "WAVE_PERIOD_SMOOTHING_ITERATIONS",
      "WAVE_PERIOD_SMOOTHING_ITER", "WAVE_PERIOD_SMOOTH_ITER", "QEL_VERSION"};
  EXPECT_EQ(std::size(words), 47u);
  STEERING_DEFAULTS();
  for (const char* word : words) {
    // The value is left alone: the pre-scan read it already.
    EXPECT_TRUE(qel::test::offer_first_card(std::string(word) + " 7\nNEXT\n", STEER_CARDS)) << word;
    EXPECT_EQ(S::period_smooth_iter, 4) << word;
    EXPECT_EQ(qel::test::next_card_word(), "NEXT") << word;
  }
  EXPECT_FALSE(qel::test::offer_first_card("steering_interval 3\n", STEER_CARDS));
  EXPECT_FALSE(qel::test::offer_first_card("ROLLER 3\n", STEER_CARDS));
}

TEST(RollerCards, WordsAndValues) {
  using namespace ROLLER_DATA;
  struct Case {
    const char* line;
    int scheme;
    float diss, eff, tol;
    bool on;
  };
  const Case cases[] = {
      {"CALC_ROLLER ON", 1, 0.1f, 1.0f, 0.001f, true},
      {"SURFACE_ROLLER ON", 1, 0.1f, 1.0f, 0.001f, true},
      {"ROLLER ON", 1, 0.1f, 1.0f, 0.001f, true},
      {"ROLLER MAYBE", 1, 0.1f, 1.0f, 0.001f, false},  // a warning; the switch keeps its value
      {"ROLLER_DISSIPATION_COEFFICIENT 0.2", 1, 0.2f, 1.0f, 0.001f, false},
      {"ROLLER_DISSIPATION_COEF 0.08", 1, 0.08f, 1.0f, 0.001f, false},
      {"ROLLER_EFFICIENCY_COEFFICIENT 0.5", 1, 0.1f, 0.5f, 0.001f, false},
      {"ROLLER_EFFICIENCY_COEF -0.5", 1, 0.1f, -0.5f, 0.001f, false},  // used as read
      {"ROLLER_NORM_TOLERANCE 1e-4", 1, 0.1f, 1.0f, 1e-4f, false},
      {"ROLLER_SCHEME LAX-WENDROFF", 2, 0.1f, 1.0f, 0.001f, false},
      {"ROLLER_TRANSPORT_SCHEME SOU", 3, 0.1f, 1.0f, 0.001f, false},
      {"ROLLER_ADVECTION_SCHEME UPWIND2", 3, 0.1f, 1.0f, 0.001f, false},
      {"ROLLER_SCHEME upwind2", 1, 0.1f, 1.0f, 0.001f, false},
      {"ROLLER_SCHEME UPWIND", 1, 0.1f, 1.0f, 0.001f, false},
  };
  qel::test::DiagFileScope diag;
  for (const Case& c : cases) {
    ROL_DEFAULT();
    testing::internal::CaptureStdout();
    EXPECT_TRUE(qel::test::offer_first_card(std::string(c.line) + "\n", ROL_CARDS)) << c.line;
    testing::internal::GetCapturedStdout();
    EXPECT_EQ(roller_scheme, c.scheme) << c.line;
    EXPECT_FLOAT_EQ(roller_diss, c.diss) << c.line;
    EXPECT_FLOAT_EQ(roller_eff, c.eff) << c.line;
    EXPECT_FLOAT_EQ(roller_tol, c.tol) << c.line;
    EXPECT_EQ(calc_roller, c.on) << c.line;
  }
  EXPECT_FALSE(qel::test::offer_first_card("ROLLER_MASS_FLUX ON\n", ROL_CARDS));
  EXPECT_FALSE(qel::test::offer_first_card("roller ON\n", ROL_CARDS));
  // A value on the next line is never taken when that line is a card.
  ROL_DEFAULT();
  EXPECT_EQ(qel::test::run_expecting_stop([] {
              testing::internal::CaptureStdout();
              qel::test::offer_first_card("ROLLER_DISSIPATION_COEF\nROLLER ON\n", ROL_CARDS);
            }),
            1);
  testing::internal::GetCapturedStdout();
  ROL_DEFAULT();
}

// ---- Run mode 4 -----------------------------------------------------------------

class DatasetStart : public ::testing::Test {
 protected:
  void SetUp() override {
    qel::test::grid_cart_uniform(2, 1, 10.0f);
    GRID_DATA::grid_angle = 30.0f;
    S::run_mode = 4;
    S::steer_count = 0;
    S::wave_height_path = "G/Datasets/H";
    S::wave_period_path = "G/Datasets/T";
    S::wave_dir_path = "G/Datasets/D";
    S::wave_diss_path = "G/Datasets/Q";
    S::wave_rstress_path = "G/Datasets/F";
  }
  void TearDown() override {
    GRID_DATA::grid_angle = 0.0f;
    S::run_mode = 3;
    S::steer_count = 0;
    S::wtime1 = S::wtime2 = 0.0f;
    F::timesec = 0.0f;
  }
  // Steps at the given stamps (s): height 1, 2, ...; period 6, 7, ...;
  // direction along the grid's axis then 90 degrees from it; dissipation
  // 10, 20, ...; forcing (0.4, -0.2) k.
  void datasets(const std::vector<double>& stamps) {
    const std::string file = dir.file("g.h5");
    GRID_DATA::grid_file = file;
    const int n = GRID_DATA::ncells;
    std::vector<std::vector<float>> h, t, d, q, f;
    for (std::size_t k = 1; k <= stamps.size(); ++k) {
      const float a = static_cast<float>(k);
      h.emplace_back(n, a);
      t.emplace_back(n, 5.0f + a);
      d.emplace_back(n, k == 1 ? 30.0f : 120.0f);
      q.emplace_back(n, 10.0f * a);
      std::vector<float> v;
      for (int c = 0; c < n; ++c) v.push_back(0.4f * a), v.push_back(-0.2f * a);
      f.push_back(v);
    }
    qel::test::write_dataset(file, qel::test::in_seconds(qel::test::scalar_dataset(S::wave_height_path, stamps, h)));
    qel::test::write_dataset(file, qel::test::in_seconds(qel::test::scalar_dataset(S::wave_period_path, stamps, t)));
    qel::test::write_dataset(file, qel::test::in_seconds(qel::test::scalar_dataset(S::wave_dir_path, stamps, d)));
    qel::test::write_dataset(file, qel::test::in_seconds(qel::test::scalar_dataset(S::wave_diss_path, stamps, q)));
    qel::test::write_dataset(file, qel::test::in_seconds(qel::test::vector_dataset(S::wave_rstress_path, stamps, f)));
  }
  qel::test::TempDir dir;
};

// A start at 1800 s, half way through a one-hour ramp, before the first
// stamp (2400 s): level 1 holds step 1, level 2 step 2, the current level is
// step 1 ramped, the directions turned into the grid's axes.
TEST_F(DatasetStart, FirstTwoStepsTimesRampAndDirection) {
  datasets({2400.0, 6000.0, 9600.0});
  F::timesec = 1800.0f;
  F::rampdur = 1.0f;
  STEER_START();
  EXPECT_FLOAT_EQ(F::ramp, 0.5f);
  EXPECT_EQ(S::steer_count, 2);
  EXPECT_EQ(S::wtime1, 1800.0f);
  EXPECT_EQ(S::wtime2, 6000.0f);
  const float r = std::sqrt(0.5f);
  for (int c = 1; c <= GRID_DATA::ncells; ++c) {
    EXPECT_FLOAT_EQ(W::Whgt(c), 1.0f * r);
    EXPECT_FLOAT_EQ(W::Wper(c), 6.0f);
    EXPECT_FLOAT_EQ(W::wavestrx(c), 0.2f);
    EXPECT_FLOAT_EQ(W::wavestry(c), -0.1f);
    EXPECT_FLOAT_EQ(W::wavediss(c), 5.0f);
    EXPECT_EQ(W::Wbrk(c), 0.0f);
    // Step 1 along the grid's axis (30 degrees), step 2 at 120 degrees.
    EXPECT_NEAR(W::wunitx(c), 1.0f, 1e-6);
    EXPECT_NEAR(W::wunity(c), 0.0f, 1e-6);
    EXPECT_EQ(W::wunitx1(c), W::wunitx(c));
    EXPECT_NEAR(W::wunitx2(c), 0.0f, 1e-6);
    EXPECT_NEAR(W::wunity2(c), 1.0f, 1e-6);
    EXPECT_EQ(W::Whgt1(c), 1.0f);
    EXPECT_EQ(W::Whgt2(c), 2.0f);
    EXPECT_EQ(W::Wper2(c), 7.0f);
    EXPECT_EQ(W::wavediss2(c), 20.0f);
    EXPECT_EQ(W::wavestrx2(c), 0.8f);
    EXPECT_EQ(W::wavestry2(c), -0.4f);
    EXPECT_EQ(W::Wang(c), 120.0f);
  }
  // A cold start with a ramp: the current height, forcing and dissipation
  // start at zero, the period and direction unramped.
  S::steer_count = 0;
  F::timesec = 0.0f;
  STEER_START();
  EXPECT_EQ(F::ramp, 0.0f);
  EXPECT_EQ(S::wtime1, 0.0f);
  EXPECT_EQ(W::Whgt(1), 0.0f);
  EXPECT_EQ(W::wavestrx(1), 0.0f);
  EXPECT_EQ(W::wavediss(1), 0.0f);
  EXPECT_EQ(W::Wper(1), 6.0f);
  // No ramp duration: ramp 1 at time 0 as well.
  S::steer_count = 0;
  F::rampdur = 0.0f;
  STEER_START();
  EXPECT_EQ(F::ramp, 1.0f);
  EXPECT_EQ(W::Whgt(1), 1.0f);
}

// Datasets of one step: the second read stops the run with the reader's message.
TEST_F(DatasetStart, OneStepDatasetsStopTheRun) {
  qel::test::DiagFileScope diag;  // first: it clears the test's directory
  datasets({0.0});
  F::timesec = 0.0f;
  F::rampdur = 1.0f;
  testing::internal::CaptureStdout();
  const int status = qel::test::run_expecting_stop([] { STEER_START(); });
  const std::string screen = testing::internal::GetCapturedStdout();
  EXPECT_EQ(status, 1) << screen;
  EXPECT_NE(screen.find("G/Datasets/H"), std::string::npos) << screen;
}

// Run modes 1 and 2 (and 5) leave everything alone.
TEST_F(DatasetStart, OtherRunModesDoNothing) {
  for (int mode : {1, 2, 5}) {
    S::run_mode = mode;
    STEER_START();
    EXPECT_EQ(S::steer_count, 0) << mode;
  }
}

// ---- Run mode 3 with a scripted wave model ------------------------------------------

// The scripted wave model: run k (k = 1, 2, ...) returns uniform fields of
// height k, period 5 + k, direction 0, forcing (0.1 k, -0.05 k), breaking
// with dissipation 0.02 k, over a 3 x 2 wave grid of 20 m cells that covers
// the flow grid. It records the flow time of each call and the water level
// handed to it at wave cell (2, 1).
struct ScriptedWaveModel {
  static inline std::vector<float> call_times, levels;
  static void run() {
    namespace WM = WAVE_MODEL_DATA;
    const int k = static_cast<int>(call_times.size()) + 1;
    call_times.push_back(F::timesec);
    if (k == 1) {
      WM::ni = 3;
      WM::nj = 2;
      WM::dxi.allocate(0, 4);
      WM::dyj.allocate(0, 3);
      WM::dxi.fill(20.0f);
      WM::dyj.fill(20.0f);
      WM::xorig = -10.0f;
      WM::yorig = -5.0f;
      WM::azimuth = 0.0f;
      WM::imod = 0;
      WM::wforce.allocate(3, 2, 4);
      WM::wforce.fill(0.0f);
      for (int i = 1; i <= 3; ++i)
        for (int j = 1; j <= 2; ++j) WM::wforce(i, j, 1) = 5.0f;
      for (auto* p : {&WM::rsfx, &WM::rsfy, &WM::hsig, &WM::twave, &WM::dwave, &WM::dissw}) p->allocate(0, 4, 0, 3);
      WM::ibrk.allocate(0, 4, 0, 3);
    }
    levels.push_back(WM::wforce(2, 1, 2));
    const float a = static_cast<float>(k);
    WM::hsig.fill(a);
    WM::twave.fill(5.0f + a);
    WM::dwave.fill(0.0f);
    WM::rsfx.fill(0.1f * a);
    WM::rsfy.fill(-0.05f * a);
    WM::dissw.fill(-0.02f * a);
    WM::ibrk.fill(1);
    WM::rec_date_hi = 0;
    WM::rec_date_lo = k;
    qel::console_write_line("scripted wave run " + std::to_string(k));
  }
};

class InlineStart : public ::testing::Test {
 protected:
  static void p_level(float level) { F::p.fill(9.81f * level); }
  void SetUp() override {
    qel::test::grid_cart_uniform(4, 3, 10.0f);
    const int nd = GRID_DATA::ncellsd;
    for (auto* a : {&F::u, &F::v, &F::us, &F::vs, &F::h}) a->allocate(nd), a->fill(0.0f);
    F::p.allocate(nd);
    F::p.fill(9.81f * 0.25f);  // level 0.25 m
    F::h.fill(1.25f);
    F::iwet.allocate(nd);
    F::iwet.fill(1);
    SED_DATA::zb0.allocate(nd);
    F::drydep = 0.05f;
    F::rho_water = 1000.0f;
    F::debug_mode = false;
    F::wave_flux_on = false;
    F::rampdur = 1.0f;
    SED_DATA::sed_on = false;
    ROLLER_DATA::calc_roller = false;
    RUN_DATA::flow_path = dir.dir();
    S::wave_path = dir.dir();
    S::run_mode = 3;
    S::steer_count = 0;
    S::steer_interval = 3600.0f;
    S::wse_method = 1;
    S::vel_method = 1;
    S::bed_method = 0;
    S::wave_time_interp = true;
    S::f2w_extrap_mode = S::w2f_extrap_mode = 2;
    ScriptedWaveModel::call_times.clear();
    ScriptedWaveModel::levels.clear();
    saved = qel::coupling::wave_model_run();
    qel::coupling::wave_model_run() = &ScriptedWaveModel::run;
  }
  void TearDown() override {
    qel::coupling::wave_model_run() = saved;
    S::steer_count = 0;
    S::wtime1 = S::wtime2 = 0.0f;
    S::wave_time_interp = true;
    S::wse_method = 3;
    S::bed_method = 1;
    F::timesec = 0.0f;
    RUN_DATA::flow_path.clear();
    S::wave_path.clear();
  }
  qel::test::TempDir dir;
  qel::test::DiagFileScope diag;
  qel::coupling::WaveRun saved = nullptr;
};

// The start 900 s into a one-hour ramp: levels 1 and 2 both hold the first
// run; height scaled by the root of the ramp, forcing and dissipation by the
// ramp; the closing lines on the screen only, after the transfer.
TEST_F(InlineStart, FirstRunFillsBothLevelsRamped) {
  F::timesec = 900.0f;
  testing::internal::CaptureStdout();
  STEER_START();
  const std::vector<std::string> screen = lines_of(testing::internal::GetCapturedStdout());
  EXPECT_EQ(ScriptedWaveModel::call_times, std::vector<float>{900.0f});
  EXPECT_EQ(S::steer_count, 1);
  EXPECT_EQ(S::wtime1, 900.0f);
  EXPECT_EQ(S::wtime2, 900.0f);
  EXPECT_FLOAT_EQ(F::ramp, 0.25f);
  EXPECT_FLOAT_EQ(F::timehrs, 0.25f);
  EXPECT_FALSE(W::wxgrid.allocated());  // the axes are released
  ASSERT_TRUE(ROLLER_DATA::rol_dxc.allocated());
  EXPECT_EQ(ROLLER_DATA::rol_dxc(2), 40.0f);
  for (int c = 1; c <= GRID_DATA::ncells; ++c) {
    EXPECT_NEAR(W::Whgt2(c), 1.0f, 1e-5);
    EXPECT_EQ(W::Whgt1(c), W::Whgt2(c));
    EXPECT_EQ(W::Wper1(c), W::Wper2(c));
    EXPECT_EQ(W::wavestrx1(c), W::wavestrx2(c));
    EXPECT_EQ(W::wavediss1(c), W::wavediss2(c));
    EXPECT_EQ(W::Wbrk1(c), W::Wbrk2(c));
    EXPECT_NEAR(W::wavestrx2(c), 0.1f, 1e-6);
    EXPECT_NEAR(W::wavediss2(c), 20.0f, 1e-4);  // -dissipation x density where breaking
    EXPECT_FLOAT_EQ(W::Whgt(c), W::Whgt2(c) * 0.5f);
    EXPECT_FLOAT_EQ(W::wavestrx(c), W::wavestrx2(c) * 0.25f);
    EXPECT_FLOAT_EQ(W::wavestry(c), W::wavestry2(c) * 0.25f);
    EXPECT_FLOAT_EQ(W::wavediss(c), W::wavediss2(c) * 0.25f);
    EXPECT_EQ(W::Wper(c), W::Wper2(c));
    EXPECT_EQ(W::wunitx(c), W::wunitx2(c));
    EXPECT_EQ(W::Wbrk(c), W::Wbrk2(c));
  }
  const std::vector<std::string> tail(screen.end() - 4, screen.end());
  EXPECT_EQ(tail, (std::vector<std::string>{" Wave-to-flow interpolation complete", "*** Finished QEL-Wave Run ***", "",
                                            "*** Starting QEL-Flow Run ***"}));
  EXPECT_EQ(screen.front(), "scripted wave run 1");
  EXPECT_EQ(diag.text().find("Finished QEL-Wave Run"), std::string::npos);
}

// Index of `line` in `lines` at or after `from`; lines.size() when absent.
std::size_t find_line(const std::vector<std::string>& lines, const std::string& line, std::size_t from) {
  for (std::size_t k = from; k < lines.size(); ++k)
    if (lines[k] == line) return k;
  return lines.size();
}

// Start 0 s, flow steps of 600 s, steering interval 3600 s, one-hour ramp:
// a cycle at the first step (weight 1/6), the weights 2/6 to 5/6 after it,
// the new level at 3600 s without a cycle, the next cycle at 4200 s.
TEST_F(InlineStart, SteeringTimeline) {
  F::timesec = 0.0f;
  testing::internal::CaptureStdout();
  STEER_START();
  EXPECT_EQ(W::Whgt(1), 0.0f);  // ramp 0
  struct Expect {
    float t;
    int count;
    float level;  // the interpolated height before the ramp
  };
  const Expect steps[] = {{600, 2, 1 + 1.0f / 6}, {1200, 2, 1 + 2.0f / 6}, {1800, 2, 1 + 3.0f / 6},
                          {2400, 2, 1 + 4.0f / 6}, {3000, 2, 1 + 5.0f / 6}, {3600, 2, 2.0f},
                          {4200, 3, 2 + 1.0f / 6}, {4800, 3, 2 + 2.0f / 6}};
  for (const Expect& e : steps) {
    F::timesec = e.t;
    F::ramp = std::min(e.t / 3600.0f, 1.0f);
    p_level(0.25f + e.t / 1.0e5f);  // the flow's level moves on
    WAVE_EVAL();
    EXPECT_EQ(S::steer_count, e.count) << e.t;
    for (int c = 1; c <= GRID_DATA::ncells; ++c) {
      EXPECT_NEAR(W::Whgt(c), e.level * std::sqrt(F::ramp), 2e-5) << e.t;
      EXPECT_NEAR(W::wavestrx(c), 0.1f * e.level * F::ramp, 2e-6) << e.t;
      EXPECT_NEAR(W::Wper(c), 5.0f + e.level, 2e-5) << e.t;
    }
  }
  const std::string screen = testing::internal::GetCapturedStdout();
  EXPECT_EQ(ScriptedWaveModel::call_times, (std::vector<float>{0.0f, 600.0f, 4200.0f}));
  EXPECT_EQ(S::wtime1, 3600.0f);
  EXPECT_EQ(S::wtime2, 7200.0f);
  // The wave model of a cycle sees the flow's level at the cycle's flow time.
  ASSERT_EQ(ScriptedWaveModel::levels.size(), 3u);
  EXPECT_NEAR(ScriptedWaveModel::levels[1], 0.25f + 600.0f / 1.0e5f, 1e-5);
  EXPECT_NEAR(ScriptedWaveModel::levels[2], 0.25f + 4200.0f / 1.0e5f, 1e-5);

  // The lines of the cycle at 600 s, screen and diagnostic file.
  const std::vector<std::string> s = lines_of(screen);
  std::size_t k = find_line(s, "*** QEL-Flow run succesful ***", 0);
  ASSERT_LT(k, s.size());
  EXPECT_EQ(s[k - 1], "");
  k = find_line(s, "*** Starting QEL-Wave run ***", k);
  ASSERT_LT(k + 2, s.size());
  EXPECT_EQ(s[k + 1], "");
  EXPECT_EQ(s[k + 2], "scripted wave run 2");
  EXPECT_EQ(s[k + 3], "");
  EXPECT_EQ(s[k + 4], "*** QEL-Wave run succesful ***");
  EXPECT_EQ(s[k + 5], "");
  k = find_line(s, "*** Starting QEL-Flow Run ***", k);
  ASSERT_LT(k, s.size());
  EXPECT_EQ(s[k - 1], "");
  EXPECT_LT(find_line(s, " Wave-to-flow interpolation complete", find_line(s, "scripted wave run 2", 0)), k);

  const std::vector<std::string> d = lines_of(diag.text());
  k = find_line(d, "*** QEL-Flow run succesful ***", 0);
  ASSERT_LT(k, d.size());
  EXPECT_EQ(d[k - 1], "");
  k = find_line(d, "*** Starting QEL-Wave run ***", k);
  ASSERT_LT(k + 5, d.size());
  // The transfer writes on the screen only.
  EXPECT_EQ(std::vector<std::string>(d.begin() + k, d.begin() + k + 6),
            (std::vector<std::string>{"*** Starting QEL-Wave run ***", "", "", "*** QEL-Wave run succesful ***", "",
                                      "*** Starting QEL-Flow Run ***"}));
}

// Without temporal interpolation the old level holds until the new wave time.
TEST_F(InlineStart, NoTemporalInterpolationHoldsTheOldLevel) {
  S::wave_time_interp = false;
  F::timesec = 0.0f;
  testing::internal::CaptureStdout();
  STEER_START();
  for (float t : {600.0f, 1800.0f, 3000.0f, 3600.0f}) {
    F::timesec = t;
    F::ramp = 1.0f;
    WAVE_EVAL();
    EXPECT_NEAR(W::Whgt(1), t < 3600.0f ? 1.0f : 2.0f, 1e-5) << t;
  }
  testing::internal::GetCapturedStdout();
}

}  // namespace
