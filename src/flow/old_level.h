// old_level.h - the old level of a cell as the step's storage terms read it.
//
// A dry cell holds the depth hdry it had when it went dry (at least the film
// mindep) while its level follows its neighbours' (the carried level decides
// when it wets). A cell wet now and dry at the previous step therefore
// starts the step from hdry, not from the carried level: only the face
// fluxes bring it more water. Every storage term of the step (continuity,
// momentum mass, structures, the water balance) reads its old level here.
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

}  // namespace qel::flow
