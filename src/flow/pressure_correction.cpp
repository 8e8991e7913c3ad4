// pressure_correction.cpp - COEFSOURCESINK_PP, the pressure-correction
// equation of the SIMPLEC kind.
//
// After the momentum solves, a correction pp of the pressure changes the
// velocity of a wet cell by -h dpcoef/(1 - dpratio) grad pp (SIMPLEC: the
// neighbours' corrections are taken to move with the cell's own) and the
// flux through a face by -acoef (pp_N - pp_P). Putting these into the
// continuity equation of each cell,
//   A (p + pp - p1)/(9.81 dt) + sum_faces (flux - acoef (pp_N - pp_P)) = 0,
// gives a symmetric system for pp whose source is minus the mass imbalance
// of the current level and fluxes.
#include <algorithm>
#include <cmath>

#include "FLOW_DATA.h"
#include "GRID_DATA.h"
#include "INTERP_LIB.h"
#include "boundary/boundary.h"
#include "flow/pressure_correction.h"
#include "flow/momentum.h"
#include "flow/skew_terms.h"
#include "flow/flow_parallel.h"
#include "flow/flow_step.h"
#include "flow/old_level.h"
#include "flow/step_faces.h"

namespace {

using namespace FLOW_DATA;

constexpr float diagonal_min = 1e-6f;     // floor of the momentum diagonal
constexpr float denominator_min = 1e-6f;  // floor of 1 - dpratio
constexpr float skew_weight = 0.2f;       // weight of the explicit skewness source

// Skewness terms per face and cell: sized with the grid, reused by every call.
qel::Array2<float> skew_work;
// The residual the solves of close_last_correction report (the iteration's
// own, resp, stays the one its first solve found).
qel::Array1<float> closing_res;

// Step 1: SIMPLEC coefficients and pseudo-velocities from the momentum
// system (acoef, sp) as it was solved, without its under-relaxation and
// without the Newton part of its bed friction.
void simplec_coefficients(float alpha) {
  using GRID_DATA::ncface;
#pragma omp for schedule(static)
  for (int i = 1; i <= GRID_DATA::ncells; ++i) {
    float S = 0.0f;
    const int nf = ncface(i);
    const float* acoef_i = nf > 0 ? &acoef(1, i) : nullptr;
    for (int k = 0; k < nf; ++k) S += acoef_i[k];
    // The lagged friction's diagonal: the Newton part of the bed friction
    // (momentum.h) speeds the velocities' iterations and moves no flux.
    const float newton = static_cast<float>(iwet(i)) * qel::flow::friction_linearisation(i);
    const float aP = std::max(S - sp(i) - newton, diagonal_min);
    const float d = static_cast<float>(iwet(i)) * alpha / aP;
    dpcoef(i) = GRID_DATA::areap(i) * d;
    dpratio(i) = S * d;
    const float wet = static_cast<float>(iwet(i));
    uhat(i) = wet * (u(i) + dpcoef(i) * h(i) * qel::flow::driving_gradient_x(i));
    vhat(i) = wet * (v(i) + dpcoef(i) * h(i) * qel::flow::driving_gradient_y(i));
  }
}

// Step 2: the face coefficients hf^2 ds dpcoef/(1 - dpratio)/dn, with
// dpcoef and dpratio interpolated to interior faces; 0 where a side is dry.
// Written on both sides by the owner. Step 3 without skewness, when
// `fluxes`: the plain face fluxes (FLOW_IMP_FLUX_NOSKEW's values) in the
// same pass, which read the same face columns and the same interpolated
// dpcoef. Without a closing barrier: the end of the region completes it.
// The cell's face columns are read through plain pointers (a column is
// contiguous), not the two-index form per entry.
constexpr double plain_grid_reach = 0.75;  // of the drying depth below the bed (within_its_water)

template <bool fluxes>
void face_coefficients() {
  using namespace GRID_DATA;
  using INTERP_LIB::fintp;
  const int ncells_ = ncells;
#pragma omp for schedule(static) nowait
  for (int i = 1; i <= ncells_; ++i) {
    const int nown = nface_own(i);
    if (nown == 0) continue;
    const int* own = &face_own(1, i);
    const int* nbr = &cell2cell(1, i);
    const int* back = &face_back(1, i);
    const float* hk_i = &hk(1, i);
    const float* ds_i = &ds(1, i);
    const float* dn_i = &dn(1, i);
    const float* K_i = &fintp(1, i);
    const float* nx_i = &fnx(1, i);
    const float* ny_i = &fny(1, i);
    float* acoef_i = &acoef(1, i);
    float* flux_i = &flux(1, i);
    for (int m = 0; m < nown; ++m) {
      const int k = own[m] - 1;  // from 0
      const int nb = nbr[k];
      const bool ghost = nb > ncells_;
      const float hf = hk_i[k];
      const float K = K_i[k];
      // dpcoef at the face (the owner's toward a ghost).
      const float d = ghost ? dpcoef(i) : K * dpcoef(nb) + (1.0f - K) * dpcoef(i);
      float F = 0.0f;
      if constexpr (fluxes) F = qel::flow::plain_face_flux(i, nb, ghost, K, nx_i[k], ny_i[k], dn_i[k], ds_i[k], hf, d);
      // A fall or a depth contrast: its own flux and conductance.
      float conductance = 0.0f;
      const bool step = !ghost && qel::flow::step_face(i, nb, K, nx_i[k], ny_i[k], dn_i[k], ds_i[k], hf, d,
                                                      qel::flow::level_step(i, nb) / dn_i[k], flux1(k + 1, i),
                                                      qel::flow::older_flux(k + 1, i), F, F, conductance);
      float a = 0.0f;
      if (iwet(i) * iwet(nb) != 0) {
        if (ghost) {
          a = dpcoef(i) * hf * hf * ds_i[k] / std::max(1.0f - dpratio(i), denominator_min) / dn_i[k];
        } else {
          const float num = step ? conductance * ds_i[k] : hf * hf * ds_i[k] * d;
          const float den = std::max(1.0f - K * dpratio(nb) - (1.0f - K) * dpratio(i), denominator_min);
          a = num / den / dn_i[k];
        }
      }
      acoef_i[k] = a;
      acoef(back[k], nb) = a;
      if constexpr (fluxes) {
        // Within the water the cell it leaves holds, as on a mesh: a wind
        // along the flats pushed water out of a cell standing below its bed
        // into its higher neighbour (a closed bay under a storm, cells held
        // wet by that neighbour sank 50 to 75 mm below their beds, some 200
        // m^3 each lent to the bay). Stopped at three quarters of the
        // drying depth below the bed: the plain pass's conductances do not
        // see the limit, and over half of it the outer iterations swung a
        // cell about the ramp, its level 4 and 12 mm below its bed by turns
        // and 1 m^3/s left in its row, retaking a fifth more of the storm's
        // steps.
        const float wet = static_cast<float>(iwet(i) * iwet(nb));
        flux_i[k] = wet * qel::flow::within_its_water(i, nb, F, plain_grid_reach);
        flux(back[k], nb) = -flux_i[k];
      }
    }
  }
}

// Step 4: continuity. The sink is the storage factor -A/(9.81 dt), under
// the three-level scheme times the weight tcoef1 of the new level, the same
// weight the storage of the imbalance carries: a correction pp changes the
// storage the residual sees by tcoef1 A pp/(9.81 dt), and a sink without the
// weight would undo only 1/tcoef1 of the imbalance per outer iteration. The
// source is the imbalance of storage and outflow at the current level. The
// storage is formed from the change of the level since the old levels (and
// of the remainders below the levels' last digits), not as the difference
// of two large products: far from the datum that difference would lose the
// change. A two-level step of a three-level run starts from the sum the
// time term kept (old_level.h). The imbalance is summed in double and
// rounded once: summed in single precision, a cell's outflow through faces
// passing some m^3/s each rounded by their last digits, which the correction
// then made good as water (under a storm over a closed bay a few 1e-4 m^3 a
// step, to 1e-5 % of what the run moved in a day).
void continuity() {
  using namespace qel::flow;
  const bool two_level = tscheme == 1;
#pragma omp for schedule(static)
  for (int i = 1; i <= GRID_DATA::ncells; ++i) {
    double out = 0.0;
    const int nf = GRID_DATA::ncface(i);
    const float* flux_i = nf > 0 ? &flux(1, i) : nullptr;
    for (int k = 0; k < nf; ++k) out += flux_i[k];
    sp(i) = two_level ? spp0(i) : tcoef1 * spp0(i);
    su(i) = static_cast<float>(double(stored_pressure_change(i)) * spp0(i) - out);
  }
}

// Step 5: the explicit skewness source of joint and polygon cells: the face
// coefficient times the difference of the last correction carried from the
// two centres to the face's offset points, weighted 0.2. Faces toward
// active cells only, as the flux correction takes them (PVFC): the flux
// through a face toward a ghost carries no skewness part, and a term booked
// in the boundary cell's source with none passed on by its face left the
// water it stood for out of the balance (on a mesh of triangles at a sea
// level string, 1e-3 % of the water a tide moved in three hours).
void skewness_source() {
  using namespace GRID_DATA;
#pragma omp for schedule(static)
  for (int l = 1; l <= ncelljoint; ++l) {
    const int c = idcelljoint(l);
    for (int k = 1; k <= ncface(c); ++k) skew_work(k, c) = 0.0f;
  }
#pragma omp for schedule(static)
  for (int i = 1; i <= ncellpoly; ++i)
    for (int k = 1; k <= ncface(i); ++k) skew_work(k, i) = 0.0f;

  qel::flow::for_each_skew_face(true, [](int k, int i, float t) {
    skew_work(k, i) = t;
    skew_work(GRID_DATA::face_back(k, i), GRID_DATA::cell2cell(k, i)) = -t;
  });

#pragma omp for schedule(static)
  for (int l = 1; l <= ncelljoint; ++l) {
    const int c = idcelljoint(l);
    float s = 0.0f;
    for (int k = 1; k <= ncface(c); ++k) s += skew_work(k, c);
    su(c) = su(c) + skew_weight * s;
  }
#pragma omp for schedule(static)
  for (int i = 1; i <= ncellpoly; ++i) {
    float s = 0.0f;
    for (int k = 1; k <= ncface(i); ++k) s += skew_work(k, i);
    su(i) = su(i) + skew_weight * s;
  }
}

}  // namespace

