// The meteorological cards through the qel program: the summary of a run
// with rain and evaporation, bad meteorological input ending the run with
// its message and exit status 1, and field files, which this build cannot
// read yet, refused at start-up instead of running calm.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <filesystem>
#include <limits>
#include <sstream>
#include <string>
#include <utility>
#include <vector>

#include "MET_DATA.h"
#include "io/xmdf.h"
#include "met/wind_drag.h"
#include "output/h5_read.h"
#include "support/run_helpers.h"
#include "support/run_program.h"

using qel::test::qel_program;
using qel::test::read_file;
using qel::test::run_program;

namespace {

// A card file of the bundled example (a small telescoping grid) with the
// given meteorological cards, written into `dir`; returns its name.
std::string example_with(const qel::test::TempDir& dir, const std::string& met_cards) {
  std::filesystem::copy_file(std::string(QEL_SOURCE_DIR) + "/examples/bay/bay.tel", dir.file("bay.tel"));
  dir.write("bay.qelcards",
            "QEL_VERSION 1.0\nHYDRO_TIMESTEP 600 sec\nDURATION_RUN 0.5 hrs\n" + met_cards + "END_PARAMETERS\n");
  return dir.file("bay.qelcards");
}

}  // namespace

TEST(MetProgram, RainRunWritesTheSummary) {
  qel::test::TempDir dir;
  const auto result = run_program(qel_program(), {example_with(dir,
                                                               "RAIN 0.25 m/hr\nEVAPORATION_VALUE 0.004\n"
                                                               "WIND_DRAG_SCALE_FACTOR 1.5\nWIND_OUT_TIMES_LIST 1\n"
                                                               "RAIN_CURVE rain.dat\n")});
  EXPECT_EQ(result.exit_status, 0) << result.output;
  const std::string summary =
      "\nWind Forcing:                   OFF\n"
      "\n"
      "Precipitation/Evaporation:      ON\n"
      "  Precipitation:                0.25 m/hr\n"
      "  Evaporation:                  0.00 m/hr\n";
  EXPECT_NE(result.output.find(summary), std::string::npos) << result.output;
  const std::string diag = read_file(dir.file("QEL_DIAG.txt"));
  EXPECT_NE(diag.find(summary), std::string::npos) << diag;
  EXPECT_EQ(diag.find(" not found"), std::string::npos) << diag;
  EXPECT_NE(diag.find("WARNING: Rain and evaporation curves are not read: rain.dat\n"
                      "  Only the constant precipitation and evaporation rates apply\n"),
            std::string::npos)
      << diag;
}

TEST(MetProgram, BadOrUnavailableInputEndsTheRun) {
  struct Case {
    std::string cards, lines;
  };
  const Case cases[] = {
      {"WIND_DRAG_COEFFICIENT 0.4x\n", "ERROR: Could not read value of card:\nWIND_DRAG_COEFFICIENT\n"},
      {"MET_STATION_BEGIN\n  POWER_PARAMETER\n  COORDINATES 1 2\nMET_STATION_END\n",
       "ERROR: Could not read value of card:\nPOWER_PARAMETER\n"},
      {"WIND_SPEED_CURVE s.xys\nWIND_DIRECTION_CURVE d.xys\n", "ERROR: Could not Find Meteorological File: "},
      {"MET_STATION_BEGIN\n  NAME A\n  SPEED 3\n  COORDINATES 1 2\nMET_STATION_END\n",
       "ERROR: Could not find Met Station File: "},
      {"WIND_PRESSURE_BEGIN\n  FILE storm.dat\nWIND_PRESSURE_END\n", "ERROR: Could not find wind/pressure file: "},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.cards);
    qel::test::TempDir dir;
    const auto result = run_program(qel_program(), {example_with(dir, c.cards)});
    EXPECT_EQ(result.exit_status, 1) << result.output;
    EXPECT_NE(result.output.find(c.lines), std::string::npos) << result.output;
    const std::string diag = read_file(dir.file("QEL_DIAG.txt"));
    EXPECT_NE(diag.find(c.lines), std::string::npos) << diag;
    EXPECT_EQ(diag.find(" not found\n"), std::string::npos) << diag;
  }
}

