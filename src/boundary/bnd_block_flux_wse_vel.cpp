// bnd_block_flux_wse_vel.cpp - the FLUX, WSE and VEL sub-blocks of a
// boundary block: a discharge, a water level (constant, curve, per-cell
// series, constituents, parent run or tidal database) and velocities.
//
// Each sub-block first sets the working kind to 0 (undecided) and its data
// lines decide it, so the last sub-block read decides the boundary's kind.
// Keywords have several spellings, misspellings of card files in use
// included.
#include <cmath>

#include "RUN_DATA.h"
#include "base/card_values.h"
#include "base/input_bounds.h"
#include "base/messages.h"
#include "base/text_list.h"
#include "boundary/bnd_block.h"
#include "boundary/bnd_init.h"

namespace {

using bnd::clamped;
using bnd::even_width;
using bnd::is_one_of;
using bnd::is_space_smooth_iter;
using bnd::is_space_smooth_width;

// Cards of this boundary fall back on the run's own parameter file and directory, where
// BND_BLOCK_PARENT hands the same reader the file and directory named for the parent run.
void dataset_card(std::string& file, std::string& path) {
  READ_DATASET_CARD(qel::card_unit(), RUN_DATA::params_file, RUN_DATA::flow_path, file, path);
}

// A flux line read as one text: the word, the number and an optional units
// word (which holds slashes: "m^3/s/cell").
void flux_value_and_units(std::string_view card, float* value, std::string& units) {
  // The block reader has already consumed this whole line to get its first word, so the file is
  // stepped back one record and the line read again. Without the backspace the value would come
  // from the next card.
  std::string line;
  qel::card_unit().backspace();
  qel::card_unit().read_text(line, qel::card_line_length);
  qel::text::ListCursor cursor(line);
  std::string word;
  cursor.read(word);
  if (value) {
    // Starting from NaN catches a read that reports ok but stores no number: the value is then
    // still NaN and the card is reported as missing its value.
    float v = NAN;
    if (cursor.read(v) != qel::text::ListStatus::ok || std::isnan(v)) qel::card_value_missing(card);
    *value = v;
  }
  // With a value wanted, the units word is optional and the caller's units stay as they were. With
  // a null value pointer the line is a units card, and an absent word is an error. The cut at 40
  // characters leaves room for the longest accepted word, CUBIC_METERS_PER_SECOND_PER_BOUNDARY,
  // which has 36.
  std::string given;
  const auto s = cursor.read_path(given);
  if (s == qel::text::ListStatus::ok && !given.empty()) units = given.substr(0, 40);
  else if (!value) qel::card_value_missing(card);
}

// Flux units code: 0 m^3/s per cell, 1 m^3/s for the boundary, 2 ft^3/s for
// the boundary, 3 ft^3/s per cell. The words are compared exactly.
int flux_units_code(std::string_view units) {
  const std::string_view u = qel::trim_right(units);
  // A bare comment mark in the units place counts as per cell, the same code the default units
  // give.
  if (is_one_of(u, {"m^3/s/cell", "m^3/sec/cell", "CUBIC_METERS_PER_SECOND_PER_CELL", "!", "#"})) return 0;
  if (is_one_of(u, {"m^3/s", "m^3/s/boundary", "m^3/sec", "m^3/sec/boundary", "CUBIC_METERS_PER_SECOND_PER_BOUNDARY"}))
    return 1;
  if (is_one_of(u, {"ft^3/s", "ft^3/sec", "ft^3/s/boundary", "ft^3/sec/boundary", "CUBIC_FEET_PER_SECOND_PER_BOUNDARY"}))
    return 2;
  if (is_one_of(u, {"ft^3/s/cell", "ft^3/sec/cell", "CUBIC_FEET_PER_SECOND_PER_CELL"})) return 3;
  // No return value follows, so the function relies on DIAG_ERROR not coming back.
  DIAG_ERROR("Unrecognized Flux Units", " Optional units are:", "  CUBIC_METERS_PER_SECOND_PER_CELL",
             "  CUBIC_METERS_PER_SECOND_PER_BOUNDARY", "  CUBIC_FEET_PER_SECOND_PER_BOUNDARY");
}

}  // namespace

