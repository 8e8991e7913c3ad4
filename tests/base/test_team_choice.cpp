// The team size chosen by timing: on machines whose cores are free, taken
// by other work, or taken now and then, the runs cost little more than on
// the team that is best there; a team that stalls now and then is judged by
// what its stalls cost; the choice follows the other work as it comes and
// goes.
#include <gtest/gtest.h>

#include <algorithm>
#include <functional>
#include <string>

#include "base/platform.h"
#include "base/team_choice.h"

namespace {

using qel::TeamChoice;

// The seconds of run r on t threads.
using Machine = std::function<double(int t, int r)>;

struct Outcome {
  double total = 0.0;  // seconds of every run as chosen
  int final_team = 0;  // the team in use at the end
};

Outcome run(TeamChoice& choice, int most, int runs, const Machine& machine) {
  Outcome o;
  for (int r = 0; r < runs; ++r) {
    const int t = choice.choose(most);
    EXPECT_GE(t, 1);
    EXPECT_LE(t, most);
    const double s = machine(t, r);
    o.total += s;
    choice.record(t, s);
  }
  o.final_team = choice.current();
  return o;
}

// The seconds of the runs on one team throughout.
double fixed(int t, int runs, const Machine& machine) {
  double total = 0.0;
  for (int r = 0; r < runs; ++r) total += machine(t, r);
  return total;
}

// Work of 0.1 s on one thread that scales with the threads that have a core;
// a thread without one makes every run wait for the scheduler.
double shared(int t, int free_cores) { return t <= free_cores ? 0.1 / t : 0.1 * 20; }

struct Case {
  std::string name;
  Machine machine;
  int final_team;    // the team the choice settles on
  double within;     // the total against the best single team
  int stalled_runs;  // runs of 2 s (a team without cores) allowed beyond that
};

}  // namespace

// 400 runs (the steps of a benchmark run) on 8 threads, on the quarters
// ladder 1, 2, 4, 6, 8. Where some cores are busy, the one trial of the team
// a rung too large (two of its threads without a core: twenty times one
// thread) costs as much as a hundred runs on the best team: the total is
// judged against the best team with that run added.
TEST(TeamChoice, CostsLittleMoreThanTheBestTeamOnEveryMachine) {
  const Case cases[] = {
      {"quiet machine", [](int t, int) { return 0.1 / t; }, 8, 1.08, 0},
      {"serial share of a fifth", [](int t, int) { return 0.1 * (0.2 + 0.8 / t); }, 8, 1.05, 0},
      {"every core busy", [](int t, int) { return shared(t, 1); }, 1, 1.07, 1},
      {"two cores busy", [](int t, int) { return shared(t, 6); }, 6, 1.10, 1},
      {"four cores busy", [](int t, int) { return shared(t, 4); }, 4, 1.10, 1},
      {"team stalls one run in ten", [](int t, int r) { return t == 1 ? 0.1 : r % 10 == 0 ? 2.0 : 0.05; }, 1, 1.15,
       2},
  };
  for (const Case& c : cases) {
    TeamChoice choice(TeamChoice::Ladder::quarters);
    const Outcome o = run(choice, 8, 400, c.machine);
    const double one = fixed(1, 400, c.machine);
    double best = one;
    for (int t : {2, 4, 6, 8}) best = std::min(best, fixed(t, 400, c.machine));
    EXPECT_EQ(o.final_team, c.final_team) << c.name;
    EXPECT_LE(o.total, c.within * best + c.stalled_runs * 2.0) << c.name;
    // Never much slower than one thread, the measure of a shared machine
    // (a team stalling one run in ten wins short trials: a little more).
    EXPECT_LE(o.total, (c.final_team == 1 ? c.within : 1.10) * one) << c.name;
  }
}

// Other work that starts mid-run sends the choice to one thread within a few
// runs; when it ends, the choice climbs back to the whole team.
TEST(TeamChoice, FollowsOtherWorkAsItComesAndGoes) {
  const Machine arrives = [](int t, int r) { return r < 300 ? 0.1 / t : shared(t, 1); };
  TeamChoice a(TeamChoice::Ladder::quarters);
  const Outcome oa = run(a, 8, 1000, arrives);
  EXPECT_EQ(oa.final_team, 1);
  const double oracle = 300 * 0.1 / 8 + 700 * 0.1;
  EXPECT_LE(oa.total, 1.10 * oracle);

  const Machine leaves = [](int t, int r) { return r < 300 ? shared(t, 1) : 0.1 / t; };
  TeamChoice b(TeamChoice::Ladder::quarters);
  EXPECT_EQ(run(b, 8, 1500, leaves).final_team, 8);
}

