// wave_column.cpp - the column solution.
//
// For every frequency the column splits into wet segments (rows between two
// closing cell codes); each segment's incoming energy becomes action
// (E / sigma of the previous column), spreads into the shadow of obstacles,
// is advanced by the column system and a solver, limited and smoothed across
// the rows, and turns back into energy (times sigma of this column).
//
// The frequencies are separate systems. Their row values (wave of each row's
// mean direction, breaking) do not depend on the frequency and are formed
// once per segment. The frequencies are solved in parallel unless one
// depends on another: a wind field read per cell changes the wind of the
// condition from row to row and call to call, and the nonlinear transfer
// reads the neighbouring frequencies as the serial order leaves them; then
// they run in order and the solver sweeps its blocks in parallel instead.
// Either way the results are the same bit for bit on any thread count.
#include "wave/march/wave_column.h"

#include <omp.h>

#include <algorithm>
#include <cmath>
#include <limits>
#include <new>
#include <stdexcept>
#include <vector>

#include "base/platform.h"
#include "wave/march/column_coef.h"
#include "wave/march/column_solvers.h"
#include "wave/march/column_sources.h"
#include "wave/march/wavenumbers.h"
#include "wave/wave_io.h"
#include "wave/wave_storage.h"

namespace W = WAVE_MODEL_DATA;

namespace {

using Segment = qel::wave::Segment;

// Cell codes of the column: codes above 7 take the code of the previous
// column where that is 1 or 2; the edge rows are closed (codes 2, 4, 5).
void settle_codes(int i) {
  const int nrow = W::nrow;
  auto& code = W::icode;
  if (i >= 2)
    for (int j = 1; j <= nrow; ++j)
      if (code(i, j) > 7 && (code(i - 1, j) == 2 || code(i - 1, j) == 1)) code(i, j) = code(i - 1, j);
  if (code(i, 1) == 1) code(i, 1) = 2;
  if (code(i, nrow) == 1) code(i, nrow) = 2;
  if (code(i, 1) == 0)
    for (int j = 2; j <= nrow; ++j)
      if (code(i, j) != 0) {
        code(i, j) = 4;
        break;
      }
  if (code(i, nrow) == 0)
    for (int j = nrow - 1; j >= 1; --j)
      if (code(i, j) != 0) {
        code(i, j) = 5;
        break;
      }
}

}  // namespace

namespace qel::wave {

// Wet segments: opened by a positive code, continued by codes 1 and 8 (dry
// rows are passed over), closed by any other positive code. A segment still
// open at the last row is not solved.
void find_segments(int i, std::vector<Segment>& segments) {
  segments.clear();
  int j = 1;
  const int nrow = W::nrow;
  while (j <= nrow) {
    while (j <= nrow && W::icode(i, j) <= 0) ++j;
    if (j > nrow) break;
    const int js = j;
    int je = 0;
    for (int r = js + 1; r <= nrow; ++r) {
      const int c = W::icode(i, r);
      if (c <= 0 || c == 1 || c == 8) continue;
      je = r;
      break;
    }
    if (je == 0) break;
    segments.push_back({js, je});
    j = je + 1;
  }
}

}  // namespace qel::wave

