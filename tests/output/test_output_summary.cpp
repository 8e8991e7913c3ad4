// The output section of the run summary: golden text.
#include <gtest/gtest.h>

#include <string>

#include "FLOW_DATA.h"
#include "GRID_DATA.h"
#include "OUTPUT_DATA.h"
#include "SAL_DATA.h"
#include "STEER_DATA.h"
#include "flow/flow.h"
#include "output/output.h"
#include "output_test_support.h"
#include "support/grid_fixtures.h"

using qel::test::DiagFileScope;

namespace {

// Compares the printed run summary with expected text, character by character or for chosen lines.
// The fixture gives each test a small grid, allocated flow arrays and a step of 600 s. A test sets
// the module switches it needs, then passes its cards to summary(), which reads them, sets up the
// output files and returns what OUTPUT_PRINT wrote to the console. The switches are globals shared
// between tests, so they are reset both before and after each test.
class OutputSummary : public ::testing::Test {
 protected:
  void SetUp() override {
    qel::test::reset_other_modules();
    qel::test::grid_cart(3, 1, {10, 20, 30}, {10}, {1, 1, 1}, {1, 1, 1});
    FLOW_DEFAULTS();
    ALLOCATE_FLOW_ARRAYS();
    // Set after FLOW_DEFAULTS so that no default can replace it. The bed increment of 600.00 sec
    // expected below has no card of its own and equals this step.
    FLOW_DATA::dt = FLOW_DATA::dt0 = 600.0f;
  }
  void TearDown() override {
    RELEASE_FLOW_ARRAYS();
    qel::test::reset_other_modules();
  }
  // The summary after the cards and the set-up of the output files.
  std::string summary(const std::string& dir, const std::string& cards) {
    // Comes before the cards, so that they act on fresh output settings. The tests set module
    // switches and the input version before calling summary(), and rely on this call leaving those
    // alone.
    qel::test::fresh_output(dir);
    qel::test::run_cards(diag, cards + "END_PARAMETERS\n");
    qel::ConsoleCapture console;
    OUTPUT_FILES_INIT();
    // The cards decide both switches, so they can only be tested once run_cards has returned.
    if (OUTPUT_DATA::obs_on) OBS_CELL_FILES();
    if (OUTPUT_DATA::save_points_on) SAVE_POINT_FILES();
    // The capture keeps growing, so the length reached here marks where the summary begins.
    // Cutting at it keeps warnings from the set-up out of the compared text.
    const std::string before = console.text();
    OUTPUT_PRINT();
    return console.text().substr(before.size());
  }
  DiagFileScope diag;
};

}  // namespace

TEST_F(OutputSummary, DefaultRun) {
  const std::string dir = diag.dir().dir();
  // The check of the diagnostic file below compares its whole content, so reading no cards and
  // setting up the files must leave nothing in it. It has to precede the second summary() call,
  // which prints again.
  const std::string text = summary(dir, "");
  EXPECT_EQ(text,
            "\n"
            "Global Output\n"
            "  Output Path:                  " + dir + "\n"
            "  Simulation Label:             Simulation\n"
            "  Water Level File:             bay_sol.h5\n"
            "  Current Velocity File:        bay_sol.h5\n");
  // The same lines in the diagnostic file, after the screen.
  EXPECT_EQ(diag.text(), text);
  // Beside a card file without a directory there is no output path line.
  EXPECT_EQ(summary("", "").find("Output Path"), std::string::npos);
}

