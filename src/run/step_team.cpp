// step_team.cpp - the team of threads of each time step (step_team.h).
#include "run/step_team.h"

#include <omp.h>

#include "FLOW_DATA.h"
#include "GRID_DATA.h"
#include "base/platform.h"
#include "base/team_choice.h"

namespace qel::run {

namespace {

TeamChoice step_choice(TeamChoice::Ladder::quarters);
int step_team = 0;      // the team of the open step, 0 when no step is timed
double step_start = 0.0;

}  // namespace

void step_team_begin() {
  step_team = 0;
  const int most = thread_count();
  if (most < 2 || GRID_DATA::ncells <= team_min_cells) return;
  step_team = step_choice.choose(most);
  omp_set_num_threads(step_team);
  step_start = omp_get_wtime();
}

void step_team_end() {
  if (step_team == 0) return;
  // Steps differ mainly in their outer iterations: the time per iteration
  // compares steps of one run.
  const double seconds = omp_get_wtime() - step_start;
  step_choice.record(step_team, seconds, FLOW_DATA::iter > 0 ? FLOW_DATA::iter : 1);
  step_team = 0;
}

}  // namespace qel::run
