// bicgstab.h - BiCGStab, right-preconditioned by the incomplete LU factors.
#pragma once

#include "qel_array.h"

// Solves ap(i)*phi(i) - sum_k acoef(k,i)*phi(cell2cell(k,i)) = su(i) for the
// active cells, at most niter iterations, until the 1-norm of the residual
// falls below a thousandth of its value at entry. A residual at entry within
// the floor (kernels.h) returns at once with phi unchanged. A breakdown of
// the iteration starts it again from the iterate at hand; returns false on a
// breakdown in the first iteration after a start, phi then at its last
// finite iterate.
bool PBICGSTAB(int niter, const qel::Array2<float>& acoef, const qel::Array1<float>& ap,
               const qel::Array1<float>& su, qel::Array1<float>& phi);
