// Stand-ins of the steering routines not built yet: they keep the run going
// without waves. Replace each body with the real routine.
#include "coupling/roller.h"
#include "coupling/interp_coefficients.h"
#include "coupling/steering.h"

void STEER_SUMMARY() {}
void STEER_START() {}
void WAVE_EVAL() {}

void ROL_DEFAULT() {}
void ROL_CARDS(std::string_view, bool& found) { found = false; }
void ROL_SUMMARY() {}

// No wave grid yet: the flow cells get the null value.
void TO_FLOW_GRID_SCALAR(const qel::Array2<float>&, qel::Array1<float>& out) { out.fill(-999.0f); }
void TO_FLOW_GRID_VECTOR(const qel::Array2<float>&, const qel::Array2<float>&, qel::Array1<float>& outx,
                         qel::Array1<float>& outy) {
  outx.fill(-999.0f);
  outy.fill(-999.0f);
}
