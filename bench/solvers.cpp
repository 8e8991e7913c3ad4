// Benchmark of the Krylov solvers: a manufactured convection-diffusion
// system on a 1000 x 1000 Cartesian grid, solved by GMRES(3) with ILUTP and
// by BiCGStab with ILUTP, on one thread and on every core.
//
// For each it prints the throughput in cell-iterations per second (cells
// times GMRES Krylov steps, or cells times BiCGStab iterations) with the
// factorisation and without it, the bytes per cell and iteration the kernels
// must move (counted from the code, below), the bandwidth this makes, and the
// bandwidth of a triad measured in the same run (a(i) = b(i) + s*c(i), 12
// bytes per entry, as STREAM counts it), so that the fraction of the memory
// speed reached reads off directly. Times are the best of a few runs: on a
// shared machine the best run is the one least disturbed. The solves are
// timed apart from the factorisation (a solve of the matrix its factors were
// made from does not factorise again). On several threads it also prints the
// wavefront schedules of the factorisation and of the two substitutions:
// their bands, the length of their critical path in rows, and the rows per
// step of that path (the parallelism they offer); and the level sets of the
// substitutions with the stored factors (levels, rows per level: min, mean,
// median, max), which bound the parallel work of any schedule of the stored
// order.
//
// Then the team threshold: the time of a typical cell loop (a product in the
// coefficient form with a dot product, as the Krylov solvers make it) on one
// thread and on every core, for loops of 1,000 to 1,000,000 cells: the size
// above which the team pays is the threshold of base/platform.h.
//
// Build: cmake --build <dir> --target qel_bench_solvers
// Run:   <dir>/qel_bench_solvers [THREADS...]   (the solves on 1 thread and every core, or on the counts given)
#include <omp.h>

#include <algorithm>
#include <chrono>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <vector>

#include "GRID_DATA.h"
#include "SOLVER_DATA.h"
#include "base/platform.h"
#include "solver/bicgstab.h"
#include "solver/csr.h"
#include "solver/gmres.h"
#include "solver/ilu.h"
#include "solver/solve.h"
#include "solver/wavefront.h"

