// Gauss-Seidel-type solvers.
#include "solver/stationary.h"

#include <algorithm>
#include <cmath>

#include "GRID_DATA.h"
#include "solver/solve.h"
#include "solver/wavefront.h"

namespace {

// One pass over the cells: ascending (forward) or descending. relaxed: the
// over-relaxed update with omega and comp = 1 - omega. Run as a wavefront over
// the cell connectivity: each cell is updated once the neighbours before it
// in the pass are, and before those after it are, exactly as in the serial
// pass.
void sweep(bool forward, bool relaxed, float omega, float comp, const Coef& acoef, const Vec& ap, const Vec& su,
           Vec& phi) {
  using GRID_DATA::cell2cell;
  using GRID_DATA::ncface;
  float* x = phi.data() - 1;  // 1-based view
  auto update = [&](int i) {
    float s = 0.0f;
    const int nf = ncface(i);
    for (int k = 1; k <= nf; ++k) s += acoef(k, i) * x[cell2cell(k, i)];
    if (relaxed) x[i] = comp * x[i] + omega * (s + su(i)) / ap(i);
    else x[i] = (s + su(i)) / ap(i);
  };
  qel::solver::wavefront_run(forward ? qel::solver::grid_forward : qel::solver::grid_backward, update);
}

// False when there is nothing to do; otherwise makes sure the sweep
// schedules belong to the grid in force.
bool sweeps_wanted(int niter) {
  if (niter <= 0 || GRID_DATA::ncells <= 0) return false;
  qel::solver::ensure_grid_wavefronts();
  return true;
}

}  // namespace

void GAUSS_SEIDEL(int niter, const Coef& acoef, const Vec& ap, const Vec& su, Vec& phi) {
  if (!sweeps_wanted(niter)) return;
  for (int it = 1; it <= niter; ++it) sweep(true, false, 1.0f, 0.0f, acoef, ap, su, phi);
}

void GAUSS_SEIDEL_SOR(int niter, float omega, const Coef& acoef, const Vec& ap, const Vec& su, Vec& phi) {
  if (!sweeps_wanted(niter)) return;
  const float comp = 1.0f - omega;
  for (int it = 1; it <= niter; ++it) sweep(true, true, omega, comp, acoef, ap, su, phi);
}

// The sweep order of these two (a few leading cells, then groups of five)
// only decides which thread updates which cell; in the wavefront form above
// every cell sees what the serial sweep shows it, so the result is that of
// GAUSS_SEIDEL.
void SOLV_GS(int niter, const Coef& acoef, const Vec& ap, const Vec& su, Vec& phi) {
  GAUSS_SEIDEL(niter, acoef, ap, su, phi);
}

void SOLV_SOR(int niter, float omega, const Coef& acoef, const Vec& ap, const Vec& su, Vec& phi) {
  GAUSS_SEIDEL_SOR(niter, omega, acoef, ap, su, phi);
}

void SOLV_SGS(int niter, const Coef& acoef, const Vec& ap, const Vec& su, Vec& phi) {
  if (!sweeps_wanted(niter)) return;
  for (int it = 1; it <= niter / 2; ++it) {
    sweep(true, false, 1.0f, 0.0f, acoef, ap, su, phi);
    sweep(false, false, 1.0f, 0.0f, acoef, ap, su, phi);
  }
}

void SOLV_SSOR(int niter, float omega, const Coef& acoef, const Vec& ap, const Vec& su, Vec& phi) {
  if (!sweeps_wanted(niter)) return;
  const float comp = 1.0f - omega;
  for (int it = 1; it <= niter / 2; ++it) {
    sweep(true, true, omega, comp, acoef, ap, su, phi);
    sweep(false, true, omega, comp, acoef, ap, su, phi);
  }
}

void SOLV_SSORAC(int niter, const Coef& acoef, const Vec& ap, const Vec& su, Vec& phi) {
  if (!sweeps_wanted(niter)) return;
  for (int m = 0; m < niter / 2; ++m) {
    // Accelerating factor: plain symmetric Gauss-Seidel first, rising towards 1.8.
    const float omega = 1.0f + 0.8f * std::tanh(0.3f * static_cast<float>(m));
    const float comp = 1.0f - omega;
    sweep(true, true, omega, comp, acoef, ap, su, phi);
    sweep(false, true, omega, comp, acoef, ap, su, phi);
  }
}