void qel::flow::size_pressure_correction_scratch() {
  if (skew_work.size(1) != GRID_DATA::nmaxfaces || skew_work.size(2) != GRID_DATA::ncellsd)
    skew_work.allocate(GRID_DATA::nmaxfaces, GRID_DATA::ncellsd);
  if (closing_res.size() != GRID_DATA::ncellsd) closing_res.allocate(GRID_DATA::ncellsd);
}

double qel::flow::water_the_correction_leaves(double* apart_sum) {
  using namespace GRID_DATA;
  double left = 0.0, apart = 0.0;
  for (int i = 1; i <= ncells; ++i) {
    if (iwet(i) == 0) continue;
    double row = su(i);
    float diagonal = -sp(i);
    for (int k = 1; k <= ncface(i); ++k) {
      diagonal += acoef(k, i);
      row += double(acoef(k, i)) * pp(cell2cell(k, i));
    }
    row -= double(diagonal / relax(1)) * pp(i);
    left += row;
    apart += std::fabs(row);
  }
  if (apart_sum != nullptr) *apart_sum = apart * dt;
  return left * dt;
}

double qel::flow::water_the_wet_cells_hold() {
  using namespace GRID_DATA;
  double held = 0.0;
  for (int i = 1; i <= ncells; ++i)
    if (iwet(i) != 0) held += double(areap(i)) * h(i);
  return held;
}