// The lines are only collected inside the loop; the check that a flux was given, the units code
// and the range test wait until the end card, so the cards may stand in any order. Where a value
// card and a curve card both appear, the later one sets flux_type.
void BND_BLOCK_FLUX(std::string_view begin, bnd_block_work& w) {
  // The words tested below go with the flux_words table, which blocks_taking also searches to tell
  // the user where a misplaced card belongs. A spelling absent from that table gets no such hint.
  const auto is = &bnd::cards_of<bnd::flux_words>::is;
  w.kind = 0;
  std::string units = "m^3/s/cell";
  // This is a reference, so the assignment in the loop lands in w and outlasts the call.
  std::string& value_card = w.flux_value_card;  // the card of a constant flux
  // Taken before the loop, because the line number moves on with each line read and messages must
  // name where the block began.
  const int begin_line = qel::card_unit().line_number();
  const bnd::end_cards<bnd::flux_words> end_words = {"FLUX_BOUNDARY_END", "FLUX_END"};
  bnd::read_block_lines(begin, begin_line, end_words, true, [&](const std::string& word) {
    if (is(word, {"FLUX_CONSTANT", "FLUX_VALUE", "VALUE"})) {
      flux_value_and_units(word, &w.qconst, units);
      value_card = word;
      w.flux_value_line = qel::card_unit().line_number();
      w.flux_value_text = qel::card_value_as_written(w.flux_value_line, qel::card_unit());
      // Type 1 is the constant and 2 the curve, both under kind 1. FLUX_VALUE followed by
      // FLUX_CURVE ends as type 2, and the constant's range test is then skipped.
      w.flux_type = 1;
      w.kind = 1;
    } else if (is(word, {"FLUX_CURVE", "FLUX_DATA", "FLUX_TIMESERIES", "CURVE"})) {
      dataset_card(w.flux_file, w.flux_path);
      w.flux_type = 2;
      w.kind = 1;
    } else if (is(word, {"FLUX_UNITS", "UNITS"})) {
      // The null pointer says that no number is expected and makes the units word compulsory.
      flux_value_and_units(word, nullptr, units);
    } else if (is(word, {"INFLOW_DIRECTION", "INFLOW_ANGLE", "ANGLE", "DIRECTION", "POSITIVE_FLOW_DIRECTION"})) {
      // Direction of positive inflow as given: the boundary initialisation
      // turns it into the grid frame, whichever card gives the grid angle.
      w.inflow_angle = bnd::read_real(word);
      bnd::check_direction(word, w.inflow_angle);
      w.inflow_given = true;
    } else if (is(word, {"CONVEYANCE_COEFFICIENT", "CONVEYANCE_COEF", "CONVEYANCE"})) {
      // Held to 0.5 through 1.0: 0.3 becomes 0.5 and 1.4 becomes 1.0. Since fmax passes over a
      // NaN, such a value also ends as 0.5.
      w.conv_coef = std::fmin(std::fmax(bnd::read_real(word), 0.5f), 1.0f);
    } else if (is(word, {"TEMPORAL_INTERPOLATION_ORDER", "ORDER", "ORDER_INTERP"})) {
      // Out-of-range orders are moved to the nearest limit without a message: 0 gives 1 and 5
      // gives 3.
      w.flux_interp_order = clamped(bnd::read_int(word), 1, 3);
    } else if (is(word, {"TIME_SMOOTH_ITER"})) {
      // The limit is 3 passes here, against 10 for the level and velocity blocks.
      w.flux_tsmooth_iter = clamped(bnd::read_int(word), 0, 3);
    } else if (is(word, {"TIME_SMOOTH_WIDTH"})) {
      w.flux_tsmooth_width = clamped(bnd::read_int(word), 0, 9);
    } else {
      bnd::unknown_word(word, begin, begin_line);
    }
  });
  if (w.kind == 0) DIAG_ERROR("Input flux data must be specified for flux block");
  // Only the last units word read is decoded, and it applies to a curve as much as to a constant.
  w.flux_units = flux_units_code(units);
  // A constant flux in cubic metres a second (the units named anywhere in
  // the block apply) beyond any current on earth: a unit or a digit slipped.
  if (w.flux_type == 1 && !value_card.empty()) {
    // The bound is symmetric because a flux may carry either sign. The constant is scaled to m^3/s
    // for the test alone; qconst itself stays in the units of the card.
    const float bound = static_cast<float>(qel::bounds::flux);
    qel::check_card_range(value_card, w.qconst * bnd_flux_factor(w.flux_units, 1), -bound, bound, "m^3/s");
  }
}

