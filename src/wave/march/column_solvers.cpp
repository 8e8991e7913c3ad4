// column_solvers.cpp - solvers of the column system.
//
// All three start from the diagonal estimate rhs / acf(1) and iterate to a
// relative change below tol (1e-6 on grids of 0.5 m or finer, else 1e-3).
// A solve that does not reach it within its limit, or that yields a value
// that is not finite, leaves wcol at the incoming action and raises iflag,
// and the column solution then limits the row sums.
//
// GSR sweeps fixed blocks of gsr_block_rows rows in Gauss-Seidel order; a
// block reads the values of the other blocks as the previous sweep left them.
// The partition does not depend on the thread count, the sweep error is a
// maximum, so the blocks may run on any number of threads with the same
// result bit for bit. How many threads a solve's sweeps take is chosen by
// the times of the solves before it (gsr_choice).
#include "wave/march/column_solvers.h"

#include <omp.h>

#include <algorithm>
#include <cmath>

#include "WAVE_MODEL_DATA.h"
#include "base/text_format.h"
#include "wave/march/wave_column.h"

namespace W = WAVE_MODEL_DATA;

namespace {

struct Limits {
  float tol;
  int gs_sweeps, adi_iterations;
};

Limits limits() {
  if (W::dx0 <= 0.5f) return {1.0e-6f, 10000, 5000};
  return {0.001f, 1000, 500};
}

// The diagonal start; false when no value exceeds 1e-20 (nothing to iterate).
bool start(W::column_work_rec& w, int nunk, bool strict_positive, float& cmax) {
  bool any = false;
  cmax = 0.0f;
  for (int n = 1; n <= nunk; ++n) {
    const float a = w.acf(1, n);
    const bool usable = strict_positive ? a > 0.0001f : std::fabs(a) >= 0.0001f;
    const float x = usable ? w.rhs(n) / a : 0.0f;
    w.xsol(n) = x;
    cmax = std::max(cmax, std::fabs(x));
    any = any || x > 1.0e-20f;
  }
  return any;
}

bool finite(const W::column_work_rec& w, int nunk) {
  for (int n = 1; n <= nunk; ++n)
    if (!std::isfinite(w.xsol(n))) return false;
  return true;
}

// Values beyond 5000 are a blow-up: 0. The solution goes to wcol.
void finish(W::column_work_rec& w, int js, int nunk) {
  const int nb = W::ith2 - W::ith1 + 1;
  for (int n = 1; n <= nunk; ++n) {
    if (w.xsol(n) > 5000.0f) w.xsol(n) = 0.0f;
    const int k = (n - 1) / nb, m = W::ith1 + (n - 1) % nb;
    w.wcol(js + k, m) = w.xsol(n);
  }
}

void report(W::column_work_rec& w, const std::string& line) { w.messages.push_back(line); }

// The neighbour terms that can enter a Gauss-Seidel update (coefficient of
// at least 1e-4, a variable of the system other than itself), in slot order,
// marked by the sign of the variable when it lies outside the sweep block of
// the equation. Equations with a diagonal below 1e-4 are not updated. False
// at a structural fault (a diagonal slot not on its variable).
bool sweep_terms(W::column_work_rec& w, int nunk, int block) {
  bool ok = true;
  for (int n = 1; n <= nunk; ++n) {
    if (std::fabs(w.acf(1, n)) < 0.0001f) {
      w.gs_count(n) = -1;
      continue;
    }
    if (w.jcf(1, n) != n) ok = false;
    const int lo = (n - 1) / block * block + 1, hi = lo + block - 1;
    int count = 0;
    for (int slot = 2; slot <= 5; ++slot) {
      const float a = w.acf(slot, n);
      const int j = w.jcf(slot, n);
      if (std::fabs(a) < 0.0001f || j < 1 || j > nunk || j == n) continue;
      ++count;
      w.gs_a(count, n) = a;
      w.gs_j(count, n) = j >= lo && j <= hi ? j : -j;
    }
    w.gs_count(n) = count;
  }
  return ok;
}

// One Gauss-Seidel update of the variables lo..hi: neighbours inside the block
// as just updated, those outside as `outside` holds them (the previous sweep).
// A neighbour enters only with a positive value above 1e-18, and a partial
// sum beyond 100 starts again from 0.
void sweep_block(W::column_work_rec& w, int lo, int hi, const float* outside, float small, float& e) {
  float* x = w.xsol.data() - 1;
  const float* rhs = w.rhs.data() - 1;
  const float* terms = w.gs_a.data();
  const int* vars = w.gs_j.data();
  const int* counts = w.gs_count.data() - 1;
  for (int n = lo; n <= hi; ++n) {
    const int count = counts[n];
    if (count < 0) continue;
    const float* a = terms + 4 * (n - 1);
    const int* j = vars + 4 * (n - 1);
    float s = 0.0f;
    for (int t = 0; t < count; ++t) {
      const float v = j[t] > 0 ? x[j[t]] : outside[-j[t]];
      // Written without branches: a term that does not enter adds nothing.
      const bool enters = v > 1.0e-18f;
      s = enters && std::fabs(s) > 100.0f ? 0.0f : s;
      s += enters ? a[t] * v : 0.0f;
    }
    const float xnew = (rhs[n] - s) / w.acf(1, n);
    const float xold = x[n];
    x[n] = xnew;
    if (std::fabs(xold) >= small) e = std::max(e, std::fabs((xnew - xold) / xold));
  }
}

// A start that is not finite (a coefficient gone to NaN or Inf) is a failed solve.
bool failed_start(W::column_work_rec& w, int nunk, int i, const char* name, int& iflag) {
  if (finite(w, nunk)) return false;
  iflag = 2;
  report(w, qel::text::free_line({name, i, 0, 0.0f}));
  return true;
}

}  // namespace

