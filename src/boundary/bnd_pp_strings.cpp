// bnd_pp_strings.cpp - the open-boundary strings in the pressure-correction
// system (the steps of BOUND_PP after its dry-cell pass).
//
// The unknown is the correction pp of p = 9.81 x level. A water-level string
// fixes the corrected pressure of its ghosts at 9.81 x the boundary level
// (Dirichlet through the ghost): pp(g) = 9.81 level - p(g) is moved into the
// source with the face coefficient, which goes into the sink. A flux string
// keeps its face fluxes: its faces simply drop out. A cross-shore string
// fixes the level only where the water leaves the domain.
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

// A string whose level may be corrected for wind and waves first.
template <class Rec>
void corrected_string(Rec& r) {
  if (r.wind_corr) {
    BND_WSE_CORRECTION(r.nbcells, r.cells, r.faces, r.wse, r.wse_corr);
    BND_PP_WSE(r.nbcells, r.cells, r.faces, r.wse_corr);
  } else {
    BND_PP_WSE(r.nbcells, r.cells, r.faces, r.wse);
  }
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

void cross_shore_string(const cs_bnd_rec& r) {
  for (int j = 1; j <= r.nbcells; ++j) {
    const int i = r.cells(j), k = r.faces(j), g = cell2cell(k, i);
    if (flux(k, i) > 0.0f) {
      pp(g) = grav * r.wse(j) - p(g);
      const float a = opposite_coefficient(i, k);
      su(i) += pp(g) * a;
      sp(i) -= a;
    }
    acoef(k, i) = 0.0f;
  }
}

}  // namespace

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
  for (int r = 1; r <= n_tide_bnd; ++r) corrected_string(tide_bnd(r));
  for (int r = 1; r <= n_wse_bnd; ++r) corrected_string(wse_bnd(r));
  for (int r = 1; r <= n_mwse_bnd; ++r) level_string(mwse_bnd(r));
  for (int r = 1; r <= n_mwsevel_bnd; ++r) level_string(mwsevel_bnd(r));
  if (n_cs_bnd > 0) {
    BND_CROSS_SHORE_WSE();
    for (int r = 1; r <= n_cs_bnd; ++r) cross_shore_string(cs_bnd(r));
  }
  for (int r = 1; r <= n_nest_wse_bnd; ++r) level_string(nest_wse_bnd(r));
  for (int r = 1; r <= n_nest_wsevel_bnd; ++r) level_string(nest_wsevel_bnd(r));
  for (int r = 1; r <= n_tdb_wse_bnd; ++r) corrected_string(tdb_wse_bnd(r));
  for (int r = 1; r <= n_tdb_wsevel_bnd; ++r) corrected_string(tdb_wsevel_bnd(r));
}
