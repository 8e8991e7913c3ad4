// end_of_step.cpp - the face fluxes of a new flow state (FLOW_CONVFLUX) and
// the closing update of every flow step (VELFACE_ETA).
#include <algorithm>
#include <cmath>
#include <string>

#include "BND_DATA.h"
#include "FLOW_DATA.h"
#include "GRID_DATA.h"
#include "INTERP_LIB.h"
#include "base/messages.h"
#include "base/text_format.h"
#include "boundary/boundary.h"
#include "flow/face_range.h"
#include "flow/flow_parallel.h"
#include "flow/flow_step.h"
#include "flow/wetdry.h"

namespace {

using namespace FLOW_DATA;

constexpr float dry_level = -999.0f;

}  // namespace

void FLOW_CONVFLUX() {
  using namespace GRID_DATA;
  using INTERP_LIB::fintp;
#pragma omp parallel for schedule(static) if (qel::flow::in_parallel(ncells))
  for (int P = 1; P <= ncells; ++P) {
    for (int m = 1; m <= nface_own(P); ++m) {
      const int k = face_own(m, P);
      const int N = cell2cell(k, P);
      const float K = fintp(k, P);
      const float nx = fnx(k, P), ny = fny(k, P);
      const float wet = static_cast<float>(iwet(P) * iwet(N));
      const float F = ds(k, P) * hk(k, P) * wet *
                      ((1.0f - K) * (u(P) * nx + v(P) * ny) + K * (u(N) * nx + v(N) * ny));
      flux(k, P) = F;
      flux(face_back(k, P), N) = -F;
    }
  }
  BND_FACE_FLUX();
}

void VELFACE_ETA() {
  using namespace GRID_DATA;
  const bool limited = ncellpoly == 0;
#pragma omp parallel for schedule(static) if (qel::flow::in_parallel(ncells))
  for (int i = 1; i <= ncells; ++i) {
    // A cell that does not hold water (its depth fell below the drying depth
    // during the step, or it has not yet filled to it) is written dry and
    // set at rest, though its flag changes only at the next wetting pass.
    // One still filling, that a wet neighbour's water reaches (it stays wet
    // at that pass), keeps its velocity: a cell filling behind a front over
    // dry land holds less than the drying depth for a step or two (it
    // starts from the water it held dry, often none), and set at rest at the
    // end of each of them it took the water in from rest again, step after
    // step, and held the front back.
    const double depth = qel::flow::level_depth(i);
    if (iwet(i) == 1 && !qel::flow::holds_water(depth) && depth > qel::flow::stored_old_depth(i) &&
        qel::flow::fed_by_a_neighbour(i)) {
      eta(i) = dry_level;
    } else if (iwet(i) == 1 && qel::flow::holds_water(depth)) {
      // Cartesian and telescoping cells: the cell velocity within what
      // its faces carry, which keeps the advected momentum bounded.
      if (limited) qel::flow::within_face_range(i, u(i), v(i));
      eta(i) = p(i) * gravinv;
      if (limited) {
        const float du = u(i) - us(i), dv = v(i) - vs(i);
        uv(i) = std::sqrt(du * du + dv * dv);
      }
    } else {
      h(i) = std::max(h(i), mindep);
      u(i) = v(i) = us(i) = vs(i) = uv(i) = 0.0f;
      eta(i) = dry_level;
    }
    for (int k = 1; k <= ncface(i); ++k) diffk(k, i) = visk(k, i);
  }
  qel::flow::warn_cells_below_beds();
  // Each flux boundary must carry the discharge it was given.
  for (int r = 1; r <= BND_DATA::n_flux_bnd; ++r) {
    const flux_bnd_rec& rec = BND_DATA::flux_bnd(r);
    qel::flow::check_flux_boundary(rec.id, rec.qcur, rec.nbcells, rec.cells, rec.faces);
  }
  // The cells beside a through-flow gate or weir keep the velocity their
  // momentum gave them, the structure's jet in it. (Doubled at the end of
  // every step, for the flow concentrated into the structure's faces, the
  // velocity came back as the next step's old velocity: at short steps that
  // drove a circulation through an open gate, 6 cm of head from one row to
  // the next at 30 s, and its flow moved with the step, 498.6 m^3/s at
  // 300 s and 523.1 at 60 s against 489.1 and 484.4 now.)
}

namespace qel::flow {

bool check_flux_boundary(int id, float specified, int n, const qel::Array1<int>& cells,
                         const qel::Array1<int>& faces) {
  float computed = 0.0f;
  for (int j = 1; j <= n; ++j) computed -= flux(faces(j), cells(j));
  // Relative tolerance, written without dividing: a specified discharge of 0
  // passes only a computed one of 0.
  if (!(std::fabs(computed - specified) > 0.001f * std::fabs(specified))) return true;
  using qel::text::free_line;
  DIAG_WARNING("Problem distributing flow at flux boundary ", free_line({"  Flux Boundary:   ", id}),
               free_line({"  Specified Flux:  ", specified, " m^3/s"}),
               free_line({"  Calculated Flux: ", computed, " m^3/s"}));
  return false;
}

}  // namespace qel::flow