void GSR(int i, int js, int je, int nunk, int& iflag) {
  (void)je;
  auto& w = qel::wave::work();
  const Limits lim = limits();
  float cmax;
  const bool iterate = start(w, nunk, false, cmax);
  if (failed_start(w, nunk, i, "GSR TYPE 2:", iflag)) return;
  if (!iterate) {
    finish(w, js, nunk);
    return;
  }
  const float small = cmax / 1000.0f;
  const int nb = W::ith2 - W::ith1 + 1;
  const int block = qel::wave::gsr_block_rows * nb;
  const int blocks = (nunk + block - 1) / block;
  if (!sweep_terms(w, nunk, block)) {
    // A structural fault ends the solve after its first sweep: nothing of it is kept.
    iflag = 1;
    report(w, qel::text::free_line({"GSR TYPE 1:", i}));
    return;
  }
  const float* outside = w.xold.data() - 1;
  // The team of the solve's sweeps, by the times of the solves before (per
  // unknown and sweep).
  const bool may_share = blocks > 1 && nunk >= qel::wave::gsr_parallel_unknowns && !omp_in_parallel();
  const int team = may_share ? qel::wave::gsr_choice.choose(omp_get_max_threads()) : 1;
  qel::wave::note_team(team);
  const double t0 = omp_get_wtime();
  float e = 100.0f;
  int sweeps = 0;
  while (e > lim.tol) {
    std::copy(w.xsol.data(), w.xsol.data() + nunk, w.xold.data());
    e = 0.0f;
#pragma omp parallel for schedule(static) reduction(max : e) num_threads(team) if (team > 1)
    for (int b = 0; b < blocks; ++b) {
      const int lo = b * block + 1, hi = std::min(nunk, (b + 1) * block);
      sweep_block(w, lo, hi, outside, small, e);
    }
    ++sweeps;
    if (sweeps == lim.gs_sweeps) break;
  }
  if (may_share) qel::wave::gsr_choice.record(team, omp_get_wtime() - t0, static_cast<double>(nunk) * sweeps);
  if (sweeps == lim.gs_sweeps || !finite(w, nunk)) {
    iflag = 2;
    report(w, qel::text::free_line({"GSR TYPE 2:", i, sweeps, e}));
    return;
  }
  finish(w, js, nunk);
}

void GSM_SOLVE(int i, int js, int je, int nunk, int& iflag) {
  (void)je;
  auto& w = qel::wave::work();
  const Limits lim = limits();
  float cmax;
  const bool iterate = start(w, nunk, false, cmax);
  if (failed_start(w, nunk, i, "GSM TYPE 2:", iflag)) return;
  if (!iterate) {
    finish(w, js, nunk);
    return;
  }
  if (!sweep_terms(w, nunk, nunk)) {
    iflag = 1;
    report(w, qel::text::free_line({"GSM TYPE 1:", i}));
    return;
  }
  const float small = cmax / 1000.0f;
  float e = 100.0f;
  int sweeps = 0;
  do {
    e = 0.0f;
    sweep_block(w, 1, nunk, w.xsol.data() - 1, small, e);
    ++sweeps;
    if (sweeps > lim.gs_sweeps) {
      iflag = 2;
      report(w, qel::text::free_line({"GSM TYPE 2:", i, sweeps, e}));
      return;
    }
  } while (e > lim.tol);
  if (!finite(w, nunk)) {
    iflag = 2;
    report(w, qel::text::free_line({"GSM TYPE 2:", i, sweeps, e}));
    return;
  }
  finish(w, js, nunk);
}

