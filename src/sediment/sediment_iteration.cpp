// sediment_iteration.cpp - the outer iteration of the sediment step.
//
// Each iteration solves the transport equation of every size class in class
// order and then the bed change, which feeds back into the next iteration
// through the mixing-layer fractions and the hard-bottom limit of the
// capacity. It stops when the largest class residual (and with several
// classes the change of the fractions) has settled, or after sed_maxiter
// iterations; several classes then close the step's bed change on the
// exchanges the class loads hold (BEDCHANGESORT_CLOSE), and a step whose
// class rows ended far above their tolerance (at the cap, or with a
// residual that stopped falling) on what its final loads took, so that the
// step conserves sediment however the iteration ended; those steps are
// counted for the end of the run. Beneath a column holding a deficit and
// on a grid with a face the skewness correction moves, the bed takes what
// the final loads took in every step (bed_takes_load). A class is solved
// through a contiguous copy of its column.
#include <algorithm>
#include <cmath>
#include <string>
#include <vector>

#include "DER_LIB.h"
#include "FLOW_DATA.h"
#include "GRID_DATA.h"
#include "SED_DATA.h"
#include "base/messages.h"
#include "base/platform.h"
#include "base/text_format.h"
#include "flow/flow_step.h"
#include "flow/old_level.h"
#include "numerics/defcor.h"
#include "numerics/defcor_grad.h"
#include "numerics/der_grad.h"
#include "numerics/limiters.h"
#include "output/debug_output.h"
#include "sediment/bed_evolution.h"
#include "sediment/sediment_iteration.h"
#include "sediment/sediment_parallel.h"
#include "sediment/sediment_step.h"
#include "solver/factor_reuse.h"
#include "solver/solve.h"
#include "structures/structures.h"

using namespace SED_DATA;

