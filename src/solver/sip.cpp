// Stone's strongly implicit procedure on the five-point system.
#include "solver/sip.h"

#include <algorithm>
#include <cmath>

#include "GRID_DATA.h"
#include "SOLVER_DATA.h"
#include "solver/kernels.h"
#include "solver/solve.h"
#include "solver/wavefront.h"

void SIP5(int niter, const qel::Array2<float>& acoef, const qel::Array1<float>& ap, const qel::Array1<float>& su,
          qel::Array1<float>& phi) {
  using GRID_DATA::cell2cell;
  const int n = GRID_DATA::ncells;
  const int nd = GRID_DATA::ncellsd;
  const float alpha = 0.92f;  // partial cancellation
  ensure_solver_work();
  auto& wk = SOLVER_DATA::work;
  float* r = wk.column(1) - 1;  // 1-based views
  float* d = wk.column(2) - 1;
  float* bs = wk.column(3) - 1;
  float* bw = wk.column(4) - 1;
  float* bp = wk.column(5) - 1;
  float* bn = wk.column(6) - 1;
  float* be = wk.column(7) - 1;

  // Ghost entries are zero: a ghost neighbour adds nothing to the factors and
  // sweeps; its known value acts only through the residual.
#pragma omp parallel for schedule(static) if (nd - n > 1000 && n > qel::solver::parallel_min)
  for (int i = n + 1; i <= nd; ++i) d[i] = bs[i] = bw[i] = bp[i] = bn[i] = be[i] = 0.0f;

  // Factorisation along the cell order (south and west come first), as a
  // wavefront over the grid (wavefront.h).
  qel::solver::ensure_grid_wavefronts();
  qel::solver::wavefront_run(qel::solver::grid_forward, [&](int c) {
    const int S = cell2cell(3, c), W = cell2cell(4, c);
    bs[c] = -acoef(3, c) / (1.0f + alpha * be[S]);
    bw[c] = -acoef(4, c) / (1.0f + alpha * bn[W]);
    const float p1 = alpha * bw[c] * bn[W];
    const float p2 = alpha * bs[c] * be[S];
    bp[c] = 1.0f / (p2 + p1 + ap(c) - bs[c] * bn[S] - bw[c] * be[W]);
    be[c] = -(acoef(2, c) + p2) * bp[c];
    bn[c] = -(acoef(1, c) + p1) * bp[c];
  });

  float rho1 = 0.0f;
  float* phiv = phi.data() - 1;
  for (int it = 1; it <= niter; ++it) {
    // The residual of the incoming phi, formed as the forward sweep reaches
    // each cell (every phi is final by then), its norm summed afterwards in
    // the fixed chunks; the correction of phi as the backward sweep finishes
    // a cell.
    qel::solver::wavefront_run(qel::solver::grid_forward, [&](int c) {
      r[c] = acoef(1, c) * phiv[cell2cell(1, c)] + acoef(2, c) * phiv[cell2cell(2, c)] +
             acoef(3, c) * phiv[cell2cell(3, c)] + acoef(4, c) * phiv[cell2cell(4, c)] + su(c) - ap(c) * phiv[c];
      d[c] = (r[c] - bs[c] * d[cell2cell(3, c)] - bw[c] * d[cell2cell(4, c)]) * bp[c];
    });
    qel::solver::wavefront_run(qel::solver::grid_backward, [&](int c) {
      d[c] = d[c] - bn[c] * d[cell2cell(1, c)] - be[c] * d[cell2cell(2, c)];
      phiv[c] = phiv[c] + d[c];
    });
    const float sum = qel::solver::chunked_sum(n, [&](int i) { return r[i] * r[i]; });
    const float rho = std::sqrt(sum / static_cast<float>(n));
    if (it == 1) rho1 = rho;
    const float q = rho / std::max(rho1, 1.0e-6f);
    if (it > niter / 2 && q < 0.001f) return;
    if (q > 10.0f) return;  // diverging
  }
}
