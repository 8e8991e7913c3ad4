// prepare_flow.cpp - PREPARE_FLOW: from the flow settings read on the cards
// to the state the first flow step needs.
//
// In order: the water properties (density by the equation of state chosen,
// or, when the density is given, the salinity that gives it; the kinematic
// viscosity), the ramp and the clock, the temporal scheme, the flow arrays,
// the drying depths, the first wet/dry pass and the previous time levels, the
// Coriolis parameter per cell, the turbulence length scales and fall-backs,
// the solver that suits the grid with its iteration counts, the thread count
// and the skewness correction.
#include <algorithm>
#include <array>
#include <cmath>

#include "FLOW_DATA.h"
#include "flow/old_level.h"
#include "GRID_DATA.h"
#include "SOLVER_DATA.h"
#include "base/math_lib.h"
#include "base/messages.h"
#include "base/platform.h"
#include "base/strings.h"
#include "base/text_format.h"
#include "base/time_lib.h"
#include "base/water_props.h"
#include "flow/flow.h"
#include "flow/pressure_correction.h"
#include "numerics/defcor.h"
#include "grid/cell_maps.h"
#include "grid/read_latitudes.h"

namespace {

using namespace FLOW_DATA;

// A given density below that of fresh water at the water's temperature (or
// one typed in t/m^3) has no salinity: the run would carry a salinity of NaN
// into the viscosity and every density-driven term.
[[noreturn]] void density_without_salinity() {
  using qel::text::short_real;
  DIAG_ERROR("Invalid value for card: WATER_DENSITY", "  Value: " + short_real(rho_water) + " kg/m^3",
             "  Fresh water at " + short_real(temp_water) + " C: " +
                 short_real(WATER_DENSITY_EOS80_FN(temp_water, 0.0f)) + " kg/m^3",
             "  The density is read in kg/m^3 and cannot be below that of fresh water");
}

// 1, 2. Density and kinematic viscosity.
void water_properties() {
  switch (eos_mode) {
    case 0: {
      // Density given: the salinity of that density at the water
      // temperature, by secant iteration from 25 and 35 ppt.
      std::array<float, 3> x = {25.0f, 35.0f, 0.0f};
      std::array<float, 2> r = {0.0f, 0.0f};
      float tolx = 0.001f, tolr = 0.001f;
      int maxit = 100;
      SECANT_ROOT(WATER_DENSITY_EOS80_FN, rho_water, temp_water, x, r, tolx, tolr, maxit);
      sal_water = x[2];
      if (!(sal_water >= 0.0f) || !std::isfinite(sal_water)) density_without_salinity();
      // Saltier than any open sea: most likely a typing slip, but a brine
      // lagoon is possible, so the run goes on.
      if (sal_water > 42.0f) {
        using qel::text::short_real;
        DIAG_WARNING("Value of card WATER_DENSITY implies a salinity above that of sea water",
                     "  Value: " + short_real(rho_water) + " kg/m^3",
                     "  Salinity: " + qel::text::fmt_f(sal_water, 8, 2) + " ppt");
      }
      break;
    }
    case 1: rho_water = WATER_DENSITY_ECKART(temp_water, sal_water); break;
    case 2: rho_water = WATER_DENSITY_EOS80_FN(temp_water, sal_water); break;
    case 3: rho_water = WATER_DENSITY_EOS80(temp_water, sal_water); break;
    default: break;
  }
  if (visc_mode == 2) {
    visc_kin = WATER_DYN_VISCOSITY(temp_water, sal_water) / rho_water;
  } else if (visc_mode == 1) {
    visc_kin = WATER_KIN_VISCOSITY(temp_water);
  }
}

// 3. Ramp and clock. A ramp shorter than one step is one step long; the ramp
// factor starts below 1 only when the ramp spans more than one step.
void ramp_and_clock() {
  ramp = 1.0f;
  rampdur = std::max(rampdur, dt / 3600.0f);
  nramp = static_cast<int>(rampdur * 3600.0f / dt);
  if (nramp > 1) ramp = time_ramp(timehrs, rampdur);
  timesec = tstart;
  timehrs = tstart / 3600.0f;
  ndtred = 0;
  ntime = 0;
  ndtsteps = 0;
}

// 4. The three-level scheme needs a weighting factor and the implicit scheme.
void temporal_scheme() {
  if (qel::flow::three_level_run()) {
    tscheme = 2;
    nreport = 20;
  } else {
    tscheme = 1;
    if (sol_scheme == 0) nreport = 20;
    if (sol_scheme == 1 || sol_scheme == 2) nreport = 4000;
  }
}

// 6. Meshes always treat narrow channels; without that treatment the one-
// and two-cell drying depths follow the drying depth.
void drying_depths() {
  if (GRID_DATA::ncellpoly > 0) narrow_on = true;
  if (!narrow_on) {
    drydep1 = 5.0f * drydep;
    drydep2 = 2.0f * drydep;
  }
  if (!mindep_card.empty() && mindep != drydep) {
    DIAG_WARNING("Card has no effect: " + mindep_card, "  Value: " + qel::text::short_real(mindep) + " m",
                 "  The minimum depth equals DRYING_DEPTH: " + qel::text::short_real(drydep) + " m");
  }
  mindep_card.clear();
  mindep = drydep;
}

// The averaging of the flow across a grid's columns is kept for the card
// alone: no step calls it, on any grid.
void flow_1d_card() {
  if (make_flow_1d == 0) return;
  DIAG_WARNING("Card has no effect: MAKE_FLOW_1D", "  Card on line " + std::to_string(make_flow_1d_line));
}

// 8, 9. Previous time levels and the three-level coefficients.
void previous_levels() {
  const int ncellsd = GRID_DATA::ncellsd;
  for (int i = 1; i <= ncellsd; ++i) {
    u1(i) = u(i);
    v1(i) = v(i);
    p1(i) = p(i);
    h1(i) = h(i);
  }
  if (tscheme != 2) return;
  for (int i = 1; i <= ncellsd; ++i) {
    u2(i) = u1(i);
    v2(i) = v1(i);
    p2(i) = p1(i);
    h2(i) = h1(i);
  }
  const float w = impl_weight;
  tcoef1 = 1.0f + 0.5f * w;
  tcoef2 = 1.0f + w;
  tcoef3 = 0.5f * w;
}

// 10. The mean latitude of the active cells, when a latitude dataset is named.
void average_latitude() {
  using namespace GRID_DATA;
  const std::string_view path = qel::trim_right(lat_dataset_path);
  if (path.empty() || path == "NONE") return;
  cell_lat.allocate(ncellsd);
  READ_LATITUDES();
  float sum = 0.0f;
  for (int i = 1; i <= ncells; ++i) sum += cell_lat(i);
  avg_lat = sum / static_cast<float>(ncells);
  cell_lat.deallocate();
}

// 11. Coriolis parameter per cell: constant on the f-plane; on the
// beta-plane varying with the world northing of the cell centres about its
// mean over the active cells.
void coriolis() {
  using namespace GRID_DATA;
  fcor0 = CORIOLIS_PARAM(avg_lat);
  fcor.allocate(ncellsd);
  if (coriolis_mode == 2) {
    const qel::Array1<float>& yc = GRID_WORLD_CENTRES().y;
    float sum = 0.0f;
    for (int i = 1; i <= ncells; ++i) sum += yc(i);
    const float ym = sum / static_cast<float>(ncells);
    CORIOLIS_BETA_PLANE(avg_lat, ym, yc, fcor);
    beta_cor = 0.00014544411f * std::cos(avg_lat * 0.017453292f) / 6371000.0f;
  } else {
    fcor.fill(fcor0);
  }
}

// 12, 13. Turbulence length scales; a horizontal-shear model without its
// coefficient falls back to the parabolic model, and without any mixing the
// schemes that weight diffusion against advection fall back to upwind.
void turbulence() {
  visc_hlen2 = visc_chor * visc_chor * GRID_DATA::areaavg;
  visc_hlen4 = visc_hlen2 * visc_hlen2;
  if (turb_model >= 3 && visc_chor < 1e-6f) turb_model = 2;
  if (visc_const < 1e-6f && turb_model == 0 && adv_scheme >= 2 && adv_scheme <= 4) adv_scheme = 1;
}

// 14 to 16. The solver that suits the grid, and its iteration counts. A
// count given on a card is kept.
void solver_counts() {
  int& type = SOLVER_DATA::solver_type;
  // The five-point solvers need a plain Cartesian grid; SOLVE prepares the
  // arrays of the type in force when it changes here.
  if (GRID_DATA::ncelljoint > 0 && (type == 6 || type == 7)) type = 4;

  struct Counts {
    int pres, vel, sed, sal;
    int per_cells;  // maxiter = ncells / per_cells + base (0: maxiter unchanged)
    int base;
  };
  static constexpr Counts table[9] = {
      {40, 10, 10, 10, 0, 0},        // ADI
      {100, 30, 15, 15, 5000, 30},   // GAUSS-SEIDEL
      {80, 20, 15, 15, 5000, 30},    // GAUSS-SEIDEL-SOR
      {15, 5, 5, 5, 10000, 20},      // BICGSTAB
      {20, 5, 3, 3, 10000, 20},      // GMRES
      {20, 5, 3, 3, 10000, 20},      // HYBRID
      {30, 7, 5, 5, 10000, 20},      // SIP
      {30, 7, 5, 5, 10000, 20},      // ICCG
      {30, 7, 5, 5, 10000, 20},      // ICCGSTAB
  };
  if (type >= 0 && type <= 8) {
    const Counts& c = table[type];
    const int counts[6] = {0, c.pres, c.vel, c.vel, c.sed, c.sal};
    for (int e = 1; e <= 5; ++e)
      if (niter_set(e) == 0) niter(e) = counts[e];
    if (maxiter_set == 0 && c.per_cells > 0) maxiter = GRID_DATA::ncells / c.per_cells + c.base;
  }

  maxiter_set = maxiter;
  for (int e = 1; e <= 5; ++e) {
    niter_set(e) = niter(e);
    resnorm0(e) = 1e10f;
    resnorm(e) = 0.0f;
  }
  flow_status = 1;
}

// A closed basin (no open boundary, no structure to connect to) is dried
// whole by the pond pass when ponding is off. The first state lets such
// water pond; doing so here already gives the modules set up before it
// (salinity, sediment, statistics) the wet cells the run starts with.
void set_up_ponding_when_all_dry() {
  const int ncells = GRID_DATA::ncells;
  if (ponding_on || ncells <= 0) return;
  for (int i = 1; i <= ncells; ++i)
    if (iwet(i) != 0) return;
  ponding_on = true;
  FLOW_WETDRY(0);
}

}  // namespace

void PREPARE_FLOW() {
  // Without a valid step nothing below can be derived (the ramp divides by it).
  if (dt < 1e-6f) DIAG_ERROR("Invalid time step: " + qel::text::free_field(dt));

  water_properties();
  ramp_and_clock();
  temporal_scheme();
  ALLOCATE_FLOW_ARRAYS();
  // The scratch of the step's assemblies, sized here so that no step allocates.
  DEFCOR_ALLOCATE();
  qel::flow::size_pressure_correction_scratch();
  drying_depths();
  flow_1d_card();
  FLOW_WETDRY(0);
  set_up_ponding_when_all_dry();
  previous_levels();
  average_latitude();
  coriolis();
  turbulence();
  solver_counts();
  if (nthreads > 0) qel::set_thread_count(nthreads);
  // Face values need no skewness correction where every cell is simple.
  if (GRID_DATA::ncelljoint == 0 && GRID_DATA::ncellpoly == 0) skew_corr = false;
  if (sol_scheme == 0) qel::flow::limit_skewness_terms();
}
