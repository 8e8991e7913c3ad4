// ROLLER_DATA - the surface roller: the settings that the flow model reads of
// it so far (the roller subsystem completes the module).
#pragma once

#include "FLOW_DATA.h"

namespace ROLLER_DATA {

inline float roller_diss = 0.1f;  // roller dissipation coefficient
inline float roller_eff = 1.0f;   // share of the breaking dissipation that feeds the roller

// ---- Other names by which parts of the model know these ----
inline float& rol_diss_coef = roller_diss;
inline float& rol_eff_coef = roller_eff;
// The roller's mass flux in the wave transport velocity: the flow card's switch.
inline bool& roller_massflux = FLOW_DATA::roller_flux_on;

}  // namespace ROLLER_DATA
