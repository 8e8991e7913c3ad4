// rain_evap.cpp - rain and evaporation on the flow state, and the
// cross-diffusion terms of the eddy viscosity.
#include <algorithm>

#include "DER_LIB.h"
#include "FLOW_DATA.h"
#include "GRID_DATA.h"
#include "MET_DATA.h"
#include "flow/flow_parallel.h"
#include "flow/flow_step.h"
#include "flow/old_level.h"
#include "structures/structures.h"

// One step of rain less evaporation (rates in m/hr, ramped) raises the
// pressure of every cell by 9.81 times the depth of water it brings: the
// carried level of a dry cell and of a ghost as the Part gives, the level of
// a wet cell through the remainder below p's last digit (as the pressure
// correction adds to it), so that the change is kept whole however far the
// datum lies from 0. A dry cell keeps its water in its held depth hdry,
// which takes the rain less the evaporation: evaporation takes no more than
// the water there, so a held depth does not fall below 0, nor below the
// deficit of a cell that was drained below its bed when it dried (rain
// fills the deficit first); the evaporation that found no water is not
// taken, and the balance books only what was (evap_untaken, summed in cell
// order on one thread).
// Rain falls on the whole of a wet rubble-mound cell, rock and pores, and
// fills the pores alone (the share of its area that stores water): their
// level rises by the rain over that share; evaporation leaves the pores'
// surface and lowers it by its own depth.
// Velocities are left as they are. A wet cell's evaporation takes no more
// than the water above its bed (the rest is booked as not taken), and the
// depth its level took is kept (hrain): under the three-level scheme the
// end-of-step copy adds it to the older level as well, so that the next
// time term sees in the last change of level only what the flow moved and
// does not carry the rain forward again.
void FLOW_RAINEVAP() {
  using namespace FLOW_DATA;
  using GRID_DATA::zb;
  const int ncells = GRID_DATA::ncells;
  const int ncellsd = GRID_DATA::ncellsd;
  const float depth = ramp * (MET_DATA::rain_rate - MET_DATA::evap_rate) * dt / 3600.0f;
  const float c = 9.81f * depth;
  // The depth a wet cell's level takes, before evaporation's limit.
  const auto brought = [&](int i) {
    return ramp * (MET_DATA::rain_rate / STRUCT_WATER_SHARE(i) - MET_DATA::evap_rate) * dt / 3600.0f;
  };
#pragma omp parallel for schedule(static) if (qel::flow::in_parallel(GRID_DATA::ncells))
  for (int i = 1; i <= ncellsd; ++i) {
    if (i <= ncells && iwet(i) == 1) {
      const float above = static_cast<float>(std::max(qel::flow::level_depth(i), 0.0));
      const float taken = std::max(brought(i), -above);
      hrain(i) = taken;
      const double level = static_cast<double>(p(i)) + 9.81f * taken + prem(i);
      p(i) = static_cast<float>(level);
      prem(i) = static_cast<float>(level - static_cast<double>(p(i)));
    } else {
      if (i <= ncells) hrain(i) = 0.0f;
      p(i) = p(i) + c;
    }
    if (iwet(i) == 1) {
      eta(i) = p(i) * gravinv;
      h(i) = std::max(mindep, eta(i) - zb(i));
    }
  }
  evap_untaken = 0.0f;
  for (int i = 1; i <= ncells; ++i) {
    if (iwet(i) == 1) {
      evap_untaken += (hrain(i) - brought(i)) * GRID_DATA::areap(i) * STRUCT_WATER_SHARE(i);
      hdry_rem(i) = 0.0f;
      continue;
    }
    // The held depth with what lay below its last digit: a step's rain is
    // some 1e4 times a held depth's last digit, and rounded step after step
    // the dry cells of a storm shore under 36 mm/h made 0.22 to 0.26 m^3 in
    // an hour of 2 s steps.
    const float lowest = std::min(hdry(i), 0.0f);
    const double held = static_cast<double>(hdry(i)) + hdry_rem(i) + depth;
    if (held < lowest) {
      evap_untaken += static_cast<float>(lowest - held) * GRID_DATA::areap(i);
      hdry(i) = lowest;
      hdry_rem(i) = 0.0f;
    } else {
      hdry(i) = static_cast<float>(held);
      hdry_rem(i) = static_cast<float>(held - hdry(i));
    }
  }
}

// The cross terms of the horizontal eddy stresses, the parts that couple the
// two velocity components: d/dx(nu h du/dx) + d/dy(nu h dv/dx) into the U
// source and d/dx(nu h du/dy) + d/dy(nu h dv/dy) into the V source, times the
// cell area, the outer derivatives by the stencils of the all-cells operator.
// A dry active member, or a ghost, stands in with the centre cell's products,
// so no velocity of a dry cell reaches a wet one. Offered; nothing calls it.
void FLOW_CROSSDIFF() {
  using namespace FLOW_DATA;
  using GRID_DATA::ncells;
  const der_op_rec& op = DER_LIB::der_op_all;
  qel::Array1<float> A(ncells), B(ncells), C(ncells), D(ncells);
  const int n = ncells;
#pragma omp parallel if (qel::flow::in_parallel(n))
  {
#pragma omp for schedule(static)
    for (int i = 1; i <= n; ++i) {
      const float nh = vis(i) * h(i);
      A(i) = nh * dux(i);
      B(i) = nh * dvx(i);
      C(i) = nh * duy(i);
      D(i) = nh * dvy(i);
    }
#pragma omp for schedule(static)
    for (int i = 1; i <= n; ++i) {
      auto member = [&](int m) { return m <= n && iwet(m) != 0 ? m : i; };
      float xa = 0.0f, yb = 0.0f, xc = 0.0f, yd = 0.0f;
      for (int s = 1; s <= op.nstenx(i); ++s) {
        const int m = member(op.istenx(s, i));
        xa += op.coefx(s, i) * A(m);
        xc += op.coefx(s, i) * C(m);
      }
      for (int s = 1; s <= op.nsteny(i); ++s) {
        const int m = member(op.isteny(s, i));
        yb += op.coefy(s, i) * B(m);
        yd += op.coefy(s, i) * D(m);
      }
      su(i) = su(i) + (xa + yb) * GRID_DATA::areap(i);
      sv(i) = sv(i) + (xc + yd) * GRID_DATA::areap(i);
    }
  }
}
