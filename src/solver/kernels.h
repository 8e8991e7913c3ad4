// kernels.h - vector kernels of the solvers, the NaN test, the rotation of
// vector components and the principal axes of a pair of series.
//
// Vectors are passed as pointers to their first entry (entry 1 of a 1-based
// array) and hold n entries. Every loop is a statically scheduled parallel
// loop; the sums are formed in fixed chunks of consecutive entries whose
// partial sums are then added in chunk order, so a sum is the same to the
// last bit whatever the number of threads.
#pragma once

#include <algorithm>
#include <utility>
#include <vector>

#include "base/platform.h"

namespace qel::solver {

// Length of the chunks of the sums.
inline constexpr int sum_chunk = 2048;
// Shorter vectors are handled on the calling thread: starting a team of
// threads costs more than the work (and much more when the cores are
// shared), and the chunked sums come out the same either way. The one
// threshold of the program (base/platform.h).
inline int& parallel_min = qel::team_min_cells;

// The Krylov solvers' floor of a first residual, per cell (in the units of
// the equation's sources): a system whose residual at entry is no larger is
// solved already, and its iteration would divide round-off by round-off.
inline constexpr float residual_floor = 1.0e-15f;

// Partial sums of the chunks, kept between calls (grown once).
std::vector<float>& chunk_partials(int nchunks);

// Sum over i = 1..n of term(i), where term may also write entry i of its
// vectors (fused update and reduction). Called from serial code.
template <class Term>
float chunked_sum(int n, Term term) {
  if (n <= 0) return 0.0f;
  const int nchunks = (n + sum_chunk - 1) / sum_chunk;
  float* part = chunk_partials(nchunks).data();
#pragma omp parallel for schedule(static) if (nchunks > 1 && n > parallel_min)
  for (int c = 0; c < nchunks; ++c) {
    const int lo = c * sum_chunk + 1;
    const int hi = std::min(n, lo + sum_chunk - 1);
    float s = 0.0f;
    for (int i = lo; i <= hi; ++i) s += term(i);
    part[c] = s;
  }
  float total = 0.0f;
  for (int c = 0; c < nchunks; ++c) total += part[c];
  return total;
}

// Two sums at once: term(i, s1, s2) adds its contributions to s1 and s2.
template <class Term>
std::pair<float, float> chunked_sum2(int n, Term term) {
  if (n <= 0) return {0.0f, 0.0f};
  const int nchunks = (n + sum_chunk - 1) / sum_chunk;
  float* part = chunk_partials(2 * nchunks).data();
#pragma omp parallel for schedule(static) if (nchunks > 1 && n > parallel_min)
  for (int c = 0; c < nchunks; ++c) {
    const int lo = c * sum_chunk + 1;
    const int hi = std::min(n, lo + sum_chunk - 1);
    float s1 = 0.0f, s2 = 0.0f;
    for (int i = lo; i <= hi; ++i) term(i, s1, s2);
    part[2 * c] = s1;
    part[2 * c + 1] = s2;
  }
  float t1 = 0.0f, t2 = 0.0f;
  for (int c = 0; c < nchunks; ++c) {
    t1 += part[2 * c];
    t2 += part[2 * c + 1];
  }
  return {t1, t2};
}

}  // namespace qel::solver

// Sums.
float ADBK(int n, const float* a, const float* b);  // sum a(i)*b(i)
float ADAK(int n, const float* a);                  // sum a(i)^2
float SUMABSK(int n, const float* a);               // sum |a(i)|

// Updates (the written vector is named last in each comment).
void AESMBPAK(int n, float s, const float* b, float* a);  // a = s*b + a; nothing when s = 0
void AEAPBK(int n, float* a, const float* b);             // a = a + b
void AESMAK(int n, float s, float* a);                    // a = s*a; exact zeros when s = 0
void AESMBK(int n, float s, const float* b, float* a);    // a = s*b; exact zeros when s = 0
void CEAMBK(int n, const float* a, const float* b, float* c);  // c = a*b
void AEAMBK(int n, float* a, const float* b);                  // a = a*b
// a(i) = sum over j of c(j)*B(i,j), B stored column by column (n x m).
void AESUMBMCK(int n, int m, const float* B, const float* c, float* a);

// True exactly when x is NaN (infinities are not).
bool IS_NAN(float x);

// Rotates entries 1..n of the vector components (u, v) in place by angle
// degrees: the components in axes turned anticlockwise by angle.
void ROTATE_VECTOR(int nd, int n, float angle, float* u, float* v);

// Principal axes of the n samples (x, y): direction theta (radians) and
// theta + pi, major and minor principal variances and the correlation.
void PRINCIPAL_AXES(int nd, int n, const float* x, const float* y, float& theta, float& theta2,
                    float& vmajor, float& vminor, float& corr);
