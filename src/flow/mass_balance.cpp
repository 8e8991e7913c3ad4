// mass_balance.cpp - FLOW_MASS_BALANCE: the water volumes of a flow step and
// their running totals, as a check that the step conserves water.
//
// The water stored in the cells changes by what flows out through their
// faces (or through the open boundaries alone: the interior faces cancel in
// pairs) and by rain and evaporation: storage + outflow - precipitation -
// evaporation is zero for a conserving step (evaporation is counted zero or
// negative). The balance is given both ways, for the step and since the
// start, with the error in percent of the volumes moved (at least a millionth
// of the water held, so that the round-off of a closed basin, where nothing
// moves, is not reported as an error). The storage is what the continuity
// equation stores (flow/old_level.h): the depth (p + prem)/9.81 - zb of a
// wet cell at each level its storage term reads, the held depth hdry of a
// dry one. The sums run on one thread in cell order, so the lines are the
// same on any number of threads.
#include <algorithm>
#include <cmath>
#include <string>
#include <vector>

#include "BND_DATA.h"
#include "FLOW_DATA.h"
#include "GRID_DATA.h"
#include "MET_DATA.h"
#include "base/messages.h"
#include "base/text_format.h"
#include "flow/flow_step.h"
#include "flow/old_level.h"

namespace {

using namespace FLOW_DATA;
using qel::flow::depth_rise;
using qel::flow::older_depth_rise;
using qel::flow::stored_depth;

std::string e103(float value) { return qel::text::fmt_e(value, 10, 3, 1); }

// A line of five volumes after `label`, with the blanks the layout puts
// before each.
std::string volumes(const char* label, float a, float b, float c, float d, float e) {
  return std::string(label) + " " + e103(a) + "  " + e103(b) + "  " + e103(c) + "    " + e103(d) + "  " + e103(e);
}

}  // namespace

void FLOW_MASS_BALANCE() {
  using GRID_DATA::areap;
  const int ncells = GRID_DATA::ncells;
  const bool two_level = tscheme == 1;

  // Storage change and outflow through every face, m^3; the water held.
  float S = 0.0f, Ef = 0.0f;
  double held = 0.0;
  for (int i = 1; i <= ncells; ++i) {
    const float A = areap(i);
    const double now = stored_depth(i);
    S += two_level ? A * depth_rise(i) : A * (tcoef1 * depth_rise(i) - tcoef3 * older_depth_rise(i));
    held += A * now;
    for (int k = 1; k <= GRID_DATA::ncface(i); ++k) Ef += flux(k, i) * dt;
  }
  const float least = std::max(1.0e-6f * static_cast<float>(held), 1.0e-10f);
  // Outflow through the open boundaries.
  float Eb = 0.0f;
  for (int s = 1; s <= BND_DATA::n_open_bnd; ++s) {
    const open_bnd_rec& b = BND_DATA::open_bnd(s);
    for (int j = 1; j <= b.nbcells; ++j) Eb += flux(b.faces(j), b.cells(j)) * dt;
  }
  // Rain and evaporation over the step (rates in m/hr, ramped).
  float P = 0.0f, E = 0.0f;
  if (MET_DATA::rainevap_on) {
    for (int i = 1; i <= ncells; ++i) {
      P += areap(i) * MET_DATA::rain_rate * dt * ramp / 3600.0f;
      E += areap(i) * MET_DATA::evap_rate * dt * ramp / -3600.0f;
    }
  }

  wb_storage += S;
  wb_efflux += Ef;
  wb_efflux_bnd += Eb;
  if (MET_DATA::rainevap_on) {
    wb_precip += P;
    wb_evap += E;
  }
  wb_storage_max = std::max(wb_storage_max, std::fabs(wb_storage));

  // What rain brought in and evaporation took out is no imbalance.
  const float Bb = S + Eb - P - E;
  const float Bf = S + Ef - P - E;
  const float Cb = wb_storage + wb_efflux_bnd - wb_precip - wb_evap;
  const float Cf = wb_storage + wb_efflux - wb_precip - wb_evap;
  const float current = 100.0f * Bb / std::max(std::fabs(S) + std::fabs(Eb) + P - E, least);
  const float cumulative = 100.0f * Cb / std::max(wb_storage_max, least);

  qel::write_summary({
      " Water Balance Volumes, cu m",
      "              Storage, Net Efflux, Evaporation, Precipitation, Balance    ",
      volumes(" Current   ", S, Eb, E, P, Bb),
      volumes(" Current   ", S, Ef, E, P, Bf),
      volumes(" Cumulative", wb_storage, wb_efflux_bnd, wb_evap, wb_precip, Cb),
      volumes(" Cumulative", wb_storage, wb_efflux, wb_evap, wb_precip, Cf),
      " Current Water Percent Mass Error: " + std::string(" ") + e103(current),
      " Cumulative Water Percent Mass Error: " + std::string(" ") + e103(cumulative),
  });
}
