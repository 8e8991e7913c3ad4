// math_lib.cpp - Lagrange weights, secant root finder, index sort, array sum
// and Forchheimer coefficients.
#include "base/math_lib.h"

#include <algorithm>
#include <cmath>
#include <limits>
#include <utility>
#include <vector>

#include "base/platform.h"

void plagr_fit(int n, const float* x1, float xi, int nw, float* w1, int maxorder, int& order, int& start) {
  // 1-based views of the abscissa and the weights.
  auto x = [x1](int i) { return x1[i - 1]; };
  float* w = w1 - 1;

  order = std::min({n - 1, nw - 1, maxorder});

  // Outside the abscissa the series is held at its end values.
  if (xi < x(1)) {
    for (int k = 1; k <= nw; ++k) w[k] = 0.0f;
    w[1] = 1.0f;
    start = 1;
    return;
  }
  if (xi > x(n)) {
    for (int k = 1; k <= nw; ++k) w[k] = 0.0f;
    w[order + 1] = 1.0f;
    start = n - order;
    return;
  }

  // The stencil x(l .. l+order) that brackets xi, searched upward from the
  // start of the previous call on this series (time only moves forward, so
  // the search is short). A guess beyond the last stencil is taken as the
  // last stencil: it lies outside the series and would read past its end.
  const int last = n - order;
  int l = start > 0 ? start : 1;
  if (l > last) l = last;
  while (l <= last && x(l + order) < xi) ++l;
  if (l <= last && x(l) <= xi && xi <= x(l + order)) {
    start = l;
  } else {
    // The guess lay above xi: fall back on a bisection over the whole series.
    qel::console_write_line(" WARNING: Problem calculating starting location in plagr_fit");
    qel::console_write_line("   Using Bisection search");
    int left = 1;
    int right = n - order + 1;
    while (right > left + 1) {
      const int mid = (left + right) / 2;
      if (x(mid) <= xi)
        left = mid;
      else
        right = mid;
    }
    start = left;
  }

  // Lagrange basis polynomials of the stencil points p_j = x(start+j) at xi.
  for (int k = order + 2; k <= nw; ++k) w[k] = 0.0f;
  for (int i = 0; i <= order; ++i) {
    const float pi = x(start + i);
    float wi = 1.0f;
    for (int j = 0; j <= order; ++j) {
      if (j == i) continue;
      const float pj = x(start + j);
      wi = wi * ((xi - pj) / (pi - pj));
    }
    w[i + 1] = wi;
  }

  // The exact weights sum to 1; dividing by their sum removes rounding.
  float sum = 0.0f;
  for (int k = 1; k <= order + 1; ++k) sum += w[k];
  for (int k = 1; k <= nw; ++k) w[k] = w[k] / sum;
}

float plagr_eval(const float* f, const float* w, int order, int start) {
  float value = 0.0f;
  for (int k = 1; k <= order + 1; ++k) value += w[k - 1] * f[start + k - 2];
  return value;
}

void SECANT_ROOT(SecantFunction fn, float target, float data, std::array<float, 3>& x, std::array<float, 2>& r,
                 float& tolx, float& tolr, int& maxit) {
  r[0] = target - fn(data, x[0]);
  r[1] = target - fn(data, x[1]);
  int i = 1;
  float step = 0.0f;
  if (maxit < 1) {
    x[2] = x[1];
  } else {
    while (true) {
      const float slope_den = r[0] - r[1];
      if (slope_den == 0.0f) {
        // Equal residuals: the secant is flat and gives no new point.
        x[2] = x[1];
        step = 0.0f;
        break;
      }
      const float delta = (x[0] - x[1]) * r[1] / slope_den;
      x[2] = x[1] - delta;
      step = std::fabs(x[1] - x[2]);
      if (tolx > step) break;
      x[0] = x[1];
      x[1] = x[2];
      r[0] = r[1];
      r[1] = target - fn(data, x[1]);
      if (tolr > std::fabs(r[1])) break;
      ++i;
      if (i > maxit) break;
    }
  }
  maxit = i;
  tolx = step;
  tolr = r[1];
}

void SORT_INDEX(int n, float* a1, int* idx_out) {
  if (n <= 0) return;
  float* a = a1 - 1;
  std::vector<int> idx(static_cast<std::size_t>(n) + 1);
  for (int k = 1; k <= n; ++k) idx[k] = k;
  for (int i = 1; i <= n - 1; ++i) {
    // Strict comparison from +infinity: the first of equal values wins, and a
    // tail of infinities or non-numbers leaves position i as it is.
    float smallest = std::numeric_limits<float>::infinity();
    int j = i;
    for (int k = i; k <= n; ++k) {
      if (a[k] < smallest) {
        smallest = a[k];
        j = k;
      }
    }
    if (j != i) {
      std::swap(a[i], a[j]);
      std::swap(idx[i], idx[j]);
    }
  }
  if (idx_out != nullptr)
    for (int k = 1; k <= n; ++k) idx_out[k - 1] = idx[k];
}

float ARRAY_SUM(int n, const float* a) {
  float sum = 0.0f;
  for (int k = 0; k < n; ++k) sum += a[k];
  return sum;
}

void FORCHHEIMER_COEFS_POWER_LAW(float n, float d, float& a, float& b) {
  a = 0.00333f * std::pow(n, -1.5f) * std::pow(d, 0.06f);
  b = 0.194f * std::pow(n, -1.265f) * std::pow(d, -1.14f);
}

void FORCHHEIMER_COEFS_VISCOUS(float nu, float g, float d, float n, float& a, float& b) {
  a = 255.0f * nu * (1.0f - n) / (std::pow(n, 3.7f) * g * d * d);
  b = 2.0f * (1.0f - n) / (n * n * n * g * d);
}