TEST(MetProgram, UnknownWordInAStationBlockIsWarned) {
  qel::test::TempDir dir;
  const auto result =
      run_program(qel_program(), {example_with(dir, "MET_STATION_BEGIN\n  NAME A\n  SPEED 3\nMET_STATION_END\n")});
  const std::string warning = "WARNING: Card SPEED not found in block MET_STATION_BEGIN\n"
                              "  Line 6 of the card file, in the MET_STATION_BEGIN block of line 4\n";
  EXPECT_NE(result.output.find(warning), std::string::npos) << result.output;
  EXPECT_NE(read_file(dir.file("QEL_DIAG.txt")).find(warning), std::string::npos);
}

// Bad series files end the run with a message naming the file (and, for a
// station text file, the line).
TEST(MetProgram, BadSeriesEndTheRun) {
  struct Case {
    std::string cards;
    std::vector<std::pair<std::string, std::string>> files;
    std::string lines;  // "<dir>" stands for the card file's directory
  };
  const std::string header = "Station STA\nyr mo dy hr mn dir spd a b c d e f\n";
  const Case cases[] = {
      {"STARTING_DATE_TIME 2019-12-30 00:00:00\nMET_STATION_BEGIN\n  NAME STA\n  COORDINATES 1 2\nMET_STATION_END\n",
       {{"STAh2019.txt", header + "2019 12 30 00 00 90 5 0 0 0 0 0 0\n2019 12 30 01 00 90 5 0 0 0 0 0 0\n"
                                  "2019 12 30 00 30 90 5 0 0 0 0 0 0\n"}},
       "ERROR: Times of a Met Station File do not increase: <dir>STAh2019.txt\n  Line 5\n"},
      {"STARTING_DATE_TIME 2019-12-30 00:00:00\nMET_STATION_BEGIN\n  NAME STA\n  COORDINATES 1 2\nMET_STATION_END\n",
       {{"STAh2019.txt", header + "2019 12 30 00 00 999 5 0 0 0 0 0 0\n"}},
       "ERROR: No valid data found for Met Station: STA\n Remove station or replace with another\n"},
      {"WIND_SPEED_CURVE s.xys\nWIND_DIRECTION_CURVE d.xys\n",
       {{"s.xys", "XYS 1 3\n0 5\n1 5\n2 5\n"}, {"d.xys", "XYS 2 2\n0 90\n1 90\n"}},
       "ERROR: Time series length in wind speed and direction\n  files do not match\n  <dir>s.xys\n  <dir>d.xys\n"},
      {"MET_STATION_BEGIN\n  WIND_SPEED_CURVE s.xys\n  WIND_DIRECTION_CURVE d.xys\nMET_STATION_END\n",
       {{"s.xys", "XYS 1 3\n0 5\n1 5\n2 5\n"}, {"d.xys", "XYS 2 2\n0 90\n1 90\n"}},
       "ERROR: Time series length in wind speed and direction\n  files do not match\n"},
      {"PRESSURE_CURVE p.xys\n", {{"p.xys", "XYS 1 0\n"}},
       "ERROR: No data in meteorological time series: <dir>p.xys\n"},
      {"PRESSURE_CURVE p.xys\n", {{"p.xys", "XYS 1 3\n0 100000\n2 100000\n1 100000\n"}},
       "ERROR: Times of a meteorological time series do not increase: <dir>p.xys\n  Point 3\n"},
      {"PRESSURE_CURVE p.h5 Pressure\n", {{"p.h5", ""}}, "ERROR: Invalid file format for pressure curve\n<dir>p.h5\n"},
      {"WIND_CURVE_BEGIN\n  STATION_NAME STA.txt\nWIND_CURVE_END\n", {},
       "ERROR: Invalid station file name of the wind curve: STA.txt\n"
       "  A station file name ends in h, the four digits of a year and .txt\n"
       "  Wind curve: WIND_CURVE_BEGIN on line 4 of the card file\n"},
      // The curve cards of a speed and a direction written as values, or
      // naming text files taken for station files: the cards name the XYS
      // curve files they take.
      {"WIND_SPEED_CURVE 10\nWIND_DIRECTION_CURVE 270\n", {},
       "ERROR: No data in meteorological time series: 10\n"
       "  Wind curve: WIND_SPEED_CURVE on line 4 of the card file\n"
       "  WIND_SPEED_CURVE names an XYS curve file (.xys) of speeds, WIND_DIRECTION_CURVE one of directions\n"},
      {"WIND_DIRECTION_CURVE 270\nWIND_SPEED_CURVE 10\n", {},
       "ERROR: No data in meteorological time series: 10\n"
       "  Wind curve: WIND_DIRECTION_CURVE on line 4 of the card file\n"
       "  WIND_SPEED_CURVE names an XYS curve file (.xys) of speeds, WIND_DIRECTION_CURVE one of directions\n"},
      {"WIND_SPEED_CURVE wspd.txt\nWIND_DIRECTION_CURVE wdir.txt\n", {{"wspd.txt", "0 10\n"}, {"wdir.txt", "0 270\n"}},
       "ERROR: Invalid station file name of the wind curve: wspd.txt\n"
       "  A station file name ends in h, the four digits of a year and .txt\n"
       "  Wind curve: WIND_SPEED_CURVE on line 4 of the card file\n"
       "  WIND_SPEED_CURVE names an XYS curve file (.xys) of speeds, WIND_DIRECTION_CURVE one of directions\n"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.cards);
    qel::test::TempDir dir;
    for (const auto& [name, text] : c.files) dir.write(name, text);
    const auto result = run_program(qel_program(), {example_with(dir, c.cards)});
    EXPECT_EQ(result.exit_status, 1) << result.output;
    std::string lines = c.lines;
    for (size_t at; (at = lines.find("<dir>")) != std::string::npos;) lines.replace(at, 5, dir.dir());
    EXPECT_NE(result.output.find(lines), std::string::npos) << result.output;
    EXPECT_NE(read_file(dir.file("QEL_DIAG.txt")).find(lines), std::string::npos);
  }
}

