// Nested boundaries through the qel program: a child bay on a UTM grid nested
// in a parent run of this model (card file, Cartesian XMDF grid, XMDF
// solution) on its south side and in an ADCIRC run (grid, ".63", ".64") on
// its east side gets through start-up with the nested tables of the summary
// and runs its flow steps, writing the nested levels and currents it takes
// from its parents; a parent whose run has no solution file stops with exit
// status 1. A child runs up to its parent's last record, and stops (at
// start-up for a parent of this model, when the time passes the record for an
// ADCIRC parent) when it would go beyond; one and four threads agree.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <filesystem>
#include <string>

#include "bnd_file_fixture.h"
#include "output/h5_read.h"
#include "parent_fixture.h"
#include "support/run_helpers.h"
#include "support/run_program.h"

using qel::test::qel_program;
using qel::test::read_file;
using qel::test::run_program;

namespace {

void write_child(const qel::test::TempDir& dir, const std::string& boundaries, const std::string& hours = "1",
                 const std::string& start = "2010-01-01 00:00:00") {
  dir.write("run.tel", qel::test::tel_grid_text(8, 4));
  dir.write("run.bid", qel::test::bid_text({{2, 3, 4, 5, 6, 7}, {16, 24}}));
  dir.write("run.qelcards", "QEL_VERSION 1.0\nHYDRO_TIMESTEP 600 sec\nDURATION_RUN " + hours + " hrs\n" +
                                "STARTING_DATE_TIME " + start + "\n" + qel::test::utm_block + boundaries +
                                "END_PARAMETERS\n");
}

std::string nest(const std::string& string, const std::string& parent, bool velocity) {
  return "BOUNDARY_BEGIN\n  CELLSTRING run.bid " + string + "\n  WSE_BEGIN\n    WSE_NEST\n    WSE_OUTPUT ON\n" +
         "  WSE_END\n" + (velocity ? "  VEL_BEGIN\n    VEL_NEST\n    VEL_OUTPUT ON\n  VEL_END\n" : "") +
         "  PARENT_BEGIN\n" + parent +
         qel::test::utm_block + "  PARENT_END\nBOUNDARY_END\n";
}

}  // namespace

TEST(NestProgram, ChildOfBothParentKindsStartsUp) {
  qel::test::TempDir dir;
  qel::test::ParentRun p;
  p.ni = 10;
  p.nj = 6;
  p.level = [](float x, float, double t) { return 0.1f + 0.0001f * x + 0.05f * static_cast<float>(t); };
  qel::test::write_parent_run(dir, p);
  qel::test::AdcircRun a;
  a.current = [](float, float, double) { return std::make_pair(0.2f, -0.1f); };
  qel::test::write_adcirc_run(dir, a);
  write_child(dir, nest("1", "    CONTROL_FILE parent.qelcards\n", false) +
                       nest("2", "    GRID_FILE adc.grd\n    WSE_FILE adc.63\n    VEL_FILE adc.64\n"
                                 "    STARTING_DATE_TIME 2010-01-01 00:00:00\n",
                            true));
  const auto result = run_program(qel_program(), {dir.file("run.qelcards")});
  ASSERT_EQ(result.exit_status, 0) << result.output;
  const std::string diag = read_file(dir.file("QEL_DIAG.txt"));
  for (const char* line : {"    Nested Water Level Boundary:  1\n", "    Nested Water Level and Velocity Boundary:  1\n",
                           "        WSE Input: ", "        Vel Input: "})
    EXPECT_NE(diag.find(line), std::string::npos) << line << "\n" << diag;
  EXPECT_NE(result.output.find("Reading parent QEL grid control file:\n" + dir.file("parent.qelcards")),
            std::string::npos);

  // Beside the card file, what the steps took from the parents at each
  // parent record: the level at the south row's centres (x 150 .. 650 m) at
  // the record's time, and the ADCIRC current, u and v of each cell in turn.
  const auto levels = qel::test::time_series_rows(dir.file("Nest_bnd_wse1.tsd"));
  ASSERT_GE(levels.size(), 2u);
  EXPECT_EQ(levels[0][0], 0.0f);
  EXPECT_EQ(levels[1][0], 3600.0f);
  for (const auto& row : levels) {
    ASSERT_EQ(row.size(), 7u);
    for (int k = 1; k <= 6; ++k)
      EXPECT_NEAR(row[static_cast<size_t>(k)], 0.1f + 0.0001f * (50.0f + 100.0f * k) + 0.05f * row[0] / 3600.0f, 1e-4f)
          << row[0] << " " << k;
  }
  const auto currents = qel::test::time_series_rows(dir.file("Nest_bnd_vel2.tsd"));
  ASSERT_GE(currents.size(), 2u);
  for (const auto& row : currents) EXPECT_EQ(std::vector<float>(row.begin() + 1, row.end()),
                                             (std::vector<float>{0.2f, -0.1f, 0.2f, -0.1f}));
}

