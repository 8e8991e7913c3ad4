// limiters.cpp - slope limiters of cell gradients.
#include "numerics/limiters.h"

#include <algorithm>
#include <cmath>

#include "DER_LIB.h"
#include "GRID_DATA.h"
#include "base/platform.h"

float PHI_MINMOD(float r) {
  const float s = std::max(r, 0.0f);
  return std::min(2.0f * s / (1.0f + s), 2.0f / (1.0f + s));
}

float PHI_VAN_LEER(float r) {
  const float s = std::max(r, 0.0f);
  return 4.0f * s / ((1.0f + s) * (1.0f + s));
}

float PHI_VAN_ALBADA(float r) {
  const float s = std::max(r, 0.0f);
  return 2.0f * s / (1.0f + s * s);
}

float PHI_MUSCL(float r) {
  const float s = std::max(r, 0.0f);
  return std::min(4.0f * s / (1.0f + s), std::min(4.0f / (1.0f + s), 1.0f));
}

float PHI_BJ(float r) { return std::max(0.0f, std::min(1.0f, r)); }

float PHI_BJV(float r) { return std::max(0.0f, (r * r + 2.0f * r + 0.001f) / (r * r + r + 2.001f)); }

namespace {

using qel::Array1;

// The simple and joint lists are built for Cartesian and telescoping grids;
// on a mesh every cell is a general polygon cell (1..ncellpoly).
int simple_count() { return GRID_DATA::igridtype == 2 ? 0 : GRID_DATA::ncellsimple; }
int joint_count() { return GRID_DATA::igridtype == 2 ? 0 : GRID_DATA::ncelljoint; }

// Spacing ratio of a cell; 1 (even spacing) where the ratios were not set up
// because no limiter was chosen on the cards.
float ratio_at(const Array1<float>& ratio, int i) { return ratio.allocated() ? ratio(i) : 1.0f; }

// ---- Ratio limiting ----

// One axis: backward value pb, cell value pc, forward value pf.
void slope_axis(LimiterFunction limiter, float pb, float pc, float pf, float ratio, float& g) {
  const float d = pc - pb;
  if (std::fabs(d) > 1e-10f) g = limiter((pf - pc) / d * ratio) * g;
}

void slope_simple(LimiterFunction limiter, const Array1<float>& phi, Array1<float>& gx, Array1<float>& gy, int i) {
  using GRID_DATA::cell2cell;
  const int nn = cell2cell(1, i), ne = cell2cell(2, i), ns = cell2cell(3, i), nw = cell2cell(4, i);
  slope_axis(limiter, phi(nw), phi(i), phi(ne), ratio_at(DER_LIB::dxratio, i), gx(i));
  slope_axis(limiter, phi(ns), phi(i), phi(nn), ratio_at(DER_LIB::dyratio, i), gy(i));
}

// A joint cell may have two neighbours on one side: each side keeps the
// value that differs most from the cell's own (the first of equal ones).
void slope_joint(LimiterFunction limiter, const Array1<float>& phi, Array1<float>& gx, Array1<float>& gy, int i) {
  using namespace GRID_DATA;
  float c[5];
  std::fill(c, c + 5, phi(i));
  for (int k = 1; k <= ncface(i); ++k) {
    const int m = idirface(k, i);
    if (m < 1 || m > 4) continue;
    const float pn = phi(cell2cell(k, i));
    if (std::fabs(pn - phi(i)) > std::fabs(c[m] - phi(i))) c[m] = pn;
  }
  slope_axis(limiter, c[4], phi(i), c[2], ratio_at(DER_LIB::dxratio, i), gx(i));
  slope_axis(limiter, c[3], phi(i), c[1], ratio_at(DER_LIB::dyratio, i), gy(i));
}

// ---- Stencil-bound limiting ----

// Face test against the cell's bounds dmax >= 0 >= dmin.
void bound_test(LimiterFunction limiter, float d, float dmax, float dmin, float& factor) {
  float r;
  if (d > 1e-6f)
    r = dmax / d;
  else if (d < -1e-6f)
    r = dmin / d;
  else
    return;
  factor = std::min(factor, limiter(r));
}

// A simple cell is limited axis by axis over both faces of the axis (its
// east and west faces for x, north and south for y): the reconstruction must
// stay within bounds at every face of the cell, not only at the faces the
// cell owns. `axis` holds the two face directions of the axis.
struct Axis {
  int first, second;  // face directions (1 north, 2 east, 3 south, 4 west)
};
constexpr Axis x_axis{2, 4};
constexpr Axis y_axis{1, 3};

bool on_axis(int k, int i, Axis axis) {
  const int dir = GRID_DATA::idirface(k, i);
  return dir == axis.first || dir == axis.second;
}

void bj_simple_axis(LimiterFunction limiter, const Array1<float>& phi, float& g, int i, Axis axis,
                    const qel::Array2<float>& offset) {
  using GRID_DATA::cell2cell;
  const int nf = GRID_DATA::ncface(i);
  float pmax = phi(i), pmin = phi(i);
  for (int k = 1; k <= nf; ++k) {
    if (!on_axis(k, i, axis)) continue;
    const float pn = phi(cell2cell(k, i));
    pmax = std::max(pmax, pn);
    pmin = std::min(pmin, pn);
  }
  float factor = 1.0f;
  for (int k = 1; k <= nf; ++k)
    if (on_axis(k, i, axis)) bound_test(limiter, g * offset(k, i), pmax - phi(i), pmin - phi(i), factor);
  g = factor * g;
}

void bj_simple(LimiterFunction limiter, const Array1<float>& phi, Array1<float>& gx, Array1<float>& gy, int i) {
  using namespace GRID_DATA;
  bj_simple_axis(limiter, phi, gx(i), i, x_axis, rx);
  bj_simple_axis(limiter, phi, gy(i), i, y_axis, ry);
}

// One factor for both components, so that the gradient reconstructs, from
// the cell centre at the offsets (ox, oy) of each face, no value beyond the
// cell's and its neighbours' range.
void bj_offsets(LimiterFunction limiter, const Array1<float>& phi, Array1<float>& gx, Array1<float>& gy, int i,
                const qel::Array2<float>& ox, const qel::Array2<float>& oy) {
  using namespace GRID_DATA;
  float pmax = phi(i), pmin = phi(i);
  for (int k = 1; k <= ncface(i); ++k) {
    const float pn = phi(cell2cell(k, i));
    pmax = std::max(pmax, pn);
    pmin = std::min(pmin, pn);
  }
  float factor = 1.0f;
  for (int k = 1; k <= ncface(i); ++k)
    bound_test(limiter, gx(i) * ox(k, i) + gy(i) * oy(k, i), pmax - phi(i), pmin - phi(i), factor);
  gx(i) = factor * gx(i);
  gy(i) = factor * gy(i);
}

// Joint and polygon cells: all faces' middles, one factor for both components.
void bj_general(LimiterFunction limiter, const Array1<float>& phi, Array1<float>& gx, Array1<float>& gy, int i) {
  bj_offsets(limiter, phi, gx, gy, i, GRID_DATA::rx, GRID_DATA::ry);
}

// ---- Face-bound limiting ----

// Interval test: only a change beyond the difference to the neighbour limits.
void interval_test(LimiterFunction limiter, float d, float delta, float& factor) {
  const float dp = std::max(delta, 0.0f);
  const float dm = std::min(delta, 0.0f);
  float r;
  if (d > dp)
    r = dp / d;
  else if (d < dm)
    r = dm / d;
  else
    return;
  factor = std::min(factor, limiter(r));
}

// Threshold test: every change above 1e-6 in size is passed to the function.
void threshold_test(LimiterFunction limiter, float d, float delta, float& factor) {
  float r;
  if (d > 1e-6f)
    r = std::max(delta, 0.0f) / d;
  else if (d < -1e-6f)
    r = std::min(delta, 0.0f) / d;
  else
    return;
  factor = std::min(factor, limiter(r));
}

void lcd_simple_axis(LimiterFunction limiter, const Array1<float>& phi, float& g, int i, Axis axis,
                     const qel::Array2<float>& offset) {
  using GRID_DATA::cell2cell;
  float factor = 1.0f;
  for (int k = 1; k <= GRID_DATA::ncface(i); ++k)
    if (on_axis(k, i, axis)) interval_test(limiter, g * offset(k, i), phi(cell2cell(k, i)) - phi(i), factor);
  g = factor * g;
}

void lcd_simple(LimiterFunction limiter, const Array1<float>& phi, Array1<float>& gx, Array1<float>& gy, int i) {
  using namespace GRID_DATA;
  lcd_simple_axis(limiter, phi, gx(i), i, x_axis, rx);
  lcd_simple_axis(limiter, phi, gy(i), i, y_axis, ry);
}

void lcd_general(LimiterFunction limiter, const Array1<float>& phi, Array1<float>& gx, Array1<float>& gy, int i,
                 bool threshold) {
  using namespace GRID_DATA;
  float factor = 1.0f;
  for (int k = 1; k <= ncface(i); ++k) {
    const float d = gx(i) * rx(k, i) + gy(i) * ry(k, i);
    const float delta = phi(cell2cell(k, i)) - phi(i);
    if (threshold)
      threshold_test(limiter, d, delta, factor);
    else
      interval_test(limiter, d, delta, factor);
  }
  gx(i) = factor * gx(i);
  gy(i) = factor * gy(i);
}

// Runs the cell kernels of one family over the simple list, the joint list
// and (when asked) the polygon cells 1..ncellpoly, in one parallel region.
// Every cell writes only its own gradient entries.
template <class Simple, class Joint, class Poly>
void over_cells(Simple simple, Joint joint, Poly poly, bool with_poly) {
  const int ns = simple_count();
  const int nj = joint_count();
  const int np = with_poly ? GRID_DATA::ncellpoly : 0;
#pragma omp parallel if (GRID_DATA::ncells > qel::team_min_cells)
  {
#pragma omp for schedule(static) nowait
    for (int k = 1; k <= ns; ++k) simple(GRID_DATA::idcellsimple(k));
#pragma omp for schedule(static) nowait
    for (int k = 1; k <= nj; ++k) joint(GRID_DATA::idcelljoint(k));
#pragma omp for schedule(static) nowait
    for (int i = 1; i <= np; ++i) poly(i);
  }
}

}  // namespace

