// Runs whose files cannot be written, through the qel program: what they
// leave of an earlier run's files and what they say. A cold start that fails
// at its first output leaves the earlier text series and statistics whole;
// a failed write names its true reason and what it left behind.
#include <gtest/gtest.h>

#include <filesystem>
#include <string>
#include <vector>

#include "seiche_case.h"
#include "support/full_disk.h"
#include "support/run_helpers.h"

using qel::test::read_file;
using qel::test::RunDir;
using qel::test::TempDir;

namespace {

// The seiche with a list every 0.125 h, observation cells, a save point and
// flow statistics over its first quarter hour.
const std::string seiche_output =
    "HYDRO_TIMESTEP 15 sec\nTIME_LIST_1 1 0 1 0.125\nWSE_OUT_TIMES_LIST 1\nVEL_OUT_TIMES_LIST 1\n"
    "FLOW_STATISTICS 0 0.25 0.05\nTIME_SERIES_OBS_CELLS_BEGIN\n2\n9\nELEV_OBS_CELLS_END\n"
    "SAVE_POINT Middle 9 250 150 HYDRO\n";

void write_seiche(const RunDir& dir, const std::string& cards) {
  qel::test::write_seiche_case(dir, seiche_output, cards);
}

// Whether `text` holds each of `lines`, in order.
void expect_in_order(const std::string& text, const std::vector<std::string>& lines) {
  size_t at = 0;
  for (const std::string& line : lines) {
    const size_t found = text.find(line, at);
    ASSERT_NE(found, std::string::npos) << line << "\n" << text;
    at = found + line.size();
  }
}

}  // namespace

// A finished run's directory run again from the start into an output path
// that does not exist: the first solution step fails, the run stops, and the
// earlier run's series, index and statistics are left byte for byte.
TEST(WriteMessagesProgram, FailedColdStartKeepsTheEarlierTextAndStatisticsFiles) {
  TempDir root;
  const RunDir dir(root, "run");
  write_seiche(dir, "DURATION_RUN 0.25 hrs\n");
  ASSERT_EQ(qel::test::run_bay(dir).exit_status, 0);
  const std::vector<std::string> kept = {"bay_eta.txt", "bay_u.txt", "bay_eta.sp", "bay_uv.sp", "bay.spx",
                                         "bay_stat.h5", "bay_sol.h5"};
  std::vector<std::string> before;
  for (const std::string& name : kept) before.push_back(read_file(dir.file(name)));

  write_seiche(dir, "DURATION_RUN 0.25 hrs\nOUTPUT_PATH nothere/\n");
  const auto failed = qel::test::run_bay(dir);
  EXPECT_EQ(failed.exit_status, 1) << failed.output;
  EXPECT_NE(failed.output.find("nothere/bay_sol.h5"), std::string::npos) << failed.output;
  for (size_t k = 0; k < kept.size(); ++k) EXPECT_EQ(read_file(dir.file(kept[k])), before[k]) << kept[k];
  EXPECT_FALSE(std::filesystem::exists(dir.file("bay_stat.h5.new")));
}

// A continuation whose solution file may not be written (read-only): the
// run stops saying the file could not be opened, with the dataset and the
// open's reason, not that of a create it never needed.
TEST(WriteMessagesProgram, ReadOnlySolutionFileGivesTheOpensReason) {
  if (!qel::test::full_disk_usable()) GTEST_SKIP() << "no preloaded library here";
  TempDir root;
  const RunDir dir(root, "run");
  write_seiche(dir, "DURATION_RUN 0.25 hrs\nINITIAL_CONDITION_FILE ic.dat\nHOT_START_TIME 0.125\n");
  ASSERT_EQ(qel::test::run_bay(dir).exit_status, 0);
  write_seiche(dir, "DURATION_RUN 0.5 hrs\nINITIAL_CONDITION_FILE Hot_Start.h5\n");
  const std::string before = read_file(dir.file("bay_sol.h5"));
  const qel::test::DeniedFiles denied("bay_sol.h5", "");
  const auto result = qel::test::run_bay(dir);
  EXPECT_EQ(result.exit_status, 1) << result.output;
  expect_in_order(result.output, {"ERROR: Could not open output file:\n" + dir.file("bay_sol.h5"),
                                  "\n  Dataset: Simulation/Water_Elevation\n  Permission denied\n"});
  EXPECT_EQ(result.output.find("File exists"), std::string::npos) << result.output;
  EXPECT_EQ(result.output.find("Could not create"), std::string::npos) << result.output;
  EXPECT_EQ(read_file(dir.file("bay_sol.h5")), before);
}

