// interp_curv.cpp - appliers of curvilinear-grid coefficient records.
#include "grid/interp_curv.h"

#include <cmath>

namespace {

// The range is open at both ends, so a value equal to lo or hi is rejected. A NaN fails the
// comparisons and is skipped too, which keeps it out of the sums.
inline bool counts(float v, float undef, float lo, float hi) {
  return std::fabs(v - undef) > 0.001f && v > lo && v < hi;
}

// A corner outside the ni x nj nodes (a record that does not belong to this
// grid, such as a stale cache entry) is no source: it is skipped like an
// undefined value instead of being read from beyond the field.
inline bool on_grid(int i, int j, int ni, int nj) { return i >= 1 && i <= ni && j >= 1 && j <= nj; }

// The four corners of a target in the order they are summed: (i, j),
// (i, j+1), (i+1, j), (i+1, j+1).
constexpr int corner_a[4] = {1, 1, 2, 2};
// Entries are 1-based because they also index the weight record: k = 1 gives the pair (1, 2),
// hence weight w(1, 2, t) and node (i, j+1).
constexpr int corner_b[4] = {1, 2, 1, 2};

void scalar_loop(int ni, int nj, int n, const qel::Array2<int>& ind, const qel::Array3<float>& w, float undef,
                 float lo, float hi, float fill, const qel::Array2<float>& phi, qel::Array1<float>& out) {
#pragma omp parallel for schedule(static)
  for (int t = 1; t <= n; ++t) {
    const int i = ind(1, t), j = ind(2, t);
    // A zero in either index marks a target without sources. Two negative indices pass this test,
    // but all four corners then fail on_grid and the target still ends with the fill value.
    if (i * j == 0) {
      out(t) = fill;
      continue;
    }
    float sum = 0.0f, wsum = 0.0f;
    for (int k = 0; k < 4; ++k) {
      // The - 1 turns the 1-based corner number into an offset of 0 or 1. With i = ni the corners
      // in column ni + 1 are skipped and those in column ni carry the value.
      const int ii = i + corner_a[k] - 1, jj = j + corner_b[k] - 1;
      if (!on_grid(ii, jj, ni, nj)) continue;
      const float v = phi(ii, jj);
      if (!counts(v, undef, lo, hi)) continue;
      const float wk = w(corner_a[k], corner_b[k], t);
      sum += wk * v;
      wsum += wk;
    }
    // Dividing by the weights actually used keeps a uniform field uniform when corners drop out:
    // with weights 0.4, 0.3, 0.2, 0.1, a field of 5 and the last corner undefined, 4.5 / 0.9 = 5.
    // The threshold prevents a division by zero or by a negligible weight.
    out(t) = wsum > 1e-6f ? sum / wsum : fill;
  }
}

void vector_loop(int ni, int nj, int n, const qel::Array2<int>& ind, const qel::Array3<float>& w, float undef,
                 float lo, float hi, float fill, const qel::Array2<float>& u, const qel::Array2<float>& v,
                 qel::Array1<float>& uout, qel::Array1<float>& vout) {
#pragma omp parallel for schedule(static)
  for (int t = 1; t <= n; ++t) {
    const int i = ind(1, t), j = ind(2, t);
    if (i * j == 0) {
      uout(t) = fill;
      vout(t) = fill;
      continue;
    }
    float usum = 0.0f, vsum = 0.0f, wsum = 0.0f;
    for (int k = 0; k < 4; ++k) {
      const int ii = i + corner_a[k] - 1, jj = j + corner_b[k] - 1;
      if (!on_grid(ii, jj, ni, nj)) continue;
      const float uv = u(ii, jj), vv = v(ii, jj);
      // Both components must be valid for a node to count, so that one wsum serves both and the
      // result mixes no components from different sets of nodes.
      if (!counts(uv, undef, lo, hi) || !counts(vv, undef, lo, hi)) continue;
      const float wk = w(corner_a[k], corner_b[k], t);
      usum += wk * uv;
      vsum += wk * vv;
      wsum += wk;
    }
    if (wsum > 1e-6f) {
      uout(t) = usum / wsum;
      vout(t) = vsum / wsum;
    } else {
      uout(t) = fill;
      vout(t) = fill;
    }
  }
}

}  // namespace

// Only out(1..n) is written; entries beyond n keep the caller's values.
void INTERP_SCAL_CURV2TEL(int ni, int nj, int /*nd*/, int n, const qel::Array2<int>& curv2tel_ind,
                          const qel::Array3<float>& curv2tel_w, float undef, float lo, float hi, float fill,
                          const qel::Array2<float>& phi, qel::Array1<float>& out) {
  scalar_loop(ni, nj, n, curv2tel_ind, curv2tel_w, undef, lo, hi, fill, phi, out);
}

void INTERP_VEC_CURV2TEL(int ni, int nj, int /*nd*/, int n, const qel::Array2<int>& curv2tel_ind,
                         const qel::Array3<float>& curv2tel_w, float undef, float lo, float hi, float fill,
                         const qel::Array2<float>& u, const qel::Array2<float>& v, qel::Array1<float>& uout,
                         qel::Array1<float>& vout) {
  vector_loop(ni, nj, n, curv2tel_ind, curv2tel_w, undef, lo, hi, fill, u, v, uout, vout);
}

void INTERP_CURV2PTS(int ni, int nj, int m, const qel::Array2<int>& curv2tel_ind,
                     const qel::Array3<float>& curv2tel_w, float undef, float lo, float hi, float fill,
                     const qel::Array2<float>& phi1, qel::Array1<float>& out1, const qel::Array2<float>* phi2,
                     qel::Array1<float>* out2) {
  // The vector path needs both optional pointers; with either one null, only out1 is written. In
  // the vector path an invalid phi2 value also removes that node from out1, so out1 can differ
  // from a scalar call on the same phi1.
  if (phi2 != nullptr && out2 != nullptr)
    vector_loop(ni, nj, m, curv2tel_ind, curv2tel_w, undef, lo, hi, fill, phi1, *phi2, out1, *out2);
  else
    scalar_loop(ni, nj, m, curv2tel_ind, curv2tel_w, undef, lo, hi, fill, phi1, out1);
}
