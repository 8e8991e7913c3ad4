// mass_balance.cpp - FLOW_MASS_BALANCE: the water volumes of a flow step and
// their running totals, as a check that the step conserves water.
//
// The water stored in the cells changes by what flows out through their
// faces (or through the open boundaries alone: the interior faces cancel in
// pairs) and by rain and evaporation: storage + outflow - precipitation -
// evaporation is zero for a conserving step (evaporation is counted zero or
// negative). The balance is given both ways, for the step and since the
// start, with the error in percent of the volumes moved (for the step at
// least a millionth of the water held, so that the round-off of a closed
// basin, where nothing moves, is not reported as an error; since the start
// at least a hundredth). The storage is what the continuity equation stores
// (flow/old_level.h): the depth (p + prem)/9.81 - zb of a wet cell at each
// level its storage term reads, the held depth hdry of a dry one, over the
// area that holds water (a wet rubble-mound cell's porosity's share). The sums
// run on one thread in cell order, so the lines are the same on any number
// of threads.
#include <algorithm>
#include <cmath>
#include <string>
#include <vector>

#include "BND_DATA.h"
#include "FLOW_DATA.h"
#include "GRID_DATA.h"
#include "MET_DATA.h"
#include "STRUCT_DATA.h"
#include "base/messages.h"
#include "base/text_format.h"
#include "flow/flow_step.h"
#include "flow/old_level.h"
#include "structures/structures.h"

namespace {

using namespace FLOW_DATA;

std::string e103(float value) { return qel::text::fmt_e(value, 10, 3, 1); }

// A line of five volumes after `label`, with the blanks the layout puts
// before each.
std::string volumes(const char* label, float a, float b, float c, float d, float e) {
  return std::string(label) + " " + e103(a) + "  " + e103(b) + "  " + e103(c) + "    " + e103(d) + "  " + e103(e);
}

}  // namespace

namespace qel::flow {

// The change of what cell i stores over the step before the step's rain,
// which the levels take after the outer iterations: the three-level term of
// a wet cell without the last step's rain that hrain still holds.
float storage_change_before_rain(int i, bool two_level) {
  if (two_level || iwet(i) != 1) return storage_change(i, two_level);
  return tcoef1 * depth_rise(i) - tcoef3 * older_depth_rise(i);
}

bool step_keeps_its_water(double* unbalanced) {
  using GRID_DATA::areap;
  const int ncells = GRID_DATA::ncells;
  const bool two_level = tscheme == 1;
  double change = 0.0, out = 0.0, moved = 0.0;
  for (int i = 1; i <= ncells; ++i) {
    const double volume = double(areap(i)) * storage_change_before_rain(i, two_level);
    change += volume;
    moved += std::fabs(volume);
    for (int k = 1; k <= GRID_DATA::ncface(i); ++k) {
      const double passed = double(flux(k, i)) * dt;
      out += passed;
      moved += 0.5 * std::fabs(passed);
    }
  }
  {
    using namespace STRUCT_DATA;
    for (int m = 1; m <= nrm; ++m)
      for (int j = rm_ptr(m - 1) + 1; j <= rm_ptr(m); ++j) {
        const int c = rm_cell(j);
        if (iwet(c) != 1) continue;
        change -= double(1.0f - rm_poros(m)) * areap(c) * storage_change_before_rain(c, two_level);
      }
  }
  if (unbalanced != nullptr) *unbalanced = change + out;
  return std::fabs(change + out) <= step_water_round_off * moved;
}

namespace {

// How far cell i stands more than the drying depth below its bed, m (0
// where it does not, or is dry).
double depth_below_bed(int i) {
  if (iwet(i) != 1) return 0.0;
  return std::max(-static_cast<double>(drydep) - level_depth(i), 0.0);
}

}  // namespace

double water_below_beds() {
  double made = 0.0;
  for (int i = 1; i <= GRID_DATA::ncells; ++i) made += double(GRID_DATA::areap(i)) * depth_below_bed(i);
  return made;
}

void warn_cells_below_beds() {
  using qel::text::fmt_f;
  const auto fixed = [](double value, int d) {
    std::string t = fmt_f(value, 24, d);
    return t.substr(t.find_first_not_of(' '));
  };
  for (int i = 1; i <= GRID_DATA::ncells; ++i) {
    const double below = depth_below_bed(i);
    if (below <= 0.0) {
      below_bed(i) = 0;
      continue;
    }
    if (below_bed(i) == 1) continue;
    below_bed(i) = 1;
    const double level = level_depth(i) + GRID_DATA::zb(i);
    DIAG_WARNING("Wet cell more than the drying depth below its bed at " + fixed(timehrs, 3) + " hrs: " + cell_label(i),
                 "  Bed: " + fixed(GRID_DATA::zb(i), 3) + " m, level: " + fixed(level, 3) + " m",
                 "  Water made below the drying depth: " + fixed(GRID_DATA::areap(i) * below, 1) + " m^3");
  }
}

}  // namespace qel::flow

