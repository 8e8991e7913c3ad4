// The qel program on flow card values no run can use: each stops at its card
// with exit status 1, naming the card and the value, before any file but the
// diagnostic file is written. And the warnings of a card file that leaves out
// the duration or the start date, or of a grid with no wet cell at the start.
#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <string>
#include <vector>

#include "support/run_helpers.h"
#include "support/run_program.h"
#include "support/xmdf_fixture.h"

using qel::test::qel_program;
using qel::test::read_file;
using qel::test::run_program;
using qel::test::TempDir;

namespace {

// A closed basin of 10 x 3 cells of 100 m, `depth` m deep everywhere, and
// its card file: the grid cards, then `cards`.
void write_basin(const TempDir& dir, const std::string& cards, float depth = 2.0f) {
  qel::test::write_grid_file(dir.file("run_grid.h5"),
                             qel::test::uniform_grid(10, 3, 100.0f, 100.0f, [=](int, int) { return depth; }));
  dir.write("run.qelcards", "BATHYMETRY_DATASET run_grid.h5 MyGrid/Datasets/Depth\n"
                            "GRID_CELL_TYPES MyGrid/PROPERTIES/CellTypes\n" +
                                cards + "END_PARAMETERS\n");
}

// A complete card file: the basin runs two steps of 60 s.
const std::string good_cards = "HYDRO_TIMESTEP 60\nDURATION_RUN 0.03333\nSTARTING_DATE_TIME 2011-07-21 08:30:00\n"
                               "MANNINGS_N_CONSTANT 0.025\n";

std::vector<std::string> files_in(const std::filesystem::path& dir) {
  std::vector<std::string> names;
  for (const auto& e : std::filesystem::directory_iterator(dir)) names.push_back(e.path().filename().string());
  std::sort(names.begin(), names.end());
  return names;
}

}  // namespace

