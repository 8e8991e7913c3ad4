// wavefront.h - recurrences along the cell order, run on every core with the
// serial result.
//
// A sweep visits rows 1..n in order (forward) or n..1 (backward), and row i
// reads what the sweep wrote earlier at the rows it depends on: Gauss-Seidel
// and SOR sweeps, the substitutions with incomplete factors, the
// factorisations and sweeps of the five-point solvers. Each row computes
// exactly what the serial sweep computes, in the same order, once the rows it
// depends on are done; nothing else orders it. So the sweep can run as a
// wavefront:
//
// - Bands: the sweep is cut into bands of consecutive rows, taken by the
//   threads one at a time in sweep order. A row depends only on rows before
//   it, so a band depends only on the bands before it.
// - Levels: within its band a thread does the rows level by level, a row's
//   level being one more than the highest level of the rows of the band it
//   depends on. On a Cartesian grid numbered row by row this runs along the
//   diagonals of the band, so that the band's last grid row, on which the
//   next band depends, is under way long before the band ends: the bands
//   proceed together, each some way behind the one before.
// - Waits: before a row, the thread waits until each earlier band the row
//   depends on has done the rows it needs. Each band publishes how far it
//   got; the waits are worked out when the schedule is built, each asking a
//   few rows further than needed, so that a band trailing another looks at
//   its progress only now and then.
//
// Threads take bands in sweep order and a band only waits on earlier bands,
// so the first unfinished band can always go on: no deadlock. A waiting
// thread spins briefly, then sleeps, so that on a machine shared with other
// work the core goes to a thread that can use it.
//
// The result of every row, and so of the sweep, is the serial one to the
// last bit at any thread count. The schedule depends only on which rows read
// which: it is built once per grid for sweeps over the cell connectivity,
// and with every incomplete factorisation for its substitutions. Running it
// allocates nothing.
#pragma once

#include <omp.h>
#include <cstdlib>

#include <algorithm>
#include <array>
#include <atomic>
#include <cstdint>
#include <functional>
#include <memory>
#include <utility>
#include <vector>

#include "base/platform.h"
#include "base/team_choice.h"

