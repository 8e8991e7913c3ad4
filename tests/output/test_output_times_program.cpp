// When the output falls due, through the qel program: series records and
// statistics windows at the first step at or after their times (steps that
// do not divide the increments, windows whose end is no sampling time), and
// the clock's rounding allowed for in every due test, also on a clock a
// thousand hours on.
#include <gtest/gtest.h>

#include <cmath>
#include <filesystem>
#include <iomanip>
#include <sstream>
#include <string>
#include <vector>

#include "base/text_format.h"
#include "h5_read.h"
#include "seiche_case.h"
#include "support/run_helpers.h"

namespace h5 = qel::test::h5;
using qel::test::read_file;
using qel::test::RunDir;
using qel::test::TempDir;

namespace {

// The first field of every record line of a series file (its time), the
// header lines left out.
std::vector<std::string> record_times(const std::string& file) {
  std::vector<std::string> times;
  bool header_done = file.size() < 3 || file.substr(file.size() - 3) != ".sp";
  for (const std::string& line : qel::test::lines_of(read_file(file))) {
    if (!header_done) {
      header_done = line.find("_TS_BEGIN") != std::string::npos;
      continue;
    }
    if (line.rfind("%", 0) == 0) continue;
    times.push_back(line.substr(0, 11));
  }
  return times;
}

// The times of the level dataset as a series record writes them.
std::vector<std::string> solution_times_as_records(const std::string& file) {
  std::vector<std::string> times;
  for (double t : h5::values<double>(file, "/Simulation/Water_Elevation/Times"))
    times.push_back(" " + qel::text::fmt_f(static_cast<float>(t), 10, 4));
  return times;
}

}  // namespace

// Observation cells and save points with increments the steps of 15 s do
// not divide: a record at the first step at or after each multiple, stamped
// with that step's time, as the solution file's list of the same increment;
// an increment shorter than a step writes every step, with a warning naming
// its card. Increments the steps divide write at their multiples.
TEST(OutputTimesProgram, SeriesRecordsAtTheFirstStepAtOrAfterEachMultiple) {
  struct Case {
    std::string increment;  // s
    size_t records;
    std::vector<std::string> warnings;
  };
  const Case cases[] = {
      {"72", 26, {}},
      {"60", 31, {}},
      {"10", 121,
       {"WARNING: TIME_SERIES_INCREMENT is shorter than the time step\n"
        "  Increment:     10.0000 sec, time step:     15.0000 sec\n  The Time_Series records are written every step\n",
        "WARNING: HYDRO_OUTPUT_INTERVAL is shorter than the time step\n"}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.increment);
    TempDir root;
    const RunDir dir(root, "run");
    std::ostringstream hours;
    hours << std::setprecision(17) << std::stod(c.increment) / 3600.0;
    qel::test::write_seiche_case(
        dir, "HYDRO_TIMESTEP 15 sec\n",
        "DURATION_RUN 0.5 hrs\nINITIAL_CONDITION_FILE ic.dat\nTIME_LIST_1 1 0 0.5 " + hours.str() +
            "\nWSE_OUT_TIMES_LIST 1\nTIME_SERIES_INCREMENT " + c.increment +
            "\nTIME_SERIES_OBS_CELLS_BEGIN\n2\n9\nELEV_OBS_CELLS_END\nHYDRO_OUTPUT_INTERVAL " + c.increment +
            " sec\nSAVE_POINT Middle 9 250 150 HYDRO\n");
    const auto result = qel::test::run_bay(dir);
    ASSERT_EQ(result.exit_status, 0) << result.output;
    const auto expected = solution_times_as_records(dir.file("bay_sol.h5"));
    EXPECT_EQ(expected.size(), c.records);
    for (const char* name : {"bay_eta.txt", "bay_u.txt", "bay_eta.sp", "bay_uv.sp"})
      EXPECT_EQ(record_times(dir.file(name)), expected) << name;
    for (const std::string& warning : c.warnings)
      EXPECT_NE(result.output.find(warning), std::string::npos) << warning << result.output;
    if (c.warnings.empty()) {
      EXPECT_EQ(result.output.find("shorter than the time step"), std::string::npos);
    }
  }
}

