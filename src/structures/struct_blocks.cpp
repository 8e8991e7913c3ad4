// struct_blocks.cpp - the structure blocks of the card file: tide gates
// (with their schedule block inside), weirs, culverts and rubble mounds.
//
// A block holds one card per line: a keyword and its values. Where a
// one-line card gives running totals, a block gives one count per structure
// and the reader sums them. A value list that its line does not complete
// goes on to the following lines (never to a line that begins with a card
// word). Blocks are read to their end card; blank lines and comment lines
// ("!", "#") are passed over; a word the block does not know is reported as
// a warning (once per word of the card file) and skipped. A value list needs
// the counts of its block before it (NUMBER_... before everything,
// NUM_CELL_... before the cell values, NUM_CONTROL_ELEMENT before the
// schedule values) and METH needs the orientations, from which it derives
// the side directions: anything out of that order ends the run. At the end
// of a block with structures the cards they cannot do without must have
// been given.
#include <algorithm>
#include <cctype>
#include <initializer_list>
#include <string>

#include "STRUCT_DATA.h"
#include "base/card_values.h"
#include "base/messages.h"
#include "base/text_list.h"
#include "structures/struct_input.h"
#include "structures/structures.h"

using namespace STRUCT_DATA;
using structin::card_place;
using structin::is;

