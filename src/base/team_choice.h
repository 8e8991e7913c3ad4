// team_choice.h - how many threads a piece of work that comes again and
// again runs on, chosen by timing it.
//
// A team of threads pays only while every thread of it has a core: a loop
// shared among the team ends when its last share is done, and a share whose
// thread lost its core to other work waits for the scheduler's next turn
// (milliseconds) while the loop itself takes microseconds. On a machine
// shared with other work the team that pays is therefore smaller than the
// thread count asked for, and it changes with the other work; a team larger
// than the free cores can make the work ten or forty times slower than one
// thread. The thread count cannot tell it; the clock can: each piece of work
// that repeats (a time step of the flow, a sweep of a solver, a column of
// the wave march) keeps a TeamChoice, asks it for the team size of each run
// and tells it how long the run took.
//
// The choice climbs a ladder of team sizes: 1 and the thread count `most`
// (Ladder::ends), or 1, the quarters of `most` and `most` (Ladder::quarters).
// It starts on one thread and tries the sizes next to the one in use: at
// once when they were never timed, so that on a quiet machine it climbs to
// `most` within a few runs, but never tries a size before the one below it
// was faster than the one below that; again a few runs later while they
// were tried only once or twice and were not far slower; then, when their
// last timing was slower, after runs whose time makes the expected loss of
// the trial a small share (trial_loss_share) of the time spent meanwhile,
// and not before trial_min_runs runs (longer after each time the size won a
// trial and soon lost again), and straight to one thread once the size in
// use has become slower than one thread was. A trial ends at its first run
// when that is slower than the size in use by more than noise, or when it is
// a long run and much faster; otherwise it takes two to four runs, and the
// size with the lower mean time is used from then on. The first run of a
// team larger than any before is not timed when it is short: it starts the
// threads.
//
// A run should hold many parallel loops (a time step, a whole solve): a
// team on a loaded machine finishes most loops quickly and some only after
// a scheduler's turn, and only a run over many loops shows what such a team
// costs on the whole.
//
// Work of few runs (a flow run of fewer than short_work_runs steps, told by
// expect_runs) cannot earn back a trial that stalls: one run of a team
// larger than the free cores can cost as much as twenty runs on one thread.
// There a larger size is tried only while the runs of the size in use found
// as many cores idle as the trial adds (record's idle_cores, the mean number
// of the machine's cores that were idle during the run); where that is not
// known, the choice climbs as on long work. Long work is not held back: its
// trials are paid for by the runs after them.
//
// Results never depend on the choice: every loop that runs on a team of any
// size computes what the serial loop computes, bit for bit. While the
// diagnostic setting QEL_TEAM_MIN_CELLS is in force (team_min_override), the
// choice is always `most`, so that tests run their loops on the whole team.
// Keeps no heap storage: choosing and recording allocate nothing.
#pragma once

#include <array>

namespace qel {

class TeamChoice {
 public:
  enum class Ladder { ends, quarters };
  explicit TeamChoice(Ladder ladder = Ladder::ends) : ladder_(ladder) {}

  // The team size for the next run, from 1 to most.
  int choose(int most);
  // The time of the run on `team` threads, seconds, for `units` of work
  // (runs that differ in size are compared per unit), and the mean number of
  // the machine's cores that were idle meanwhile (negative: not known). Runs
  // on a size the last choice did not give are ignored.
  void record(int team, double seconds, double units = 1.0, double idle_cores = -1.0);
  // The whole number of runs of the work, when it is known (0: not known).
  void expect_runs(long long runs) { expected_runs_ = runs; }
  // Work of fewer runs than this climbs only onto idle cores.
  static constexpr long long short_work_runs = 50;
  // The size in use (1 before the first choice).
  int current() const { return current_; }
  // Runs timed so far (every size).
  long long timed_runs() const { return timed_runs_; }
  // Forgets every timing (the work changed).
  void forget();

  // A trial is expected to cost at most this share of the runs between trials,
  static constexpr double trial_loss_share = 0.02;
  // and comes no sooner than this many runs after the last trial of that size;
  static constexpr int trial_min_runs = 16;
  // the first trials of a size (its first timings may have met a passing
  // stall) come this many runs apart, unless the size was far slower.
  static constexpr int early_trials = 2;
  static constexpr int early_trial_runs = 4;
  // A first run on more threads than ever before shorter than this (seconds)
  // is not timed: starting the threads may have been most of it.
  static constexpr double warm_up_seconds = 0.02;
  // A run this long holds enough parallel loops to average their stalls: one
  // such run much faster than the size in use decides a trial.
  static constexpr double decisive_seconds = 0.05;
  // A size that won a trial and lost its place again within this many runs
  // waits twice as long for each such flip before its next trial: a team
  // that is quick most of the time and stalls now and then wins short
  // trials, and its stalls cost more than the trials.
  static constexpr int settled_runs = 32;

 private:
  static constexpr int recent_runs = 8;
  static constexpr int trial_runs = 4;
  struct Size {
    int team = 0;                           // 0: slot free
    std::array<double, recent_runs> recent{};
    int timed = 0;                          // runs timed since the size was (re)entered
    double seconds = 0.0;                   // the estimate of a run (per unit)
    double budget = 0.0;                    // time run on a neighbour since this size's last trial
    int runs_since_trial = 0;
    int trials = 0;                         // trials of the size so far
    int flips = 0;                          // times it won a trial and soon lost the place again
    long long used = 0;                     // last run it was chosen (for the reuse of slots)
    double idle_core_seconds = 0.0;         // idle cores x seconds over its timed runs that knew them
    double idle_seconds = 0.0;              // the seconds of those runs
  };
  bool may_climb(const Size& cur, int to) const;
  Size& size(int team);
  void add(Size& s, double seconds);
  void end_trial(Size& s, Size& cur, bool better);

  Ladder ladder_;
  std::array<Size, 6> sizes_{};
  int current_ = 1;
  int trial_ = 0;          // the size on trial, 0 none
  int trial_timed_ = 0;    // runs of the trial timed so far
  int largest_run_ = 1;    // the largest team run so far (its threads are started)
  int lower_ = 0, upper_ = 0;  // the neighbours of the size in use on the ladder (0 none)
  int pending_ = 0;        // the size handed out by the last choice, 0 when it is not timed
  long long runs_ = 0;
  long long timed_runs_ = 0;
  long long current_since_ = 0;  // the run from which the size in use was used
  long long expected_runs_ = 0;  // the work's whole number of runs, 0 when not known
};

}  // namespace qel