void LIMITSLOPE(LimiterFunction limiter, const Array1<float>& phi, Array1<float>& dphix, Array1<float>& dphiy) {
  over_cells([&](int i) { slope_simple(limiter, phi, dphix, dphiy, i); },
             [&](int i) { slope_joint(limiter, phi, dphix, dphiy, i); }, [](int) {}, false);
}

void BJLIM(LimiterFunction limiter, const Array1<float>& phi, Array1<float>& dphix, Array1<float>& dphiy) {
  auto general = [&](int i) { bj_general(limiter, phi, dphix, dphiy, i); };
  over_cells([&](int i) { bj_simple(limiter, phi, dphix, dphiy, i); }, general, general, true);
}

void BJLIM_JOINTS(LimiterFunction limiter, const Array1<float>& phi, Array1<float>& dphix, Array1<float>& dphiy) {
  over_cells([](int) {}, [&](int i) { bj_general(limiter, phi, dphix, dphiy, i); }, [](int) {}, false);
}

void BJLIM_ALONG_FACES(LimiterFunction limiter, const Array1<float>& phi, Array1<float>& dphix, Array1<float>& dphiy) {
  auto general = [&](int i) { bj_offsets(limiter, phi, dphix, dphiy, i, GRID_DATA::rpx, GRID_DATA::rpy); };
  over_cells([](int) {}, general, general, true);
}

