// Restarted GMRES(3) with the ILUTP factors as right preconditioner.
//
// The operator is applied in the per-cell coefficient form, so faces towards
// ghost cells act through the residual (which reads the ghost values of phi)
// and not through the products (whose vectors are zero at the ghost cells).
// The compressed-row copy only feeds the factorisation, redone every call.
#include "solver/gmres.h"

#include <algorithm>
#include <cmath>

#include "GRID_DATA.h"
#include "SOLVER_DATA.h"
#include "solver/csr.h"
#include "solver/ilu.h"
#include "solver/kernels.h"
#include "solver/solve.h"

void PGMRES(int niter, const qel::Array2<float>& acoef, const qel::Array1<float>& ap,
            const qel::Array1<float>& su, qel::Array1<float>& phi) {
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
  COEF2CSR(acoef, ap);
  int ierr = 0;
  ILUTP(n, ierr);
  if (niter < 1) return;

  const float* phi1 = phi.data() - 1;
  const float* z1 = z - 1;
  float eps = 0.0f;
  for (int cycle = 1;; ++cycle) {
    // True residual of the current phi: su - A*phi, ghost values included.
    float* v0 = V[0];
    const float sum = qel::solver::chunked_sum(n, [&](int i) {
      const float r = su(i) - ap(i) * phi(i) + neighbour_sum(i, acoef, phi1);
      v0[i - 1] = r;
      return r * r;
    });
    const float beta = std::sqrt(sum + 1.0e-15f);
    if (cycle == 1) eps = 0.001f * beta;  // target: the residual at entry reduced 1000-fold
    AESMAK(n, 1.0f / (beta + 1.0e-15f), V[0]);
    g[0] = beta;

    int k = 0;
    float rho = 0.0f;
    for (int j = 0; j < mrestart; ++j) {
      CSR_SUBSTITUTE(n, V[j], z);
      float* w = V[j + 1];
#pragma omp parallel for schedule(static) if (n > qel::solver::parallel_min)
      for (int i = 1; i <= n; ++i) w[i - 1] = ap(i) * z[i - 1] - neighbour_sum(i, acoef, z1);
      // Modified Gram-Schmidt against the basis so far.
      for (int m = 0; m <= j; ++m) {
        H[m][j] = ADBK(n, V[m], w);
        AESMBPAK(n, -H[m][j], V[m], w);
      }
      const float t = std::sqrt(ADAK(n, w) + 1.0e-15f);
      H[j + 1][j] = t;
      AESMAK(n, 1.0f / std::max(t, 1.0e-15f), w);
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
      if (!(j + 1 < mrestart && rho > eps)) break;
    }

    // Least-squares coefficients by back substitution.
    g[k - 1] = g[k - 1] / H[k - 1][k - 1];
    for (int m = k - 2; m >= 0; --m) {
      float t = g[m];
      for (int l = m + 1; l < k; ++l) t -= H[m][l] * g[l];
      g[m] = t / H[m][m];
    }
    // phi = phi + M^-1 * (V*g).
#pragma omp parallel for schedule(static) if (n > qel::solver::parallel_min)
    for (int i = 0; i < n; ++i) {
      float t = 0.0f;
      for (int l = 0; l < k; ++l) t += g[l] * V[l][i];
      z[i] = t;
    }
    CSR_SUBSTITUTE(n, z, z);
    AEAPBK(n, phi.data(), z);

    if (rho <= eps) break;
    if (cycle == niter) break;
  }
}
