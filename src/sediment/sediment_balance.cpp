// sediment_balance.cpp - the global sediment balance of a step and of the
// run so far, in m^3 of grains.
//
// Sediment that leaves the bed must be found in the water column or must have
// left through the open boundaries:
//
//   bed change + storage change + net efflux = 0.
//
// Each term is booked as the equations of the step move it, so that a step
// which keeps its sediment closes to the round-off of its solves:
// - the bed: the exchange with the water column, the bed change over the
//   morphologic factor (the factor speeds up the bed, the water column saw
//   the exchange once), times solid_frac and the area;
// - the storage: the load h Ctk / btk of a wet cell at the depths continuity
//   stores, which the time terms read (flow/old_level.h), and the held load
//   of a dry cell (held_load.cpp); its change of the step with the time
//   differencing of the equations. A cell that dries keeps its load as held
//   and a cell that wets starts from it, so neither changes the books;
// - the efflux: what the equations carried through each open-boundary face
//   (SED_FACE_LOAD), outflow positive, summed in double, and with the
//   wave-induced transport on, what its divergence let through them
//   (WAVE_SED_EFFLUX): the bed source that takes it is the bed's, booked as
//   the bed change over the morphologic factor, so it counts once over the
//   step, in the same units, whatever the factor and the time scheme.
// The water column's load at the old levels and the efflux are taken right
// after the outer iteration (SEDIMENT_BALANCE_START): the bed update then
// rescales the concentrations, keeping each column's load under the moved
// bed, and changes the depths the old levels are read at.
//
// The cumulative balance runs from the first step that computes it: the
// storage is the sum of the steps' storage changes (sed_bal_storage), as
// the time terms booked them, so that under three levels it is the sum of
// the Current lines and not the load now less the load then; the efflux is
// summed from that step on (sed_efflux_cum). Both are kept for a restart. A
// steady suspended load then balances.
//
// The percent errors divide each balance by the sum of the magnitudes of its
// terms: a storage that falls as the sediment settles onto the bed counts by
// its size, not against the deposition. As the water balance does, the step
// divides by at least a millionth of the load held and the run by at least
// a hundredth, so that the round-off of a case where almost nothing moves
// is not reported as an error of its size; and by at least the load the
// class solves leave undecided, their tolerance's concentration in the
// water held (summed over the run's steps): where the grains are so heavy
// that almost nothing is held or moves (a load of 1e-11 m^3), the books
// close only to that, and the run printed 93 % and each step 100 %. Both
// divide by at least a cubic centimetre of grains (least_volume): that
// undecided load moves with the water held and the tolerance, and a step
// whose flow took another iteration printed 0.015 % of books that closed
// to 4e-12 m^3.
#include <algorithm>
#include <cmath>
#include <string>
#include <string_view>

#include "BND_DATA.h"
#include "FLOW_DATA.h"
#include "GRID_DATA.h"
#include "SED_DATA.h"
#include "base/messages.h"
#include "base/text_format.h"
#include "flow/old_level.h"
#include "structures/structures.h"
#include "sediment/sediment.h"
#include "sediment/sediment_step.h"

using namespace SED_DATA;

namespace {

// Volumes of one balance: storage, net efflux, erosion (<= 0), deposition.
struct Volumes {
  double storage = 0.0, efflux = 0.0, erosion = 0.0, deposition = 0.0;
  double balance(double bed) const { return bed + storage + efflux; }
  double percent_error(double bed, double least) const {
    const double scale = std::fabs(storage) - erosion + deposition + std::fabs(efflux);
    return 100.0 * balance(bed) / std::max({scale, least, 1.0e-25});
  }
};

void add_bed(double volume, Volumes& v, double& total) {
  total += volume;
  if (volume <= 0.0) {
    v.erosion += volume;
  } else {
    v.deposition += volume;
  }
}

// The load of a water column of `depth` in cell i per unit area, kg/m^2:
// the depth times the sum over the classes of C / bt at one time level
// (below the bed, of C: load_per_depth).
double column_load(double depth, int i, const qel::Array2<float>& c, const qel::Array2<float>& b) {
  double load = 0.0;
  for (int k = 1; k <= nsed; ++k) load += load_per_depth_double(depth, c(i, k), b(i, k));
  return depth * load;
}

// The load the water of cell i took from the bed in the last step solved,
// kg/m^2 (three levels; 0 otherwise): the older level's time term takes it.
double exchanged_load(int i) {
  if (!ctk_exchanged.allocated() || ctk_exchanged.size() == 0) return 0.0;
  double load = 0.0;
  for (int k = 1; k <= nsed; ++k) load += ctk_exchanged(i, k);
  return load;
}

// The load the water of dry cell i holds, kg/m^2.
double held_load(int i) {
  double load = 0.0;
  for (int k = 1; k <= nsed; ++k) load += ctk_held(i, k);
  return load;
}

// The terms taken before the bed update, m^3 of grains: the old levels'
// part of the storage change (weighted as the time terms weigh them), the
// load at the start of the step, and the efflux.
struct StepStart {
  double old_part = 0.0, load = 0.0, efflux = 0.0;
};
StepStart start;

}  // namespace