namespace {

// Keywords of the tide-gate, schedule, weir and rubble-mound blocks are
// compared in 34 characters, those of the culvert block in 37.
constexpr int short_word = 34;

// Reads the lines of the block opened by `begin` (the card file stands after
// it) up to `end_word`, handing every other card word to `on_card`. Returns
// false when the card file ends first; END_PARAMETERS, which ends the cards,
// is left for the card reader and ends the block the same way.
template <class OnCard>
bool read_block(std::string_view begin, int width, structin::word end_word, OnCard&& on_card) {
  qel::text::LineFile& unit = qel::card_unit();
  const int begin_line = unit.line_number();
  std::string record;
  while (unit.read(record)) {
    std::string word;
    if (qel::text::read_list(std::string_view(record), word) != qel::text::ListStatus::ok || word.empty()) continue;
    if (word[0] == '!' || word[0] == '#') continue;
    word = std::string(qel::trim_right(word.substr(0, std::min<size_t>(word.size(), static_cast<size_t>(width)))));
    if (word == end_word) return true;
    if (word == "END_PARAMETERS") {
      unit.backspace();
      return false;
    }
    on_card(card_place{word, unit.line_number(), std::string(begin), begin_line});
  }
  return false;
}

void unknown_card(const card_place& at) { qel::unknown_block_card(at.card, at.line, at.block, at.block_line); }

void ended_early(std::string_view begin, std::string_view end_word, int begin_line) {
  DIAG_WARNING("Missing card: " + std::string(end_word),
               "  The card file ends inside the " + std::string(begin) + " block of line " +
                   std::to_string(begin_line));
}

// The place of a keyword, and whether it was given, for the checks at the
// end of the block.
struct given_card {
  card_place at;
  bool given() const { return at.line > 0; }
};

// A count card given a second time in one block would size its arrays again.
void once_in_block(const given_card& first, const card_place& at) {
  if (!first.given()) return;
  DIAG_ERROR("Card given twice in one block: " + at.card,
             "  Lines " + std::to_string(first.at.line) + " and " + std::to_string(at.line) + " of the card file",
             "  In the " + at.block + " block of line " + std::to_string(at.block_line));
}

void needs(const given_card& count, const card_place& at, std::string_view count_card) {
  if (!count.given()) structin::too_early(at, count_card);
}

// Values of the keyword just read, into arrays or one at a time.
template <class T, class Next>
void read_into(structin::line_values& v, qel::Array1<T>& a, int n, Next next) {
  for (int i = 1; i <= n; ++i) a(i) = next(v);
}

void ints(const card_place& at, qel::Array1<int>& a, int n) {
  structin::line_values v = structin::open_values(at, false);
  read_into(v, a, n, structin::next_int);
}

void reals(const card_place& at, qel::Array1<float>& a, int n) {
  structin::line_values v = structin::open_values(at, false);
  read_into(v, a, n, structin::next_real);
}

// Pairs per structure: (i, 1), (i, 2) of a two-column array, or two arrays.
template <class T, class Next>
void pairs(const card_place& at, qel::Array2<T>& a, int n, Next next) {
  structin::line_values v = structin::open_values(at, false);
  for (int i = 1; i <= n; ++i) {
    a(i, 1) = next(v);
    a(i, 2) = next(v);
  }
}

void real_pairs(const card_place& at, qel::Array1<float>& end1, qel::Array1<float>& end2, int n) {
  structin::line_values v = structin::open_values(at, false);
  for (int i = 1; i <= n; ++i) {
    end1(i) = structin::next_real(v);
    end2(i) = structin::next_real(v);
  }
}

int one_int(const card_place& at) {
  structin::line_values v = structin::open_values(at, false);
  return structin::next_int(v);
}

float one_real(const card_place& at) {
  structin::line_values v = structin::open_values(at, false);
  return structin::next_real(v);
}

std::string upper_prefix(const std::string& word, size_t n) {
  std::string p = word.substr(0, std::min(word.size(), n));
  for (char& c : p) c = static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
  return p;
}

// ---- Tide gates and weirs ----------------------------------------------------------------------

// The cards a tide-gate or weir block has read, for its order rules and the
// checks at its end.
struct gate_block {
  given_card count, cell_counts, cells, distribution, orientation, flow_coefficient, open_height, elevation, method;
  int n = 0;  // structures
  int m = 0;  // cells
};

// NUMBER_..., NUM_CELL_... and CELLS, DISTRIBUTION_COEFFICIENT of a tide-gate
// or weir block. Returns false for any other keyword.
template <class SizeN, class SizeM>
bool counts_and_cells(gate_block& b, const card_place& at, structin::word count_card, structin::word cells_card,
                      std::string_view what, int& count, qel::Array1<int>& ptr, qel::Array1<int>& cell,
                      qel::Array1<float>& dist, SizeN size_n, SizeM size_m) {
  if (at.card == count_card) {
    once_in_block(b.count, at);
    b.count.at = at;
    b.n = count = structin::checked_count(at, one_int(at), std::string(what) + "s");
    size_n(b.n);
  } else if (at.card == cells_card) {
    needs(b.count, at, count_card.text());
    once_in_block(b.cell_counts, at);
    b.cell_counts.at = at;
    ints(at, ptr, b.n);
    b.m = structin::sum_counts(at, ptr, b.n, std::string(what) + " cells");
    size_m(b.m);
  } else if (is(at.card, {"CELLS"})) {
    needs(b.cell_counts, at, cells_card.text());
    b.cells.at = at;
    ints(at, cell, b.m);
  } else if (is(at.card, {"DISTRIBUTION_COEFFICIENT"})) {
    needs(b.cell_counts, at, cells_card.text());
    b.distribution.at = at;
    reals(at, dist, b.m);
    structin::check_distribution(at, what, b.n, ptr, dist);
  } else {
    return false;
  }
  return true;
}

// METH: the methods, then the linearisation coefficients cleared and the side
// directions derived from the orientations read before.
void methods_and_sides(gate_block& b, const card_place& at, std::string_view kind, qel::Array1<int>& meth,
                       const qel::Array1<int>& orient, qel::Array1<int>& dirfw, qel::Array1<int>& dirbk,
                       qel::Array1<float>& dq1, qel::Array1<float>& dq2) {
  needs(b.orientation, at, "ORIENTATION");
  b.method.at = at;
  ints(at, meth, b.n);
  structin::check_methods(at, kind, b.n, meth);
  dq1.fill(0.0f);
  dq2.fill(0.0f);
  structin::side_directions(b.orientation.at, kind, b.n, orient, dirfw, dirbk);
}

// Forward and back flow coefficients: none negative.
void flow_coefficients(const card_place& at, std::string_view kind, int n, const qel::Array2<float>& coef) {
  structin::check_not_negative(at, kind, "forward flow coefficient", n, coef, 1);
  structin::check_not_negative(at, kind, "back flow coefficient", n, coef, 2);
}

// The cards a block with structures cannot do without.
void require(const gate_block& b, std::string_view begin, int begin_line, std::string_view cells_card) {
  if (b.n <= 0) return;
  if (!b.cell_counts.given()) structin::missing(cells_card, begin, begin_line);
  if (b.m > 0 && !b.cells.given()) structin::missing("CELLS", begin, begin_line);
  if (!b.method.given()) structin::missing("METH", begin, begin_line);
}

// The values a block gives without a default: the distribution and flow
// coefficients and the bottom or crest elevation. A block without one is
// more likely a line lost than a structure that passes nothing, or passes
// without resistance, on a bottom at 0 m.
void require_values(const gate_block& b, std::string_view begin, int begin_line, std::string_view elevation_card) {
  if (b.n <= 0) return;
  if (b.m > 0 && !b.distribution.given()) structin::missing("DISTRIBUTION_COEFFICIENT", begin, begin_line);
  if (!b.flow_coefficient.given()) structin::missing("FLOW_COEFFICIENT", begin, begin_line);
  if (!b.elevation.given()) structin::missing(elevation_card, begin, begin_line);
}

}  // namespace