// Unlike the flux block, this one ends without an error when no card has decided the kind: a block
// holding only an offset or smoothing cards leaves it at 0.
void BND_BLOCK_WSE(std::string_view begin, bnd_block_work& w) {
  const auto is = &bnd::cards_of<bnd::wse_words>::is;
  w.kind = 0;
  const int begin_line = qel::card_unit().line_number();
  const bnd::end_cards<bnd::wse_words> end_words = {"WSE_BOUNDARY_END", "WSE_END", "WSE_FORCING_END"};
  bnd::read_block_lines(begin, begin_line, end_words, true, [&](const std::string& word) {
    int status = 0;
    if (is(word, {"WSE_CONSTANT", "WSE_VALUE", "VALUE"})) {
      READ_VALUE_WITH_UNIT(qel::card_unit(), "m", "m", w.wse_const, status);
      const float bound = static_cast<float>(qel::bounds::level);
      qel::check_card_range(word, w.wse_const, -bound, bound, "m");
      w.wse_const_card = word;
      w.kind = 3;
      w.nodal = false;
      // Zero lies outside the 1 to 3 that TIME_INTERP_ORDER can give. A later card of that name in
      // the block replaces it.
      w.wse_interp_order = 0;
    } else if (is(word, {"WSE_CURVE", "CURVE"})) {
      dataset_card(w.wse_file, w.wse_path);
      w.kind = 3;
      w.nodal = false;
    } else if (is(word, {"WSE_DATA", "WSE_DATASET", "DATASET", "DATA", "CURVES"})) {
      // The card is read just as for a curve and only the kind differs, so one letter matters:
      // CURVE gives kind 3 and CURVES gives kind 4.
      dataset_card(w.wse_file, w.wse_path);
      w.kind = 4;
      w.nodal = false;
    } else if (is(word, {"WSE_OUTPUT", "OUT", "OUTPUT"})) {
      READ_ON_OFF_CARD(qel::card_unit(), w.wse_out, status);
    } else if (is(word, {"WSE_OUTPUT_FILE", "OUTPUT_FILE"})) {
      w.wse_file = bnd::read_text(word, 200);
      // Naming a file is enough to turn the output on, though a WSE_OUTPUT card further down can
      // still switch it off.
      w.wse_out = true;
    } else if (is(word, {"WSE_NEST", "WSE_PARENT", "SIMULATION", "SOLUTION", "WSE_SOLUTION"})) {
      if (w.kind != 8) w.kind = 7;
      w.nodal = false;
      w.nest_card = qel::trim_right(word);
      w.nest_line = qel::card_unit().line_number();
    } else if (is(word, {"TIME_INTERP_ORDER"})) {
      w.wse_interp_order = clamped(bnd::read_int(word), 1, 3);
    } else if (is(word, {"TIME_SMOOTH_ITER"})) {
      w.wse_tsmooth_iter = clamped(bnd::read_int(word), 0, 10);
    } else if (is(word, {"TIME_SMOOTH_WIDTH"})) {
      // Unlike the spatial width below, this width is only limited and may stay odd.
      w.wse_tsmooth_width = clamped(bnd::read_int(word), 0, 9);
    } else if (is_space_smooth_iter<bnd::wse_words>(word)) {
      w.wse_ssmooth_iter = bnd::read_int(word);
    } else if (is_space_smooth_width<bnd::wse_words>(word)) {
      // An odd width goes up by one, so 3 becomes 4 while 4 stays.
      w.wse_ssmooth_width = even_width(bnd::read_int(word));
    } else if (is(word, {"WSE_OFFSET", "OFFSET_WSE", "OFFSET"})) {
      // An offset raises every level of the boundary: it is a level itself.
      READ_VALUE_WITH_UNIT(qel::card_unit(), "m", "m", w.wse_offset, status);
      const float bound = static_cast<float>(qel::bounds::level);
      qel::check_card_range(word, w.wse_offset, -bound, bound, "m",
                            qel::block_line_place(qel::card_unit().line_number(), begin, begin_line));
      w.wse_offset_card = word;
    } else if (is(word, {"WSE_ADJUSTMENT", "ADJUSTMENT", "WIND_WAVE_CORRECTION", "WIND_WAVE_ADJUSTMENT",
                                "CORRECTION"})) {
      READ_ON_OFF_CARD(qel::card_unit(), w.wind_corr, status);
    } else if (is(word, {"WSE_GRADIENTS"})) {
      // Along east and north, as given: the boundary initialisation turns
      // them onto the grid axes.
      bnd::read_reals(word, w.dwse_east, w.dwse_north);
      if (w.kind == 7) DIAG_ERROR("Cannot specify wse gradients for ", "   nested boundary conditions");
    } else if (is(word, {"WSE_CONSTITUENTS"})) {
      const std::string value = bnd::read_text(word, 40);
      if (is_one_of(value, {"TIDAL_CONSTITUENTS", "TIDAL"})) {
        w.kind = 2;
        // Tidal and harmonic constituents share kind 2, and this flag tells them apart. It agrees
        // with BND_BLOCK_HARMONIC, whose components carry no nodal factors.
        w.nodal = true;
      } else if (is_one_of(value, {"HARMONIC_CONSTITUENTS", "HARMONIC"})) {
        w.kind = 2;
        w.nodal = false;
      } else if (is_one_of(value, {"TIDAL_DATABASE"})) {
        if (w.kind != 10) w.kind = 9;
      } else {
        DIAG_ERROR("Invalid value for card WSE_CONSTITUENTS", "  Valid options are:", "    TIDAL_CONSTITUENTS",
                   "    HARMONIC_CONSTITUENTS", "    TIDAL_DATABASE");
      }
    } else {
      bnd::unknown_word(word, begin, begin_line);
    }
  });
}

