// Stand-ins of the steering routines not built yet: they keep the run going
// without waves. Replace each body with the real routine.
#include "coupling/roller.h"
#include "coupling/steering.h"

void STEER_SUMMARY() {}
void STEER_START() {}
void WAVE_EVAL() {}

void ROL_DEFAULT() {}
void ROL_CARDS(std::string_view, bool& found) { found = false; }
void ROL_SUMMARY() {}
