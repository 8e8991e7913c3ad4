// Stand-ins of the steering routines not built yet: they keep the run going
// without waves. Replace each body with the real routine.
#include "ROLLER_DATA.h"
#include "STEER_DATA.h"
#include "coupling/roller.h"
#include "coupling/steering.h"
#include "coupling/wave_fields.h"

void STEER_SUMMARY() {}

// The wave fields on the flow grid exist with their start values whenever
// waves are coupled, so the flow step can read them.
void STEER_START() {
  if (STEER_DATA::wave_on) ALLOCATE_FLOW_WAVE_FIELDS();
}

void WAVE_EVAL() {}
void WAVE_WETDRY() {}

// The roller settings the flow model reads, at their defaults.
void ROL_DEFAULT() {
  ROLLER_DATA::roller_diss = 0.1f;
  ROLLER_DATA::roller_eff = 1.0f;
}
void ROL_CARDS(std::string_view, bool& found) { found = false; }
void ROL_SUMMARY() {}
