// ilu.h - incomplete LU factorisations of the compressed-row copy and their
// application.
//
// ILUTP: threshold factorisation keeping at most ilu_fill entries per row in
// L (and in U with the diagonal), dropping small multipliers and small U
// entries, and exchanging columns when an entry of U is much larger than the
// diagonal. The exchange is remembered (ilu_cellof) and undone by
// CSR_SUBSTITUTE, so the factors always precondition the matrix in cell
// numbering; the compressed-row copy itself is never renumbered.
#pragma once

// Factorises the compressed-row copy of order n; ierr is always 0.
void ILUTP(int n, int& ierr);

// x = (LU)^-1 y with the stored factors (x and y may be the same vector;
// pointers to entry 1, n entries).
void CSR_SUBSTITUTE(int n, const float* y, float* x);

// Moves the keep entries of largest magnitude of a(1..n) to the front,
// carrying ind along (pointers to entry 1). Nothing when keep < 1 or keep > n.
void CSR_ROW_SORT(float* a, int* ind, int n, int keep);

// Factorisation without fill, dropping or exchanges into the same arrays.
void ILU0(int n);
