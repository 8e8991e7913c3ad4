// Incomplete-Cholesky conjugate gradients and BiCGStab on the five-point system.
#include "solver/iccg.h"

#include <algorithm>
#include <cmath>

#include "GRID_DATA.h"
#include "SOLVER_DATA.h"
#include "solver/kernels.h"
#include "solver/solve.h"
#include "solver/wavefront.h"

namespace {

using qel::solver::chunked_sum;
using qel::solver::chunked_sum2;

// Residual of the five-point system, faces summed in order 1..4.
inline float five_point_residual(int i, const qel::Array2<float>& acoef, const qel::Array1<float>& ap,
                                 const qel::Array1<float>& su, const qel::Array1<float>& phi) {
  using GRID_DATA::cell2cell;
  return acoef(1, i) * phi(cell2cell(1, i)) + acoef(2, i) * phi(cell2cell(2, i)) +
         acoef(3, i) * phi(cell2cell(3, i)) + acoef(4, i) * phi(cell2cell(4, i)) + su(i) - ap(i) * phi(i);
}

// (A x)(i), x zero at the ghost cells (x1 a 1-based view).
inline float five_point_product(int i, const qel::Array2<float>& acoef, const qel::Array1<float>& ap,
                                const float* x1) {
  using GRID_DATA::cell2cell;
  return ap(i) * x1[i] - (acoef(1, i) * x1[cell2cell(1, i)] + acoef(2, i) * x1[cell2cell(2, i)] +
                          acoef(3, i) * x1[cell2cell(3, i)] + acoef(4, i) * x1[cell2cell(4, i)]);
}

// z = M^-1 y: forward sweep, scaling by the pivots, backward sweep. eps is
// the guard of the scaling step (0 for ICCG5). All 1-based views. The sweeps
// run as wavefronts over the grid (wavefront.h); the scaling of a cell rides
// on the backward sweep, just before the cell's own row, with the same
// operations. With `dependent` (restricted), the factor is that of the other
// rows alone: z is 0 at the dependent cells, which those rows never read.
template <bool restricted = false>
void apply_factor(const qel::Array2<float>& acoef, const float* D, float eps, const float* y, float* z,
                  const int* dependent = nullptr) {
  using GRID_DATA::cell2cell;
  qel::solver::wavefront_run(qel::solver::grid_forward, [&](int c) {
    if constexpr (restricted)
      if (dependent[c] != 0) {
        z[c] = 0.0f;
        return;
      }
    z[c] = ((acoef(4, c) * z[cell2cell(4, c)] + y[c]) + acoef(3, c) * z[cell2cell(3, c)]) * D[c];
  });
  qel::solver::wavefront_run(qel::solver::grid_backward, [&](int c) {
    if constexpr (restricted)
      if (dependent[c] != 0) return;
    const float zc = z[c] / (D[c] + eps);
    z[c] = ((acoef(2, c) * z[cell2cell(2, c)] + zc) + acoef(1, c) * z[cell2cell(1, c)]) * D[c];
  });
}

// The incomplete-Cholesky pivots, D = 1/P, along the cell order (south and
// west first), as a wavefront. floor: whether a pivot is floored at 0.001
// (as ICCG5 does, a NaN pivot included); eps is added to the inverse.
void factor_pivots(const qel::Array2<float>& acoef, const qel::Array1<float>& ap, float eps, float* D) {
  using GRID_DATA::cell2cell;
  qel::solver::wavefront_run(qel::solver::grid_forward, [&](int c) {
    const float pivot = ap(c) - acoef(4, c) * acoef(4, c) * D[cell2cell(4, c)] -
                        acoef(3, c) * acoef(3, c) * D[cell2cell(3, c)];
    const float P = pivot > 0.001f ? pivot : 0.001f;  // a NaN pivot also gets the floor
    D[c] = 1.0f / P + eps;
  });
}

// Which rows are dependent (1) and their order (find_dependent_rows), sized
// with the grid and reused by every call.
qel::Array1<int> dependent;
qel::Array1<int> order;

// The dependent rows of the system (dependent(i) = 1), listed in `order`:
// a row that reads a neighbour (coefficient not 0) which does not read it
// back, and every row that reads a dependent row, so that no other row reads
// a dependent one. Returns their count (0: none, and `order` is not
// touched). The dependent rows of the pressure correction are its dry
// cells: a dry cell's row carries its wet neighbours' level while a wet
// row has 0 toward a dry neighbour, and a dry cell away from the water
// reads dry neighbours that read it with 0 or read their own neighbours.
// The order (that of their sweeps) lists the rows of the first kind in
// cell order, then the others as the reading spreads from them.
int find_dependent_rows(const qel::Array2<float>& acoef) {
  using GRID_DATA::cell2cell;
  static constexpr int opposite[5] = {0, 3, 4, 1, 2};
  const int n = GRID_DATA::ncells;
  const int nd = GRID_DATA::ncellsd;
  if (dependent.size() != nd) dependent.allocate(nd);
  if (order.size() != n) order.allocate(n);
  int count = 0;
#pragma omp parallel for schedule(static) reduction(+ : count) if (n > qel::solver::parallel_min)
  for (int i = 1; i <= nd; ++i) {
    int d = 0;
    if (i <= n)
      for (int k = 1; k <= 4; ++k) {
        const int nb = cell2cell(k, i);
        if (nb <= n && acoef(k, i) != 0.0f && acoef(opposite[k], nb) == 0.0f) d = 1;
      }
    dependent(i) = d;
    count += d;
  }
  if (count == 0) return 0;
  int tail = 0;
  for (int i = 1; i <= n; ++i)
    if (dependent(i) != 0) order(++tail) = i;
  for (int head = 1; head <= tail; ++head) {
    const int c = order(head);
    for (int k = 1; k <= 4; ++k) {
      const int nb = cell2cell(k, c);
      if (nb <= n && dependent(nb) == 0 && acoef(opposite[k], nb) != 0.0f) {
        dependent(nb) = 1;
        order(++tail) = nb;
      }
    }
  }
  return tail;
}

// The dependent rows, the other cells' values known: Gauss-Seidel sweeps in
// their order until a sweep moves their 1-norm residual by less than a
// thousandth of the first sweep's, at most niter sweeps. A row with no
// diagonal ties its cell to nothing and is left as it is.
void sweep_dependent_rows(int niter, int count, const qel::Array2<float>& acoef, const qel::Array1<float>& ap,
                          const qel::Array1<float>& su, qel::Array1<float>& phi) {
  float first = 0.0f;
  for (int sweep = 1; sweep <= niter; ++sweep) {
    float moved = 0.0f;
    for (int m = 1; m <= count; ++m) {
      const int i = order(m);
      if (ap(i) == 0.0f) continue;
      const float r = five_point_residual(i, acoef, ap, su, phi);
      phi(i) = phi(i) + r / ap(i);
      moved += std::fabs(r);
    }
    if (sweep == 1) first = moved;
    if (!(moved > 0.001f * first)) return;
  }
}

// The conjugate gradients proper, on the rows that are not dependent when
// `restricted` (their values at the dependent cells are 0 in every vector
// the iteration forms, so those cells keep their values). Returns false on
// a breakdown that a new start cannot help.
template <bool restricted>
bool conjugate_gradients(int niter, const qel::Array2<float>& acoef, const qel::Array1<float>& ap,
                         const qel::Array1<float>& su, qel::Array1<float>& phi) {
  const int n = GRID_DATA::ncells;
  auto& wk = SOLVER_DATA::work;
  float* r = wk.column(1) - 1;
  float* z = wk.column(2) - 1;
  float* p = wk.column(3) - 1;
  float* D = wk.column(4) - 1;
  const int* dep = restricted ? dependent.data() - 1 : nullptr;

  const float rho0 = chunked_sum(n, [&](int i) {
    r[i] = five_point_residual(i, acoef, ap, su, phi);
    if constexpr (restricted)
      if (dep[i] != 0) r[i] = 0.0f;
    return std::fabs(r[i]);
  });
  // A residual within the floor is solved already: phi stays as it is.
  const float floor = qel::solver::residual_floor * static_cast<float>(n);
  if (rho0 <= floor) return true;
  factor_pivots(acoef, ap, 0.0f, D);

  float sigma_old = 1.0e20f;
  float rho = rho0;
  bool fresh = true;  // the next iteration is the first after a start
  for (int it = 1; it <= niter; ++it) {
    apply_factor<restricted>(acoef, D, 0.0f, r, z, dep);
    const float sigma = chunked_sum(n, [&](int i) { return r[i] * z[i]; });
    // Breakdown: with a symmetric matrix and the factor's positive pivots,
    // r.z and p.Ap are positive until the residual vanishes. An r.z that is
    // not (z = M^-1 r does not change with a new start) fails the solve
    // unless the residual is within the floor; a p.Ap that is not starts
    // the iteration again from the iterate at hand (p = 0), and right after
    // a start fails it. A failed solve leaves phi at its last iterate.
    if (!(sigma > 0.0f) || !std::isfinite(sigma)) return rho <= floor;
    const float beta = sigma / std::max(sigma_old, 1.0e-10f);
#pragma omp parallel for schedule(static) if (n > qel::solver::parallel_min)
    for (int i = 1; i <= n; ++i) p[i] = p[i] * beta + z[i];
    const float tau = chunked_sum(n, [&](int i) {
      if constexpr (restricted)
        if (dep[i] != 0) {
          z[i] = 0.0f;
          return 0.0f;
        }
      z[i] = five_point_product(i, acoef, ap, p);
      return p[i] * z[i];
    });
    if (!(tau > 0.0f) || !std::isfinite(tau)) {
      if (fresh) return false;
      sigma_old = 1.0e20f;
#pragma omp parallel for schedule(static) if (n > qel::solver::parallel_min)
      for (int i = 1; i <= n; ++i) p[i] = 0.0f;
      fresh = true;
      continue;
    }
    fresh = false;
    const float alpha = sigma / std::max(tau, 1.0e-10f);
    rho = chunked_sum(n, [&](int i) {
      r[i] = r[i] - alpha * z[i];
      phi(i) = phi(i) + alpha * p[i];
      return std::fabs(r[i]);
    });
    const float q = rho / std::max(rho0, 1.0e-10f);
    sigma_old = sigma;
    if (it > niter / 2 && q < 0.001f) return true;
    if (q > 10.0f) return true;  // diverging
  }
  return true;
}

}  // namespace

