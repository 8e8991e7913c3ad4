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

// Every word the boundary cards, blocks and sub-blocks read: no card's value
// is ever taken from a line that begins with one of them.
constexpr std::string_view boundary_card_words[] = {
    // cards of the card loop
    "BOUNDARY_VELOCITY_DAMPING", "VELOCITY_DAMPING", "BOUNDARY_BEGIN", "QDRIVER_CELLSTRING", "TIDAL_CELLSTRING",
    "TIDAL_CONSTITUENTS_BEGIN", "TIDAL_CONSTITUENTS_END", "HARMONIC_END", "HARMONICS_END",
    "HARMONIC_COMPONENTS_END", "HARMONIC_CELLSTRING", "HARMONIC_BEGIN", "HARMONICS_BEGIN",
    "HARMONIC_COMPONENTS_BEGIN", "TIDAL_CORRECTIONS", "HDRIVER_CELLSTRING", "MULTI_HDRIVER_CELLSTRING",
    "MULTI_VDRIVER_CELLSTRING", "MULTI_HVDRIVER_CELLSTRING", "CROSS-SHORE_CELLSTRING", "CROSS_SHORE_CELLSTRING",
    // the boundary block
    "NAME", "CELLSTRING", "NODESTRING", "FLUX_BEGIN", "FLUX_BOUNDARY_BEGIN", "WSE_BEGIN", "WSE_BOUNDARY_BEGIN",
    "WSE_FORCING_BEGIN", "VEL_BEGIN", "TIDAL_BEGIN", "HARMONIC_CONSTITUENTS_BEGIN", "PARENT_BEGIN",
    "PARENT_SIMULATION_BEGIN", "TIDAL_DATABASE_BEGIN", "DATABASE_BEGIN", "SALINITY_BLOCK", "SALT_BLOCK",
    "SAL_BLOCK", "BOUNDARY_END",
    // FLUX
    "FLUX_CONSTANT", "FLUX_VALUE", "VALUE", "FLUX_CURVE", "FLUX_DATA", "FLUX_TIMESERIES", "CURVE", "FLUX_UNITS",
    "UNITS", "INFLOW_DIRECTION", "INFLOW_ANGLE", "ANGLE", "DIRECTION", "POSITIVE_FLOW_DIRECTION",
    "CONVEYANCE_COEFFICIENT", "CONVEYANCE_COEF", "CONVEYANCE", "TEMPORAL_INTERPOLATION_ORDER", "ORDER",
    "ORDER_INTERP", "TIME_SMOOTH_ITER", "TIME_SMOOTH_WIDTH", "FLUX_BOUNDARY_END", "FLUX_END",
    // WSE
    "WSE_CONSTANT", "WSE_VALUE", "WSE_CURVE", "WSE_DATA", "WSE_DATASET", "DATASET", "DATA", "CURVES",
    "WSE_OUTPUT", "OUT", "OUTPUT", "WSE_OUTPUT_FILE", "OUTPUT_FILE", "WSE_NEST", "WSE_PARENT", "SIMULATION",
    "SOLUTION", "WSE_SOLUTION", "TIME_INTERP_ORDER", "SPACE_SMOOTH_ITER", "SPACE_SMOOTH_ITERATIONS",
    "SPACIAL_SMOOTHING_ITERATIONS", "SMOOTHING_ITERATIONS", "SMOOTH_ITERATIONS", "SMOOTHING_ITER",
    "SPACE_SMOOTH_WIDTH", "SPACAIAL_SMOOTHING_WIDTH", "SMOOTHING_WIDTH", "SMOOTH_WIDTH", "WSE_OFFSET",
    "OFFSET_WSE", "OFFSET", "WSE_ADJUSTMENT", "ADJUSTMENT", "WIND_WAVE_CORRECTION", "WIND_WAVE_ADJUSTMENT",
    "CORRECTION", "WSE_GRADIENTS", "WSE_CONSTITUENTS", "WSE_BOUNDARY_END", "WSE_END", "WSE_FORCING_END",
    // VEL
    "VEL_DATA", "VEL_DATASET", "VEL_NEST", "VEL_PARENT", "VEL_SOLUTION", "VEL_OUTPUT", "VEL_OUTPUT_FILE",
    "VEL_CONSTITUENTS", "VEL_BOUNDARY_END", "VEL_END", "VEL_FORCING_END",
    // TIDAL and HARMONIC
    "AMPLITUDE_UNITS", "PHASE_UNITS", "SPEED_UNITS", "INCIDENT_ANGLE", "INCIDENT_DIRECTION", "CONSTITUENT",
    "HARMONIC", "TIDAL_END", "HARMONIC_CONSTITUENTS_END",
    // PARENT
    "CONTROL_FILE", "PARENT_CONTROL_FILE", "PARENT_CTL_FILE", "CTL_FILE", "GRID_FILE", "PARENT_GRID_FILE",
    "PARAMS_FILE", "PARAMETERS_FILE", "PARENT_PARAMETERS_FILE", "SOL_FILE", "SOLUTION_FILE", "WSE_FILE",
    "PARENT_WSE_FILE", "WSE_OUT_FILE", "WSE_SOL_FILE", "VEL_FILE", "PARENT_VEL_FILE", "VEL_OUT_FILE",
    "VEL_SOL_FILE", "STARTING_DATE_TIME", "START_DATE_TIME", "PARENT_STARTING_DATE_TIME", "RELATIVE_START_TIME",
    "REFERENCE_TIME", "PARENT_STARTING_TIME", "HORIZONTAL_PROJECTION_BEGIN", "HORIZ_PROJ_BEGIN", "PARENT_END",
    "PARENT_SIMULATION_END",
    // TIDAL_DATABASE
    "CONSTITUENTS", "TIDAL_DATABASE_NAME", "DATABASE_NAME", "TIDAL_DATABASE_PATH", "DATABASE_PATH", "PATH",
    "TIDAL_DATABASE_END", "DATABASE_END"};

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
  qel::register_card_words(boundary_card_words);
}

