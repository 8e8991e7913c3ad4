// Stand-ins of the hydrodynamic routines not built yet. They keep the run
// going: the flow step leaves the state as it is and reports convergence.
// Replace each body with the real routine.
#include "FLOW_DATA.h"
#include "flow/flow.h"
#include "flow/friction.h"

void FLOW_WETDRY(int) {}
void FLOW_GRAD_INTERP() {}
void FLOW_CONVFLUX() {}
void FLOW_EDDYVIS() {}
void FLOW_IMP() { FLOW_DATA::flow_status = 2; }

void FRIC_DEFAULT() {}
void FRIC_CARD(std::string_view, bool& found) { found = false; }
void FRIC_INIT() {}
void FRIC_PRINT() {}
void FRIC_EVAL() {}
