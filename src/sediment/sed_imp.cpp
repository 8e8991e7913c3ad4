// sed_imp.cpp - the sediment transport step of a flow step.
//
// It brings the sediment state of the new time level up to date in a fixed
// order: hiding and exposure, the slope correction of the threshold,
// transport capacities, vertical mixing, the slope correction of the
// capacity, the cap, inflow at open boundaries, the switches of the step,
// adaptation, total-load correction and the mixing layer; then the outer
// iteration of the concentrations and the bed; then the bed update, the new
// depths and concentrations, the totals, the step line, the balance and the
// bed of the ghost cells. The water of a cell that dried keeps the load its
// column had, and a cell that wets starts from it (held_load.cpp).
#include <algorithm>

#include "DER_LIB.h"
#include "FLOW_DATA.h"
#include "FRIC_DATA.h"
#include "GRID_DATA.h"
#include "SED_DATA.h"
#include "STEER_DATA.h"
#include "base/platform.h"
#include "flow/old_level.h"
#include "flow/q3d.h"
#include "grid/face_interp.h"
#include "numerics/der_grad.h"
#include "sediment/bed_composition.h"
#include "sediment/bed_evolution.h"
#include "sediment/sediment.h"
#include "sediment/sediment_iteration.h"
#include "sediment/sediment_parallel.h"
#include "sediment/sediment_step.h"
#include "sediment/wave_transport.h"

using namespace SED_DATA;

void TRANSPORT_CAPACITY() {
  switch (cap_form) {
    case 1: SEDCAPAC_LUNDVRAX(); break;
    case 2: SEDCAPAC_VANRIJN(); break;
    case 3: SEDCAPAC_WATANABE(); break;
    case 4: SEDCAPAC_SOULSBY(); break;
    case 5: SEDIMENT_CAPACITY_WU(); break;
    default: break;
  }
}

namespace {

// Vertical mixing of the sediment from the eddy viscosity of the quasi-3D
// model over the Schmidt number, on the calling thread. With the quasi-3D
// coefficients at their defaults this is 0, and the exponential profile's
// lookups then floor the mixing (the Peclet number sits at the table's edge).
void vertical_mixing() {
  for (int i = 1; i <= GRID_DATA::ncells; ++i) {
    float sx = 0.0f, sy = 0.0f, us = 0.0f;
    WAVE_TRANSPORT_VEL(i, sx, sy, us);
    const float e = Q3D_VERT_EDDYVIS(FLOW_DATA::h(i), FRIC_DATA::taub(i), us);
    for (int k = 1; k <= nsed; ++k) sed_mix(i, k) = e / schmidt;
  }
}

// Every capacity within 0..200 kg/m^3 (a slope correction can make one negative).
void cap_capacity() {
  for (int k = 1; k <= nsed; ++k)
    for (int i = 1; i <= GRID_DATA::ncellsd; ++i) {
      if (CtstarP(i, k) > 200.0f) CtstarP(i, k) = 200.0f;
      if (CtstarP(i, k) < 0.0f) CtstarP(i, k) = 0.0f;
    }
}

// The capacities of the step's flow, their mixing and slope corrections.
void capacities() {
  HIDING_EXPOSURE();
  if (bedslope_form == 1) BEDSLOPECOR_DEY();
  TRANSPORT_CAPACITY();
  if (cap_form != 1) vertical_mixing();
  if (bedslope_form == 2) BEDSLOPECOR_BAILARD();
  cap_capacity();
}

void total_load_correction() {
  if (conc_profile == 1) BTKLOGEXP();
  if (conc_profile == 2) BTKLOGROUSE();
}

// The concentration that keeps the load of a column whose stored depth the
// bed's move takes from `before` to `after` m: the concentration c times
// the ratio of the depths, in double with one rounding of the product (a
// ratio rounded to single first moved every cell of the same move the same
// way, a bias of the load that grew step by step). A column whose depth
// passes through its bed holds its load as load_per_depth reads it on
// either side.
float kept_concentration(double before, double after, float c, float bt) {
  if ((before > 0.0) == (after > 0.0)) return static_cast<float>(c * (before / after));
  const double load = before * load_per_depth_double(before, c, bt);
  return static_cast<float>(after > 0.0 ? load * bt / after : load / after);
}

// The new bed, its slopes and face values, the new depth under the same
// water level; the concentrations keep the suspended mass of each wet
// column. The mass is the load at the depth continuity stores
// (flow/old_level.h), which the next step's time term reads under the moved
// bed: the concentration takes the ratio of that depth before and after the
// move. Every wet column keeps it, a shallow one too: a shore column less
// than twice the drying depth deep kept its concentration instead, and its
// load went with the water the bed displaced (a storm shore made or lost
// some 5e-4 m^3 of grains a step as it settled). Under three levels the next
// step also reads the old level's load under the moved bed (as its older
// level), and that level's concentrations are rescaled alike.
void update_bed() {
  APPLY_BED_CHANGE();
  if (aval_on) AVALANCHE();
  DER_GRAD_EVAL(DER_LIB::der_op_wet, 0, GRID_DATA::zb, GRID_DATA::dzbx, GRID_DATA::dzby);
  INTERP_SCAL_CELL2FACE(GRID_DATA::zb, 0, GRID_DATA::zbk, GRID_DATA::dzbx, GRID_DATA::dzby);
  using FLOW_DATA::h;
  const int n = GRID_DATA::ncells;
  const float wet_depth = 2.0f * FLOW_DATA::drydep;
  const bool older = FLOW_DATA::impl_weight > 1.0e-4f && ctk2.allocated() && ctk2.size() > 0;
#pragma omp parallel for schedule(static) if (qel::sediment::team(n))
  for (int i = 1; i <= n; ++i) {
    const float h0 = h(i);
    h(i) = std::max(FLOW_DATA::p(i) * 0.101936795f - GRID_DATA::zb(i), FLOW_DATA::drydep);
    if (FLOW_DATA::iwet(i) != 1) {  // no column the equations carry: a dry cell's value is its neighbours'
      if (!(h(i) > wet_depth && h0 > wet_depth)) continue;
      for (int k = 1; k <= nsed; ++k) Ctk(i, k) *= h0 / h(i);
      continue;
    }
    const double moved = double(GRID_DATA::zb(i)) - zb1(i);
    const double after = qel::flow::stored_depth(i);
    if (after == 0.0) continue;  // no column to hold it
    for (int k = 1; k <= nsed; ++k) Ctk(i, k) = kept_concentration(after + moved, after, Ctk(i, k), btk(i, k));
    if (!older || FLOW_DATA::iwet1(i) != 1) continue;
    const double old_after = qel::flow::stored_old_depth(i);
    if (old_after == 0.0) continue;
    for (int k = 1; k <= nsed; ++k)
      Ctk1(i, k) = kept_concentration(old_after + moved, old_after, Ctk1(i, k), btk1(i, k));
  }
}

void no_bed_change() {
  const int n = GRID_DATA::ncells;
#pragma omp parallel if (qel::sediment::team(n))
  {
#pragma omp for schedule(static)
    for (int i = 1; i <= n; ++i) dzb(i) = 0.0f;
    if (nsed >= 2) {
#pragma omp for schedule(static)
      for (int i = 1; i <= n; ++i)
        for (int k = 1; k <= nsed; ++k) dzbk(i, k) = 0.0f;
    }
  }
}

}  // namespace

