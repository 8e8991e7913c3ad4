// setup_runup.cpp - wave set-up and run-up carried by the march.
//
// The set-up eta grows from column to column by the change of the radiation
// stress Sxx along x (and of Sxy across the rows) over the depth, limited to
// 1 mm per column; inside the surf zone the water rises with the shoaling
// bed. Run-up cells (dry cells listed by the structures file or found on the
// grid) are wetted while the set-up stays below the run-up height of their
// row, which follows from running statistics of the incident heights.
#include <algorithm>
#include <cmath>

#include "WAVE_MODEL_DATA.h"
#include "wave/loop/orientation.h"
#include "wave/march/march_steps.h"

namespace W = WAVE_MODEL_DATA;

namespace {

bool wet(int i, int j) { return W::dep(i, j) > 0.001f; }

void scale_row(int j, float factor) {
  for (int f = 1; f <= W::nfreq; ++f)
    for (int m = W::ith1; m <= W::ith2; ++m) W::ecol(j, f, m) *= factor;
}

// The set-up recurrence, the edge rules and the first smoothing of column c.
void column_setup(int c) {
  const int nrow = W::nrow;
  auto& eta = W::weta;
  const float b = W::dmax > 1.0f ? 0.5f : 0.05f;
  for (int j = 2; j <= nrow - 1; ++j) {
    if (!wet(c, j)) continue;
    const float ds = W::sxx(c, j) - W::sxx(c - 1, j) + 0.5f * (W::sxy(c, j + 1) - W::sxy(c, j - 1)) * W::dxc(c) / W::dyr(j);
    const float reference = std::max({W::dep(c, j), b, W::dep(c - 1, j) - 0.05f * W::dxc(c)});
    const float d = std::min(0.001f, std::max(-0.001f, ds / reference));
    float e = eta(c - 1, j) - d;
    if (W::ibrk(c, j) == 1) e = std::max(0.0f, eta(c - 1, j) + (W::dep(c - 1, j) - W::dep(c, j)) / 5.0f);
    eta(c, j) = W::dep(c, j) > 2.0f ? std::min(0.01f, e) : e;
  }
  for (int j = 2; j <= nrow - 1; ++j) {
    if (!wet(c, j)) continue;
    if (!wet(c, j - 1)) eta(c, j) = eta(c, j + 1);
    if (!wet(c, j + 1)) eta(c, j) = eta(c, j - 1);
    if (!wet(c + 1, j)) eta(c, j) = 0.5f * (eta(c - 1, j) + 0.085f * (W::hwave(c - 1, j) + W::hwave(c, j)));
  }
  auto& m = W::work_t;
  for (int j = 2; j <= nrow - 1; ++j) m(j) = (eta(c, j - 1) + eta(c, j) + eta(c, j + 1)) / 3.0f;
  for (int j = 2; j <= nrow - 1; ++j)
    if (wet(c, j)) eta(c, j) = 0.5f * (m(j) + eta(c - 1, j));
  if (wet(c, 1)) eta(c, 1) = eta(c, 2);
  if (wet(c, nrow)) eta(c, nrow) = eta(c, nrow - 1);
}

// Wets the run-up cell (c + 1, j) for the set-up eta; true in the first of
// the two wetting cases (the set-up above the entry's height).
void wet_runup_cell(int c, int j, float e, float zr, float h) {
  const int nrow = W::nrow;
  const float w = 2.0f * e + W::tide - zr;
  W::icode(c + 1, j) = 1;
  const float old = W::dep(c + 1, j);
  const bool above = e > zr - W::tide;
  const float nd = above ? std::max(0.01f, W::tide + e - zr) : std::max(0.01f, 0.5f * (h + w));
  W::dep(c + 1, j) = nd;
  const float below = j > 1 ? W::dep(c, j - 1) : h, over = j < nrow ? W::dep(c, j + 1) : h;
  W::depn(c + 1, j) = (below + h + nd) / 3.0f;
  W::depn(c + 1, j + 1) = (over + h + nd) / 3.0f;
  if (!above || old == -2.0002f) return;
  // The cells behind of the same depth are wetted with it (at most 30).
  for (int k = 1; k <= 30 && c + 1 + k <= W::ncol; ++k) {
    const int i = c + 1 + k;
    if (W::dep(i, j) != old) break;
    W::dep(i, j) = nd;
    W::icode(i, j) = 1;
    W::depn(i, j) = nd;
    W::depn(i, j + 1) = nd;
    if (k == 1) W::weta(c, j) *= 0.5f;
  }
}

// The run-up step of column c; true when an entry was treated.
bool column_runup(int c) {
  const int nrow = W::nrow;
  auto& eta = W::weta;
  const float ft = 1.0f + 1.5f * std::tanh(W::tpeak - 3.0f);
  bool treated = false;
  for (int j = 1; j <= nrow; ++j) {
    if (W::dep(c + 1, j) > 0.05f && eta(c, j) > 0.01f) eta(c, j) = 0.5f * eta(c, j) + 0.005f;
    if (!(W::dep(c, j) > 0.001f && 0.5f * W::hwave(c, j) >= W::dep(c + 1, j))) continue;
    for (int e = W::runup_first(c + 1, j); e != 0; e = W::runup_next[static_cast<std::size_t>(e)]) {
      treated = true;
      const float zr = W::runup_cells[static_cast<std::size_t>(e - 1)].height;
      const float hp = W::dep(c - 1, j), h = W::dep(c, j), etap = eta(c - 1, j);
      if (W::dep(c + 1, j) <= 0.001f && W::rucoef(j) == 1.0f) {
        const float s = (hp - h) / W::dxc(c);
        W::rucoef(j) = s > 0.0f && s < 0.25f ? 34.0f * std::pow(s, 2.8f) + 0.299f : 0.99999f;
      }
      const float a = (hp - W::tide - etap + zr) / 5.0f;
      const float rise = etap + a;
      if (hp < 0.01f) {
        eta(c, j) = rise;
      } else {
        const float r = W::hwave(c, j) / W::hwave(c - 1, j);
        if (r < 1.05f) {
          eta(c, j) = rise;
        } else {
          W::hwave(c, j) = 1.1f * W::hwave(c, j) / r;
          eta(c, j) = 1.1f * rise / r;
          W::etot(j) /= r * r;
          scale_row(j, 1.0f / (r * r));
        }
      }
      if (h >= 2.0f * hp) eta(c, j) = etap - a;
      const float f = W::tpeak > 3.0f ? ft : 1.0f;
      const float ru = W::rucoef(j) * std::max(W::rus2(j), std::min(1.5f * W::rus3(j), 2.3f * W::rus1(j) * f));
      const float now = eta(c, j);
      if (now > ru) {
        eta(c, j) = 0.5f * (now + etap);
        continue;
      }
      if (2.0f * now + W::tide - zr > 0.001f) wet_runup_cell(c, j, now, zr, h);
    }
  }
  return treated;
}

// The second smoothing of a column whose run-up step treated an entry.
void second_smoothing(int c) {
  const int nrow = W::nrow;
  auto& eta = W::weta;
  auto& t = W::work_t;
  auto& u = W::work_u;
  for (int j = 2; j <= nrow - 1; ++j) t(j) = (eta(c, j - 1) + eta(c, j) + eta(c, j + 1)) / 3.0f;
  for (int j = 2; j <= nrow - 1; ++j) {
    if (W::icode(c + 1, j) >= 4 && W::icode(c + 1, j - 1) > 0 && W::icode(c + 1, j + 1) > 0) W::icode(c + 1, j) = 1;
    if (!wet(c, j)) continue;
    if (!wet(c, j + 1)) {
      t(j) = 0.5f * (eta(c, j) + eta(c, j - 1));
    } else if (!wet(c, j - 1)) {
      t(j) = 0.5f * (eta(c, j) + eta(c, j + 1));
    }
  }
  t(1) = t(2);
  t(nrow) = t(nrow - 1);
  for (int j = 2; j <= nrow - 1; ++j) {
    u(j) = 0.5f * (W::dep(c + 1, j - 1) + W::dep(c + 1, j + 1));
    if (W::dep(c + 1, j + 1) < 0.001f) u(j) = 0.5f * W::dep(c + 1, j - 1);
    if (W::dep(c + 1, j - 1) < 0.001f) u(j) = 0.5f * W::dep(c + 1, j + 1);
  }
  u(1) = u(2);
  u(nrow) = u(nrow - 1);
  eta(c, 1) = t(1);
  if (W::dep(c + 1, 2) > 0.001f && u(1) > W::dep(c + 1, 1)) {
    W::dep(c + 1, 1) = u(1);
    W::depn(c + 1, 1) = W::depn(c + 1, 2) = 0.5f * (W::dep(c, 1) + u(1));
  }
  for (int j = 2; j <= nrow; ++j) {
    eta(c, j) = wet(c, j) || j == nrow ? t(j) : (t(j - 1) + t(j) + t(j + 1)) / 3.0f;
    const bool beside = j == nrow ? W::dep(c + 1, j - 1) > 0.001f
                                   : W::dep(c + 1, j - 1) > 0.001f || W::dep(c + 1, j + 1) > 0.001f;
    if (beside && u(j) > W::dep(c + 1, j)) {
      W::dep(c + 1, j) = u(j);
      W::depn(c + 1, j) = W::depn(c + 1, j + 1) = 0.5f * (W::dep(c, j) + u(j));
    }
  }
}

}  // namespace

