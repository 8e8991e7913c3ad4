// Stand-ins of the hydrodynamic routines not built yet. They keep the run
// going: the flow step leaves the state as it is and reports convergence.
// Replace each body with the real routine.
#include "FLOW_DATA.h"
#include "flow/flow.h"

void FLOW_GRAD_INTERP() {}
void FLOW_CONVFLUX() {}
void FLOW_IMP() { FLOW_DATA::flow_status = 2; }