void qel::flow::close_last_correction() {
  size_pressure_correction_scratch();  // sized at set-up: nothing allocated here in a run
  const float entry = resnorm(1);
  const int count = niter(1);
  const double held = water_the_wet_cells_hold();
  const double sum_to = closing_share * held, rows_to = closing_spread_share * held;
  double rows = 0.0;
  double left = water_the_correction_leaves(&rows);
  // The solves go on in short runs of the solver, each followed by a look at
  // the water: the mode they close (the level of the whole water body) falls
  // by a small factor an iteration, so a run of the solver's whole count
  // mostly stirs round-off once the water is within its bound.
  for (int spent = 0; spent < closing_passes * count && (std::fabs(left) > sum_to || rows > rows_to);) {
    niter(1) = std::min(closing_chunk, closing_passes * count - spent);
    spent += niter(1);
    flow_solve(acoef, su, sp, closing_res, pp, 1);
    niter(1) = count;
    if (flow_status == 0) break;
    double now_rows = 0.0;
    const double now = water_the_correction_leaves(&now_rows);
    const bool falls = std::fabs(now) < 0.5 * std::fabs(left) || now_rows < 0.5 * rows;
    left = now;
    rows = now_rows;
    if (!falls) break;  // at the round-off of its sums
  }
  resnorm(1) = entry;
}

void COEFSOURCESINK_PP() {
  const float alpha = relax(2);
  const bool skew = skew_corr;
  if (skew) qel::flow::size_pressure_correction_scratch();

  // The plain face fluxes read only the SIMPLEC coefficients, as the face
  // coefficients do: both in one pass of the first region. The skewed
  // fluxes open regions of their own (the gradients they carry). The
  // boundary faces and structures are serial, between the regions.
#pragma omp parallel if (qel::flow::in_parallel(GRID_DATA::ncells))
  {
    simplec_coefficients(alpha);
    if (skew) {
      face_coefficients<false>();
    } else {
      face_coefficients<true>();
    }
  }
  if (skew) FLOW_IMP_FLUX_SKEW();
  BND_FACE_FLUX();

#pragma omp parallel if (qel::flow::in_parallel(GRID_DATA::ncells))
  {
    continuity();
    if (skew) skewness_source();
  }
}