// A wind curve alone in the Tecplot snapshot: the curve's stress in every
// cell.
TEST(MetProgram, TecplotSnapshotOfAWindCurve) {
  qel::test::TempDir dir;
  dir.write("s.xys", "XYS 1 2\n0 10\n100 10\n");
  dir.write("d.xys", "XYS 2 2\n0 270\n100 270\n");
  const auto result = run_program(
      qel_program(), {example_with(dir, "DURATION_RAMP 0.001\nWIND_SPEED_CURVE s.xys\nWIND_DIRECTION_CURVE d.xys\n"
                                        "GLOBAL_TECPLOT_FILES ON\n")});
  ASSERT_EQ(result.exit_status, 0) << result.output;
  MET_DATA::wind_drag_k = 0.4f;
  const float tau = 0.0012f * 10.0f * WIND_DRAG_CD(10.0f) * 10.0f;
  // The last two blocks: the y stress (zero, the wind blows along x), and
  // before it as many values of the x stress.
  std::istringstream in(read_file(dir.file("bay_tecplot.dat")));
  std::vector<double> values;
  for (std::string word; in >> word;) {
    try {
      values.push_back(std::stod(word));
    } catch (const std::exception&) {
      values.clear();
    }
  }
  size_t n = 0;
  while (n < values.size() && std::fabs(values[values.size() - 1 - n]) < 1e-9) ++n;
  ASSERT_GT(n, 300u);
  ASSERT_GE(values.size(), 2 * n);
  for (size_t k = values.size() - 2 * n; k < values.size() - n; ++k) EXPECT_NEAR(values[k], tau, 1e-5 * tau) << k;
}