namespace {

// Spreading of action into the shadow of an obstacle beside the row (step 8).
void spread_shadow(W::column_work_rec& w, int i, const Segment& s) {
  const int m1 = W::ith1, m2 = W::ith2;
  const float half = 0.5f * static_cast<float>(W::iwindow == 2 ? W::ith2 : W::ndir);
  auto peak = [&](int j, int& p, float& wmax) {
    p = m1;
    wmax = 0.0f;
    for (int m = m1; m <= m2; ++m)
      if (w.wcol(j, m) > wmax) {
        wmax = w.wcol(j, m);
        p = m;
      }
  };
  for (int j = s.js; j <= s.je; ++j) {
    if (j == 1 || j == W::nrow || W::icode(i, j) != 1) continue;
    int p;
    float wmax;
    if (W::icode(i, j - 1) >= 6) {
      peak(j, p, wmax);
      if (p != m1) {
        const float x = static_cast<float>(p - 1);
        for (int m = m1; m <= p - 1; ++m)
          w.wcol(j, m) = std::max(w.wcol(j, m), (p - m) * wmax * 150.0f / ((2.0f * x + 1.0f) * x * (x + 1.0f)));
      }
      const float y = static_cast<float>(m2 - p + 1);
      for (int m = p; m <= m2; ++m)
        w.wcol(j, m) = std::max(w.wcol(j, m), (m - p + 1) * wmax * 100.0f / ((2.0f * y + 1.0f) * y * (y + 1.0f)) /
                                                  (std::fabs(p - half) + 1.0f));
    }
    if (W::icode(i, j + 1) >= 6) {
      peak(j, p, wmax);
      if (p != m2) {
        const float z = static_cast<float>(m2 - p);
        for (int m = p + 1; m <= m2; ++m)
          w.wcol(j, m) = std::max(w.wcol(j, m), (m - p) * wmax * 150.0f / ((2.0f * z + 1.0f) * z * (z + 1.0f)));
      }
      const float v = static_cast<float>(p - m1 + 1);
      for (int m = m1; m <= p; ++m)
        w.wcol(j, m) = std::max(w.wcol(j, m), (p - m + 1) * wmax * 100.0f / ((2.0f * v + 1.0f) * v * (v + 1.0f)) /
                                                  (std::fabs(p - half) + 1.0f));
    }
  }
}

// Steps 11 and 12: the limiter of the row sums and the smoothing across the rows.
void limit_and_smooth(W::column_work_rec& w, int i, const Segment& s, int iflag) {
  const int m1 = W::ith1, m2 = W::ith2;
  if (W::wspd >= 0.1f || iflag > 0)
    for (int j = s.js; j <= s.je; ++j) {
      if (w.wsum(j) < 1.0e-5f) continue;
      float sum = 0.0f;
      for (int m = m1; m <= m2; ++m) sum += w.wcol(j, m);
      const float r = sum / w.wsum(j);
      const float g = 1.0f + 0.5f * std::tanh(W::dep(i, j) / 5.0f);
      if (r > g) {
        for (int m = m1; m <= m2; ++m) w.wcol(j, m) = w.wsave(j, m) * g;
      } else if (r < 0.0f) {
        for (int m = m1; m <= m2; ++m) w.wcol(j, m) = w.wsave(j, m);
      }
    }
  for (int j = s.js; j <= s.je; ++j)
    for (int m = m1; m <= m2; ++m) w.wsave(j, m) = w.wcol(j, m);
  auto d = [i](int j) { return W::dep(i, j); };
  for (int j = s.js + 1; j <= s.je - 1; ++j)
    for (int m = m1; m <= m2; ++m)
      w.wcol(j, m) = (w.wsave(j - 1, m) * d(j - 1) + w.wsave(j, m) * (d(j) + 0.0001f) + w.wsave(j + 1, m) * d(j + 1)) /
                     (d(j - 1) + d(j) + 0.0001f + d(j + 1));
  if (s.je > s.js)
    for (int m = m1; m <= m2; ++m) {
      w.wcol(s.js, m) = (w.wsave(s.js, m) * d(s.js) + w.wsave(s.js + 1, m) * (d(s.js + 1) + 0.0001f)) /
                        (d(s.js) + d(s.js + 1) + 0.0001f);
      w.wcol(s.je, m) = (w.wsave(s.je, m) * d(s.je) + w.wsave(s.je - 1, m) * (d(s.je - 1) + 0.0001f)) /
                        (d(s.je) + d(s.je - 1) + 0.0001f);
    }
}

void solve_frequency(int i, int ilim, int f, const std::vector<Segment>& segments) {
  auto& w = qel::wave::work();
  const int m1 = W::ith1, m2 = W::ith2, nrow = W::nrow;
  w.messages.clear();
  // 1. Nothing evaluated yet.
  for (int j = 1; j <= nrow; ++j)
    for (int m = m1; m <= m2; ++m) {
      w.wcol(j, m) = 0.0f;
      w.sig(j, m) = -1.0f;
      w.sigp(j, m) = -1.0f;
    }
  for (std::size_t sn = 0; sn < segments.size(); ++sn) {
    const Segment& s = segments[sn];
    // 5, 6. Wave numbers; the incoming energy as action.
    COLUMN_WAVENUMBERS(i, s.js, s.je, f);
    for (int j = s.js; j <= s.je; ++j)
      for (int m = m1; m <= m2; ++m)
        w.wcol(j, m) = w.sigp(j, m) < 1.0e-10f ? 0.0001f : W::ecol(j, f, m) / w.sigp(j, m);
    // 7. The offshore column keeps only its first segment.
    if (i == 1) break;
    // 8. Spreading into shadows.
    if (W::ibackw != 1 && W::akap != 0.0f && i >= 2) spread_shadow(w, i, s);
    // 9. Save and sum.
    for (int j = s.js; j <= s.je; ++j) {
      float sum = 1.0e-6f;
      for (int m = m1; m <= m2; ++m) {
        w.wsave(j, m) = w.wcol(j, m);
        sum += w.wcol(j, m);
      }
      w.wsum(j) = sum;
    }
    // 10. Speeds, system, solution.
    qel::wave::corner_celerities(i, s.js, s.je, W::freq(f));
    int nunk = 0;
    WAVE_COEF(i, s.js, s.je, nunk, W::freq(f), W::dfreq(f), f, ilim);
    int iflag = 0;
    switch (W::isolv) {
      case 0: GSR(i, s.js, s.je, nunk, iflag); break;
      case 1: ADI_SOLVE(i, s.js, s.je, nunk, iflag); break;
      case 2: GSM_SOLVE(i, s.js, s.je, nunk, iflag); break;
      default: break;
    }
    // 11, 12.
    limit_and_smooth(w, i, s, iflag);
  }
  // 13. Back to energy of this column.
  for (int j = 1; j <= nrow; ++j) {
    float sum = 0.0f;
    for (int m = m1; m <= m2; ++m) {
      float e = w.sig(j, m) < 0.0f ? 0.0f : w.wcol(j, m) * w.sig(j, m);
      if (e < 0.0f) e = 0.0f;
      W::ecol(j, f, m) = e;
      sum += e;
    }
    w.rowsum(j) = sum;
  }
}

// The per-frequency row sums of the parallel frequencies, kept to be added in
// frequency order.
std::vector<float> frequency_rowsums;
std::vector<std::vector<std::string>> frequency_messages;

}  // namespace