void STRUCT_BLOCK_TIDE_GATE() {
  constexpr std::string_view begin = "TIDE_GATE_BEGIN";
  constexpr structin::word end = "TIDE_GATE_END";
  const int begin_line = qel::card_unit().line_number();
  structin::describe_once(tg_place, begin, begin_line);
  gate_block b;
  const bool closed = read_block(begin, short_word, end, [&](const card_place& at) {
    if (counts_and_cells(b, at, "NUMBER_TIDE_GATE", "NUM_CELL_TIDE_GATE", "tide gate", ntg, tg_ptr, tg_cell, tg_dist,
                         structin::size_gates, structin::size_gate_cells))
      return;
    if (is(at.card, {"ORIENTATION"})) {
      needs(b.count, at, "NUMBER_TIDE_GATE");
      b.orientation.at = at;
      ints(at, tg_orient, ntg);
    } else if (is(at.card, {"FLOW_COEFFICIENT"})) {
      needs(b.count, at, "NUMBER_TIDE_GATE");
      b.flow_coefficient.at = at;
      pairs(at, tg_coef, ntg, structin::next_real);
      flow_coefficients(at, "tide gate", ntg, tg_coef);
    } else if (is(at.card, {"OPEN_HEIGHT"})) {
      needs(b.count, at, "NUMBER_TIDE_GATE");
      b.open_height.at = at;
      reals(at, tg_hopen, ntg);
      structin::check_positive(at, "tide gate", "open height", ntg, tg_hopen);
    } else if (is(at.card, {"BOTTOM_ELEVATION"})) {
      needs(b.count, at, "NUMBER_TIDE_GATE");
      b.elevation.at = at;
      reals(at, tg_zbot, ntg);
      structin::check_elevations(at, "tide gate", "bottom elevation", ntg, tg_zbot);
    } else if (is(at.card, {"METH"})) {
      needs(b.count, at, "NUMBER_TIDE_GATE");
      methods_and_sides(b, at, "tide gate", tg_meth, tg_orient, tg_dirfw, tg_dirbk, tg_dq1, tg_dq2);
    } else if (is(at.card, {"SCHEDULE_BEGIN"})) {
      needs(b.count, at, "NUMBER_TIDE_GATE");
      STRUCT_BLOCK_SCHEDULE();
    } else {
      unknown_card(at);
    }
  });
  if (!closed) ended_early(begin, end.text(), begin_line);
  require(b, begin, begin_line, "NUM_CELL_TIDE_GATE");
  // The open height scales the discharge of a through-flow gate.
  for (int i = 1; i <= ntg; ++i)
    if (tg_meth(i) == 1 && !b.open_height.given()) structin::missing("OPEN_HEIGHT", begin, begin_line);
  require_values(b, begin, begin_line, "BOTTOM_ELEVATION");
}