void LCDLIM(LimiterFunction limiter, const Array1<float>& phi, Array1<float>& dphix, Array1<float>& dphiy) {
  over_cells([&](int i) { lcd_simple(limiter, phi, dphix, dphiy, i); },
             [&](int i) { lcd_general(limiter, phi, dphix, dphiy, i, true); },
             [&](int i) { lcd_general(limiter, phi, dphix, dphiy, i, false); }, true);
}

void LIMITSLOPEVEC(LimiterFunction limiter, const Array1<float>& u, const Array1<float>& v, Array1<float>& dux,
                   Array1<float>& duy, Array1<float>& dvx, Array1<float>& dvy) {
  over_cells(
      [&](int i) {
        slope_simple(limiter, u, dux, duy, i);
        slope_simple(limiter, v, dvx, dvy, i);
      },
      [&](int i) {
        slope_joint(limiter, u, dux, duy, i);
        slope_joint(limiter, v, dvx, dvy, i);
      },
      [](int) {}, false);
}

void BJLIMVEC(LimiterFunction limiter, const Array1<float>& u, const Array1<float>& v, Array1<float>& dux,
              Array1<float>& duy, Array1<float>& dvx, Array1<float>& dvy) {
  auto general = [&](int i) {
    bj_general(limiter, u, dux, duy, i);
    bj_general(limiter, v, dvx, dvy, i);
  };
  over_cells(
      [&](int i) {
        bj_simple(limiter, u, dux, duy, i);
        bj_simple(limiter, v, dvx, dvy, i);
      },
      general, general, true);
}

void LCDLIMVEC(LimiterFunction limiter, const Array1<float>& u, const Array1<float>& v, Array1<float>& dux,
               Array1<float>& duy, Array1<float>& dvx, Array1<float>& dvy) {
  auto general = [&](int i) {
    lcd_general(limiter, u, dux, duy, i, false);
    lcd_general(limiter, v, dvx, dvy, i, false);
  };
  over_cells(
      [&](int i) {
        lcd_simple(limiter, u, dux, duy, i);
        lcd_simple(limiter, v, dvx, dvy, i);
      },
      general, general, true);
}