namespace {

// The class being solved and its gradients, as whole arrays; kept between steps.
qel::Array1<float> conc, conc_x, conc_y;

// A class residual this many times its tolerance, or more, ends a step
// unsettled: the rows of steps that converge end below their tolerance or
// within a few times it, at the round-off of their concentrations.
constexpr float far_above_tolerance = 100.0f;

// The closure of an unsettled step: per wet cell and class, what its final
// load took from the bed (kg/m^2/s); `closed` while the step's bed change
// is closed on it.
qel::Array2<float> taken;
bool closed = false;
// The step's own capacities and equilibrium loads of a class, kept while
// the exchange its loads took is formed (exchange_taken).
qel::Array1<float> cap_kept, eq_kept;

// A wet column whose water is a deficit the flow keeps: it ends the step at
// or below its bed, or starts it below (a cell drained past its bed at the
// step before). Such a column holds no water to carry a load: its time term
// weighs its concentration by its depth, nothing or less, so that the load
// its faces bring drives its concentration away from theirs, not towards
// it. Left in the solve, the row diverged at short steps (where the deficit
// over the step outweighs the faces and the bed's exchange), and the bed
// change closed on what those loads took moved a storm shore's cells by 0.1
// to 1.5 m within minutes; at a deficit that refilled, the solve stalled.
// While the class solves run such a row holds its concentration (its
// neighbours' rows read it); the bed beneath takes what its column's load
// balance leaves at that concentration, what its faces brought beyond it
// and what its deficit gave up (close_on_loads_taken).
bool holds_deficit(int i) {
  return FLOW_DATA::iwet(i) == 1 && (qel::flow::stored_depth(i) <= 0.0 || qel::flow::stored_old_depth(i) < 0.0);
}

// The columns holding a deficit, listed once per step.
std::vector<int> deficit_cells;

// The cells with a face whose value the skewness correction moves (an
// offset along the face on either side), found once; `skewed_faces` when
// there is any.
qel::Array1<int> skewed_cell;
bool skewed_faces = false;

// A cell wets in the step (its bed takes what its load took).
bool cells_wetting = false;

void list_deficit_cells() {
  deficit_cells.clear();
  cells_wetting = false;
  for (int i = 1; i <= GRID_DATA::ncells; ++i) {
    if (holds_deficit(i)) deficit_cells.push_back(i);
    cells_wetting = cells_wetting || qel::flow::newly_wet(i);
  }
}

void hold_deficit_rows() {
  for (const int i : deficit_cells) {
    for (int j = 1; j <= GRID_DATA::ncface(i); ++j) FLOW_DATA::acoef(j, i) = 0.0f;
    FLOW_DATA::sp(i) = -1.0f;
    FLOW_DATA::su(i) = 0.0f;
  }
}

void prepare_columns() {
  const int ncd = GRID_DATA::ncellsd;
  if (conc.allocated() && conc.size() == ncd && taken.size() == static_cast<size_t>(ncd) * nsed) return;
  for (auto* a : {&conc, &conc_x, &conc_y, &cap_kept, &eq_kept}) a->allocate(ncd);
  skewed_cell.allocate(ncd);
  skewed_cell.fill(0);
  skewed_faces = false;
  if (FLOW_DATA::skew_corr)
    for (int i = 1; i <= GRID_DATA::ncells; ++i)
      for (int k = 1; k <= GRID_DATA::ncface(i); ++k) {
        const float tol = 1.0e-3f * GRID_DATA::ds(k, i);
        const int nb = GRID_DATA::cell2cell(k, i), kb = GRID_DATA::face_back(k, i);
        if (std::fabs(GRID_DATA::rpx(k, i)) > tol || std::fabs(GRID_DATA::rpy(k, i)) > tol) skewed_cell(i) = 1;
        if (nb >= 1 && nb <= GRID_DATA::ncells && kb >= 1 &&
            (std::fabs(GRID_DATA::rpx(kb, nb)) > tol || std::fabs(GRID_DATA::rpy(kb, nb)) > tol))
          skewed_cell(i) = 1;
        skewed_faces = skewed_faces || skewed_cell(i) == 1;
      }
  taken.allocate(ncd, nsed);
  deficit_cells.reserve(static_cast<size_t>(GRID_DATA::ncells));
}

void load_class(int k) {
  for (int i = 1; i <= GRID_DATA::ncellsd; ++i) {
    conc(i) = Ctk(i, k);
    conc_x(i) = dCtkx(i, k);
    conc_y(i) = dCtky(i, k);
  }
}

void store_class(int k) {
  for (int i = 1; i <= GRID_DATA::ncellsd; ++i) {
    Ctk(i, k) = conc(i);
    dCtkx(i, k) = conc_x(i);
    dCtky(i, k) = conc_y(i);
  }
}

// Deferred correction of the higher-order advection schemes into su, with
// the gradients of the latest solve of the class.
void deferred_correction() {
  const int scheme = FLOW_DATA::adv_scheme;
  const nvd_fn nvd = nvd_for_scheme(scheme);
  if (defcor_neighbour_forms()) {
    if (scheme == 5) DEFCORHLPA(conc, FLOW_DATA::su);
    if (nvd != nullptr) DEFCORGAMMA(nvd, conc, FLOW_DATA::su);
    return;
  }
  if (scheme == 5) {
    DEFCORHLPAGRAD(conc, conc_x, conc_y, FLOW_DATA::su);
  } else if (nvd != nullptr) {
    DEFCORGAMMAGRAD(nvd, conc, conc_x, conc_y, FLOW_DATA::su);
  } else if (FLOW_DATA::skew_corr) {
    DEFCORPARAGRAD(conc_x, conc_y, FLOW_DATA::su);
  }
}

// The deferred corrections that read the class gradients; without them the
// gradients enter nothing in the iteration, and are taken once from the
// step's final concentrations (the same values as after the last solve).
bool gradients_in_iteration() {
  const int scheme = FLOW_DATA::adv_scheme;
  return !defcor_neighbour_forms() && (scheme == 5 || nvd_for_scheme(scheme) != nullptr || FLOW_DATA::skew_corr);
}

// The class gradient. On the cells whose faces the skewness correction
// moves (every cell of a mesh, the joint cells of a telescoping grid) the
// deferred corrections reconstruct face values from it; unlimited, the
// reconstruction passed the values around the cell, and the two-level
// solve gave loads below nothing beside a sharp front (a tidal inlet on a
// mesh of quads and triangles, and across a refinement joint). There the
// gradient is limited so that the reconstruction stays within the cell and
// its neighbours (Barth-Jespersen), as the salinity's is, unless the
// card's limiter already acts on such cells (BJ, BJV, LCD, LCDV). Other
// cells keep the card's.
void class_gradients() {
  const int card = DER_LIB::ilimiter;
  constexpr int barth_jespersen = 5;
  const bool bounded = card >= barth_jespersen && card <= 8;
  if (GRID_DATA::ncellpoly > 0 && !bounded) {
    DER_GRAD_EVAL(DER_LIB::der_op_all, barth_jespersen, conc, conc_x, conc_y);
    return;
  }
  DER_GRAD_EVAL(DER_LIB::der_op_all, card, conc, conc_x, conc_y);
  if (!bounded && GRID_DATA::igridtype != 2 && GRID_DATA::ncelljoint > 0) BJLIM_JOINTS(PHI_BJ, conc, conc_x, conc_y);
}

void solve_class(int k) {
  load_class(k);
  COEFFSOURCESINK_C(conv_weight_transport(FLOW_DATA::adv_scheme), k);
  // The dry-cell values the assembly set are part of the start of the solve.
  for (int i = 1; i <= GRID_DATA::ncellsd; ++i) conc(i) = Ctk(i, k);
  deferred_correction();
  SED_BOUND(k);
  for (int i = 1; i <= GRID_DATA::ncellsd; ++i) conc(i) = Ctk(i, k);
  hold_deficit_rows();
  if (FLOW_DATA::debug_mode) NAN_REPORT(4);
  qel::solver::sediment_class = k;  // each class keeps factors of its own
  SOLVE_INCREMENT(FLOW_DATA::acoef, FLOW_DATA::su, FLOW_DATA::sp, sed_res, conc, 4);
  // A failed solve (NaN or Inf included): SOLVE has named the cell.
  if (FLOW_DATA::flow_status == 0) {
    DEBUG_OUTPUT();
    qel::stop_run(1);
  }
  Ctk_res = std::max(Ctk_res, FLOW_DATA::resnorm(4));
  // Within 0..200 kg/m^3; in a cell beside a face the skewness correction
  // moves (skewed_cell: the triangles and skewed quads of a mesh, the cells
  // of a refinement joint), under three levels, and in a column that holds
  // a deficit, not raised from below zero. The three-level time term
  // undershoots zero where the load falls fast (a seiche at slack water);
  // the skewness correction of a two-level step beside a sharp front
  // leaves loads a little below zero even with its gradients limited; and
  // a column whose water is a deficit at either level (a cell drained below
  // its bed, load_per_depth in sediment.h) owes load, which can leave its
  // concentration below zero.
  // Raising any of them to zero made sediment, in the water and in the bed
  // change read from it (a tidal inlet on a mesh of squares and triangles
  // made 0.9 % of what moved; a storm shore's deficits stalled the
  // two-level solve on the clip, at a residual of 0.2 to 0.8, and lost or
  // made some 2 % of what eroded), and the steps after it even it out.
  // Elsewhere two levels leave only round-off below zero (kept, the squares
  // of a mesh lost some 2e-4 % of what moved). A concentration is written
  // not below zero.
  const bool two_level = FLOW_DATA::tscheme == 1;
  const int ncells = GRID_DATA::ncells;
  for (int i = 1; i <= GRID_DATA::ncellsd; ++i) {
    sed_resmax(i) = std::max(sed_resmax(i), sed_res(i));
    float c = std::min(conc(i), 200.0f);
    if (c < 0.0f && two_level && (i > ncells || skewed_cell(i) == 0) &&
        (i > ncells || (qel::flow::stored_depth(i) > 0.0 && qel::flow::stored_old_depth(i) > 0.0)))
      c = 0.0f;
    conc(i) = c;
  }
  if (gradients_in_iteration()) class_gradients();
  store_class(k);
}

void bed_coupling() {
  if (bedslope_on) BEDSLOPE();
  if (wave_sed_on) CALC_WAVE_SED_TRANS();
  if (single_size) {
    BEDCHANGE();
  } else {
    BEDCHANGESORT();
  }
  STRUCT_SED_BED();
  HARD_BOTTOM_LIMIT();
}

// The load per unit area and time the water of each wet cell took from the
// bed for class k in the step, as its final concentrations say: its load's
// change less what its faces brought, which is the row's exchange term less
// the row's imbalance at those concentrations, over the exchange's weight.
// Where the rows hold, it is the exchange term, alphat ws (Ctkstar - Ctk);
// where the solve stopped far from them (a solve that no longer moves, the
// iteration's cap), the bed change booked from the exchange term alone took
// from the bed what the water never held, sediment lost or made.
void exchange_taken(int k) {
  load_class(k);
  // The assembly limits CtstarP at hard-bottom cells and forms Ctkstar
  // afresh: the step's own are kept.
  const int nd = GRID_DATA::ncellsd;
  for (int i = 1; i <= nd; ++i) {
    cap_kept(i) = CtstarP(i, k);
    eq_kept(i) = Ctkstar(i, k);
  }
  COEFFSOURCESINK_C(conv_weight_transport(FLOW_DATA::adv_scheme), k);
  for (int i = 1; i <= nd; ++i) conc(i) = Ctk(i, k);
  deferred_correction();
  SED_BOUND(k);
  for (int i = 1; i <= nd; ++i) conc(i) = Ctk(i, k);
  const float w = exchange_weight();
  const int n = GRID_DATA::ncells;
#pragma omp parallel for schedule(static) if (qel::sediment::team(n))
  for (int i = 1; i <= n; ++i) {
    if (FLOW_DATA::iwet(i) != 1) {
      taken(i, k) = 0.0f;
      continue;
    }
    // The imbalance as SOLVE_INCREMENT forms it.
    float b = FLOW_DATA::su(i);
    for (int j = 1; j <= GRID_DATA::ncface(i); ++j)
      b += FLOW_DATA::acoef(j, i) * (conc(GRID_DATA::cell2cell(j, i)) - conc(i));
    taken(i, k) = alphat(i) * wsfall(k) * (Ctkstar(i, k) - Ctk(i, k)) - b / (w * GRID_DATA::areap(i));
  }
  for (int i = 1; i <= nd; ++i) {
    CtstarP(i, k) = cap_kept(i);
    Ctkstar(i, k) = eq_kept(i);
  }
}

// The beds that take what their column's final load took in every step,
// whatever the rows' residual: beneath a column holding a deficit
// (holds_deficit), and on a grid with a face the skewness correction moves
// (skewed_faces). There the class gradient the correction reads is limited
// (class_gradients), and the outer iteration stops once the norm of the
// rows' residual is within the class tolerance, where the part of it that
// all the rows share, the load of the whole water, is still what the
// tolerance leaves undecided: each relaxed class solve takes that part down
// to a fifth, a pass at a time, and it keeps its sign from step to step
// while the load rises or falls with the tide. The bed took the exchange
// the rows booked, not what the loads took: a tidal flat on a jittered mesh
// of squares and triangles made 2.6e-4 % of what moved under three levels
// at 600 s, its steps within that tolerance one by one (the card's
// gradient, unlimited, kept the residual above it a pass longer). Its bed
// now takes what its loads took and the books close to their round-off.
// The cells of such a grid that no moved face touches (the squares between
// a mesh's bands of triangles, the plain cells of a telescoping grid) are
// solved with them and share that residual; and the loads a little below
// nothing that the triangles keep flow into the squares, where the solve
// raises them to nothing. Their beds took the booked exchange too: an
// estuary on a mesh of bands of squares and split squares made sediment
// step after step as its flooded banks' load settled, 3.4e-3 % of what moved
// in 16 h. Every bed of a grid with such a face now takes what its loads
// took.
//
// So does the bed beneath a cell that wets in the step (newly_wet): its
// time term starts from the few centimetres its held water had, which the
// load its faces bring outweighs many times over, and its row's residual
// at the class tolerance is a load the books do not hold. On a barrier
// island's flats (a joint grid, three classes, rain, drying flats behind
// the inlet) the cells that wetted at 11.6 and 12 h left 4.8e-5 m^3 unbooked
// in three steps, the run 3.2e-3 % of what moved (9.9e-6 % when their beds
// take what their loads took).
bool bed_takes_load(int i) { return holds_deficit(i) || skewed_faces || qel::flow::newly_wet(i); }

// A step whose class rows ended far above their tolerance keeps its
// sediment: its bed change is closed on what the final loads took. So is
// the bed beneath every cell of bed_takes_load in every step; with
// `only_those` (the other rows reached their tolerance) the other cells
// keep the exchange their rows hold, as the bed change of such a step
// takes it.
void close_on_loads_taken(bool only_those) {
  for (int k = 1; k <= nsed; ++k) exchange_taken(k);
  if (only_those) {
    const int n = GRID_DATA::ncells;
    for (int i = 1; i <= n; ++i)
      if (FLOW_DATA::iwet(i) == 1 && !bed_takes_load(i))
        for (int k = 1; k <= nsed; ++k) taken(i, k) = alphat(i) * wsfall(k) * (Ctkstar(i, k) - Ctk(i, k));
  }
  if (single_size) {
    BEDCHANGE_CLOSE(taken);
  } else {
    BEDCHANGESORT_CLOSE(&taken);
  }
  STRUCT_SED_BED();
  closed = true;
}

bool shows_fractions() { return nsed >= 2 && sed_coupling; }

// A settled measure: small, or changed little since the last tested
// iteration. A NaN never settles.
bool settled(float now, float prev, float tol, float abs_change) {
  const float change = std::fabs(now - prev);
  return now <= tol || change <= abs_change || change / std::max(prev, tol) <= 0.01f;
}

bool converged() {
  if (single_size) return settled(Ctk_res, Ctk_res_prev, ctk_tol, 1.0e-8f);
  return settled(Ctk_res, Ctk_res_prev, ctk_tol, 1.0e-7f) && settled(errpbk, errpbk_prev, pbk_tol, 1.0e-6f);
}

// The class solves of a pass end with a residual: what each row's load
// still lacks of its sources, exchanges and fluxes. The outer iteration
// drives it down with the fractions; where it stops (at its cap, or settled
// loosely), the water column has not taken up all the exchange the bed
// change books from it, and the difference is sediment lost or made. With
// the fractions held, the class loads are solved on while their residual
// falls, until it is far below the class tolerance or stalls at round-off
// (at most SEDIMENT_MAX_ITERATIONS passes), so that the bed change closed
// on their exchanges matches what the loads hold.
void settle_classes() {
  float before = Ctk_res;
  for (int pass = 1; pass <= sed_maxiter && !(before <= 1.0e-4f * ctk_tol); ++pass) {
    Ctk_res = 0.0f;
    for (int k = 1; k <= nsed; ++k) solve_class(k);
    if (!(Ctk_res < 0.9f * before)) break;
    before = Ctk_res;
  }
}

}  // namespace

