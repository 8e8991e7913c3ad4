// output_fields.cpp - scratch arrays and derived values of the global writers.
#include "output/output_fields.h"

#include <cmath>

#include "FLOW_DATA.h"
#include "GRID_DATA.h"
#include "base/water_props.h"

namespace qel {

// The k-th array is one static object, so two results needed at the same time must use different
// k; a second call with the same k returns the same storage, still holding what was last written
// there.
Array1<float>& output_scratch(int k) {
  static Array1<float> scratch[3];
  Array1<float>& a = scratch[k - 1];
  if (!a.allocated() || a.size() != GRID_DATA::ncellsd) a.allocate(GRID_DATA::ncellsd);
  return a;
}

void output_zero_ghosts(Array1<float>& a) {
  for (int i = GRID_DATA::ncells + 1; i <= GRID_DATA::ncellsd; ++i) a(i) = 0.0f;
}

// Each cell is read before it is written, so out may be the same array as x or y; components 3 and
// 4 give 5.
void output_magnitude(const Array1<float>& x, const Array1<float>& y, Array1<float>& out) {
  const int n = GRID_DATA::ncells;
#pragma omp parallel for schedule(static) if (n > qel::output_parallel_min)
  for (int i = 1; i <= n; ++i) out(i) = std::sqrt(x(i) * x(i) + y(i) * y(i));
  output_zero_ghosts(out);
}

// The loop runs to ncellsd, so ghost entries are scaled from those of a and need no zeroing
// afterwards.
void output_scaled(const Array1<float>& a, float f, Array1<float>& out) {
  const int n = GRID_DATA::ncellsd;
#pragma omp parallel for schedule(static) if (n > qel::output_parallel_min)
  for (int i = 1; i <= n; ++i) out(i) = f * a(i);
}

void output_current(Array1<float>& cx, Array1<float>& cy) {
  using namespace FLOW_DATA;
  const int n = GRID_DATA::ncellsd;
#pragma omp parallel for schedule(static) if (n > qel::output_parallel_min)
  for (int i = 1; i <= n; ++i) {
    cx(i) = u(i) - us(i);
    cy(i) = v(i) - vs(i);
  }
}

void output_streamwise_curvature(Array1<float>& out) {
  using namespace FLOW_DATA;
  const int n = GRID_DATA::ncells;
  // The curvature takes the squared speed of the velocity it is given.
#pragma omp parallel for schedule(static) if (n > output_parallel_min)
  for (int i = 1; i <= n; ++i) {
    const float cu = u(i) - us(i), cv = v(i) - vs(i);
    out(i) = STREAMWISE_CURVATURE(cu, cv, cu * cu + cv * cv, dux(i), duy(i), dvx(i), dvy(i));
  }
  // The loop stops at ncells, and a reused scratch array would otherwise keep an earlier field's
  // ghost values.
  output_zero_ghosts(out);
}

}  // namespace qel
