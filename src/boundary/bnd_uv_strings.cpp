// bnd_uv_strings.cpp - the open-boundary strings in the U and V momentum
// systems (the first and the cross-shore steps of BOUND_UV).
//
// Each boundary face is closed to the solver: the ghost cell across it gets
// a velocity, a * (ghost velocity) goes into the source, a into the sink and
// the face coefficient becomes 0. The coefficient is always the upwind one,
// a = max(0, -F) + visk hk dsxy, whatever the interior advection scheme; F
// is the face flux (positive out of the cell). The string routines add their
// sink to sp, which the dry-cell pass then copies into both spu and spv; the
// cross-shore strings come after that pass and add to one of them.
//
// Ghost velocities:
// - face-flux velocity: the normal velocity F / A of the face (A = ds hk);
// - extrapolated: the inner cell's velocity carried with its unit discharge,
//   iwet(i) u(i) h(i) / h(g).
// A face without wetted area or a ghost without depth is dry: its ghost
// velocity is 0.
#include <cmath>

#include "BND_DATA.h"
#include "DER_LIB.h"
#include "FLOW_DATA.h"
#include "FRIC_DATA.h"
#include "GRID_DATA.h"
#include "boundary/bnd_forcing.h"
#include "numerics/conv_schemes.h"
#include "numerics/der_onecell.h"

using namespace BND_DATA;
using namespace FLOW_DATA;
using GRID_DATA::cell2cell;
using GRID_DATA::fnx;
using GRID_DATA::fny;

namespace {

constexpr float on_axis = 0.9999f;  // |normal component| above which a face lies on an axis

// One boundary face of a string.
struct bface {
  int i, k, g;  // cell, face, ghost
  float F;      // face flux, out of the cell
  float a;      // upwind coefficient
};

bface boundary_face(const qel::Array1<int>& cells, const qel::Array1<int>& faces, int j) {
  bface b;
  b.i = cells(j);
  b.k = faces(j);
  b.g = cell2cell(b.k, b.i);
  b.F = flux(b.k, b.i);
  b.a = CONV_UPWIND(visk(b.k, b.i) * hk(b.k, b.i) * GRID_DATA::dsxy(b.k, b.i), b.F);
  return b;
}

// Normal velocity of the face flux, along one component of the normal.
float face_velocity(const bface& b, float normal) {
  const float A = GRID_DATA::ds(b.k, b.i) * hk(b.k, b.i);
  return A > 0.0f ? normal * b.F / A : 0.0f;
}

float extrapolated(const bface& b, const qel::Array1<float>& vel) {
  return h(b.g) > 0.0f ? static_cast<float>(iwet(b.i)) * vel(b.i) * h(b.i) / h(b.g) : 0.0f;
}

// The face closed with its coefficient in the common sink.
void close_face(const bface& b) {
  sp(b.i) -= b.a;
  acoef(b.k, b.i) = 0.0f;
}

// The damped balance velocities of cell i: a local steady balance of wind,
// wave and pressure forcing, Coriolis force and along-boundary mixing against
// bottom friction plus the damping.
float damped_u(int i) {
  float sx = 0.0f;
  DER_STENCIL_SUMY(DER_LIB::der_op_all, i, dux, sx);
  return (BND_FORCE_X(i) + h(i) * (fcor(i) * v(i) - dpx(i) - vis(i) * sx)) /
             (FRIC_DATA::cfrict(i) * uv(i) + bnd_damping) +
         us(i);
}

float damped_v(int i) {
  float sy = 0.0f;
  DER_STENCIL_SUMX(DER_LIB::der_op_all, i, dvx, sy);
  return (BND_FORCE_Y(i) + h(i) * (-fcor(i) * u(i) - dpy(i) - vis(i) * sy)) /
             (FRIC_DATA::cfrict(i) * uv(i) + bnd_damping) +
         vs(i);
}

// The cross-shore strings after their velocities are known: at inflow the
// velocity through the string enters the equation of that component only.
// Inflow or outflow is the branch the step started with, as in the
// pressure correction.
void cross_shore_string(const cs_bnd_rec& r) {
  for (int j = 1; j <= r.nbcells; ++j) {
    const bface b = boundary_face(r.cells, r.faces, j);
    if (iwet(b.i) == 0) continue;
    const int dir = GRID_DATA::idirface(b.k, b.i);
    const bool outflow = r.flux0(j) >= 0.0f;
    if (dir == 2 || dir == 4) {
      u(b.g) = r.cs_aux1(j);
      if (outflow) {
        u(b.g) = extrapolated(b, u);
      } else {
        su(b.i) += r.cs_aux1(j) * b.a;
        spu(b.i) -= b.a;
      }
      v(b.g) = extrapolated(b, v);
    } else {
      v(b.g) = r.cs_aux2(j);
      if (outflow) {
        v(b.g) = extrapolated(b, v);
      } else {
        sv(b.i) += r.cs_aux2(j) * b.a;
        spv(b.i) -= b.a;
      }
      u(b.g) = extrapolated(b, u);
    }
    acoef(b.k, b.i) = 0.0f;
  }
}

// One cell of a water-level string: the normal ghost velocity from the face
// flux (or, with `damp` at inflow, the damped balance velocity), the
// tangential one extrapolated; `axes` false treats every face as oblique.
void level_string_cell(const bface& b, bool damp, bool axes) {
  if (axes && std::fabs(fny(b.k, b.i)) > on_axis) {
    u(b.g) = extrapolated(b, u);
    v(b.g) = damp && b.F <= 0.0f ? damped_v(b.i) : face_velocity(b, fny(b.k, b.i));
    sv(b.i) += b.a * v(b.g);
  } else if (axes && std::fabs(fnx(b.k, b.i)) > on_axis) {
    u(b.g) = damp && b.F <= 0.0f ? damped_u(b.i) : face_velocity(b, fnx(b.k, b.i));
    v(b.g) = extrapolated(b, v);
    su(b.i) += b.a * u(b.g);
  } else {
    u(b.g) = face_velocity(b, fnx(b.k, b.i));
    v(b.g) = face_velocity(b, fny(b.k, b.i));
    su(b.i) += b.a * u(b.g);
    sv(b.i) += b.a * v(b.g);
  }
  close_face(b);
}

}  // namespace

