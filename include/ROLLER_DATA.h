// ROLLER_DATA - the surface roller: its switch and its fields on the wave
// grid (ni x nj of the wave grid), written by the roller solution.
//
// Holds the names the built code reads so far; the roller completes it.
#pragma once

#include "qel_array.h"

namespace ROLLER_DATA {

inline bool calc_roller = false;  // the surface roller is solved

// On the wave grid, existing while the roller is on.
inline qel::Array2<float> rol_diss;          // roller dissipation
inline qel::Array2<float> rol_fx, rol_fy;    // roller force per unit water density, wave-grid axes

}  // namespace ROLLER_DATA
