// Three-level runs whose step changes, run by the qel program: a step whose
// length changed is taken on two levels, and the water the three-level time
// term held beyond the levels must carry over into it and out of it again.
#include <gtest/gtest.h>

#include <cmath>
#include <filesystem>
#include <sstream>
#include <string>
#include <vector>

#include "flow/basin_program.h"

using namespace qel::test;

namespace {

// The beach of basin_program.h shifted by `datum`, its level at rest at
// 0.4 m (above the datum) in the west.
Basin beach_at(double datum) {
  const Basin b = beach();
  return Basin{b.ni, b.nj, b.dx, b.dy, [=](int i, int j) { return static_cast<float>(-datum) + b.depth(i, j); },
               [=](int i, int j) { return datum + b.level(i, j); }};
}

// The west column as a level string falling from 0.4 to -0.6 m in 2 h.
template <class Dir>
std::string ebb_boundary(const Dir& dir, const Basin& b, double datum) {
  std::string ids = "1\n" + std::to_string(b.nj) + "\n";
  for (int j = 1; j <= b.nj; ++j) ids += std::to_string(1 + b.ni * (j - 1)) + "\n";
  dir.write("west.bid", ids);
  std::ostringstream curve;
  curve.precision(9);
  curve << "XYS 1 3\n0 " << datum + 0.4 << "\n2 " << datum - 0.6 << "\n100 " << datum - 0.6 << "\n";
  dir.write("west.xys", curve.str());
  return "BOUNDARY_BEGIN\n  CELLSTRING west.bid 1\n  WSE_BEGIN\n    WSE_CURVE west.xys\n"
         "    TIME_INTERP_ORDER 1\n  WSE_END\nBOUNDARY_END\n";
}

// How many times the step of a run changed: the runs of equal steps on the
// step lines of its diagnostic file, less one.
int step_changes(const std::string& diag) {
  int changes = -1;
  std::string last;
  for (size_t at = diag.find("dt="); at != std::string::npos; at = diag.find("dt=", at + 3)) {
    const std::string step = diag.substr(at, diag.find(',', at) - at);
    if (step != last) ++changes;
    last = step;
  }
  return changes;
}

// The cards of the ebbing beach whose step changes, `hours` long.
template <class Dir>
std::string changing_ebb_cards(const Dir& dir, const Basin& b, const std::string& hours) {
  return "HYDRO_TIMESTEP 30\nMANNINGS_N_CONSTANT 0.02\nTEMPORAL_SCHEME THREE-LEVEL\nWATER_BALANCE ON\n"
         "HYDRO_MAX_ITERATIONS 6\nPRESSURE_TARGET_RESIDUAL 0.0000005\nDURATION_RUN " + hours +
         "\nTIME_LIST_1 1 0 " + hours + " " + hours + "\nWSE_OUT_TIMES_LIST 1\nVEL_OUT_TIMES_LIST 1\n" +
         ebb_boundary(dir, b, 0.0);
}

// The time, s, of the end of the step before the first step after `after` s
// whose length changed, and that length: the steps of the diagnostic file
// summed (each printed whole to the last digit down to 1.875 s).
std::pair<double, double> first_change_after(const std::string& diag, double after) {
  double time = 0.0, last = -1.0;
  for (size_t at = diag.find("dt="); at != std::string::npos; at = diag.find("dt=", at + 3)) {
    const double step = std::stod(diag.substr(at + 3, diag.find(',', at) - at - 3));
    if (last > 0.0 && step != last && time > after && step >= 1.875) return {time, step};
    time += step;
    last = step;
  }
  return {-1.0, 0.0};
}

// The lines of the last water balance of a diagnostic file.
std::string last_water_balance(const std::string& diag) {
  const size_t from = diag.rfind(" Water Balance Volumes");
  const std::string end = " Cumulative Water Percent Mass Error:";
  const size_t to = diag.find('\n', diag.find(end, from));
  return from == std::string::npos || to == std::string::npos ? std::string() : diag.substr(from, to - from);
}

}  // namespace