// A disk that fills while the first hot-start file of a run is written (in
// its restart group): the unfinished file is removed, and an earlier
// hot-start file is said to be left as it was only where there is one.
TEST(WriteMessagesProgram, FailedHotStartWriteSpeaksOfAnEarlierFileOnlyWhereThereIsOne) {
  if (!qel::test::full_disk_usable()) GTEST_SKIP() << "no preloaded full disk here";
  TempDir root;
  const RunDir normal(root, "normal");
  write_seiche(normal, "DURATION_RUN 0.25 hrs\nINITIAL_CONDITION_FILE ic.dat\nHOT_START_TIME 0.125\n");
  ASSERT_EQ(qel::test::run_bay(normal).exit_status, 0);
  const long long size = static_cast<long long>(std::filesystem::file_size(normal.file("Hot_Start.h5")));
  for (const bool earlier : {false, true}) {
    SCOPED_TRACE(earlier);
    const RunDir dir(root, earlier ? "earlier" : "none");
    write_seiche(dir, "DURATION_RUN 0.25 hrs\nINITIAL_CONDITION_FILE ic.dat\nHOT_START_TIME 0.125\n");
    if (earlier) dir.write("Hot_Start.h5", "an earlier hot start");
    const qel::test::FullDisk full("Hot_Start.h5.tmp", size * 3 / 4);
    const auto result = qel::test::run_bay(dir);
    EXPECT_EQ(result.exit_status, 1) << result.output;
    EXPECT_NE(result.output.find(dir.file("Hot_Start.h5")), std::string::npos) << result.output;
    EXPECT_EQ(result.output.find("The earlier hot start file is left as it was") != std::string::npos, earlier)
        << result.output;
    EXPECT_FALSE(std::filesystem::exists(dir.file("Hot_Start.h5.tmp")));
    EXPECT_EQ(std::filesystem::exists(dir.file("Hot_Start.h5")), earlier);
  }
}

// A directory that turns read-only while a hot-start file is written: the
// complete file can be neither renamed nor removed; the run stops naming it.
TEST(WriteMessagesProgram, HotStartFileThatCannotBeRenamedIsNamed) {
  if (!qel::test::full_disk_usable()) GTEST_SKIP() << "no preloaded library here";
  TempDir root;
  const RunDir dir(root, "run");
  write_seiche(dir, "DURATION_RUN 0.25 hrs\nINITIAL_CONDITION_FILE ic.dat\nHOT_START_TIME 0.125\n");
  dir.write("Hot_Start.h5", "an earlier hot start");
  const qel::test::DeniedFiles denied("", "Hot_Start.h5.tmp");
  const auto result = qel::test::run_bay(dir);
  EXPECT_EQ(result.exit_status, 1) << result.output;
  expect_in_order(result.output,
                  {"ERROR: Could not write hot start file:", dir.file("Hot_Start.h5"),
                   "  The complete file could not be renamed; it is left as: " + dir.file("Hot_Start.h5.tmp"),
                   "  The earlier hot start file is left as it was"});
  EXPECT_TRUE(std::filesystem::exists(dir.file("Hot_Start.h5.tmp")));
  EXPECT_EQ(read_file(dir.file("Hot_Start.h5")), "an earlier hot start");
}

// A cold run that ends before its statistics window does says so, with
// both times, and names the earlier run's statistics file it removes since
// it wrote nothing there.
TEST(WriteMessagesProgram, RunEndingBeforeTheWindowSaysSoAndNamesTheFileItRemoves) {
  TempDir root;
  const RunDir dir(root, "run");
  write_seiche(dir, "DURATION_RUN 0.25 hrs\n");
  ASSERT_EQ(qel::test::run_bay(dir).exit_status, 0);
  ASSERT_TRUE(std::filesystem::exists(dir.file("bay_stat.h5")));
  write_seiche(dir, "DURATION_RUN 0.1 hrs\n");
  const auto result = qel::test::run_bay(dir);
  ASSERT_EQ(result.exit_status, 0) << result.output;
  for (const std::string& said :
       {std::string("WARNING: Flow statistics were not written: the run ended before the end of the window\n"
                    "  Run end:    0.1000 hrs, window end:    0.2500 hrs\n"
                    "  Window:    0.0000 to    0.2500 hrs, every    0.0500 hrs\n"),
        "WARNING: Output file of an earlier run removed; this run wrote nothing there:\n" + dir.file("bay_stat.h5") +
            "\n"})
    EXPECT_NE(result.output.find(said), std::string::npos) << said << "\n" << result.output;
  EXPECT_FALSE(std::filesystem::exists(dir.file("bay_stat.h5")));
}

