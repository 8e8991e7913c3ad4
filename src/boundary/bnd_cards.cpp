// bnd_cards.cpp - the boundary module's defaults and its link of the card
// chain: the velocity-damping card, the boundary block, the one-line
// cell-string cards (a boundary defined by its cell string alone, its series
// taken from the same file under the string's own path) and the old two-card
// form of tidal and harmonic boundaries.
#include <string_view>

#include "BND_DATA.h"
#include "RUN_DATA.h"
#include "base/card_values.h"
#include "boundary/bnd_add.h"
#include "boundary/bnd_block.h"
#include "boundary/bnd_old_tidal.h"
#include "boundary/boundary.h"

using namespace BND_DATA;

namespace {

// A one-line cell-string card: the new record's string from the card line.
template <class Rec>
Rec& cellstring_record(qel::Array1<Rec>& records, int count) {
  Rec& r = records(count);
  r.card_line = qel::card_unit().line_number();
  READ_BOUNDARY_ID_FILE(RUN_DATA::flow_path, r.bid_file, r.bid_path, r.id);
  r.string_type = 1;
  return r;
}

}  // namespace

void BND_DEFAULT() {
  bnd_damping = 0.0f;
  n_flux_bnd = n_tide_bnd = n_wse_bnd = n_mwse_bnd = n_mwsevel_bnd = n_cs_bnd = 0;
  n_parent_sim = n_nest_wse_bnd = n_nest_wsevel_bnd = n_tdb_wse_bnd = n_tdb_wsevel_bnd = 0;
  n_open_bnd = n_grid_strings = 0;
  flux_bnd.deallocate();
  tide_bnd.deallocate();
  wse_bnd.deallocate();
  mwse_bnd.deallocate();
  mwsevel_bnd.deallocate();
  cs_bnd.deallocate();
  parent_sim.deallocate();
  nest_wse_bnd.deallocate();
  nest_wsevel_bnd.deallocate();
  tdb_wse_bnd.deallocate();
  tdb_wsevel_bnd.deallocate();
  open_bnd.deallocate();
  grid_strings.deallocate();
  nwallface = 0;
  wallcell.deallocate();
  wallface.deallocate();
  tide_str_pending = false;
  tide_const_pending = false;
  qel::register_card_words(bnd::card_loop_words);
  qel::register_card_words(bnd::boundary_salinity_words);
  for (const bnd::block_words_rec& b : bnd::block_words()) qel::register_card_words(b.words);
}

void BND_CARD(std::string_view card, bool& found) {
  const auto is = &bnd::cards_of<bnd::card_loop_words>::is;
  found = true;
  if (is(card, {"BOUNDARY_VELOCITY_DAMPING", "VELOCITY_DAMPING"})) {
    // Read without units, kept between 0 and 100.
    bnd_damping = bnd::read_real(card);
    if (bnd_damping < 0.0f) bnd_damping = 0.0f;
    if (bnd_damping > 100.0f) bnd_damping = 100.0f;
  } else if (is(card, {"BOUNDARY_BEGIN"})) {
    BND_BLOCK();
  } else if (is(card, {"QDRIVER_CELLSTRING"})) {
    // The flux series lies in the ID file under the cell string's own path.
    BND_ADD_FLUX();
    flux_bnd_rec& r = cellstring_record(flux_bnd, n_flux_bnd);
    r.flux_file = r.bid_file;
    r.flux_path = r.bid_path;
  } else if (is(card, {"TIDAL_CELLSTRING"})) {
    BND_OLD_TIDAL_CELLSTRING(true);
  } else if (is(card, {"TIDAL_CONSTITUENTS_BEGIN"})) {
    BND_READ_TIDAL();
  } else if (is(card, {"TIDAL_CONSTITUENTS_END", "HARMONIC_END", "HARMONICS_END",
                              "HARMONIC_COMPONENTS_END"})) {
    // The end line of an old-form block, left to the card loop.
  } else if (is(card, {"HARMONIC_CELLSTRING"})) {
    BND_OLD_TIDAL_CELLSTRING(false);
  } else if (is(card, {"HARMONIC_BEGIN", "HARMONICS_BEGIN", "HARMONIC_COMPONENTS_BEGIN"})) {
    BND_READ_HARMONIC();
  } else if (is(card, {"TIDAL_CORRECTIONS"})) {
    BND_TIDAL_CORRECTIONS();
  } else if (is(card, {"HDRIVER_CELLSTRING"})) {
    BND_ADD_WSE();
    wse_bnd_rec& r = cellstring_record(wse_bnd, n_wse_bnd);
    r.wse_file = r.bid_file;
    r.wse_path = r.bid_path;
  } else if (is(card, {"MULTI_HDRIVER_CELLSTRING"})) {
    BND_ADD_MULTI_WSE();
    mwse_bnd_rec& r = cellstring_record(mwse_bnd, n_mwse_bnd);
    r.wse_file = r.bid_file;
    r.wse_path = r.bid_path;
  } else if (is(card, {"MULTI_VDRIVER_CELLSTRING", "MULTI_HVDRIVER_CELLSTRING"})) {
    BND_ADD_MULTI_WSEVEL();
    mwsevel_bnd_rec& r = cellstring_record(mwsevel_bnd, n_mwsevel_bnd);
    r.wse_file = r.vel_file = r.bid_file;
    r.wse_path = r.vel_path = r.bid_path;
  } else if (is(card, {"CROSS-SHORE_CELLSTRING", "CROSS_SHORE_CELLSTRING"})) {
    BND_ADD_CROSS_SHORE();
    cellstring_record(cs_bnd, n_cs_bnd).card = std::string(card);
  } else {
    found = false;
  }
}
