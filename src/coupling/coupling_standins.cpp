// Stand-ins of the steering routines not built yet: they keep the run going
// without waves. Replace each body with the real routine.
#include "ROLLER_DATA.h"
#include "coupling/roller.h"
#include "coupling/steering.h"

void STEER_SUMMARY() {}
void STEER_START() {}
void WAVE_EVAL() {}

// The roller settings the flow model reads, at their defaults.
void ROL_DEFAULT() {
  ROLLER_DATA::roller_diss = 0.1f;
  ROLLER_DATA::roller_eff = 1.0f;
}
void ROL_CARDS(std::string_view, bool& found) { found = false; }
void ROL_SUMMARY() {}