TEST(FlowCardsProgram, ValuesNoRunCanUseStopAtTheirCard) {
  struct Refused {
    std::string card;   // the card line, after the good cards
    std::string lines;  // the message, after "ERROR: "
  };
  // The card's line (7, the first after the good cards) is named.
  auto out_of_range = [](const std::string& word, const std::string& value, const std::string& range,
                         int line = 7) {
    return "Value of card out of range:\n" + word + "\n  Line " + std::to_string(line) + " of the card file\n  Value: " +
           value + "\n  Range: " + range + "\n";
  };
  auto density = [](const std::string& value) {
    return "Invalid value for card: WATER_DENSITY\n  Value: " + value +
           " kg/m^3\n  Fresh water at 15 C: 999.101562 kg/m^3\n"
           "  The density is read in kg/m^3 and cannot be below that of fresh water\n";
  };
  const std::string sor_range = "above 0 and below 2.000000";
  const Refused cases[] = {
      {"WATER_DENSITY 0", out_of_range("WATER_DENSITY", "0.0000000E+00", "above 0")},
      {"WATER_DENSITY -1000", out_of_range("WATER_DENSITY", "-1000.000", "above 0")},
      {"VELOCITY_RELAXATION 0", out_of_range("VELOCITY_RELAXATION", "0.0000000E+00", "above 0 to 1.000000")},
      {"VEL_RELAX -0.5", out_of_range("VEL_RELAX", "-0.5000000", "above 0 to 1.000000")},
      {"VELOCITY_RELAXATION 2", out_of_range("VELOCITY_RELAXATION", "2.000000", "above 0 to 1.000000")},
      {"PRESSURE_RELAXATION 0", out_of_range("PRESSURE_RELAXATION", "0.0000000E+00", "above 0")},
      {"PRESSURE_RELAXATION -1", out_of_range("PRESSURE_RELAXATION", "-1.000000", "above 0")},
      {"PRESSURE_ITERATIONS -5", out_of_range("PRESSURE_ITERATIONS", "-5.000000", "0 or more")},
      {"VELOCITY_ITERATIONS -1", out_of_range("VELOCITY_ITERATIONS", "-1.000000", "0 or more")},
      {"HYDRO_MAX_ITERATIONS -3", out_of_range("HYDRO_MAX_ITERATIONS", "-3.000000", "0 or more")},
      {"DRYING_DEPTH -0.1", out_of_range("DRYING_DEPTH", "-0.1000000", "0 or more")},
      {"DRYING_DEPTH_ONE_CELL -1 ft", out_of_range("DRYING_DEPTH_ONE_CELL", "-0.3048000", "0 or more")},
      {"NUM_THREADS 0", out_of_range("NUM_THREADS", "0.0000000E+00", "1.000000 or more")},
      {"MANNINGS_N_CONSTANT -0.02", out_of_range("MANNINGS_N_CONSTANT", "-2.0000000E-02", "above 0 to 1.000000")},
      {"MANNINGS_N_VALUE 0", out_of_range("MANNINGS_N_VALUE", "0.0000000E+00", "above 0 to 1.000000")},
      {"MANNINGS_N_CONSTANT 1e5", out_of_range("MANNINGS_N_CONSTANT", "100000.0", "above 0 to 1.000000")},
      {"BOTTOM_FRICTION_COEF_CONSTANT -0.003",
       out_of_range("BOTTOM_FRICTION_COEF_CONSTANT", "-3.0000000E-03", "0 or more")},
      {"LINEAR_BOTTOM_FRICTION_COEF_CONSTANT -1",
       out_of_range("LINEAR_BOTTOM_FRICTION_COEF_CONSTANT", "-1.000000", "0 or more")},
      {"ROUGHNESS_HEIGHT_CONSTANT -2 mm",
       out_of_range("ROUGHNESS_HEIGHT_CONSTANT", "-2.0000001E-03", "0 or more")},
      {"WATER_VISCOSITY_KINEMATIC -1e-6",
       out_of_range("WATER_VISCOSITY_KINEMATIC", "-1.0000000E-06", "0 or more")},
      {"EDDY_VISCOSITY_CONSTANT -0.1", out_of_range("EDDY_VISCOSITY_CONSTANT", "-0.1000000", "0 or more")},
      {"EDDY_VISCOSITY_HORIZONTAL -0.2",
       out_of_range("EDDY_VISCOSITY_HORIZONTAL", "-0.2000000", "0 or more")},
      {"DURATION_RUN -1", out_of_range("DURATION_RUN", "-1.000000", "0 or more")},
      // A ramp is refused in the unit it was typed in (days without one).
      {"DURATION_RAMP 1e5", out_of_range("DURATION_RAMP", "100000.0 days", "0 to 41666.67 days")},
      {"DURATION_RAMP 2e6 hrs", out_of_range("DURATION_RAMP", "2000000. hrs", "0 to 1000000. hrs")},
      {"STARTING_DATE_TIME 2011-99-99 00:00:00",
       "Invalid date of card:\nSTARTING_DATE_TIME\n  Value: 2011-99-99 00:00:00\n"},
      {"STARTING_DATE_TIME 2011-02-29 12:00:00",
       "Invalid date of card:\nSTARTING_DATE_TIME\n  Value: 2011-02-29 12:00:00\n"},
      {"STARTING_DATE_TIME 2012-02-29 24:00:00",
       "Invalid date of card:\nSTARTING_DATE_TIME\n  Value: 2012-02-29 24:00:00\n"},
      {"MATRIX_SOLVER ADI", "Matrix solver not available: ADI\n  Card: MATRIX_SOLVER\n"},
      // A density below fresh water's at 15 C, or one typed in t/m^3, has no
      // salinity (the summary printed NaN and the run went on).
      {"WATER_DENSITY 900", density("900")},
      {"WATER_DENSITY 998", density("998")},
      {"WATER_DENSITY 999", density("999")},
      {"WATER_DENSITY 1.025", density("1.025")},
      // Over-relaxation diverges outside (0, 2).
      {"MATRIX_SOLVER GAUSS-SEIDEL-SOR\nSOR_CONSTANT 5", out_of_range("SOR_CONSTANT", "5.000000", sor_range, 8)},
      {"MATRIX_SOLVER GAUSS-SEIDEL-SOR\nSOR_CONSTANT 2.5", out_of_range("SOR_CONSTANT", "2.500000", sor_range, 8)},
      {"MATRIX_SOLVER GAUSS-SEIDEL-SOR\nSOR_CONSTANT -1", out_of_range("SOR_CONSTANT", "-1.000000", sor_range, 8)},
      {"WATER_TEMPERATURE -300", out_of_range("WATER_TEMPERATURE", "-300.0000", "-5.000000 to 50.00000")},
      {"WATER_TEMPERATURE 500", out_of_range("WATER_TEMPERATURE", "500.0000", "-5.000000 to 50.00000")},
      {"STARTING_JDATE_HOUR 30",
       "Value of card out of range:\nSTARTING_JDATE_HOUR\n  Line 7 of the card file\n  Value: 30.00000\n"
       "  Range: 0 to 23.00000\n"},
      {"WALL_FRICTION_FACTOR -5", out_of_range("WALL_FRICTION_FACTOR", "-5.000000", "0 or more")},
      {"DURATION_RAMP -1", out_of_range("DURATION_RAMP", "-1.000000 days", "0 to 41666.67 days")},
      // A unit word the table does not know, or of another kind than the
      // card's, names the card and its line (the card is on line 7), all in
      // free-form lines (one blank before the text) but the first of the
      // units of another kind.
      {"RAIN_VALUE 10 mm/day", "Unit conversion error\n    Unknown \"from\" unit type: mm/day\n    Card RAIN_VALUE, line 7\n"},
      {"AMBIENT_ATM_PRESSURE 1013 millibars",
       "Unit conversion error\n    Unknown \"from\" unit type: millibars\n    Card AMBIENT_ATM_PRESSURE, line 7\n"},
      {"DURATION_RAMP 1 m", "Unit conversion error\n   \"To\" and \"from\" units do not match\n    \"To\" Units: hrs\n"
                            "    \"From\" Units: m\n    Card DURATION_RAMP, line 7\n"},
  };
  for (const Refused& c : cases) {
    SCOPED_TRACE(c.card);
    TempDir dir;
    write_basin(dir, good_cards + c.card + "\n");
    const auto result = run_program(qel_program(), {dir.file("run.qelcards")}, "", dir.dir());
    EXPECT_EQ(result.exit_status, 1) << result.output;
    const std::string diag = read_file(dir.file("QEL_DIAG.txt"));
    EXPECT_NE(diag.find("\nERROR: " + c.lines), std::string::npos) << diag;
    EXPECT_EQ(files_in(dir.path()), (std::vector<std::string>{"QEL_DIAG.txt", "run.qelcards", "run_grid.h5"}));
  }
}

