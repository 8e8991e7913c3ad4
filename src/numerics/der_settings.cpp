// der_settings.cpp - settings, cards, set-up and wet/dry refresh of DER_LIB.
#include "numerics/der_settings.h"

#include <algorithm>
#include <string>

#include "FLOW_DATA.h"
#include "GRID_DATA.h"
#include "numerics/der_coef_fd.h"
#include "numerics/der_coef_gg.h"
#include "numerics/der_coef_gg_recon.h"
#include "numerics/der_coef_wls.h"
#include "base/card_values.h"
#include "base/messages.h"
#include "base/text_list.h"

namespace {

// The words DER_CARDS takes.
constexpr std::string_view der_card_words[] = {"SPATIAL_DERIVATIVE_METHOD", "SPATIAL_DERIVATIVE_SCHEME",
                                               "SPATIAL_DERIVATIVE",        "SPATIAL_DERIVATIVES",
                                               "INVERSE_DISTANCE_POWER",    "SLOPE_LIMITER"};

bool is(std::string_view card, std::initializer_list<qel::listed_word<der_card_words>> words) {
  return qel::is_listed(card, words);
}

// The methods whose weights this model builds.
constexpr std::string_view methods_taken =
    "  Use CBGG, CBGGCR, CBWLSFS or CBFD, or one of their long names, in capitals";

// Work array of DER_WETDRY_UPDATE: 1 for every cell whose stencil is redone.
qel::Array1<int> touched;

// Runs the coefficient routine(s) of op's method on the listed cells.
void build_weights(der_op_rec& op) {
  using DER_LIB::idcellder;
  using DER_LIB::ncellder;
  switch (op.method) {
    case 1:
      DER_COEF_GG(op, op.ncellsd, ncellder, idcellder);
      break;
    case 2:
      DER_COEF_GG(op, op.ncellsd, ncellder, idcellder);
      DER_COEF_GG_RECON(op, op.ncellsd, ncellder, idcellder);
      break;
    case 6:
      DER_COEF_WLS(op, op.ncellsd, ncellder, idcellder);
      break;
    case 8:
      DER_COEF_FD(op, op.ncellsd, ncellder, idcellder);
      break;
    default:
      break;
  }
}

// The grid lists of simple and joint cells exist on Cartesian and
// telescoping grids only; a 2dm mesh treats every cell as a general cell.
bool has_cell_lists() { return GRID_DATA::igridtype != 2; }

// Spacing ratios of the slope limiters from the west/east and south/north
// neighbours of cell p (0 where the cell has none on that side).
void set_ratios(int p, int nn, int ne, int ns, int nw) {
  using GRID_DATA::x;
  using GRID_DATA::y;
  if (ne > 0 && nw > 0) DER_LIB::dxratio(p) = (x(p) - x(nw)) / (x(ne) - x(p));
  if (nn > 0 && ns > 0) DER_LIB::dyratio(p) = (y(p) - y(ns)) / (y(nn) - y(p));
}

// MINMOD, VAN_LEER, VAN_ALBADA and MUSCL limit along the rows and columns
// of simple and joint cells, which a mesh has none of: on a mesh the run
// goes on unlimited, and says so once.
void limiter_without_cells() {
  using DER_LIB::ilimiter;
  if (GRID_DATA::igridtype != 2 || ilimiter < 1 || ilimiter > 4) return;
  DIAG_WARNING("Card has no effect on a 2dm mesh: SLOPE_LIMITER " +
                   std::string(qel::trim_right(DER_LIB::limiter_names[ilimiter])),
               "  Card on line " + std::to_string(DER_LIB::limiter_line),
               "  The limiters BJ, BJV, LCD and LCDV act on mesh cells");
}

bool ratios_wanted() {
  return DER_LIB::ilimiter != 0 && GRID_DATA::ncellsimple + GRID_DATA::ncelljoint != 0 && has_cell_lists();
}

}  // namespace

void DER_DEFAULTS() {
  qel::register_card_words(der_card_words);
  DER_LIB::der_method = 2;
  DER_LIB::idw_power = 2;
  DER_LIB::ilimiter = 0;
  DER_LIB::limiter_line = 0;
}