void STRUCT_BLOCK_SCHEDULE() {
  constexpr std::string_view begin = "SCHEDULE_BEGIN";
  constexpr structin::word end = "SCHEDULE_END";
  qel::text::LineFile& unit = qel::card_unit();
  const int begin_line = unit.line_number();
  structin::describe_once(sched_place, begin, begin_line);
  const int n = ntg;
  structin::size_schedule(n);
  given_card types, counts;
  int total = 0;     // schedule values in all
  int position = 0;  // schedule values placed so far
  const bool closed = read_block(begin, short_word, end, [&](const card_place& at) {
    if (is(at.card, {"OPERATION_TYPE"})) {
      types.at = at;
      structin::line_values v = structin::open_values(at, false);
      for (int i = 1; i <= n; ++i) {
        const std::string word = structin::next_word(v);
        const std::string key = upper_prefix(word, 3);
        if (key == "REG") tg_optype(i) = 1;
        else if (key == "DES") tg_optype(i) = 2;
        else if (key == "EBB") tg_optype(i) = 3;
        else if (key == "OPE") tg_optype(i) = 4;
        else
          structin::invalid(at, "Unknown operation type of tide gate " + std::to_string(i) + ": " + word,
                            "  Operation type is REGULAR, DESIGNATED, EBB or OPEN");
      }
    } else if (is(at.card, {"NUM_CONTROL_ELEMENT"})) {
      once_in_block(counts, at);
      counts.at = at;
      ints(at, tg_schptr, n);
      total = structin::sum_counts(at, tg_schptr, n, "schedule values of tide gate");
      tg_sched.allocate(total);
      position = 0;
    } else if (is(at.card, {"REG_START_TIME", "REG_OPEN_FREQUENCY", "REG_OPEN_DURATION"})) {
      // A regular gate's three values, placed in turn whatever the keyword.
      needs(counts, at, "NUM_CONTROL_ELEMENT");
      ++position;
      if (position > total) {
        structin::invalid(at, "Too many schedule values: " + std::to_string(position),
                          "  NUM_CONTROL_ELEMENT gives " + std::to_string(total) + " values in all");
      }
      tg_sched(position) = one_real(at);
    } else if (is(at.card, {"DES_START_TIME", "DES_OPEN_DURATION"})) {
      // Designated openings: the starts of every designated gate, from the
      // next position on, in every other slot to the end; the durations fill
      // the slots between them.
      needs(counts, at, "NUM_CONTROL_ELEMENT");
      ++position;
      structin::line_values v = structin::open_values(at, false);
      for (int k = position; k <= total; k += 2) tg_sched(k) = structin::next_real(v);
    } else {
      unknown_card(at);
    }
  });
  if (!closed) ended_early(begin, end.text(), begin_line);
  if (n > 0 && !types.given()) structin::missing("OPERATION_TYPE", begin, begin_line);
  structin::check_schedule(card_place{std::string(begin), begin_line, {}, 0});
}

void STRUCT_BLOCK_WEIR() {
  constexpr std::string_view begin = "WEIR_BEGIN";
  constexpr structin::word end = "WEIR_END";
  const int begin_line = qel::card_unit().line_number();
  structin::describe_once(wr_place, begin, begin_line);
  gate_block b;
  const bool closed = read_block(begin, short_word, end, [&](const card_place& at) {
    if (counts_and_cells(b, at, "NUMBER_WEIRS", "NUM_CELL_WEIRS", "weir", nwr, wr_ptr, wr_cell, wr_dist,
                         structin::size_weirs, structin::size_weir_cells))
      return;
    if (is(at.card, {"ORIENTATION"})) {
      needs(b.count, at, "NUMBER_WEIRS");
      b.orientation.at = at;
      ints(at, wr_orient, nwr);
    } else if (is(at.card, {"TYPE"})) {
      needs(b.count, at, "NUMBER_WEIRS");
      ints(at, wr_type, nwr);
    } else if (is(at.card, {"FLOW_COEFFICIENT"})) {
      needs(b.count, at, "NUMBER_WEIRS");
      b.flow_coefficient.at = at;
      pairs(at, wr_coef, nwr, structin::next_real);
      flow_coefficients(at, "weir", nwr, wr_coef);
    } else if (is(at.card, {"CREST_ELEVATION"})) {
      needs(b.count, at, "NUMBER_WEIRS");
      b.elevation.at = at;
      reals(at, wr_zcrest, nwr);
      structin::check_elevations(at, "weir", "crest elevation", nwr, wr_zcrest);
    } else if (is(at.card, {"METH"})) {
      needs(b.count, at, "NUMBER_WEIRS");
      methods_and_sides(b, at, "weir", wr_meth, wr_orient, wr_dirfw, wr_dirbk, wr_dq1, wr_dq2);
    } else {
      unknown_card(at);
    }
  });
  if (!closed) ended_early(begin, end.text(), begin_line);
  require(b, begin, begin_line, "NUM_CELL_WEIRS");
  require_values(b, begin, begin_line, "CREST_ELEVATION");
}