TEST(NestProgram, ParentWithoutSolutionStops) {
  qel::test::TempDir dir;
  qel::test::ParentRun p;
  qel::test::write_parent_run(dir, p);
  std::filesystem::remove(dir.file("parent_sol.h5"));
  write_child(dir, nest("1", "    CONTROL_FILE parent.qelcards\n", false));
  const auto result = run_program(qel_program(), {dir.file("run.qelcards")});
  EXPECT_EQ(result.exit_status, 1) << result.output;
  const std::string lines = "\nERROR: Could not find parent wse solution file:\n" + dir.file("parent_sol.h5") + "\n";
  EXPECT_NE(read_file(dir.file("QEL_DIAG.txt")).find(lines), std::string::npos);
}

// A parent run of this model from 06:00 to 18:00, records every 15 minutes,
// and a child started at 08:00: the parent's last record comes at the child's
// hour 10. A child that ends there or before runs to its end, the window held
// at the parent's last records (levels of interpolation order 2, currents of
// order 1); one that ends later stops at start-up naming the parent's dataset,
// its last record and the run's end.
TEST(NestProgram, ChildRunsUpToTheParentsLastRecord) {
  const struct {
    const char* hours;
    int status;
    std::string lines;
  } cases[] = {
      {"9.75", 0, ""},
      {"10", 0, ""},
      {"14", 1,
       "ERROR: Parent run ends before this run\n  Parent solution file: PARENT\n"
       "  Path: Simulation/Water_Elevation\n  Last parent record: 10.0000 hrs after this run's start\n"
       "  This run ends:      14.0000 hrs\n"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.hours);
    qel::test::TempDir dir;
    qel::test::ParentRun p;
    p.ni = 10;
    p.nj = 6;
    p.start = "2010-01-01 06:00:00";
    p.hours.clear();
    for (int k = 0; k <= 48; ++k) p.hours.push_back(0.25 * k);
    p.level = [](float, float, double t) { return 0.1f + 0.01f * static_cast<float>(t); };
    p.current = [](float, float, double t) { return std::make_pair(0.1f * static_cast<float>(t), 0.0f); };
    qel::test::write_parent_run(dir, p);
    write_child(dir, nest("1", "    CONTROL_FILE parent.qelcards\n", true), c.hours, "2010-01-01 08:00:00");
    const auto result = run_program(qel_program(), {dir.file("run.qelcards")});
    ASSERT_EQ(result.exit_status, c.status) << result.output;
    if (c.status != 0) {
      std::string lines = c.lines;
      lines.replace(lines.find("PARENT"), 6, dir.file("parent_sol.h5"));
      const std::string diag = read_file(dir.file("QEL_DIAG.txt"));
      EXPECT_NE(diag.find(lines), std::string::npos) << diag;
      EXPECT_FALSE(std::filesystem::exists(dir.file("Nest_bnd_wse1.tsd")));
      continue;
    }
    // The last record taken is the parent's last (its hour 12), once.
    const auto levels = qel::test::time_series_rows(dir.file("Nest_bnd_wse1.tsd"));
    ASSERT_GE(levels.size(), 2u);
    EXPECT_EQ(levels.back()[0], 36000.0f);
    EXPECT_LT(levels[levels.size() - 2][0], 36000.0f);
    for (size_t k = 1; k < levels.back().size(); ++k) EXPECT_NEAR(levels.back()[k], 0.22f, 1e-5f);
  }
}

