// Compressed-row copy of the active-cell system.
#include "solver/csr.h"

#include "GRID_DATA.h"
#include "SOLVER_DATA.h"
#include "solver/ilu.h"
#include "solver/kernels.h"

// Keeps the active-cell matrix in compressed rows, each ordered as lower neighbours, diagonal,
// upper neighbours. CSR_BUILD derives that layout from the cell connectivity and remembers which
// face feeds each entry; the two COEF2CSR routines then only refill values, so the build must come
// first and again whenever the connectivity changes. CEAAMBK multiplies a matrix in this form by a
// vector.
void CSR_BUILD() {
  using namespace SOLVER_DATA;
  qel::solver::ilu_pattern_changed();
  ++csr_pattern;
  ilu_from_csr = false;
  using GRID_DATA::cell2cell;
  using GRID_DATA::ncells;
  using GRID_DATA::ncface;

  csr_row(1) = 1;
  int p = 0;
  for (int i = 1; i <= ncells; ++i) {
    // Lower part: neighbours numbered below i, ascending; each step takes the
    // face with the smallest neighbour above the one taken before.
    int nlow = 0;
    int last = 0;
    for (;;) {
      int best_face = 0, best = 0;
      for (int k = 1; k <= ncface(i); ++k) {
        const int n = cell2cell(k, i);
        // With last starting at 0, neighbour numbers below 1 are passed over. Cell 5 with
        // neighbours 9, 2, 7, 3 stores columns 2, 3, 5, 7, 9.
        if (n > last && n < i && (best_face == 0 || n < best)) {
          best_face = k;
          best = n;
        }
      }
      if (best_face == 0) break;
      ++p;
      csr_col(p) = best;
      ++nlow;
      csr_lowface(i, nlow) = best_face;
      last = best;
    }
    ++p;
    csr_col(p) = i;
    csr_nlow(i) = nlow;
    // Upper part: active neighbours numbered above i, ascending.
    int nupp = 0;
    last = i;
    for (;;) {
      int best_face = 0, best = 0;
      for (int k = 1; k <= ncface(i); ++k) {
        const int n = cell2cell(k, i);
        // The bound at ncells keeps ghost cells out of the matrix.
        if (n > last && n <= ncells && (best_face == 0 || n < best)) {
          best_face = k;
          best = n;
        }
      }
      if (best_face == 0) break;
      ++p;
      csr_col(p) = best;
      ++nupp;
      csr_uppface(i, nupp) = best_face;
      last = best;
    }
    csr_nupp(i) = nupp;
    csr_row(i + 1) = p + 1;
  }

  // Face-position map: the refill scatters each face straight to its entry.
  int q = 0;
  for (int i = 1; i <= ncells; ++i) {
    for (int m = 1; m <= csr_nlow(i); ++m) csr_pos(i, csr_lowface(i, m)) = q + m;
    q += csr_nlow(i) + 1;
    // Slot 0 holds the diagonal, as faces count from 1. With q = 3 and one lower neighbour, that
    // entry is 4 and the diagonal 5.
    csr_pos(i, 0) = q;
    for (int m = 1; m <= csr_nupp(i); ++m) csr_pos(i, csr_uppface(i, m)) = q + m;
    q += csr_nupp(i);
  }
}

void COEF2CSR(const qel::Array2<float>& acoef, const qel::Array1<float>& ap) {
  using namespace SOLVER_DATA;
  const int n = GRID_DATA::ncells;
  ilu_from_csr = false;
#pragma omp parallel for schedule(static) if (n > qel::solver::parallel_min)
  // Rows own separate entries, so threads never write the same one.
  for (int i = 1; i <= n; ++i) {
    for (int m = 1; m <= csr_nlow(i); ++m) {
      const int k = csr_lowface(i, m);
      // Negated because the system subtracts neighbour terms.
      csr_val(csr_pos(i, k)) = -acoef(k, i);
    }
    csr_val(csr_pos(i, 0)) = ap(i);
    for (int m = 1; m <= csr_nupp(i); ++m) {
      const int k = csr_uppface(i, m);
      csr_val(csr_pos(i, k)) = -acoef(k, i);
    }
  }
}

void COEF2CSR_SERIAL(const qel::Array2<float>& acoef, const qel::Array1<float>& ap) {
  using namespace SOLVER_DATA;
  const int n = GRID_DATA::ncells;
  ilu_from_csr = false;
  // The running position replaces csr_pos and relies on CSR_BUILD's entry order, which ties this
  // loop to one thread.
  int pos = 0;
  for (int i = 1; i <= n; ++i) {
    for (int m = 1; m <= csr_nlow(i); ++m) csr_val(++pos) = -acoef(csr_lowface(i, m), i);
    csr_val(++pos) = ap(i);
    for (int m = 1; m <= csr_nupp(i); ++m) csr_val(++pos) = -acoef(csr_uppface(i, m), i);
  }
}

// Row pointers and columns count from 1, the raw arrays from 0. y must not overlap x, which other
// rows still read.
void CEAAMBK(int n, const float* val, const int* col, const int* rowp, const float* x, float* y) {
#pragma omp parallel for schedule(static) if (n > qel::solver::parallel_min)
  for (int i = 1; i <= n; ++i) {
    float s = 0.0f;
    for (int p = rowp[i - 1]; p <= rowp[i] - 1; ++p) s += val[p - 1] * x[col[p - 1] - 1];
    y[i - 1] = s;
  }
}
