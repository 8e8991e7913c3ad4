// Stand-ins of the hydrodynamic routines not built yet. Replace each body
// with the real routine.
#include "FLOW_DATA.h"
#include "base/messages.h"
#include "flow/flow.h"
#include "flow/flow_step.h"

// Without step reduction a failed step ends the run, as the reduction does
// at its limit.
void FLOW_RECALCULATE() { DIAG_ERROR("Model is divergent", "  Please check model setup and restart run"); }
void FLOW_COEF_CHECK() {}
void NAN_REPORT(int) {}
void FLOW_MASS_BALANCE() {}