std::string sed_iteration_header() {
  return shows_fractions() ? " Sediment: iter      Ctk_res       errpbk" : " Sediment: iter      Ctk_res";
}

std::string sed_iteration_line(int iter) {
  using qel::text::fmt_e;
  std::string line = "     " + qel::text::fmt_i(iter, 10) + " " + fmt_e(Ctk_res, 13, 4, 0, 2);
  if (shows_fractions()) line += " " + fmt_e(errpbk, 13, 4, 0, 2);
  return line;
}

int SED_OUTER_ITERATION() {
  prepare_columns();
  Ctk_res_prev = 0.0f;
  errpbk_prev = 0.0f;
  int iter = 1;
  // The class solves keep their factors across the iterations of this step,
  // the assemblies their face coefficients, the bed-slope terms their list
  // of faces.
  qel::solver::factor_reuse_begin();
  const SedStepShare shared;
  const BedSlopeFacesKept faces;
  list_deficit_cells();
  for (; iter <= sed_maxiter; ++iter) {
    Ctk_res = 0.0f;
    errpbk = 0.0f;
    sed_resmax.fill(0.0f);
    for (int k = 1; k <= nsed; ++k) solve_class(k);
    bed_coupling();
    if (iter == 1 || iter % 10 == 0) qel::console_write_line(qel::trim_right(sed_iteration_line(iter)));
    if (iter < sed_maxiter / 2 && !(Ctk_res < 1.0e-12f)) continue;
    if (converged()) break;
    Ctk_res_prev = Ctk_res;
    if (!single_size) errpbk_prev = errpbk;
  }
  if (!single_size) settle_classes();
  // A step at the cap, or whose residual stopped falling far above the
  // tolerance (the outer iteration counts a residual that moves by no more
  // than a hundredth as settled), closes its bed change on what its loads
  // took and is counted; the others keep the bed change of their exchange,
  // save beneath a deficit, a cell that wets and on a grid with a skewed
  // face (bed_takes_load).
  const bool capped = iter > sed_maxiter;
  const bool stalled = !capped && Ctk_res > far_above_tolerance * ctk_tol;
  closed = false;
  if (capped || stalled || !deficit_cells.empty() || cells_wetting || skewed_faces) {
    close_on_loads_taken(!(capped || stalled));
  } else if (!single_size) {
    BEDCHANGESORT_CLOSE();
    STRUCT_SED_BED();
  }
  qel::solver::factor_reuse_end();
  if (capped) ++sed_unconverged_steps;
  if (stalled) ++sed_stalled_steps;
  if (!gradients_in_iteration())
    for (int k = 1; k <= nsed; ++k) {
      load_class(k);
      class_gradients();
      store_class(k);
    }
  return iter;  // sed_maxiter + 1: not converged
}

const qel::Array2<float>* sed_closing_exchange() { return closed ? &taken : nullptr; }

void SED_ITERATION_WARNING() {
  const int steps = sed_unconverged_steps + sed_stalled_steps;
  if (steps == 0) return;
  DIAG_WARNING("The sediment iteration ended above its tolerance in " + std::to_string(steps) + " time steps",
               "  " + std::to_string(sed_unconverged_steps) + " reached SEDIMENT_MAX_ITERATIONS (" +
                   std::to_string(sed_maxiter) + "), " + std::to_string(sed_stalled_steps) +
                   " stopped with their residual no longer falling",
               "  Those steps went on with their last iterate; their bed change is what its loads took from the bed");
}

void SED_ITERATION_SUMMARY(int iter) {
  const std::string line = sed_iteration_line(iter);
  qel::write_diag_line(sed_iteration_header());
  qel::write_diag_line(line);
  if (iter % 10 != 0 && iter < sed_maxiter - 1) qel::console_write_line(qel::trim_right(line));
}