// A wind curve from an XMDF group whose speed or direction holds NaN or Inf
// ends the run naming the file and the point.
TEST(MetProgram, XmdfWindValuesThatAreNotNumbersEndTheRun) {
  const float nan = std::numeric_limits<float>::quiet_NaN(), inf = std::numeric_limits<float>::infinity();
  const struct {
    std::vector<float> speeds, directions;
    int point;
  } cases[] = {{{5.0f, nan, 5.0f}, {90.0f, 90.0f, 90.0f}, 2}, {{5.0f, 5.0f, 5.0f}, {90.0f, 90.0f, -inf}, 3}};
  for (const auto& c : cases) {
    SCOPED_TRACE(c.point);
    qel::test::TempDir dir;
    hid_t fid = -1, gid = -1;
    ASSERT_GE(xmdf::create_file(dir.file("w.h5"), true, fid), 0);
    ASSERT_GE(xmdf::create_group(fid, "Met", gid), 0);
    const std::vector<float> times = {0.0f, 1.0f, 2.0f};
    ASSERT_GE(xmdf::write_property_float(gid, "Times", 3, times.data()), 0);
    ASSERT_GE(xmdf::write_property_float(gid, "Magnitude", 3, c.speeds.data()), 0);
    ASSERT_GE(xmdf::write_property_float(gid, "Direction", 3, c.directions.data()), 0);
    xmdf::close_group(gid);
    xmdf::close_file(fid);
    const auto result =
        run_program(qel_program(), {example_with(dir, "WIND_CURVE_BEGIN\n  WIND_FILE w.h5 Met\nWIND_CURVE_END\n")});
    EXPECT_EQ(result.exit_status, 1) << result.output;
    const std::string lines = "ERROR: Value of a meteorological time series is not a number: " + dir.file("w.h5") +
                              "\n  Point " + std::to_string(c.point) + "\n";
    EXPECT_NE(result.output.find(lines), std::string::npos) << result.output;
    EXPECT_NE(read_file(dir.file("QEL_DIAG.txt")).find(lines), std::string::npos);
  }
}

