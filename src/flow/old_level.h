// old_level.h - the old level of a cell as the step's storage terms read it.
//
// A dry cell holds the depth hdry it had when it went dry (at least the film
// mindep) while its level follows its neighbours' (the carried level decides
// when it wets). A cell wet now and dry at the previous step therefore
// starts the step from hdry, not from the carried level: only the face
// fluxes bring it more water. Every storage term of the step (continuity,
// momentum mass, structures, the water balance, the salt and sediment
// transport) reads its old level here.
#pragma once

#include "FLOW_DATA.h"
#include "GRID_DATA.h"

namespace qel::flow {

// Wet now, dry at the previous step.
inline bool newly_wet(int i) { return FLOW_DATA::iwet(i) == 1 && FLOW_DATA::iwet1(i) == 0; }

// The old depths h1 and h2 and pressures p1 and p2 (three-level scheme).
inline float old_depth(int i) { return newly_wet(i) ? FLOW_DATA::hdry(i) : FLOW_DATA::h1(i); }
inline float older_depth(int i) { return newly_wet(i) ? FLOW_DATA::hdry(i) : FLOW_DATA::h2(i); }
inline float held_pressure(int i) { return 9.81f * (GRID_DATA::zb(i) + FLOW_DATA::hdry(i)); }
inline float old_pressure(int i) { return newly_wet(i) ? held_pressure(i) : FLOW_DATA::p1(i); }
inline float older_pressure(int i) { return newly_wet(i) ? held_pressure(i) : FLOW_DATA::p2(i); }
// The remainders of the old pressures below their last digit (none for a
// newly wetted cell, whose old level is the held depth).
inline float old_remainder(int i) { return newly_wet(i) ? 0.0f : FLOW_DATA::prem1(i); }
inline float older_remainder(int i) { return newly_wet(i) ? 0.0f : FLOW_DATA::prem2(i); }

// ---- The water the continuity equation stores ----
// The depth of water a cell holds, m, as continuity stores it: a wet cell's
// level with the remainder below its last digit, above the bed; a dry
// cell's held depth. Formed in double, so that the depth keeps the digits of
// the remainder at any datum (in single precision a depth near -100 m would
// round by some 4e-6 m).

// At the new level.
inline double stored_depth(int i) {
  using namespace FLOW_DATA;
  return iwet(i) == 1 ? (double(p(i)) + prem(i)) * gravinv - GRID_DATA::zb(i) : double(hdry(i));
}

// At the old level: the held depth of a cell that was dry.
inline double stored_old_depth(int i) {
  using namespace FLOW_DATA;
  return iwet1(i) == 0 ? double(hdry(i)) : (double(p1(i)) + prem1(i)) * gravinv - GRID_DATA::zb(i);
}

// The change of the stored depth from the old level to the new, and from the
// older to the old (three-level scheme), as continuity forms its storage:
// for a cell wet at both, from the change of its pressure and of the
// remainder below its last digit, which keeps the digits a difference of
// depths far from the datum would lose.
inline float depth_rise(int i) {
  using namespace FLOW_DATA;
  if (iwet(i) == 1 && iwet1(i) == 1) return ((p(i) - p1(i)) + (prem(i) - prem1(i))) * gravinv;
  return static_cast<float>(stored_depth(i) - stored_old_depth(i));
}
inline float older_depth_rise(int i) {
  using namespace FLOW_DATA;
  if (iwet1(i) == 0) return 0.0f;
  return ((p1(i) - p2(i)) + (prem1(i) - prem2(i))) * gravinv;
}

// The stored depth at the older level (three-level scheme).
inline double stored_older_depth(int i) { return stored_old_depth(i) - older_depth_rise(i); }

}  // namespace qel::flow