// The written concentration of the start state. The transport carries the
// total-load concentration Ctk of each class, the load of a column being
// h Ctk / btk: the depth-mean concentration is Ctk / btk, and what every
// output writes is the depth-mean concentration times the total-load factor
// btk that the flow gives at that time. A start state read from a file
// holds Ctk at the factor of the set-up (the card's constant, 0.3 by
// default); the first step forms the flow's factor (in still water, where
// the bed load does not move, the suspended profile's alone) and keeps the
// load, so that its Ctk is the one read times the flow's factor over the
// set-up's. The start is written alike: the factors the flow gives at the
// start are formed as a step forms them, the load read is written at them,
// and every field of the restart block is put back, so that the steps run
// as they did. The reader keeps the file's meaning: what it reads is Ctk at
// the set-up's factor, not what an output at the same time writes.
void SED_START_TOTAL() {
  const int n = GRID_DATA::ncells;
  qel::Array2<float> start_factor(n, nsed);
  for (int k = 1; k <= nsed; ++k)
    for (int i = 1; i <= n; ++i) start_factor(i, k) = btk(i, k);
  SedimentStateCopy kept;
  SED_KEEP_STATE(kept);
  capacities();
  ADAPTCOEF();
  total_load_correction();
  qel::Array2<float> flow_factor(n, nsed);
  for (int k = 1; k <= nsed; ++k)
    for (int i = 1; i <= n; ++i) flow_factor(i, k) = btk(i, k);
  SED_RESTORE_STATE(kept);
  for (int i = 1; i <= n; ++i) {
    float ct = 0.0f;
    for (int k = 1; k <= nsed; ++k) ct += Ctk(i, k) / start_factor(i, k) * flow_factor(i, k);
    Ct(i) = ct;
  }
}

void SED_IMP() {
  // The flow step's status is its own: the class solves must not replace a
  // request it left for the next step.
  const int flow_status = FLOW_DATA::flow_status;
  if (STEER_DATA::run_mode == 5) CONST_WAVE_FIELDS();
  SED_HELD_UPDATE();

  capacities();
  SET_SEDIMENT_INFLOW();

  const float now = FLOW_DATA::timehrs;
  morph_on = morph_start <= now && morph_fac >= 1.0e-6f;
  const bool grading = bedcomp_on && bedcomp_start <= now;

  ADAPTCOEF();
  total_load_correction();
  if (nsed >= 2) MIXING_LAYER();

  qel::console_write_line(sed_iteration_header());
  const int iter = SED_OUTER_ITERATION();
  FLOW_DATA::resnorm(4) = Ctk_res;
  if (!single_size && grading) BEDGRAD();
  SED_ITERATION_SUMMARY(iter);
  REPORT_SEDIMENT_INFLOW();
  if (sed_balance_on && morph_on) SEDIMENT_BALANCE_START();
  SED_KEEP_EXCHANGE();
  if (!single_size) {
    SEDPERCENTILE(50, d50);
    SEDPERCENTILE(90, d90);
  }

  if (morph_on) {
    update_bed();
  } else {
    no_bed_change();
  }

  SED_TOTAL();
  SED_STEP_STAT();
  if (sed_balance_on && morph_on) SEDIMENT_BALANCE();
  COPY_SEDIMENT_AT_BOUNDARY();
  FLOW_DATA::flow_status = flow_status;
}