TEST_F(OutputSummary, ObservationCellsSavePointsAndFiles) {
  SAL_DATA::calc_salinity = true;
  STEER_DATA::wave_on = true;
  FLOW_DATA::debug_mode = true;
  RUN_DATA::input_version = 3.8f;
  const std::string dir = diag.dir().dir();
  // Pier names both groups and Inlet only WAVES, so HYDRO must count 1 point and WAVES 2, with
  // Pier printed under each.
  const std::string text = summary(
      dir,
      "TIME_LIST_1 1 0 1 1\nEDDY_OUT_TIMES_LIST 1\nWAVE_OUT_TIMES_LIST 1\nSTRESS_OUT_TIMES_LIST 1\n"
      "GLOBAL_TECPLOT_FILES ON\nSIMULATION_LABEL Bay\n"
      "TIME_SERIES_INCREMENT 900\nELEV_OBS_CELLS_BEGIN\n1\nELEV_OBS_CELLS_END\n"
      "BED_OBS_CELLS_BEGIN\n2\nBED_OBS_CELLS_END\n"
      "SAVE_POINT Pier 3 25 5 HYDRO WAVES\nSAVE_POINT Inlet 1 5 5 WAVES\n");
  // Group files print by name alone, while the Tecplot, diagnostic and save point files carry
  // their directory.
  EXPECT_EQ(text,
            "\n"
            "Global Output\n"
            "  Output Path:                  " + dir + "\n"
            "  Simulation Label:             Bay\n"
            "  Water Level File:             bay_wse.h5\n"
            "  Current Velocity File:        bay_vel.h5\n"
            "  Eddy Viscosity File:          bay_visc.h5\n"
            "  Transport File:               bay_trans.h5\n"
            "  Wave File:                    bay_wave.h5\n"
            "  Bed Shear Stress File:        bay_rough.h5\n"
            "  Tecplot Snapshot File:        " + dir + "bay_tecplot.dat\n"
            "  Diagnostic File:              " + dir + "bay_diag.h5\n"
            "Observation Cells:              ON\n"
            "  Time series increment:       900.00 sec\n"
            "  Bed increment:               600.00 sec\n"
            "Save Points:                    ON\n"
            "  Group:                        HYDRO\n"
            "  Number of variables:           4\n"
            "    Variable:                   eta\n"
            "      File:                     " + dir + "bay_eta.sp\n"
            "      Units:                    m\n"
            "    Variable:                   uv\n"
            "      File:                     " + dir + "bay_uv.sp\n"
            "      Units:                    m/sec\n"
            "    Variable:                   flux\n"
            "      File:                     " + dir + "bay_flux.sp\n"
            "      Units:                    m^2/sec\n"
            "    Variable:                   totdep\n"
            "      File:                     " + dir + "bay_totdep.sp\n"
            "      Units:                    m\n"
            "  Number of Points:               1\n"
            "  Point ID:                    \"Pier\"\n"
            "    Cell:                           3\n"
            "    Coordinates:                    25.000       5.000 m\n"
            "  Group:                        WAVES\n"
            "  Number of variables:           4\n"
            "    Variable:                   height\n"
            "      File:                     " + dir + "bay_height.sp\n"
            "      Units:                    m\n"
            "    Variable:                   period\n"
            "      File:                     " + dir + "bay_period.sp\n"
            "      Units:                    sec\n"
            "    Variable:                   hgt-vec\n"
            "      File:                     " + dir + "bay_hgt-vec.sp\n"
            "      Units:                    m\n"
            "    Variable:                   diss\n"
            "      File:                     " + dir + "bay_diss.sp\n"
            "      Units:                    N/m/s\n"
            "  Number of Points:               2\n"
            "  Point ID:                    \"Pier\"\n"
            "    Cell:                           3\n"
            "    Coordinates:                    25.000       5.000 m\n"
            "  Point ID:                    \"Inlet\"\n"
            "    Cell:                           1\n"
            "    Coordinates:                     5.000       5.000 m\n");
}

// A number too wide for its field widens it (never asterisks); a group file
// without an extension prints with its dot.
TEST_F(OutputSummary, WideNumbersAndNamesWithoutExtension) {
  // The increment is held in single precision, where neighbouring values near 123456789 are 8
  // apart. The nearest is 123456792, which is the number expected in the text.
  const std::string text =
      summary(diag.dir().dir(), "TIME_SERIES_INCREMENT 123456789\nELEV_OBS_CELLS_BEGIN\n1\nELEV_OBS_CELLS_END\n");
  EXPECT_NE(text.find("  Time series increment:      123456792.00 sec\n"), std::string::npos) << text;
  // Replaces the name directly after the set-up, then prints again without repeating it, since the
  // set-up would assign the name anew. The directory must be dropped and the dot kept, giving
  // "levels.".
  OUTPUT_DATA::out_group(1).file = "/runs/bay/levels";
  // The capture inside summary() ended when it returned, so the second print needs one of its own.
  qel::ConsoleCapture console;
  OUTPUT_PRINT();
  EXPECT_NE(console.text().find("  Water Level File:             levels.\n"), std::string::npos);
}