TEST(FlowCardsProgram, MissingDurationOrDateAndADryGridAreWarned) {
  struct Warned {
    std::string what, cards;
    float depth;
    std::vector<std::string> warnings;  // each from "WARNING: " on
    int steps;                           // "ntime=" lines of the run
  };
  const std::string manning = "MANNINGS_N_CONSTANT 0.025\n";
  const std::string grid_warning = "No active cell is wet at the start\n  Grid file: @run_grid.h5\n";
  const Warned cases[] = {
      {"complete", good_cards, 2.0f, {}, 2},
      // A duration of 0 sets up and stops, without a word.
      {"duration 0", "HYDRO_TIMESTEP 60\nDURATION_RUN 0\nSTARTING_DATE_TIME 2011-07-21 08:30:00\n" + manning, 2.0f,
       {}, 0},
      {"no duration", "HYDRO_TIMESTEP 60\nSTARTING_DATE_TIME 2011-07-21 08:30:00\n" + manning, 2.0f,
       {"No run duration given: DURATION_RUN\n  The run sets up and stops\n"}, 0},
      {"no date", "HYDRO_TIMESTEP 60\nDURATION_RUN 0.03333\n" + manning, 2.0f,
       {"No start date given: STARTING_DATE_TIME\n  The run starts on day 0 (1899-12-30 00:00:00)\n"}, 2},
      // Land 1 m above the water everywhere: the run goes on.
      {"dry grid", good_cards, -1.0f, {grid_warning}, 2},
      // The minimum depth is the drying depth whatever the card asks.
      {"minimum depth", good_cards + "MIN_DEPTH 0.01\n", 2.0f,
       {"Card has no effect: MIN_DEPTH\n  Value: 0.01 m\n  The minimum depth equals DRYING_DEPTH: 0.05 m\n"},
       2},
      {"minimum depth of the drying depth", good_cards + "DRYING_DEPTH 0.1\nMINIMUM_DEPTH 0.1\n", 2.0f, {}, 2},
      // A density saltier than any sea, most likely a slip: the run goes on.
      {"brine", good_cards + "WATER_DENSITY 1200\n", 2.0f,
       {"Value of card WATER_DENSITY implies a salinity above that of sea water\n  Value: 1200 kg/m^3\n"
        "  Salinity:   243.71 ppt\n"},
       2},
      {"sea water", good_cards + "WATER_DENSITY 1030\n", 2.0f, {}, 2},
      // The flow is never averaged across the grid's columns.
      {"flow made 1D", good_cards + "MAKE_FLOW_1D 1\n", 2.0f, {"Card has no effect: MAKE_FLOW_1D\n  Card on line 7\n"},
       2},
      // A grid's simple cells are what these limiters limit.
      {"minmod limiter", good_cards + "SLOPE_LIMITER MINMOD\n", 2.0f, {}, 2},
  };
  for (const Warned& c : cases) {
    SCOPED_TRACE(c.what);
    TempDir dir;
    write_basin(dir, c.cards, c.depth);
    const auto result = run_program(qel_program(), {dir.file("run.qelcards")}, "", dir.dir());
    EXPECT_EQ(result.exit_status, 0) << result.output;
    const std::string diag = read_file(dir.file("QEL_DIAG.txt"));
    size_t count = 0;
    for (size_t at = diag.find("WARNING: "); at != std::string::npos; at = diag.find("WARNING: ", at + 1)) ++count;
    EXPECT_EQ(count, c.warnings.size()) << diag;
    for (std::string w : c.warnings) {
      if (const auto at = w.find('@'); at != std::string::npos) w.replace(at, 1, dir.dir());
      EXPECT_NE(diag.find("\nWARNING: " + w), std::string::npos) << diag;
    }
    int steps = 0;
    for (size_t at = diag.find("\nntime="); at != std::string::npos; at = diag.find("\nntime=", at + 1)) ++steps;
    EXPECT_EQ(steps, c.steps) << diag;
  }
}