void ADI_SOLVE(int i, int js, int je, int nunk, int& iflag) {
  auto& w = qel::wave::work();
  const Limits lim = limits();
  float cmax;
  const bool iterate = start(w, nunk, true, cmax);
  if (failed_start(w, nunk, i, "ADI TYPE 2", iflag)) return;
  if (!iterate) {
    finish(w, js, nunk);
    return;
  }
  const int nb = W::ith2 - W::ith1 + 1, nr = je - js + 1;
  auto idx = [nb](int k, int t) { return k * nb + t + 1; };  // row k, bin t, both from 0
  // The coupling of slot 2 or 3 to a variable that is not the row below or
  // above (set by reflection) is taken explicitly.
  auto explicit_row = [&](int n, int slot, int normal) {
    const int j = w.jcf(slot, n);
    return j != 0 && j != normal;
  };
  auto value = [&](int j) { return j >= 1 && j <= nunk ? w.xsol(j) : 0.0f; };
  std::vector<float>& cp = w.thomas_c;
  std::vector<float>& dp = w.thomas_d;
  const int line = std::max(nb, nr);
  if (static_cast<int>(cp.size()) < line) {
    cp.resize(static_cast<std::size_t>(line));
    dp.resize(static_cast<std::size_t>(line));
  }
  float err = 0.0f;
  int it = 0;
  for (;;) {
    ++it;
    for (int n = 1; n <= nunk; ++n) w.xold(n) = w.xsol(n);
    // Along the bins of each row, the rows around at their current values.
    for (int k = 0; k < nr; ++k) {
      for (int t = 0; t < nb; ++t) {
        const int n = idx(k, t);
        const float b = w.acf(1, n), aw = -w.acf(4, n), ae = -w.acf(5, n);
        float rhs = w.rhs(n);
        for (int slot = 2; slot <= 3; ++slot) rhs += -w.acf(slot, n) * value(w.jcf(slot, n));
        const float pivot = b - (t > 0 ? aw * cp[t - 1] : 0.0f) + 1.0e-10f;
        cp[t] = ae / pivot;
        dp[t] = (rhs + (t > 0 ? aw * dp[t - 1] : 0.0f)) / pivot;
      }
      for (int t = nb - 1; t >= 0; --t) w.xsol(idx(k, t)) = dp[t] + (t < nb - 1 ? cp[t] * w.xsol(idx(k, t + 1)) : 0.0f);
    }
    // Along the rows of each bin, the bins around at their current values.
    err = 0.0f;
    for (int t = 0; t < nb; ++t) {
      for (int k = 0; k < nr; ++k) {
        const int n = idx(k, t);
        const bool below_explicit = explicit_row(n, 2, n - nb), above_explicit = explicit_row(n, 3, n + nb);
        const float b = w.acf(1, n);
        const float as = below_explicit || k == 0 ? 0.0f : -w.acf(2, n);
        const float an = above_explicit || k == nr - 1 ? 0.0f : -w.acf(3, n);
        float rhs = w.rhs(n) - w.acf(4, n) * value(w.jcf(4, n)) - w.acf(5, n) * value(w.jcf(5, n));
        if (below_explicit) rhs -= w.acf(2, n) * value(w.jcf(2, n));
        if (above_explicit) rhs -= w.acf(3, n) * value(w.jcf(3, n));
        const float pivot = b - (k > 0 ? as * cp[k - 1] : 0.0f) + 1.0e-10f;
        cp[k] = an / pivot;
        dp[k] = (rhs + (k > 0 ? as * dp[k - 1] : 0.0f)) / pivot;
      }
      for (int k = nr - 1; k >= 0; --k) {
        const int n = idx(k, t);
        float x = dp[k] + (k < nr - 1 ? cp[k] * w.xsol(idx(k + 1, t)) : 0.0f);
        if (std::fabs(x) > 5000.0f) x = 0.0f;
        w.xsol(n) = x;
      }
    }
    for (int n = 1; n <= nunk; ++n)
      err = std::max(err, std::fabs((w.xsol(n) - w.xold(n)) / (w.xold(n) + 1.0e-20f)));
    if (it == lim.adi_iterations || !finite(w, nunk)) {
      iflag = 2;
      report(w, qel::text::free_line({"ADI TYPE 2", i, it, err}));
      return;
    }
    if (err < lim.tol) break;
  }
  finish(w, js, nunk);
}
