// pressure_gradient.cpp - the atmospheric pressure gradient of the flow
// cells, formed by the operator of the water level's own.
//
// The momentum equations drive the water by the gradient of the pressure on
// it, the water level's and the atmosphere's. The level's gradient of a cell
// is the face sum of its face pressures over the cell area (Gauss), each face
// pressure interpolated from the two cells beside it, a face toward a wall or
// a dry cell taking the cell's own (FLOW_FACE_REFRESH). Formed alike, the
// atmosphere's gradient is that of the level -P/(rho g) to the last digit in
// every wet cell, walls, islands and dry shores included, and the face fluxes
// see the pressure step across each face with the level's (level_step): a
// basin under any pressure field comes to rest at that level. (A gradient
// taken by another operator beside walls and dry cells, and then smoothed,
// is not a gradient of anything the water can stand at: a basin stood
// 1.0558 times steeper across each wall cell's inner face, and water went
// round an island under a uniform gradient, 3.6e-3 m/s.) The pressures are
// not smoothed: the field is a bilinear interpolation of its snapshot
// already, and its rest level follows it.
#include <algorithm>
#include <cmath>

#include "FLOW_DATA.h"
#include "GRID_DATA.h"
#include "MET_DATA.h"
#include "base/platform.h"
#include "grid/face_interp.h"
#include "met/wind_field.h"

namespace {

// The pressure less the ambient, cells and ghosts (its digits near the
// field's, not near 1e5 Pa), and its face values: sized with the grid.
qel::Array1<float> relative;
qel::Array2<float> at_faces;

// One pass: the face values carried with the gradient (gx, gy) as it stands,
// then the face sum; returns the largest change of a component.
float gradient_pass(qel::Array1<float>& gx, qel::Array1<float>& gy) {
  using namespace GRID_DATA;
  const int n = ncells;
  INTERP_SCAL_CELL2FACE(relative, 1, &gx, &gy, at_faces);
  float change = 0.0f;
#pragma omp parallel for schedule(static) reduction(max : change) if (n > qel::team_min_cells)
  for (int i = 1; i <= n; ++i) {
    float sx = 0.0f, sy = 0.0f;
    for (int k = 1; k <= ncface(i); ++k) {
      sx += (at_faces(k, i) - relative(i)) * dsx(k, i);
      sy += (at_faces(k, i) - relative(i)) * dsy(k, i);
    }
    sx /= areap(i);
    sy /= areap(i);
    change = std::max(change, std::max(std::fabs(sx - gx(i)), std::fabs(sy - gy(i))));
    gx(i) = sx;
    gy(i) = sy;
  }
  return change;
}

}  // namespace

void atmospheric_pressure_gradient(const qel::Array1<float>& pa, qel::Array1<float>& gx, qel::Array1<float>& gy) {
  using namespace GRID_DATA;
  if (!relative.allocated() || relative.size() != ncellsd) relative.allocate(ncellsd);
  if (!at_faces.allocated() || at_faces.size(1) != nmaxfaces || at_faces.size(2) != ncellsd)
    at_faces.allocate(nmaxfaces, ncellsd);
  const float ambient = MET_DATA::patm_amb;
  const int nd = ncellsd;
#pragma omp parallel for schedule(static) if (ncells > qel::team_min_cells)
  for (int i = 1; i <= nd; ++i) relative(i) = pa(i) - ambient;
  // The face values as the level's: a face without water on one side takes
  // the wet side's value. The faces of joint and polygon cells are carried
  // to their offset points with the cell gradient, the level's with the
  // level's own: the gradient is taken again from its own faces until it
  // stands (each pass halves what a wall face's carried value lacks), so
  // that at rest it is the level's to the last digit from the first step.
  // Without such cells one pass is the gradient.
  gradient_pass(gx, gy);
  if (!FLOW_DATA::skew_corr || (ncelljoint == 0 && ncellpoly == 0)) return;
  float largest = 0.0f;
  for (int i = 1; i <= ncells; ++i) largest = std::max(largest, std::max(std::fabs(gx(i)), std::fabs(gy(i))));
  constexpr int passes_max = 60;
  for (int pass = 2; pass <= passes_max; ++pass)
    if (!(gradient_pass(gx, gy) > 1.0e-7f * largest)) break;
}
