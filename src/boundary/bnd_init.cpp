// bnd_init.cpp - the boundary initialisation: after the cards and the grid,
// every boundary record is resolved to its string of boundary cells and
// prepared kind by kind; then the open-boundary list, through which the
// other subsystems visit every open boundary, and the wall-face list of the
// closed sides are built.
#include <string>

#include "BND_DATA.h"
#include "base/messages.h"
#include "base/text_format.h"
#include "boundary/bnd_init.h"
#include "boundary/bnd_lists.h"
#include "boundary/parent_runs.h"
#include "boundary/boundary.h"

using namespace BND_DATA;

namespace {

template <class Rec>
void add_kind(int& counter, int kind, int count, const qel::Array1<Rec>& records) {
  for (int i = 1; i <= count; ++i) {
    const Rec& r = records(i);
    BND_LIST_ADD(counter, kind, r.nbcells, r.cells, r.faces);
  }
}

// Every string of every kind, kinds in code order, records in array order.
void build_open_bnd() {
  n_open_bnd = n_flux_bnd + n_tide_bnd + n_wse_bnd + n_mwse_bnd + n_mwsevel_bnd + n_cs_bnd + n_nest_wse_bnd +
               n_nest_wsevel_bnd + n_tdb_wse_bnd + n_tdb_wsevel_bnd;
  open_bnd.allocate(n_open_bnd);
  int counter = 0;
  add_kind(counter, bnd_kind_flux, n_flux_bnd, flux_bnd);
  add_kind(counter, bnd_kind_tidal, n_tide_bnd, tide_bnd);
  add_kind(counter, bnd_kind_wse, n_wse_bnd, wse_bnd);
  add_kind(counter, bnd_kind_multi_wse, n_mwse_bnd, mwse_bnd);
  add_kind(counter, bnd_kind_multi_wsevel, n_mwsevel_bnd, mwsevel_bnd);
  add_kind(counter, bnd_kind_cross_shore, n_cs_bnd, cs_bnd);
  add_kind(counter, bnd_kind_nest_wse, n_nest_wse_bnd, nest_wse_bnd);
  add_kind(counter, bnd_kind_nest_wsevel, n_nest_wsevel_bnd, nest_wsevel_bnd);
  add_kind(counter, bnd_kind_tdb_wse, n_tdb_wse_bnd, tdb_wse_bnd);
  add_kind(counter, bnd_kind_tdb_wsevel, n_tdb_wsevel_bnd, tdb_wsevel_bnd);
}

}  // namespace

void bnd_assume_geographic(proj_rec& p) {
  p.hdatum = 1;
  p.hsystem = 0;
  p.hunits = 4;
  p.vdatum = 9;
  p.vunits = 2;
  p.voffset = 0.0f;
}

void BND_INIT() {
  BND_REMOVE_DUPLICATE_MULTI_WSE();
  BND_SETTLE_OLD_TIDAL();
  BND_INIT_FLUX();
  BND_INIT_TIDAL();
  BND_INIT_WSE();
  BND_INIT_MULTI_WSE();
  BND_INIT_MULTI_WSEVEL();
  BND_INIT_CROSS_SHORE();
  BND_INIT_PARENTS();
  BND_INIT_NEST_WSE();
  BND_INIT_NEST_WSEVEL();
  BND_INIT_TDB_WSE();
  BND_INIT_TDB_WSEVEL();
  BND_NODAL_CORRECTIONS();
  BND_RELEASE_PARENT_GRIDS();
  build_open_bnd();
  BND_WALL_LIST();
}

void BND_LIST_ADD(int& count, int kind, int nbcells, const qel::Array1<int>& cells, const qel::Array1<int>& faces) {
  open_bnd_rec& e = open_bnd(count + 1);
  e.kind = kind;
  e.nbcells = nbcells;
  e.cells.allocate(nbcells);
  e.faces.allocate(nbcells);
  for (int k = 1; k <= nbcells; ++k) {
    e.cells(k) = cells(k);
    e.faces(k) = faces(k);
  }
  count += 1;
}

void BND_REMOVE_DUPLICATE_MULTI_WSE() {
  // A string given twice, once with levels only and once with levels and
  // velocities, keeps the second: same file and same string reference.
  auto same_string = [](const bnd_string_rec& a, const bnd_string_rec& b) {
    return qel::trim_right(a.bid_file) == qel::trim_right(b.bid_file) &&
           qel::trim_right(a.bid_path) == qel::trim_right(b.bid_path);
  };
  for (int v = 1; v <= n_mwsevel_bnd; ++v) {
    int kept = 0;
    for (int i = 1; i <= n_mwse_bnd; ++i)
      if (!same_string(mwse_bnd(i), mwsevel_bnd(v))) {
        ++kept;
        if (kept != i) mwse_bnd(kept) = std::move(mwse_bnd(i));
      }
    n_mwse_bnd = kept;
  }
  mwse_bnd.resize_keep(n_mwse_bnd);
}

void BND_SETTLE_OLD_TIDAL() {
  if (tide_str_pending && !tide_const_pending)
    DIAG_ERROR("Missing tidal constituents for cell string",
               qel::text::free_line({"Tread= ", tide_str_pending, "  Tide_read=", tide_const_pending}));
  // Constituent blocks of the old form that no cell string took have no
  // string: they are dropped; boundaries defined by blocks stay.
  int kept = 0;
  bool dropped = false;
  for (int i = 1; i <= n_tide_bnd; ++i) {
    if (qel::trim_right(tide_bnd(i).bid_file).empty()) {
      dropped = true;
      continue;
    }
    ++kept;
    if (kept != i) tide_bnd(kept) = std::move(tide_bnd(i));
  }
  if (dropped) DIAG_WARNING("Missing cell string for tidal constituents", "  Tidal constituents will be ignored");
  n_tide_bnd = kept;
  tide_bnd.resize_keep(n_tide_bnd);
  tide_str_pending = false;
  tide_const_pending = false;
}
