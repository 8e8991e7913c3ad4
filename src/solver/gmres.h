// gmres.h - restarted GMRES, right-preconditioned by the incomplete LU factors.
#pragma once

#include "qel_array.h"

// Solves ap(i)*phi(i) - sum_k acoef(k,i)*phi(cell2cell(k,i)) = su(i) for the
// active cells by GMRES restarted every 3 steps, at most niter cycles, until
// the 2-norm of the residual falls by a factor of 1000.
void PGMRES(int niter, const qel::Array2<float>& acoef, const qel::Array1<float>& ap,
            const qel::Array1<float>& su, qel::Array1<float>& phi);