void BND_UV_FLUX(int nbcells, const qel::Array1<int>& cells, const qel::Array1<int>& faces) {
  for (int j = 1; j <= nbcells; ++j) {
    const bface b = boundary_face(cells, faces, j);
    su(b.i) += b.a * u(b.g);
    sv(b.i) += b.a * v(b.g);
    close_face(b);
  }
}

// On a mesh every face is taken as oblique, as the single water-level
// strings take them there: sorted by the axes, a mesh face square to one
// kept the inner cell's current along the face in its ghost, an oblique one
// none, and the ghost's current enters the cells' velocity gradients, which
// the skewness correction carries along the faces. A basin of very obtuse
// elements turned in the plane then ran apart from its unturned self, whose
// open side stood square to an axis, by 0.5 to 26 % of its mean speed.
void BND_UV_WSE(int nbcells, const qel::Array1<int>& cells, const qel::Array1<int>& faces) {
  const bool axes = GRID_DATA::ncellpoly == 0;
  for (int j = 1; j <= nbcells; ++j) level_string_cell(boundary_face(cells, faces, j), false, axes);
}

void BND_UV_WSEVEL(int nbcells, const qel::Array1<int>& cells, const qel::Array1<int>& faces,
                   const qel::Array1<float>& ubnd, const qel::Array1<float>& vbnd) {
  for (int j = 1; j <= nbcells; ++j) {
    const bface b = boundary_face(cells, faces, j);
    if (b.F < 0.0f) {
      const float w = static_cast<float>(iwet(b.i));
      u(b.g) = w * ubnd(j);
      v(b.g) = w * vbnd(j);
      su(b.i) += b.a * u(b.g);
      sv(b.i) += b.a * v(b.g);
      sp(b.i) -= b.a;
    } else {
      u(b.g) = extrapolated(b, u);
      v(b.g) = extrapolated(b, v);
    }
    acoef(b.k, b.i) = 0.0f;
  }
}

void BND_UV_WSE_DAMPED(int nbcells, const qel::Array1<int>& cells, const qel::Array1<int>& faces) {
  const bool damped = bnd_damping >= 1.0e-6f;
  // On a mesh with polygon cells every face is oblique: no damping.
  const bool axes = GRID_DATA::ncellpoly == 0;
  for (int j = 1; j <= nbcells; ++j) level_string_cell(boundary_face(cells, faces, j), damped, axes);
}

void BND_UV_STRINGS() {
  for (int r = 1; r <= n_flux_bnd; ++r) BND_UV_FLUX(flux_bnd(r).nbcells, flux_bnd(r).cells, flux_bnd(r).faces);
  for (int r = 1; r <= n_tide_bnd; ++r) BND_UV_WSE(tide_bnd(r).nbcells, tide_bnd(r).cells, tide_bnd(r).faces);
  for (int r = 1; r <= n_wse_bnd; ++r) BND_UV_WSE_DAMPED(wse_bnd(r).nbcells, wse_bnd(r).cells, wse_bnd(r).faces);
  for (int r = 1; r <= n_mwse_bnd; ++r) BND_UV_WSE(mwse_bnd(r).nbcells, mwse_bnd(r).cells, mwse_bnd(r).faces);
  for (int r = 1; r <= n_mwsevel_bnd; ++r) {
    const mwsevel_bnd_rec& s = mwsevel_bnd(r);
    BND_UV_WSEVEL(s.nbcells, s.cells, s.faces, s.ubnd, s.vbnd);
  }
  for (int r = 1; r <= n_nest_wse_bnd; ++r)
    BND_UV_WSE(nest_wse_bnd(r).nbcells, nest_wse_bnd(r).cells, nest_wse_bnd(r).faces);
  for (int r = 1; r <= n_nest_wsevel_bnd; ++r) {
    const nest_wsevel_bnd_rec& s = nest_wsevel_bnd(r);
    BND_UV_WSEVEL(s.nbcells, s.cells, s.faces, s.ubnd, s.vbnd);
  }
  for (int r = 1; r <= n_tdb_wse_bnd; ++r)
    BND_UV_WSE(tdb_wse_bnd(r).nbcells, tdb_wse_bnd(r).cells, tdb_wse_bnd(r).faces);
  for (int r = 1; r <= n_tdb_wsevel_bnd; ++r) {
    const tdb_wsevel_bnd_rec& s = tdb_wsevel_bnd(r);
    BND_UV_WSEVEL(s.nbcells, s.cells, s.faces, s.ubnd, s.vbnd);
  }
}

void BND_UV_CROSS_SHORE() {
  if (n_cs_bnd == 0) return;
  BND_CROSS_SHORE_VEL();
  for (int r = 1; r <= n_cs_bnd; ++r) cross_shore_string(cs_bnd(r));
}