void DER_CARDS(std::string_view card, bool& found) {
  found = true;
  if (is(card,
         {"SPATIAL_DERIVATIVE_METHOD", "SPATIAL_DERIVATIVE_SCHEME", "SPATIAL_DERIVATIVE", "SPATIAL_DERIVATIVES"})) {
    std::string value;
    qel::read_card_value(card, value);
    value = qel::card_word(value);
    for (int code = 1; code <= 8; ++code) {
      if (value == qel::trim_right(DER_LIB::method_names[code]) || value == DER_LIB::method_long_names[code]) {
        // Codes 3, 4, 5 and 7 name methods whose weights this model does not
        // build: their operators would stay empty and every gradient of the
        // run would be zero, so they are refused here.
        if (code == 3 || code == 4 || code == 5 || code == 7)
          DIAG_ERROR("Spatial derivative method not available: " + value, "  Card: " + std::string(card),
                     qel::card_line_place(), methods_taken);
        DER_LIB::der_method = code;
        return;
      }
    }
    // A method is named, never numbered: "3" or "1" names none.
    DIAG_ERROR("Invalid spatial derivative method or scheme", "  Card: " + std::string(card),
               qel::card_line_place(), "  Value: " + value, methods_taken,
               "  The method is given by its name; numbers are not taken");
  } else if (is(card, {"INVERSE_DISTANCE_POWER"})) {
    int power = DER_LIB::idw_power;
    qel::read_card_value(card, power);
    DER_LIB::idw_power = std::clamp(power, 0, 2);
  } else if (is(card, {"SLOPE_LIMITER"})) {
    std::string value;
    qel::read_card_value(card, value);
    value = qel::card_word(value);
    for (int option = 0; option <= 8; ++option) {
      if (value == qel::trim_right(DER_LIB::limiter_names[option])) {
        DER_LIB::ilimiter = option;
        DER_LIB::limiter_line = qel::card_unit().line_number();
        return;
      }
    }
    // A value matching no name leaves the option unchanged; say so, or a
    // misspelt limiter would run unlimited without a word.
    const int kept = DER_LIB::ilimiter;
    DIAG_WARNING("Invalid value of card " + std::string(card) + ": " + value,
                 "  Slope limiter left at " +
                     (kept >= 0 && kept <= 8 ? std::string(qel::trim_right(DER_LIB::limiter_names[kept]))
                                             : std::to_string(kept)));
  } else {
    found = false;
  }
}

int DER_STENCIL_CAPACITY(int method) {
  using namespace GRID_DATA;
  // The rule of the grid kind: on an all-simple grid one derivative of
  // Green-Gauss or finite differences has at most the cell and its two
  // neighbours on that axis.
  int capacity;
  if (ncellsimple == ncells)
    capacity = nmaxfdir + 1;
  else if (ncelljoint > 0)
    capacity = nmaxfaces + 1;
  else
    capacity = nmaxfaces + nmaxextcell + 1;
  // The real bound of the method: the packing keeps one slot per working
  // position (the cell, each face, and for least squares each extended
  // neighbour), so a column must hold them all.
  const int method_bound = (method == 6) ? nmaxfaces + nmaxextcell + 1 : nmaxfaces + 1;
  return std::max(capacity, method_bound);
}

void DER_OP_ALLOC(der_op_rec& op) {
  const int n = op.ncellsd;
  op.nstenx.allocate(n);
  op.nsteny.allocate(n);
  op.istenx.allocate(op.nstenmax, n);
  op.isteny.allocate(op.nstenmax, n);
  op.coefx.allocate(op.nstenmax, n);
  op.coefy.allocate(op.nstenmax, n);
  if (op.method == 2) {
    op.nrecmax = GRID_DATA::nmaxfaces + 1;
    op.nrecx.allocate(n);
    op.nrecy.allocate(n);
    op.irecx.allocate(op.nrecmax, n);
    op.irecy.allocate(op.nrecmax, n);
    op.crecxy.allocate(op.nrecmax, n);
    op.crecyx.allocate(op.nrecmax, n);
    if (GRID_DATA::ncellpoly > 0) {
      op.crecxx.allocate(op.nrecmax, n);
      op.crecyy.allocate(op.nrecmax, n);
    }
  }
}

void DER_RATIO_ALLOC() {
  if (!ratios_wanted()) return;
  DER_LIB::dxratio.allocate(GRID_DATA::ncellsd);
  DER_LIB::dyratio.allocate(GRID_DATA::ncellsd);
  DER_LIB::dxratio.fill(1.0f);
  DER_LIB::dyratio.fill(1.0f);
}

