// backward_march.cpp - waves reflected back towards the offshore boundary.
//
// The march grid is mirrored along x, so that the shore becomes the first
// column; the spectra saved by the forward march at the backward-reflection
// cells, times the square of their coefficients and turned by the cell's
// orientation, seed the columns where those cells stand, and the same column
// solution marches them back. The reflected field goes to the second height,
// period and direction planes, where the outputs combine it with the forward
// field.
#include <algorithm>
#include <cmath>
#include <utility>

#include "WAVE_MODEL_DATA.h"
#include "base/text_format.h"
#include "wave/march/march_steps.h"
#include "wave/march/wave_column.h"
#include "wave/wave_io.h"

namespace W = WAVE_MODEL_DATA;

namespace {

// Exchanges columns i and ncol + 1 - i of the mirrored fields (the current
// along x changes sign); `all` includes the corner and current fields.
void mirror(bool all) {
  const int ncol = W::ncol, nrow = W::nrow;
  for (int i = 1; i <= ncol / 2; ++i) {
    const int k = ncol + 1 - i;
    std::swap(W::dxc(i), W::dxc(k));
    for (int j = 1; j <= nrow; ++j) std::swap(W::dep(i, j), W::dep(k, j));
    if (!all) continue;
    for (int j = 1; j <= nrow + 1; ++j) {
      std::swap(W::depn(i, j), W::depn(k, j));
      std::swap(W::vcurn(i, j), W::vcurn(k, j));
      const float u = W::ucurn(i, j);
      W::ucurn(i, j) = -W::ucurn(k, j);
      W::ucurn(k, j) = -u;
    }
    for (int j = 1; j <= nrow; ++j) {
      std::swap(W::vcur(i, j), W::vcur(k, j));
      const float u = W::ucur(i, j);
      W::ucur(i, j) = -W::ucur(k, j);
      W::ucur(k, j) = -u;
    }
  }
  if (all && ncol % 2 == 1) {
    // The middle column keeps its place; its current along x still turns.
    const int i = ncol / 2 + 1;
    for (int j = 1; j <= nrow + 1; ++j) W::ucurn(i, j) = -W::ucurn(i, j);
    for (int j = 1; j <= nrow; ++j) W::ucur(i, j) = -W::ucur(i, j);
  }
}

bool is_backward_cell(int i, int j) {
  for (int m = 0; m < W::nbref; ++m)
    if (W::bref_i[static_cast<std::size_t>(m)] == i && W::bref_j[static_cast<std::size_t>(m)] == j) return true;
  return false;
}

// The codes of the mirrored grid from the codes saved at the start of the march.
void mirrored_codes() {
  const int ncol = W::ncol, nrow = W::nrow;
  for (int j = 1; j <= nrow; ++j)
    for (int i = 1; i <= ncol; ++i) {
      const int s = static_cast<int>(W::icode_saved(i, j));
      const int sn = static_cast<int>(W::icode_saved(i + 1, j));
      const bool keep = is_backward_cell(i, j) || (sn > 0 && sn < 6);
      int code = s;
      switch (s) {
        case 2: code = keep ? 2 : 8; break;
        case 3: code = 3; break;
        case 4: code = keep ? 4 : 9; break;
        case 5: code = keep ? 5 : 6; break;
        case 6: code = keep ? 6 : 7; break;
        case 7: code = 4; break;
        case 8: code = 5; break;
        case 9: code = 1; break;
        default: break;
      }
      W::icode(ncol + 1 - i, j) = code;
    }
  for (int i = 1; i <= ncol; ++i)
    for (int j : {1, nrow})
      if (W::icode(i, j) == 3) W::icode(i, j) = 2;
}

}  // namespace

namespace qel::wave {

void backward_march(int ndeep) {
  const int ncol = W::ncol, nrow = W::nrow;
  W::ibackw = 1;
  screen({" ", "*** Backward Reflection Calculation ***", " "});
  mirror(true);
  mirrored_codes();
  // The corner depths of the new last column come from the column before it
  // (the far corner line is kept to be put back).
  for (int j = 1; j <= nrow + 1; ++j) {
    W::work_u(j) = W::depn(ncol + 1, j);
    W::depn(ncol + 1, j) = W::depn(ncol, j);
  }
  if (W::refl_f_on == 1)
    for (int n = 0; n < W::nfref; ++n) {
      W::fref_i[static_cast<std::size_t>(n)] = ncol + 1 - W::fref_i[static_cast<std::size_t>(n)];
      W::fref_dir(n + 1) = -W::fref_dir(n + 1);
    }
  W::ecol.fill(0.0f);
  W::refl_b_on = 0;
  W::nstep = 1;  // the march back goes column by column

  bool started = false;
  for (int c = 1; c <= ncol; ++c) {
    if (c % 25 == 1) screen(qel::text::format("(A,I0)", {"Calc. Backward Reflection at ", c})[0]);
    const int column = ncol + 1 - c;
    bool here = false;
    for (int m = 1; m <= W::nbref; ++m) {
      if (W::bref_i[static_cast<std::size_t>(m - 1)] != column) continue;
      here = true;
      // Seeding: the saved forward spectrum times the squared coefficient,
      // turned by twice the cell's orientation.
      const int j = W::bref_j[static_cast<std::size_t>(m - 1)];
      const float turn = 2.0f * W::bref_dir(m) * W::pi / 180.0f;
      int n = static_cast<int>(turn / W::dtheta);
      if (turn - n * W::dtheta >= 0.5f) ++n;
      const float coef = W::bref_c(m) * W::bref_c(m);
      for (int f = 1; f <= W::nfreq; ++f)
        for (int k = W::ith1; k <= W::ith2; ++k)
          if (k - n >= W::ith1 && k - n <= W::ith2) W::ecol(j, f, k - n) = W::spb(m, f, k) * coef;
    }
    started = started || here;
    if (!started) continue;
    WAVE_COLUMN(c, ndeep);
    const int i = column;
    for (int j = 1; j <= nrow; ++j) {
      // The reflected height may not exceed what the depth leaves beside the forward height.
      const float cap = std::max(0.0f, (W::dep(c, j) * W::dep(c, j) - W::hwave(i, j) * W::hwave(i, j)) / 16.0f);
      if (W::etot(j) > cap && W::etot(j) > 1.0e-15f) {
        const float scale = cap / W::etot(j);
        for (int f = 1; f <= W::nfreq; ++f)
          for (int m = W::ith1; m <= W::ith2; ++m) W::ecol(j, f, m) *= scale;
        W::etot(j) = cap;
      }
      if (W::etot(j) < 1.0e-15f) continue;
      W::hwave1(i, j) = 4.0f * std::sqrt(W::etot(j));
      W::twave1(i, j) = 1.0f / W::fprow(j);
      float es = 0.0f, ec = 0.0f;
      for (int m = W::ith1; m <= W::ith2; ++m) {
        float em = 0.0f;
        for (int f = 1; f <= W::nfreq; ++f) em += W::ecol(j, f, m);
        es += em * W::sth(m);
        ec += em * W::cth(m);
      }
      const float a = std::atan2(es, ec) / W::deg2rad;
      W::dwave1(i, j) = a >= 0.0f ? 180.0f - a : -180.0f - a;
    }
    if (W::irs > 0) COLUMN_RSTRESS(c);
  }

  W::refl_b_on = 1;
  W::ibackw = 0;
  // Back to the unmirrored order: the fields of the march and the currents
  // (a second pass meets them as the first pass had them).
  mirror(true);
  for (int j = 1; j <= nrow + 1; ++j) W::depn(ncol + 1, j) = W::work_u(j);
}

}  // namespace qel::wave
