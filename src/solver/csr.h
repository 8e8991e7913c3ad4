// csr.h - the compressed-row copy of the active-cell system.
//
// The matrix A of order ncells: A(i,i) = ap(i) and A(i, cell2cell(k,i)) =
// -acoef(k,i) for every face k leading to an active cell; faces to ghost
// cells have no entry (their known values act through the residual, which
// the solvers form from the coefficient form). The structure is built once
// from the connectivity; every Krylov solve refills the values.
#pragma once

#include "qel_array.h"

// Builds csr_row, csr_col, csr_nlow, csr_nupp, csr_lowface, csr_uppface, csr_pos.
void CSR_BUILD();

// Refills csr_val from the coefficient form: parallel over rows, and serially.
void COEF2CSR(const qel::Array2<float>& acoef, const qel::Array1<float>& ap);
void COEF2CSR_SERIAL(const qel::Array2<float>& acoef, const qel::Array1<float>& ap);

// y = A*x for a compressed-row matrix of order n (val, col, rowp 1-based; x, y
// pointers to entry 1).
void CEAAMBK(int n, const float* val, const int* col, const int* rowp, const float* x, float* y);