namespace {

// The seiche with one flow statistics window, to 0.5 h unless given.
qel::test::ProgramResult run_window(const RunDir& dir, const std::string& window, const std::string& hours = "0.5") {
  qel::test::write_seiche_case(dir, "HYDRO_TIMESTEP 15 sec\n",
                               "DURATION_RUN " + hours + " hrs\nINITIAL_CONDITION_FILE ic.dat\nFLOW_STATISTICS " +
                                   window + "\n");
  return qel::test::run_bay(dir);
}

std::vector<double> window_times(const RunDir& dir) {
  return h5::values<double>(dir.file("bay_stat.h5"), "/Simulation/Current_Max_Mag/Times");
}

}  // namespace

// A window whose end is no sampling time closes at the first step at or
// after its end, with a last sample there, stamped with its end (or the
// step's time where the step passes it); it holds no sample after its end:
// the same as a run that stops there.
TEST(OutputTimesProgram, WindowEndOffTheSamplingTimesClosesAtTheFirstStepAfterIt) {
  struct Case {
    std::string window;
    std::vector<double> times;
    std::string written_at;
  };
  const Case cases[] = {
      {"0 0.5 0.2", {0.0, 0.5}, "0.50"},
      {"0.1 0.35 0.1", {static_cast<double>(0.1f), static_cast<double>(0.35f)}, "0.35"},
      // 0.301 h (1083.6 s) lies between two steps: the step at 1095 s.
      {"0 0.301 0.1", {0.0, static_cast<double>(1095.0f / 3600.0f)}, "0.30"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.window);
    TempDir root;
    const RunDir dir(root, "run");
    const auto result = run_window(dir, c.window);
    ASSERT_EQ(result.exit_status, 0) << result.output;
    EXPECT_EQ(result.output.find("WARNING: Flow statistics were not written"), std::string::npos) << result.output;
    EXPECT_NE(result.output.find("Writing Flow Statistics at:    " + c.written_at + " hrs"), std::string::npos);
    ASSERT_TRUE(std::filesystem::exists(dir.file("bay_stat.h5")));
    EXPECT_EQ(window_times(dir), c.times);
  }
  // The window of 0.1 to 0.35 h ends as that of a run stopped at its end.
  TempDir root;
  const RunDir whole(root, "whole"), stopped(root, "stopped");
  ASSERT_EQ(run_window(whole, "0.1 0.35 0.1").exit_status, 0);
  ASSERT_EQ(run_window(stopped, "0.1 0.35 0.1", "0.35").exit_status, 0);
  for (const std::string& name : h5::children(whole.file("bay_stat.h5"), "/Simulation"))
    EXPECT_EQ(h5::values<float>(whole.file("bay_stat.h5"), "/Simulation/" + name + "/Values"),
              h5::values<float>(stopped.file("bay_stat.h5"), "/Simulation/" + name + "/Values"))
        << name;
}

// A run from an initial condition without statistics of an earlier run
// misses samples of its window only when it starts after the window's start.
TEST(OutputTimesProgram, MissingEarlierStatisticsAreSaidOnlyAfterTheWindowStart) {
  const std::string warning = "WARNING: Flow statistics of the earlier run are not in the initial condition file";
  for (const bool later : {false, true}) {
    SCOPED_TRACE(later);
    TempDir root;
    const RunDir dir(root, "run");
    qel::test::write_seiche_case(dir, "HYDRO_TIMESTEP 15 sec\n",
                                 std::string("DURATION_RUN 0.5 hrs\nINITIAL_CONDITION_FILE ic.dat\n") +
                                     (later ? "INITIAL_CONDITION_TIME 0.1\n" : "") + "FLOW_STATISTICS 0 0.5 0.1\n");
    const auto result = qel::test::run_bay(dir);
    ASSERT_EQ(result.exit_status, 0) << result.output;
    EXPECT_EQ(result.output.find(warning) != std::string::npos, later) << result.output;
  }
}

