// interp_coefficients.h - fields between the flow grid and the wave grid
// through stored interpolation coefficients.
#pragma once

#include "qel_array.h"

// A wave field (ni, nj) to every flow cell 1..ncellsd: every wave cell counts,
// -999 where the corner weights sum to 1e-6 or less, outside points by the
// taper (mode 1). Vectors are not turned.
void TO_FLOW_GRID_SCALAR(const qel::Array2<float>& f, qel::Array1<float>& out);
void TO_FLOW_GRID_VECTOR(const qel::Array2<float>& fx, const qel::Array2<float>& fy, qel::Array1<float>& outx,
                         qel::Array1<float>& outy);
