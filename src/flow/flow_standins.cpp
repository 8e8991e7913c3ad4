// Stand-ins of the hydrodynamic routines not built yet. They keep the run
// going: the flow step leaves the state as it is and reports convergence.
// Replace each body with the real routine.
#include "FLOW_DATA.h"
#include "GRID_DATA.h"
#include "flow/flow.h"

void FLOW_GRAD_INTERP() {}
void FLOW_CONVFLUX() {}
void FLOW_IMP() { FLOW_DATA::flow_status = 2; }

// Without rain and evaporation.
void FLOW_VOLRES(qel::Array1<float>& res) {
  using namespace FLOW_DATA;
  const int n = GRID_DATA::ncells;
#pragma omp parallel for schedule(static)
  for (int i = 1; i <= n; ++i) {
    float outflow = 0.0f;
    for (int k = 1; k <= GRID_DATA::ncface(i); ++k) outflow += flux(k, i);
    const float change = tscheme == 1 ? h(i) - h1(i) : tcoef1 * h(i) - tcoef2 * h1(i) + tcoef3 * h2(i);
    res(i) = change * GRID_DATA::areap(i) + dt * outflow;
  }
}
