// Wavefront schedules: a recurrence run on several threads gives the serial
// result to the last bit, whatever rows depend on which; the schedule of a
// Cartesian grid numbered row by row offers real parallelism; the choice
// between the serial and the parallel run.
#include <gtest/gtest.h>
#include <omp.h>

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <cstring>
#include <string>
#include <vector>

#include "solver/wavefront.h"
#include "support/solver_fixtures.h"

namespace {

using qel::solver::Wavefront;

// Rows 1..n with their dependencies (all before them in the sweep).
struct Pattern {
  const char* name;
  int n;
  std::vector<std::vector<int>> deps;  // deps[i], i = 1..n
};

unsigned next_random(unsigned& state) {
  state = state * 1103515245u + 12345u;
  return state >> 8;
}

// A grid of ni x nj rows numbered row by row, each row reading its west
// neighbour and the rows below it from one to the left to `reach` to the
// right (the shape of incomplete factors of a five-point matrix).
Pattern grid_pattern(int ni, int nj, int reach, bool forward) {
  Pattern p{"grid", ni * nj, std::vector<std::vector<int>>(ni * nj + 1)};
  for (int j = 0; j < nj; ++j)
    for (int i = 0; i < ni; ++i) {
      auto& d = p.deps[1 + i + j * ni];
      const int jb = forward ? j - 1 : j + 1, ib = forward ? i - 1 : i + 1;
      if (ib >= 0 && ib < ni) d.push_back(1 + ib + j * ni);
      if (jb < 0 || jb >= nj) continue;
      for (int k = -1; k <= reach; ++k) {
        const int i2 = forward ? i + k : i - k;
        if (i2 >= 0 && i2 < ni) d.push_back(1 + i2 + jb * ni);
      }
    }
  return p;
}

// Each row reads a few rows chosen at random among those before it, near
// or far, in no particular order.
Pattern random_pattern(int n, bool forward) {
  Pattern p{"random", n, std::vector<std::vector<int>>(n + 1)};
  unsigned state = 99u;
  for (int s = 2; s <= n; ++s) {
    const int i = forward ? s : n + 1 - s;
    const int count = static_cast<int>(next_random(state) % 4);
    for (int k = 0; k < count; ++k) {
      const int back = next_random(state) % 3 == 0 ? 1 + static_cast<int>(next_random(state) % (s - 1))
                                                   : 1 + static_cast<int>(next_random(state) % std::min(s - 1, 40));
      p.deps[i].push_back(forward ? i - back : i + back);
    }
  }
  return p;
}

// One chain: every row reads the one before it.
Pattern chain_pattern(int n, bool forward) {
  Pattern p{"chain", n, std::vector<std::vector<int>>(n + 1)};
  for (int s = 2; s <= n; ++s) p.deps[forward ? s : n + 1 - s].push_back(forward ? s - 1 : n + 2 - s);
  return p;
}

void build(Wavefront& w, const Pattern& p, bool forward) {
  qel::solver::wavefront_build(w, forward, p.n, [&](int i, auto&& f) {
    for (const int j : p.deps[i]) f(j);
  });
}

// The recurrence: x(i) from the values its dependencies hold at the time,
// in a way that changes with their order and with any value read too early.
std::vector<float> run(Wavefront& w, const Pattern& p) {
  std::vector<float> x(static_cast<std::size_t>(p.n) + 1, -1.0f);
  qel::solver::wavefront_run(w, [&](int i) {
    float s = 0.1f * static_cast<float>(i % 17);
    for (const int j : p.deps[i]) s = 0.75f * s + std::sin(x[j]) + 0.001f * static_cast<float>(j);
    x[i] = s;
  });
  return x;
}

TEST(Wavefront, ParallelRunsGiveTheSerialResult) {
  for (const bool forward : {true, false}) {
    const Pattern patterns[] = {grid_pattern(150, 40, 4, forward), random_pattern(6000, forward),
                                chain_pattern(5000, forward)};
    for (const Pattern& p : patterns) {
      SCOPED_TRACE(std::string(p.name) + (forward ? " forward" : " backward"));
      Wavefront w;
      build(w, p, forward);
      const int saved = omp_get_max_threads();
      omp_set_num_threads(1);
      const std::vector<float> serial = run(w, p);
      const qel::test::ForceParallel force;
      for (int threads : {2, 3, 4, 8}) {
        omp_set_num_threads(threads);
        for (int rep = 0; rep < 3; ++rep) {
          const std::vector<float> got = run(w, p);
          ASSERT_EQ(std::memcmp(got.data(), serial.data(), got.size() * sizeof(float)), 0)
              << threads << " threads, run " << rep;
        }
      }
      omp_set_num_threads(saved);
    }
  }
}

// A long sweep's schedule is built band by band by the team: the same
// schedule as one thread builds, to the last wait and publication point.
TEST(Wavefront, ScheduleBuiltByTheTeamIsTheOneThreadSchedule) {
  for (const bool forward : {true, false}) {
    const Pattern patterns[] = {grid_pattern(700, 60, 4, forward), random_pattern(30000, forward),
                                chain_pattern(9000, forward)};
    for (const Pattern& p : patterns) {
      SCOPED_TRACE(std::string(p.name) + (forward ? " forward" : " backward"));
      const int saved = omp_get_max_threads();
      omp_set_num_threads(1);
      Wavefront one;
      build(one, p, forward);
      const qel::test::ForceParallel force;  // also lets the build use the team
      omp_set_num_threads(8);
      Wavefront team;
      build(team, p, forward);
      omp_set_num_threads(saved);
      EXPECT_GT(one.nband(), 2);
      EXPECT_EQ(team.band_start, one.band_start);
      EXPECT_EQ(team.order, one.order);
      EXPECT_EQ(team.wait_start, one.wait_start);
      ASSERT_EQ(team.waits.size(), one.waits.size());
      for (std::size_t k = 0; k < one.waits.size(); ++k) {
        EXPECT_EQ(team.waits[k].at, one.waits[k].at) << k;
        EXPECT_EQ(team.waits[k].band, one.waits[k].band) << k;
        EXPECT_EQ(team.waits[k].until, one.waits[k].until) << k;
      }
      EXPECT_EQ(team.publish_start, one.publish_start);
      EXPECT_EQ(team.publish_at, one.publish_at);
      EXPECT_EQ(team.gain, one.gain);
    }
  }
}

// Every position another band waits for is published, and the band's end.
TEST(Wavefront, BandsPublishWhereOthersWait) {
  const Pattern p = random_pattern(20000, true);
  Wavefront w;
  build(w, p, true);
  ASSERT_GT(w.nband(), 4);
  auto published = [&](int band, int pos) {
    const auto first = w.publish_at.begin() + w.publish_start[band];
    const auto last = w.publish_at.begin() + w.publish_start[band + 1];
    return std::find(first, last, pos) != last;
  };
  for (const auto& wt : w.waits) EXPECT_TRUE(published(wt.band, wt.until)) << wt.band << " " << wt.until;
  for (int b = 0; b < w.nband(); ++b) {
    EXPECT_TRUE(published(b, w.band_start[b + 1] - w.band_start[b] - 1)) << b;
    EXPECT_TRUE(std::is_sorted(w.publish_at.begin() + w.publish_start[b], w.publish_at.begin() + w.publish_start[b + 1]));
  }
}

// A 1000 x 200 grid: the bands follow the grid rows and trail each other by
// a few dozen rows, so many run at once; a single chain offers nothing.
TEST(Wavefront, GridRowsGiveParallelism) {
  Wavefront w;
  build(w, grid_pattern(1000, 200, 4, true), true);
  EXPECT_EQ(w.nband(), 200);
  EXPECT_EQ(w.band_start[1], 1001);  // a band starts where a grid row does
  EXPECT_GT(w.gain, 8.0);
  Wavefront c;
  build(c, chain_pattern(20000, true), true);
  EXPECT_LT(c.gain, 1.01);
}

// The serial run when parallel is pointless or one thread is in force; else
// the way its times show faster (the choice itself: base/team_choice.h),
// timed afresh for a sweep of another length.
TEST(Wavefront, ChoiceFollowsTheFasterWay) {
  const int saved = omp_get_max_threads();
  const int min_rows = qel::solver::wavefront_min_rows;
  qel::solver::wavefront_min_rows = 1000;
  Wavefront chain;
  build(chain, chain_pattern(20000, true), true);
  omp_set_num_threads(4);
  EXPECT_FALSE(qel::solver::wavefront_choose_parallel(chain));  // no parallelism on offer
  struct Way {
    double serial, parallel;
    bool mostly_parallel;
  };
  for (const Way way : {Way{1.0e-3, 0.3e-3, true}, Way{1.0e-3, 3.0e-3, false}}) {
    Wavefront w;
    build(w, grid_pattern(400, 100, 4, true), true);
    omp_set_num_threads(1);
    EXPECT_FALSE(qel::solver::wavefront_choose_parallel(w));
    omp_set_num_threads(4);
    int parallel = 0;
    for (int k = 0; k < 200; ++k) {
      const bool p = qel::solver::wavefront_choose_parallel(w);
      parallel += p;
      qel::solver::wavefront_record(w, p, p ? way.parallel : way.serial);
    }
    if (way.mostly_parallel)
      EXPECT_GE(parallel, 190);
    else
      EXPECT_LE(parallel, 10);
    // Another length: timed afresh, from one thread.
    build(w, grid_pattern(300, 100, 4, true), true);
    EXPECT_EQ(w.choice.timed_runs(), 0);
  }
  qel::solver::wavefront_min_rows = min_rows;
  omp_set_num_threads(saved);
}

// An out-of-date schedule is built again only when a run goes parallel.
TEST(Wavefront, StaleScheduleIsRebuiltOnlyForAParallelRun) {
  const Pattern p = grid_pattern(300, 50, 4, true);
  Wavefront w;
  int builds = 0;
  qel::solver::wavefront_invalidate(w, true, p.n, [&] {
    ++builds;
    build(w, p, true);
  });
  const int saved = omp_get_max_threads();
  omp_set_num_threads(1);
  const std::vector<float> serial = run(w, p);
  EXPECT_EQ(builds, 0);
  {
    const qel::test::ForceParallel force;
    omp_set_num_threads(4);
    EXPECT_EQ(run(w, p), serial);
    EXPECT_EQ(run(w, p), serial);
  }
  EXPECT_EQ(builds, 1);
  omp_set_num_threads(saved);
}

}  // namespace
