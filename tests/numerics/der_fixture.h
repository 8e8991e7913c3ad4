// Test helper for the gradient operators: wet/dry flags for the grid in
// GRID_DATA, a fresh DER_LIB, linear fields and a thread-count scope.
// Not part of the model.
#pragma once

#include <omp.h>

#include <algorithm>
#include <functional>
#include <vector>

#include "DER_LIB.h"
#include "FLOW_DATA.h"
#include "GRID_DATA.h"
#include "grid/face_interp.h"
#include "numerics/der_settings.h"

namespace qel::test {

// Every cell wet, now and at the previous step.
inline void all_wet() {
  FLOW_DATA::iwet.allocate(GRID_DATA::ncellsd);
  FLOW_DATA::iwet1.allocate(GRID_DATA::ncellsd);
  FLOW_DATA::iwet.fill(1);
  FLOW_DATA::iwet1.fill(1);
}

// Defaults of DER_LIB and of the switches it reads, no spacing ratios left
// from another grid.
inline void der_fresh(int method = 2, int limiter = 0) {
  DER_DEFAULTS();
  DER_LIB::der_method = method;
  DER_LIB::ilimiter = limiter;
  DER_LIB::dxratio.deallocate();
  DER_LIB::dyratio.deallocate();
  FLOW_DATA::skew_corr = true;
}

// Face weights, wet flags, fresh settings and DER_INIT on the grid now in GRID_DATA.
inline void der_build(int method = 2, int limiter = 0) {
  FACE_WEIGHTS();
  all_wet();
  der_fresh(method, limiter);
  DER_INIT();
}

// A field over every cell (ghosts included) from the cell centre.
inline qel::Array1<float> field(const std::function<float(float, float)>& f) {
  qel::Array1<float> a(GRID_DATA::ncellsd);
  for (int i = 1; i <= GRID_DATA::ncellsd; ++i) a(i) = f(GRID_DATA::x(i), GRID_DATA::y(i));
  return a;
}

inline qel::Array1<float> filled(float value) {
  qel::Array1<float> a(GRID_DATA::ncellsd);
  a.fill(value);
  return a;
}

// A rough field: values in [0, 1] from a fixed pseudo-random sequence, at
// every cell (ghosts included).
inline qel::Array1<float> rough_field(unsigned seed = 7u) {
  qel::Array1<float> a(GRID_DATA::ncellsd);
  unsigned state = seed;
  for (int i = 1; i <= GRID_DATA::ncellsd; ++i) {
    state = state * 1103515245u + 12345u;
    a(i) = static_cast<float>((state >> 8) & 0xFFFF) / 65535.0f;
  }
  return a;
}

// Active cells at one of whose faces the reconstruction phi(i) + g . r leaves
// the range of phi over the cell and its face neighbours (by more than what
// the limiters' face tests let through: a change of 1e-6, and rounding).
inline std::vector<int> cells_out_of_bounds(const qel::Array1<float>& phi, const qel::Array1<float>& gx,
                                            const qel::Array1<float>& gy) {
  using namespace GRID_DATA;
  std::vector<int> out;
  for (int i = 1; i <= ncells; ++i) {
    float lo = phi(i), hi = phi(i);
    for (int k = 1; k <= ncface(i); ++k) {
      lo = std::min(lo, phi(cell2cell(k, i)));
      hi = std::max(hi, phi(cell2cell(k, i)));
    }
    const float tol = 2e-6f + 1e-5f * (hi - lo);
    for (int k = 1; k <= ncface(i); ++k) {
      const float face = phi(i) + gx(i) * rx(k, i) + gy(i) * ry(k, i);
      if (face > hi + tol || face < lo - tol) {
        out.push_back(i);
        break;
      }
    }
  }
  return out;
}

class ThreadScope {
 public:
  explicit ThreadScope(int n) : saved_(omp_get_max_threads()) { omp_set_num_threads(n); }
  ~ThreadScope() { omp_set_num_threads(saved_); }

 private:
  int saved_;
};

}  // namespace qel::test
