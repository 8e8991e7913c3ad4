// Incomplete LU factorisations of the compressed-row copy.
#include "solver/ilu.h"

#include <cmath>
#include <utility>

#include "SOLVER_DATA.h"
#include "solver/kernels.h"

void CSR_ROW_SORT(float* a, int* ind, int n, int keep) {
  if (keep < 1 || keep > n) return;
  int first = 1, last = n;
  for (;;) {
    int mid = first;
    const float key = std::fabs(a[first - 1]);
    for (int j = first + 1; j <= last; ++j) {
      if (std::fabs(a[j - 1]) > key) {
        ++mid;
        std::swap(a[mid - 1], a[j - 1]);
        std::swap(ind[mid - 1], ind[j - 1]);
      }
    }
    std::swap(a[mid - 1], a[first - 1]);
    std::swap(ind[mid - 1], ind[first - 1]);
    if (mid == keep) return;
    if (mid > keep) last = mid - 1;
    else first = mid + 1;
  }
}

void ILUTP(int n, int& ierr) {
  using namespace SOLVER_DATA;
  auto& w = ilu_w;
  auto& wcol = ilu_wcol;
  auto& slot = ilu_slot;
  auto& cellof = ilu_cellof;
  auto& placeof = ilu_placeof;

  ilu_col(1) = n + 2;
#pragma omp parallel for schedule(static) if (n > qel::solver::parallel_min)
  for (int j = 1; j <= n; ++j) {
    cellof(j) = j;
    placeof(j) = j;
    slot(j) = 0;
  }
  int next = n + 2;
  bool exchanged = false;

  for (int i = 1; i <= n; ++i) {
    // Unpack row i: L part from position 1, diagonal at i, U part from i+1;
    // columns are handled by their place (the cell number until an exchange).
    int nl = 0, nu = 1;
    wcol(i) = i;
    w(i) = 0.0f;
    slot(i) = i;
    float sum = 0.0f;
    const int row_lo = csr_row(i), row_hi = csr_row(i + 1) - 1;
    for (int pos = row_lo; pos <= row_hi; ++pos) {
      const float t = csr_val(pos);
      sum += std::fabs(t);
      const int k = placeof(csr_col(pos));
      if (k < i) {
        ++nl;
        wcol(nl) = k;
        w(nl) = t;
        slot(k) = nl;
      } else if (k == i) {
        w(i) = t;
      } else {
        ++nu;
        const int e = i + nu - 1;
        wcol(e) = k;
        w(e) = t;
        slot(k) = e;
      }
    }
    const float scale = sum / static_cast<float>(row_hi - row_lo + 1);  // mean magnitude of the row

    // Eliminate with the rows above, in ascending order of place.
    int nm = 0;
    for (int m = 1; m <= nl; ++m) {
      int kmin = m;
      for (int k = m + 1; k <= nl; ++k)
        if (wcol(k) < wcol(kmin)) kmin = k;
      if (kmin != m) {
        std::swap(wcol(m), wcol(kmin));
        std::swap(w(m), w(kmin));
        slot(wcol(m)) = m;
        slot(wcol(kmin)) = kmin;
      }
      const int r = wcol(m);
      slot(r) = 0;
      const float f = w(m) * ilu_val(r);  // multiplier: entry times inverse pivot of row r
      if (std::fabs(f) <= ilu_droptol) continue;
      for (int q = ilu_urow(r); q <= ilu_col(r + 1) - 1; ++q) {
        const float s = f * ilu_val(q);
        const int j = placeof(ilu_col(q));
        const int h = slot(j);
        if (j >= i) {
          if (h == 0) {
            ++nu;
            const int e = i + nu - 1;
            wcol(e) = j;
            slot(j) = e;
            w(e) = -s;
          } else {
            w(h) -= s;
          }
        } else {
          if (h == 0) {
            ++nl;
            wcol(nl) = j;
            slot(j) = nl;
            w(nl) = -s;
          } else {
            w(h) -= s;
          }
        }
      }
      ++nm;
      w(nm) = f;
      wcol(nm) = r;
    }
    for (int k = 1; k <= nu; ++k) slot(wcol(i + k - 1)) = 0;

    // Store the largest multipliers of L (columns are rows of the factor).
    int keep = std::min(nm, ilu_fill);
    CSR_ROW_SORT(&w(1), &wcol(1), nm, keep);
    for (int k = 1; k <= keep; ++k) {
      ilu_val(next) = w(k);
      ilu_col(next) = cellof(wcol(k));
      ++next;
    }
    ilu_urow(i) = next;

    // Drop the small entries of U and keep the largest.
    int c = 0;
    for (int k = 1; k <= nu - 1; ++k) {
      if (std::fabs(w(i + k)) > ilu_droptol * scale) {
        ++c;
        w(i + c) = w(i + k);
        wcol(i + c) = wcol(i + k);
      }
    }
    nu = c + 1;
    keep = std::min(nu, ilu_fill);
    if (c > 0) CSR_ROW_SORT(&w(i + 1), &wcol(i + 1), c, keep);

    // Column exchange when an entry of U dominates the diagonal.
    int kbest = i;
    float vbest = std::fabs(w(i));
    const float vdiag = vbest;
    for (int k = i + 1; k <= i + keep - 1; ++k) {
      if (std::fabs(w(k)) > vbest && std::fabs(w(k)) * ilu_permtol > vdiag) {
        kbest = k;
        vbest = std::fabs(w(k));
      }
    }
    if (kbest != i) {
      std::swap(w(i), w(kbest));
      const int j = wcol(kbest);
      std::swap(cellof(i), cellof(j));
      placeof(cellof(i)) = i;
      placeof(cellof(j)) = j;
      exchanged = true;
    }

    // Store U, columns as cell numbers until the end (later exchanges still move places).
    for (int k = i + 1; k <= i + keep - 1; ++k) {
      ilu_col(next) = cellof(wcol(k));
      ilu_val(next) = w(k);
      ++next;
    }

    // Inverse pivot. A zero pivot becomes a small share of the row's mean
    // magnitude; a row of zeros (no magnitude at all) gets the unit pivot so
    // that the factors stay finite.
    if (w(i) == 0.0f) w(i) = (ilu_droptol + 0.0001f) * scale;
    if (w(i) == 0.0f) w(i) = 1.0f;
    ilu_val(i) = 1.0f / w(i);
    ilu_col(i + 1) = next;
  }

  // Columns of the factors to their final places. The compressed-row copy
  // keeps its cell numbering: the next factorisation starts afresh from it.
  if (exchanged)
    for (int q = ilu_col(1); q <= ilu_col(n + 1) - 1; ++q) ilu_col(q) = placeof(ilu_col(q));
  ilu_permuted = exchanged;
  ierr = 0;
}

