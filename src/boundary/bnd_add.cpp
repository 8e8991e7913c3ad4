// bnd_add.cpp - the growers of the boundary record arrays. The new-record
// values are the member initialisers of the records (BND_DATA.h); the
// projections of parent runs and tidal databases start as the default
// projection.
#include "boundary/bnd_add.h"

#include "BND_DATA.h"
#include "io/projection.h"

namespace {

// One record more; earlier records keep their index and arrays (the array
// moves them, never copies them into shared storage). Returns the new record.
template <class Rec>
Rec& grow(int& count, qel::Array1<Rec>& records) {
  count += 1;
  records.resize_keep(count);
  records(count) = Rec{};
  return records(count);
}

}  // namespace

using namespace BND_DATA;

void BND_ADD_FLUX() { grow(n_flux_bnd, flux_bnd); }
void BND_ADD_TIDAL() { grow(n_tide_bnd, tide_bnd); }
void BND_ADD_WSE() { grow(n_wse_bnd, wse_bnd); }
void BND_ADD_MULTI_WSE() { grow(n_mwse_bnd, mwse_bnd); }
void BND_ADD_MULTI_WSEVEL() { grow(n_mwsevel_bnd, mwsevel_bnd); }
void BND_ADD_CROSS_SHORE() { grow(n_cs_bnd, cs_bnd); }
void BND_ADD_NEST_WSE() { grow(n_nest_wse_bnd, nest_wse_bnd); }
void BND_ADD_NEST_WSEVEL() { grow(n_nest_wsevel_bnd, nest_wsevel_bnd); }
void BND_ADD_TDB_WSE() { DEFAULT_PROJECTION(grow(n_tdb_wse_bnd, tdb_wse_bnd).proj); }
void BND_ADD_TDB_WSEVEL() { DEFAULT_PROJECTION(grow(n_tdb_wsevel_bnd, tdb_wsevel_bnd).proj); }
void BND_ADD_PARENT() { DEFAULT_PROJECTION(grow(n_parent_sim, parent_sim).proj); }
