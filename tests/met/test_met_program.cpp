// The meteorological cards through the qel program: the summary of a run
// with rain and evaporation, bad meteorological input ending the run with
// its message and exit status 1, and forcing whose input this build cannot
// read yet refused at start-up instead of running calm.
#include <gtest/gtest.h>

#include <filesystem>
#include <string>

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
      {"WIND_SPEED_CURVE s.xys\nWIND_DIRECTION_CURVE d.xys\n",
       "ERROR: Meteorological forcing not available in this build: wind curve\n"},
      {"MET_STATION_BEGIN\n  NAME A\n  SPEED 3\n  COORDINATES 1 2\nMET_STATION_END\n",
       "ERROR: Meteorological forcing not available in this build: meteorological stations\n"},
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
  const std::string warning = "WARNING: Card SPEED not found in block MET_STATION_BEGIN\n";
  EXPECT_NE(result.output.find(warning), std::string::npos) << result.output;
  EXPECT_NE(read_file(dir.file("QEL_DIAG.txt")).find(warning), std::string::npos);
}