// Card values the run cannot keep to: a statistics window whose hours
// overflow as seconds ends the run at its card, before any output, saying
// why and giving the value; a
// hot-start interval shorter than a step is said at set-up, naming the
// card, its value and the step, and the run goes on.
TEST(WriteMessagesProgram, StatisticsWindowBeyondTheClockAndHotStartIntervalBelowAStep) {
  struct Case {
    const char* cards;
    int status;
    const char* said;
  };
  const Case cases[] = {
      {"FLOW_STATISTICS 3e38 3.3e38 0.5\n", 1,
       "ERROR: Statistics window time is beyond any run:\nFLOW_STATISTICS\n  Line 2 of the card file\n"
       "  Value: 3e+38 hrs; in seconds it is beyond any time the model clock holds\n"},
      {"FLOW_STATISTICS 0 0.25 1e36\n", 1,
       "ERROR: Statistics window time is beyond any run:\nFLOW_STATISTICS\n  Line 2 of the card file\n"
       "  Value: 1e+36 hrs; in seconds it is beyond any time the model clock holds\n"},

      {"HOT_START_INTERVAL 1e-9\n", 0,
       "WARNING: HOT_START_INTERVAL is shorter than the time step\n"
       "  Interval:  1.0000E-09 hrs, time step:     15.0000 sec\n  A hot start file is written every step\n"},
  };
  TempDir root;
  int k = 0;
  for (const Case& c : cases) {
    SCOPED_TRACE(c.cards);
    const RunDir dir(root, "run" + std::to_string(k++));
    qel::test::write_seiche_case(dir, "HYDRO_TIMESTEP 15 sec\n", std::string(c.cards) + "DURATION_RUN 0.01 hrs\n");
    const auto result = qel::test::run_bay(dir);
    EXPECT_EQ(result.exit_status, c.status) << result.output;
    EXPECT_NE(result.output.find(c.said), std::string::npos) << result.output;
    if (c.status == 1) EXPECT_FALSE(std::filesystem::exists(dir.file("bay_stat.h5")));
  }
}

// A statistics interval shorter than the step samples every step: the
// summary gives the interval in force (the step, which two decimals of an
// hour would show as 0.01) and says it was raised; an interval the step
// does not exceed is given as before. Steps of 50 s.
TEST(WriteMessagesProgram, StatisticsIntervalRaisedToTheStepIsSaid) {
  struct Case {
    const char* cards;
    const char* said;
  };
  const std::string raised = "  Interval:                    0.0139 hrs, raised to the time step of      50.00 sec\n";
  const Case cases[] = {
      {"FLOW_STATISTICS 0 0.5 0.01\n", "Flow Statistics:                ON\n  Starting at:                   0.00 hrs\n"
                                       "  Ending at:                     0.50 hrs\n"},
      {"FLOW_STATISTICS 0 0.5 0\n", ""},
      {"GLOBAL_STATISTICS 0 0.5 0.001\n", ""},
      {"FLOW_STATISTICS 0 0.5 0.02\n", nullptr},
  };
  TempDir root;
  int k = 0;
  for (const Case& c : cases) {
    SCOPED_TRACE(c.cards);
    const RunDir dir(root, "run" + std::to_string(k++));
    qel::test::write_seiche_case(dir, "HYDRO_TIMESTEP 50 sec\n", std::string(c.cards) + "DURATION_RUN 0.1 hrs\n");
    const auto result = qel::test::run_bay(dir);
    ASSERT_EQ(result.exit_status, 0) << result.output;
    if (c.said == nullptr) {
      EXPECT_NE(result.output.find("  Interval:                      0.02 hrs\n"), std::string::npos) << result.output;
      EXPECT_EQ(result.output.find("raised to the time step"), std::string::npos) << result.output;
    } else {
      EXPECT_NE(result.output.find(c.said + raised), std::string::npos) << result.output;
    }
  }
}
