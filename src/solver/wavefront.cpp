// Wavefront schedules: progress storage, the parallelism estimate, the wait.
#include "solver/wavefront.h"

#include "GRID_DATA.h"

#include <sched.h>
#if defined(__x86_64__) || defined(__i386__)
#include <immintrin.h>
#endif

namespace qel::solver {

void wavefront_finish(Wavefront& w) {
  const int nseg = w.nseg();
  if (w.progress_size < nseg) {
    w.progress = std::make_unique<WavefrontProgress[]>(static_cast<std::size_t>(nseg));
    w.progress_size = nseg;
    w.tag = 0;
  }
  // Critical path: each segment starts as soon as its waits allow, if every
  // row took the same time and threads were unlimited.
  auto& start = w.start;
  start.assign(static_cast<std::size_t>(nseg), 0.0);
  double path = 0.0;
  for (int s = 0; s < nseg; ++s) {
    double t0 = 0.0;
    for (int k = w.wait_start[s]; k < w.wait_start[s + 1]; ++k) {
      const WavefrontWait& wt = w.waits[k];
      const double ready = start[wt.seg] + (wt.until - w.seg_start[wt.seg] + 1) - (wt.at - w.seg_start[s]);
      t0 = std::max(t0, ready);
    }
    start[s] = t0;
    path = std::max(path, t0 + (w.seg_start[s + 1] - w.seg_start[s]));
  }
  w.gain = path > 0.0 ? w.n / path : 1.0;
}

void wavefront_wait(const WavefrontProgress& progress, std::uint64_t target) {
  int spins = 0;
  while (progress.value.load(std::memory_order_acquire) < target) {
    if (++spins < 4000) {
#if defined(__x86_64__) || defined(__i386__)
      _mm_pause();
#endif
    } else {
      sched_yield();
    }
  }
}

namespace {

// Active neighbours of every active cell, both face lists merged, ascending.
std::vector<int> adj_start, adj;
int built_ncells = -1, built_ncellsd = -1;

}  // namespace

void build_grid_wavefronts() {
  using GRID_DATA::cell2cell;
  using GRID_DATA::ncface;
  const int n = GRID_DATA::ncells;
  std::vector<int> count(static_cast<std::size_t>(n) + 2, 0);
  auto each_face = [&](auto&& f) {
    for (int i = 1; i <= n; ++i)
      for (int k = 1; k <= ncface(i); ++k) {
        const int nb = cell2cell(k, i);
        if (nb >= 1 && nb <= n && nb != i) f(i, nb);
      }
  };
  each_face([&](int i, int nb) {
    ++count[i];
    ++count[nb];
  });
  adj_start.assign(static_cast<std::size_t>(n) + 2, 0);
  for (int i = 1; i <= n; ++i) adj_start[i + 1] = adj_start[i] + count[i];
  adj.assign(static_cast<std::size_t>(adj_start[n + 1]), 0);
  std::vector<int> fill(adj_start.begin(), adj_start.end());
  each_face([&](int i, int nb) {
    adj[fill[i]++] = nb;
    adj[fill[nb]++] = i;
  });
  for (int i = 1; i <= n; ++i) {
    auto first = adj.begin() + adj_start[i], last = adj.begin() + adj_start[i + 1];
    std::sort(first, last);
    // Duplicates (a face named from both sides) are left in: reading a row twice is harmless.
  }
  wavefront_build(grid_forward, true, n, [&](int i, auto&& f) {
    for (int q = adj_start[i]; q < adj_start[i + 1] && adj[q] < i; ++q) f(adj[q]);
  });
  wavefront_build(grid_backward, false, n, [&](int i, auto&& f) {
    for (int q = adj_start[i + 1] - 1; q >= adj_start[i] && adj[q] > i; --q) f(adj[q]);
  });
  built_ncells = n;
  built_ncellsd = GRID_DATA::ncellsd;
}

void ensure_grid_wavefronts() {
  if (built_ncells != GRID_DATA::ncells || built_ncellsd != GRID_DATA::ncellsd) build_grid_wavefronts();
}

}  // namespace qel::solver