void DER_ALLOC() {
  DER_OP_ALLOC(DER_LIB::der_op_all);
  DER_OP_ALLOC(DER_LIB::der_op_wet);
  DER_LIB::idcellder.allocate(GRID_DATA::ncellsd);
  for (int j = 1; j <= GRID_DATA::ncellsd; ++j) DER_LIB::idcellder(j) = j;
  DER_LIB::ncellder = GRID_DATA::ncells;
  touched.allocate(GRID_DATA::ncellsd);
  DER_LIB::iwet_built.allocate(GRID_DATA::ncellsd);
  // The ratios exist whenever the limiter set-up below fills them, also on a
  // grid whose cells are all joint.
  DER_RATIO_ALLOC();
}

void DER_INIT() {
  using namespace GRID_DATA;
  limiter_without_cells();
  DER_LIB::der_op_all.iwetdry = 0;
  DER_LIB::der_op_wet.iwetdry = 1;

  // Reconstruction only pays where face centres lie off the line between
  // cell centres: at refinement transitions and on polygon meshes.
  if (DER_LIB::der_method == 2 && ((ncelljoint == 0 && ncellpoly == 0) || !FLOW_DATA::skew_corr))
    DER_LIB::der_method = 1;

  for (der_op_rec* op : {&DER_LIB::der_op_all, &DER_LIB::der_op_wet}) {
    op->method = DER_LIB::der_method;
    op->ncellsd = ncellsd;
    op->nstenmax = DER_STENCIL_CAPACITY(op->method);
  }
  DER_ALLOC();

  // The wet/dry-aware operator is built with the flags of now.
  for (int i = 1; i <= ncellsd; ++i) DER_LIB::iwet_built(i) = FLOW_DATA::iwet(i);

  build_weights(DER_LIB::der_op_all);
  build_weights(DER_LIB::der_op_wet);

  // Nothing has changed since the build: this leaves an empty list.
  DER_WETDRY_UPDATE();

  if (ratios_wanted()) {
    for (int k = 1; k <= ncellsimple; ++k) {
      const int p = idcellsimple(k);
      set_ratios(p, cell2cell(1, p), cell2cell(2, p), cell2cell(3, p), cell2cell(4, p));
    }
    for (int k = 1; k <= ncelljoint; ++k) {
      const int p = idcelljoint(k);
      int side[5] = {0, 0, 0, 0, 0};  // neighbour by direction; a later face replaces an earlier one
      for (int m = 1; m <= ncface(p); ++m) {
        const int dir = idirface(m, p);
        if (dir >= 1 && dir <= 4) side[dir] = cell2cell(m, p);
      }
      set_ratios(p, side[1], side[2], side[3], side[4]);
    }
  }
}

void DER_WETDRY_UPDATE() {
  using namespace GRID_DATA;
  using FLOW_DATA::iwet;
  // Least squares on a mesh also fits the cells that share only a corner
  // with the cell (the extended stencil, a symmetric relation): a cell whose
  // corner neighbour dried or flooded must be refitted as well.
  const bool corner_cells = DER_LIB::der_op_wet.method == 6 && igridtype == 2 && ncell_ext.allocated() &&
                            ncell_ext.ubound() >= ncellsd && nmaxextcell > 0;
  touched.fill(0);
  for (int i = 1; i <= ncells; ++i) {
    if (iwet(i) == DER_LIB::iwet_built(i)) continue;
    touched(i) = 1;
    for (int k = 1; k <= ncface(i); ++k) {
      const int n = cell2cell(k, i);
      if (n > 0) touched(n) = 1;
    }
    if (corner_cells)
      for (int j = 1; j <= ncell_ext(i); ++j) {
        const int n = cell_ext(j, i);
        if (n > 0) touched(n) = 1;
      }
  }
  // Ghost cells carry flags too (an open-boundary ghost floods and dries
  // with its depth, Green-Gauss and the other methods read them like any
  // neighbour's): the active cells facing a ghost whose flag changed are
  // redone as well.
  bool ghost_changed = false;
  for (int g = ncells + 1; g <= ncellsd && !ghost_changed; ++g) ghost_changed = iwet(g) != DER_LIB::iwet_built(g);
  if (ghost_changed)
    for (int i = 1; i <= ncells; ++i)
      for (int k = 1; k <= ncface(i); ++k) {
        const int n = cell2cell(k, i);
        if (n > ncells && iwet(n) != DER_LIB::iwet_built(n)) touched(i) = 1;
      }
  DER_LIB::ncellder = 0;
  for (int i = 1; i <= ncells; ++i)
    if (touched(i) == 1) DER_LIB::idcellder(++DER_LIB::ncellder) = i;
  if (DER_LIB::ncellder > 0) build_weights(DER_LIB::der_op_wet);
  for (int i = 1; i <= ncellsd; ++i) DER_LIB::iwet_built(i) = iwet(i);
}
