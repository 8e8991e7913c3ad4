// The output of a whole flow run through the run driver, in process: still
// water on the example's telescoping grid (the flow step leaves the state as
// it is), so every output pass writes the same fields at the times the
// schedule picks.
#include <gtest/gtest.h>

#include <filesystem>
#include <string>
#include <vector>

#include "FLOW_DATA.h"
#include "GRID_DATA.h"
#include "RUN_DATA.h"
#include "STEER_DATA.h"
#include "h5_read.h"
#include "run/flow_run.h"
#include "support/grid_fixtures.h"
#include "support/run_helpers.h"

namespace h5 = qel::test::h5;
using qel::test::DiagFileScope;

namespace {

// Runs the flow model over the card lines `cards` on the example grid with
// the step `dt` (s) until `hours`.
void still_water_run(const DiagFileScope& diag, const std::string& cards, float dt, float hours) {
  const auto& dir = diag.dir();
  // The 6 x 4 bay of 100 m cells the output tests are written for.
  dir.write("bay.tel", qel::test::tel_grid_text(6, 4));
  dir.write("bay.qelcards", cards + "END_PARAMETERS\n");
  RUN_DATA::flow_path = dir.dir();
  RUN_DATA::flow_name = "bay";
  RUN_DATA::card_file = dir.file("bay.qelcards");
  RUN_DATA::params_file = dir.file("bay_mp.h5");
  GRID_DATA::grid_file = dir.file("bay_grid.h5");
  GRID_DATA::tel_file = dir.file("bay.tel");
  STEER_DATA::run_mode = 2;  // the flow model alone
  FLOW_DATA::dt = FLOW_DATA::dt0 = dt;
  FLOW_DATA::tstop = hours * 3600.0f;
  qel::ConsoleCapture console;
  RUN_FLOW_MODEL();
}

}  // namespace

TEST(OutputRun, StillWaterRunWritesTheListedTimes) {
  DiagFileScope diag;
  // Steps of 600 s (1/6 h): 0.25 and 0.75 h lie between two model times and
  // are written at the step after each, with that step's time.
  still_water_run(diag,
                  "QEL_VERSION 3.8\nTIME_LIST_1 1 0 1 0.25\nWSE_OUT_TIMES_LIST 1\nVEL_OUT_TIMES_LIST 1\n", 600.0f,
                  1.5f);
  const std::string wse = diag.dir().file("bay_wse.h5"), vel = diag.dir().file("bay_vel.h5");
  const std::vector<double> written = {0.0, static_cast<double>(1200.0f / 3600.0f), 0.5,
                                      static_cast<double>(3000.0f / 3600.0f), 1.0};
  EXPECT_EQ(h5::values<double>(wse, "/Simulation/Water_Elevation/Times"), written);
  EXPECT_EQ(h5::values<double>(vel, "/Simulation/Current_Velocity/Times"), written);
  EXPECT_EQ(h5::values<double>(vel, "/Simulation/Current_Magnitude/Times"), written);
  EXPECT_FALSE(std::filesystem::exists(diag.dir().file("bay_sol.h5")));
  // One progress line per pass that wrote.
  const std::string text = diag.text();
  size_t lines = 0;
  for (size_t at = text.find(" WRITING GLOBAL OUTPUT - "); at != std::string::npos;
       at = text.find(" WRITING GLOBAL OUTPUT - ", at + 1))
    ++lines;
  EXPECT_EQ(lines, 5u);
  EXPECT_NE(text.find(" WRITING GLOBAL OUTPUT -     0.5000 hrs.\n"), std::string::npos);
}

// A step that does not divide the listed times: no output moves the clock.
// Each listed time is written at the first step after it, with that step's
// time, and the steps stay on the grid of the input step.
TEST(OutputRun, OutputTimesLeaveTheClockAlone) {
  DiagFileScope diag;
  // 700 s steps: 1 h is passed at 4200 s, 2 h at 7700 s; the run ends there,
  // the first step past 2.1 h.
  still_water_run(diag, "TIME_SERIES_2 2 1 2\nWSE_OUT_TIMES_LIST 2\n", 700.0f, 2.1f);
  const std::string sol = diag.dir().file("bay_sol.h5");
  EXPECT_EQ(h5::values<double>(sol, "/Simulation/Water_Elevation/Times"),
            (std::vector<double>{static_cast<double>(4200.0f / 3600.0f), static_cast<double>(7700.0f / 3600.0f)}));
  EXPECT_EQ(FLOW_DATA::timesec, 11.0f * 700.0f);
}

// The text outputs over a run: ASCII datasets at the listed times, Tecplot
// zones, save-point and observation records at their intervals; the records
// are the same with and without the super files.
TEST(OutputRun, TextOutputsOfAStillWaterRun) {
  std::string eta_records[2];
  for (const bool super : {false, true}) {
    DiagFileScope diag;
    still_water_run(diag,
                    std::string(super ? "GLOBAL_SUPER_FILES ON\n" : "") +
                        "GLOBAL_TECPLOT_FILES ON\nTIME_LIST_1 1 0 1 0.5\nWSE_OUT_TIMES_LIST 1\n"
                        "VEL_OUT_TIMES_LIST 1\nSAVE_POINT Mouth 9 250 150 HYDRO\nHYDRO_OUTPUT_INTERVAL 0.5\n"
                        "TIME_SERIES_INCREMENT 1200\nTIME_SERIES_OBS_CELLS_BEGIN\n3\nELEV_OBS_CELLS_END\n",
                    600.0f, 1.0f);
    const std::string prefix = diag.dir().file("bay");
    const std::string eta = qel::test::read_file(prefix + "_eta.txt");
    eta_records[super ? 1 : 0] = eta;
    // Records every 1200 s: 0, 1/3, 2/3 and 1 h.
    EXPECT_EQ(eta,
              "% time(hrs)         3\n     0.0000  0.0000E+00\n     0.3333  0.0000E+00\n     0.6667  0.0000E+00\n"
              "     1.0000  0.0000E+00\n");
    const std::string sp = qel::test::read_file(prefix + "_eta.sp");
    EXPECT_EQ(sp.substr(sp.find("SCALAR_TS_BEGIN\n") + 16),
              "     0.0000  0.0000E+00\n     0.5000  0.0000E+00\n     1.0000  0.0000E+00\n");
    const std::string his = qel::test::read_file(prefix + "_tecplot.his");
    EXPECT_EQ(his.find(" title="), his.rfind(" title=")) << "one zone in six steps";
    if (super) {
      const std::string dat = qel::test::read_file(prefix + "_eta.dat");
      for (const char* ts : {"TS 0       0.0000\n", "TS 0       0.5000\n", "TS 0       1.0000\n"})
        EXPECT_NE(dat.find(ts), std::string::npos) << ts;
      EXPECT_EQ(dat.substr(dat.size() - 6), "ENDDS\n");
      EXPECT_NE(qel::test::read_file(prefix + "_sol.sup").find("_vel.dat\"\n"), std::string::npos);
    } else {
      EXPECT_FALSE(std::filesystem::exists(prefix + "_sol.sup"));
    }
  }
  EXPECT_EQ(eta_records[0], eta_records[1]);
}
