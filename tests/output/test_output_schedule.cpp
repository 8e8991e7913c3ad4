// The output schedule (listed times against the model clock, the progress
// line) and the set-up of the output files and groups.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <filesystem>
#include <functional>
#include <string>
#include <vector>

#include "FLOW_DATA.h"
#include "GRID_DATA.h"
#include "OUTPUT_DATA.h"
#include "flow/flow.h"
#include "h5_read.h"
#include "output/xmdf_output.h"
#include "output_test_support.h"
#include "support/grid_fixtures.h"
#include "support/xmdf_fixture.h"

using namespace OUTPUT_DATA;
namespace h5 = qel::test::h5;
using qel::test::DiagFileScope;

namespace {

// Group g follows a list of the given times.
void group_with_times(int g, const std::vector<double>& times) {
  out_group_rec& grp = out_group(g);
  grp.on = !times.empty();
  grp.ntimes = static_cast<int>(times.size());
  grp.times.allocate(grp.ntimes);
  for (int k = 1; k <= grp.ntimes; ++k) grp.times(k) = times[static_cast<size_t>(k - 1)];
  grp.next_time = 1;
  grp.due_step = -1;
}

void clock_at(float hours) {
  FLOW_DATA::timehrs = hours;
  FLOW_DATA::timesec = hours * 3600.0f;
}

class Schedule : public ::testing::Test {
 protected:
  void SetUp() override {
    qel::test::fresh_output();
    qel::test::reset_other_modules();
    FLOW_DATA::dt = 600.0f;
  }
};

}  // namespace

// No schedule moves the clock: a listed time is due at the first step at or
// after it and stamped with that step's time unless the two differ by the
// clock's rounding only.
TEST_F(Schedule, ListedTimeIsDueAtTheFirstStepAtOrAfterItAndTheClockStays) {
  group_with_times(1, {0, 1, 2});
  clock_at(0.0f);
  EXPECT_TRUE(OUTPUT_TIME_DUE(1));
  EXPECT_EQ(out_time, 0.0f);
  clock_at(0.9f);
  EXPECT_FALSE(OUTPUT_TIME_DUE(1));
  clock_at(1.0278f);
  EXPECT_TRUE(OUTPUT_TIME_DUE(1));
  EXPECT_EQ(FLOW_DATA::timehrs, 1.0278f);
  EXPECT_EQ(FLOW_DATA::timesec, 1.0278f * 3600.0f);
  EXPECT_EQ(out_time, 1.0278f);
  // Asked again in the same pass (the ASCII writer after the XMDF one).
  out_time = -1.0f;
  EXPECT_TRUE(OUTPUT_TIME_DUE(1));
  EXPECT_EQ(out_time, 1.0278f);
  EXPECT_EQ(out_group(1).next_time, 3);
  // The next step is a new pass: 2 h is not reached yet.
  clock_at(1.2f);
  EXPECT_FALSE(OUTPUT_TIME_DUE(1));
}

// Listed times closer together than a step: the step that passes several
// writes once.
TEST_F(Schedule, TimesOneStepPassesAreWrittenOnce) {
  FLOW_DATA::dt = 3600.0f;
  group_with_times(1, {0.25, 0.5, 0.75, 2});
  clock_at(0.0f);
  EXPECT_FALSE(OUTPUT_TIME_DUE(1));
  clock_at(1.0f);
  EXPECT_TRUE(OUTPUT_TIME_DUE(1));
  EXPECT_EQ(out_time, 1.0f);
  EXPECT_EQ(out_group(1).next_time, 4);
  clock_at(2.0f);
  EXPECT_TRUE(OUTPUT_TIME_DUE(1));
  EXPECT_EQ(out_time, 2.0f);
}

