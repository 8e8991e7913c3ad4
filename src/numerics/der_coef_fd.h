// der_coef_fd.h - finite-difference gradient weights along the grid axes
// (method 8), for grids whose active cells are all simple.
#pragma once

#include "DER_LIB.h"

// For the cells idcellder(1..ncellder): d/dx from the cell and its east and
// west neighbours, d/dy from the cell and its north and south neighbours;
// central (second order on uneven spacing) where both neighbours count,
// one-sided where one does. A grid that is not all simple stops the run.
void DER_COEF_FD(der_op_rec& op, int ncellsd, int ncellder, const qel::Array1<int>& idcellder);
