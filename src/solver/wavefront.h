// wavefront.h - recurrences along the cell order, run on every core with the
// serial result.
//
// A sweep visits rows 1..n in order (forward) or n..1 (backward), and row i
// reads what the sweep wrote earlier at the rows it depends on: Gauss-Seidel
// and SOR sweeps, the substitutions with incomplete factors, the
// factorisations of the five-point solvers. Each row computes exactly what
// the serial sweep computes, in the same order, once the rows it depends on
// are done; nothing else orders it. So the sweep can run as a wavefront:
//
// - Segments: maximal runs of rows, consecutive in sweep order, each of which
//   depends on the row before it (a grid row of a Cartesian grid numbered row
//   by row). One thread does a segment row after row; threads take segments
//   in sweep order.
// - Waits: before a row, the thread waits until each other segment the row
//   depends on has progressed far enough. Each segment publishes the last row
//   it finished; the waits are worked out when the schedule is built, each
//   asking a few rows further than needed (the slack) so that a thread
//   trailing another checks its progress once every few dozen rows instead
//   of every row. A segment only ever waits on earlier segments, and
//   threads take segments in order, so the lowest unfinished segment always
//   runs: no deadlock.
//
// The result of every row, and so of the sweep, is the serial one to the last
// bit at any thread count. The schedule depends only on which rows read which:
// it is built once per grid for sweeps over the cell connectivity, and with
// every incomplete factorisation for its substitutions. Running it allocates
// nothing.
#pragma once

#include <omp.h>

#include <algorithm>
#include <atomic>
#include <cstdint>
#include <memory>
#include <utility>
#include <vector>