// The clock's rounding is allowed for, whatever the scheme: two units in the
// last place of the clock, or a thousandth of a step up to one second, either
// way; within it the listed time is the stamp.
TEST_F(Schedule, RoundingAllowanceCoversTheClockOnly) {
  struct Case {
    int scheme;
    float dt;
    double listed;
    float seconds;  // the clock
    bool due;
    float stamp;
  };
  const float at_1000_hours = 3.6e6f;  // a float clock of 0.25 s units
  const Case cases[] = {
      // A thousandth of 600 s: 0.6 s.
      {0, 600.0f, 1.0, 3599.5f, true, 1.0f},
      {0, 600.0f, 1.0, 3600.5f, true, 1.0f},
      {1, 600.0f, 1.0, 3599.3f, false, 0.0f},
      // Steps of an hour: a second, not 3.6 s.
      {0, 3600.0f, 1.0, 3599.1f, true, 1.0f},
      {2, 3600.0f, 1.0, 3598.0f, false, 0.0f},
      {0, 3600.0f, 1.0, 3607.2f, true, 3607.2f / 3600.0f},
      {0, 7200.0f, 3.0, 7236.0f, false, 0.0f},
      // At 1000 h two units of the clock (0.5 s) exceed a thousandth of 36 s.
      {0, 36.0f, 1000.0, std::nextafter(at_1000_hours, 0.0f), true, 1000.0f},
      {0, 36.0f, 1000.0, at_1000_hours - 1.0f, false, 0.0f},
      {0, 36.0f, 999.99, at_1000_hours - 36.0f, true, 999.99f},
  };
  for (const Case& c : cases) {
    FLOW_DATA::sol_scheme = c.scheme;
    FLOW_DATA::dt = c.dt;
    group_with_times(1, {c.listed});
    FLOW_DATA::timesec = c.seconds;
    FLOW_DATA::timehrs = c.seconds / 3600.0f;
    EXPECT_EQ(OUTPUT_TIME_DUE(1), c.due) << c.scheme << " " << c.seconds;
    if (c.due) {
      EXPECT_EQ(out_time, c.stamp) << c.seconds;
    }
    EXPECT_EQ(FLOW_DATA::timesec, c.seconds);
  }
}

TEST_F(Schedule, ListRunOutIsNeverDueAgain) {
  group_with_times(1, {0, 1});
  for (float t : {0.0f, 1.0f}) {
    clock_at(t);
    EXPECT_TRUE(OUTPUT_TIME_DUE(1));
  }
  for (float t : {1.5f, 2.0f, 100.0f}) {
    clock_at(t);
    EXPECT_FALSE(OUTPUT_TIME_DUE(1));
    EXPECT_EQ(out_group(1).next_time, 3);
  }
  // A group that is off or has no time left.
  group_with_times(2, {});
  clock_at(0.0f);
  EXPECT_FALSE(OUTPUT_TIME_DUE(2));
  group_with_times(3, {0});
  out_group(3).next_time = 2;
  EXPECT_FALSE(OUTPUT_TIME_DUE(3));
}

TEST_F(Schedule, ProgressLineOncePerPass) {
  DiagFileScope diag;
  qel::ConsoleCapture console;
  bool written = false;
  OUTPUT_PROGRESS(written, 1.5f);
  OUTPUT_PROGRESS(written, 2.5f);
  EXPECT_TRUE(written);
  const std::string expected = "\n WRITING GLOBAL OUTPUT -     1.5000 hrs.\n";
  EXPECT_EQ(console.text(), expected);
  EXPECT_EQ(diag.text(), expected);
}

// ---- Set-up of the output files ------------------------------------------------------

