// Incomplete LU factorisations of the compressed-row copy and their application.
#include "solver/ilu.h"

#include <omp.h>

#include <algorithm>
#include <atomic>
#include <cmath>
#include <functional>
#include <mutex>
#include <utility>
#include <vector>

#include "SOLVER_DATA.h"
#include "solver/kernels.h"
#include "solver/wavefront.h"

void CSR_ROW_SORT(float* a, int* ind, int n, int keep) {
  if (keep < 1 || keep > n) return;
  int first = 1, last = n;
  for (;;) {
    int mid = first;
    const float key = std::fabs(a[first - 1]);
    for (int j = first + 1; j <= last; ++j) {
      if (std::fabs(a[j - 1]) > key) {
        ++mid;
        std::swap(a[mid - 1], a[j - 1]);
        std::swap(ind[mid - 1], ind[j - 1]);
      }
    }
    std::swap(a[mid - 1], a[first - 1]);
    std::swap(ind[mid - 1], ind[first - 1]);
    if (mid == keep) return;
    if (mid > keep) last = mid - 1;
    else first = mid + 1;
  }
}

namespace {

using SOLVER_DATA::ilu_entry;

// ---- Entry storage ----------------------------------------------------------
// A factorisation fills the blocks in order; a row never straddles two. A
// block is added only when the fill outgrows all earlier factorisations.

struct EntryCursor {
  ilu_entry* base = nullptr;  // block in use (none yet: nullptr)
  std::size_t size = 0;       // its entries
  std::size_t used = 0;       // entries of it taken
};

std::mutex block_mutex;
std::size_t next_block = 0;  // next block not yet handed out in this factorisation

// One cursor per thread of a parallel factorisation (the first also serves
// the serial rows).
std::vector<EntryCursor> cursors;

// Starts a factorisation: every block is free again.
void reset_storage(int threads) {
  next_block = 0;
  cursors.assign(static_cast<std::size_t>(std::max(threads, 1)), EntryCursor{});
}

// Space for one row of count entries. The threads of a parallel
// factorisation take whole blocks, one at a time; a block never moves once
// made, so its entries stay where the rows put them.
ilu_entry* take_entries(EntryCursor& cursor, int count) {
  using namespace SOLVER_DATA;
  const std::size_t need = static_cast<std::size_t>(count);
  if (cursor.base == nullptr || cursor.used + need > cursor.size) {
    std::lock_guard<std::mutex> lock(block_mutex);
    std::size_t b = next_block++;
    if (b >= ilu_blocks.size() || ilu_block_sizes[b] < need) {
      const std::size_t size = std::max(qel::solver::ilu_block_entries, need);
      ilu_blocks.insert(ilu_blocks.begin() + static_cast<std::ptrdiff_t>(std::min(b, ilu_blocks.size())),
                        std::unique_ptr<ilu_entry[]>(new ilu_entry[size]));  // left uninitialised
      ilu_block_sizes.insert(ilu_block_sizes.begin() + static_cast<std::ptrdiff_t>(std::min(b, ilu_block_sizes.size())),
                             size);
      b = std::min(b, ilu_blocks.size() - 1);
    }
    cursor.base = ilu_blocks[b].get();
    cursor.size = ilu_block_sizes[b];
    cursor.used = 0;
  }
  ilu_entry* p = cursor.base + cursor.used;
  cursor.used += need;
  return p;
}

// ---- Work of one row ----------------------------------------------------------
// Values are held by column place while a row is eliminated: the L candidates
// (places below the row, eliminated in ascending order) and the U part (the
// diagonal and the places above it, kept in the order they appeared).
struct RowWork {
  std::vector<float> wl, wu;       // values by place
  std::vector<char> in_l, in_u;    // place present in the L or U part
  std::vector<int> heap;           // L places still to eliminate (a min-heap)
  std::vector<int> ucols;          // U places but the diagonal, in order of appearance
  std::vector<float> lval, uval;   // kept multipliers (ascending place); U entries kept
  std::vector<int> lcol, ucol;