// Meteorological input no run can use ends the run at its card or file,
// naming the card or file and the value, before any output is written: the
// directory then holds only the inputs and the diagnostic file.
TEST(MetProgram, InputNoRunCanUseEndsTheRun) {
  struct Case {
    std::string cards;
    std::vector<std::pair<std::string, std::string>> files;
    std::string lines;  // "<dir>" stands for the card file's directory
  };
  const std::string header = "Station STA\nyr mo dy hr mn dir spd a b c d e f\n";
  const Case cases[] = {
      // A pressure curve is in Pa: millibar, or a difference from the ambient
      // pressure, would move the sea by metres.
      {"PRESSURE_CURVE p.xys\n", {{"p.xys", "XYS 1 2\n0 1013.25\n10 1013.25\n"}},
       "ERROR: Pressure curve value out of range: <dir>p.xys\n  Value 1013.25 at 0 hrs\n"
       "  The curve is in Pa; valid values lie from 85000 to 110000 Pa\n"},
      {"STARTING_DATE_TIME 2000-01-01 00:00:00\nPRESSURE_CURVE p.tsd\n",
       {{"p.tsd", "PRES \"Gauge\" 2 3 \"01/01/2000 00:00:00\"\n0 101325\n3600 -5\n7200 101325\n"}},
       "ERROR: Pressure curve value out of range: <dir>p.tsd\n  Value -5 at 1 hrs\n"},
      {"PRESSURE_CURVE p.xys\n", {{"p.xys", "XYS 1 2\n0 101325\n10 110001\n"}},
       "ERROR: Pressure curve value out of range: <dir>p.xys\n  Value 110001 at 10 hrs\n"},
      // Speed and direction files of a wind curve at different times.
      {"WIND_SPEED_CURVE s.xys\nWIND_DIRECTION_CURVE d.xys\n",
       {{"s.xys", "XYS 1 4\n0 12\n100 12\n200 0\n1000 0\n"}, {"d.xys", "XYS 2 4\n0 270\n4 270\n8 270\n1000 270\n"}},
       "ERROR: Times in wind speed and direction files do not match\n  <dir>s.xys\n  <dir>d.xys\n"
       "  Point 2: 100 hrs and 4 hrs\n"},
      {"WIND_SPEED_CURVE s.xys\nWIND_DIRECTION_CURVE d.xys\n",
       {{"s.xys", "XYS 1 3\n0 12\n4 12\n8 12\n"}, {"d.xys", "XYS 2 3\n0 270\n8 270\n4 270\n"}},
       "ERROR: Times of a meteorological time series do not increase: <dir>d.xys\n  Point 3\n"},
      {"MET_STATION_BEGIN\n  WIND_SPEED_CURVE s.xys\n  WIND_DIRECTION_CURVE d.xys\n  COORDINATES 1 2\n"
       "MET_STATION_END\n",
       {{"s.xys", "XYS 1 2\n0 12\n100 12\n"}, {"d.xys", "XYS 2 2\n0 270\n4 270\n"}},
       "ERROR: Times in wind speed and direction files do not match\n"},
      // Two wind sources.
      {"WIND_SPEED_CURVE s.xys\nWIND_DIRECTION_CURVE d.xys\nOCEANWEATHER_WIND_FILE ow.txt\n", {},
       "ERROR: Two wind sources in the card file: OCEANWEATHER_WIND_FILE\n"
       "  First: WIND_SPEED_CURVE on line 4 of the card file\n"
       "  Again: OCEANWEATHER_WIND_FILE on line 6 of the card file\n"},
      {"WIND_PRESSURE_SINGLE_FILE w.dat\nWIND_CURVE_BEGIN\n  WIND_FILE w.h5 Met\nWIND_CURVE_END\n", {},
       "ERROR: Two wind sources in the card file: WIND_CURVE_BEGIN\n"},
      // Values at their cards.
      {"ANEMOMETER_HEIGHT 0\n", {},
       "ERROR: Value of card out of range:\nANEMOMETER_HEIGHT\n  Line 4 of the card file\n  Value: 0.0000000E+00\n"
       "  Must be larger than 0\n"},
      {"ANEMOMETER_HEIGHT -10 m\n", {}, "ERROR: Value of card out of range:\nANEMOMETER_HEIGHT\n  Line 4 of the card file\n  Value: -10.00000\n"},
      {"MET_STATION_BEGIN\n  NAME A\n  ANEMOMETER_HEIGHT 0\nMET_STATION_END\n", {},
       "ERROR: Value of card out of range:\nANEMOMETER_HEIGHT\n  Station 1\n  Line 6 of the card file\n  Value: 0.0000000E+00\n"},
      {"WIND_DRAG_COEFFICIENT -0.4\n", {},
       "ERROR: Value of card out of range:\nWIND_DRAG_COEFFICIENT\n  Line 4 of the card file\n  Value: -0.4000000\n"
       "  Must be at least 0\n"},
      {"RAIN 1.5 m/hr\n", {},
       "ERROR: Value of card out of range:\nRAIN\n  Line 4 of the card file\n  Value: 1.500000\n  Range: -1.000000 to 1.000000\n"},
      {"EVAPORATION_VALUE -2\n", {}, "ERROR: Value of card out of range:\nEVAPORATION_VALUE\n  Line 4 of the card file\n  Value: -2.000000\n"},
      {"WIND_PRESSURE_GRID_PARAM 3 4 1000 0 0 500\n", {},
       "ERROR: Value of card out of range:\nWIND_PRESSURE_GRID_PARAM\n  Grid spacing in y\n  Line 4 of the card file\n  Value: 0.0000000E+00\n"},
      {"WIND_PRESSURE_BEGIN\n  GRID_PARAMETERS 3 4 1000 0 500 -500\nWIND_PRESSURE_END\n", {},
       "ERROR: Value of card out of range:\nGRID_PARAMETERS\n  Grid spacing in x\n  Line 5 of the card file\n  Value: -500.0000\n"},
      // Two pressure sources, in either order and in either form.
      {"PRESSURE_CURVE p.xys\nOCEANWEATHER_PRES_FILE owp.txt\n", {{"p.xys", "XYS 1 2\n0 101325\n10 101325\n"}},
       "ERROR: Two pressure sources in the card file: OCEANWEATHER_PRES_FILE\n"
       "  First: PRESSURE_CURVE on line 4 of the card file\n"
       "  Again: OCEANWEATHER_PRES_FILE on line 5 of the card file\n"
       "  Give one pressure curve, one Oceanweather pressure file or one wind-and-pressure file\n"},
      {"OCEANWEATHER_PRES_FILE owp.txt\nATM_PRESSURE_CURVE p.xys\n", {{"p.xys", "XYS 1 2\n0 101325\n10 101325\n"}},
       "ERROR: Two pressure sources in the card file: ATM_PRESSURE_CURVE\n"
       "  First: OCEANWEATHER_PRES_FILE on line 4 of the card file\n"
       "  Again: ATM_PRESSURE_CURVE on line 5 of the card file\n"},
      {"PRESSURE_CURVE p.xys\nWIND_PRESSURE_SINGLE_FILE w.dat\n", {{"p.xys", "XYS 1 2\n0 101325\n10 101325\n"}},
       "ERROR: Two pressure sources in the card file: WIND_PRESSURE_SINGLE_FILE\n"
       "  First: PRESSURE_CURVE on line 4 of the card file\n"},
      {"PRESSURE_CURVE p.xys\nOCEANWEATHER_BEGIN\n  PRESSURE_FILE owp.txt\nOCEANWEATHER_END\n", {{"p.xys", "XYS 1 2\n0 101325\n10 101325\n"}},
       "ERROR: Two pressure sources in the card file: PRESSURE_FILE\n"
       "  First: PRESSURE_CURVE on line 4 of the card file\n"
       "  Again: PRESSURE_FILE on line 6 of the card file\n"},
      // An ambient pressure the air cannot have: of the wrong sign, or in Pa
      // read as mb (the sea settled 0.94 m low, or the run diverged).
      {"AMBIENT_ATM_PRESSURE -1013\n", {},
       "ERROR: Value of card out of range: AMBIENT_ATM_PRESSURE\n  Line 4 of the card file\n  Value (Pa): -101300\n"
       "  Range (Pa): 85000 to 110000\n"
       "  The ambient pressure (AMBIENT_ATM_PRESSURE, AMBIENT_ATMOSPHERIC_PRESSURE, ATMOSPHERIC_PRESSURE,\n"
       "  AMB_ATM_PRESSURE, AMB_ATM_PRES) is read in mb unless a unit follows the value\n"},
      {"AMB_ATM_PRES 101325\n", {},
       "ERROR: Value of card out of range: AMB_ATM_PRES\n  Line 4 of the card file\n  Value (Pa): 1.01325e+07\n"},
      {"WIND_CURVE_BEGIN\n  ATMOSPHERIC_PRESSURE 50000 Pa\nWIND_CURVE_END\n", {},
       "ERROR: Value of card out of range: ATMOSPHERIC_PRESSURE\n  Line 5 of the card file\n  Value (Pa): 50000\n"},
      // Winds turned round: a negative factor, a negative speed.
      {"WIND_FACTOR -1\n", {},
       "ERROR: Value of card out of range:\nWIND_FACTOR\n  Line 4 of the card file\n  Value: -1.000000\n  Must be at least 0\n"},
      {"MET_STATION_BEGIN\n  NAME A\n  WIND_VELOCITY_FACTOR -2\nMET_STATION_END\n", {},
       "ERROR: Value of card out of range:\nWIND_VELOCITY_FACTOR\n  Station 1\n  Line 6 of the card file\n  Value: -2.000000\n"},
      {"WIND_SPEED_CURVE s.xys\nWIND_DIRECTION_CURVE d.xys\n",
       {{"s.xys", "XYS 1 3\n0 12\n4 -12\n8 12\n"}, {"d.xys", "XYS 2 3\n0 270\n4 270\n8 270\n"}},
       "ERROR: Negative wind speed in a meteorological time series: <dir>s.xys\n  Value -12 m/s at 4 hrs\n"
       "  A wind speed is 0 or more; the direction gives where the wind comes from\n"},
      {"MET_STATION_BEGIN\n  WIND_SPEED_CURVE s.xys\n  WIND_DIRECTION_CURVE d.xys\n  COORDINATES 1 2\n"
       "MET_STATION_END\n",
       {{"s.xys", "XYS 1 2\n0 -3\n4 12\n"}, {"d.xys", "XYS 2 2\n0 270\n4 270\n"}},
       "ERROR: Negative wind speed in a meteorological time series: <dir>s.xys\n  Value -3 m/s at 0 hrs\n"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.cards);
    qel::test::TempDir dir;
    for (const auto& [name, text] : c.files) dir.write(name, text);
    const std::string card_file = example_with(dir, c.cards);
    const std::vector<std::string> inputs = qel::test::files_in(dir.path());
    const auto result = run_program(qel_program(), {card_file});
    EXPECT_EQ(result.exit_status, 1) << result.output;
    std::string lines = c.lines;
    for (size_t at; (at = lines.find("<dir>")) != std::string::npos;) lines.replace(at, 5, dir.dir());
    EXPECT_NE(result.output.find(lines), std::string::npos) << result.output;
    EXPECT_NE(read_file(dir.file("QEL_DIAG.txt")).find(lines), std::string::npos);
    std::vector<std::string> expected = inputs;
    expected.push_back("QEL_DIAG.txt");
    std::sort(expected.begin(), expected.end());
    EXPECT_EQ(qel::test::files_in(dir.path()), expected);
  }
}

