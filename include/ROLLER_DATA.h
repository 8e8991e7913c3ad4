// ROLLER_DATA - the surface roller: the settings that the flow model reads of
// it so far (the roller subsystem completes the module).
#pragma once

#include "FLOW_DATA.h"
#include "qel_array.h"

namespace ROLLER_DATA {

inline bool calc_roller = false;  // the roller is solved after each inline wave run
inline float roller_diss = 0.1f;  // roller dissipation coefficient
inline float roller_eff = 1.0f;   // share of the breaking dissipation that feeds the roller

// On the wave grid (ni, nj), while the roller is on.
inline qel::Array2<float> rol_diss;        // roller dissipation
inline qel::Array2<float> rol_fx, rol_fy;  // roller force per unit water density, wave-grid axes

// Wave grid (ni_w x nj_w), while calc_roller is on: twice the roller energy per
// unit area, kept from one wave run to the next.
inline qel::Array2<float> rol_e2;

// ---- Other names by which parts of the model know these ----
inline float& rol_diss_coef = roller_diss;
inline float& rol_eff_coef = roller_eff;
// The roller's mass flux in the wave transport velocity: the flow card's switch.
inline bool& roller_massflux = FLOW_DATA::roller_flux_on;

}  // namespace ROLLER_DATA
