// step_team.cpp - the team of threads of each time step (step_team.h).
#include "run/step_team.h"

#include <omp.h>

#include <cmath>

#include "FLOW_DATA.h"
#include "GRID_DATA.h"
#include "base/platform.h"
#include "base/team_choice.h"

namespace qel::run {

namespace {

TeamChoice step_choice(TeamChoice::Ladder::quarters);
int step_team = 0;      // the team of the open step, 0 when no step is timed
double step_start = 0.0;
bool run_counted = false;  // the run's number of steps told to the choice
bool short_run = false;    // a run of few steps: its steps see the idle cores
double idle_start = -1.0;  // the machine's idle core-seconds at the step's start

}  // namespace

void step_team_begin() {
  step_team = 0;
  const int most = thread_count();
  if (most < 2 || GRID_DATA::ncells <= team_min_cells) return;
  if (!run_counted) {
    // The steps of the run at the card step: a run of few steps climbs only
    // onto cores that are idle (team_choice.h).
    using namespace FLOW_DATA;
    const double steps = dt0 > 0.0f ? std::ceil((static_cast<double>(tstop) - timesec) / dt0) : 0.0;
    const long long runs = steps > 0.0 && steps < 1.0e9 ? static_cast<long long>(steps) : 0;
    step_choice.expect_runs(runs);
    short_run = runs > 0 && runs < TeamChoice::short_work_runs;
    run_counted = true;
  }
  step_team = step_choice.choose(most);
  omp_set_num_threads(step_team);
  idle_start = short_run ? machine_idle_core_seconds() : -1.0;
  step_start = omp_get_wtime();
}

void step_team_end() {
  if (step_team == 0) return;
  // Steps differ mainly in their outer iterations: the time per iteration
  // compares steps of one run.
  const double seconds = omp_get_wtime() - step_start;
  double idle_cores = -1.0;
  if (idle_start >= 0.0 && seconds > 0.0) {
    const double idle_end = machine_idle_core_seconds();
    if (idle_end >= idle_start) idle_cores = (idle_end - idle_start) / seconds;
  }
  step_choice.record(step_team, seconds, FLOW_DATA::iter > 0 ? FLOW_DATA::iter : 1, idle_cores);
  step_team = 0;
}

void step_team_forget() {
  step_choice.forget();
  step_choice.expect_runs(0);
  step_team = 0;
  run_counted = false;
  short_run = false;
  machine_idle_core_seconds();  // opens the kernel's counters before the time loop
}

void step_team_finish() {
  step_team = 0;
  set_thread_count(thread_count());
}

}  // namespace qel::run