// An ADCIRC parent read in sequence: the end of its ".63" file is the end of
// its records. A child that passes the last record stops with the parent's
// file, its last record and the run's end.
TEST(NestProgram, ChildPastTheEndOfAnAdcircParentStops) {
  for (const char* hours : {"6", "7"}) {
    SCOPED_TRACE(hours);
    qel::test::TempDir dir;
    qel::test::AdcircRun a;
    a.level = [](float, float, double t) { return 0.05f * static_cast<float>(t); };
    qel::test::write_adcirc_run(dir, a);
    write_child(dir,
                nest("1", "    GRID_FILE adc.grd\n    WSE_FILE adc.63\n    STARTING_DATE_TIME 2010-01-01 00:00:00\n",
                     false),
                hours);
    const auto result = run_program(qel_program(), {dir.file("run.qelcards")});
    if (std::string(hours) == "6") {
      EXPECT_EQ(result.exit_status, 0) << result.output;
      continue;
    }
    EXPECT_EQ(result.exit_status, 1) << result.output;
    const std::string lines = "ERROR: Parent run ends before this run\n  Parent solution file: " + dir.file("adc.63") +
                              "\n  Last parent record: 6.0000 hrs after this run's start\n"
                              "  This run ends:      7.0000 hrs\n";
    const std::string diag = read_file(dir.file("QEL_DIAG.txt"));
    EXPECT_NE(diag.find(lines), std::string::npos) << diag;
    EXPECT_EQ(diag.find("time stamp"), std::string::npos);
  }
}

// A nested child through the program on one thread and on four: the same
// solution, bit for bit.
TEST(NestProgram, OneAndFourThreadsWriteTheSameSolution) {
  const qel::test::TeamOnEveryGrid team;  // the loops of a small grid on the threads too
  namespace h5 = qel::test::h5;
  std::vector<float> values[2];
  for (int n : {0, 1}) {
    qel::test::TempDir dir;
    qel::test::ParentRun p;
    p.ni = 10;
    p.nj = 6;
    p.level = [](float x, float, double t) { return 0.1f + 0.0001f * x + 0.05f * static_cast<float>(t); };
    p.current = [](float, float, double t) { return std::make_pair(0.1f * static_cast<float>(t), 0.05f); };
    qel::test::write_parent_run(dir, p);
    write_child(dir, nest("1", "    CONTROL_FILE parent.qelcards\n", true) +
                         "TIME_LIST_1 1 0 2 0.5\nWSE_OUT_TIMES_LIST 1\nVEL_OUT_TIMES_LIST 1\nNUM_THREADS " +
                         std::to_string(n == 0 ? 1 : 4) + "\n",
                "2");
    const auto result = run_program(qel_program(), {dir.file("run.qelcards")});
    ASSERT_EQ(result.exit_status, 0) << result.output;
    for (const char* path : {"/Simulation/Water_Elevation/Values", "/Simulation/Current_Velocity/Values"}) {
      const auto v = h5::values<float>(dir.file("run_sol.h5"), path);
      values[n].insert(values[n].end(), v.begin(), v.end());
    }
  }
  ASSERT_FALSE(values[0].empty());
  EXPECT_EQ(values[0], values[1]);
}