namespace qel::solver {

// Before step `at` of its segment, wait until segment `seg` has finished step `until`.
struct WavefrontWait {
  int at;
  int seg;
  int until;
};

// Progress of one segment: (run tag << 32) | last step finished; one per cache line.
struct alignas(64) WavefrontProgress {
  std::atomic<std::uint64_t> value{0};
};

// A schedule. Steps p = 1..n are the sweep order: row p forward, row n+1-p backward.
struct Wavefront {
  bool forward = true;
  int n = 0;
  std::vector<int> seg_start;         // (nseg+1) first step of each segment, then n+1
  std::vector<int> seg_of;            // (n+1) segment of each row (entry 0 unused)
  std::vector<int> wait_start;        // (nseg+1) first wait of each segment
  std::vector<WavefrontWait> waits;   // the waits, segment by segment, by step
  std::unique_ptr<WavefrontProgress[]> progress;  // (nseg) grown, never shrunk
  int progress_size = 0;
  double gain = 1.0;                  // n over the estimated critical path: the parallelism on offer
  std::uint64_t tag = 0;              // run counter: progress of earlier runs compares lower
  std::atomic<int> next_seg{0};
  std::vector<std::pair<int, int>> secured;  // scratch of the build
  std::vector<double> start;                 // scratch of the estimate
  int nseg() const { return static_cast<int>(seg_start.size()) - 1; }
  int row_of(int p) const { return forward ? p : n + 1 - p; }
  int step_of(int i) const { return forward ? i : n + 1 - i; }
};

// Rows a wait asks beyond what is needed; the fewest rows of a segment.
inline constexpr int wavefront_slack = 48;
inline constexpr int wavefront_min_segment = 32;
// A sweep runs in parallel only when it has at least this many rows and the
// schedule offers at least this parallelism.
inline int wavefront_min_rows = 4096;
inline double wavefront_min_gain = 3.0;

// The progress storage and the estimate of the parallelism, once the
// segments and waits stand (wavefront.cpp).
void wavefront_finish(Wavefront& w);

// Builds the schedule of a sweep over rows 1..n. deps(i, f) calls f(j) for
// each row j that row i reads; every such j must come before i in the sweep.
template <class Deps>
void wavefront_build(Wavefront& w, bool forward, int n, Deps&& deps) {
  w.forward = forward;
  w.n = n;
  w.seg_start.clear();
  w.seg_of.assign(static_cast<std::size_t>(n) + 1, 0);
  w.waits.clear();
  w.wait_start.clear();
  // Segments: a row that does not read the row before it in the sweep starts
  // a new one, unless the current one is still short (a segment costs a few
  // shared-memory exchanges; rows that need not follow each other may still
  // share one).
  int seg = -1;
  for (int p = 1; p <= n; ++p) {
    const int i = w.row_of(p);
    bool chained = false;
    if (p > 1 && p - w.seg_start.back() < wavefront_min_segment) chained = true;
    else if (p > 1) {
      const int prev = w.row_of(p - 1);
      deps(i, [&](int j) { chained = chained || j == prev; });
    }
    if (!chained) {
      ++seg;
      w.seg_start.push_back(p);
    }
    w.seg_of[i] = seg;
  }
  w.seg_start.push_back(n + 1);
  // Waits, segment by segment: a row waits on another segment only when it
  // needs a step beyond what earlier waits of its segment already secured.
  const int nseg = w.nseg();
  auto& secured = w.secured;  // (segment, step) secured so far in this segment
  for (int s = 0; s < nseg; ++s) {
    w.wait_start.push_back(static_cast<int>(w.waits.size()));
    secured.clear();
    for (int p = w.seg_start[s]; p < w.seg_start[s + 1]; ++p) {
      const int i = w.row_of(p);
      deps(i, [&](int j) {
        const int t = w.seg_of[j];
        if (t == s) return;
        const int need = w.step_of(j);
        auto it = std::find_if(secured.begin(), secured.end(), [&](const auto& e) { return e.first == t; });
        if (it != secured.end() && it->second >= need) return;
        const int until = std::min(need + wavefront_slack, w.seg_start[t + 1] - 1);
        if (it == secured.end()) secured.emplace_back(t, until);
        else it->second = until;
        // Several needs of one row on one segment: keep the last, farthest wait.
        if (!w.waits.empty() && static_cast<int>(w.waits.size()) > w.wait_start.back() && w.waits.back().at == p &&
            w.waits.back().seg == t)
          w.waits.back().until = until;
        else
          w.waits.push_back({p, t, until});
      });
    }
  }
  w.wait_start.push_back(static_cast<int>(w.waits.size()));
  wavefront_finish(w);
}

// Waits until a segment's progress reaches target; spins briefly, then
// yields the core, so that a thread the system has put aside can finish.
void wavefront_wait(const WavefrontProgress& progress, std::uint64_t target);

// True when the sweep of w runs in parallel on the threads in force.
inline bool wavefront_parallel(const Wavefront& w) {
  return w.n >= wavefront_min_rows && w.gain >= wavefront_min_gain && w.nseg() > 1 && omp_get_max_threads() > 1;
}

// Runs row(i) for every row in the sweep order of w, in parallel when worth it.
template <class Row>
void wavefront_run(Wavefront& w, Row&& row) {
  const int n = w.n;
  if (!wavefront_parallel(w)) {
    if (w.forward) {
      for (int i = 1; i <= n; ++i) row(i);
    } else {
      for (int i = n; i >= 1; --i) row(i);
    }
    return;
  }
  const std::uint64_t tag = ++w.tag << 32;
  w.next_seg.store(0, std::memory_order_relaxed);
  const int nseg = w.nseg();
#pragma omp parallel
  {
    for (;;) {
      const int s = w.next_seg.fetch_add(1, std::memory_order_relaxed);
      if (s >= nseg) break;
      int k = w.wait_start[s];
      const int kend = w.wait_start[s + 1];
      const int last = w.seg_start[s + 1] - 1;
      auto& mine = w.progress[s].value;
      for (int p = w.seg_start[s]; p <= last; ++p) {
        for (; k < kend && w.waits[k].at == p; ++k)
          wavefront_wait(w.progress[w.waits[k].seg], tag | static_cast<std::uint32_t>(w.waits[k].until));
        row(w.forward ? p : n + 1 - p);
        mine.store(tag | static_cast<std::uint32_t>(p), std::memory_order_release);
      }
    }
  }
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