namespace {

constexpr int ni = 1000, nj = 1000;

// Cartesian grid numbered row by row; each boundary side has its own ghost.
void make_grid() {
  using namespace GRID_DATA;
  ncells = ni * nj;
  ncellsd = ncells + 2 * ni + 2 * nj;
  nmaxfaces = 4;
  ncelljoint = 0;
  ncface.allocate(ncellsd);
  ncface.fill(4);
  cell2cell.allocate(4, ncellsd);
  face_back.allocate(4, ncellsd);
  x.allocate(ncellsd);
  y.allocate(ncellsd);
  int ghost = ncells;
  const int di[5] = {0, 0, 1, 0, -1}, dj[5] = {0, 1, 0, -1, 0};
  for (int j = 1; j <= nj; ++j)
    for (int i = 1; i <= ni; ++i) {
      const int c = i + (j - 1) * ni;
      x(c) = i - 0.5f;
      y(c) = j - 0.5f;
      for (int k = 1; k <= 4; ++k) {
        const int i2 = i + di[k], j2 = j + dj[k];
        face_back(k, c) = k <= 2 ? k + 2 : k - 2;
        if (i2 >= 1 && i2 <= ni && j2 >= 1 && j2 <= nj) {
          cell2cell(k, c) = i2 + (j2 - 1) * ni;
        } else {
          cell2cell(k, c) = ++ghost;
          x(ghost) = x(c) + di[k];
          y(ghost) = y(c) + dj[k];
        }
      }
    }
}

struct System {
  qel::Array2<float> acoef;
  qel::Array1<float> ap, su, phi, exact;
};

// Diffusion plus upwinded convection by a rotating flow (cell Peclet number
// up to about 2), a small linear sink, Dirichlet values in the ghosts.
void build(System& s) {
  using namespace GRID_DATA;
  s.acoef.allocate(4, ncellsd);
  s.ap.allocate(ncells);
  s.su.allocate(ncellsd);
  s.phi.allocate(ncellsd);
  s.exact.allocate(ncellsd);
  for (int c = 1; c <= ncellsd; ++c) s.exact(c) = std::sin(0.01f * x(c)) * std::cos(0.013f * y(c));
  const float xc = 0.5f * ni, yc = 0.5f * nj;
  for (int c = 1; c <= ncells; ++c) {
    float sum = 0.0f, nb = 0.0f;
    for (int k = 1; k <= 4; ++k) {
      const int n = cell2cell(k, c);
      const float xf = 0.5f * (x(c) + x(n)), yf = 0.5f * (y(c) + y(n));
      const float u = -(yf - yc) * 4.0f / nj, v = (xf - xc) * 4.0f / ni;  // rotation
      const float F = u * (x(n) - x(c)) + v * (y(n) - y(c));              // outward flux
      s.acoef(k, c) = 1.0f + std::fmax(-F, 0.0f);
      sum += s.acoef(k, c);
      nb += s.acoef(k, c) * s.exact(n);
    }
    s.ap(c) = sum + 1.0e-3f;
    s.su(c) = s.ap(c) * s.exact(c) - nb;
  }
}

void reset(System& s) {
  for (int c = 1; c <= GRID_DATA::ncellsd; ++c) s.phi(c) = c <= GRID_DATA::ncells ? 0.0f : s.exact(c);
}

double residual(const System& s, bool one_norm) {
  using namespace GRID_DATA;
  double t = 0.0;
  for (int c = 1; c <= ncells; ++c) {
    double r = s.su(c) - static_cast<double>(s.ap(c)) * s.phi(c);
    for (int k = 1; k <= 4; ++k) r += static_cast<double>(s.acoef(k, c)) * s.phi(cell2cell(k, c));
    t += one_norm ? std::fabs(r) : r * r;
  }
  return one_norm ? t : std::sqrt(t);
}

template <class F>
double best_seconds(int runs, F&& f) {
  double best = 1e30;
  for (int k = 0; k < runs; ++k) {
    const auto t0 = std::chrono::steady_clock::now();
    f();
    best = std::min(best, std::chrono::duration<double>(std::chrono::steady_clock::now() - t0).count());
  }
  return best;
}

// Triad bandwidth in GB/s on the threads in force.
double triad_gbs() {
  const std::size_t n = std::size_t{1} << 24;  // 64 MB per vector
  static std::vector<float> a(n, 1.0f), b(n, 2.0f), c(n, 3.0f);
  const long long m = static_cast<long long>(n);
  const double t = best_seconds(5, [&] {
#pragma omp parallel for schedule(static)
    for (long long i = 0; i < m; ++i) a[i] = b[i] + 3.0f * c[i];
  });
  return 12.0 * static_cast<double>(n) / t / 1e9;
}

// Mean entries per row of L and of U in the factors just built.
void factor_fill(double& fl, double& fu) {
  using namespace SOLVER_DATA;
  long long l = 0, u = 0;
  for (int i = 1; i <= GRID_DATA::ncells; ++i) {
    l += ilu_nlow(i);
    u += ilu_nupp(i);
  }
  fl = static_cast<double>(l) / GRID_DATA::ncells;
  fu = static_cast<double>(u) / GRID_DATA::ncells;
}

// Bytes per cell the kernels move, counting each array read or written once
// per pass (as STREAM counts), neighbours' values as cached; a factor entry
// (value and column) takes 8 bytes, a row pointer 8. The coefficient form of
// a four-face grid: acoef 16, cell2cell 16, ncface 4, ap 4.
//
// Substitution: forward 8 + 4 + 8 fl + 4 (row, count, entries, x), backward
// 8 + 4 + 4 + 4 + 8 fu + 8 (row, counts, pivot, entries, x read and written),
// plus what rides on them.
//
// GMRES, one Krylov step j of a full cycle: substitution (+8: the basis
// vector read and scaled), product with the first dot (52), j updates with
// the next dot (16 each) and the last with the norm (12): on average 28 for
// j = 0, 1, 2. Per cycle, shared by its three steps: the residual (52) and
// the final substitution (+12: three basis vectors; +8: phi).
double gmres_bytes(double fl, double fu) {
  const double subst = (16 + 8 * fl) + (28 + 8 * fu);
  const double step = subst + 8 + 52 + 28;
  const double cycle = 52 + subst + 12 + 8;
  return step + cycle / 3.0;
}

// BiCGStab, one iteration: two substitutions (+16: the direction formed;
// +24: phi and the residual updated), two products with their sums (52
// each), the final update with its sums (28).
double bicgstab_bytes(double fl, double fu) {
  const double subst = (16 + 8 * fl) + (28 + 8 * fu);
  return 2 * subst + 16 + 24 + 52 + 52 + 28;
}

// The wavefront schedule of a sweep: bands, critical path and parallelism
// (rows per step of the path); "not built" when no parallel run needed it.
void schedule_line(const char* name, const qel::solver::Wavefront& w) {
  if (w.stale || w.nband() < 1) {
    std::printf("    %s: schedule not built (the sweep ran on one thread)\n", name);
    return;
  }
  std::printf("    %s: %d rows in %d bands, critical path %.0f rows, %.1f rows per step of it\n", name, w.n,
              w.nband(), w.n / w.gain, w.gain);
}

// The level sets of a substitution with the stored factors: row i's level is
// one more than the highest level of the rows it reads (L's columns forward,
// U's backward), 1 when it reads none. Only the rows of one level may run at
// the same time, so the rows per level bound the parallel work that any
// schedule of the stored order can find, whatever its bands; the
// factorisation reads (at least) the rows of L's pattern, so the forward
// levels bound it too.
void level_line(const char* name, bool forward) {
  using namespace SOLVER_DATA;
  const int n = GRID_DATA::ncells;
  std::vector<int> level(static_cast<std::size_t>(n) + 1, 0);
  int top = 0;
  for (int p = 1; p <= n; ++p) {
    const int i = forward ? p : n + 1 - p;
    const ilu_entry* e = ilu_row(i) + (forward ? 0 : ilu_nlow(i));
    int l = 0;
    for (int q = 0, m = forward ? ilu_nlow(i) : ilu_nupp(i); q < m; ++q)
      l = std::max(l, level[static_cast<std::size_t>(e[q].col)]);
    level[static_cast<std::size_t>(i)] = l + 1;
    top = std::max(top, l + 1);
  }
  std::vector<int> rows(static_cast<std::size_t>(top) + 1, 0);
  for (int i = 1; i <= n; ++i) ++rows[static_cast<std::size_t>(level[static_cast<std::size_t>(i)])];
  std::vector<int> sorted(rows.begin() + 1, rows.end());
  std::sort(sorted.begin(), sorted.end());
  long long in_small = 0;  // rows in levels too small to keep 8 threads busy with 64 rows each
  int small = 0;
  for (int c : sorted)
    if (c < 8 * 64) {
      ++small;
      in_small += c;
    }
  std::printf("    %s: %d levels; rows per level min %d, mean %.1f, median %d, max %d; "
              "%d levels (%.1f %% of the rows) below 512 rows\n",
              name, top, sorted.front(), static_cast<double>(n) / top, sorted[sorted.size() / 2], sorted.back(), small,
              100.0 * static_cast<double>(in_small) / n);
}

// Seconds per cell of the product-with-dot loop of the Krylov solvers, on
// the threads in force, for loops of n cells (the first n of the grid).
double loop_seconds_per_cell(const System& s, int n, bool team) {
  const int nchunks = (n + 255) / 256;
  std::vector<float> w(static_cast<std::size_t>(n)), part(static_cast<std::size_t>(nchunks));
  const float* x1 = s.phi.data() - 1;
  const int reps = std::max(3, 2000000 / n);
  const double t = best_seconds(3, [&] {
    for (int r = 0; r < reps; ++r) {
#pragma omp parallel for schedule(static) if (team)
      for (int c = 0; c < nchunks; ++c) {
        float d = 0.0f;
        for (int i = c * 256 + 1; i <= std::min(n, (c + 1) * 256); ++i) {
          const float wi = s.ap(i) * x1[i] - neighbour_sum(i, s.acoef, x1);
          w[i - 1] = wi;
          d += wi * x1[i];
        }
        part[c] = d;
      }
    }
  });
  return t / reps / n;
}

// Serial and team times of a typical cell loop by size.
void team_threshold(int cores, const System& s) {
  omp_set_num_threads(cores);
  std::printf("\nTeam threshold: a product-with-dot cell loop, ns per cell on 1 thread and on %d\n", cores);
  for (int n : {1000, 2000, 4000, 8000, 16000, 32000, 64000, 128000, 256000, 1000000}) {
    const double serial = loop_seconds_per_cell(s, n, false);
    const double team = loop_seconds_per_cell(s, n, true);
    std::printf("  %8d cells: %7.3f ns serial, %7.3f ns with the team: %s\n", n, 1e9 * serial, 1e9 * team,
                team < serial ? "team faster" : "serial faster");
  }
}

}  // namespace