namespace qel::solver {

// Before position `at` of its band, wait until band `band` has done its
// position `until` (positions: 0-based, in the band's own order).
struct WavefrontWait {
  int at;
  int band;
  int until;
};

// Progress of one band: (run tag << 32) | (positions done); one per cache
// line, with the threads asleep waiting on it: their count, the least
// progress one of them waits for, and the word they sleep on.
struct alignas(64) WavefrontProgress {
  std::atomic<std::uint64_t> value{0};
  std::atomic<std::uint64_t> wanted{0};
  std::atomic<int> sleepers{0};
  std::atomic<int> wake_count{0};
};

// A schedule. Steps p = 1..n are the sweep order: row p forward, row n+1-p backward.
struct Wavefront {
  bool forward = true;
  int n = 0;
  std::vector<int> band_start;       // (nband+1) first step of each band, then n+1
  std::vector<int> order;            // (n) the rows, band after band, each band in its order
  std::vector<int> wait_start;       // (nband+1) first wait of each band
  std::vector<WavefrontWait> waits;  // the waits, band by band, by position
  std::vector<int> publish_start;    // (nband+1) first publication point of each band
  std::vector<int> publish_at;       // positions after which a band publishes, band by band, ascending
  std::unique_ptr<WavefrontProgress[]> progress;  // (nband) grown, never shrunk
  int progress_size = 0;
  double gain = 1.0e9;               // n over the estimated critical path: the parallelism on offer
  bool stale = false;                // out of date: rebuild() before running in parallel
  std::function<void()> rebuild;
  TeamChoice choice;                 // between the serial run and the team, by their times
  int timed_n = -1;                  // the sweep length the times belong to
  std::uint64_t tag = 0;             // run counter: progress of earlier runs compares lower
  std::atomic<int> next_band{0};
  // Scratch of the build, kept so that rebuilding allocates nothing.
  std::vector<int> unit_of, band_of, pos, count;
  std::vector<double> start;
  int nband() const { return static_cast<int>(band_start.size()) - 1; }
  int row_of(int p) const { return forward ? p : n + 1 - p; }
  int step_of(int i) const { return forward ? i : n + 1 - i; }
};

// Bands of at least wavefront_min_band rows (more on very long sweeps, at
// most wavefront_max_bands of them); units of at most wavefront_unit_rows;
// rows a wait asks beyond what is needed.
inline constexpr int wavefront_min_band = 512;
inline constexpr int wavefront_max_bands = 4096;
inline constexpr int wavefront_unit_rows = 16;
inline constexpr int wavefront_slack = 64;
// Pauses a wait spins before it sleeps: some hundred microseconds, enough to
// bridge the gap between two bands that trail each other closely.
inline constexpr int wavefront_spin_pauses = 20000;
// A sweep may run in parallel only when it has at least this many rows and
// the schedule offers at least this parallelism.
inline int wavefront_min_rows = qel::team_min_cells_default;
inline double wavefront_min_gain = 2.0;
// Tests: every sweep that may run in parallel does.
inline bool wavefront_always_parallel = false;

// The progress storage and the estimate of the parallelism, once bands,
// orders and waits stand (wavefront.cpp).
void wavefront_finish(Wavefront& w);

// Cuts steps 1..n of w into bands (band_start) of at least min_band steps,
// given in w.unit_of(p) 1 where a chain starts at step p and 0 where step p
// reads the step before it (wavefront.cpp).
void wavefront_cut_bands(Wavefront& w, int min_band);

// Scratch of one thread building a schedule (wavefront.cpp).
struct WavefrontScratch {
  std::vector<int> level, count;
  std::vector<std::pair<int, int>> secured;
};
WavefrontScratch& wavefront_scratch();

// Builds the schedule of a sweep over rows 1..n. deps(i, f) calls f(j) for
// each row j that row i reads; every such j must come before i in the sweep.
// Each band is built on its own, so a long sweep's schedule is built by the
// team (deps must then be safe to call from several threads); the schedule
// is the same at any thread count.
template <class Deps>
void wavefront_build(Wavefront& w, bool forward, int n, Deps&& deps) {
  w.forward = forward;
  w.n = n;
  w.stale = false;
  const bool team = n >= wavefront_min_rows && omp_get_max_threads() > 1 && !omp_in_parallel();
  // Chains: a step whose row does not read the row of the step before
  // starts a new chain (the start of a grid row on a Cartesian grid).
  w.unit_of.resize(static_cast<std::size_t>(n) + 1);
  auto& chain_start = w.unit_of;  // 1 where a chain starts, for now
#pragma omp parallel for schedule(static) if (team)
  for (int p = 1; p <= n; ++p) {
    bool chained = false;
    if (p > 1) {
      const int prev = w.row_of(p - 1);
      deps(w.row_of(p), [&](int j) { chained = chained || j == prev; });
    }
    chain_start[p] = chained ? 0 : 1;
  }
  wavefront_cut_bands(w, wavefront_min_band);
  const int nband = w.nband();
  w.band_of.resize(static_cast<std::size_t>(n) + 1);
  w.pos.resize(static_cast<std::size_t>(n) + 1);
  w.order.resize(static_cast<std::size_t>(n));
  w.wait_start.resize(static_cast<std::size_t>(nband) + 1);
  // The waits of band b, in order: a row waits on an earlier band only when
  // it needs a position beyond what earlier waits of its band already
  // secured; two needs of one row on one band make one wait, for the farther.
  auto band_waits = [&](int b, std::vector<std::pair<int, int>>& secured, auto&& emit) {
    secured.clear();  // (band, position) secured so far in this band
    bool pending = false;
    WavefrontWait last{};
    const int first = w.band_start[b], last_step = w.band_start[b + 1] - 1;
    for (int at = 0; at <= last_step - first; ++at) {
      const int i = w.order[first - 1 + at];
      deps(i, [&](int j) {
        const int c = w.band_of[w.step_of(j)];
        if (c == b) return;
        const int need = w.pos[j];
        auto it = std::find_if(secured.begin(), secured.end(), [&](const auto& e) { return e.first == c; });
        if (it != secured.end() && it->second >= need) return;
        const int until = std::min(need + wavefront_slack, w.band_start[c + 1] - w.band_start[c] - 1);
        if (it == secured.end()) secured.emplace_back(c, until);
        else it->second = until;
        if (pending && last.at == at && last.band == c) {
          last.until = until;
        } else {
          if (pending) emit(last);
          last = {at, c, until};
          pending = true;
        }
      });
    }
    if (pending) emit(last);
  };
#pragma omp parallel if (team)
  {
    WavefrontScratch& scratch = wavefront_scratch();
    // Units: runs of at most wavefront_unit_rows steps within a chain and a
    // band, done in sweep order, so that a thread reads and writes memory in
    // runs. unit_of(p) is the unit's number within its band. Then the levels
    // of the units within the band (one more than the highest level of a
    // unit of the band one of its rows reads), and the band's units sorted
    // by level, stably.
#pragma omp for schedule(static)
    for (int b = 0; b < nband; ++b) {
      const int first = w.band_start[b], last = w.band_start[b + 1] - 1;
      int u = -1, len = 0;
      for (int p = first; p <= last; ++p) {
        if (u < 0 || chain_start[p] || len == wavefront_unit_rows) {
          ++u;
          len = 0;
        }
        ++len;
        w.unit_of[p] = u;
        w.band_of[p] = b;
      }
      const int nunit = u + 1;
      auto& level = scratch.level;
      level.assign(static_cast<std::size_t>(nunit), 0);
      int top = 0;
      for (int p = first; p <= last; ++p) {
        const int v0 = w.unit_of[p];
        deps(w.row_of(p), [&](int j) {
          const int q = w.step_of(j);
          if (q < first) return;
          const int v = w.unit_of[q];
          if (v != v0) level[v0] = std::max(level[v0], level[v] + 1);
        });
        top = std::max(top, level[v0]);
      }
      auto& count = scratch.count;
      count.assign(static_cast<std::size_t>(top) + 2, 0);
      for (int p = first; p <= last; ++p) ++count[level[w.unit_of[p]] + 1];
      for (int l = 0; l <= top; ++l) count[l + 1] += count[l];
      for (int p = first; p <= last; ++p) {
        const int i = w.row_of(p);
        const int k = count[level[w.unit_of[p]]]++;
        w.order[first - 1 + k] = i;
        w.pos[i] = k;
      }
    }
    // Waits, band by band: counted, then placed.
#pragma omp for schedule(static)
    for (int b = 0; b < nband; ++b) {
      int k = 0;
      band_waits(b, scratch.secured, [&](const WavefrontWait&) { ++k; });
      w.wait_start[b + 1] = k;
    }
#pragma omp single
    {
      w.wait_start[0] = 0;
      for (int b = 0; b < nband; ++b) w.wait_start[b + 1] += w.wait_start[b];
      w.waits.resize(static_cast<std::size_t>(w.wait_start[nband]));
    }
#pragma omp for schedule(static)
    for (int b = 0; b < nband; ++b) {
      int k = w.wait_start[b];
      band_waits(b, scratch.secured, [&](const WavefrontWait& wt) { w.waits[k++] = wt; });
    }
  }
  wavefront_finish(w);
}

// Waits until a band's progress reaches target: spins briefly, then sleeps;
// returns true. With stop_row: returns false instead as soon as *stop_row <=
// row, the row waited for (which then will never be done); whoever lowers
// *stop_row wakes the sleepers (wavefront_wake).
bool wavefront_wait(WavefrontProgress& progress, std::uint64_t target, const std::atomic<int>* stop_row = nullptr,
                    int row = 0);
// Wakes the threads asleep on a band's progress.
void wavefront_wake(WavefrontProgress& progress);

// Publishes a band's progress; last: the band's last row, after which no
// further publication comes, so a sleeper must not be missed.
inline void wavefront_publish(WavefrontProgress& progress, std::uint64_t value, bool last) {
  progress.value.store(value, std::memory_order_release);
  if (last) std::atomic_thread_fence(std::memory_order_seq_cst);
  if (progress.sleepers.load(std::memory_order_relaxed) != 0 &&
      value >= progress.wanted.load(std::memory_order_relaxed))
    wavefront_wake(progress);
}

// Whether w may run in parallel at all: long enough, offering parallelism,
// more than one thread in force (wavefront.cpp).
bool wavefront_may_run_parallel(const Wavefront& w);
// Whether the next run of w goes in parallel: when it may, as its
// TeamChoice says (base/team_choice.h): on a machine whose cores answer each
// other slowly, or are shared with other work, the serial sweep can be the
// faster. Either way the result is the same.
bool wavefront_choose_parallel(Wavefront& w);
void wavefront_record(Wavefront& w, bool parallel, double seconds);

// Exchanges two schedules with everything they hold (their progress words
// and timings too); neither may be running.
void wavefront_swap(Wavefront& a, Wavefront& b);

// Marks w out of date for a sweep over rows 1..n: a run goes serially, or
// calls rebuild() first when it would go in parallel (a schedule costs about
// two sweeps to build, so one that is not used is not built).
inline void wavefront_invalidate(Wavefront& w, bool forward, int n, std::function<void()> rebuild) {
  w.forward = forward;
  w.n = n;
  w.stale = true;
  w.rebuild = std::move(rebuild);
}

// Runs row(i) for every row of w, each after the rows it depends on: in
// sweep order on one thread, as a wavefront on several.
template <class Row>
void wavefront_run(Wavefront& w, Row&& row) {
  bool parallel = wavefront_choose_parallel(w);
  if (parallel && w.stale) {
    w.rebuild();
    parallel = wavefront_may_run_parallel(w);
  }
  const int n = w.n;
  const double t0 = omp_get_wtime();
  if (!parallel) {
    if (w.forward) {
      for (int i = 1; i <= n; ++i) row(i);
    } else {
      for (int i = n; i >= 1; --i) row(i);
    }
    wavefront_record(w, false, omp_get_wtime() - t0);
    return;
  }
  const std::uint64_t tag = ++w.tag << 32;
  w.next_band.store(0, std::memory_order_relaxed);
  const int nband = w.nband();
#pragma omp parallel
  {
    for (;;) {
      const int b = w.next_band.fetch_add(1, std::memory_order_relaxed);
      if (b >= nband) break;
      const int* rows = w.order.data() + (w.band_start[b] - 1);
      const int size = w.band_start[b + 1] - w.band_start[b];
      auto& mine = w.progress[b];
      int k = w.wait_start[b];
      const int kend = w.wait_start[b + 1];
      const int* pub = w.publish_at.data() + w.publish_start[b];
      for (int at = 0; at < size; ++at) {
        for (; k < kend && w.waits[k].at == at; ++k)
          wavefront_wait(w.progress[w.waits[k].band], tag | static_cast<std::uint32_t>(w.waits[k].until + 1));
        row(rows[at]);
        if (*pub == at) {
          ++pub;
          wavefront_publish(mine, tag | static_cast<std::uint32_t>(at + 1), at == size - 1);
        }
      }
    }
  }
  wavefront_record(w, true, omp_get_wtime() - t0);
}

// Sweeps over the cell connectivity (stationary and five-point solvers): row
// i reads every active cell it shares a face with, whichever of the two face
// lists names the face. Built by PREPARE_SOLVER_ARRAYS for the grid in force.
inline Wavefront grid_forward;
inline Wavefront grid_backward;
void build_grid_wavefronts();
// Builds them again when the grid's counts are not those they were built for.
void ensure_grid_wavefronts();

}  // namespace qel::solver