namespace {

// The column work of every thread, for systems of up to n equations.
void size_column_work(int rows, int nd, int n) {
  for (auto& w : W::column_work) {
    if (w.wcol.allocated() && w.wcol.ubound(1) >= rows && w.wcol.ubound(2) >= nd) continue;
    for (auto* a : {&w.wcol, &w.sig, &w.sigp, &w.wsave}) a->allocate(1, rows, 1, nd);
    w.wsum.allocate(1, rows);
    w.rowsum.allocate(1, rows);
    w.acf.allocate(1, 5, 1, n);
    w.jcf.allocate(1, 5, 1, n);
    for (auto* a : {&w.rhs, &w.xsol, &w.xold}) a->allocate(1, n);
    w.gs_a.allocate(1, 4, 1, n);
    w.gs_j.allocate(1, 4, 1, n);
    w.gs_count.allocate(1, n);
    w.cnl.allocate(0, rows, 1, 2, 1, nd);
    w.cgnl.allocate(0, rows, 1, 2, 1, nd);
  }
}

}  // namespace

namespace qel::wave {

W::column_work_rec& work() { return W::column_work[static_cast<std::size_t>(omp_get_thread_num())]; }

void allocate_column_work() {
  const int threads = std::max(qel::thread_count(), omp_get_max_threads());
  const int rows = std::max(W::ni_in, W::nj_in);
  const int nd = W::ndir;
  // The equations of a column are counted in int: a system beyond that cannot be had.
  const long long unknowns = static_cast<long long>(rows) * nd;
  if (unknowns > std::numeric_limits<int>::max()) qel::wave::stop_spectral_storage_unavailable();
  const int n = static_cast<int>(unknowns);
  if (static_cast<int>(W::column_work.size()) < threads) W::column_work.resize(static_cast<std::size_t>(threads));
  try {
    size_column_work(rows, nd, n);
  } catch (const std::bad_alloc&) {
    qel::wave::stop_spectral_storage_unavailable();
  } catch (const std::length_error&) {
    qel::wave::stop_spectral_storage_unavailable();
  }
}

}  // namespace qel::wave