namespace {

class OutputFiles : public ::testing::Test {
 protected:
  void SetUp() override {
    qel::test::grid_cart_inactive_cell();
    qel::test::reset_other_modules();
    qel::test::fresh_output(diag.dir().dir());
    FLOW_DEFAULTS();
    ALLOCATE_FLOW_ARRAYS();
    FLOW_DATA::iwet.fill(1);
    FLOW_DATA::dt = 600.0f;
    clock_at(0.0f);
  }
  void TearDown() override { RELEASE_FLOW_ARRAYS(); }
  // The card lines of `text` then OUTPUT_FILES_INIT.
  void set_up(const std::string& text) {
    qel::test::run_cards(diag, text + "END_PARAMETERS\n");
    qel::ConsoleCapture console;
    OUTPUT_FILES_INIT();
    warnings = console.text();
  }
  std::string file(const std::string& name) const { return diag.dir().file(name); }
  DiagFileScope diag;
  std::string warnings;
};

const char* const every_group_on =
    "TIME_LIST_1 1 0 10 5\n"
    "WSE_OUT_TIMES_LIST 1\nVEL_OUT_TIMES_LIST 1\nEDDY_OUT_TIMES_LIST 1\nSED_OUT_TIMES_LIST 1\n"
    "MORPH_OUT_TIMES_LIST 1\nSALT_OUT_TIMES_LIST 1\nWAVE_OUT_TIMES_LIST 1\nWIND_OUT_TIMES_LIST 1\n"
    "TRANS_OUT_TIMES_LIST 1\nBED_OUT_TIMES_LIST 1\nSEDMIX_OUT_TIMES_LIST 1\nWAVE_DETAILS_OUT_TIMES_LIST 1\n"
    "STRESS_OUT_TIMES_LIST 1\n";

void every_module_on() {
  SED_DATA::sed_on = true;
  SED_DATA::single_size = false;
  SAL_DATA::calc_salinity = true;
  STEER_DATA::wave_on = true;
  MET_DATA::wind_curve_on = true;
}

}  // namespace

TEST_F(OutputFiles, FileNamesByInputVersion) {
  every_module_on();
  set_up(std::string(every_group_on) + "WSE_OUT_FILE other.h5\nOUTPUT_PATH " + file("out/") + "\n");
  // Without QEL_VERSION (below 3.8) every group writes into the one solution file.
  const std::string prefix = file("out/bay");
  EXPECT_EQ(sol_file, prefix + "_sol.h5");
  EXPECT_EQ(diag_xmdf_file, prefix + "_diag.h5");
  EXPECT_EQ(tecplot_file, prefix + "_tecplot.dat");
  EXPECT_EQ(tecplot_his_file, prefix + "_tecplot.his");
  const char* names[] = {"WSE", "VEL", "EDDY", "SED", "MORPH", "SALT", "WAVE", "MET", "TRANS", "BEDCOMP",
                         "SEDFRAC", "WAVEADV", "ROUGH"};
  for (int g = 1; g <= 13; ++g) {
    EXPECT_EQ(out_group(g).file, sol_file) << g;
    EXPECT_EQ(out_group(g).name, names[g - 1]) << g;
    EXPECT_TRUE(out_group(g).on) << g;
  }

  qel::test::fresh_output(diag.dir().dir());
  RUN_DATA::input_version = 3.8f;
  set_up(std::string(every_group_on) + "WSE_OUT_FILE other.h5\n");
  const char* suffixes[] = {"_wse.h5",   "_vel.h5",     "_visc.h5",    "_sed.h5",  "_morph.h5",
                            "_salt.h5",  "_wave.h5",    "_met.h5",     "_trans.h5", "_bedcomp.h5",
                            "_sedfrac.h5", "_wave.h5", "_rough.h5"};
  for (int g = 1; g <= 13; ++g) EXPECT_EQ(out_group(g).file, file("bay") + suffixes[g - 1]) << g;
}

TEST_F(OutputFiles, GroupsOfModulesThatAreOff) {
  struct Case {
    std::string name;
    std::function<void()> modules;
    std::vector<int> on;  // groups on, given a list for every group
  };
  const std::vector<Case> cases = {
      {"flow only", [] {}, {1, 2, 3, 13}},
      {"salinity", [] { SAL_DATA::calc_salinity = true; }, {1, 2, 3, 6, 9, 13}},
      {"one grain size",
       [] {
         SED_DATA::sed_on = true;
         SED_DATA::single_size = true;
       },
       {1, 2, 3, 4, 5, 9, 13}},
      {"sorting", [] { every_module_on(); }, {1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11, 12, 13}},
  };
  for (const Case& c : cases) {
    qel::test::reset_other_modules();
    qel::test::fresh_output(diag.dir().dir());
    c.modules();
    set_up(every_group_on);
    std::vector<int> on;
    for (int g = 1; g <= 13; ++g)
      if (out_group(g).on) on.push_back(g);
    EXPECT_EQ(on, c.on) << c.name;
  }
}

