// series_smooth.cpp - moving-average and convolution smoothing of series,
// harmonic amplitude and phase.
#include "base/series_smooth.h"

#include <algorithm>
#include <cmath>
#include <vector>

void SMOOTH_SERIES(int passes, int& width, int n, float* v) {
  if (width % 2 == 0) width = width + 1;
  // A width below 1 (a negative setting) is no window at all, not a negative one.
  const int h = std::max(0, (width - 1) / 2);
  if (passes <= 0 || n <= 0) return;
  std::vector<float> u(static_cast<std::size_t>(n));
  for (int pass = 1; pass <= passes; ++pass) {
    for (int k = 1; k <= n; ++k) {
      const int r = std::min({h, k - 1, n - k});
      float sum = 0.0f;
      for (int m = k - r; m <= k + r; ++m) sum += v[m - 1];
      u[k - 1] = sum / static_cast<float>(2 * r + 1);
    }
    std::copy(u.begin(), u.end(), v);
  }
}

void SMOOTH_VECTOR_SERIES(int passes, int& width, int n, float* magnitude, float* direction) {
  if (n <= 0) {
    if (width % 2 == 0) width = width + 1;
    return;
  }
  std::vector<float> a(static_cast<std::size_t>(n));
  std::vector<float> b(static_cast<std::size_t>(n));
  for (int k = 0; k < n; ++k) {
    a[k] = magnitude[k] * std::sin(direction[k]);
    b[k] = magnitude[k] * std::cos(direction[k]);
  }
  SMOOTH_SERIES(passes, width, n, a.data());
  SMOOTH_SERIES(passes, width, n, b.data());
  for (int k = 0; k < n; ++k) {
    magnitude[k] = std::sqrt(a[k] * a[k] + b[k] * b[k]);
    // Adding +0 turns a negative zero east component (a negative magnitude at
    // direction 0 when nothing was smoothed) into +0, so that a westward
    // vector gets +pi and every direction lies in (-pi, pi].
    direction[k] = std::atan2(a[k] + 0.0f, b[k]);
  }
}

void HARMONIC_AMPLITUDE_PHASE(int n, const float* v, const float* theta, float& amplitude, float& phase) {
  if (n < 1) {
    // No samples: no harmonic (rather than the 0/0 of an empty mean).
    amplitude = 0.0f;
    phase = 0.0f;
    return;
  }
  float s = 0.0f;
  float c = 0.0f;
  for (int k = 0; k < n; ++k) {
    s += v[k] * std::sin(theta[k]);
    c += v[k] * std::cos(theta[k]);
  }
  const float fn = static_cast<float>(n);
  const float cm = c / fn;
  const float sm = s / fn;
  amplitude = std::sqrt(cm * cm + sm * sm);
  phase = std::atan2(sm, cm);
  if (phase < 0.0f) phase += 6.2831855f;
}

void SMOOTH_SERIES_KERNEL(int nk, const float* kernel, int n, float* v) {
  if (nk < 1 || n < 1) return;
  // work(m) = sum_j kernel(j) v(m-j+1) / sum_j kernel(j), over the j for which
  // v(m-j+1) exists, m = 1..n+nk-1; the centred part is taken back.
  const int nwork = n + nk - 1;
  std::vector<float> work(static_cast<std::size_t>(nwork));
  for (int m = 1; m <= nwork; ++m) {
    float sum = 0.0f;
    float weight = 0.0f;
    for (int j = 1; j <= nk; ++j) {
      const int src = m - j + 1;
      if (src < 1 || src > n) continue;
      sum += kernel[j - 1] * v[src - 1];
      weight += kernel[j - 1];
    }
    work[m - 1] = sum / weight;
  }
  const int shift = nk / 2;
  for (int k = 1; k <= n; ++k) v[k - 1] = work[k + shift - 1];
}

void SMOOTH_SERIES_BOX(int passes, int width, int n, float* v) {
  if (width < 1) return;
  // A box of `width` equal weights; for an odd width the centring shift is
  // (width-1)/2 and for an even one width/2, which is floor(width/2) in both.
  const std::vector<float> box(static_cast<std::size_t>(width), 1.0f / static_cast<float>(width));
  for (int pass = 1; pass <= passes; ++pass) SMOOTH_SERIES_KERNEL(width, box.data(), n, v);
}