// ---- Culverts --------------------------------------------------------------------------------

namespace {

// Each value below `floor` becomes `floor`.
void raise_to(qel::Array1<float>& a, float floor) {
  for (float& x : a) x = std::max(x, floor);
}

}  // namespace

void STRUCT_BLOCK_CULVERT() {
  constexpr std::string_view begin = "CULVERT_BEGIN";
  constexpr structin::word end = "CULVERT_END";
  const int begin_line = qel::card_unit().line_number();
  structin::describe_once(cv_place, begin, begin_line);
  given_card count, cells, size, height, length;
  int n = 0;
  // The end of the card file ends a culvert block as its end card does.
  read_block(begin, qel::card_word_length, end, [&](const card_place& at) {
    if (is(at.card, {"NUMBER_CULVERTS"})) {
      once_in_block(count, at);
      count.at = at;
      n = ncv = structin::checked_count(at, one_int(at), "culverts");
      structin::size_culverts(n);
      return;
    }
    const bool known = is(at.card, {"CELLS", "TYPE", "FLAP_GATE", "RADIUS", "WIDTH", "HEIGHT", "LENGTH",
                                    "DARCY_FRICTION_FACTOR", "MANNINGS_COEFFICIENT", "INVERT_ELEVATIONS",
                                    "ENTRY_HEAD_LOSSES", "EXIT_HEAD_LOSSES", "OUTFLOW_ANGLES"});
    if (!known) {
      unknown_card(at);
      return;
    }
    needs(count, at, "NUMBER_CULVERTS");
    if (is(at.card, {"CELLS"})) {
      cells.at = at;
      pairs(at, cv_cell, n, structin::next_int);
    } else if (is(at.card, {"TYPE"})) {
      structin::line_values v = structin::open_values(at, false);
      for (int i = 1; i <= n; ++i) {
        const std::string word = structin::next_word(v);
        if (word.rfind("CIR", 0) == 0) cv_type(i) = 1;
        else if (word.rfind("BOX", 0) == 0) cv_type(i) = 2;
        else
          structin::invalid(at, "Unknown type of culvert " + std::to_string(i) + ": " + word,
                            "  Culvert type is CIRCULAR or BOX");
      }
    } else if (is(at.card, {"FLAP_GATE"})) {
      structin::line_values v = structin::open_values(at, false);
      for (int i = 1; i <= n; ++i) {
        const std::string word = structin::next_word(v);
        if (word.rfind("ON", 0) == 0) cv_flap(i) = 1;
        else if (word.rfind("OFF", 0) == 0) cv_flap(i) = 0;
        else
          structin::invalid(at, "Invalid flap gate setting of culvert " + std::to_string(i) + ": " + word,
                            "  Flap gate is ON or OFF");
      }
    } else if (is(at.card, {"RADIUS"})) {
      // Radius and width describe one barrel size: the later card sets both.
      size.at = at;
      reals(at, cv_rad, n);
      structin::check_positive(at, "culvert", "radius", n, cv_rad);
      for (int i = 1; i <= n; ++i) cv_width(i) = 2.0f * cv_rad(i);
    } else if (is(at.card, {"WIDTH"})) {
      size.at = at;
      reals(at, cv_width, n);
      structin::check_positive(at, "culvert", "width", n, cv_width);
      for (int i = 1; i <= n; ++i) cv_rad(i) = 0.5f * cv_width(i);
    } else if (is(at.card, {"HEIGHT"})) {
      height.at = at;
      reals(at, cv_height, n);
      structin::check_positive(at, "culvert", "height", n, cv_height);
    } else if (is(at.card, {"LENGTH"})) {
      length.at = at;
      reals(at, cv_len, n);
      structin::check_positive(at, "culvert", "length", n, cv_len);
    } else if (is(at.card, {"DARCY_FRICTION_FACTOR"})) {
      reals(at, cv_darcy, n);
      raise_to(cv_darcy, 0.001f);
    } else if (is(at.card, {"MANNINGS_COEFFICIENT"})) {
      reals(at, cv_mann, n);
      raise_to(cv_mann, 0.001f);
    } else if (is(at.card, {"INVERT_ELEVATIONS"})) {
      real_pairs(at, cv_zinv1, cv_zinv2, n);
      structin::check_elevations(at, "culvert", "invert elevation at end 1", n, cv_zinv1);
      structin::check_elevations(at, "culvert", "invert elevation at end 2", n, cv_zinv2);
    } else if (is(at.card, {"ENTRY_HEAD_LOSSES"})) {
      real_pairs(at, cv_kent1, cv_kent2, n);
      raise_to(cv_kent1, 0.0f);
      raise_to(cv_kent2, 0.0f);
    } else if (is(at.card, {"EXIT_HEAD_LOSSES"})) {
      real_pairs(at, cv_kexit1, cv_kexit2, n);
      raise_to(cv_kexit1, 0.0f);
      raise_to(cv_kexit2, 0.0f);
    } else if (is(at.card, {"OUTFLOW_ANGLES"})) {
      real_pairs(at, cv_angle1, cv_angle2, n);
      structin::check_angles(at, "culvert", "outflow angle at end 1", n, cv_angle1);
      structin::check_angles(at, "culvert", "outflow angle at end 2", n, cv_angle2);
      for (int i = 1; i <= n; ++i) {
        cv_angle1(i) *= 0.017453292f;
        cv_angle2(i) *= 0.017453292f;
      }
    }
  });
  if (n <= 0) return;
  if (!cells.given()) structin::missing("CELLS", begin, begin_line);
  // The barrel's size comes from either card; the stop names both.
  if (!size.given())
    DIAG_ERROR("Missing card: WIDTH", "  In the " + std::string(begin) + " block of line " + std::to_string(begin_line),
               "  Or RADIUS: WIDTH is a box culvert's width or a circular one's diameter, RADIUS half of it");
  if (!height.given()) structin::missing("HEIGHT", begin, begin_line);
  if (!length.given()) structin::missing("LENGTH", begin, begin_line);
}