// A run continued after its statistics window ended (in a directory of its
// own) does not write the window again from its own first step: the window
// is not this run's, and it says so.
TEST(OutputTimesProgram, WindowEndedBeforeTheStartIsNotWrittenAgain) {
  TempDir root;
  const RunDir whole(root, "whole"), later(root, "later");
  const std::string cards = "HYDRO_TIMESTEP 15 sec\nFLOW_STATISTICS 0 0.25 0.05\n";
  qel::test::write_seiche_case(whole, cards, "DURATION_RUN 0.5 hrs\nINITIAL_CONDITION_FILE ic.dat\nHOT_START_TIME 0.375\n");
  ASSERT_EQ(qel::test::run_bay(whole).exit_status, 0);
  std::filesystem::copy_file(whole.file("Hot_Start.h5"), later.file("restart.h5"));
  qel::test::write_seiche_case(later, cards, "DURATION_RUN 0.5 hrs\nINITIAL_CONDITION_FILE restart.h5\n");
  const auto result = qel::test::run_bay(later);
  ASSERT_EQ(result.exit_status, 0) << result.output;
  EXPECT_NE(result.output.find("WARNING: Flow statistics window ends before the start of this run: not written\n"
                               "  Window:    0.0000 to    0.2500 hrs, start:    0.3750 hrs\n"),
            std::string::npos)
      << result.output;
  EXPECT_FALSE(std::filesystem::exists(later.file("bay_stat.h5")));
}

// A thousand hours on, the float clock is 0.25 s coarse (its hours 0.22 s),
// more than a thousandth of a 36 s step: a list of every step from 999 h to
// 1000 h is written whole, each time at its listed stamp. The run starts at
// 999 h from an initial condition.
TEST(OutputTimesProgram, ListAThousandHoursOnIsWrittenAtItsStamps) {
  TempDir root;
  const RunDir dir(root, "run");
  qel::test::write_seiche_case(dir, "HYDRO_TIMESTEP 36 sec\n",
                               "DURATION_RUN 1000 hrs\nINITIAL_CONDITION_FILE ic.dat\nINITIAL_CONDITION_TIME 999\n"
                               "TIME_LIST_1 1 999 1000 0.01\nWSE_OUT_TIMES_LIST 1\n");
  const auto result = qel::test::run_bay(dir);
  ASSERT_EQ(result.exit_status, 0) << result.output;
  const auto times = h5::values<double>(dir.file("bay_sol.h5"), "/Simulation/Water_Elevation/Times");
  ASSERT_EQ(times.size(), 101u);
  for (size_t k = 0; k < times.size(); ++k)
    EXPECT_EQ(times[k], static_cast<double>(static_cast<float>(999.0 + 0.01 * static_cast<double>(k)))) << k;
}

// A step longer than the run ends the run at set-up naming the card and
// both values; a run of no duration (a set-up) may have any step.
TEST(OutputTimesProgram, StepLongerThanTheRunIsRefused) {
  struct Case {
    std::string cards;
    int exit_status;
    std::string lines;
  };
  const Case cases[] = {
      {"HYDRO_TIMESTEP 1000 hrs\nDURATION_RUN 24.84 hrs\n", 1,
       "ERROR: The time step is longer than the run: HYDRO_TIMESTEP\n"
       "  HYDRO_TIMESTEP:    3600000.00 sec, DURATION_RUN:     24.8400 hrs\n"},
      {"HYDRO_TIMESTEP 1000 hrs\nDURATION_RUN 0 hrs\n", 0, ""},
      {"HYDRO_TIMESTEP 360 sec\nDURATION_RUN 0.1 hrs\n", 0, ""},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.cards);
    TempDir root;
    const RunDir dir(root, "run");
    qel::test::write_seiche_case(dir, c.cards, "TIME_LIST_1 1 0 1 0.5\nWSE_OUT_TIMES_LIST 1\n");
    const auto result = qel::test::run_bay(dir);
    EXPECT_EQ(result.exit_status, c.exit_status) << result.output;
    EXPECT_NE(result.output.find(c.lines), std::string::npos) << result.output;
    if (c.exit_status == 1) {
      EXPECT_EQ(qel::test::files_in(std::filesystem::path(dir.dir())),
                (std::vector<std::string>{"QEL_DIAG.txt", "bay.qelcards", "bay.tel", "ic.dat"}));
    }
  }
}

