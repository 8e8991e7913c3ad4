// der_coef_gg_recon.h - weights of the lagged-gradient terms of the
// Green-Gauss gradient with cell reconstruction (method 2).
#pragma once

#include "DER_LIB.h"

// Where the line between two cell centres misses the face centre (refinement
// transitions, polygon meshes), each cell value is first carried along the
// face to the face centre with the cell's previous gradient:
//   phi_f = (1 - f)(phi_i + g_i . rp(k, i)) + f (phi_n + g_n . rp(kb, n)).
// This stores, for the cells idcellder(1..ncellder), the weights of the
// g terms in d/dx and d/dy (the phi terms are the Green-Gauss stencils).
void DER_COEF_GG_RECON(der_op_rec& op, int ncellsd, int ncellder, const qel::Array1<int>& idcellder);