int main(int argc, char** argv) {
  std::vector<int> counts;
  for (int k = 1; k < argc; ++k) counts.push_back(std::max(1, std::atoi(argv[k])));
  make_grid();
  System s;
  build(s);
  const int cores = omp_get_num_procs();
  const double cells = GRID_DATA::ncells;
  std::printf("Grid %d x %d = %d cells; cores available: %d\n", ni, nj, GRID_DATA::ncells, cores);
  const int gmres_cycles = 20, bicg_iters = 10;

  if (counts.empty()) counts = {1, cores};
  for (int threads : counts) {
    omp_set_num_threads(threads);
    const double triad = triad_gbs();
    std::printf("\n%d thread%s: triad %.1f GB/s\n", threads, threads > 1 ? "s" : "", triad);
    for (int type : {4, 3}) {
      SOLVER_DEFAULTS();
      SOLVER_DATA::solver_type = type;
      PREPARE_SOLVER_ARRAYS();
      const bool gmres = type == 4;
      int ierr = 0;
      const double t_factor = best_seconds(3, [&] {
        COEF2CSR(s.acoef, s.ap);
        ILUTP(GRID_DATA::ncells, ierr);
      });
      double fl = 0.0, fu = 0.0;
      factor_fill(fl, fu);
      double before = 0.0, after = 0.0;
      const double t_solve = best_seconds(3, [&] {
        reset(s);
        before = residual(s, !gmres);
        if (gmres) PGMRES(gmres_cycles, s.acoef, s.ap, s.su, s.phi);
        else PBICGSTAB(bicg_iters, s.acoef, s.ap, s.su, s.phi);
        after = residual(s, !gmres);
      });
      // The target (1e-3) is out of reach in these counts, so every cycle or
      // iteration runs: GMRES 3 Krylov steps per cycle.
      const int steps = gmres ? 3 * gmres_cycles : bicg_iters;
      const double t_iter = std::max(t_solve, 1e-9);
      const double bytes = gmres ? gmres_bytes(fl, fu) : bicgstab_bytes(fl, fu);
      const double gbs = bytes * cells * steps / t_iter / 1e9;
      std::printf("  %s: %d %s in %.3f s, the factorisation %.3f s more (%.1f iterations' time); "
                  "residual %s ratio %.3e%s\n",
                  gmres ? "GMRES(3)/ILUTP" : "BiCGStab/ILUTP", steps, gmres ? "Krylov steps" : "iterations",
                  t_solve, t_factor, t_factor / (t_iter / steps), gmres ? "2-norm" : "1-norm", after / before,
                  after / before > 1.0e-3 ? "" : " (converged early)");
      std::printf("    cell-iterations per second: %.3e with the factorisation, %.3e without\n",
                  cells * steps / (t_solve + t_factor), cells * steps / t_iter);
      std::printf("    factor entries per row: L %.1f, U %.1f; bytes per cell per iteration %.0f; "
                  "%.1f GB/s = %.2f of the triad\n",
                  fl, fu, bytes, gbs, gbs / triad);
      if (threads > 1) {
        schedule_line("factorisation", qel::solver::ilu_factor);
        schedule_line("forward substitution", qel::solver::ilu_forward);
        schedule_line("backward substitution", qel::solver::ilu_backward);
        level_line("forward levels", true);
        level_line("backward levels", false);
      }
    }
  }
  team_threshold(cores, s);
  return EXIT_SUCCESS;
}
