// wall_pressure_gradient.cpp - the atmospheric pressure gradient of the cells
// beside a closed side or a dry cell, from their faces to wet cells.
//
// The cell gradient of the wet/dry operator takes a face toward a ghost or a
// dry cell as if the pressure there were the cell's own: beside a wall it
// sees half the slope of a uniform gradient, and the smoothing that follows
// carries the shortfall three cells in. The water then sets down by that
// much less at the wall. Taken instead as the least-squares slope of the
// differences to the wet active neighbours across the cell's faces, the
// gradient is exact for a pressure linear in space at every cell whose wet
// neighbours span both axes; a cell whose wet neighbours lie on one line (a
// channel one cell wide) keeps the operator's gradient.
#include <cmath>

#include "FLOW_DATA.h"
#include "GRID_DATA.h"
#include "base/platform.h"
#include "met/wind_field.h"

void wall_pressure_gradient(const qel::Array1<float>& pa, qel::Array1<float>& gx, qel::Array1<float>& gy) {
  using namespace GRID_DATA;
  using FLOW_DATA::iwet;
  const int n = ncells;
#pragma omp parallel for schedule(static) if (n > qel::team_min_cells)
  for (int i = 1; i <= n; ++i) {
    if (iwet(i) != 1) continue;
    bool beside = false;
    double sxx = 0.0, sxy = 0.0, syy = 0.0, bx = 0.0, by = 0.0;
    for (int k = 1; k <= ncface(i); ++k) {
      const int nb = cell2cell(k, i);
      if (nb < 1 || nb > n || iwet(nb) != 1) {
        beside = true;
        continue;
      }
      const double dx = double(x(nb)) - x(i), dy = double(y(nb)) - y(i), dp = double(pa(nb)) - pa(i);
      sxx += dx * dx;
      sxy += dx * dy;
      syy += dy * dy;
      bx += dx * dp;
      by += dy * dp;
    }
    if (!beside) continue;
    const double det = sxx * syy - sxy * sxy;
    if (!(det > 1.0e-6 * (sxx + syy) * (sxx + syy))) continue;
    gx(i) = static_cast<float>((syy * bx - sxy * by) / det);
    gy(i) = static_cast<float>((sxx * by - sxy * bx) / det);
  }
}
