// The thread set-up of a run: nothing of one run's teams or thresholds lives
// on into the next run of the same process.
#include <gtest/gtest.h>
#include <omp.h>

#include <chrono>
#include <cstdlib>
#include <thread>

#include "FLOW_DATA.h"
#include "GRID_DATA.h"
#include "base/platform.h"
#include "run/run_files.h"
#include "run/step_team.h"
#include "solver/wavefront.h"
#include "wave/march/column_solvers.h"

namespace {

// Steps of a grid above the team threshold whose time falls with the team,
// as on a quiet machine: the choice climbs above one thread.
int largest_team_of_steps(int steps) {
  int largest = 0;
  for (int n = 0; n < steps; ++n) {
    qel::run::step_team_begin();
    const int team = omp_get_max_threads();
    largest = std::max(largest, team);
    std::this_thread::sleep_for(std::chrono::microseconds(80000 / team));
    FLOW_DATA::iter = 1;
    qel::run::step_team_end();
  }
  return largest;
}

}  // namespace

TEST(RunThreads, ASecondRunStartsFromTheDefaultsAndOneThread) {
  if (qel::parallel_max_threads() < 4) GTEST_SKIP() << "needs four threads of the run-time";
  const int cells = GRID_DATA::ncells;
  GRID_DATA::ncells = 40000;

  // A first run with the diagnostic setting: every threshold lowered.
  setenv("QEL_TEAM_MIN_CELLS", "3", 1);
  START_RUN_THREADS();
  unsetenv("QEL_TEAM_MIN_CELLS");
  EXPECT_EQ(qel::team_min_cells, 3);
  EXPECT_EQ(qel::team_min_override, 3);
  EXPECT_EQ(qel::solver::wavefront_min_rows, 3);
  EXPECT_TRUE(qel::solver::wavefront_always_parallel);
  EXPECT_EQ(qel::wave::gsr_parallel_unknowns, 3);
  EXPECT_EQ(qel::wave::column_share_min_work, 3);

  // A second run without it: every default back.
  START_RUN_THREADS();
  EXPECT_EQ(qel::team_min_cells, 32768);
  EXPECT_EQ(qel::team_min_override, -1);
  EXPECT_EQ(qel::solver::wavefront_min_rows, 32768);
  EXPECT_FALSE(qel::solver::wavefront_always_parallel);
  EXPECT_EQ(qel::wave::gsr_parallel_unknowns, 16384);
  EXPECT_EQ(qel::wave::column_share_min_work, 4096);
  EXPECT_TRUE(qel::team_setting_warning.empty());

  // Its steps climb from one thread to a team ...
  qel::set_thread_count(4);
  EXPECT_GT(largest_team_of_steps(12), 1);
  // ... and the run's own thread count stands again after its last step.
  qel::run::step_team_finish();
  EXPECT_EQ(omp_get_max_threads(), 4);

  // A third run starts again on one thread, not on the team the second found.
  START_RUN_THREADS();
  qel::set_thread_count(4);
  qel::run::step_team_begin();
  EXPECT_EQ(omp_get_max_threads(), 1);
  qel::run::step_team_end();
  qel::run::step_team_finish();

  GRID_DATA::ncells = cells;
  START_RUN_THREADS();
}

// A value with a blank or a sign, or beyond the default threshold, is refused
// and kept for the diagnostic file; a plain whole number is taken.
TEST(RunThreads, TeamSettingTakesPlainWholeNumbersOnly) {
  struct Case {
    const char* value;
    int threshold;
  };
  const Case cases[] = {{"0", 0}, {"12", 12}, {"32768", 32768}, {" 5", -1}, {"5 ", -1}, {"+5", -1},
                        {"-5", -1}, {"32769", -1}, {"99999999999999999999", -1}, {"5e2", -1}};
  for (const Case& c : cases) {
    setenv("QEL_TEAM_MIN_CELLS", c.value, 1);
    qel::parallel_start();
    unsetenv("QEL_TEAM_MIN_CELLS");
    EXPECT_EQ(qel::team_min_override, c.threshold) << '"' << c.value << '"';
    EXPECT_EQ(qel::team_min_cells, c.threshold >= 0 ? c.threshold : 32768) << '"' << c.value << '"';
    EXPECT_EQ(qel::team_setting_warning.empty(), c.threshold >= 0) << '"' << c.value << '"';
  }
  qel::parallel_start();
  EXPECT_EQ(qel::team_min_cells, 32768);
}