namespace qel::wave {

void index_runup_cells() {
  W::runup_first.fill(0);
  W::runup_next.assign(W::runup_cells.size() + 1, 0);
  // Entries are chained in list order at each cell.
  for (int e = static_cast<int>(W::runup_cells.size()); e >= 1; --e) {
    const auto& r = W::runup_cells[static_cast<std::size_t>(e - 1)];
    int i, j;
    input_to_march(r.i, r.j, i, j);
    if (i < 1 || i > W::ncol || j < 1 || j > W::nrow) continue;
    W::runup_next[static_cast<std::size_t>(e)] = W::runup_first(i, j);
    W::runup_first(i, j) = e;
  }
}

void runup_row_statistics(int c, int j) {
  const float h = W::hwave(c, j);
  if (W::ibrk(c, j) != 0 || !(h > 0.001f)) return;
  float sum = 0.0f;
  for (int f = 1; f <= W::nfreq; ++f) {
    float ef = 0.0f;
    for (int m = W::ith1; m <= W::ith2; ++m) ef += W::ecol(j, f, m);
    sum += W::freq(f) * ef * ef / W::dfreq(f);
  }
  const float m0 = (h / 4.0f) * (h / 4.0f);
  const float qp = 2.0f * sum / (m0 * m0);
  W::rus1(j) = 0.5f * (W::rus1(j) + h / std::sqrt(qp));
  if (std::fabs(W::rus2(j) - h) < 0.05f * W::rus2(j)) W::rus2(j) = 0.5f * (W::rus2(j) + h);
  W::rus3(j) = 0.6666f * h + 0.3333f * W::rus3(j);
}

void setup_and_runup(int c) {
  const int ncol = W::ncol, nrow = W::nrow;
  if (c == ncol) {
    for (int j = 1; j <= nrow; ++j) {
      if (W::dep(ncol, j) > 1.0f) W::weta(ncol, j) = W::weta(ncol - 1, j);
      if (W::dep(1, j) > 0.0001f) W::weta(1, j) = W::weta(2, j);
    }
    return;
  }
  if (c <= 1) return;
  column_setup(c);
  if (column_runup(c)) second_smoothing(c);
}

}  // namespace qel::wave
