// Vector kernels of the Krylov solvers and small numerical helpers.
#include "solver/kernels.h"

#include <cmath>

#include "base/messages.h"

namespace qel::solver {

// The buffer only grows and is shared by all the chunked sums, so the reference holds one sum's
// partials until the next sum overwrites them. Entries past nchunks may be left from a longer
// vector; the sums read back only the chunks they have just written.
std::vector<float>& chunk_partials(int nchunks) {
  QEL_SERIAL_ONLY("A chunked sum");
  static std::vector<float> partials;
  if (static_cast<int>(partials.size()) < nchunks) partials.resize(static_cast<std::size_t>(nchunks));
  return partials;
}

}  // namespace qel::solver

using qel::solver::chunked_sum;

// chunked_sum counts i from 1 while a and b point to entry 1, hence the i - 1.
float ADBK(int n, const float* a, const float* b) {
  return chunked_sum(n, [&](int i) { return a[i - 1] * b[i - 1]; });
}

float ADAK(int n, const float* a) {
  return chunked_sum(n, [&](int i) { return a[i - 1] * a[i - 1]; });
}

float SUMABSK(int n, const float* a) {
  return chunked_sum(n, [&](int i) { return std::fabs(a[i - 1]); });
}

void AESMBPAK(int n, float s, const float* b, float* a) {
  if (s == 0.0f) return;  // exact test: a NaN factor is applied
#pragma omp parallel for schedule(static) if (n > qel::solver::parallel_min)
  for (int i = 0; i < n; ++i) a[i] = s * b[i] + a[i];
}

void AEAPBK(int n, float* a, const float* b) {
#pragma omp parallel for schedule(static) if (n > qel::solver::parallel_min)
  for (int i = 0; i < n; ++i) a[i] = a[i] + b[i];
}

void AESMAK(int n, float s, float* a) {
  // Zeros are stored rather than multiplied out, because 0 * NaN and 0 * infinity are NaN and
  // would survive the scaling.
  if (s == 0.0f) {
#pragma omp parallel for schedule(static) if (n > qel::solver::parallel_min)
    for (int i = 0; i < n; ++i) a[i] = 0.0f;
    return;
  }
#pragma omp parallel for schedule(static) if (n > qel::solver::parallel_min)
  for (int i = 0; i < n; ++i) a[i] = s * a[i];
}

void AESMBK(int n, float s, const float* b, float* a) {
  if (s == 0.0f) {
#pragma omp parallel for schedule(static) if (n > qel::solver::parallel_min)
    for (int i = 0; i < n; ++i) a[i] = 0.0f;
    return;
  }
#pragma omp parallel for schedule(static) if (n > qel::solver::parallel_min)
  for (int i = 0; i < n; ++i) a[i] = s * b[i];
}

void CEAMBK(int n, const float* a, const float* b, float* c) {
#pragma omp parallel for schedule(static) if (n > qel::solver::parallel_min)
  for (int i = 0; i < n; ++i) c[i] = a[i] * b[i];
}

void AEAMBK(int n, float* a, const float* b) {
#pragma omp parallel for schedule(static) if (n > qel::solver::parallel_min)
  for (int i = 0; i < n; ++i) a[i] = a[i] * b[i];
}

// The first column overwrites a, even when c[0] is zero, so a needs no initial value; the later
// columns add to it. a must not overlap B or c, which are still read after a is written. With n =
// 3, column j = 2 starts at B + 3. An m of zero leaves a untouched.
void AESUMBMCK(int n, int m, const float* B, const float* c, float* a) {
  if (n <= 0 || m <= 0) return;
  AESMBK(n, c[0], B, a);
  for (int j = 2; j <= m; ++j)
    if (c[j - 1] != 0.0f) AESMBPAK(n, c[j - 1], B + static_cast<std::size_t>(n) * (j - 1), a);
}

bool IS_NAN(float x) {
  return x != x;  // unordered comparison: only NaN differs from itself
}

void ROTATE_VECTOR(int nd, int n, float angle, float* u, float* v) {
  if (std::fabs(angle) < 1.0e-4f) return;
  const float deg2rad = 0.017453292f;  // pi/180
  const float theta = angle * deg2rad;
  const float c = std::cos(theta);
  const float s = std::sin(theta);
#pragma omp parallel for schedule(static) if (n > qel::solver::parallel_min)
  for (int i = 0; i < n; ++i) {
    // Both old components are kept because u[i] is overwritten before v[i] is formed. At 90
    // degrees (1, 0) becomes (0, -1).
    const float uo = u[i], vo = v[i];
    u[i] = c * uo + s * vo;
    v[i] = -s * uo + c * vo;
  }
}

void PRINCIPAL_AXES(int nd, int n, const float* x, const float* y, float& theta, float& theta2,
                    float& vmajor, float& vminor, float& corr) {
  float sx = 0.0f, sy = 0.0f;
  for (int i = 0; i < n; ++i) {
    sx += x[i];
    sy += y[i];
  }
  const float mx = sx / static_cast<float>(n);
  const float my = sy / static_cast<float>(n);
  float sxx = 0.0f, syy = 0.0f, sxy = 0.0f;
  for (int i = 0; i < n; ++i) {
    const float ex = x[i] - mx, ey = y[i] - my;
    sxx += ex * ex;
    syy += ey * ey;
    sxy += ex * ey;
  }
  // Dividing by n - 1 gives sample variances, so at least two samples are needed.
  const float g = 1.0f / static_cast<float>(n - 1);
  sxx *= g;
  syy *= g;
  sxy *= g;
  // atan2 copes with equal variances, where a plain quotient would divide by zero. With sxx = syy
  // = 2 and sxy = 1, theta is pi/4, r is 2, the variances are 3 and 1, and corr is 0.5.
  theta = 0.5f * std::atan2(2.0f * sxy, sxx - syy);
  theta2 = theta + 3.1415927f;
  const float r = std::sqrt((sxx - syy) * (sxx - syy) + 4.0f * sxy * sxy);
  vmajor = ((sxx + syy) + r) / 2.0f;
  vminor = ((sxx + syy) - r) / 2.0f;
  corr = sxy / (std::sqrt(sxx) * std::sqrt(syy));
}