TEST_F(OutputFiles, GroupsThatFollowAnother) {
  // Bed composition without a list of its own follows the morphology times
  // into the morphology file.
  SED_DATA::sed_on = true;
  SED_DATA::single_size = false;
  RUN_DATA::input_version = 3.8f;
  set_up("TIME_LIST_2 1 0 6 3\nMORPH_OUT_TIMES_LIST 2\n");
  EXPECT_TRUE(out_group(10).on);
  EXPECT_EQ(out_group(10).file, file("bay_morph.h5"));
  EXPECT_EQ(out_group(10).ntimes, 3);
  EXPECT_EQ(out_group(10).times(3), 6.0);

  // Sediment and salinity without lists follow the transport group.
  qel::test::fresh_output(diag.dir().dir());
  SAL_DATA::calc_salinity = true;
  set_up("TIME_LIST_3 1 1 2 1\nTRANS_OUT_TIMES_LIST 3\n");
  for (int g : {4, 6}) {
    EXPECT_TRUE(out_group(g).on) << g;
    EXPECT_EQ(out_group(g).name, "TRANS") << g;
    EXPECT_EQ(out_group(g).file, file("bay_trans.h5")) << g;
    EXPECT_EQ(out_group(g).ntimes, 2) << g;
  }

  // The wave details follow the wave group when they are switched on.
  qel::test::fresh_output(diag.dir().dir());
  STEER_DATA::wave_on = true;
  set_up("TIME_LIST_1 1 0 1 1\nWAVE_OUT_TIMES_LIST 1\nOUTPUT_WAVE_DETAILS ON\n");
  EXPECT_TRUE(out_group(12).on);
  EXPECT_EQ(out_group(12).file, file("bay_wave.h5"));
}

TEST_F(OutputFiles, ListNamedButUndefinedLeavesTheGroupOff) {
  set_up("WSE_OUT_TIMES_LIST 4\nVEL_OUT_TIMES_LIST 0\n");
  EXPECT_FALSE(out_group(1).on);
  EXPECT_FALSE(out_group(2).on);
  EXPECT_EQ(out_group(1).ntimes, 0);
}

// A run that starts later (a hot start) begins with the first listed time
// not before its start; one whose times all lie before it writes nothing.
TEST_F(OutputFiles, TimesBeforeTheStartArePassedOver) {
  struct Case {
    float start;
    int next;
  };
  const Case cases[] = {{0.0f, 1}, {10.0f, 3}, {9.99995f, 3}, {9.9f, 3}, {10.1f, 4}, {16.0f, 5}};
  for (const Case& c : cases) {
    qel::test::fresh_output(diag.dir().dir());
    clock_at(c.start);
    set_up("TIME_LIST_1 1 0 15 5\nWSE_OUT_TIMES_LIST 1\n");
    EXPECT_EQ(out_group(1).next_time, c.next) << c.start;
  }
  EXPECT_FALSE(OUTPUT_TIME_DUE(1));
}

TEST_F(OutputFiles, WaveSwitches) {
  const std::string cards =
      "OUTPUT_WAVE_DETAILS ON\nWAVE_VELOCITY_OUTPUT ON\nWAVE_VEL_MAG_OUTPUT ON\nROLLER_DISSIPATION_OUTPUT ON\n";
  bool* details[] = {&out_wave_diss,      &out_wave_break_index, &out_wave_rad,      &out_wave_frac_break,
                     &out_wave_orb_vel,   &out_wave_length,      &out_roller_energy, &out_roller_stress};
  // Coupled, with the roller and the wave mass flux: the details switch eight datasets on.
  STEER_DATA::wave_on = true;
  ROLLER_DATA::calc_roller = true;
  FLOW_DATA::wave_flux_on = true;
  set_up(cards);
  for (bool* s : details) EXPECT_TRUE(*s);
  EXPECT_TRUE(out_wave_vel && out_wave_vel_mag && out_roller_diss);
  // Without the roller its datasets go; without the mass flux the flux velocity.
  qel::test::fresh_output(diag.dir().dir());
  ROLLER_DATA::calc_roller = false;
  FLOW_DATA::wave_flux_on = false;
  set_up(cards);
  EXPECT_FALSE(out_roller_energy || out_roller_stress || out_roller_diss || out_wave_vel || out_wave_vel_mag);
  EXPECT_TRUE(out_wave_diss && out_wave_length);
  // Not coupled: every wave switch is off.
  qel::test::fresh_output(diag.dir().dir());
  STEER_DATA::wave_on = false;
  set_up(cards + "WAVE_DISS_OUTPUT ON\nWAVE_LENGTH_OUTPUT ON\n");
  for (bool* s : details) {
    if (s != &out_wave_break_index) {
      EXPECT_FALSE(*s);
    }
  }
  EXPECT_FALSE(wave_details_on || out_wave_vel || out_wave_vel_mag || out_wave_diss_coef);
}