void BND_CARD(std::string_view card, bool& found) {
  using bnd::is_one_of;
  found = true;
  if (is_one_of(card, {"BOUNDARY_VELOCITY_DAMPING", "VELOCITY_DAMPING"})) {
    // Read without units, kept between 0 and 100.
    bnd_damping = bnd::read_real(card);
    if (bnd_damping < 0.0f) bnd_damping = 0.0f;
    if (bnd_damping > 100.0f) bnd_damping = 100.0f;
  } else if (is_one_of(card, {"BOUNDARY_BEGIN"})) {
    BND_BLOCK();
  } else if (is_one_of(card, {"QDRIVER_CELLSTRING"})) {
    // The flux series lies in the ID file under the cell string's own path.
    BND_ADD_FLUX();
    flux_bnd_rec& r = cellstring_record(flux_bnd, n_flux_bnd);
    r.flux_file = r.bid_file;
    r.flux_path = r.bid_path;
  } else if (is_one_of(card, {"TIDAL_CELLSTRING"})) {
    BND_OLD_TIDAL_CELLSTRING(true);
  } else if (is_one_of(card, {"TIDAL_CONSTITUENTS_BEGIN"})) {
    BND_READ_TIDAL();
  } else if (is_one_of(card, {"TIDAL_CONSTITUENTS_END", "HARMONIC_END", "HARMONICS_END",
                              "HARMONIC_COMPONENTS_END"})) {
    // The end line of an old-form block, left to the card loop.
  } else if (is_one_of(card, {"HARMONIC_CELLSTRING"})) {
    BND_OLD_TIDAL_CELLSTRING(false);
  } else if (is_one_of(card, {"HARMONIC_BEGIN", "HARMONICS_BEGIN", "HARMONIC_COMPONENTS_BEGIN"})) {
    BND_READ_HARMONIC();
  } else if (is_one_of(card, {"TIDAL_CORRECTIONS"})) {
    BND_TIDAL_CORRECTIONS();
  } else if (is_one_of(card, {"HDRIVER_CELLSTRING"})) {
    BND_ADD_WSE();
    wse_bnd_rec& r = cellstring_record(wse_bnd, n_wse_bnd);
    r.wse_file = r.bid_file;
    r.wse_path = r.bid_path;
  } else if (is_one_of(card, {"MULTI_HDRIVER_CELLSTRING"})) {
    BND_ADD_MULTI_WSE();
    mwse_bnd_rec& r = cellstring_record(mwse_bnd, n_mwse_bnd);
    r.wse_file = r.bid_file;
    r.wse_path = r.bid_path;
  } else if (is_one_of(card, {"MULTI_VDRIVER_CELLSTRING", "MULTI_HVDRIVER_CELLSTRING"})) {
    BND_ADD_MULTI_WSEVEL();
    mwsevel_bnd_rec& r = cellstring_record(mwsevel_bnd, n_mwsevel_bnd);
    r.wse_file = r.vel_file = r.bid_file;
    r.wse_path = r.vel_path = r.bid_path;
  } else if (is_one_of(card, {"CROSS-SHORE_CELLSTRING", "CROSS_SHORE_CELLSTRING"})) {
    BND_ADD_CROSS_SHORE();
    cellstring_record(cs_bnd, n_cs_bnd).card = std::string(card);
  } else {
    found = false;
  }
}