// A wind curve and stations together: the curve's wind blows everywhere and
// the stations' is not used, which the start-up says once, naming both (the
// station alone is not warned of). A speed no surface wind reaches is
// warned of at start-up, naming the file, the value and its time.
TEST(MetProgram, WindsTheRunDoesNotUseOrCannotMeanAreWarned) {
  const std::string curve = "WIND_SPEED_CURVE s.xys\nWIND_DIRECTION_CURVE d.xys\n";
  const std::string station = "MET_STATION_BEGIN\n  WIND_SPEED_CURVE s2.xys\n  WIND_DIRECTION_CURVE d2.xys\n"
                              "  COORDINATES 1 2\nMET_STATION_END\n";
  const std::string unused = "WARNING: The wind of the meteorological stations is not used\n"
                             "  Wind curve: WIND_SPEED_CURVE on line 4 of the card file\n"
                             "  Stations: MET_STATION_BEGIN on line 6 of the card file\n"
                             "  The wind curve takes precedence over the stations' wind\n";
  struct Case {
    std::string what, cards, speed, warning;
  };
  const Case cases[] = {
      {"curve", curve, "12", ""},
      {"curve and station", curve + station, "12", unused},
      {"station", station, "12", ""},
      {"a wind of 150 m/s", curve, "150",
       "WARNING: Wind speed above 100 m/s in a meteorological time series: <dir>s.xys\n"
       "  Value 150 m/s at 0 hrs\n  No surface wind blows so hard: check the values and their unit\n"},
  };
  std::vector<float> levels[3];
  for (size_t n = 0; n < std::size(cases); ++n) {
    const Case& c = cases[n];
    SCOPED_TRACE(c.what);
    qel::test::TempDir dir;
    dir.write("s.xys", "XYS 1 2\n0 " + c.speed + "\n100 " + c.speed + "\n");
    dir.write("d.xys", "XYS 2 2\n0 270\n100 270\n");
    dir.write("s2.xys", "XYS 1 2\n0 24\n100 24\n");
    dir.write("d2.xys", "XYS 2 2\n0 180\n100 180\n");
    const auto result = run_program(
        qel_program(), {example_with(dir, c.cards + "TIME_LIST_1 1 0 0.5 0.5\nWSE_OUT_TIMES_LIST 1\n")});
    const std::string diag = read_file(dir.file("QEL_DIAG.txt"));
    std::string warning = c.warning;
    for (size_t at; (at = warning.find("<dir>")) != std::string::npos;) warning.replace(at, 5, dir.dir());
    if (warning.empty()) {
      EXPECT_EQ(result.exit_status, 0) << result.output;
      EXPECT_EQ(diag.find("WARNING: The wind of the meteorological stations"), std::string::npos) << diag;
      EXPECT_EQ(diag.find("WARNING: Wind speed above"), std::string::npos) << diag;
    } else {
      const size_t at = diag.find(warning);
      EXPECT_NE(at, std::string::npos) << diag;
      EXPECT_EQ(diag.find(warning, at + 1), std::string::npos) << "once";
      EXPECT_LT(at, diag.find("ntime=")) << "at start-up";
    }
    if (n < 3) {
      ASSERT_EQ(result.exit_status, 0) << result.output;
      levels[n] = qel::test::h5::values<float>(dir.file("bay_sol.h5"), "/Simulation/Water_Elevation/Values");
    }
  }
  // The curve's wind alone moves the water; the station's would set it up
  // otherwise.
  EXPECT_EQ(levels[1], levels[0]);
  EXPECT_NE(levels[2], levels[0]);
}