TEST_F(OutputFiles, FlowSwitches) {
  // Residuals in debug mode; never with another scheme.
  FLOW_DATA::debug_mode = true;
  set_up("");
  EXPECT_TRUE(out_pres_res && out_vel_res);
  qel::test::fresh_output(diag.dir().dir());
  FLOW_DATA::sol_scheme = 1;
  set_up("PRESSURE_RESIDUALS_OUTPUT ON\nVELOCITY_RESIDUALS_OUTPUT ON\n");
  EXPECT_FALSE(out_pres_res || out_vel_res);
  // The total flux velocity needs the wave mass flux; its magnitude needs it too.
  qel::test::fresh_output(diag.dir().dir());
  FLOW_DATA::sol_scheme = 0;
  FLOW_DATA::debug_mode = false;
  set_up("TOTAL_VEL_OUTPUT ON\nTOTAL_VEL_MAG_OUTPUT ON\n");
  EXPECT_FALSE(out_total_vel || out_total_vel_mag);
  qel::test::fresh_output(diag.dir().dir());
  FLOW_DATA::wave_flux_on = true;
  set_up("TOTAL_VEL_MAG_OUTPUT ON\n");
  EXPECT_FALSE(out_total_vel_mag);
  // Wind and pressure datasets need their forcing.
  qel::test::fresh_output(diag.dir().dir());
  set_up("TIME_LIST_1 1 0 1 1\nWIND_OUT_TIMES_LIST 1\nWIND_MAG_OUTPUT ON\nATM_PRES_OUTPUT ON\n");
  EXPECT_FALSE(out_group(8).on || out_wind_mag || out_atm_pres);
  qel::test::fresh_output(diag.dir().dir());
  MET_DATA::metsta_on = true;
  MET_DATA::pres_field_on = true;
  set_up("TIME_LIST_1 1 0 1 1\nWIND_OUT_TIMES_LIST 1\nWIND_MAG_OUTPUT ON\nATM_PRES_OUTPUT ON\n");
  EXPECT_TRUE(out_group(8).on && out_wind_mag && out_atm_pres);
}

// No predicted fields exist: their datasets are switched off with one
// warning, with the predictor-corrector scheme's card ON or OFF.
TEST_F(OutputFiles, PredictedDatasetsAreNeverWritten) {
  const std::string cards = "PRED_WATER_DEPTH_OUTPUT ON\nPRED_CUR_VEL_OUTPUT ON\n";
  const std::string warning =
      "\nWARNING: No predicted fields are computed; these datasets are not written:\n"
      "  Pred_Water_Depth\n  Predicted_Current_Velocity\n"
      "  The cards that ask for predicted output have no effect, with PREDICTOR_CORRECTOR ON or OFF\n\n";
  set_up(cards);
  EXPECT_FALSE(out_pred_depth || out_pred_vel);
  EXPECT_EQ(warnings, warning);
  qel::test::fresh_output(diag.dir().dir());
  FLOW_DATA::predcorr_on = true;
  set_up(cards);
  EXPECT_FALSE(out_pred_depth || out_pred_wse || out_pred_vel);
  EXPECT_EQ(warnings, warning);
  qel::test::fresh_output(diag.dir().dir());
  set_up("");
  EXPECT_EQ(warnings, "");
}

