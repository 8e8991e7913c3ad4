// Stand-ins of the steering routines not built yet: they keep the run going
// without waves. Replace each body with the real routine.
#include "coupling/roller.h"
#include "coupling/steering.h"
#include "coupling/wave_formulas.h"

#include <cmath>

void STEER_SUMMARY() {}
void STEER_START() {}
void WAVE_EVAL() {}

void ROL_DEFAULT() {}
void ROL_CARDS(std::string_view, bool& found) { found = false; }
void ROL_SUMMARY() {}

// The fit itself, until the wave formulas land with the coupling.
float REP_ORBITAL_VELOCITY(float h, float H, float T) {
  const float tn = std::sqrt(h / 9.81f);
  return 0.19f * (1.0f + std::tanh(1.34f - 7.76f * tn / T)) * H / tn;
}