void FLOW_MASS_BALANCE() {
  using GRID_DATA::areap;
  const int ncells = GRID_DATA::ncells;
  const bool two_level = tscheme == 1;

  // Storage change and outflow through every face, m^3; the water held.
  // Every volume of the step is summed in double: a step's volumes are
  // some 1e-4 of the totals they join, and summed in single precision over
  // the cells their rounding was the same order as a step's error.
  double S = 0.0, Ef = 0.0;
  double held = 0.0;
  for (int i = 1; i <= ncells; ++i) {
    const double A = areap(i);
    const double now = qel::flow::stored_depth(i);
    S += A * qel::flow::storage_change(i, two_level);
    held += A * now;
    for (int k = 1; k <= GRID_DATA::ncface(i); ++k) Ef += double(flux(k, i)) * dt;
  }
  // A wet rubble-mound cell stores its level's change over the porosity's
  // share of its area, as continuity has it (the rock holds no water):
  // counted over the whole area, a tide through a mound showed its rock's
  // filling and emptying as an error of the balance.
  {
    using namespace STRUCT_DATA;
    for (int m = 1; m <= nrm; ++m)
      for (int j = rm_ptr(m - 1) + 1; j <= rm_ptr(m); ++j) {
        const int c = rm_cell(j);
        if (iwet(c) != 1) continue;
        const double solid = (1.0f - rm_poros(m)) * areap(c);
        S -= solid * qel::flow::storage_change(c, two_level);
        held -= solid * qel::flow::stored_depth(c);
      }
  }
  const float least = std::max(1.0e-6f * static_cast<float>(held), 1.0e-10f);
  // Outflow through the open boundaries, and the water that crossed them
  // either way.
  double Eb = 0.0;
  float G = 0.0f;
  for (int s = 1; s <= BND_DATA::n_open_bnd; ++s) {
    const open_bnd_rec& b = BND_DATA::open_bnd(s);
    for (int j = 1; j <= b.nbcells; ++j) {
      const double F = double(flux(b.faces(j), b.cells(j))) * dt;
      Eb += F;
      G += static_cast<float>(std::fabs(F));
    }
  }
  // The water the structures passed.
  {
    using namespace STRUCT_DATA;
    for (int n = 1; n <= ntg; ++n) G += std::fabs(tg_q(n)) * dt;
    for (int n = 1; n <= nwr; ++n) G += std::fabs(wr_q(n)) * dt;
    for (int n = 1; n <= ncv; ++n) G += std::fabs(cv_q(n)) * dt;
  }
  // Rain and evaporation over the step (rates in m/hr, ramped).
  double P = 0.0, E = 0.0;
  if (MET_DATA::rainevap_on) {
    for (int i = 1; i <= ncells; ++i) {
      P += double(areap(i)) * MET_DATA::rain_rate * dt * ramp / 3600.0;
      // from the water's surface: a wet rubble-mound cell's pores
      E += double(areap(i)) * STRUCT_WATER_SHARE(i) * MET_DATA::evap_rate * dt * ramp / -3600.0;
    }
    E += evap_untaken;  // what found no water in a dry cell was not taken
  }

  // The running totals keep what lies below their last digit, and the
  // cumulative balances are formed from the totals with it.
  const auto add = [](float& total, float& rem, double step) {
    const double exact = static_cast<double>(total) + rem + step;
    total = static_cast<float>(exact);
    rem = static_cast<float>(exact - total);
    return exact;
  };
  const double storage = add(wb_storage, wb_storage_rem, S);
  const double efflux = add(wb_efflux, wb_efflux_rem, Ef);
  const double efflux_bnd = add(wb_efflux_bnd, wb_efflux_bnd_rem, Eb);
  double precip = static_cast<double>(wb_precip) + wb_precip_rem, evap = static_cast<double>(wb_evap) + wb_evap_rem;
  if (MET_DATA::rainevap_on) {
    precip = add(wb_precip, wb_precip_rem, P);
    evap = add(wb_evap, wb_evap_rem, E);
  }
  wb_storage_max = std::max(wb_storage_max, std::fabs(wb_storage));
  // What wet cells stand more than the drying depth below their beds is no
  // water they store but water the run made: out of the cumulative storage,
  // it stands in the balance.
  const double made = qel::flow::water_below_beds();
  const float stored = static_cast<float>(storage + made);
  wb_moved += static_cast<float>(G + P - E);

  // What rain brought in and evaporation took out is no imbalance.
  const float Bb = static_cast<float>(S + Eb - P - E);
  const float Bf = static_cast<float>(S + Ef - P - E);
  const float Cb = static_cast<float>(storage + made + efflux_bnd - precip - evap);
  const float Cf = static_cast<float>(storage + made + efflux - precip - evap);
  const float current =
      100.0f * Bb / std::max(static_cast<float>(std::fabs(S) + std::fabs(Eb) + P - E), least);
  // The cumulative error in percent of the water the run has moved: the
  // largest change of storage, the water that crossed the boundaries and
  // structures, fell and evaporated, and at least a hundredth of the water
  // held (in a closed basin the storage change is the error itself, which
  // over its own largest value is 100 % however small).
  const float moved = std::max({wb_storage_max, wb_moved, 0.01f * static_cast<float>(held), 1.0e-10f});
  const float cumulative = 100.0f * Cb / moved;

  qel::write_summary({
      " Water Balance Volumes, cu m",
      "              Storage, Net Efflux, Evaporation, Precipitation, Balance    ",
      volumes(" Current   ", float(S), float(Eb), float(E), float(P), Bb),
      volumes(" Current   ", float(S), float(Ef), float(E), float(P), Bf),
      volumes(" Cumulative", stored, wb_efflux_bnd, wb_evap, wb_precip, Cb),
      volumes(" Cumulative", stored, wb_efflux, wb_evap, wb_precip, Cf),
      " Current Water Percent Mass Error: " + std::string(" ") + e103(current),
      " Cumulative Water Percent Mass Error: " + std::string(" ") + e103(cumulative),
  });
}