// The ebb drains the beach's shore under three levels while a residual
// target the iterations reach only now and then halves the step and lets it
// double back, a dozen times in two hours. Each step whose length changed
// ran on two levels from the plain old level and dropped the water the
// three-level time term held beyond it: some 3,600 m^3 of the 590,000 the
// ebb took went missing against what crossed the boundary, and the balance's
// storage was not the change of the water held. Counted from the restart
// block (held depths and the time term's share included), the water now
// changes by what crossed the boundary and the balance books that change,
// with either solver and 100 m below the datum. Without the step changes
// the same holds (the guard).
TEST(StepChangeProgram, EbbingBeachKeepsItsWaterWhenTheStepChanges) {
  struct Case {
    const char* solver;
    double datum;
    bool changes;
  };
  const Case cases[] = {{"GMRES", 0.0, true}, {"BICGSTAB", 0.0, true}, {"GMRES", -100.0, true},
                        {"GMRES", 0.0, false}};
  for (const Case& c : cases) {
    SCOPED_TRACE(std::string(c.solver) + " at " + std::to_string(c.datum) + (c.changes ? ", step changes" : ""));
    const Basin b = beach_at(c.datum);
    TempDir dir;
    const std::string changing = "HYDRO_MAX_ITERATIONS 6\nPRESSURE_TARGET_RESIDUAL 0.0000003\n";
    const auto result = run_basin(dir, b,
                                  "HYDRO_TIMESTEP 30\nMANNINGS_N_CONSTANT 0.02\nTEMPORAL_SCHEME THREE-LEVEL\n"
                                  "DURATION_RUN 2\nWATER_BALANCE ON\nTIME_LIST_1 1 0 2 2\nWSE_OUT_TIMES_LIST 1\n"
                                  "HOT_START_TIME 2\nMATRIX_SOLVER " + std::string(c.solver) + "\n" +
                                      (c.changes ? changing : "") + ebb_boundary(dir, b, c.datum));
    ASSERT_EQ(result.exit_status, 0) << result.output.substr(result.output.size() > 2000 ? result.output.size() - 2000 : 0);
    const std::string diag = read_file(dir.file("QEL_DIAG.txt"));
    if (c.changes)
      EXPECT_GE(step_changes(diag), 4);
    else
      EXPECT_EQ(step_changes(diag), 0);
    const std::string hot = dir.file("Hot_Start.h5");
    const double change = held_water(b, hot) + three_level_share(b, hot) - starting_water(b);
    const auto balance = last_balance(diag);
    ASSERT_EQ(balance.cumulative.size(), 5u);
    const double storage = balance.cumulative[0], out = balance.cumulative[1];
    // The ebb takes most of the water above its lowest level; the balance
    // prints four digits.
    EXPECT_LT(change, -5e5);
    const double printed = 6e-4 * std::fabs(change);
    EXPECT_NEAR(storage, change, printed);
    EXPECT_NEAR(change, -out, printed);
  }
}

// A run of the ebbing beach continued from the hot-start file it wrote at
// the end of a step whose length changed ends as the whole run: what the
// next step needs to know that the history starts afresh (the count of
// steps since the step last changed, and the levels) is in the restart
// block.
TEST(StepChangeProgram, ContinuesBitForBitFromAStepWhoseLengthChanged) {
  TempDir root;
  const RunDir probe(root, "probe"), whole(root, "whole"), second(root, "second");
  const Basin b = beach();
  ASSERT_EQ(run_basin(probe, b, changing_ebb_cards(probe, b, "1")).exit_status, 0);
  const auto [before, step] = first_change_after(read_file(probe.file("QEL_DIAG.txt")), 600.0);
  ASSERT_GT(before, 0.0);
  std::ostringstream hot;
  hot.precision(12);
  hot << "HOT_START_TIME " << (before + 0.5 * step) / 3600.0 << "\n";
  const auto first = run_basin(whole, b, changing_ebb_cards(whole, b, "1") + hot.str());
  ASSERT_EQ(first.exit_status, 0) << first.output.substr(first.output.size() > 2000 ? first.output.size() - 2000 : 0);
  const auto written = h5::values<double>(whole.file("Hot_Start.h5"), "/Restart/Clock/timesec");
  ASSERT_EQ(written.size(), 1u);
  EXPECT_EQ(written[0], before + step);
  EXPECT_EQ(h5::values<int>(whole.file("Hot_Start.h5"), "/Restart/Clock/ndtsteps").at(0), 1);
  std::filesystem::copy_file(whole.file("Hot_Start.h5"), second.file("restart.h5"));
  Basin from_file = b;
  from_file.level = nullptr;
  const auto next = run_basin(second, from_file, changing_ebb_cards(second, b, "1") + "INITIAL_CONDITION_FILE restart.h5\n");
  ASSERT_EQ(next.exit_status, 0) << next.output.substr(next.output.size() > 2000 ? next.output.size() - 2000 : 0);
  expect_same_last_outputs(whole, second, {"Water_Elevation", "Current_Velocity"});
  const std::string balance = last_water_balance(read_file(whole.file("QEL_DIAG.txt")));
  EXPECT_FALSE(balance.empty());
  EXPECT_EQ(last_water_balance(read_file(second.file("QEL_DIAG.txt"))), balance);
}

// The ebbing beach whose step changes gives the same datasets and restart
// state on one thread and on four, its loops on the team.
TEST(StepChangeProgram, EbbingBeachIsTheSameOnOneAndFourThreads) {
  TeamOnEveryGrid team;
  const Basin b = beach();
  std::vector<std::vector<float>> datasets[2], restart[2];
  for (const int threads : {1, 4}) {
    TempDir dir(std::to_string(threads));
    const auto result = run_basin(dir, b, changing_ebb_cards(dir, b, "0.5") + "HOT_START_TIME 0.5\nNUM_THREADS " +
                                              std::to_string(threads) + "\n");
    ASSERT_EQ(result.exit_status, 0) << result.output.substr(result.output.size() > 2000 ? result.output.size() - 2000 : 0);
    EXPECT_GE(step_changes(read_file(dir.file("QEL_DIAG.txt"))), 2);
    datasets[threads == 1 ? 0 : 1] = solution_values(dir);
    for (const char* name : {"/Restart/Flow/p", "/Restart/Flow/prem", "/Restart/Flow/p2", "/Restart/Flow/prem2",
                             "/Restart/Flow/hdry"})
      restart[threads == 1 ? 0 : 1].push_back(h5::values<float>(dir.file("Hot_Start.h5"), name));
  }
  expect_same_values(datasets[0], datasets[1]);
  EXPECT_EQ(restart[0], restart[1]);
}
