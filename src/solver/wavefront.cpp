// Wavefront schedules: the parallelism estimate, the wait, and the
// schedules of the sweeps over the cell connectivity.
#include "solver/wavefront.h"

#include <linux/futex.h>
#include <sys/syscall.h>
#include <unistd.h>

#include <climits>
#include <ctime>

#include <algorithm>
#if defined(__x86_64__) || defined(__i386__)
#include <immintrin.h>
#endif

#include "GRID_DATA.h"

namespace qel::solver {

WavefrontScratch& wavefront_scratch() {
  static thread_local WavefrontScratch scratch;
  return scratch;
}

void wavefront_finish(Wavefront& w) {
  const int nband = w.nband();
  if (w.timed_n != w.n) {  // a sweep of another size is timed afresh
    w.choice.forget();
    w.timed_n = w.n;
  }
  if (w.progress_size < nband) {
    w.progress = std::make_unique<WavefrontProgress[]>(static_cast<std::size_t>(nband));
    w.progress_size = nband;
    w.tag = 0;
  }
  // Publication points: a band publishes its progress only where a wait of
  // another band asks for it, and at its end. A publication is a store to a
  // line other cores read, which costs far more than a row of a sparse sweep.
  w.publish_start.assign(static_cast<std::size_t>(nband) + 1, 0);
  for (const WavefrontWait& wt : w.waits) ++w.publish_start[wt.band + 1];
  for (int b = 0; b < nband; ++b) w.publish_start[b + 1] += w.publish_start[b] + 1;  // + the band's end
  w.publish_at.resize(static_cast<std::size_t>(w.publish_start[nband]));
  {
    std::vector<int>& fill = w.count;
    fill.assign(w.publish_start.begin(), w.publish_start.end());
    for (const WavefrontWait& wt : w.waits) w.publish_at[fill[wt.band]++] = wt.until;
    for (int b = 0; b < nband; ++b) {
      w.publish_at[fill[b]++] = w.band_start[b + 1] - w.band_start[b] - 1;
      auto first = w.publish_at.begin() + w.publish_start[b], last = w.publish_at.begin() + w.publish_start[b + 1];
      std::sort(first, last);
      // Repeats are dropped; the freed places at the band's end repeat its last position.
      auto end = std::unique(first, last);
      std::fill(end, last, w.band_start[b + 1] - w.band_start[b] - 1);
    }
  }
  // Critical path: each band starts as soon as its waits allow, if every row
  // took the same time and threads were unlimited.
  auto& start = w.start;
  start.assign(static_cast<std::size_t>(nband), 0.0);
  double path = 0.0;
  for (int b = 0; b < nband; ++b) {
    double t0 = 0.0;
    for (int k = w.wait_start[b]; k < w.wait_start[b + 1]; ++k) {
      const WavefrontWait& wt = w.waits[k];
      t0 = std::max(t0, start[wt.band] + (wt.until + 1) - wt.at);
    }
    start[b] = t0;
    path = std::max(path, t0 + (w.band_start[b + 1] - w.band_start[b]));
  }
  w.gain = path > 0.0 ? w.n / path : 1.0;
}

void wavefront_swap(Wavefront& a, Wavefront& b) {
  using std::swap;
  swap(a.forward, b.forward);
  swap(a.n, b.n);
  swap(a.band_start, b.band_start);
  swap(a.order, b.order);
  swap(a.wait_start, b.wait_start);
  swap(a.waits, b.waits);
  swap(a.publish_start, b.publish_start);
  swap(a.publish_at, b.publish_at);
  swap(a.progress, b.progress);
  swap(a.progress_size, b.progress_size);
  swap(a.gain, b.gain);
  swap(a.stale, b.stale);
  swap(a.rebuild, b.rebuild);
  swap(a.choice, b.choice);
  swap(a.timed_n, b.timed_n);
  swap(a.tag, b.tag);
  const int next = a.next_band.load(std::memory_order_relaxed);
  a.next_band.store(b.next_band.load(std::memory_order_relaxed), std::memory_order_relaxed);
  b.next_band.store(next, std::memory_order_relaxed);
  swap(a.unit_of, b.unit_of);
  swap(a.band_of, b.band_of);
  swap(a.pos, b.pos);
  swap(a.count, b.count);
  swap(a.start, b.start);
}

// Bands of about `size` rows (at least min_band), each ending, where one comes soon enough,
// just before the start of a chain: a band that starts inside a chain
// could only follow the chain's earlier part at its end.
void wavefront_cut_bands(Wavefront& w, int min_band) {
  const int n = w.n;
  const auto& chain_start = w.unit_of;
  const int size = std::max(min_band, (n + wavefront_max_bands - 1) / wavefront_max_bands);
  w.band_start.clear();
  for (int p = 1; p <= n;) {
    w.band_start.push_back(p);
    int end = std::min(n + 1, p + size);
    for (int q = end; q <= n + 1 && q < end + 4 * size; ++q)
      if (q == n + 1 || chain_start[q]) {
        end = q;
        break;
      }
    p = end;
  }
  w.band_start.push_back(n + 1);
}

// Serial when the sweep is short, offers little parallelism or runs on one
// thread; a schedule not built yet may go parallel (it is built first).
bool wavefront_may_run_parallel(const Wavefront& w) {
  if (w.n < wavefront_min_rows || w.gain < wavefront_min_gain || omp_get_max_threads() < 2) return false;
  return w.stale || w.nband() >= 2;
}

bool wavefront_choose_parallel(Wavefront& w) {
  if (!wavefront_may_run_parallel(w)) return false;
  if (wavefront_always_parallel) return true;
  return w.choice.choose(omp_get_max_threads()) > 1;
}

void wavefront_record(Wavefront& w, bool parallel, double seconds) {
  w.choice.record(parallel ? omp_get_max_threads() : 1, seconds);
}

// Waiting: wavefront_spin_pauses pauses (a few hundred microseconds) of
// spinning, then sleep on the band's wake word. A sleeper first counts itself in and states the progress it waits
// for, then looks at the progress once more; a publisher stores the progress,
// then looks at the count and the progress wanted. With the fence of a band's
// last publication one of the two sees the other, so no sleeper is missed at
// the end of a band; within a band the publication it waits for wakes it. The
// sleep is also bounded (two milliseconds), as a safeguard. A wait that may be
// called off looks at its stop now and then while it spins, and before every
// sleep.
bool wavefront_wait(WavefrontProgress& progress, std::uint64_t target, const std::atomic<int>* stop_row, int row) {
  auto stopped = [&] { return stop_row != nullptr && stop_row->load(std::memory_order_acquire) <= row; };
  for (int spins = 0; spins < wavefront_spin_pauses; ++spins) {
    if (progress.value.load(std::memory_order_acquire) >= target) return true;
    if ((spins & 63) == 0 && stopped()) return false;
#if defined(__x86_64__) || defined(__i386__)
    _mm_pause();
#endif
  }
  progress.sleepers.fetch_add(1, std::memory_order_seq_cst);
  bool reached = true;
  for (;;) {
    // Ask to be woken at target (the least of the sleepers' targets stands).
    // A value left from an earlier run (an older tag) does not stand.
    std::uint64_t w = progress.wanted.load(std::memory_order_relaxed);
    while ((w > target || (w >> 32) < (target >> 32)) &&
           !progress.wanted.compare_exchange_weak(w, target, std::memory_order_seq_cst)) {
    }
    const int word = progress.wake_count.load(std::memory_order_acquire);
    if (progress.value.load(std::memory_order_seq_cst) >= target) break;
    // A stop is stored before its wake: seen here, or the wake comes after
    // the word was read and the sleep returns at once.
    if (stopped()) {
      reached = false;
      break;
    }
    const timespec limit{0, 2000000};
    syscall(SYS_futex, reinterpret_cast<int*>(&progress.wake_count), FUTEX_WAIT_PRIVATE, word, &limit, nullptr, 0);
  }
  progress.sleepers.fetch_sub(1, std::memory_order_relaxed);
  return reached;
}

void wavefront_wake(WavefrontProgress& progress) {
  // Every sleeper wakes; those that need more ask again.
  progress.wanted.store(UINT64_MAX, std::memory_order_relaxed);
  progress.wake_count.fetch_add(1, std::memory_order_release);
  syscall(SYS_futex, reinterpret_cast<int*>(&progress.wake_count), FUTEX_WAKE_PRIVATE, INT_MAX, nullptr, nullptr, 0);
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
