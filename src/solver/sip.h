// sip.h - the five-point reading of the coefficient system and Stone's
// strongly implicit procedure.
//
// Five-point reading: faces 1..4 of every active cell are its north, east,
// south and west faces; south and west neighbours are active cells numbered
// below the cell or ghost cells, north and east neighbours active cells
// numbered above it or ghost cells (FIVE_POINT_GRID_FITS). The south and west
// couplings form the lower triangle, north and east the upper one.
#pragma once

#include "qel_array.h"

// Incomplete LU with partial cancellation (alpha = 0.92), recomputed every
// call, then at most niter correction iterations. Stops after more than half
// of them once the residual norm is below a thousandth of the incoming one,
// and at once when it exceeds ten times the incoming one.
void SIP5(int niter, const qel::Array2<float>& acoef, const qel::Array1<float>& ap, const qel::Array1<float>& su,
          qel::Array1<float>& phi);