// A continuation from a hot start whose step writes a listed time that lies
// after the step before it (72 s at the step of 100 s) writes that time, as
// the whole run did: in a fresh directory, and in place after a kill
// between the hot-start write and that step's output pass (a run that wrote
// only 0 s). Every run ends with the whole run's 26 times and values.
TEST(OutputTimesProgram, ContinuationWritesTheListedTimeDueAtItsStartStep) {
  const std::string output = "HYDRO_TIMESTEP 50 sec\nTIME_LIST_1 1 0 0.5 0.02\nWSE_OUT_TIMES_LIST 1\n";
  TempDir root;
  const RunDir whole(root, "whole"), fresh(root, "fresh"), in_place(root, "in_place");
  qel::test::write_seiche_case(whole, output, "DURATION_RUN 0.5 hrs\nHOT_START_TIME 100 sec\n");
  ASSERT_EQ(qel::test::run_bay(whole).exit_status, 0);
  const std::string level = "/Simulation/Water_Elevation/";
  const auto times = h5::values<double>(whole.file("bay_sol.h5"), level + "Times");
  ASSERT_EQ(times.size(), 26u);
  EXPECT_NEAR(times[1] * 3600.0, 100.0, 1e-3);

  // The run killed after its hot start of 100 s: its file holds 0 s alone.
  qel::test::write_seiche_case(in_place, output, "DURATION_RUN 0.0138888888888889 hrs\n");
  ASSERT_EQ(qel::test::run_bay(in_place).exit_status, 0);
  ASSERT_EQ(h5::values<double>(in_place.file("bay_sol.h5"), level + "Times").size(), 1u);
  for (const RunDir* dir : {&fresh, &in_place}) {
    SCOPED_TRACE(dir->dir());
    std::filesystem::copy_file(whole.file("Hot_Start.h5"), dir->file("Hot_Start.h5"),
                               std::filesystem::copy_options::overwrite_existing);
    qel::test::write_seiche_case(*dir, output, "DURATION_RUN 0.5 hrs\nINITIAL_CONDITION_FILE Hot_Start.h5\n");
    const auto continued = qel::test::run_bay(*dir);
    ASSERT_EQ(continued.exit_status, 0) << continued.output;
    const auto got = h5::values<double>(dir->file("bay_sol.h5"), level + "Times");
    if (dir == &fresh) {
      // A fresh directory holds the continuation's times alone.
      ASSERT_EQ(got.size(), 25u);
      EXPECT_EQ(got, std::vector<double>(times.begin() + 1, times.end()));
      const auto values = h5::values<float>(whole.file("bay_sol.h5"), level + "Values");
      const size_t cells = values.size() / times.size();
      EXPECT_EQ(h5::values<float>(dir->file("bay_sol.h5"), level + "Values"),
                std::vector<float>(values.begin() + static_cast<std::ptrdiff_t>(cells), values.end()));
    } else {
      EXPECT_EQ(got, times);
      EXPECT_EQ(h5::values<float>(dir->file("bay_sol.h5"), level + "Values"),
                h5::values<float>(whole.file("bay_sol.h5"), level + "Values"));
    }
  }
}

