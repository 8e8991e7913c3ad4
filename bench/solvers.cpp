// Benchmark of the Krylov solvers: a manufactured convection-diffusion
// system on a 1000 x 1000 Cartesian grid, solved by GMRES(3) with ILUTP and
// by BiCGStab with ILUTP, at one thread and at every core. Prints the
// throughput in cell-iterations per second (cells times GMRES Krylov steps,
// or cells times BiCGStab iterations), the factorisation included.
//
// Build: cmake --build <dir> --target qel_bench_solvers
#include <omp.h>

#include <chrono>
#include <cmath>
#include <cstdio>
#include <cstdlib>

#include "GRID_DATA.h"
#include "SOLVER_DATA.h"
#include "base/platform.h"
#include "solver/bicgstab.h"
#include "solver/csr.h"
#include "solver/gmres.h"
#include "solver/ilu.h"
#include "solver/solve.h"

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
#pragma omp parallel for reduction(+ : t) schedule(static)
  for (int c = 1; c <= ncells; ++c) {
    double r = s.su(c) - static_cast<double>(s.ap(c)) * s.phi(c);
    for (int k = 1; k <= 4; ++k) r += static_cast<double>(s.acoef(k, c)) * s.phi(cell2cell(k, c));
    t += one_norm ? std::fabs(r) : r * r;
  }
  return one_norm ? t : std::sqrt(t);
}

double seconds_since(std::chrono::steady_clock::time_point t0) {
  return std::chrono::duration<double>(std::chrono::steady_clock::now() - t0).count();
}

}  // namespace

int main(int argc, char** argv) {
  qel::settle_thread_wait(argv);
  make_grid();
  System s;
  build(s);
  const int cores = omp_get_num_procs();
  std::printf("Grid %d x %d = %d cells; cores available: %d\n", ni, nj, GRID_DATA::ncells, cores);
  const int gmres_cycles = 20, bicg_iters = 10;

  for (int type : {4, 3}) {
    SOLVER_DEFAULTS();
    SOLVER_DATA::solver_type = type;
    PREPARE_SOLVER_ARRAYS();
    for (int threads : {1, cores}) {
      omp_set_num_threads(threads);
      reset(s);
      const double before = residual(s, type == 3);
      // The factorisation alone, for reference.
      auto t0 = std::chrono::steady_clock::now();
      if (type == 4) COEF2CSR(s.acoef, s.ap);
      else COEF2CSR_SERIAL(s.acoef, s.ap);
      int ierr = 0;
      ILUTP(GRID_DATA::ncells, ierr);
      const double t_factor = seconds_since(t0);

      t0 = std::chrono::steady_clock::now();
      if (type == 4) PGMRES(gmres_cycles, s.acoef, s.ap, s.su, s.phi);
      else PBICGSTAB(bicg_iters, s.acoef, s.ap, s.su, s.phi);
      const double t_solve = seconds_since(t0);
      const double after = residual(s, type == 3);
      // The target (1e-3) is out of reach in these counts, so every cycle or
      // iteration runs: GMRES 3 Krylov steps per cycle.
      const int steps = type == 4 ? 3 * gmres_cycles : bicg_iters;
      const bool all_ran = after / before > 1.0e-3;
      std::printf("%-9s threads %2d: %d %s in %.3f s (factorisation %.3f s), residual %s ratio %.3e%s\n",
                  type == 4 ? "GMRES" : "BiCGStab", threads, steps,
                  type == 4 ? "Krylov steps" : "iterations", t_solve, t_factor, type == 4 ? "2-norm" : "1-norm",
                  after / before, all_ran ? "" : " (converged early)");
      std::printf("          cell-iterations per second: %.3e (iterations alone, without the factorisation: %.3e)\n",
                  static_cast<double>(GRID_DATA::ncells) * steps / t_solve,
                  static_cast<double>(GRID_DATA::ncells) * steps / std::fmax(t_solve - t_factor, 1e-9));
    }
  }
  return EXIT_SUCCESS;
}
