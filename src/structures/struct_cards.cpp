// struct_cards.cpp - the structure card routine and the one-line cards.
//
// A one-line card describes every structure of its kind on the line of its
// word: the count N, for kinds with cell lists the running totals P1..PN
// (the position of each structure's last cell in the cell list, not its
// number of cells), the cells, and the values of each structure. All items
// must stand on the card's own line; items after the last one are ignored.
// No unit words: metres, hours, degrees.
#include <string>

#include "STRUCT_DATA.h"
#include "base/card_values.h"
#include "base/messages.h"
#include "base/text_format.h"
#include "structures/struct_input.h"
#include "structures/structures.h"

using namespace STRUCT_DATA;
using structin::card_place;
using structin::next_int;
using structin::next_real;

namespace {

// TIDE_GATE N P1..PN cells(M) dist(M) then per gate: orientation, forward and
// back flow coefficients, open height, bottom elevation, method.
void tide_gate_card(const card_place& at) {
  structin::describe_once(tg_place, at.card, at.line);
  structin::line_values v = structin::open_values(at, true);
  ntg = structin::checked_count(at, next_int(v), "tide gates");
  if (ntg == 0) return;
  structin::size_gates(ntg);
  for (int i = 1; i <= ntg; ++i) tg_ptr(i) = next_int(v);
  const int m = structin::checked_totals(at, tg_ptr, ntg, "tide gate cells");
  structin::size_gate_cells(m);
  for (int j = 1; j <= m; ++j) tg_cell(j) = next_int(v);
  for (int j = 1; j <= m; ++j) tg_dist(j) = next_real(v);
  for (int i = 1; i <= ntg; ++i) {
    tg_orient(i) = next_int(v);
    tg_coef(i, 1) = next_real(v);
    tg_coef(i, 2) = next_real(v);
    tg_hopen(i) = next_real(v);
    tg_zbot(i) = next_real(v);
    tg_meth(i) = next_int(v);
  }
  structin::side_directions(at, "tide gate", ntg, tg_orient, tg_dirfw, tg_dirbk);
  structin::check_distribution(at, "tide gate", ntg, tg_ptr, tg_dist);
  structin::check_not_negative(at, "tide gate", "forward flow coefficient", ntg, tg_coef, 1);
  structin::check_not_negative(at, "tide gate", "back flow coefficient", ntg, tg_coef, 2);
  structin::check_positive(at, "tide gate", "open height", ntg, tg_hopen);
  structin::check_elevations(at, "tide gate", "bottom elevation", ntg, tg_zbot);
  structin::check_methods(at, "tide gate", ntg, tg_meth);
}

// TIDE_GATE_OPERATION_SCHEDULE types(N) Q1..QN values(S), N the number of
// gates already read.
void schedule_card(const card_place& at) {
  if (tg_place.line == 0) {
    DIAG_ERROR("Tide gate schedule given before the tide gates", "  Card: " + at.card, structin::where(at),
               "  Give the TIDE_GATE card or block first");
  }
  structin::describe_once(sched_place, at.card, at.line);
  const int n = ntg;
  structin::size_schedule(n);
  structin::line_values v = structin::open_values(at, true);
  for (int i = 1; i <= n; ++i) {
    tg_optype(i) = next_int(v);
    if (tg_optype(i) < 1 || tg_optype(i) > 4) {
      structin::invalid(at, "Unknown operation type of tide gate " + std::to_string(i) + ": " +
                                std::to_string(tg_optype(i)),
                        "  Operation type is 1 (regular), 2 (designated times), 3 (ebb) or 4 (open)");
    }
  }
  for (int i = 1; i <= n; ++i) tg_schptr(i) = next_int(v);
  const int s = structin::checked_totals(at, tg_schptr, n, "schedule values");
  tg_sched.allocate(s);
  for (int k = 1; k <= s; ++k) tg_sched(k) = next_real(v);
  structin::check_schedule(at);
}

// WEIR N P1..PN cells(M) dist(M) then per weir: orientation, type, forward
// and back flow coefficients, crest elevation, method.
void weir_card(const card_place& at) {
  structin::describe_once(wr_place, at.card, at.line);
  structin::line_values v = structin::open_values(at, true);
  nwr = structin::checked_count(at, next_int(v), "weirs");
  if (nwr == 0) return;
  structin::size_weirs(nwr);
  for (int i = 1; i <= nwr; ++i) wr_ptr(i) = next_int(v);
  const int m = structin::checked_totals(at, wr_ptr, nwr, "weir cells");
  structin::size_weir_cells(m);
  for (int j = 1; j <= m; ++j) wr_cell(j) = next_int(v);
  for (int j = 1; j <= m; ++j) wr_dist(j) = next_real(v);
  for (int i = 1; i <= nwr; ++i) {
    wr_orient(i) = next_int(v);
    wr_type(i) = next_int(v);
    wr_coef(i, 1) = next_real(v);
    wr_coef(i, 2) = next_real(v);
    wr_zcrest(i) = next_real(v);
    wr_meth(i) = next_int(v);
  }
  structin::side_directions(at, "weir", nwr, wr_orient, wr_dirfw, wr_dirbk);
  structin::check_distribution(at, "weir", nwr, wr_ptr, wr_dist);
  structin::check_not_negative(at, "weir", "forward flow coefficient", nwr, wr_coef, 1);
  structin::check_not_negative(at, "weir", "back flow coefficient", nwr, wr_coef, 2);
  structin::check_elevations(at, "weir", "crest elevation", nwr, wr_zcrest);
  structin::check_methods(at, "weir", nwr, wr_meth);
}

// CULVERT N then per culvert seventeen items: end cells, type (1 circular,
// 2 box), flap gate (1, 0), width or diameter, height, the two inverts,
// length, entry and exit losses at end 1 and end 2, Darcy factor, Manning
// coefficient, the two outflow angles in degrees.
void culvert_card(const card_place& at) {
  structin::describe_once(cv_place, at.card, at.line);
  structin::line_values v = structin::open_values(at, true);
  ncv = structin::checked_count(at, next_int(v), "culverts");
  if (ncv == 0) return;
  structin::size_culverts(ncv);
  for (int i = 1; i <= ncv; ++i) {
    cv_cell(i, 1) = next_int(v);
    cv_cell(i, 2) = next_int(v);
    cv_type(i) = next_int(v);
    cv_flap(i) = next_int(v);
    cv_width(i) = next_real(v);
    cv_height(i) = next_real(v);
    cv_zinv1(i) = next_real(v);
    cv_zinv2(i) = next_real(v);
    cv_len(i) = next_real(v);
    cv_kent1(i) = next_real(v);
    cv_kexit1(i) = next_real(v);
    cv_kent2(i) = next_real(v);
    cv_kexit2(i) = next_real(v);
    cv_darcy(i) = next_real(v);
    cv_mann(i) = next_real(v);
    cv_angle1(i) = next_real(v);
    cv_angle2(i) = next_real(v);
  }
  for (int i = 1; i <= ncv; ++i) {
    const std::string culvert = "culvert " + std::to_string(i);
    if (cv_type(i) != 1 && cv_type(i) != 2) {
      structin::invalid(at, "Unknown type of " + culvert + ": " + std::to_string(cv_type(i)),
                        "  Culvert type is 1 (circular) or 2 (box)");
    }
    if (cv_flap(i) != 0 && cv_flap(i) != 1) {
      structin::invalid(at, "Invalid flap gate setting of " + culvert + ": " + std::to_string(cv_flap(i)),
                        "  Flap gate is 1 (present) or 0 (none)");
    }
  }
  structin::check_positive(at, "culvert", "width", ncv, cv_width);
  structin::check_positive(at, "culvert", "height", ncv, cv_height);
  structin::check_positive(at, "culvert", "length", ncv, cv_len);
  structin::check_not_negative(at, "culvert", "entry loss at end 1", ncv, cv_kent1);
  structin::check_not_negative(at, "culvert", "exit loss at end 1", ncv, cv_kexit1);
  structin::check_not_negative(at, "culvert", "entry loss at end 2", ncv, cv_kent2);
  structin::check_not_negative(at, "culvert", "exit loss at end 2", ncv, cv_kexit2);
  structin::check_not_negative(at, "culvert", "Darcy friction factor", ncv, cv_darcy);
  structin::check_not_negative(at, "culvert", "Manning coefficient", ncv, cv_mann);
  structin::check_elevations(at, "culvert", "invert elevation at end 1", ncv, cv_zinv1);
  structin::check_elevations(at, "culvert", "invert elevation at end 2", ncv, cv_zinv2);
  structin::check_angles(at, "culvert", "outflow angle at end 1", ncv, cv_angle1);
  structin::check_angles(at, "culvert", "outflow angle at end 2", ncv, cv_angle2);
  for (int i = 1; i <= ncv; ++i) {
    cv_rad(i) = 0.5f * cv_width(i);
    cv_angle1(i) = cv_angle1(i) * 3.1415927f / 180.0f;
    cv_angle2(i) = cv_angle2(i) * 3.1415927f / 180.0f;
  }
}

// RUBBLE_MOUND N P1..PN cells(M) then per structure: rock diameter,
// porosity, Forchheimer method (1 to 4). The coefficients follow once the
// flow set-up has fixed the viscosity (STRUCT_FORCHHEIMER).
void rubble_mound_card(const card_place& at) {
  structin::describe_once(rm_place, at.card, at.line);
  structin::line_values v = structin::open_values(at, true);
  nrm = structin::checked_count(at, next_int(v), "rubble mounds");
  if (nrm == 0) return;
  structin::size_rubble_mounds(nrm);
  for (int i = 1; i <= nrm; ++i) rm_ptr(i) = next_int(v);
  const int m = structin::checked_totals(at, rm_ptr, nrm, "rubble mound cells");
  rm_cell.allocate(m);
  for (int j = 1; j <= m; ++j) rm_cell(j) = next_int(v);
  for (int i = 1; i <= nrm; ++i) {
    rm_diam(i) = next_real(v);
    rm_poros(i) = next_real(v);
    rm_meth(i) = next_real(v);
  }
  for (int i = 1; i <= nrm; ++i) {
    structin::check_diameter(at, "rubble mound", i, rm_diam(i));
    structin::check_porosity(at, "rubble mound", i, rm_poros(i));
    const float method = rm_meth(i);
    if (method != 1.0f && method != 2.0f && method != 3.0f && method != 4.0f) {
      structin::invalid(at,
                        "Invalid Forchheimer method of rubble mound " + std::to_string(i) + ": " +
                            qel::text::short_real(method),
                        "  Forchheimer method is 1, 2, 3 or 4");
    }
  }
}

}  // namespace

void STRUCT_CARD(std::string_view card, bool& found) {
  found = true;
  const std::string word(qel::trim_right(card));
  const card_place at{word, qel::card_unit().line_number(), {}, 0};
  if (structin::is(word, {"TIDE_GATE"})) {
    tide_gate_card(at);
  } else if (structin::is(word, {"TIDE_GATE_OPERATION_SCHEDULE"})) {
    schedule_card(at);
  } else if (structin::is(word, {"TIDE_GATE_BEGIN"})) {
    STRUCT_BLOCK_TIDE_GATE();
  } else if (structin::is(word, {"WEIR"})) {
    weir_card(at);
  } else if (structin::is(word, {"WEIR_BEGIN"})) {
    STRUCT_BLOCK_WEIR();
  } else if (structin::is(word, {"CULVERT"})) {
    culvert_card(at);
  } else if (structin::is(word, {"CULVERT_BEGIN"})) {
    STRUCT_BLOCK_CULVERT();
  } else if (structin::is(word, {"RUBBLE_MOUND"})) {
    rubble_mound_card(at);
  } else if (structin::is(word, {"RUBBLE_MOUND_BEGIN"})) {
    STRUCT_BLOCK_RUBBLE_MOUND(card, found);
  } else {
    found = false;
  }
}