// Resetting the kind also drops what an earlier WSE block chose, so a VEL block with only output
// or smoothing cards leaves it at 0.
void BND_BLOCK_VEL(std::string_view begin, bnd_block_work& w) {
  const auto is = &bnd::cards_of<bnd::vel_words>::is;
  w.kind = 0;
  const int begin_line = qel::card_unit().line_number();
  const bnd::end_cards<bnd::vel_words> end_words = {"VEL_BOUNDARY_END", "VEL_END", "VEL_FORCING_END"};
  bnd::read_block_lines(begin, begin_line, end_words, true, [&](const std::string& word) {
    int status = 0;
    if (is(word, {"VEL_DATA", "VEL_DATASET", "DATASET", "DATA", "CURVES"})) {
      dataset_card(w.vel_file, w.vel_path);
      w.kind = 5;
    } else if (is(word, {"VEL_NEST", "VEL_PARENT", "SIMULATION", "SOLUTION", "VEL_SOLUTION"})) {
      w.kind = 8;
      // These two fields are shared with the WSE nest card, so they name whichever nest card was
      // read last.
      w.nest_card = qel::trim_right(word);
      w.nest_line = qel::card_unit().line_number();
    } else if (is(word, {"VEL_OUTPUT", "OUT", "OUTPUT"})) {
      READ_ON_OFF_CARD(qel::card_unit(), w.vel_out, status);
    } else if (is(word, {"VEL_OUTPUT_FILE", "OUTPUT_FILE"})) {
      w.vel_file = bnd::read_text(word, 200);
      w.vel_out = true;
    } else if (is(word, {"TEMPORAL_INTERPOLATION_ORDER", "ORDER", "ORDER_INTERP"})) {
      w.vel_interp_order = clamped(bnd::read_int(word), 1, 3);
    } else if (is(word, {"TIME_SMOOTH_ITER"})) {
      // The same limits as in the WSE block, kept in separate fields so that levels and velocities
      // can be smoothed differently.
      w.vel_tsmooth_iter = clamped(bnd::read_int(word), 0, 10);
    } else if (is(word, {"TIME_SMOOTH_WIDTH"})) {
      w.vel_tsmooth_width = clamped(bnd::read_int(word), 0, 9);
    } else if (is_space_smooth_iter<bnd::vel_words>(word)) {
      w.vel_ssmooth_iter = bnd::read_int(word);
    } else if (is_space_smooth_width<bnd::vel_words>(word)) {
      w.vel_ssmooth_width = even_width(bnd::read_int(word));
    } else if (is(word, {"VEL_CONSTITUENTS"})) {
      // The value is tested before the kind is set, because velocities accept just this one
      // source, while WSE_CONSTITUENTS also takes tidal and harmonic lists.
      if (!is_one_of(bnd::read_text(word, 40), {"TIDAL_DATABASE"}))
        DIAG_ERROR("Invalid value for card VEL_CONSTITUENTS", "  Only valid options is:", "    TIDAL_DATABASE");
      // The same code that WSE_CONSTITUENTS gives for the tidal database.
      w.kind = 9;
    } else {
      bnd::unknown_word(word, begin, begin_line);
    }
  });
}