namespace {

// The example bay as a parent: its tidal run from 06:00 on 15 March 2026 for
// `hours`, levels written by `times` (a TIME_LIST_1 line's values), in
// dir/<name>/parent.qelcards; run by the program.
void run_parent_bay(const qel::test::TempDir& dir, const std::string& name, const std::string& hours,
                    const std::string& times) {
  std::filesystem::create_directories(dir.file(name));
  for (const char* file : {"bay.tel", "bay.bid"})
    std::filesystem::copy_file(std::string(QEL_SOURCE_DIR) + "/examples/bay/" + file, dir.file(name + "/" + file));
  dir.write(name + "/parent.qelcards",
            "QEL_VERSION 1.0\nSTARTING_DATE_TIME 2026-03-15 06:00:00\nHYDRO_TIMESTEP 300 sec\nDURATION_RUN " + hours +
                " hrs\nDURATION_RAMP 1 hrs\nAVERAGE_LATITUDE 30.5\nTELESCOPING bay.tel\n" + qel::test::utm_block +
                "BOUNDARY_BEGIN\n  CELLSTRING bay.bid 1\n  WSE_BEGIN\n    WSE_CONSTITUENTS TIDAL\n  WSE_END\n"
                "  TIDAL_CONSTITUENTS_BEGIN\n    CONSTITUENT M2 0.45 0.0\n    CONSTITUENT S2 0.15 30.0\n"
                "    CONSTITUENT K1 0.10 190.0\n  TIDAL_CONSTITUENTS_END\nBOUNDARY_END\nTIME_LIST_1 1 " +
                times + "\nWSE_OUT_TIMES_LIST 1\nEND_PARAMETERS\n");
  const auto result = run_program(qel_program(), {dir.file(name + "/parent.qelcards")}, "", dir.file(name));
  ASSERT_EQ(result.exit_status, 0) << result.output;
}

// The bay shifted 1000 m east as the child, its west mouth nested in the
// parent run of dir/<parent>/, in dir/child/run.qelcards.
std::string write_child_bay(const qel::test::TempDir& dir, const std::string& parent, const std::string& start,
                            const std::string& hours, const std::string& step) {
  std::filesystem::create_directories(dir.file("child"));
  for (const char* file : {"bay.tel", "bay.bid"})
    std::filesystem::copy_file(std::string(QEL_SOURCE_DIR) + "/examples/bay/" + file, dir.file(std::string("child/") + file),
                               std::filesystem::copy_options::overwrite_existing);
  dir.write("child/run.qelcards",
            "QEL_VERSION 1.0\nSTARTING_DATE_TIME 2026-03-15 " + start + "\nHYDRO_TIMESTEP " + step +
                " sec\nDURATION_RUN " + hours + " hrs\nDURATION_RAMP 1 hrs\nAVERAGE_LATITUDE 30.5\n"
                "TELESCOPING bay.tel\nGRID_ORIGIN_X 1000\n" + qel::test::utm_block +
                "BOUNDARY_BEGIN\n  CELLSTRING bay.bid 1\n  WSE_BEGIN\n    WSE_NEST\n  WSE_END\n  PARENT_BEGIN\n"
                "    CONTROL_FILE ../" + parent + "/parent.qelcards\n    GRID_FILE ../" + parent + "/bay.tel\n" +
                qel::test::utm_block + "  PARENT_END\nBOUNDARY_END\nTIME_LIST_1 1 0 " + hours +
                " 0.25\nWSE_OUT_TIMES_LIST 1\nEND_PARAMETERS\n");
  return dir.file("child/run.qelcards");
}

}  // namespace

