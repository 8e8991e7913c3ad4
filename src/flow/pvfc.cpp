// pvfc.cpp - PVFC: the pressure, velocity and flux correction of an outer
// iteration, from the solved correction pp.
//
// A wet cell's velocity moves by -c grad pp with c = h dpcoef/(1 - dpratio)
// (SIMPLEC), each face flux by -acoef (pp_N - pp_P), which is the change the
// correction equation assumed, so the corrected fluxes balance the corrected
// storage. The pressure takes pres_relax pp; pp itself is damped by
// pcorr_fac and starts the next solve. Ghost cells of closed sides carry
// their inner cell's pp and p, so that the gradients see no step at a wall.
#include <algorithm>
#include <cmath>

#include "BND_DATA.h"
#include "DER_LIB.h"
#include "FLOW_DATA.h"
#include "GRID_DATA.h"
#include "flow/pressure_correction.h"
#include "flow/skew_terms.h"
#include "numerics/der_grad.h"
#include "flow/flow_parallel.h"

namespace {

using namespace FLOW_DATA;

constexpr float denominator_min = 1e-6f;  // floor of 1 - dpratio

// The ghost cell behind the n-th closed-side face.
inline int wall_ghost(int n, int& c) {
  c = BND_DATA::wallcell(n);
  return GRID_DATA::cell2cell(BND_DATA::wallface(n), c);
}

// Step 3: velocities and face fluxes of wet cells.
void correct_velocities_and_fluxes() {
  using namespace GRID_DATA;
#pragma omp for schedule(static)
  for (int i = 1; i <= ncells; ++i) {
    if (iwet(i) == 0) continue;
    const float c = h(i) * dpcoef(i) / std::max(1.0f - dpratio(i), denominator_min);
    u(i) = u(i) - c * dppx(i);
    v(i) = v(i) - c * dppy(i);
    for (int m = 1; m <= nface_own(i); ++m) {
      const int k = face_own(m, i);
      const int nb = cell2cell(k, i);
      if (iwet(nb) == 0) continue;
      flux(k, i) = flux(k, i) - acoef(k, i) * (pp(nb) - pp(i));
      flux(face_back(k, i), nb) = -flux(k, i);
    }
  }
}

// Steps 4 and 5: the skewness parts of the flux correction, on faces
// toward wet active cells: the terms the correction equation took into its
// source.
void skewness_parts() {
  qel::flow::for_each_skew_face(true, [](int k, int i, float t) {
    flux(k, i) = flux(k, i) - t;
    flux(GRID_DATA::face_back(k, i), GRID_DATA::cell2cell(k, i)) = -flux(k, i);
  });
}

// Step 6: relaxed pressure, damped correction, depth (at least mindep).
void pressure_and_depth() {
  using GRID_DATA::zb;
#pragma omp for schedule(static)
  for (int i = 1; i <= GRID_DATA::ncellsd; ++i) {
    p(i) = p(i) + pres_relax * pp(i);
    pp(i) = pcorr_fac * pp(i);
    h(i) = std::max(mindep, p(i) * gravinv - zb(i));
  }
}

}  // namespace

void PVFC() {
  // 1. Closed sides: the ghost takes its inner cell's correction.
  for (int n = 1; n <= BND_DATA::nwallface; ++n) {
    int c = 0;
    const int g = wall_ghost(n, c);
    pp(g) = pp(c);
  }

  // 2. Gradient of the correction.
  DER_GRAD_EVAL(DER_LIB::der_op_wet, DER_LIB::ilimiter, pp, dppx, dppy);

  const bool skew = skew_corr;
#pragma omp parallel if (qel::flow::in_parallel(GRID_DATA::ncells))
  {
    correct_velocities_and_fluxes();
    if (skew) skewness_parts();
    pressure_and_depth();
  }

  // 7. Closed sides: the ghost takes its inner cell's pressure.
  for (int n = 1; n <= BND_DATA::nwallface; ++n) {
    int c = 0;
    const int g = wall_ghost(n, c);
    p(g) = p(c);
  }
}
