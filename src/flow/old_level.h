// old_level.h - the water a cell stores, at the new level and at the old
// levels the step's storage terms read.
//
// A dry cell holds the depth hdry it had when it went dry (rain and
// evaporation on it change it) while its level follows its
// neighbours' (the carried level decides when it wets). A cell wet now and
// dry at the previous step therefore starts the step from hdry, not from the
// carried level: only the face fluxes bring it more water. Under the
// three-level scheme the same held level is its older level too, in that
// step and (through the end-of-step copy, FLOW_UPDATE) in the next: the
// history of a dry cell is constant. Every storage term of the step
// (continuity, momentum mass, structures, the water balance, the volume
// residual, the salt and sediment transport) reads its levels here.
#pragma once

#include <algorithm>

#include "FLOW_DATA.h"
#include "GRID_DATA.h"

namespace qel::flow {

// The depth of cell i's level above its bed: the level with the remainder
// below p's last digit (a dry cell has none), formed in double so that a
// datum far from 0 rounds it no more than one near 0 does.
inline double level_depth(int i) {
  using namespace FLOW_DATA;
  return (static_cast<double>(p(i)) + prem(i)) * gravinv - GRID_DATA::zb(i);
}
// The same at the old level.
inline double old_level_depth(int i) {
  using namespace FLOW_DATA;
  return (static_cast<double>(p1(i)) + prem1(i)) * gravinv - GRID_DATA::zb(i);
}

// A run of the three-level scheme (the card's choice; its first step and
// the steps after a reduction take two levels, tscheme 1).
inline bool three_level_run() { return FLOW_DATA::impl_weight > 1e-4f && FLOW_DATA::sol_scheme == 0; }

// Wet now, dry at the previous step.
inline bool newly_wet(int i) { return FLOW_DATA::iwet(i) == 1 && FLOW_DATA::iwet1(i) == 0; }

// The old depths h1 and h2 and pressures p1 and p2 (three-level scheme).
inline float old_depth(int i) { return newly_wet(i) ? FLOW_DATA::hdry(i) : FLOW_DATA::h1(i); }
inline float older_depth(int i) { return newly_wet(i) ? FLOW_DATA::hdry(i) : FLOW_DATA::h2(i); }
// The old depths as the momentum's old mass: at least the film mindep. A
// cell that wets holding less (it dried below its film, or evaporation took
// its water) would otherwise enter the momentum equation without inertia.
inline float old_mass_depth(int i) { return std::max(old_depth(i), FLOW_DATA::mindep); }
inline float older_mass_depth(int i) { return std::max(older_depth(i), FLOW_DATA::mindep); }
// The pressure of the level a dry cell holds, zb + hdry, and what lies of it
// below the last digit of its single-precision value: together the held
// depth exactly, at any datum.
inline double held_level_pressure(int i) {
  return (static_cast<double>(GRID_DATA::zb(i)) + FLOW_DATA::hdry(i)) / FLOW_DATA::gravinv;
}
inline float held_pressure(int i) { return static_cast<float>(held_level_pressure(i)); }
inline float held_remainder(int i) { return static_cast<float>(held_level_pressure(i) - held_pressure(i)); }
inline float old_pressure(int i) { return newly_wet(i) ? held_pressure(i) : FLOW_DATA::p1(i); }
inline float older_pressure(int i) { return newly_wet(i) ? held_pressure(i) : FLOW_DATA::p2(i); }
// The remainders of the old pressures below their last digit (for a newly
// wetted cell that of its held level).
inline float old_remainder(int i) { return newly_wet(i) ? held_remainder(i) : FLOW_DATA::prem1(i); }
inline float older_remainder(int i) { return newly_wet(i) ? held_remainder(i) : FLOW_DATA::prem2(i); }

// ---- The water the continuity equation stores ----
// The depth of water a cell holds, m: a wet cell's level with the remainder
// below its last digit, above the bed; a dry cell's held depth. Formed in
// double, so that the depth keeps the digits of the remainder at any datum
// (in single precision a depth near -100 m would round by some 4e-6 m).

// At the new level.
inline double stored_depth(int i) {
  return FLOW_DATA::iwet(i) == 1 ? level_depth(i) : double(FLOW_DATA::hdry(i));
}

// At the old level: the held depth of the old level (hdry1) for a cell that
// was dry.
inline double stored_old_depth(int i) {
  return FLOW_DATA::iwet1(i) == 0 ? double(FLOW_DATA::hdry1(i)) : old_level_depth(i);
}

// The change of the stored depth from the old level to the new. For a cell
// wet now, from the change of its pressure and of the remainder below its
// last digit since the old level continuity read, which keeps the digits a
// difference of depths far from the datum would lose.
inline float depth_rise(int i) {
  using namespace FLOW_DATA;
  if (iwet(i) == 1) return ((p(i) - old_pressure(i)) + (prem(i) - old_remainder(i))) * gravinv;
  return static_cast<float>(stored_depth(i) - stored_old_depth(i));
}

// The change from the older level to the old (three-level scheme) of a cell
// wet at the old level; the older level is the one the previous step read
// (its held level when it had just wetted). A cell dry at the old level had
// a constant history.
inline float older_depth_rise(int i) {
  using namespace FLOW_DATA;
  if (iwet1(i) == 0) return 0.0f;
  return ((p1(i) - p2(i)) + (prem1(i) - prem2(i))) * gravinv;
}

// ---- Rain and evaporation ----
// A wet level takes the step's rain less evaporation at the end of the step
// (FLOW_RAINEVAP), outside continuity; under three levels the older level
// takes it too (FLOW_UPDATE), so older_depth_rise is what the flow moved.
// The depth the level of cell i took this step, and at the previous step:
// 0 in a run without rain, save in the first step of a run continued from
// the restart block of a rainy one, whose older level took that run's last
// rain (FLOW_UPDATE clears hrain once it is the previous step's).
inline float level_rain(int i) { return FLOW_DATA::iwet(i) == 1 ? FLOW_DATA::hrain(i) : 0.0f; }
inline float older_level_rain(int i) { return FLOW_DATA::iwet1(i) == 1 ? FLOW_DATA::hrain1(i) : 0.0f; }

// ---- A step taken on two levels in a three-level run ----
// The first step, a step whose length changed and a step taken again after
// a reduction run on two levels (the older level lies a step of another
// length back, or there is none). Each three-level step changes the sum the
// time term conserves, tcoef1 h - tcoef3 h_old, which differs from the water
// by tcoef3 times the flow's last change of level: later three-level steps
// hand that share back, a step from the plain old level would drop it (a
// tide ebbing off a beach while its step changed lost 0.6 % of the water
// that left). After the first step the two-level step therefore starts from
// that sum, the old level plus tcoef3 times the flow's change of it. Every
// step on two levels, the first included, ends with its water alone, so
// the end-of-step copy starts the history afresh (FLOW_UPDATE): the older
// level is then the old one, and the next step, on two levels or three,
// starts from exactly that water. (Had the second step read the start as
// its older level, its sum would have held half the first step's change of
// level once more: a basin filled at 20 m^3/s for 2 h held 138,750 m^3 at
// rest for the 138,000 delivered, unseen by the balance.)
inline bool continues_older_share() { return three_level_run() && FLOW_DATA::ntime > 1; }
// The step just taken ran on two levels: ndtsteps, the count of steps since
// the step's length last changed (1 for the first step and for a step taken
// again after a reduction), read from the restart block alike.
inline bool history_restarts() { return FLOW_DATA::ndtsteps == 1; }

// The change of pressure continuity stores in the step for wet cell i
// (m^2/s^2, times A/(9.81 dt) its storage): from the change of the pressure
// and of the remainder below its last digit since the old level continuity
// reads, not as a difference of large products (far from the datum that
// would lose the change). Three levels: tcoef1 times it less tcoef3 times
// the older change; two levels: the change, from the sum the time term
// kept when the step continues a three-level run.
inline float stored_pressure_change(int i) {
  using namespace FLOW_DATA;
  const float rise = (p(i) - old_pressure(i)) + (prem(i) - old_remainder(i));
  const auto older_rise = [i] {
    return (old_pressure(i) - older_pressure(i)) + (old_remainder(i) - older_remainder(i));
  };
  return tscheme != 1              ? tcoef1 * rise - tcoef3 * older_rise()
         : continues_older_share() ? rise - tcoef3 * older_rise()
                                   : rise;
}

// The stored depth at the older level (three-level scheme): the water the
// cell held then, before the previous step's rain.
inline double stored_older_depth(int i) { return stored_old_depth(i) - older_depth_rise(i) - older_level_rain(i); }

// The rain less evaporation in the step's change of the sum the time term
// conserves, m: two levels, the depth the level took (less tcoef3 times the
// previous step's, which the older level left out, when the step continues
// a three-level run); three levels, tcoef1 times it less tcoef3 times the
// previous step's. Rain is fresh and clear: the transport books this water
// in its storage at zero salinity and load.
inline float fresh_water(int i, bool two_level) {
  using namespace FLOW_DATA;
  if (two_level)
    return continues_older_share() ? level_rain(i) - tcoef3 * older_level_rain(i) : level_rain(i);
  return tcoef1 * level_rain(i) - tcoef3 * older_level_rain(i);
}

// The change over the step of what cell i stores, m. Two levels: the depth
// rise, from the sum the time term kept when the step continues a
// three-level run. Three levels: a wet cell stores tcoef1 h - tcoef3 h_old
// (the sum the time derivative tcoef1 h - tcoef2 h_old + tcoef3 h_older
// changes step by step, which the fluxes alone move) with the flow's part
// of the rise, and the step's rain whole; a dry cell stores its held depth,
// so a cell that dries gives up its old share of that sum.
inline float storage_change(int i, bool two_level) {
  using namespace FLOW_DATA;
  if (two_level)
    return continues_older_share() ? depth_rise(i) - tcoef3 * older_depth_rise(i) : depth_rise(i);
  if (iwet(i) != 1) return depth_rise(i) - tcoef3 * older_depth_rise(i);
  const float rain = level_rain(i);
  return tcoef1 * (depth_rise(i) - rain) + rain - tcoef3 * older_depth_rise(i);
}

}  // namespace qel::flow
