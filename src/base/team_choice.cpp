// team_choice.cpp - the choice of a team size by timing (team_choice.h).
#include "base/team_choice.h"

#include <algorithm>

#include "base/platform.h"

namespace qel {

namespace {

// A trial ends at its first run when that is slower than the size in use by
// more than noise_share, or when it is a long run (decisive_seconds) faster
// by clear_gain. After two runs or more it is taken when faster by
// switch_margin (or as fast on fewer threads), and left when slower by
// noise_share; at trial_runs runs it is decided. A size found far_slower is
// not tried again early. A smaller team whose last timing was faster than
// the size in use by more than stale_share is tried again without waiting
// (the size in use slowed down); a larger one waits its turn, since a larger
// team is where the stalls are.
constexpr double noise_share = 0.05;
constexpr double switch_margin = 0.02;
constexpr double clear_gain = 0.20;
constexpr double far_slower = 2.0;
constexpr double stale_share = 0.10;

}  // namespace

TeamChoice::Size& TeamChoice::size(int team) {
  Size* free_slot = nullptr;
  Size* oldest = nullptr;
  for (Size& s : sizes_) {
    if (s.team == team) return s;
    if (s.team == 0) {
      if (free_slot == nullptr) free_slot = &s;
    } else if (s.team != current_ && s.team != trial_ && (oldest == nullptr || s.used < oldest->used)) {
      oldest = &s;
    }
  }
  Size& s = free_slot != nullptr ? *free_slot : *oldest;
  s = Size{};
  s.team = team;
  s.used = runs_;
  return s;
}

// One more timed run of a size: its estimate is the mean of its recent runs.
// The mean, not the median: on a loaded machine a team's runs are mostly
// quick and now and then stalled for a scheduler's turn, and the stalls are
// what the team costs.
void TeamChoice::add(Size& s, double seconds) {
  s.recent[static_cast<std::size_t>(s.timed % recent_runs)] = seconds;
  ++s.timed;
  const int m = std::min(s.timed, recent_runs);
  double sum = 0.0;
  for (int k = 0; k < m; ++k) sum += s.recent[static_cast<std::size_t>(k)];
  s.seconds = sum / m;
}

// On work of few runs, a larger team only onto cores the runs of the size in
// use found idle: a thread without a core would stall the trial's run.
bool TeamChoice::may_climb(const Size& cur, int to) const {
  if (expected_runs_ <= 0 || expected_runs_ >= short_work_runs || to <= current_) return true;
  if (cur.idle_seconds <= 0.0) return true;  // not known: as on long work
  const double idle = cur.idle_core_seconds / cur.idle_seconds;
  return idle >= 0.9 * static_cast<double>(to - current_);
}

int TeamChoice::choose(int most) {
  ++runs_;
  pending_ = 0;
  if (most <= 1) return 1;
  if (team_min_override >= 0) return most;

  // The ladder, ascending.
  std::array<int, 5> ladder{};
  int m = 0;
  auto rung = [&](int t) {
    if (m == 0 || ladder[static_cast<std::size_t>(m - 1)] < t) ladder[static_cast<std::size_t>(m++)] = t;
  };
  rung(1);
  if (ladder_ == Ladder::quarters)
    for (int k = 1; k <= 3; ++k) rung(std::max(1, (most * k + 2) / 4));
  rung(most);

  // The size in use, on this ladder (the thread count may have changed since).
  if (current_ > most || (ladder_ == Ladder::ends && current_ > 1)) current_ = most;
  int at = 0;
  for (int k = 0; k < m; ++k)
    if (ladder[static_cast<std::size_t>(k)] <= current_) at = k;
  current_ = ladder[static_cast<std::size_t>(at)];
  lower_ = at > 0 ? ladder[static_cast<std::size_t>(at - 1)] : 0;
  upper_ = at < m - 1 ? ladder[static_cast<std::size_t>(at + 1)] : 0;
  if (trial_ != 0 && trial_ != lower_ && trial_ != upper_ && trial_ != 1) trial_ = 0;

  Size& cur = size(current_);
  cur.used = runs_;
  int team = current_;
  if (trial_ != 0) {
    team = trial_;
  } else if (cur.timed > 0) {
    // One thread as well, whatever the rung in use, once that has become
    // slower than one thread was: other work has taken the cores, and the
    // rungs between are likely no better.
    const int far_lower = current_ > 1 && lower_ != 1 ? 1 : 0;
    for (const int x : {far_lower, lower_, upper_}) {
      if (x == 0) continue;
      Size& s = size(x);
      const double loss = s.seconds - cur.seconds;
      const bool early = s.trials < early_trials;
      if (x == far_lower && (s.timed == 0 || s.seconds >= cur.seconds * (1.0 - stale_share))) continue;
      if (!may_climb(cur, x)) continue;
      const bool due = s.timed == 0 || (x < current_ && s.seconds < cur.seconds * (1.0 - stale_share)) ||
                       (early && s.runs_since_trial >= early_trial_runs) ||
                       (s.runs_since_trial >= trial_min_runs &&
                        s.budget * trial_loss_share >= loss * static_cast<double>(1 << std::min(s.flips, 6)));
      if (due) {
        trial_ = x;
        trial_timed_ = 0;
        team = x;
        break;
      }
    }
  }
  size(team).used = runs_;
  pending_ = team;
  return team;
}

// The end of a trial: the better size is used from now on, the other waits
// for its next trial.
void TeamChoice::end_trial(Size& s, Size& cur, bool better) {
  Size& left = better ? cur : s;
  left.budget = 0.0;
  left.runs_since_trial = 0;
  if (!better && s.seconds > cur.seconds * far_slower) s.trials = std::max(s.trials, early_trials);
  if (better) {
    cur.flips = runs_ - current_since_ < settled_runs ? cur.flips + 1 : 0;
    current_ = s.team;
    current_since_ = runs_;
  }
  trial_ = 0;
  trial_timed_ = 0;
}

void TeamChoice::record(int team, double seconds, double units, double idle_cores) {
  if (team != pending_ || team == 0) return;
  pending_ = 0;
  seconds = std::max(seconds, 0.0);
  if (idle_cores >= 0.0) {
    Size& s = size(team);
    s.idle_core_seconds += idle_cores * seconds;
    s.idle_seconds += seconds;
  }
  if (team > largest_run_) {  // this run started the threads
    largest_run_ = team;
    if (seconds < warm_up_seconds) return;
  }
  const double per_unit = units > 0.0 ? seconds / units : seconds;
  ++timed_runs_;
  Size& s = size(team);
  if (team == trial_) {
    if (trial_timed_ == 0) {  // a trial is judged by its own runs
      s.timed = 0;
      ++s.trials;
    }
    add(s, per_unit);
    ++trial_timed_;
    Size& cur = size(current_);
    const bool slower = s.seconds > cur.seconds * (1.0 + noise_share);
    const bool faster = s.seconds < cur.seconds * (1.0 - switch_margin) || (team < current_ && s.seconds <= cur.seconds);
    const bool long_run = seconds >= decisive_seconds;
    if (slower) {
      end_trial(s, cur, false);
    } else if ((trial_timed_ >= 2 || (long_run && s.seconds < cur.seconds * (1.0 - clear_gain))) && faster) {
      end_trial(s, cur, true);
    } else if (trial_timed_ >= trial_runs) {
      end_trial(s, cur, false);
    }
    return;
  }
  if (team != current_) return;
  add(s, per_unit);
  for (const int x : {lower_, upper_}) {
    if (x == 0) continue;
    Size& n = size(x);
    n.budget += per_unit;
    ++n.runs_since_trial;
  }
}

void TeamChoice::forget() {
  sizes_ = {};
  current_ = 1;
  trial_ = 0;
  trial_timed_ = 0;
  lower_ = upper_ = 0;
  pending_ = 0;
  timed_runs_ = 0;
  current_since_ = runs_;
}

}  // namespace qel
