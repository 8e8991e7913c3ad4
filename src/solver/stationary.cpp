// Gauss-Seidel-type solvers.
#include "solver/stationary.h"

#include <algorithm>
#include <cmath>

#include "GRID_DATA.h"
#include "SOLVER_DATA.h"
#include "solver/solve.h"

namespace {

// One pass over the cells. forward: ascending cells within each block;
// otherwise descending. relaxed: the over-relaxed update with omega.
void sweep(bool forward, bool relaxed, float omega, const Coef& acoef, const Vec& ap, const Vec& su,
           Vec& phi) {
  using GRID_DATA::cell2cell;
  using GRID_DATA::ncface;
  const int n = GRID_DATA::ncells;
  const int bsize = std::max(1, SOLVER_DATA::gs_block_cells);
  const int nblocks = (n + bsize - 1) / bsize;
  const float comp = 1.0f - omega;  // 1 - omega, formed once per pass
  float* prev = SOLVER_DATA::work.column(1) - 1;  // 1-based view: values before the pass

  auto update = [&](int i, int lo, int hi) {
    float s = 0.0f;
    for (int k = 1; k <= ncface(i); ++k) {
      const int nb = cell2cell(k, i);
      s += acoef(k, i) * ((nb >= lo && nb <= hi) || nb > n ? phi(nb) : prev[nb]);
    }
    if (relaxed) phi(i) = comp * phi(i) + omega * (s + su(i)) / ap(i);
    else phi(i) = (s + su(i)) / ap(i);
  };

  if (nblocks == 1) {
    if (forward) {
      for (int i = 1; i <= n; ++i) update(i, 1, n);
    } else {
      for (int i = n; i >= 1; --i) update(i, 1, n);
    }
    return;
  }
#pragma omp parallel
  {
#pragma omp for schedule(static)
    for (int i = 1; i <= n; ++i) prev[i] = phi(i);
#pragma omp for schedule(static)
    for (int b = 0; b < nblocks; ++b) {
      const int lo = b * bsize + 1;
      const int hi = std::min(n, lo + bsize - 1);
      if (forward) {
        for (int i = lo; i <= hi; ++i) update(i, lo, hi);
      } else {
        for (int i = hi; i >= lo; --i) update(i, lo, hi);
      }
    }
  }
}

bool nothing_to_do(int niter) { return niter <= 0 || GRID_DATA::ncells <= 0; }

}  // namespace

void GAUSS_SEIDEL(int niter, const Coef& acoef, const Vec& ap, const Vec& su, Vec& phi) {
  if (nothing_to_do(niter)) return;
  ensure_solver_work();
  for (int it = 1; it <= niter; ++it) sweep(true, false, 1.0f, acoef, ap, su, phi);
}

void GAUSS_SEIDEL_SOR(int niter, float omega, const Coef& acoef, const Vec& ap, const Vec& su, Vec& phi) {
  if (nothing_to_do(niter)) return;
  ensure_solver_work();
  for (int it = 1; it <= niter; ++it) sweep(true, true, omega, acoef, ap, su, phi);
}

// The sweep order of these two (a few leading cells, then groups of five)
// only decides which thread updates which cell; in the block form above the
// order of updates, and so the result, is that of GAUSS_SEIDEL.
void SOLV_GS(int niter, const Coef& acoef, const Vec& ap, const Vec& su, Vec& phi) {
  GAUSS_SEIDEL(niter, acoef, ap, su, phi);
}

void SOLV_SOR(int niter, float omega, const Coef& acoef, const Vec& ap, const Vec& su, Vec& phi) {
  GAUSS_SEIDEL_SOR(niter, omega, acoef, ap, su, phi);
}

void SOLV_SGS(int niter, const Coef& acoef, const Vec& ap, const Vec& su, Vec& phi) {
  if (nothing_to_do(niter)) return;
  ensure_solver_work();
  for (int it = 1; it <= niter / 2; ++it) {
    sweep(true, false, 1.0f, acoef, ap, su, phi);
    sweep(false, false, 1.0f, acoef, ap, su, phi);
  }
}

void SOLV_SSOR(int niter, float omega, const Coef& acoef, const Vec& ap, const Vec& su, Vec& phi) {
  if (nothing_to_do(niter)) return;
  ensure_solver_work();
  for (int it = 1; it <= niter / 2; ++it) {
    sweep(true, true, omega, acoef, ap, su, phi);
    sweep(false, true, omega, acoef, ap, su, phi);
  }
}

void SOLV_SSORAC(int niter, const Coef& acoef, const Vec& ap, const Vec& su, Vec& phi) {
  if (nothing_to_do(niter)) return;
  ensure_solver_work();
  for (int m = 0; m < niter / 2; ++m) {
    // Accelerating factor: plain symmetric Gauss-Seidel first, rising towards 1.8.
    const float omega = 1.0f + 0.8f * std::tanh(0.3f * static_cast<float>(m));
    sweep(true, true, omega, acoef, ap, su, phi);
    sweep(false, true, omega, acoef, ap, su, phi);
  }
}