// The seiche of a closed basin of 20 x 2 cells of 250 m, 10 m deep, without
// friction, from a half-cosine level of 0.1 m: steps of 50 s, the level every
// 72 s (0.02 h) and an observation cell with a record every 72 s, a hot start
// at 100 s. A continuation from the hot start with another step writes the
// 72 s time at its start step (100 s), as the whole run does there: the step
// that reached the start is the earlier run's, not the new one. Both time
// schemes; the basin keeps its water.
TEST(OutputTimesProgram, ChangedStepAtAContinuationWritesTheTimesDueAtItsStartStep) {
  const auto write_basin = [](const RunDir& dir, const std::string& cards) {
    dir.write("bay.tel", qel::test::tel_grid_text(20, 2, [](int) { return 10.0; }, 250));
    std::vector<float> level;
    for (int j = 1; j <= 2; ++j)
      for (int i = 1; i <= 20; ++i) level.push_back(0.1f * static_cast<float>(std::cos(M_PI * (i - 0.5) / 20.0)));
    dir.write("ic.dat", qel::test::ascii_level(level));
    dir.write("bay.qelcards", "BOTTOM_FRICTION_COEF_CONSTANT 0\nDURATION_RUN 0.5 hrs\nTIME_LIST_1 1 0 0.5 0.02\n"
                              "WSE_OUT_TIMES_LIST 1\nTIME_SERIES_INCREMENT 72\nTIME_SERIES_OBS_CELLS_BEGIN\n3\n"
                              "ELEV_OBS_CELLS_END\n" +
                                  cards + "END_PARAMETERS\n");
  };
  const std::string level = "/Simulation/Water_Elevation/";
  // The level of each written time, by time.
  const auto steps = [&](const RunDir& dir) {
    const auto times = h5::values<double>(dir.file("bay_sol.h5"), level + "Times");
    const auto values = h5::values<float>(dir.file("bay_sol.h5"), level + "Values");
    std::vector<std::pair<double, std::vector<float>>> found;
    const size_t cells = times.empty() ? 0 : values.size() / times.size();
    for (size_t k = 0; k < times.size(); ++k)
      found.emplace_back(times[k], std::vector<float>(values.begin() + static_cast<std::ptrdiff_t>(k * cells),
                                                      values.begin() + static_cast<std::ptrdiff_t>((k + 1) * cells)));
    return found;
  };
  TempDir root;
  int k = 0;
  for (const char* scheme : {"TWO-LEVEL", "THREE-LEVEL"}) {
    const std::string scheme_card = std::string("TEMPORAL_SCHEME ") + scheme + "\n";
    const RunDir whole(root, "whole" + std::to_string(k++));
    write_basin(whole, scheme_card + "HYDRO_TIMESTEP 50 sec\nINITIAL_CONDITION_FILE ic.dat\nHOT_START_TIME 100 sec\n");
    const auto ran = qel::test::run_bay(whole);
    ASSERT_EQ(ran.exit_status, 0) << ran.output;
    const auto whole_steps = steps(whole);
    ASSERT_EQ(whole_steps.size(), 26u);
    // 72 s is written at the step of 100 s.
    ASSERT_NEAR(whole_steps[1].first * 3600.0, 100.0, 1e-3);
    const auto whole_records = record_times(whole.file("bay_eta.txt"));
    ASSERT_GE(whole_records.size(), 2u);
    EXPECT_EQ(whole_records[1], "     0.0278");
    for (const char* step : {"25", "100", "50"}) {
      SCOPED_TRACE(std::string(scheme) + ", continued at " + step + " s");
      const RunDir continued(root, "continued" + std::to_string(k++));
      std::filesystem::copy_file(whole.file("Hot_Start.h5"), continued.file("Hot_Start.h5"));
      write_basin(continued, scheme_card + "HYDRO_TIMESTEP " + step + " sec\nINITIAL_CONDITION_FILE Hot_Start.h5\n");
      const auto result = qel::test::run_bay(continued);
      ASSERT_EQ(result.exit_status, 0) << result.output;
      const auto got = steps(continued);
      ASSERT_FALSE(got.empty());
      // The start step writes 72 s with the whole run's stamp and level.
      EXPECT_EQ(got.front().first, whole_steps[1].first);
      EXPECT_EQ(got.front().second, whole_steps[1].second);
      const auto records = record_times(continued.file("bay_eta.txt"));
      ASSERT_FALSE(records.empty());
      EXPECT_EQ(records.front(), "     0.0278");
      // Steps no longer than the list's spacing write every later listed
      // time once, 0.04 h to 0.5 h (a step of 100 s passes some in pairs).
      if (std::string(step) != "100") {
        EXPECT_EQ(got.size(), 25u);
        EXPECT_EQ(records.size(), whole_records.size() - 1);
      }
      // The water of the closed basin (10 m plus the level, over equal
      // cells) at every written time equals that of the start.
      const auto volume = [](const std::vector<float>& eta) {
        double sum = 0.0;
        for (const float e : eta) sum += 10.0 + static_cast<double>(e);
        return sum;
      };
      const double start = volume(whole_steps[0].second);
      for (const auto& [time, eta] : got) EXPECT_NEAR(volume(eta) / start, 1.0, 1e-8) << time;
    }
  }
}

