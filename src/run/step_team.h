// step_team.h - the team of threads of each time step of a flow run.
//
// A step's cell loops, vector kernels and sums (flow, sediment, salinity)
// run on the team set for the step. Its size is chosen by timing whole
// steps (base/team_choice.h): the thread count the run asks for on a quiet
// machine, fewer where other work holds some of the cores, one where no team
// pays. The team stays in force until the next step sets its own, so that
// the work between steps (the wave fields of a coupled run, a wave model
// run within them, which chooses its own teams up to this one) does not
// wake more threads than the machine has had cores for; that work is not
// part of a step's time. A grid at or below qel::team_min_cells keeps its
// loops on one thread whatever the team, and its steps are not timed.
// Results are the same with any team.
#pragma once

namespace qel::run {

// Before the work of a step: sets the step's team (a no-op on one thread).
void step_team_begin();
// After its equations, before the writers: times the step (the team stays
// in force for the writers and the end-of-step copy).
void step_team_end();
// Forgets the timed teams (a new run: another grid, other work).
void step_team_forget();
// After the last step: the run's own thread count again (NUM_THREADS), for
// whatever runs after the time loop.
void step_team_finish();

}  // namespace qel::run