void CSR_SUBSTITUTE(int n, const float* y, float* x) {
  using namespace SOLVER_DATA;
  const float* val = ilu_val.data() - 1;  // 1-based views of the factors
  const int* col = ilu_col.data() - 1;
  const int* urow = ilu_urow.data() - 1;
  float* xv = x - 1;
  const float* yv = y - 1;
  for (int i = 1; i <= n; ++i) {
    float s = yv[i];
    for (int q = col[i]; q <= urow[i] - 1; ++q) s -= val[q] * xv[col[q]];
    xv[i] = s;
  }
  for (int i = n; i >= 1; --i) {
    float s = xv[i];
    for (int q = urow[i]; q <= col[i + 1] - 1; ++q) s -= val[q] * xv[col[q]];
    xv[i] = s * val[i];
  }
  // The factors solved for the columns in their exchanged order: the value
  // at place k belongs to cell ilu_cellof(k).
  if (ilu_permuted) {
    float* t = ilu_perm_work.data();
    for (int k = 0; k < n; ++k) t[k] = x[k];
    for (int k = 1; k <= n; ++k) x[ilu_cellof(k) - 1] = t[k - 1];
  }
}

void ILU0(int n) {
  using namespace SOLVER_DATA;
  auto& slot = ilu_slot;
#pragma omp parallel for schedule(static) if (n > qel::solver::parallel_min)
  for (int j = 1; j <= n; ++j) slot(j) = 0;
  ilu_col(1) = n + 2;
  int next = n + 2;
  for (int i = 1; i <= n; ++i) {
    const int first = next;
    ilu_urow(i) = next;
    for (int pos = csr_row(i); pos <= csr_row(i + 1) - 1; ++pos) {
      const int j = csr_col(pos);
      if (j == i) {
        ilu_val(i) = csr_val(pos);
        slot(i) = i;
        ilu_urow(i) = next;
      } else {
        ilu_val(next) = csr_val(pos);
        ilu_col(next) = j;
        slot(j) = next;
        ++next;
      }
    }
    ilu_col(i + 1) = next;
    for (int m = first; m <= ilu_urow(i) - 1; ++m) {
      const int r = ilu_col(m);
      ilu_val(m) = ilu_val(m) * ilu_val(r);
      for (int q = ilu_urow(r); q <= ilu_col(r + 1) - 1; ++q) {
        const int h = slot(ilu_col(q));
        if (h != 0) ilu_val(h) -= ilu_val(m) * ilu_val(q);
      }
    }
    slot(i) = 0;
    ilu_val(i) = 1.0f / ilu_val(i);
    for (int q = first; q <= ilu_col(i + 1) - 1; ++q) slot(ilu_col(q)) = 0;
  }
  ilu_permuted = false;
}