void SEDIMENT_BALANCE_START() {
  using namespace FLOW_DATA;
  using qel::flow::stored_old_depth;
  start = StepStart{};
  // Three levels, or a step taken on two levels that starts from the
  // content the three-level time term kept (flow/old_level.h): the old
  // level weighs tcoef1 there, the new level 1.
  const bool older_read = reads_older_load();
  const double old_weight = tscheme != 1 ? wt_old : tcoef1;
  for (int i = 1; i <= GRID_DATA::ncells; ++i) {
    const double f = double(GRID_DATA::areap(i)) * STRUCT_WATER_SHARE(i) / rho_sed;
    // A cell wet at the old level, or wet now (its old level then the held
    // water), starts from its column's load; a cell dry at both from its
    // held load.
    const bool column = iwet(i) == 1 || iwet1(i) == 1;
    const double before = column ? column_load(stored_old_depth(i), i, Ctk1, btk1) : held_load(i);
    start.load += f * before;
    if (iwet(i) == 1 && older_read) {
      // The older level holds the exchange of the step after it too.
      const double older = column_load(qel::flow::stored_older_depth(i), i, ctk2, btk2) + exchanged_load(i);
      start.old_part += f * (old_weight * before - wt_older * older);
    } else if (iwet1(i) == 1 && older_read) {
      // A cell that dries gives up its old share of the sum the three-level
      // time term conserves, which its held load keeps (held_load.cpp).
      const double older = column_load(qel::flow::stored_older_depth(i), i, ctk2, btk2) + exchanged_load(i);
      start.old_part += f * (before + wt_older * (before - older));
    } else {
      start.old_part += f * before;
    }
    // A cell that wets holding a load over no water: the load joins whole.
    if (qel::flow::newly_wet(i)) {
      double joined = 0.0;
      for (int k = 1; k <= nsed; ++k) joined += SED_JOINING_LOAD(i, k);
      start.load += f * joined;
      start.old_part += f * joined;
    }
  }
  using namespace BND_DATA;
  for (int s = 1; s <= n_open_bnd; ++s) {
    const open_bnd_rec& str = open_bnd(s);
    for (int m = 1; m <= str.nbcells; ++m)
      for (int k = 1; k <= nsed; ++k) start.efflux += SED_FACE_LOAD(str.cells(m), str.faces(m), k);
  }
  if (wave_sed_on) start.efflux += WAVE_SED_EFFLUX();
  start.efflux *= double(dt) / rho_sed;
}

namespace {

std::string balance_line(std::string_view label, const Volumes& v, double bed) {
  std::string line(label);
  for (double x : {v.storage, v.efflux, v.erosion, v.deposition, v.balance(bed)})
    line += " " + qel::text::fmt_e(x, 10, 3, 1);
  return line;
}

}  // namespace

void SEDIMENT_BALANCE() {
  using namespace FLOW_DATA;
  const int ncells = GRID_DATA::ncells;
  Volumes step, cum;
  double bed_step = 0.0, bed_cum = 0.0;
  double store = 0.0, new_part = 0.0;
  double water = 0.0;  // m^3 held by the wet cells
  const double exchange = 1.0 / morph_fac;  // the bed change the water column saw
  for (int i = 1; i <= ncells; ++i) {
    const double area = GRID_DATA::areap(i);
    add_bed(BED_CHANGE_SINCE_START(i) * exchange * solid_frac * area, cum, bed_cum);
    add_bed(double(dzb(i)) * exchange * solid_frac * area, step, bed_step);
    const double f = area * STRUCT_WATER_SHARE(i) / rho_sed;  // the load over the water's area
    const double now = iwet(i) == 1 ? column_load(qel::flow::stored_depth(i), i, Ctk, btk) : held_load(i);
    store += f * now;
    if (iwet(i) == 1) water += area * STRUCT_WATER_SHARE(i) * std::max(qel::flow::stored_depth(i), 0.0);
    // Under three levels the sum the time term conserves at the new level,
    // less the old level's share of the step's exchange (which the next
    // step's older level holds).
    new_part += f * (iwet(i) == 1 && tscheme != 1 ? wt_new * now - wt_older * exchanged_load(i) : now);
  }
  if (!sed_bal_started) {
    sed_bal_started = true;
    sed_bal_store0 = start.load;
  }
  step.storage = new_part - start.old_part;
  step.efflux = start.efflux;
  sed_efflux_cum += step.efflux;
  sed_bal_storage += step.storage;
  cum.storage = sed_bal_storage;
  cum.efflux = sed_efflux_cum;

  // What the class solves leave undecided in the step: the load of the
  // water held at the concentration of their tolerance, m^3 of grains; in
  // the run, the sum of the steps'.
  const double undecided = double(ctk_tol) * water / rho_sed;
  constexpr double least_volume = 1.0e-6;
  sed_bal_undecided += undecided;
  using qel::text::fmt_e;
  qel::write_summary({" Sediment Balance Volumes, cu m",
                      "              Storage, Net Efflux, Erosion, Deposition, Balance    ",
                      balance_line(" Current   ", step, bed_step), balance_line(" Cumulative", cum, bed_cum),
                      " Current Sediment Percent Mass Error:  " +
                          fmt_e(step.percent_error(bed_step, std::max({1.0e-6 * store, undecided, least_volume})), 10, 3, 1),
                      " Cumulative Sediment Percent Mass Error:  " +
                          fmt_e(cum.percent_error(bed_cum, std::max({0.01 * store, sed_bal_undecided, least_volume})), 10, 3, 1)});
}
