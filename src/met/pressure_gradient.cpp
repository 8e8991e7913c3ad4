// pressure_gradient.cpp - the atmospheric pressure gradient of the flow
// cells, formed by the operator of the water level's own.
//
// The momentum equations drive the water by the gradient of the pressure on
// it, the water level's and the atmosphere's. The level's gradient of a cell
// is the face sum of its face pressures over the cell area (Gauss), each face
// pressure interpolated from the two cells beside it, a face toward a wall or
// a dry cell taking the cell's own (FLOW_FACE_REFRESH). Formed alike, from
// the faces of the driving pressure, the level and the atmosphere's head
// together, the atmosphere's gradient is that of the level -P/(rho g) to the
// last digit in every wet cell, walls, islands, dry shores and depth steps
// included, and the face fluxes see the pressure step across each face with
// the level's (level_step): a basin under any pressure field comes to rest
// at that level. (A gradient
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

// The driving pressure of the cells (the level's, less the flow's
// reference, and the atmosphere's over the water density), the gradient
// its faces are carried with, and its face values: sized with the grid.
qel::Array1<float> driving, carried_x, carried_y;
qel::Array2<float> driving_faces;

// The pressure less the ambient over the water density, the atmosphere's
// share of the driving pressure in the unit of the flow's p.
qel::Array1<float> heads;

// Whether the face values of joint and polygon cells are carried to their
// offset points with the cell gradient (the skewness correction on).
bool carried_faces() {
  return FLOW_DATA::skew_corr && (GRID_DATA::ncelljoint > 0 || GRID_DATA::ncellpoly > 0);
}

// The face values, then the face sum (on cells whose faces are not
// carried, one pass is the gradient).
void gradient_pass(qel::Array1<float>& gx, qel::Array1<float>& gy) {
  using namespace GRID_DATA;
  const int n = ncells;
  INTERP_SCAL_CELL2FACE(relative, 1, at_faces);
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

void atmospheric_pressure_gradient(const qel::Array1<float>& anomaly, qel::Array1<float>& gx, qel::Array1<float>& gy) {
  using namespace GRID_DATA;
  const bool first = !relative.allocated();
  if (!relative.allocated() || relative.size() != ncellsd) relative.allocate(ncellsd);
  if (!at_faces.allocated() || at_faces.size(1) != nmaxfaces || at_faces.size(2) != ncellsd)
    at_faces.allocate(nmaxfaces, ncellsd);
  const int nd = ncellsd;
#pragma omp parallel for schedule(static) if (ncells > qel::team_min_cells)
  for (int i = 1; i <= nd; ++i) relative(i) = anomaly(i);
  // The driving pressure, the level's and the atmosphere's, takes a pass
  // with each refresh of the level's face values (ATMOSPHERIC_DRIVING_FACES),
  // and the refresh keeps the atmosphere's gradient as the driving one less
  // the level's: at rest the driving pressure stands at one value, and its
  // gradient is 0 to its own round-off, beside depth steps too, where the
  // level's faces take their series level (FLOW_FACE_REFRESH). Without
  // carried faces one pass here is the gradient the step starts from. With
  // them the face values of joint and polygon cells are carried to their
  // offset points with the cell gradient, which a pass takes from the one
  // before: the level's takes one pass with each refresh of the face
  // values, from the gradient it had, and the driving pressure's is carried
  // with the driving gradient as it stands, from none at the start. (Iterated here
  // until it stood, the atmosphere's gradient was ahead of the level's at
  // every wall face of a mesh at the first steps, a force no level balances:
  // a basin of triangles started at rest kept 1.45e-4 m/s in its corners.
  // Passed with the level's but summed from its own faces, each rounded near
  // the level's digits, it left 1e-9 m/s^2 at rest, 2e-5 m/s there after
  // 12 h.) A new field is taken by the next pass; the face steps the fluxes
  // see are those of the same heads (atmospheric_heads), elsewhere of the
  // same pressures (atmospheric_anomaly).
  qel::met::atmospheric_anomaly = &relative;
  if (!heads.allocated() || heads.size() != ncellsd) heads.allocate(ncellsd);
  const float rho = FLOW_DATA::rho_water;
#pragma omp parallel for schedule(static) if (ncells > qel::team_min_cells)
  for (int i = 1; i <= nd; ++i) heads(i) = relative(i) / rho;
  if (!carried_faces()) {
    qel::met::atmospheric_heads = nullptr;
    gradient_pass(gx, gy);
    return;
  }
  if (first) {
    gx.fill(0.0f);
    gy.fill(0.0f);
  }
  qel::met::atmospheric_heads = &heads;
}

qel::met::DrivingFaces ATMOSPHERIC_DRIVING_FACES(const qel::Array1<float>& level, bool carried) {
  using namespace GRID_DATA;
  if (!MET_DATA::pres_field_on || !heads.allocated()) return {};
  if (!driving.allocated() || driving.size() != ncellsd) {
    for (qel::Array1<float>* a : {&driving, &carried_x, &carried_y}) a->allocate(ncellsd);
  }
  if (!driving_faces.allocated() || driving_faces.size(1) != nmaxfaces || driving_faces.size(2) != ncellsd)
    driving_faces.allocate(nmaxfaces, ncellsd);
  const float rho = FLOW_DATA::rho_water;
  // The driving pressure of a cell is its whole level, with the remainder
  // below p's last digit, plus its head, summed in double and kept less the
  // middle of the wet cells' values (exact in any order), so that at rest,
  // where it stands at one value, its float keeps the digits of its
  // round-off and not those of that value.
  // - Kept whole, that value (the level's reference and the field's offset
  //   from the ambient, -0.32 m^2/s^2 under 1010 hPa) rounded each cell's
  //   driving pressure to 3e-8 m^2/s^2 apart from its neighbours': a force of
  //   1e-10 to 3e-10 m/s^2 that a triangle's own velocity took up, 2.7e-6 to
  //   7.3e-6 m/s after 12 h.
  // - Summed apart from it by a face mean of their own, the remainders met
  //   the walls at half a wall cell's own (the ghost behind a wall takes
  //   the cell's p, not its remainder), where the driving pressure's face
  //   takes the cell's whole value: far from the datum, where p's last digit
  //   is 6e-5 m^2/s^2, a push of up to 6e-8 m/s^2 on every wall cell, and a
  //   basin of triangles at -100 m drifted at 2.7e-3 m/s after 12 h.
  const int n = ncells, nd = ncellsd;
  auto whole = [&](int i) { return double(level(i)) + FLOW_DATA::prem(i) + heads(i); };
  double lo = 1.0e30, hi = -1.0e30;
#pragma omp parallel for schedule(static) reduction(min : lo) reduction(max : hi) if (n > qel::team_min_cells)
  for (int i = 1; i <= n; ++i) {
    if (FLOW_DATA::iwet(i) != 1) continue;
    lo = std::min(lo, whole(i));
    hi = std::max(hi, whole(i));
  }
  const double ref = lo <= hi ? 0.5 * (lo + hi) : 0.0;
#pragma omp parallel for schedule(static) if (n > qel::team_min_cells)
  for (int i = 1; i <= nd; ++i) {
    driving(i) = static_cast<float>(whole(i) - ref);
    carried_x(i) = FLOW_DATA::dpx(i) + MET_DATA::dpatmx(i) / rho;
    carried_y(i) = FLOW_DATA::dpy(i) + MET_DATA::dpatmy(i) / rho;
  }
  qel::linear_face_values(driving, 1, carried ? &carried_x : nullptr, carried ? &carried_y : nullptr, driving_faces);
  return {&driving, &driving_faces};
}