  void size_for(int n) {
    if (static_cast<int>(wl.size()) >= n + 1) return;
    wl.assign(static_cast<std::size_t>(n) + 1, 0.0f);
    wu.assign(static_cast<std::size_t>(n) + 1, 0.0f);
    in_l.assign(static_cast<std::size_t>(n) + 1, 0);
    in_u.assign(static_cast<std::size_t>(n) + 1, 0);
  }
};

// Work rows of the threads (the first also serves the serial rows).
std::vector<RowWork> row_work;

// The state of the column exchanges while factorising: places equal cells
// until the first exchange.
struct Places {
  int* cellof;
  int* placeof;
  bool exchanged;
  int place(int cell) const { return exchanged ? placeof[cell] : cell; }
  int cell(int place) const { return exchanged ? cellof[place] : place; }
};

enum class RowResult { done, exchange, abandoned };

// Row need: the factors of row r are about to be read.
inline bool all_rows_done(int) { return true; }

// Factorises row i of the compressed-row copy into ilu_diag(i), ilu_row(i),
// ilu_nlow(i), ilu_nupp(i). Every value takes exactly the operations of the
// textbook ILUTP row, in the same order. Before the row reads the factors of
// an earlier row r it calls need(r), which returns once they are there, or
// false when they will not come (the row is then abandoned). A row that
// would exchange columns when may_exchange is false stores nothing and
// returns exchange. Either way w is left clean for the next row.
template <class Need>
RowResult factor_row(int i, RowWork& w, Places& pl, EntryCursor& cursor, bool may_exchange, Need&& need) {
  using namespace SOLVER_DATA;
  const float droptol = ilu_droptol;
  const int fill = ilu_fill;

  // Unpack: the row's entries by place; the diagonal is always present.
  w.heap.clear();
  w.ucols.clear();
  w.wu[i] = 0.0f;
  w.in_u[i] = 1;
  float sum = 0.0f;
  const int row_lo = csr_row(i), row_hi = csr_row(i + 1) - 1;
  for (int pos = row_lo; pos <= row_hi; ++pos) {
    const float t = csr_val(pos);
    sum += std::fabs(t);
    const int k = pl.place(csr_col(pos));
    if (k < i) {
      w.wl[k] = t;
      w.in_l[k] = 1;
      w.heap.push_back(k);
    } else if (k == i) {
      w.wu[i] = t;
    } else {
      w.wu[k] = t;
      w.in_u[k] = 1;
      w.ucols.push_back(k);
    }
  }
  const float scale = sum / static_cast<float>(row_hi - row_lo + 1);  // mean magnitude of the row
  std::make_heap(w.heap.begin(), w.heap.end(), std::greater<int>());

  // Eliminate with the rows above, in ascending order of place; fill-in below
  // the diagonal joins the candidates, fill-in above it the U part.
  w.lval.clear();
  w.lcol.clear();
  while (!w.heap.empty()) {
    std::pop_heap(w.heap.begin(), w.heap.end(), std::greater<int>());
    const int r = w.heap.back();
    w.heap.pop_back();
    w.in_l[r] = 0;
    if (!need(r)) {
      for (const int k : w.heap) w.in_l[k] = 0;
      for (const int j : w.ucols) w.in_u[j] = 0;
      w.in_u[i] = 0;
      return RowResult::abandoned;
    }
    const float f = w.wl[r] * ilu_diag(r);  // multiplier: entry times inverse pivot of row r
    if (std::fabs(f) <= droptol) continue;
    const ilu_entry* u = ilu_row(r) + ilu_nlow(r);
    const int nu = ilu_nupp(r);
    for (int q = 0; q < nu; ++q) {
      const float s = f * u[q].val;
      const int j = pl.place(u[q].col);
      if (j >= i) {
        if (w.in_u[j]) {
          w.wu[j] -= s;
        } else {
          w.in_u[j] = 1;
          w.wu[j] = -s;
          w.ucols.push_back(j);
        }
      } else if (w.in_l[j]) {
        w.wl[j] -= s;
      } else {
        w.in_l[j] = 1;
        w.wl[j] = -s;
        w.heap.push_back(j);
        std::push_heap(w.heap.begin(), w.heap.end(), std::greater<int>());
      }
    }
    w.lval.push_back(f);
    w.lcol.push_back(r);
  }

  // The largest multipliers of L.
  const int nm = static_cast<int>(w.lval.size());
  const int keep_l = std::min(nm, fill);
  CSR_ROW_SORT(w.lval.data(), w.lcol.data(), nm, keep_l);

  // Drop the small entries of U and keep the largest.
  w.uval.clear();
  w.ucol.clear();
  for (const int j : w.ucols) {
    w.in_u[j] = 0;
    if (std::fabs(w.wu[j]) > droptol * scale) {
      w.uval.push_back(w.wu[j]);
      w.ucol.push_back(j);
    }
  }
  w.in_u[i] = 0;
  const int c = static_cast<int>(w.uval.size());
  const int keep = std::min(c + 1, fill);  // the diagonal counts
  if (c > 0) CSR_ROW_SORT(w.uval.data(), w.ucol.data(), c, keep);

  // Column exchange when an entry of U dominates the diagonal.
  float diag = w.wu[i];
  int kbest = -1;
  float vbest = std::fabs(diag);
  const float vdiag = vbest;
  for (int k = 0; k < keep - 1; ++k) {
    const float a = std::fabs(w.uval[k]);
    if (a > vbest && a * ilu_permtol > vdiag) {
      kbest = k;
      vbest = a;
    }
  }
  if (kbest >= 0 && !may_exchange) return RowResult::exchange;
  if (kbest >= 0) {
    std::swap(diag, w.uval[kbest]);
    const int j = w.ucol[kbest];
    if (!pl.exchanged) {
      for (int k = 1; k <= csr_row.size() - 1; ++k) pl.cellof[k] = pl.placeof[k] = k;
      pl.exchanged = true;
    }
    std::swap(pl.cellof[i], pl.cellof[j]);
    pl.placeof[pl.cellof[i]] = i;
    pl.placeof[pl.cellof[j]] = j;
  }

  // Store the row; columns as cell numbers until the end (later exchanges still move places).
  ilu_entry* out = take_entries(cursor, keep_l + keep - 1);
  for (int k = 0; k < keep_l; ++k) out[k] = {w.lval[k], pl.cell(w.lcol[k])};
  for (int k = 0; k < keep - 1; ++k) out[keep_l + k] = {w.uval[k], pl.cell(w.ucol[k])};
  ilu_row(i) = out;
  ilu_nlow(i) = keep_l;
  ilu_nupp(i) = keep - 1;

  // Inverse pivot. A zero pivot becomes a small share of the row's mean
  // magnitude; a row of zeros (no magnitude at all) gets the unit pivot so
  // that the factors stay finite.
  if (diag == 0.0f) diag = (droptol + 0.0001f) * scale;
  if (diag == 0.0f) diag = 1.0f;
  ilu_diag(i) = 1.0f / diag;
  return RowResult::done;
}

// ---- Rows in parallel ---------------------------------------------------------
// Row i reads the factors of the rows it eliminates with, and those are
// known only as the elimination finds its fill. So the rows are cut into
// bands of consecutive rows (ending, where the pattern allows, where a chain
// of rows each reading the row before it ends: a grid row on a Cartesian
// grid), the threads take bands in order and do the rows of a band in order,
// and a row waits for each earlier row of another band as it comes to need
// it. Every row then reads exactly the factors the serial loop shows it, so
// the factors are the serial ones to the last bit.
//
// A column exchange moves the places of every later row. A row of a parallel
// pass that would exchange stops the pass: the rows before it are done, those
// after it are dropped (they may have read the places as they were), the row
// makes its exchange on one thread, and a new pass starts after it.

std::vector<int> band_of;  // (n+1) band of each row
constexpr int factor_publish_rows = 16;

void cut_factor_bands(int n) {
  using namespace SOLVER_DATA;
  auto& w = qel::solver::ilu_factor;
  w.forward = true;
  w.n = n;
  w.stale = false;
  w.unit_of.resize(static_cast<std::size_t>(n) + 1);
  for (int p = 1; p <= n; ++p) {
    bool chained = false;
    for (int pos = csr_row(p); pos < csr_row(p + 1); ++pos) chained = chained || csr_col(pos) == p - 1;
    w.unit_of[p] = chained ? 0 : 1;
  }
  qel::solver::wavefront_cut_bands(w, qel::solver::ilu_factor_min_band);
  const int nband = w.nband();
  band_of.resize(static_cast<std::size_t>(n) + 1);
  for (int b = 0; b < nband; ++b)
    for (int p = w.band_start[b]; p < w.band_start[b + 1]; ++p) band_of[p] = b;
  w.order.clear();
  w.waits.clear();
  w.wait_start.assign(static_cast<std::size_t>(nband) + 1, 0);
  qel::solver::wavefront_finish(w);
}

// Lowers stop to row (if below) and wakes every sleeping thread.
void stop_pass(std::atomic<int>& stop, int row) {
  auto& w = qel::solver::ilu_factor;
  int s = stop.load();
  while (row < s && !stop.compare_exchange_weak(s, row)) {
  }
  std::atomic_thread_fence(std::memory_order_seq_cst);
  for (int b = 0; b < w.nband(); ++b)
    if (w.progress[b].sleepers.load(std::memory_order_relaxed) != 0) qel::solver::wavefront_wake(w.progress[b]);
}

// Factorises rows start..n in parallel with the places as they stand;
// returns the first row that would exchange columns (not factorised), or n+1.
int factor_rows_parallel(int start, int n, Places& pl) {
  auto& w = qel::solver::ilu_factor;
  const std::uint64_t tag = ++w.tag << 32;
  const int nband = w.nband();
  std::atomic<int> stop{n + 1};
  w.next_band.store(band_of[start], std::memory_order_relaxed);
#pragma omp parallel
  {
    const int t = omp_get_thread_num();
    RowWork& work = row_work[t];
    work.size_for(n);
    EntryCursor& cursor = cursors[t];
    bool go_on = true;
    while (go_on) {
      const int b = w.next_band.fetch_add(1, std::memory_order_relaxed);
      if (b >= nband) break;
      const int lo = w.band_start[b], hi = w.band_start[b + 1] - 1;
      auto& mine = w.progress[b];
      // The progress of another band seen last: rows it covers need no look
      // at that band's progress word, which its thread keeps writing.
      int seen_band = -1;
      std::uint32_t seen = 0;
      auto need = [&](int r) {
        if (r < start) return true;  // done before this pass
        const int c = band_of[r];
        if (c == b) return true;  // done by this thread
        const auto wanted = static_cast<std::uint32_t>(r - w.band_start[c] + 1);
        if (c == seen_band && wanted <= seen) return true;
        if (!qel::solver::wavefront_wait(w.progress[c], tag | wanted, &stop, r)) return false;
        seen_band = c;
        seen = static_cast<std::uint32_t>(w.progress[c].value.load(std::memory_order_acquire));
        return true;
      };
      int done = std::max(lo, start) - lo;  // rows of the band done (positions)
      for (int i = std::max(lo, start); i <= hi; ++i) {
        if (i > stop.load(std::memory_order_relaxed)) {
          go_on = false;
          break;
        }
        const RowResult res = factor_row(i, work, pl, cursor, false, need);
        if (res == RowResult::done) {
          done = i - lo + 1;
          // Published every factor_publish_rows rows and at the band's end:
          // each publication moves a cache line between cores.
          if (done % factor_publish_rows == 0 || i == hi)
            qel::solver::wavefront_publish(mine, tag | static_cast<std::uint32_t>(done), i == hi);
          continue;
        }
        if (res == RowResult::exchange) stop_pass(stop, i);
        go_on = false;
        break;
      }
      if (!go_on) {
        // No further publication comes from this band: publish what it did
        // and wake whoever sleeps on it.
        mine.value.store(tag | static_cast<std::uint32_t>(done), std::memory_order_release);
        std::atomic_thread_fence(std::memory_order_seq_cst);
        if (mine.sleepers.load(std::memory_order_relaxed) != 0) qel::solver::wavefront_wake(mine);
      }
    }
  }
  return stop.load();
}

// Schedules of the two substitutions with the factors just built, made when
// a substitution first runs in parallel.
void build_substitution_schedules(int n) {
  using namespace SOLVER_DATA;
  qel::solver::wavefront_invalidate(qel::solver::ilu_forward, true, n, [n] {
    qel::solver::wavefront_build(qel::solver::ilu_forward, true, n, [](int i, auto&& f) {
      const ilu_entry* e = ilu_row(i);
      for (int q = 0, m = ilu_nlow(i); q < m; ++q) f(e[q].col);
    });
  });
  qel::solver::wavefront_invalidate(qel::solver::ilu_backward, false, n, [n] {
    qel::solver::wavefront_build(qel::solver::ilu_backward, false, n, [](int i, auto&& f) {
      const ilu_entry* e = ilu_row(i) + ilu_nlow(i);
      for (int q = 0, m = ilu_nupp(i); q < m; ++q) f(e[q].col);
    });
  });
}

// Arrays of the factors for a system of order n (a no-op when they fit).
void size_factor_arrays(int n) {
  using namespace SOLVER_DATA;
  if (ilu_diag.size() == n && ilu_diag.allocated()) return;
  ilu_diag.allocate(n);
  ilu_row.allocate(n);
  ilu_nlow.allocate(n);
  ilu_nupp.allocate(n);
  ilu_cellof.allocate(n);
  ilu_placeof.allocate(n);
  ilu_perm_work.allocate(n);
}

}  // namespace

