// stationary.h - Gauss-Seidel-type solvers on the per-cell coefficient form.
//
// Each solves ap(i)*phi(i) - sum_k acoef(k,i)*phi(cell2cell(k,i)) = su(i) over
// the active cells by a fixed number of sweeps, without a convergence test.
// Ghost values of phi are fixed boundary values, read and never written.
//
// Parallel form: each pass is the serial pass (ascending cells in forward
// passes, descending in backward ones), run as a wavefront over the cell
// connectivity (wavefront.h): a cell is updated once the neighbours before
// it in the pass are updated and before any neighbour after it is, so it
// reads exactly the values the serial pass shows it. The result is the
// serial one at every thread count.
#pragma once

#include "qel_array.h"

using Coef = qel::Array2<float>;
using Vec = qel::Array1<float>;

void GAUSS_SEIDEL(int niter, const Coef& acoef, const Vec& ap, const Vec& su, Vec& phi);
void GAUSS_SEIDEL_SOR(int niter, float omega, const Coef& acoef, const Vec& ap, const Vec& su, Vec& phi);
void SOLV_GS(int niter, const Coef& acoef, const Vec& ap, const Vec& su, Vec& phi);
void SOLV_SOR(int niter, float omega, const Coef& acoef, const Vec& ap, const Vec& su, Vec& phi);
// floor(niter/2) double sweeps (forward, then backward).
void SOLV_SGS(int niter, const Coef& acoef, const Vec& ap, const Vec& su, Vec& phi);
void SOLV_SSOR(int niter, float omega, const Coef& acoef, const Vec& ap, const Vec& su, Vec& phi);
// As SOLV_SSOR with omega = 1 + 0.8*tanh(0.3*m) in double sweep m = 0, 1, ...
void SOLV_SSORAC(int niter, const Coef& acoef, const Vec& ap, const Vec& su, Vec& phi);