namespace qel::wave {

void set_bin_faces() {
  for (int m = W::ith1; m <= W::ith2; ++m) {
    const float lo = W::theta(m) - W::dtheta / 2.0f, hi = W::theta(m) + W::dtheta / 2.0f;
    W::bin_faces(1, m) = lo;
    W::bin_faces(2, m) = hi;
    W::bin_faces(3, m) = std::cos(lo);
    W::bin_faces(4, m) = std::sin(lo);
    W::bin_faces(5, m) = std::cos(hi);
    W::bin_faces(6, m) = std::sin(hi);
  }
}

}  // namespace qel::wave

void WAVE_COLUMN(int i, int ilim) {
  qel::wave::allocate_column_work();
  const int nrow = W::nrow, nf = W::nfreq;
  for (int j = 1; j <= nrow; ++j) W::etot(j) = 0.0f;
  qel::wave::set_bin_faces();

  // Steps 2 to 4 and the row values of every segment, the same for every frequency.
  settle_codes(i);
  static std::vector<Segment> segments;
  qel::wave::find_segments(i, segments);
  if (i >= 2)
    for (const auto& s : segments) {
      qel::wave::row_celerities(i, s.js, s.je);
      qel::wave::row_breaking(i, s.js, s.je);
    }

  const bool independent = W::wind_on <= 0 && W::nonln != 1;
  frequency_rowsums.resize(static_cast<std::size_t>(nf) * static_cast<std::size_t>(nrow));
  frequency_messages.resize(static_cast<std::size_t>(nf));
  auto keep = [&](int f) {
    auto& w = qel::wave::work();
    for (int j = 1; j <= nrow; ++j)
      frequency_rowsums[static_cast<std::size_t>(f - 1) * nrow + (j - 1)] = w.rowsum(j);
    frequency_messages[static_cast<std::size_t>(f - 1)] = w.messages;
  };
  // Small columns are not worth the threads; larger ones share their
  // frequencies among the team the times of the columns before chose.
  const long work = static_cast<long>(nrow) * (W::ith2 - W::ith1 + 1) * nf;
  const bool worth_threads = work >= qel::wave::column_share_min_work;
  if (independent) {
    const int team = worth_threads ? qel::wave::column_choice.choose(omp_get_max_threads()) : 1;
    qel::wave::note_team(team);
    const double t0 = omp_get_wtime();
#pragma omp parallel for schedule(dynamic, 1) num_threads(team) if (team > 1)
    for (int f = 1; f <= nf; ++f) {
      solve_frequency(i, ilim, f, segments);
      keep(f);
    }
    if (worth_threads) qel::wave::column_choice.record(team, omp_get_wtime() - t0, static_cast<double>(work));
  } else {
    for (int f = 1; f <= nf; ++f) {
      solve_frequency(i, ilim, f, segments);
      keep(f);
    }
  }
  for (int f = 1; f <= nf; ++f) {
    for (int j = 1; j <= nrow; ++j) W::etot(j) += frequency_rowsums[static_cast<std::size_t>(f - 1) * nrow + (j - 1)];
    for (const auto& line : frequency_messages[static_cast<std::size_t>(f - 1)]) qel::wave::screen(line);
  }
  if (i >= 2)
    for (const auto& s : segments) qel::wave::hold_seas_to_limit(i, s.js, s.je);
}
