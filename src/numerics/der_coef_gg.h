// der_coef_gg.h - Green-Gauss gradient weights, and the packing of a cell's
// working weights into an operator that the other coefficient routines share.
#pragma once

#include <string>
#include <vector>

#include "DER_LIB.h"

// Green-Gauss weights of the cells idcellder(1..ncellder), in list order:
// grad(phi) = (1/A) sum_k phi_f,k * dS_k with the face value interpolated
// linearly between the cell and its neighbour, phi_f = (1 - f) phi_i + f phi_n.
// In a wet/dry-aware operator a dry cell gets empty stencils and a dry
// neighbour's face takes the cell's own value. A cell whose face-area vectors
// do not close stops the run.
void DER_COEF_GG(der_op_rec& op, int ncellsd, int ncellder, const qel::Array1<int>& idcellder);

// Moves the working weights wx(0..n), wy(0..n) of cell i, with their member
// cells memx, memy, into column i of op, keeping only weights of magnitude
// above 1e-8, in working order. A column never receives more than `width`
// entries: a cell that would need more stops the run.
void DER_COEF_PACK(int n, const float* wx, const float* wy, const int* memx, const int* memy, int width,
                   der_op_rec& op, int i);

// Spreads the sum of the packed weights of cell i evenly over its members, so
// that a constant field has exactly zero gradient (x and y separately).
void DER_COEF_ZERO_SUM(der_op_rec& op, int i);

// The neighbour's share f of the linear interpolation to face k of cell i:
// face value = (1 - f) phi(i) + f phi(cell2cell(k, i)); the face weights
// fintp of the interpolation library, which the set-up builds before the
// gradient operators.
float der_face_weight(int k, int i);

// Free-form text of a diagnostic line, cut to 100 characters.
std::string der_diag_line(std::string_view label, const std::vector<float>& values);
