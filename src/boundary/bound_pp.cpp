// bound_pp.cpp - BOUND_PP: the boundary and dry-cell conditions of the
// pressure-correction system, applied after its assembly and before its
// solve.
//
// A dry cell takes no part in the continuity balance; its equation instead
// carries the water level of its surroundings into it: p + pp of the dry
// cell becomes the mean of p + pp over its wet active-or-ghost neighbours,
// or, when no active neighbour is wet, the dsxy-weighted mean over all its
// active neighbours. A wet cell's system is left as assembled.
#include "FLOW_DATA.h"
#include "GRID_DATA.h"
#include "boundary/boundary.h"
#include "structures/structures.h"
#include "flow/flow_parallel.h"

namespace {

using namespace FLOW_DATA;

void dry_cells() {
  using namespace GRID_DATA;
  const int n = ncells;
#pragma omp parallel for schedule(static) if (qel::flow::in_parallel(GRID_DATA::ncells))
  for (int i = 1; i <= n; ++i) {
    if (iwet(i) != 0) continue;
    bool wet_active_neighbour = false;
    for (int j = 1; j <= ncface(i); ++j) {
      const int nb = cell2cell(j, i);
      if (nb <= n && iwet(nb) != 0) wet_active_neighbour = true;
    }
    float W = 0.0f, S = 0.0f;
    for (int j = 1; j <= ncface(i); ++j) {
      const int nb = cell2cell(j, i);
      if (wet_active_neighbour) {
        const float w = static_cast<float>(iwet(nb));
        acoef(j, i) = w;
        W += w;
        S += w * p(nb);
      } else if (nb <= n) {
        acoef(j, i) = dsxy(j, i);
        W += dsxy(j, i);
        S += dsxy(j, i) * p(nb);
      } else {
        acoef(j, i) = 0.0f;
      }
    }
    su(i) = S - W * p(i);
    sp(i) = 0.0f;
  }
}

}  // namespace

void BOUND_PP() {
  // Dry cells first; the open-boundary strings of every kind follow (none
  // until the boundary records exist), then structures.
  dry_cells();
  STRUCT_BOUND_PP();
}
