// bnd_alt_forms.cpp - alternative forms of the pressure boundaries that no
// step of a run calls: the boundary treatment of an equation for the
// pressure itself (BOUND_P), and the setting of the ghost-cell state of every
// flux and water-level string without touching a system (BND_GHOST_STATE).
// Both walk the strings in the order of BOUND_PP, without its dry-cell pass,
// cross-shore strings and structures.
#include "BND_DATA.h"
#include "FLOW_DATA.h"
#include "GRID_DATA.h"
#include "boundary/bnd_forcing.h"

using namespace BND_DATA;
using namespace FLOW_DATA;
using GRID_DATA::cell2cell;
using GRID_DATA::zb;

namespace {

constexpr float grav = 9.81f;

using string_routine = void (*)(int, const qel::Array1<int>&, const qel::Array1<int>&, const qel::Array1<float>&);
using flux_routine = void (*)(int, const qel::Array1<int>&, const qel::Array1<int>&);

template <class Rec>
void corrected(Rec& r, string_routine level_routine) {
  if (r.wind_corr) {
    BND_WSE_CORRECTION(r.nbcells, r.cells, r.faces, r.wse, r.wse_corr);
    level_routine(r.nbcells, r.cells, r.faces, r.wse_corr);
  } else {
    level_routine(r.nbcells, r.cells, r.faces, r.wse);
  }
}

template <class Rec>
void plain(const Rec& r, string_routine level_routine) {
  level_routine(r.nbcells, r.cells, r.faces, r.wse);
}

// Flux strings, then the water-level strings of every kind but cross-shore.
void walk_strings(flux_routine flux_string, string_routine level_routine) {
  for (int b = 1; b <= n_flux_bnd; ++b) flux_string(flux_bnd(b).nbcells, flux_bnd(b).cells, flux_bnd(b).faces);
  for (int b = 1; b <= n_tide_bnd; ++b) corrected(tide_bnd(b), level_routine);
  for (int b = 1; b <= n_wse_bnd; ++b) corrected(wse_bnd(b), level_routine);
  for (int b = 1; b <= n_mwse_bnd; ++b) plain(mwse_bnd(b), level_routine);
  for (int b = 1; b <= n_mwsevel_bnd; ++b) plain(mwsevel_bnd(b), level_routine);
  for (int b = 1; b <= n_nest_wse_bnd; ++b) plain(nest_wse_bnd(b), level_routine);
  for (int b = 1; b <= n_nest_wsevel_bnd; ++b) plain(nest_wsevel_bnd(b), level_routine);
  for (int b = 1; b <= n_tdb_wse_bnd; ++b) corrected(tdb_wse_bnd(b), level_routine);
  for (int b = 1; b <= n_tdb_wsevel_bnd; ++b) corrected(tdb_wsevel_bnd(b), level_routine);
}

void drop_flux_faces(int n, const qel::Array1<int>& cells, const qel::Array1<int>& faces) {
  for (int j = 1; j <= n; ++j) acoef(faces(j), cells(j)) = 0.0f;
}

// The inner depth carried to the ghost of each flux face.
void flux_ghost_depth(int n, const qel::Array1<int>& cells, const qel::Array1<int>& faces) {
  for (int j = 1; j <= n; ++j) {
    const int i = cells(j), g = cell2cell(faces(j), i);
    h(g) = h(i);
    eta(g) = h(i) + zb(g);
  }
}

}  // namespace

void BOUND_P() { walk_strings(drop_flux_faces, BND_P_WSE); }

void BND_P_WSE(int nbcells, const qel::Array1<int>& cells, const qel::Array1<int>& faces,
               const qel::Array1<float>& level) {
  for (int j = 1; j <= nbcells; ++j) {
    const int i = cells(j), k = faces(j), g = cell2cell(k, i);
    const float a = acoef(k, i);
    p(g) = grav * level(j);
    h(g) = level(j) - zb(g);
    su(i) += grav * level(j) * a;
    sp(i) -= a;
    acoef(k, i) = 0.0f;
  }
}

void BND_GHOST_STATE() { walk_strings(flux_ghost_depth, BND_GHOST_WSE); }

void BND_GHOST_WSE(int nbcells, const qel::Array1<int>& cells, const qel::Array1<int>& faces,
                   const qel::Array1<float>& level) {
  for (int j = 1; j <= nbcells; ++j) {
    const int i = cells(j), k = faces(j), g = cell2cell(k, i);
    eta(g) = level(j);
    p(g) = grav * level(j);
    h(g) = level(j) - zb(g);
    // The normal velocity of the face flux; a face without wetted area is dry.
    const float area = GRID_DATA::ds(k, i) * hk(k, i);
    const float qn = area > 0.0f ? flux(k, i) / area : 0.0f;
    u(g) = GRID_DATA::fnx(k, i) * qn;
    v(g) = GRID_DATA::fny(k, i) * qn;
  }
}
