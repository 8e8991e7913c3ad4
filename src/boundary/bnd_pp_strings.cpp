// bnd_pp_strings.cpp - the open-boundary strings in the pressure-correction
// system (the steps of BOUND_PP after its dry-cell pass).
//
// The unknown is the correction pp of p = 9.81 x level. A water-level string
// fixes the corrected pressure of its ghosts at 9.81 x the boundary level
// (Dirichlet through the ghost): pp(g) = 9.81 level - p(g) is moved into the
// source with the face coefficient, which goes into the sink. The ghost's
// side keeps the coefficient: the flux correction of the face reads it
// there (PVFC), so the water crossing the string moves as the row assumed. A flux string
// keeps its face fluxes: its faces simply drop out. A cross-shore string
// fixes the level only where the water leaves the domain. The boundary face
// of a cross-shore cell is booked with the flux the correction balanced: the
// ghost velocity's flux through the face as the continuity saw it, plus what
// the tie to the string level moved (BND_CROSS_SHORE_SOLVED_FLUX).
#include "BND_DATA.h"
#include "FLOW_DATA.h"
#include "GRID_DATA.h"
#include "boundary/bnd_forcing.h"

using namespace BND_DATA;
using namespace FLOW_DATA;
using GRID_DATA::cell2cell;

namespace {

constexpr float grav = 9.81f;

void drop_faces(int nbcells, const qel::Array1<int>& cells, const qel::Array1<int>& faces) {
  for (int j = 1; j <= nbcells; ++j) acoef(faces(j), cells(j)) = 0.0f;
}

template <class Rec>
void level_string(const Rec& r) {
  BND_PP_WSE(r.nbcells, r.cells, r.faces, r.wse);
}

// Outflow through face k of a cross-shore cell: the coefficient moved into
// source and sink is that of the opposite side of the cell.
float opposite_coefficient(int i, int k) {
  using namespace GRID_DATA;
  if (ncface(i) == 4) return acoef(opp_dir(k), i);
  const int want = opp_dir(idirface(k, i));
  float a = 0.0f;
  for (int m = 1; m <= ncface(i); ++m)
    if (idirface(m, i) == want) a += acoef(m, i);
  return a;
}

// The branch is the one the step started with (flux0): a cell whose face
// flux hovers about zero would otherwise switch its tie on and off from one
// outer iteration to the next, and the iterations would never settle. The
// coefficient of the tie is kept for the outflow it moves (solved_flux).
void cross_shore_string(cs_bnd_rec& r) {
  for (int j = 1; j <= r.nbcells; ++j) {
    const int i = r.cells(j), k = r.faces(j), g = cell2cell(k, i);
    float a = 0.0f;
    if (r.flux0(j) > 0.0f && iwet(i) != 0) {
      pp(g) = grav * r.wse(j) - p(g);
      a = opposite_coefficient(i, k);
      su(i) += pp(g) * a;
      sp(i) -= a;
    }
    r.tie_coef(j) = a;
    acoef(k, i) = 0.0f;
  }
}

}  // namespace

void BND_CROSS_SHORE_BRANCH() {
  for (int r = 1; r <= n_cs_bnd; ++r) {
    cs_bnd_rec& s = cs_bnd(r);
    for (int j = 1; j <= s.nbcells; ++j) s.flux0(j) = flux(s.faces(j), s.cells(j));
  }
}

void BND_CROSS_SHORE_SOLVED_FLUX() {
  for (int r = 1; r <= n_cs_bnd; ++r) {
    cs_bnd_rec& s = cs_bnd(r);
    for (int j = 1; j <= s.nbcells; ++j) {
      const int i = s.cells(j), k = s.faces(j), g = cell2cell(k, i);
      s.solved_flux(j) = flux(k, i) + s.tie_coef(j) * (pp(i) - pp(g));
    }
  }
}

void BND_CROSS_SHORE_FACE_FLUX() {
  for (int r = 1; r <= n_cs_bnd; ++r) {
    const cs_bnd_rec& s = cs_bnd(r);
    for (int j = 1; j <= s.nbcells; ++j) {
      const int i = s.cells(j), k = s.faces(j);
      flux(k, i) = s.solved_flux(j);
      flux(GRID_DATA::face_back(k, i), cell2cell(k, i)) = -flux(k, i);
    }
  }
}

void BND_PP_WSE(int nbcells, const qel::Array1<int>& cells, const qel::Array1<int>& faces,
                const qel::Array1<float>& level) {
  for (int j = 1; j <= nbcells; ++j) {
    const int i = cells(j), k = faces(j), g = cell2cell(k, i);
    const float a = acoef(k, i);
    pp(g) = grav * level(j) - p(g);
    su(i) += pp(g) * a;
    sp(i) -= a;
    acoef(k, i) = 0.0f;
  }
}

void BND_PP_STRINGS() {
  for (int r = 1; r <= n_flux_bnd; ++r) drop_faces(flux_bnd(r).nbcells, flux_bnd(r).cells, flux_bnd(r).faces);
  for (int r = 1; r <= n_tide_bnd; ++r) bnd_string_level(tide_bnd(r), BND_PP_WSE);
  for (int r = 1; r <= n_wse_bnd; ++r) bnd_string_level(wse_bnd(r), BND_PP_WSE);
  for (int r = 1; r <= n_mwse_bnd; ++r) level_string(mwse_bnd(r));
  for (int r = 1; r <= n_mwsevel_bnd; ++r) level_string(mwsevel_bnd(r));
  if (n_cs_bnd > 0) {
    BND_CROSS_SHORE_WSE();
    for (int r = 1; r <= n_cs_bnd; ++r) cross_shore_string(cs_bnd(r));
  }
  for (int r = 1; r <= n_nest_wse_bnd; ++r) level_string(nest_wse_bnd(r));
  for (int r = 1; r <= n_nest_wsevel_bnd; ++r) level_string(nest_wsevel_bnd(r));
  for (int r = 1; r <= n_tdb_wse_bnd; ++r) bnd_string_level(tdb_wse_bnd(r), BND_PP_WSE);
  for (int r = 1; r <= n_tdb_wsevel_bnd; ++r) bnd_string_level(tdb_wsevel_bnd(r), BND_PP_WSE);
}
