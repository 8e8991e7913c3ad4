// iccg.h - incomplete-Cholesky preconditioned solvers on the five-point
// system (the reading of sip.h).
//
// The factor M = (P + L) P^-1 (P + U): L and U the strictly lower (south,
// west) and upper (north, east) parts of the matrix, P the diagonal of
// pivots, of which only D = 1/P is stored. The pivots treat the matrix as
// symmetric: a cell's own south and west coefficients enter squared.
#pragma once

#include "qel_array.h"

// Conjugate gradients with the factor (pivots floored at 0.001). Stops after
// more than half of niter iterations once the 1-norm of the residual is below
// a thousandth of the incoming one, and at once above ten times it.
//
// The iteration needs a symmetric matrix. Rows that read a neighbour which
// does not read them back (the dry cells of the pressure correction), and
// the rows that read those, are dependent: no other row reads them, so the
// other rows are solved first by the conjugate gradients, with the factor
// of those rows alone, and the dependent rows then by Gauss-Seidel sweeps
// from the others' values. A system without dependent rows is solved as if
// the test were not made.
//
// Returns false when the iteration broke down: an r.z that is not positive
// and finite while the residual is above the floor, or a p.Ap that is not
// positive and finite right after a start (elsewhere the iteration starts
// again from the iterate at hand, p = 0, within the count). phi is then
// left finite at its last iterate.
bool ICCG5(int niter, const qel::Array2<float>& acoef, const qel::Array1<float>& ap, const qel::Array1<float>& su,
           qel::Array1<float>& phi);

// BiCGStab with the factor as right preconditioner (pivots floored at 0.001
// as in ICCG5, additive guards, no divergence exit). Stops once the 1-norm
// ratio is below a thousandth.
void ICCGSTAB5(int niter, const qel::Array2<float>& acoef, const qel::Array1<float>& ap,
               const qel::Array1<float>& su, qel::Array1<float>& phi);