void ILUTP(int n, int& ierr) {
  using namespace SOLVER_DATA;
  ++qel::solver::ilu_factorisations;
  size_factor_arrays(n);
  const int threads = omp_get_max_threads();
  reset_storage(threads);
  if (static_cast<int>(row_work.size()) < threads) row_work.resize(static_cast<std::size_t>(threads));
  row_work[0].size_for(n);
  Places pl{ilu_cellof.data() - 1, ilu_placeof.data() - 1, false};

  auto& fw = qel::solver::ilu_factor;
  if (fw.n != n || !fw.rebuild) qel::solver::wavefront_invalidate(fw, true, n, [n] { cut_factor_bands(n); });
  bool parallel = n > 0 && qel::solver::wavefront_choose_parallel(fw);
  if (parallel && fw.stale) {
    fw.rebuild();
    parallel = qel::solver::wavefront_may_run_parallel(fw);
  }
  const double t0 = omp_get_wtime();
  int next = 1;
  if (parallel) {
    // Each exchange costs a new pass; a system that exchanges often is left
    // to the serial loop.
    for (int pass = 0; next <= n && pass < qel::solver::ilu_parallel_passes; ++pass) {
      next = factor_rows_parallel(next, n, pl);
      if (next <= n) factor_row(next++, row_work[0], pl, cursors[0], true, all_rows_done);
    }
  }
  for (; next <= n; ++next) factor_row(next, row_work[0], pl, cursors[0], true, all_rows_done);
  qel::solver::wavefront_record(fw, parallel, omp_get_wtime() - t0);

  // Columns of the factors to their final places. The compressed-row copy
  // keeps its cell numbering: the next factorisation starts afresh from it.
  if (pl.exchanged) {
#pragma omp parallel for schedule(static) if (n > qel::solver::parallel_min)
    for (int i = 1; i <= n; ++i) {
      ilu_entry* e = ilu_row(i);
      for (int q = 0, m = ilu_nlow(i) + ilu_nupp(i); q < m; ++q) e[q].col = pl.placeof[e[q].col];
    }
  }
  ilu_permuted = pl.exchanged;
  build_substitution_schedules(n);
  ilu_from_csr = true;
  ilu_made_fill = ilu_fill;
  ilu_made_droptol = ilu_droptol;
  ilu_made_permtol = ilu_permtol;
  ilu_made_pattern = csr_pattern;
  ierr = 0;
}

