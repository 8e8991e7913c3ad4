// profile_tables.cpp - the suspended-load profile tables, their lookups and
// the closed form of the exponential profile.
//
// With zeta = z/h and a = z0/h, the velocity is u ~ ln(zeta/a) and its depth
// mean ~ ln(1/a) - 1; the concentration is c ~ exp(-P zeta) (exponential) or
// c ~ ((1 - zeta)/zeta)^Z (Rouse, the factor fixing its value at the reference
// height cancels in the ratio). Both are integrated from the reference height
// zeta = 30 a to the surface, and the mean concentration is their integral over
// the whole depth. The factor is
//     F = int u c dzeta / ((ln(1/a) - 1) int c dzeta),
// at most 1. The integrals are taken by the trapezoidal rule on 50 equal
// intervals, the rule the table has always been built with; it lies below the
// exact integral (PROFILE_FACTOR_EXP) where the profiles bend sharply near the
// bed (large P or Z, small a). Entries are computed in double precision and
// kept in single precision, so the table is the same on every machine and
// every thread count.
#include "sediment/profile_tables.h"

#include <algorithm>
#include <cmath>

#include "SED_DATA.h"
#include "base/math_functions.h"

namespace {

constexpr int kIntervals = 50;
constexpr double kRefHeight = 30.0;  // reference height in units of z0

// The table position of a coordinate, from 1 to n: beyond the edges the
// edge itself, and an argument that is no number (a velocity beyond any run
// gives one) the first edge, so that no table index is ever formed from it.
float table_position(float f, int n) { return std::fmin(std::fmax(f, 1.0f), static_cast<float>(n)); }

// Bilinear lookup with constant extrapolation beyond the edges.
float lookup(float x, float y, float y0, float dy, int ny) {
  using namespace SED_DATA;
  const float fx = table_position((x - prof_x0) / prof_dx + 1.0f, prof_nx);
  const float fy = table_position((y - y0) / dy + 1.0f, ny);
  const int i = std::min(static_cast<int>(fx), prof_nx - 1);
  const int j = std::min(static_cast<int>(fy), ny - 1);
  const float wx = fx - static_cast<float>(i);
  const float wy = fy - static_cast<float>(j);
  return (prof_table(i, j) * (1.0f - wx) + prof_table(i + 1, j) * wx) * (1.0f - wy) +
         (prof_table(i, j + 1) * (1.0f - wx) + prof_table(i + 1, j + 1) * wx) * wy;
}

}  // namespace

double PROFILE_FACTOR_INTEGRATED(double a, double y, bool rouse) {
  const double lo = kRefHeight * a;
  const double step = (1.0 - lo) / kIntervals;
  double flux = 0.0, load = 0.0;
  for (int n = 0; n <= kIntervals; ++n) {
    const double zeta = n == kIntervals ? 1.0 : lo + n * step;
    const double c = rouse ? std::pow((1.0 - zeta) / zeta, y) : std::exp(-y * zeta);
    const double w = (n == 0 || n == kIntervals) ? 0.5 : 1.0;
    flux += w * std::log(zeta / a) * c;
    load += w * c;
  }
  return std::min(flux / (load * (std::log(1.0 / a) - 1.0)), 1.0);
}

void BUILD_PROFILE_TABLES() {
  using namespace SED_DATA;
  prof_nx = 120;
  prof_x0 = 1.0e-4f;
  prof_dx = 1.0e-4f;
  const bool rouse = conc_profile != 1;
  int ny;
  double y0, dy;
  if (!rouse) {
    prof_ny_exp = 100;
    prof_dy_exp = 1.01f;
    prof_y0_exp = 0.01f;
    ny = prof_ny_exp;
    y0 = 0.01;
    dy = 1.01;
  } else {
    prof_ny_rouse = 100;
    prof_dy_rouse = 0.05f;
    prof_y0_rouse = 0.001f;
    ny = prof_ny_rouse;
    y0 = 0.001;
    dy = 0.05;
  }
  prof_table.allocate(prof_nx, ny);
  // The Rouse factor reaches 1 from x = 0.0109 at every Rouse number; the
  // last five rows are 1 by definition of the table.
  const int last_row = rouse ? 115 : prof_nx;
#pragma omp parallel for schedule(static)
  for (int i = 1; i <= prof_nx; ++i) {
    for (int j = 1; j <= ny; ++j) {
      prof_table(i, j) =
          i > last_row ? 1.0f : static_cast<float>(PROFILE_FACTOR_INTEGRATED(i * 1.0e-4, y0 + (j - 1) * dy, rouse));
    }
  }
}

float PROFILE_LOOKUP_EXP(float x, float y) {
  using namespace SED_DATA;
  return lookup(x, y, prof_y0_exp, prof_dy_exp, prof_ny_exp);
}

float PROFILE_LOOKUP_ROUSE(float x, float y) {
  using namespace SED_DATA;
  return lookup(x, y, prof_y0_rouse, prof_dy_rouse, prof_ny_rouse);
}

float PROFILE_FACTOR_EXP(float a, float p) {
  const float l = std::log(1.0f / a);
  const float x = 30.0f * a * p;
  const float ex = std::exp(x);
  // 3.4011974 = ln 30: the velocity at the reference height.
  const float f = ex / ((l - 1.0f) * (1.0f - ex / std::exp(p))) *
                  ((EXPINT_SERIES(x).real() + 3.4011974f * std::exp(-x)) - (EXPINT_SERIES(p).real() + l * std::exp(-p)));
  return std::min(std::max(f, 0.1f), 1.0f);
}
