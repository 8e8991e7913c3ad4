// march_limiters.cpp - limiters and structure cells of the march.
//
// After each column solution the energy of a row may not grow beyond what
// its neighbours and the previous column allow (growth limiters), isolated
// rows are repaired, and when a column is finished breakwaters transmit part
// of the energy and bottom mounds raise the depth over and behind them for
// the columns still to come.
#include <algorithm>
#include <cmath>

#include "WAVE_MODEL_DATA.h"
#include "wave/loop/orientation.h"
#include "wave/march/march_steps.h"

namespace W = WAVE_MODEL_DATA;

namespace {

// Scales row j of the column spectrum by a factor.
void scale_row(int j, float factor) {
  for (int f = 1; f <= W::nfreq; ++f)
    for (int m = W::ith1; m <= W::ith2; ++m) W::ecol(j, f, m) *= factor;
}

// Row j takes the spectrum and total of row k times a factor.
void copy_row(int j, int k, float factor) {
  for (int f = 1; f <= W::nfreq; ++f)
    for (int m = W::ith1; m <= W::ith2; ++m) W::ecol(j, f, m) = factor * W::ecol(k, f, m);
  W::etot(j) = factor * W::etot(k);
}

}  // namespace

namespace qel::wave {

void lateral_growth_limiter(int i) {
  if (W::ipass <= 1 || i < 2 || W::wspd < 3.0f) return;
  const int nrow = W::nrow;
  const float g = 1.02f + 0.001f * W::wspd * std::fabs(std::sin(W::wdir));
  for (int j = 1; j <= nrow - 1; ++j)
    if (std::sin(W::pdirrow(j + 1)) > 0.0f && W::etot(j + 1) >= 0.001f && W::dep(i, j) >= 1.0f &&
        W::etot(j) >= 0.01f && W::etot(j + 1) / W::etot(j) > g)
      copy_row(j + 1, j, g);
  for (int j = nrow; j >= 2; --j)
    if (std::sin(W::pdirrow(j - 1)) < 0.0f && W::etot(j - 1) >= 0.001f && W::dep(i, j) >= 1.0f &&
        W::etot(j) >= 0.01f && W::etot(j - 1) / W::etot(j) > g)
      copy_row(j - 1, j, g);
  for (int j = 1; j <= nrow; ++j) {
    if (!(W::dep(i - 1, j) < 0.01f && W::dep(i, j) >= 0.1f)) continue;
    const float r = std::sqrt(W::etot(j)) / W::dep(i, j);
    if (r > 0.1f) {
      W::etot(j) = 0.01f * W::dep(i, j) * W::dep(i, j);
      scale_row(j, 0.01f / (r * r));
    }
  }
}

void column_growth_limiter(int i, int s) {
  if (s != 1) return;
  const int nrow = W::nrow;
  if (W::wspd >= 0.1f && i >= 2) {
    for (int j = 1; j <= nrow; ++j) {
      if (W::dep(i, j) < 0.01f || W::etot(j) < 1.0e-5f) continue;
      const float h = 4.0f * std::sqrt(W::etot(j)), hp = W::hwave(i - 1, j);
      if (hp / h > 0.85f) continue;
      float reference;
      if (W::dep(i - 1, j) < 0.01f) {
        reference = 0.5f;
      } else if (hp < 0.012f) {
        if (W::dep(i, j) < 0.1f) continue;
        reference = 0.012f;
      } else {
        reference = hp;
      }
      const float x = h / reference;
      if (x >= 1.5f) {
        W::etot(j) = 2.0f * (reference / 4.0f) * (reference / 4.0f);
        scale_row(j, 2.0f / (x * x));
      }
    }
  } else if (W::wspd >= 0.1f && i == 1 && W::ibnd == 0) {
    for (int j = 1; j <= nrow; ++j) {
      if (W::dep(1, j) < 0.01f) continue;
      const float x = 4.0f * std::sqrt(std::max(W::etot(j), 1.0e-15f)) / W::xrow(j);
      if (x >= 1.2f) {
        W::etot(j) = (W::xrow(j) / 4.0f) * (W::xrow(j) / 4.0f);
        scale_row(j, 1.0f / (x * x));
      }
    }
  } else if (W::wspd < 0.1f && i >= 2) {
    for (int j = 1; j <= nrow; ++j) {
      if (W::dep(i, j) < 0.01f) continue;
      const float h = 4.0f * std::sqrt(W::etot(j)), hp = W::hwave(i - 1, j);
      if (h < 0.5f || hp < 0.5f) continue;
      const float x = h / hp;
      if (x >= 1.15f) {
        W::etot(j) = 1.32f * (hp / 4.0f) * (hp / 4.0f);
        scale_row(j, 1.32f / (x * x));
      }
    }
  }
}

void repair_rows(int i) {
  const int nrow = W::nrow;
  if (W::block_on == 1 && nrow >= 9)
    for (int j = 5; j <= nrow - 4; ++j) {
      if (W::icode(i, j) != 2) continue;
      if (W::icode(i, j + 1) == 0) copy_row(j, j - 1, 1.0f);
      if (W::icode(i, j - 1) == 0) copy_row(j, j + 1, 1.0f);
    }
  // A first row whose wave numbers differ from the second's by more than 5 %
  // takes the second row over.
  if (nrow < 2) return;
  float k1 = 0.0f, k2 = 0.0f;
  for (int f = 1; f <= W::nfreq; ++f)
    for (int m = W::ith1; m <= W::ith2; ++m) {
      k1 += W::wkn(1, f, m);
      k2 += W::wkn(2, f, m);
    }
  if (std::fabs(k1 / k2 - 1.0f) > 0.05f) {
    for (int f = 1; f <= W::nfreq; ++f)
      for (int m = W::ith1; m <= W::ith2; ++m) W::wkn(1, f, m) = W::wkn(2, f, m);
    copy_row(1, 2, 1.0f);
  }
}

void transmit_structures(int c) {
  for (const auto& b : W::bw_cells) {
    int i, j;
    input_to_march(b.i, b.j, i, j);
    if (i != c) continue;
    const float d = W::dep(c, j), width = W::dxc(c), h = W::hwave(c - 1, j);
    float divisor;
    if (b.type >= 6) {
      // Porous breakwater: transmission by the incident height over the width.
      float kt = std::min(0.99f, 0.64f * std::pow(h / width, 0.31f) + 0.4f * std::max(0.0f, b.depth0) / (h + 0.01f));
      kt = std::max(kt, 0.01f);
      divisor = 1.0f / (kt * kt);
      const float q = 4.0f * std::sqrt(W::etot(j)) / (h + 0.01f);
      if (b.type == 6 && q > 0.9f) divisor = 1.25f * q * q;
      if (b.type == 7 && q > 1.01f) divisor = 1.5f * q * q;
    } else {
      // Floating breakwater of draft p1: what passes beneath it.
      W::float_flag = 1;
      int bin = static_cast<int>((W::pi_half + W::dirrow(j) - W::dtheta) / W::dtheta + 1.5f);
      bin = std::clamp(bin, W::ith1, W::ith2);
      const float target = 1.0f / (c >= 2 ? W::twave(c - 1, j) : W::tpeak);
      int k = W::kpk;
      float best = 1.0f;
      for (int f = 1; f <= W::nfreq; ++f)
        if (std::fabs(W::freq(f) - target) < best) {
          best = std::fabs(W::freq(f) - target);
          k = f;
        }
      const float w = std::fabs(W::wkn(j, k, bin));
      const float x = w * width * std::sinh(std::min(w * d, 10.0f)) / std::cosh(std::min(w * std::fabs(d - b.value), 10.0f));
      divisor = 1.0f + x * x;
    }
    W::etot(j) /= divisor;
    for (int f = 1; f <= W::nfreq; ++f)
      for (int m = W::ith1; m <= W::ith2; ++m) W::ecol(j, f, m) /= divisor;
  }
}

void mound_cells_ahead(int c) {
  const int ncol = W::ncol;
  for (const auto& mc : W::mound_cells) {
    int i, j;
    input_to_march(mc.i, mc.j, i, j);
    if (i != c + 1) continue;
    const float h = W::hwave(c, j), d = W::dep(c + 1, j);
    if (d != 0.01f) {
      // Crest under water: the waves raise the depth over it.
      const float half = 0.5f * h;
      const float nd = d <= half ? d + half : d + half * half / d;
      W::dep(c + 1, j) = nd;
      if (nd >= W::dep(c + 2, j) && mc.slope_flag == 0) W::dep(c + 2, j) = nd;
    } else {
      // A dry crest: overtopping by the height over the crest.
      const float a = W::weta(c, j) + mc.crest_depth;
      float nd = (mc.type == 4 ? 0.89f : 0.73f) * h + a;
      if (nd < 0.01f) {
        const float r = std::fabs(a) / (h + 0.01f);
        nd = r > 0.5f ? (mc.type == 4 ? h / (5.0f * r) : h / (20.0f * r)) : 0.01f;
      }
      W::dep(c + 1, j) = nd;
    }
    const float corner = 0.5f * (W::dep(c + 1, j) + W::dep(c + 2, j));
    W::depn(c + 1, j) = corner;
    W::depn(c + 1, j + 1) = corner;
    W::depn(c + 2, j) = std::max(W::depn(c + 2, j), corner);
    W::depn(c + 2, j + 1) = std::max(W::depn(c + 2, j + 1), corner);
    const float fill = std::min(W::dep(c + 1, j), (mc.type == 4 ? 0.38f : 0.27f) * h);
    for (int k = c + 2; k <= std::min(ncol, c + 31); ++k) {
      if (W::dep(k, j) != 0.01f) break;
      W::dep(k, j) = fill;
    }
  }
}

}  // namespace qel::wave