// Work of 15 runs (a short flow run) on 8 threads, on machines with 8, 4 and
// 1 free cores, each run telling the idle cores it saw: the choice climbs
// only onto idle cores, so no run stalls, and the whole costs no more than
// one thread would (on the quiet machine much less). Without the idle cores
// a trial of 6 threads beside four busy cores would cost twenty runs.
TEST(TeamChoice, ShortWorkClimbsOnlyOntoIdleCores) {
  struct Short {
    int free_cores;
    double within_one;  // the total against one thread throughout
    int largest;        // the largest team it may try
  };
  for (const Short& c : {Short{8, 0.60, 8}, Short{4, 0.80, 4}, Short{1, 1.001, 1}}) {
    TeamChoice choice(TeamChoice::Ladder::quarters);
    choice.expect_runs(15);
    double total = 0.0;
    int largest = 0;
    for (int r = 0; r < 15; ++r) {
      const int t = choice.choose(8);
      largest = std::max(largest, t);
      const double s = shared(t, c.free_cores);
      total += s;
      choice.record(t, s, 1.0, std::max(0, c.free_cores - t));
    }
    EXPECT_LE(total, c.within_one * 15 * 0.1) << c.free_cores << " free cores";
    EXPECT_LE(largest, c.largest) << c.free_cores << " free cores";
  }
  // Long work, or work that does not know the idle cores, climbs as before
  // and pays for the trial of a team too large once.
  TeamChoice long_work(TeamChoice::Ladder::quarters);
  long_work.expect_runs(400);
  int largest = 0;
  for (int r = 0; r < 40; ++r) {
    const int t = long_work.choose(8);
    largest = std::max(largest, t);
    long_work.record(t, shared(t, 4), 1.0, std::max(0, 4 - t));
  }
  EXPECT_EQ(largest, 6);
}

// Between one thread and the team (the sweeps of a solver): the faster way.
TEST(TeamChoice, EndsLadderTakesTheFasterWay) {
  struct Way {
    double serial, team;
    int expected;
  };
  for (const Way w : {Way{1.0, 0.4, 4}, Way{1.0, 3.0, 1}}) {
    TeamChoice choice;
    const Outcome o = run(choice, 4, 200, [&](int t, int) { return t == 1 ? w.serial : w.team; });
    EXPECT_EQ(o.final_team, w.expected) << w.serial << " " << w.team;
    EXPECT_LE(o.total, 1.10 * 200 * std::min(w.serial, w.team)) << w.serial << " " << w.team;
  }
}

// The first run on threads never started before pays for starting them: a
// short one is not held against the team.
TEST(TeamChoice, SlowFirstRunOnNewThreadsIsNotCounted) {
  int started = 1;
  const Machine starts = [&](int t, int) {
    const double start = t > started ? 0.01 : 0.0;  // ten milliseconds to start the threads
    started = std::max(started, t);
    return start + 0.004 / t;
  };
  TeamChoice choice(TeamChoice::Ladder::quarters);
  EXPECT_EQ(run(choice, 8, 100, starts).final_team, 8);
}

// Runs of different sizes are compared per unit of work.
TEST(TeamChoice, RunsOfDifferentSizeAreComparedPerUnit) {
  TeamChoice choice;
  for (int r = 0; r < 300; ++r) {
    const int t = choice.choose(4);
    const double units = r % 3 == 0 ? 10.0 : 1.0;  // every third run ten times larger
    choice.record(t, units * (t == 1 ? 1.0 : 0.5), units);
  }
  EXPECT_EQ(choice.current(), 4);
}

// One thread in force, or the diagnostic setting of the tests: no choice.
TEST(TeamChoice, OneThreadOrTheTestSettingLeaveNoChoice) {
  TeamChoice choice(TeamChoice::Ladder::quarters);
  for (int r = 0; r < 10; ++r) {
    EXPECT_EQ(choice.choose(1), 1);
    choice.record(1, 1.0);
  }
  const int saved = qel::team_min_override;
  qel::team_min_override = 0;
  for (int r = 0; r < 50; ++r) {
    EXPECT_EQ(choice.choose(8), 8);
    choice.record(8, 100.0);  // however slow
  }
  qel::team_min_override = saved;
  EXPECT_EQ(choice.timed_runs(), 0);
}
