// Restarted GMRES(3) with the ILUTP factors as right preconditioner.
//
// The operator is applied in the per-cell coefficient form, so faces towards
// ghost cells act through the residual (which reads the ghost values of phi)
// and not through the products (whose vectors are zero at the ghost cells).
// The compressed-row copy only feeds the factorisation (factor_reuse.h says
// when one is made).
//
// The vectors are few and long: the time goes into moving them through
// memory. So every step that only touches entry i of its vectors rides on a
// pass that is made anyway: the scaling of a new basis vector on the forward
// substitution that reads it, each Gram-Schmidt update on the dot product
// that follows it, the update of phi on the backward substitution. Each value
// is computed by the same operations as in separate passes, and every sum
// keeps its fixed chunks (kernels.h), so the result does not change.
#include "solver/gmres.h"

#include <algorithm>
#include <cmath>

#include "GRID_DATA.h"
#include "SOLVER_DATA.h"
#include "solver/factor_reuse.h"
#include "solver/ilu.h"
#include "solver/kernels.h"
#include "solver/solve.h"

namespace {

// s*a as the kernel AESMAK forms it: exact zeros when s = 0.
inline float scaled(float s, float a) { return s == 0.0f ? 0.0f : s * a; }

}  // namespace

void PGMRES(int niter, const qel::Array2<float>& acoef, const qel::Array1<float>& ap,
            const qel::Array1<float>& su, qel::Array1<float>& phi) {
  using qel::solver::chunked_sum;
  constexpr int mrestart = 3;
  const int n = GRID_DATA::ncells;
  const int nd = GRID_DATA::ncellsd;
  ensure_solver_work();
  float* z = SOLVER_DATA::work.column(1);  // preconditioned vectors; zero at the ghost cells
  float* V[mrestart + 1];                  // Krylov basis
  for (int j = 0; j <= mrestart; ++j) V[j] = SOLVER_DATA::work.column(2 + j);
  float H[mrestart + 1][mrestart] = {};  // Hessenberg matrix, H[m][j] 0-based
  float c[mrestart] = {}, s[mrestart] = {}, g[mrestart + 1] = {};

#pragma omp parallel for schedule(static) if (nd > qel::solver::parallel_min)
  for (int i = 0; i < nd; ++i) z[i] = 0.0f;
  qel::solver::factors_for_solve(acoef, ap);
  if (niter < 1) return;

  const float* phi1 = phi.data() - 1;
  float* z1 = z - 1;
  float eps = 0.0f;
  int cycles = 0, inner = 0;
  for (int cycle = 1;; ++cycle) {
    cycles = cycle;
    // True residual of the current phi: su - A*phi, ghost values included.
    float* v0 = V[0];
    const float sum = chunked_sum(n, [&](int i) {
      const float r = su(i) - ap(i) * phi(i) + neighbour_sum(i, acoef, phi1);
      v0[i - 1] = r;
      return r * r;
    });
    // A residual within the floor is solved already: phi stays as it is.
    if (sum <= qel::solver::residual_floor * qel::solver::residual_floor * static_cast<float>(n)) break;
    const float beta = std::sqrt(sum + 1.0e-15f);
    if (cycle == 1) eps = 0.001f * beta;  // target: the residual at entry reduced 1000-fold
    float scale = 1.0f / (beta + 1.0e-15f);  // of V[0], applied as the first substitution reads it
    g[0] = beta;

    int k = 0;
    float rho = 0.0f;
    for (int j = 0; j < mrestart; ++j) {
      // z = M^-1 V[j], V[j] normalised on the way.
      float* vj = V[j];
      qel::solver::ilu_apply(
          z1,
          [&](int i) {
            const float v = scaled(scale, vj[i - 1]);
            vj[i - 1] = v;
            return v;
          },
          [](int, float) {});
      // w = A z, with the first Gram-Schmidt product H(0,j) = V[0].w.
      float* w = V[j + 1];
      const float* u0 = V[0];
      H[0][j] = chunked_sum(n, [&](int i) {
        const float wi = ap(i) * z[i - 1] - neighbour_sum(i, acoef, z1);
        w[i - 1] = wi;
        return u0[i - 1] * wi;
      });
      // Modified Gram-Schmidt: each update of w with the next product, the last with |w|^2.
      float t2 = 0.0f;
      for (int m = 0; m <= j; ++m) {
        const float f = -H[m][j];
        const float* um = V[m];
        const float* next = m < j ? V[m + 1] : w;
        const float d = chunked_sum(n, [&](int i) {
          if (f != 0.0f) w[i - 1] = f * um[i - 1] + w[i - 1];  // no update for a zero factor
          return next[i - 1] * w[i - 1];
        });
        if (m < j) H[m + 1][j] = d;
        else t2 = d;
      }
      const float t = std::sqrt(t2 + 1.0e-15f);
      H[j + 1][j] = t;
      scale = 1.0f / std::max(t, 1.0e-15f);  // of V[j+1], applied when the next step reads it
      // Earlier plane rotations on the new column, then a new rotation.
      for (int m = 0; m < j; ++m) {
        const float a = H[m][j], b = H[m + 1][j];
        H[m][j] = c[m] * a + s[m] * b;
        H[m + 1][j] = -s[m] * a + c[m] * b;
      }
      float gamma = std::sqrt(H[j][j] * H[j][j] + H[j + 1][j] * H[j + 1][j]);
      if (gamma == 0.0f) gamma = 1.0e-15f;
      c[j] = H[j][j] / gamma;
      s[j] = H[j + 1][j] / gamma;
      g[j + 1] = -s[j] * g[j];
      g[j] = c[j] * g[j];
      H[j][j] = c[j] * H[j][j] + s[j] * H[j + 1][j];
      rho = std::fabs(g[j + 1]);  // residual estimate
      k = j + 1;
      ++inner;
      if (!(j + 1 < mrestart && rho > eps)) break;
      // (The last basis vector of a cycle is never scaled: nothing reads it.)
    }

    // Least-squares coefficients by back substitution.
    g[k - 1] = g[k - 1] / H[k - 1][k - 1];
    for (int m = k - 2; m >= 0; --m) {
      float t = g[m];
      for (int l = m + 1; l < k; ++l) t -= H[m][l] * g[l];
      g[m] = t / H[m][m];
    }
    // phi = phi + M^-1 (V g): the combination formed as the forward
    // substitution reads it, phi updated as the backward one finishes a row.
    float* phiv = phi.data() - 1;
    qel::solver::ilu_apply(
        z1,
        [&](int i) {
          float t = 0.0f;
          for (int l = 0; l < k; ++l) t += g[l] * V[l][i - 1];
          return t;
        },
        [&](int i, float zi) { phiv[i] = phiv[i] + zi; });

    if (rho <= eps) break;
    if (cycle == niter) break;
  }
  qel::solver::factors_solve_took(cycles, inner);
}