// A continuation whose statistics window starts or samples otherwise than
// the earlier run's says so, naming the card and both windows, and starts
// the window afresh at the restart: its statistics equal those of a
// continuation from a hot start holding no earlier samples. A changed end
// alone keeps the samples, without a word.
TEST(OutputTimesProgram, ChangedStatisticsWindowAtAContinuationStartsAfresh) {
  const std::string output = "HYDRO_TIMESTEP 50 sec\n";
  const std::string earlier = "FLOW_STATISTICS 0 0.5 0.02\n";
  TempDir root;
  const RunDir whole(root, "whole");
  qel::test::write_seiche_case(whole, output, earlier + "DURATION_RUN 0.5 hrs\nHOT_START_TIME 100 sec\n");
  ASSERT_EQ(qel::test::run_bay(whole).exit_status, 0);
  struct Case {
    const char* window;
    const char* said;  // the window line of this run, empty when nothing is said
  };
  const Case cases[] = {{"0 0.5 0.03", "    0.0000 to    0.5000 hrs every    0.0300 hrs"},
                        {"0.01 0.5 0.02", "    0.0100 to    0.5000 hrs every    0.0200 hrs"},
                        {"0 0.4 0.02", ""}};
  int k = 0;
  for (const Case& c : cases) {
    SCOPED_TRACE(c.window);
    const RunDir changed(root, "changed" + std::to_string(k)), bare(root, "bare" + std::to_string(k));
    ++k;
    std::filesystem::copy_file(whole.file("Hot_Start.h5"), changed.file("Hot_Start.h5"));
    const std::string cards = "FLOW_STATISTICS " + std::string(c.window) +
                              "\nDURATION_RUN 0.5 hrs\nINITIAL_CONDITION_FILE Hot_Start.h5\n";
    qel::test::write_seiche_case(changed, output, cards);
    const auto continued = qel::test::run_bay(changed);
    ASSERT_EQ(continued.exit_status, 0) << continued.output;
    const std::string warning = "WARNING: Flow statistics window differs from the earlier run's: FLOW_STATISTICS\n"
                                "  Earlier run:    0.0000 to    0.5000 hrs every    0.0200 hrs\n  This run:   " +
                                std::string(c.said) + "\n  The statistics cover the time after the restart only\n";
    if (*c.said == '\0') {
      EXPECT_EQ(continued.output.find("statistics window differs"), std::string::npos) << continued.output;
      continue;
    }
    EXPECT_NE(continued.output.find(warning), std::string::npos) << continued.output;

    // The same continuation from the hot start without its samples.
    std::filesystem::copy_file(whole.file("Hot_Start.h5"), bare.file("Hot_Start.h5"));
    {
      h5::Handle f(H5Fopen(bare.file("Hot_Start.h5").c_str(), H5F_ACC_RDWR, H5P_DEFAULT), H5Fclose);
      ASSERT_GE(H5Ldelete(f.get(), "/Restart/Statistics", H5P_DEFAULT), 0);
    }
    qel::test::write_seiche_case(bare, output, cards);
    const auto without = qel::test::run_bay(bare);
    ASSERT_EQ(without.exit_status, 0) << without.output;
    const auto names = h5::children(bare.file("bay_stat.h5"), "/Simulation");
    ASSERT_GE(names.size(), 19u);
    for (const std::string& name : names)
      EXPECT_EQ(h5::values<float>(changed.file("bay_stat.h5"), "/Simulation/" + name + "/Values"),
                h5::values<float>(bare.file("bay_stat.h5"), "/Simulation/" + name + "/Values"))
          << name;
  }
}