bool ICCG5(int niter, const qel::Array2<float>& acoef, const qel::Array1<float>& ap, const qel::Array1<float>& su,
           qel::Array1<float>& phi) {
  const int nd = GRID_DATA::ncellsd;
  ensure_solver_work();
  qel::solver::ensure_grid_wavefronts();
  auto& wk = SOLVER_DATA::work;
  float* z = wk.column(2) - 1;
  float* p = wk.column(3) - 1;
  float* D = wk.column(4) - 1;
#pragma omp parallel for schedule(static) if (nd > qel::solver::parallel_min)
  for (int i = 1; i <= nd; ++i) D[i] = z[i] = p[i] = 0.0f;

  // No other row reads a dependent one: the system is block triangular.
  // The other rows, symmetric, are solved first, then the dependent rows
  // from their values.
  const int count = find_dependent_rows(acoef);
  if (count == 0) return conjugate_gradients<false>(niter, acoef, ap, su, phi);
  if (!conjugate_gradients<true>(niter, acoef, ap, su, phi)) return false;
  sweep_dependent_rows(niter, count, acoef, ap, su, phi);
  return true;
}

void ICCGSTAB5(int niter, const qel::Array2<float>& acoef, const qel::Array1<float>& ap,
               const qel::Array1<float>& su, qel::Array1<float>& phi) {
  using GRID_DATA::cell2cell;
  const float eps = 1.0e-20f;
  const int n = GRID_DATA::ncells;
  const int nd = GRID_DATA::ncellsd;
  ensure_solver_work();
  qel::solver::ensure_grid_wavefronts();
  auto& wk = SOLVER_DATA::work;
  float* r = wk.column(1) - 1;
  float* rhat = wk.column(2) - 1;
  float* p = wk.column(3) - 1;
  float* v = wk.column(4) - 1;
  float* z = wk.column(5) - 1;
  float* t = wk.column(6) - 1;
  float* D = wk.column(7) - 1;

  const float rho0 = chunked_sum(n, [&](int i) {
    r[i] = five_point_residual(i, acoef, ap, su, phi);
    return std::fabs(r[i]);
  });
  if (rho0 <= qel::solver::residual_floor * static_cast<float>(n)) return;
  for (int i = 1; i <= nd; ++i) D[i] = 0.0f;
  // The symmetric reading of a convective coupling can drive a pivot to zero
  // or below: floored as in ICCG5.
  factor_pivots(acoef, ap, eps, D);
#pragma omp parallel for schedule(static) if (nd > qel::solver::parallel_min)
  for (int i = 1; i <= nd; ++i) {
    rhat[i] = i <= n ? r[i] : 0.0f;
    p[i] = v[i] = z[i] = t[i] = 0.0f;
  }
  if (n < nd) {
    // r is read at ghost cells by nothing; keep it defined.
    for (int i = n + 1; i <= nd; ++i) r[i] = 0.0f;
  }

  float alpha = 1.0f, omega = 1.0f, rho_old = 1.0f;
  for (int it = 1; it <= niter; ++it) {
    const float rho = chunked_sum(n, [&](int i) { return r[i] * rhat[i]; });
    const float beta = (alpha * rho) / (rho_old * omega + eps);
    rho_old = rho;
#pragma omp parallel for schedule(static) if (n > qel::solver::parallel_min)
    for (int i = 1; i <= n; ++i) p[i] = (p[i] - omega * v[i]) * beta + r[i];
    apply_factor(acoef, D, eps, p, z);
    const float vr = chunked_sum(n, [&](int i) {
      v[i] = five_point_product(i, acoef, ap, z);
      return v[i] * rhat[i];
    });
    alpha = rho / (vr + eps);
#pragma omp parallel for schedule(static) if (n > qel::solver::parallel_min)
    for (int i = 1; i <= n; ++i) {
      phi(i) = phi(i) + alpha * z[i];
      r[i] = r[i] - alpha * v[i];
    }
    apply_factor(acoef, D, eps, r, z);
#pragma omp parallel for schedule(static) if (n > qel::solver::parallel_min)
    for (int i = 1; i <= n; ++i) t[i] = five_point_product(i, acoef, ap, z);
    const auto [s_tr, s_tt] = chunked_sum2(n, [&](int i, float& a, float& b) {
      a += t[i] * r[i];
      b += t[i] * t[i];
    });
    omega = s_tr / (s_tt + eps);
    const float res = chunked_sum(n, [&](int i) {
      phi(i) = phi(i) + omega * z[i];
      r[i] = r[i] - omega * t[i];
      return std::fabs(r[i]);
    });
    if (res / std::max(rho0, 1.0e-10f) < 0.001f) return;
  }
}