TEST_F(OutputFiles, EarlierFilesOfAColdStart) {
  const std::vector<std::string> earlier = {"bay_sol.h5", "bay_wse.h5", "bay_vel.h5", "bay_visc.h5", "bay_diag.h5"};
  // Each earlier file holds a dataset of the earlier run.
  auto leave_earlier_files = [&] {
    for (const auto& name : earlier)
      qel::test::write_dataset(file(name), qel::test::scalar_dataset("Simulation/Old", {0.0}, {{1, 2, 3, 4, 5, 6}}));
  };
  auto present = [&] {
    std::vector<std::string> out;
    for (const auto& name : earlier)
      if (std::filesystem::exists(file(name))) out.push_back(name);
    return out;
  };
  const std::string cards = "TIME_LIST_1 1 0 1 1\nWSE_OUT_TIMES_LIST 1\nVEL_OUT_TIMES_LIST 1\n";

  // Version 3.8: the files of the groups that are on go, but only when this
  // run's first step replaces them or, never written, at the end of the run:
  // a run that fails at its start leaves the earlier results whole. The one
  // solution file stays, since this run does not write into it; the debug
  // file stays until a first dump replaces it.
  RUN_DATA::input_version = 3.8f;
  leave_earlier_files();
  set_up(cards);
  EXPECT_EQ(present(), earlier);
  qel::finish_fresh_xmdf_files();
  EXPECT_EQ(present(), (std::vector<std::string>{"bay_sol.h5", "bay_visc.h5", "bay_diag.h5"}));

  // Below 3.8 the solution file is this run's file.
  qel::test::fresh_output(diag.dir().dir());
  RUN_DATA::input_version = 3.7f;
  leave_earlier_files();
  set_up(cards);
  EXPECT_EQ(present(), earlier);
  qel::finish_fresh_xmdf_files();
  EXPECT_EQ(present(), (std::vector<std::string>{"bay_wse.h5", "bay_vel.h5", "bay_visc.h5", "bay_diag.h5"}));

  // Cell areas always go into the solution file.
  qel::test::fresh_output(diag.dir().dir());
  RUN_DATA::input_version = 3.8f;
  leave_earlier_files();
  set_up("CELL_AREA_OUTPUT ON\n");
  EXPECT_EQ(present(),
            (std::vector<std::string>{"bay_sol.h5", "bay_wse.h5", "bay_vel.h5", "bay_visc.h5", "bay_diag.h5"}));
  EXPECT_FALSE(h5::exists(file("bay_sol.h5"), "/Simulation/Old"));  // a new file
  EXPECT_TRUE(h5::exists(file("bay_sol.h5"), "/Simulation/Cell_Area"));

  // A hot start deletes nothing.
  qel::test::fresh_output(diag.dir().dir());
  HOTSTART_DATA::cold_start = false;
  RUN_DATA::input_version = 0.0f;
  leave_earlier_files();
  set_up(cards + "CELL_AREA_OUTPUT ON\n");
  EXPECT_EQ(present(), earlier);
  EXPECT_TRUE(h5::exists(file("bay_sol.h5"), "/Simulation/Old"));
}

TEST_F(OutputFiles, CellAreas) {
  clock_at(2.5f);
  RUN_DATA::input_version = 3.8f;
  set_up("CELL_AREA_OUTPUT ON\nSIMULATION_LABEL Bay\n");
  const std::string sol = file("bay_sol.h5");
  EXPECT_EQ(h5::attr_string(sol, "/Bay/Cell_Area", "DatasetUnits"), "m^2");
  EXPECT_EQ(h5::values<double>(sol, "/Bay/Cell_Area/Times"), (std::vector<double>{2.5}));
  // Column widths 10, 20, 30 m and row heights 10 m; input cell 2 is inactive.
  EXPECT_EQ(h5::values<float>(sol, "/Bay/Cell_Area/Values"), (std::vector<float>{100, -999, 300, 100, 200, 300}));
}

TEST_F(OutputFiles, ReferenceTimeIsTheStartAsAJulianDay) {
  const int start[6] = {2000, 1, 1, 18, 0, 0};
  std::copy(start, start + 6, FLOW_DATA::start_date);
  set_up("");
  EXPECT_EQ(FLOW_DATA::reftime, 2451545.25);
  std::fill(FLOW_DATA::start_date, FLOW_DATA::start_date + 6, 0);
}