// A child from 08:00 whose run of 10 h ends at the parent's last record (its
// 18:00), at a step that divides the run and at one that does not (420 s: its
// last step ends 0.0167 h past the run's end). Both run to their end, write
// their 10 h output, and their mouth (cells 1 + 32 j at x = 1050 m) follows
// the parent's cells at the same place (11 + 32 j) once ramped in. A child of
// 10.001 h stops at start-up with two times that differ.
TEST(NestProgram, BayChildEndingAtTheParentsLastRecord) {
  namespace h5 = qel::test::h5;
  qel::test::TempDir dir;
  run_parent_bay(dir, "parent", "12", "0 12 0.25");
  const auto parent_times = h5::values<double>(dir.file("parent/parent_sol.h5"), "/Simulation/Water_Elevation/Times");
  const auto parent = h5::values<float>(dir.file("parent/parent_sol.h5"), "/Simulation/Water_Elevation/Values");
  ASSERT_EQ(parent_times.size(), 49u);
  for (const char* step : {"300", "420"}) {
    SCOPED_TRACE(step);
    const auto result = run_program(qel_program(), {write_child_bay(dir, "parent", "08:00:00", "10", step)}, "",
                                    dir.file("child"));
    ASSERT_EQ(result.exit_status, 0) << result.output;
    const auto times = h5::values<double>(dir.file("child/run_sol.h5"), "/Simulation/Water_Elevation/Times");
    const auto levels = h5::values<float>(dir.file("child/run_sol.h5"), "/Simulation/Water_Elevation/Values");
    ASSERT_EQ(times.size(), 41u);
    // The output of 10 h, written by the step that reaches it.
    EXPECT_GE(times.back(), 10.0 - 1e-6);
    EXPECT_LT(times.back(), 10.0 + std::stod(step) / 3600.0);
    // At the outputs that fall on a parent record (every 1.75 h at 420 s),
    // 2 h later on the parent's clock.
    double miss = 0.0;
    int compared = 0;
    for (size_t k = 0; k < times.size(); ++k) {
      const double on_record = std::round(times[k] / 0.25);
      if (times[k] < 1.25 || times[k] > 10.0 + 1e-6 || std::fabs(times[k] - 0.25 * on_record) > 1e-4) continue;
      ++compared;
      const size_t record = static_cast<size_t>(on_record) + 8;
      for (int j = 0; j < 10; ++j)
        miss = std::max(miss, std::fabs(static_cast<double>(levels[k * 320 + 32 * j]) - parent[record * 320 + 10 + 32 * j]));
    }
    EXPECT_GE(compared, 5);
    EXPECT_LT(miss, 0.06e-3);
    std::filesystem::remove(dir.file("child/run_sol.h5"));
  }
  const auto result = run_program(qel_program(), {write_child_bay(dir, "parent", "08:00:00", "10.001", "420")}, "",
                                  dir.file("child"));
  EXPECT_EQ(result.exit_status, 1) << result.output;
  EXPECT_NE(read_file(dir.file("child/QEL_DIAG.txt"))
                .find("  Last parent record: 10.0000 hrs after this run's start\n"
                      "  This run ends:      10.0010 hrs\n"),
            std::string::npos)
      << read_file(dir.file("child/QEL_DIAG.txt"));
  EXPECT_FALSE(std::filesystem::exists(dir.file("child/run_sol.h5")));
}

// Parents whose records do not fill the window or start late: a parent of two
// records (0 and 1 h) serves a child of order 2 at order 1, said once; a
// parent of one record stops at start-up naming its file and count; a child
// that starts an hour before its parent holds the first record, said once.
TEST(NestProgram, ShortAndLateParentsAreSaidOrStop) {
  qel::test::TempDir dir;
  run_parent_bay(dir, "two", "1", "0 1 1");
  run_parent_bay(dir, "one", "1", "0 0 1");
  const struct {
    std::string parent, start, hours;
    int status;
    std::string lines;
  } cases[] = {
      {"two", "06:00:00", "1", 0,
       "WARNING: Parent run holds fewer records than its interpolation order needs\n"
       "  Parent solution file: ../two/parent_sol.h5\n  Path: Simulation/Water_Elevation\n  Records: 2\n"
       "  Interpolation order given: 2\n  Interpolation order used:  1\n"},
      {"one", "06:00:00", "1", 1,
       "ERROR: Parent run holds a single record\n  Parent solution file: ../one/parent_sol.h5\n"
       "  Path: Simulation/Water_Elevation\n  Records: 1\n"},
      {"two", "05:00:00", "2", 0,
       "WARNING: Parent run starts after this run\n  Parent solution file: ../two/parent_sol.h5\n"
       "  Path: Simulation/Water_Elevation\n  First parent record: 1.0000 hrs after this run's start\n"
       "  This run starts:     2026-03-15 05:00:00\n  The boundary holds the first parent record until then\n"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.parent + " " + c.start);
    std::filesystem::remove_all(dir.file("child"));
    const auto result =
        run_program(qel_program(), {write_child_bay(dir, c.parent, c.start, c.hours, "300")}, "", dir.file("child"));
    EXPECT_EQ(result.exit_status, c.status) << result.output;
    const std::string diag = read_file(dir.file("child/QEL_DIAG.txt"));
    const size_t at = diag.find(c.lines);
    ASSERT_NE(at, std::string::npos) << diag;
    EXPECT_EQ(diag.find(c.lines, at + 1), std::string::npos) << "written twice";
    EXPECT_EQ(std::filesystem::exists(dir.file("child/run_sol.h5")), c.status == 0);
  }
}
