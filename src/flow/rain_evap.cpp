// rain_evap.cpp - rain and evaporation on the flow state.
#include <algorithm>

#include "FLOW_DATA.h"
#include "GRID_DATA.h"
#include "MET_DATA.h"
#include "flow/flow_parallel.h"
#include "flow/flow_step.h"

// One step of rain less evaporation (rates in m/hr, ramped) raises the
// pressure of every cell by 9.81 times the depth of water it brings; wet
// cells take the new level and depth at once, dry cells at their next
// wetting pass. Velocities are left as they are.
void FLOW_RAINEVAP() {
  using namespace FLOW_DATA;
  using GRID_DATA::zb;
  const int ncellsd = GRID_DATA::ncellsd;
  const float c = 9.81f * ramp * (MET_DATA::rain_rate - MET_DATA::evap_rate) * dt / 3600.0f;
#pragma omp parallel for schedule(static) if (qel::flow::in_parallel(GRID_DATA::ncells))
  for (int i = 1; i <= ncellsd; ++i) {
    p(i) = p(i) + c;
    if (iwet(i) == 1) {
      eta(i) = p(i) * gravinv;
      h(i) = std::max(mindep, eta(i) - zb(i));
    }
  }
}