namespace {

// Two stations on the bay (3200 m by 1000 m), their series in XYS files:
// "west" at `west` from time `west_from` (hours), "east" at (2500, 500) from
// 0, each a steady wind to 100 h.
std::string two_stations(const qel::test::TempDir& dir, const std::string& west, const std::string& west_from) {
  dir.write("ws.xys", "XYS 1 2\n" + west_from + " 8\n100 8\n");
  dir.write("wd.xys", "XYS 2 2\n" + west_from + " 270\n100 270\n");
  dir.write("es.xys", "XYS 3 2\n0 6\n100 6\n");
  dir.write("ed.xys", "XYS 4 2\n0 250\n100 250\n");
  return "MET_STATION_BEGIN\n  NAME west\n  WIND_SPEED_CURVE ws.xys\n  WIND_DIRECTION_CURVE wd.xys\n  COORDINATES " +
         west +
         "\nMET_STATION_END\nMET_STATION_BEGIN\n  NAME east\n  WIND_SPEED_CURVE es.xys\n  WIND_DIRECTION_CURVE "
         "ed.xys\n  COORDINATES 2500 500\nMET_STATION_END\n";
}

}  // namespace

// Stations the run takes as they are but most likely not as meant are said
// once each: one farther from the grid than both 50 km and five times the
// grid's longer side, its coordinates as written (a station off the coast
// nearer than that, 16.8 km off the bay as an airport's wind may be, or a
// lone station anywhere, is not), and
// a series that starts after the run's start, which holds its first value
// until then; a run continued from its hot start at 20 minutes takes its
// own start (a series from 0.3 h is no longer late, one from 0.4 h is). (A
// run of an earlier build said neither; one of the build before warned of
// the station 16.8 km off and wrote 3882400 as 3.8824e+06.)
TEST(MetProgram, StationsFarOffOrStartingLateAreSaidOnce) {
  const auto far_at = [](const std::string& written, const std::string& distance) {
    return "WARNING: Met station lies far off the grid: west\n"
           "  COORDINATES " + written + " on line 8 of the card file, in the MET_STATION_BEGIN block of line 4\n"
           "  Distance from the grid: " + distance + " m; the grid spans 3200 m by 1000 m\n"
           "  COORDINATES are map coordinates, those of the grid's origin (GRID_ORIGIN_X, GRID_ORIGIN_Y)\n";
  };
  const std::string far = far_at("63200 500", "60000"), farther = far_at("3882400 500", "3879200");
  const auto late = [](const std::string& first, const std::string& start) {
    return "WARNING: Met station series starts after the run: west\n  In the MET_STATION_BEGIN block of line 4\n"
           "  First time:  " + first + " hrs\n  Run starts:  " + start +
           " hrs\n  The station holds the first value of its series until then\n";
  };
  struct Case {
    std::string what, west, west_from, warning, continued_warning;
  };
  const Case cases[] = {
      {"both on the grid", "500 500", "0", "", ""},
      {"one 800 m off the coast", "4000 500", "0", "", ""},
      {"one 16800 m off the grid", "20000 500", "0", "", ""},
      {"one 60 km off the grid", "63200 500", "0", far, ""},
      {"one 3879 km off the grid", "3882400 500", "0", farther, ""},
      {"a series from 0.3 h", "500 500", "0.3", late("0.30", "0.00"), ""},
      {"a series from 0.4 h", "500 500", "0.4", late("0.40", "0.00"), late("0.40", "0.33")},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    qel::test::TempDir dir;
    const std::string cards = example_with(dir, two_stations(dir, c.west, c.west_from) + "HOT_START_TIME 20 min\n");
    const auto cold = run_program(qel_program(), {cards});
    ASSERT_EQ(cold.exit_status, 0) << cold.output;
    // The continuation from 20 minutes, in the same directory.
    std::string text = read_file(cards);
    text.replace(text.find("HOT_START_TIME 20 min"), 21, "INITIAL_CONDITION_FILE Hot_Start.h5");
    dir.write("bay.qelcards", text);
    const auto continued = run_program(qel_program(), {cards});
    ASSERT_EQ(continued.exit_status, 0) << continued.output;
    for (const auto& [output, warning] :
         {std::pair{cold.output, c.warning},
          {continued.output, c.warning == far || c.warning == farther ? c.warning : c.continued_warning}}) {
      for (const char* title : {"WARNING: Met station lies far", "WARNING: Met station series starts"}) {
        const size_t said = output.find(title);
        if (warning.rfind(title, 0) != 0) {
          EXPECT_EQ(said, std::string::npos) << output;
          continue;
        }
        EXPECT_NE(said, std::string::npos) << output;
        if (said == std::string::npos) continue;
        EXPECT_EQ(output.find(warning), said) << output;
        EXPECT_EQ(output.find(title, said + 1), std::string::npos) << "once";
      }
    }
  }
}
