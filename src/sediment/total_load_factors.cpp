// total_load_factors.cpp - total-load correction factors btk(i, k).
//
// One total-load concentration per class is carried, but suspended load and
// bed load travel at different speeds. btk is the speed of the total load of
// class k over the depth-mean current speed U:
//
//   1 / btk = rsk / bsk + (1 - rsk) / beta_b,
//
// the harmonic mean of the suspended-load factor bsk (the flux of a
// logarithmic velocity profile times the concentration profile, over depth x
// mean velocity x mean concentration; looked up in the profile table) and the
// bed-load factor beta_b = u_b / U, weighted by the suspended fraction rsk of
// the capacity. btk is kept within 0.1..1; a dry cell gets 1 and keeps its
// bsk.
//
// The relative roughness of the table is that of the friction model,
// WAVE_FRIC_FACTOR(uelwc, uv, cfrict). The bed-load speed u_b is driven by
// the grain shear stress tau' = s^1.5 taub, s the ratio of the grain Manning
// coefficient d50^(1/6) / 20 to the cell's Manning coefficient (at most 1).
#include <algorithm>
#include <cmath>

#include "FLOW_DATA.h"
#include "FRIC_DATA.h"
#include "GRID_DATA.h"
#include "SED_DATA.h"
#include "flow/friction.h"
#include "sediment/capacity_kernels.h"
#include "sediment/profile_tables.h"
#include "sediment/sediment_step.h"
#include "sediment/sediment_parallel.h"

using namespace SED_DATA;

namespace {

// Grain shear stress of cell i (Pa).
float grain_stress(int i) {
  const float s = std::min(0.05f * std::pow(d50(i), 1.0f / 6.0f) / FRIC_DATA::mann(i), 1.0f);
  return std::pow(s, 1.5f) * FRIC_DATA::taub(i);
}

// The common frame: dry cells get btk = 1; in wet cells `factor(i, k, a,
// taup)` sets bsk(i, k) and returns btk before its bounds.
template <typename Factor>
void total_load_factors(Factor factor) {
  const int ncells = GRID_DATA::ncells;
#pragma omp parallel for schedule(static) if (qel::sediment::team(GRID_DATA::ncells))
  for (int i = 1; i <= ncells; ++i) {
    if (FLOW_DATA::iwet(i) == 0) {
      for (int k = 1; k <= nsed; ++k) btk(i, k) = 1.0f;
      continue;
    }
    const float a = WAVE_FRIC_FACTOR(FRIC_DATA::uelwc(i), FLOW_DATA::uv(i), FRIC_DATA::cfrict(i));
    const float taup = grain_stress(i);
    for (int k = 1; k <= nsed; ++k) btk(i, k) = std::min(std::max(factor(i, k, a, taup), 0.1f), 1.0f);
  }
}

}  // namespace

// Exponential profile of Peclet number P = h ws / eps. The bed-load ratio
// u_b / U is kept within 0.001..1 (U floored at 1e-6).
void BTKLOGEXP() {
  total_load_factors([](int i, int k, float a, float taup) {
    const float u = FLOW_DATA::uv(i);
    const float pe = FLOW_DATA::h(i) * wsfall(k) / std::max(sed_mix(i, k), 1.0e-6f);
    bsk(i, k) = PROFILE_LOOKUP_EXP(a, pe);
    const float ub = BEDLOAD_VELOCITY(taup, taucrit(k), diam(k));
    const float beta_b = std::max(std::min(ub / std::max(u, 1.0e-6f), 1.0f), 0.001f);
    return 1.0f / (rsk(i, k) / bsk(i, k) + (1.0f - rsk(i, k)) / beta_b);
  });
}

// Rouse profile of Rouse number Z = ws / (0.4 u*). The bed-load speed is
// kept within 1e-20..U and the ratio has no lower bound, so with U = 0 the
// bed-load term vanishes and btk = bsk / rsk.
void BTKLOGROUSE() {
  total_load_factors([](int i, int k, float a, float taup) {
    const float u = FLOW_DATA::uv(i);
    const float z = wsfall(k) / (0.4f * FRIC_DATA::ustar(i));
    bsk(i, k) = PROFILE_LOOKUP_ROUSE(a, z);
    const float ub = BEDLOAD_VELOCITY(taup, taucrit(k), diam(k));
    return 1.0f / (rsk(i, k) / bsk(i, k) + (1.0f - rsk(i, k)) * u / std::max(std::min(ub, u), 1.0e-20f));
  });
}
