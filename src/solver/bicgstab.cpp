// Stabilised bi-conjugate gradients with the ILUTP factors as right
// preconditioner. Products in the coefficient form; the compressed-row copy
// feeds only the factorisation (factor_reuse.h says when one is made).
//
// As in PGMRES, updates that touch entry i alone ride on the passes that are
// made anyway (the new direction on the substitution that reads it, the
// half-step update on the next substitution, the next r.rhat on the final
// update), with every value formed as before and every sum in its fixed
// chunks, so the result does not change.
//
// Breakdown. The iteration divides by rho = r.rhat and sigma = v.rhat, the
// projections on the shadow residual fixed at the start. Either can vanish
// before the residual does: when the first residual lies only in rows that
// the first iteration satisfies exactly (the dry cells beside a dam break,
// whose rows carry their neighbours' level), the new residual has nothing
// where rhat has something, and rho, then sigma, is exactly 0. A breakdown
// (rho or sigma 0, or rho, alpha or omega not finite) starts the iteration
// again from the current iterate with the shadow residual taken from the
// residual at hand, within the same count of iterations. A breakdown in the
// first iteration after a start cannot be helped by another: the solve
// fails, phi at its last finite iterate.
#include "solver/bicgstab.h"

#include <algorithm>
#include <cmath>

#include "GRID_DATA.h"
#include "SOLVER_DATA.h"
#include "solver/factor_reuse.h"
#include "solver/ilu.h"
#include "solver/kernels.h"
#include "solver/solve.h"

bool PBICGSTAB(int niter, const qel::Array2<float>& acoef, const qel::Array1<float>& ap,
               const qel::Array1<float>& su, qel::Array1<float>& phi) {
  using qel::solver::chunked_sum;
  using qel::solver::chunked_sum2;
  const int n = GRID_DATA::ncells;
  const int nd = GRID_DATA::ncellsd;
  ensure_solver_work();
  auto& wk = SOLVER_DATA::work;
  float* r = wk.column(1);     // residual (also the half-step residual s)
  float* rhat = wk.column(2);  // fixed shadow residual
  float* p = wk.column(3);     // search direction
  float* v = wk.column(4);
  float* t = wk.column(5);
  float* y = wk.column(6);  // preconditioned vectors; zero at the ghost cells
  const float* phi1 = phi.data() - 1;
  float* y1 = y - 1;

  // First residual, and with it the first r.rhat. A residual of at most
  // 1e-15 per cell is solved already (a system at rest): phi stays as it is.
  const auto [res0, rho_first] = chunked_sum2(n, [&](int i, float& s1, float& s2) {
    const float ri = su(i) - ap(i) * phi(i) + neighbour_sum(i, acoef, phi1);
    r[i - 1] = ri;
    rhat[i - 1] = ri;
    p[i - 1] = v[i - 1] = t[i - 1] = 0.0f;
    s1 += std::fabs(ri);
    s2 += ri * ri;
  });
  if (res0 <= qel::solver::residual_floor * static_cast<float>(n)) return true;

  qel::solver::factors_for_solve(acoef, ap);
#pragma omp parallel for schedule(static) if (nd > qel::solver::parallel_min)
  for (int i = 0; i < nd; ++i) y[i] = 0.0f;

  float rho_old = 1.0f, alpha = 1.0f, omega = 1.0f;
  float rho_next = rho_first;  // r.rhat of the residual at hand
  bool fresh = true;           // the next iteration is the first after a start
  int starts = 1;
  // A new start from the iterate at hand: rhat = r, p = v = 0, and the
  // scalars of the first iteration.
  auto start_again = [&] {
    rho_next = chunked_sum(n, [&](int i) {
      const float ri = r[i - 1];
      rhat[i - 1] = ri;
      p[i - 1] = v[i - 1] = 0.0f;
      return ri * ri;
    });
    rho_old = alpha = omega = 1.0f;
    fresh = true;
    ++starts;
  };
  int iterations = 0;
  for (int it = 1; it <= niter; ++it) {
    iterations = it;
    const float rho = rho_next;
    if (rho == 0.0f || !std::isfinite(rho)) {
      if (fresh) return false;
      start_again();
      continue;
    }
    const float beta = (rho * alpha) / (omega * rho_old + 1.0e-15f);
    rho_old = rho;
    // y = M^-1 p, the new direction p = r + beta*(p - omega*v) formed as it is read.
    qel::solver::ilu_apply(
        y1,
        [&](int i) {
          const float pi = r[i - 1] + beta * (p[i - 1] - omega * v[i - 1]);
          p[i - 1] = pi;
          return pi;
        },
        [](int, float) {});
    const float sigma = chunked_sum(n, [&](int i) {
      const float vi = ap(i) * y[i - 1] - neighbour_sum(i, acoef, y1);
      v[i - 1] = vi;
      return vi * rhat[i - 1];
    });
    if (sigma == 0.0f || !std::isfinite(rho / sigma)) {
      if (fresh) return false;
      start_again();
      continue;
    }
    alpha = rho / sigma;
    // y = M^-1 s, with phi = phi + alpha*y (the y about to be replaced) and
    // r = s = r - alpha*v formed as the forward substitution reaches entry i.
    qel::solver::ilu_apply(
        y1,
        [&](int i) {
          phi(i) = phi(i) + alpha * y[i - 1];
          const float si = r[i - 1] - alpha * v[i - 1];
          r[i - 1] = si;
          return si;
        },
        [](int, float) {});
    const auto [tt, ts] = chunked_sum2(n, [&](int i, float& s1, float& s2) {
      const float ti = ap(i) * y[i - 1] - neighbour_sum(i, acoef, y1);
      t[i - 1] = ti;
      s1 += ti * ti;
      s2 += ti * r[i - 1];
    });
    omega = ts / std::max(tt, 1.0e-15f);
    if (!std::isfinite(omega)) {
      // phi and r = s hold the half step: the iterate at hand.
      if (fresh) return false;
      start_again();
      continue;
    }
    fresh = false;
    const auto [res1, rr] = chunked_sum2(n, [&](int i, float& s1, float& s2) {
      phi(i) = phi(i) + omega * y[i - 1];
      r[i - 1] = r[i - 1] - omega * t[i - 1];
      s1 += std::fabs(r[i - 1]);
      s2 += r[i - 1] * rhat[i - 1];
    });
    rho_next = rr;
    if (res1 / res0 < 0.001f) break;
  }
  qel::solver::factors_solve_took(starts, iterations);
  return true;
}