void qel::solver::ilu_pattern_changed() { ilu_factor.rebuild = nullptr; }

void CSR_SUBSTITUTE(int n, const float* y, float* x) {
  const float* y1 = y - 1;  // 1-based views
  qel::solver::ilu_apply(x - 1, [&](int i) { return y1[i]; }, [](int, float) {});
}

void ILU0(int n) {
  using namespace SOLVER_DATA;
  ++qel::solver::ilu_factorisations;
  size_factor_arrays(n);
  reset_storage(1);
  EntryCursor& cursor = cursors[0];
  // The pattern of the matrix: row i's lower entries, then its upper ones.
  std::vector<int> slot(static_cast<std::size_t>(n) + 1, -1);  // place of column j in row i, -1 none
  for (int i = 1; i <= n; ++i) {
    const int nl = csr_nlow(i), nu = csr_nupp(i);
    ilu_entry* e = take_entries(cursor, nl + nu);
    int k = 0;
    for (int pos = csr_row(i); pos < csr_row(i + 1); ++pos) {
      const int j = csr_col(pos);
      if (j == i) {
        ilu_diag(i) = csr_val(pos);
      } else {
        e[k] = {csr_val(pos), j};
        slot[j] = k;
        ++k;
      }
    }
    ilu_row(i) = e;
    ilu_nlow(i) = nl;
    ilu_nupp(i) = nu;
    slot[i] = -2;  // the diagonal
    for (int m = 0; m < nl; ++m) {
      const int r = e[m].col;
      e[m].val = e[m].val * ilu_diag(r);
      const ilu_entry* u = ilu_row(r) + ilu_nlow(r);
      for (int q = 0; q < ilu_nupp(r); ++q) {
        const int h = slot[u[q].col];
        if (h == -2) ilu_diag(i) -= e[m].val * u[q].val;
        else if (h >= 0) e[h].val -= e[m].val * u[q].val;
      }
    }
    ilu_diag(i) = 1.0f / ilu_diag(i);
    slot[i] = -1;
    for (int q = 0; q < nl + nu; ++q) slot[e[q].col] = -1;
  }
  ilu_permuted = false;
  ilu_from_csr = false;
  build_substitution_schedules(n);
}
