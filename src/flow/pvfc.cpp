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
#include "boundary/boundary.h"
#include "flow/pressure_correction.h"
#include "flow/skew_terms.h"
#include "structures/structures.h"
#include "numerics/der_grad.h"
#include "flow/flow_parallel.h"

namespace {

using namespace FLOW_DATA;

constexpr float denominator_min = 1e-6f;  // floor of 1 - dpratio

// Calls visit(c, f, g) for each boundary cell c of a string of records,
// with its boundary face f and the ghost cell g across it.
template <class Records, class Visit>
void for_each_string_cell(const Records& records, int n, Visit visit) {
  for (int r = 1; r <= n; ++r) {
    const auto& rec = records(r);
    for (int j = 1; j <= rec.nbcells; ++j) {
      const int c = rec.cells(j), f = rec.faces(j);
      visit(c, f, GRID_DATA::cell2cell(f, c));
    }
  }
}

// Calls visit(c, g) for each closed-side face: cell c and the ghost g behind it.
template <class Visit>
void for_each_wall(Visit visit) {
  for (int n = 1; n <= BND_DATA::nwallface; ++n) {
    const int c = BND_DATA::wallcell(n);
    visit(c, GRID_DATA::cell2cell(BND_DATA::wallface(n), c));
  }
}

// The depth of a ghost that carries its boundary cell's level.
inline float ghost_depth(int c, int g) { return std::max(mindep, p(c) * gravinv - GRID_DATA::zb(g)); }

// Step 3: velocities and face fluxes of wet cells.
void correct_velocities_and_fluxes() {
  using namespace GRID_DATA;
#pragma omp for schedule(static)
  for (int i = 1; i <= ncells; ++i) {
    if (iwet(i) == 0) continue;
    const float c = h(i) * dpcoef(i) / std::max(1.0f - dpratio(i), denominator_min);
    u(i) = u(i) - c * dppx(i);
    v(i) = v(i) - c * dppy(i);
    // The cell's face columns through plain pointers (a column is contiguous).
    const int nown = nface_own(i);
    if (nown == 0) continue;
    const int* own = &face_own(1, i);
    const int* nbr = &cell2cell(1, i);
    const int* back = &face_back(1, i);
    const float* acoef_i = &acoef(1, i);
    float* flux_i = &flux(1, i);
    for (int m = 0; m < nown; ++m) {
      const int k = own[m] - 1;  // from 0
      const int nb = nbr[k];
      if (iwet(nb) == 0) continue;
      // A face toward a ghost takes the coefficient its ghost side keeps: a
      // level string moved the cell's side into the diagonal and source of
      // the cell's row (BND_PP_WSE), so the correction the row assumed for
      // the water crossing the boundary is read there. Left at its
      // predicted flux, the face passed on what the correction took from
      // the cell's storage: a step ending unconverged lost that water.
      const float a = nb > ncells ? acoef(back[k], nb) : acoef_i[k];
      flux_i[k] = flux_i[k] - a * (pp(nb) - pp(i));
      flux(back[k], nb) = -flux_i[k];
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

// Step 6: relaxed pressure, damped correction, depth (at least mindep). A
// wet cell keeps what its correction adds below p's last digit in prem.
void pressure_and_depth() {
  using GRID_DATA::zb;
  const int ncells = GRID_DATA::ncells;
#pragma omp for schedule(static)
  for (int i = 1; i <= GRID_DATA::ncellsd; ++i) {
    if (i <= ncells && iwet(i) == 1) {
      const double level = static_cast<double>(p(i)) + static_cast<double>(pres_relax * pp(i)) + prem(i);
      p(i) = static_cast<float>(level);
      prem(i) = static_cast<float>(level - static_cast<double>(p(i)));
    } else {
      p(i) = p(i) + pres_relax * pp(i);
    }
    pp(i) = pcorr_fac * pp(i);
    h(i) = std::max(mindep, p(i) * gravinv - zb(i));
  }
}

// Step 6 for the ghosts of the cross-shore strings where the water leaves:
// the ghost keeps its own level, moved by its cell's correction, and what
// that adds below p's last digit in prem, as a wet cell does; its
// correction is then spent, so that step 6 leaves its p as it stands (step
// 7 gives it back its cell's damped correction).
// Added to a float p alone, 100 m below the datum (p's last digit 6e-5
// m^2/s^2) the corrections rounded away at every outer iteration, more of
// them the shorter the step.
void cross_shore_ghost_levels() {
  using BND_DATA::cs_bnd;
  for_each_string_cell(cs_bnd, BND_DATA::n_cs_bnd, [](int c, int f, int g) {
    if (flux(f, c) <= 0.0f) return;
    const double level = static_cast<double>(p(g)) + static_cast<double>(pres_relax * pp(g)) + prem(g);
    p(g) = static_cast<float>(level);
    prem(g) = static_cast<float>(level - static_cast<double>(p(g)));
    pp(g) = 0.0f;
  });
}

// Clears the correction's gradient, ghosts included, so that the gradient
// reconstruction reads no earlier correction.
void gradient_from_zero() {
  const int n = dppx.ubound();
#pragma omp parallel for schedule(static) if (qel::flow::in_parallel(GRID_DATA::ncells))
  for (int i = 1; i <= n; ++i) {
    dppx(i) = 0.0f;
    dppy(i) = 0.0f;
  }
}

}  // namespace

void PVFC() {
  using BND_DATA::cs_bnd;
  using BND_DATA::flux_bnd;
  // The cross-shore faces' fluxes this correction balanced, ties included.
  BND_CROSS_SHORE_SOLVED_FLUX();
  // 1. Closed sides, flux and cross-shore boundaries: the ghost takes its
  // inner cell's correction, so the gradient sees no step there.
  for_each_wall([](int c, int g) { pp(g) = pp(c); });
  for_each_string_cell(flux_bnd, BND_DATA::n_flux_bnd, [](int c, int, int g) { pp(g) = pp(c); });
  for_each_string_cell(cs_bnd, BND_DATA::n_cs_bnd, [](int c, int, int g) { pp(g) = pp(c); });

  // The culverts' flows as this correction passes them, before the flows
  // are recomputed from the new levels: the salt and sediment go with them.
  STRUCT_PASSED_FLOW();

  // 2. Gradient of the correction. Where the reconstruction must not lag on
  // the last iteration's correction (a mesh whose skewness terms were
  // limited), it starts from zero.
  if (!pp_grad_lag) gradient_from_zero();
  DER_GRAD_EVAL(DER_LIB::der_op_wet, DER_LIB::ilimiter, pp, dppx, dppy);

  const bool skew = skew_corr;
#pragma omp parallel if (qel::flow::in_parallel(GRID_DATA::ncells))
  {
    correct_velocities_and_fluxes();
    if (skew) skewness_parts();
#pragma omp single
    cross_shore_ghost_levels();
    pressure_and_depth();
  }

  // 7. The ghosts take their inner cell's pressure: closed sides, flux
  // boundaries (with the depth of that level over the ghost's bed), and
  // cross-shore boundaries where the water does not leave (at an outflow
  // face the ghost keeps the level its boundary gives it). A cross-shore
  // ghost takes its cell's remainder below p's last digit with its p: the
  // face's remainder is the mean of the two, and half the cell's was a step
  // no level made.
  for_each_wall([](int c, int g) { p(g) = p(c); });
  for_each_string_cell(flux_bnd, BND_DATA::n_flux_bnd, [](int c, int, int g) {
    p(g) = p(c);
    h(g) = ghost_depth(c, g);
  });
  for_each_string_cell(cs_bnd, BND_DATA::n_cs_bnd, [](int c, int f, int g) {
    if (flux(f, c) > 0.0f) {
      pp(g) = pp(c);
      return;
    }
    p(g) = p(c);
    prem(g) = prem(c);
    h(g) = ghost_depth(c, g);
  });
}
