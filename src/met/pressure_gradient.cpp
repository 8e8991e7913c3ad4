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

// Whether the face values of joint and polygon cells are carried to their
// offset points with the cell gradient (the skewness correction on).
bool carried_faces() {
  return FLOW_DATA::skew_corr && (GRID_DATA::ncelljoint > 0 || GRID_DATA::ncellpoly > 0);
}

// One pass: the face values, carried with the gradient (gx, gy) as it stands
// when `carried`, then the face sum.
void gradient_pass(bool carried, qel::Array1<float>& gx, qel::Array1<float>& gy) {
  using namespace GRID_DATA;
  const int n = ncells;
  INTERP_SCAL_CELL2FACE(relative, 1, carried ? &gx : nullptr, carried ? &gy : nullptr, at_faces);
#pragma omp parallel for schedule(static) if (n > qel::team_min_cells)
  for (int i = 1; i <= n; ++i) {
    float sx = 0.0f, sy = 0.0f;
    for (int k = 1; k <= ncface(i); ++k) {
      sx += (at_faces(k, i) - relative(i)) * dsx(k, i);
      sy += (at_faces(k, i) - relative(i)) * dsy(k, i);
    }
    gx(i) = sx / areap(i);
    gy(i) = sy / areap(i);
  }
}

}  // namespace

void atmospheric_pressure_gradient(const qel::Array1<float>& pa, qel::Array1<float>& gx, qel::Array1<float>& gy) {
  using namespace GRID_DATA;
  const bool first = !relative.allocated();
  if (!relative.allocated() || relative.size() != ncellsd) relative.allocate(ncellsd);
  if (!at_faces.allocated() || at_faces.size(1) != nmaxfaces || at_faces.size(2) != ncellsd)
    at_faces.allocate(nmaxfaces, ncellsd);
  const float ambient = MET_DATA::patm_amb;
  const int nd = ncellsd;
#pragma omp parallel for schedule(static) if (ncells > qel::team_min_cells)
  for (int i = 1; i <= nd; ++i) relative(i) = pa(i) - ambient;
  // Without carried faces one pass is the gradient. With them the face
  // values of joint and polygon cells are carried to their offset points
  // with the cell gradient, which a pass takes from the one before: the
  // level's takes one pass with each refresh of the face values, from the
  // gradient it had, and the atmosphere's takes its passes with the level's
  // (ATMOSPHERIC_GRADIENT_PASS), from none at the start. At rest the two
  // then cancel in every pass, to round-off. (Iterated here until it stood,
  // the atmosphere's gradient was ahead of the level's at every wall face
  // of a mesh at the first steps, a force no level balances: a basin of
  // triangles started at rest kept 1.45e-4 m/s in its corners.) A new
  // field is taken by the next pass.
  if (!carried_faces()) {
    gradient_pass(false, gx, gy);
  } else if (first) {
    gx.fill(0.0f);
    gy.fill(0.0f);
  }
}

void ATMOSPHERIC_GRADIENT_PASS(bool carried) {
  if (!MET_DATA::pres_field_on || !relative.allocated() || !carried_faces()) return;
  gradient_pass(carried, MET_DATA::dpatmx, MET_DATA::dpatmy);
}