// ---- Rubble mound ------------------------------------------------------------------------------

void STRUCT_BLOCK_RUBBLE_MOUND(std::string_view, bool& found) {
  constexpr std::string_view begin = "RUBBLE_MOUND_BEGIN";
  constexpr structin::word end = "RUBBLE_MOUND_END";
  found = true;
  const int begin_line = qel::card_unit().line_number();
  structin::describe_once(rm_place, begin, begin_line);
  rm_dsets = 1;
  auto dataset = [](const card_place& at, std::string& file, std::string& path) {
    structin::line_values v = structin::open_values(at, false);
    file = structin::next_path(v);
    path = structin::next_path(v);
  };
  const bool closed = read_block(begin, short_word, end, [&](const card_place& at) {
    if (is(at.card, {"RUBBLE_MOUND_DATASET"})) {
      dataset(at, rm_file, rm_path);
    } else if (is(at.card, {"ROCK_DIAMETER_DATASET"})) {
      dataset(at, rm_diam_file, rm_diam_path);
    } else if (is(at.card, {"ROCK_DIAMETER_CONSTANT"})) {
      rm_diam_const = one_real(at);
    } else if (is(at.card, {"STRUCTURE_POROSITY_DATASET"})) {
      dataset(at, rm_poros_file, rm_poros_path);
    } else if (is(at.card, {"STRUCTURE_POROSITY_CONSTANT"})) {
      rm_poros_const = one_real(at);
      // At or below 0 the dataset is read instead; above 1 it is no porosity.
      if (rm_poros_const > 1.0f) structin::check_porosity(at, "rubble mound", 1, rm_poros_const);
    } else if (is(at.card, {"STRUCTURE_BASE_DEPTH_DATASET"})) {
      dataset(at, rm_dbase_file, rm_dbase_path);
    } else if (is(at.card, {"STRUCTURE_BASE_DEPTH_CONSTANT"})) {
      rm_dbase_const = one_real(at);
    } else if (is(at.card, {"FORCHHEIMER_COEFF_METHOD_DATASET"})) {
      dataset(at, rm_meth_file, rm_meth_path);
    } else if (is(at.card, {"FORCHHEIMER_COEFF_METHOD"})) {
      rm_meth_const = one_real(at);
    } else {
      unknown_card(at);
    }
  });
  if (!closed) ended_early(begin, end.text(), begin_line);
}
