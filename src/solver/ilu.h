// ilu.h - incomplete LU factorisations of the compressed-row copy and their
// application.
//
// ILUTP: threshold factorisation keeping at most ilu_fill entries per row in
// L (and in U with the diagonal), dropping small multipliers and small U
// entries, and exchanging columns when an entry of U is much larger than the
// diagonal. The exchange is remembered (ilu_cellof) and undone by
// CSR_SUBSTITUTE, so the factors always precondition the matrix in cell
// numbering; the compressed-row copy itself is never renumbered. Long
// systems are factorised by several threads with the serial result (ilu.cpp).
#pragma once

#include "SOLVER_DATA.h"
#include "solver/wavefront.h"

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

namespace qel::solver {

// Factorisations made so far (ILUTP and ILU0), for the benchmarks.
inline long ilu_factorisations = 0;

// Entries per block of factor storage (a row needing more gets a block of its own).
inline std::size_t ilu_block_entries = std::size_t{1} << 20;

// Bands of the factorisation's rows, for its parallel passes (ilu.cpp), cut
// afresh when the pattern of the compressed-row copy changes.
inline Wavefront ilu_factor;
void ilu_pattern_changed();
// Rows of a band at least. A band's rows go in order on one thread, so a
// band should be one chain (a grid row of a Cartesian grid): the next band
// can then follow it closely, a grid row behind.
inline int ilu_factor_min_band = 64;
// Parallel passes of one factorisation at most (each column exchange ends
// one); the rows left then are factorised on one thread.
inline int ilu_parallel_passes = 32;

// Schedules of the two substitutions with the factors of the last factorisation.
inline Wavefront ilu_forward;
inline Wavefront ilu_backward;

// x = (LU)^-1 y with the stored factors, x a 1-based view of n entries. The
// right-hand side comes row by row: y_of(i) is called at the start of row i
// of the forward sweep and returns y(i); it may also update the caller's
// vectors at entry i (and only there), so that a vector update costs no pass
// of its own. done(i, xi) is called once x(i) is final, likewise free to act
// at entry i only. With several threads these calls come in wavefront order.
template <class Y, class Done>
void ilu_apply(float* x1, Y&& y_of, Done&& done) {
  using namespace SOLVER_DATA;
  const ilu_entry* const* rows = ilu_row.data() - 1;  // 1-based views of the factors
  const int* nlow = ilu_nlow.data() - 1;
  const int* nupp = ilu_nupp.data() - 1;
  const float* diag = ilu_diag.data() - 1;
  wavefront_run(ilu_forward, [&](int i) {
    const ilu_entry* e = rows[i];
    float s = y_of(i);
    for (int q = 0, m = nlow[i]; q < m; ++q) s -= e[q].val * x1[e[q].col];
    x1[i] = s;
  });
  const bool permuted = ilu_permuted;
  wavefront_run(ilu_backward, [&](int i) {
    const ilu_entry* e = rows[i] + nlow[i];
    float s = x1[i];
    for (int q = 0, m = nupp[i]; q < m; ++q) s -= e[q].val * x1[e[q].col];
    x1[i] = s * diag[i];
    if (!permuted) done(i, x1[i]);
  });
  if (permuted) {
    // The factors solved for the columns in their exchanged order: the value
    // at place k belongs to cell ilu_cellof(k).
    const int n = ilu_diag.size();
    float* t = ilu_perm_work.data();
    for (int k = 0; k < n; ++k) t[k] = x1[k + 1];
    for (int k = 1; k <= n; ++k) x1[ilu_cellof(k)] = t[k - 1];
    for (int i = 1; i <= n; ++i) done(i, x1[i]);
  }
}

}  // namespace qel::solver
