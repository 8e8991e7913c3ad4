// bnd_init_tdb.cpp - the preparation of the boundaries forced by a tidal
// database: the string, the world coordinates of its cells and their working
// arrays, then the database's constituents at those cells.
#include <string>

#include "BND_DATA.h"
#include "GRID_DATA.h"
#include "base/messages.h"
#include "boundary/bnd_init.h"
#include "boundary/bnd_strings.h"
#include "boundary/tidal_database.h"
#include "grid/cell_maps.h"

using namespace BND_DATA;

namespace {

template <class Rec>
void prepare_string(Rec& r) {
  READ_BOUNDARY_STRINGS(r.bid_file, r.bid_path, r.string_type, r.id, r.nbcells, r.cells, r.faces);
  r.xb.allocate(r.nbcells);
  r.yb.allocate(r.nbcells);
  const grid_world_centres centre = GRID_WORLD_CENTRES();
  for (int k = 1; k <= r.nbcells; ++k) {
    r.xb(k) = centre.x(r.cells(k));
    r.yb(k) = centre.y(r.cells(k));
  }
  // Without names in the block the list still exists; nothing reads it.
  if (r.nconst == 0 && r.ndb == 0) r.cname.allocate(1);
}

template <class Rec>
tdb_boundary_ref reference(const Rec& r, const char* kind, int i) {
  return {std::string(kind) + " " + std::to_string(i) + ", card file line " + std::to_string(r.card_line), &r.cells,
          r.db_block, r.db_name_card, r.db_path_card};
}

void zeroed(qel::Array1<float>& a, int n) {
  a.allocate(n);
  a.fill(0.0f);
}

}  // namespace

void BND_INIT_TDB_WSE() {
  for (int i = 1; i <= n_tdb_wse_bnd; ++i) {
    tdb_wse_bnd_rec& r = tdb_wse_bnd(i);
    prepare_string(r);
    for (auto* a : {&r.wse, &r.wse_corr, &r.wse0}) zeroed(*a, r.nbcells);
    TIDAL_DATABASE_FORCING(r.db_name, r.db_path, r.proj, r.nbcells, r.xb, r.yb, r.ssmooth_iter, r.ssmooth_width,
                           r.nconst, r.cname, r.ndb, r.db_cname, r.speed, r.nodal_f, r.eq_arg, r.db_amp, r.db_phase,
                           nullptr, nullptr, reference(r, "Tidal Database Water Level Boundary", i));
  }
}

void BND_INIT_TDB_WSEVEL() {
  for (int i = 1; i <= n_tdb_wsevel_bnd; ++i) {
    tdb_wsevel_bnd_rec& r = tdb_wsevel_bnd(i);
    prepare_string(r);
    for (auto* a : {&r.wse0, &r.wse_corr, &r.wse, &r.ubnd0, &r.ubnd, &r.vbnd0, &r.vbnd}) zeroed(*a, r.nbcells);
    // Only the ADCIRC-format databases hold currents; the others are refused
    // before any of their files is opened.
    if (r.db_name.substr(0, 9) == "LEPROVOST" || r.db_name.substr(0, 3) == "FES")
      DIAG_ERROR("Invalid Boundary Specified", "  Cannot use the LEPROVOST, FES952 or FES2004 tidal databases",
                 "  These databases do not contain velocities.", "  Either change the boundary condition or select",
                 "  a the tidal database which contains current velocities", "  such as ZEMBRA or KORVALINE");
    const tdb_velocity_arrays vel{&r.db_u_amp, &r.db_u_phase, &r.db_v_amp, &r.db_v_phase};
    TIDAL_DATABASE_FORCING(r.db_name, r.db_path, r.proj, r.nbcells, r.xb, r.yb, r.ssmooth_iter, r.ssmooth_width,
                           r.nconst, r.cname, r.ndb, r.db_cname, r.speed, r.nodal_f, r.eq_arg, r.db_amp, r.db_phase,
                           &vel, &r.grid_rad, reference(r, "Tidal Database Water Level and Velocity Boundary", i));
  }
}
