// Stand-ins of the hydrodynamic routines not built yet. They keep the run
// going: the flow step leaves the state as it is and reports convergence.
// Replace each body with the real routine.
#include <algorithm>
#include <cmath>

#include "FLOW_DATA.h"
#include "base/messages.h"
#include "flow/flow.h"
#include "flow/flow_step.h"
#include "flow/friction.h"

void FLOW_WETDRY(int) {}
void FLOW_EDDYVIS() {}

// Without step reduction a failed step ends the run, as the reduction does
// at its limit.
void FLOW_RECALCULATE() { DIAG_ERROR("Model is divergent", "  Please check model setup and restart run"); }
void FLOW_COEF_CHECK() {}
void NAN_REPORT(int) {}
void FLOW_MASS_BALANCE() {}

void FRIC_DEFAULT() {}
void FRIC_CARD(std::string_view, bool& found) { found = false; }
void FRIC_INIT() {}
void FRIC_PRINT() {}
void FRIC_EVAL() {}

// Log-law drag at a distance d from a wall of roughness length z, capped at
// 0.16; stands in for the friction formulas until they land.
float FRIC_DRAG_LOGLAW(float d, float z) {
  const float zz = std::min(std::max(z, 1e-6f), d);
  const float k = 0.4f / std::log(d / zz);
  return std::min(k * k, 0.16f);
}
