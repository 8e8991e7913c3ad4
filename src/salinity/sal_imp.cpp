// sal_imp.cpp - the salinity transport step.
//
// Per cell of area A, the depth-averaged salinity S (ppt) of the water column
//
//   d(h S)/dt + div(q S) - div(eps h grad S) = 0,
//
// with q the face volume fluxes of the flow step just made and eps the face
// eddy viscosity over the Schmidt number. The continuity of the flow step has
// already taken the change of volume through the faces, so the time term
// keeps the old depth alone: A h_old (S - S_old)/dt, and under three levels
// the weighted old and older depths. Those depths are the water continuity
// stored (flow/old_level.h): the level with its remainder, and the held depth
// of a cell that was dry, whose salt is the salt its held water kept (the
// water a cell holds when it dries keeps the salt it had, and a cell that
// wets starts from it). The water the faces carry is then the water the
// levels gained and lost, and a closed basin keeps its salt.
//
// The equation is assembled in the shared linear-system form (acoef, sp) and
// solved in sweeps for the change of S: each sweep forms the imbalance of
// every row at the present salinity from differences, the storage
// stor1 (S_old - S), the faces acoef (S_nb - S), the boundary and structure
// inflows coef (S_in - S), and adds the deferred correction of the
// higher-order advection schemes. A uniform field gives a right side of
// exactly 0 and stays uniform to its last digit, whatever the fluxes; formed
// as products of the field (su = c S_old, diagonal (sum a + c) times S) the
// rows rounded each step to a bias of one sign. Each cell keeps what its
// salinity holds below its last digit (sal_rem, like the flow's prem): the
// increment is added in double, so that a small exchange between a fresh
// and a salty cell is not kept by the one and rounded away by the other.
// The rows are under-relaxed, so each sweep leaves about a fifth of the
// imbalance it met, and what a step leaves is salt made or lost: the sweeps
// stop when the residual norm is below its tolerance and also a millionth of
// the step's change (the residual of the first sweep), or when it no longer
// falls (its round-off). Stopping at the tolerance alone left 6e-5 of each
// step's change, of one sign in a basin under rain, 720 steps of it 3e-5 ppt.
#include <cmath>
#include <string>
#include <vector>

#include "DER_LIB.h"
#include "FLOW_DATA.h"
#include "GRID_DATA.h"
#include "SAL_DATA.h"
#include "base/messages.h"
#include "base/platform.h"
#include "base/text_format.h"
#include "flow/flow_step.h"
#include "flow/old_level.h"
#include "grid/cell_maps.h"
#include "numerics/defcor.h"
#include "numerics/defcor_grad.h"
#include "numerics/der_grad.h"
#include "numerics/limiters.h"
#include "output/debug_output.h"
#include "salinity/salinity.h"
#include "solver/factor_reuse.h"
#include "solver/solve.h"
#include "structures/structures.h"

using namespace SAL_DATA;

namespace {

// The residual of the step's last sweep as a fraction of its first's.
constexpr float sal_change_fraction = 1.0e-6f;

// The salinity gradient the deferred corrections read. On the cells whose
// faces the skewness correction moves (every cell of a mesh, the joint
// cells of a telescoping grid) they reconstruct face values from it;
// unlimited, the reconstruction passed the values around the cell, and
// salinity on a triangle mesh under a turning wind went outside its inputs
// (19.97..30.20 ppt where the water held 20 and the boundary brought 30),
// as it did beside a refinement joint (the first 100 m cells of a bank
// beside the 200 m cells of an estuary held up to 30.79 ppt where the sea
// brought 30). There the gradient is limited so that the reconstruction
// stays within the cell and its neighbours (Barth-Jespersen), as the class
// gradients are, unless the card's limiter already acts on such cells (BJ,
// BJV, LCD, LCDV). Other cells keep the card's. The skewness correction
// takes a face value not at the face's middle but at the point along the
// face before (or beyond) it (rpx, rpy): on a jittered mesh a gradient
// bounded at the middles still reached past the neighbours there, and the
// cells beside a river let in along the edge went up to 0.15 ppt over the
// sea's 30. On mesh cells the gradient is bounded at those points as well
// (BJLIM_ALONG_FACES).
void salinity_gradient() {
  const int card = DER_LIB::ilimiter;
  constexpr int barth_jespersen = 5;
  const bool bounded = card >= barth_jespersen && card <= 8;
  if (GRID_DATA::ncellpoly > 0) {
    DER_GRAD_EVAL(DER_LIB::der_op_wet, bounded ? card : barth_jespersen, sal, dsalx, dsaly);
    if (FLOW_DATA::skew_corr) BJLIM_ALONG_FACES(PHI_BJ, sal, dsalx, dsaly);
    return;
  }
  DER_GRAD_EVAL(DER_LIB::der_op_wet, card, sal, dsalx, dsaly);
  if (!bounded && GRID_DATA::igridtype != 2 && GRID_DATA::ncelljoint > 0) BJLIM_JOINTS(PHI_BJ, sal, dsalx, dsaly);
}

// The deferred correction of the advection scheme into su: the neighbour
// forms where every cell is simple, else the gradient forms with the
// salinity gradient of the current field.
void deferred_correction() {
  using FLOW_DATA::su;
  const int scheme = FLOW_DATA::adv_scheme;
  const nvd_fn nvd = nvd_for_scheme(scheme);
  if (defcor_neighbour_forms()) {
    if (scheme == 5) DEFCORHLPA(sal, su);
    if (nvd != nullptr) DEFCORGAMMA(nvd, sal, su);
    return;
  }
  salinity_gradient();
  if (scheme == 5) {
    DEFCORHLPAGRAD(sal, dsalx, dsaly, su);
  } else if (nvd != nullptr) {
    DEFCORGAMMAGRAD(nvd, sal, dsalx, dsaly, su);
  } else if (FLOW_DATA::skew_corr) {
    DEFCORPARAGRAD(dsalx, dsaly, su);
  }
}

}  // namespace

std::string sal_sweep_line(int n, float residual) {
  return "     " + qel::text::fmt_i(n, 10) + "  " + qel::text::fmt_e(residual, 13, 4, 0, 2);
}

// A step taken on two levels that continues a three-level run starts from
// tcoef1 h_old S_old - tcoef3 h_older S_older: the old level then weighs
// tcoef1, not tcoef2.
bool sal_reads_older_level() {
  if (!sal_old2.allocated()) return false;
  return FLOW_DATA::tscheme != 1 || qel::flow::continues_older_share();
}

void COEFFSOURCESINK_SAL(conv_fn weight) {
  using namespace GRID_DATA;
  using FLOW_DATA::acoef;
  using FLOW_DATA::sp;
  using qel::flow::fresh_water;
  using qel::flow::stored_old_depth;
  using qel::flow::stored_older_depth;
  const float dt = FLOW_DATA::dt;
  // The three-level form needs the level before the previous one, kept only
  // when the flow keeps its own (sal_old2 allocated).
  const bool two_level = FLOW_DATA::tscheme == 1 || !sal_old2.allocated();
  const bool older = sal_reads_older_level();
  const float wt_old = two_level ? FLOW_DATA::tcoef1 : FLOW_DATA::wt_old, wt_older = FLOW_DATA::wt_older;
  const float rschmidt = 1.0f / sal_schmidt;
  const int n = ncells;
#pragma omp parallel for schedule(static) if (n > qel::team_min_cells)
  for (int i = 1; i <= n; ++i) {
    // The storage over the area that holds the water (a rubble mound's
    // pores), as continuity has it: over the whole area a mound cell kept
    // salt in its rock, and its salt was not its water times its salinity.
    const float a = areap(i) * STRUCT_WATER_SHARE(i) / dt;
    const float old_depth = static_cast<float>(stored_old_depth(i));
    if (!older) {
      sal_stor1(i) = a * old_depth;
      sal_stor2(i) = 0.0f;
      sp(i) = -sal_stor1(i);
    } else {
      sal_stor1(i) = wt_old * old_depth * a;
      sal_stor2(i) = wt_older * static_cast<float>(stored_older_depth(i)) * a;
      sp(i) = sal_stor2(i) - sal_stor1(i);
    }
    // Rain brings water without salt and evaporation takes water without
    // it: the storage holds that water at salinity 0 (none in a run without
    // rain, save the first step of one continued from a rainy run).
    sp(i) = sp(i) - a * fresh_water(i, two_level);
    for (int k = 1; k <= ncface(i); ++k) {
      const float d = FLOW_DATA::diffk(k, i) * rschmidt * FLOW_DATA::hk(k, i) * dsxy(k, i);
      acoef(k, i) = weight(d, FLOW_DATA::flux(k, i));
    }
  }
}

namespace {

// The storage terms of the right side at the present salinity: the old
// level's factor times (S_old - S), less the older level's times
// (S_old2 - S), each difference with that of the remainders. Dry cells have
// none (BOUND_SAL zeroes their factors).
void storage_terms(qel::Array1<float>& su) {
  const int n = GRID_DATA::ncells;
  const bool two_level = FLOW_DATA::tscheme == 1 || !sal_old2.allocated();
  const bool older = sal_reads_older_level();
#pragma omp parallel for schedule(static) if (n > qel::team_min_cells)
  for (int i = 1; i <= n; ++i) {
    const float s = sal(i), r = sal_rem(i);
    const float old = (sal_old(i) - s) + (sal_old_rem(i) - r);
    su(i) = !older ? sal_stor1(i) * old : sal_stor1(i) * old - sal_stor2(i) * ((sal_old2(i) - s) + (sal_old2_rem(i) - r));
    // The rain's water at salinity 0 (BOUND_SAL leaves dry cells none).
    const float a = GRID_DATA::areap(i) * STRUCT_WATER_SHARE(i) / FLOW_DATA::dt;
    if (FLOW_DATA::iwet(i) == 1) su(i) -= a * qel::flow::fresh_water(i, two_level) * (s + r);
    // A cell that wets holding salt over no water takes that salt whole
    // (under both schemes the weight of the old level less the older's).
    const float joined = SAL_JOINING_SALT(i);
    if (joined != 0.0f) su(i) += a * joined;
    // The salt of the water the step's bed change displaced stays in the
    // column (sal_bed.cpp).
    const float displaced = SAL_DISPLACED_SALT(i, s + r, two_level);
    if (displaced != 0.0f) su(i) += a * displaced;
  }
}

// The rows of the cells whose water is a deficit (SAL_WATER_DEFICIT): the
// cells, and in column j of deficit_faces the face coefficients of the j-th
// as assembled (sized with the grid, SAL_DEFICIT_ROWS_INIT). While the
// sweeps run such a row holds its salinity (no coefficient, no right side),
// and its neighbours' rows read it; after them its imbalance at the final
// salinities is the salt its faces brought beyond it.
std::vector<int> deficit_cells;
qel::Array2<float> deficit_faces;
std::vector<double> deficit_salt;  // each row's imbalance over the step, ppt m

void hold_deficit_rows() {
  using FLOW_DATA::acoef;
  deficit_cells.clear();
  for (int i = 1; i <= GRID_DATA::ncells; ++i) {
    if (!SAL_HELD_ROW(i)) continue;
    deficit_cells.push_back(i);
    const int j = static_cast<int>(deficit_cells.size());
    for (int k = 1; k <= GRID_DATA::ncface(i); ++k) {
      deficit_faces(k, j) = acoef(k, i);
      acoef(k, i) = 0.0f;
    }
    FLOW_DATA::sp(i) = -1.0f;
  }
}

void clear_deficit_rows() {
  for (const int i : deficit_cells) FLOW_DATA::su(i) = 0.0f;
}

// After the sweeps: each deficit row's imbalance, its right side at the
// final salinities with its face terms, over the step (ppt m), held outside
// the cell's water.
void book_deficit_rows() {
  using FLOW_DATA::su;
  // Every imbalance at the salinities the sweeps left, before any is booked:
  // a held row whose water is above its bed again takes its imbalance into
  // its salinity, which its held neighbours' imbalances must not read.
  deficit_salt.clear();
  for (size_t j = 1; j <= deficit_cells.size(); ++j) {
    const int i = deficit_cells[j - 1];
    double imbalance = su(i);
    for (int k = 1; k <= GRID_DATA::ncface(i); ++k) {
      const int nb = GRID_DATA::cell2cell(k, i);
      imbalance += double(deficit_faces(k, static_cast<int>(j))) *
                   ((double(sal(nb)) - sal(i)) + (double(sal_rem(nb)) - sal_rem(i)));
    }
    deficit_salt.push_back(imbalance * FLOW_DATA::dt / (GRID_DATA::areap(i) * STRUCT_WATER_SHARE(i)));
  }
  for (size_t j = 0; j < deficit_cells.size(); ++j) SAL_HELD_DEFICIT(deficit_cells[j], deficit_salt[j]);
}

// The right side of the rows at the present salinities, without their face
// terms: storage, inflows through open faces and structures, and the
// deferred correction.
void right_sides() {
  storage_terms(FLOW_DATA::su);
  BOUND_SAL_INFLOW(FLOW_DATA::su);
  STRUCT_SAL_INFLOW(FLOW_DATA::su);
  deferred_correction();
}

}  // namespace

void SAL_DEFICIT_ROWS_INIT() {
  deficit_cells.clear();
  deficit_cells.reserve(static_cast<size_t>(GRID_DATA::ncells));
  deficit_salt.clear();
  deficit_salt.reserve(static_cast<size_t>(GRID_DATA::ncells));
  deficit_faces.allocate(GRID_DATA::nmaxfaces, GRID_DATA::ncells);
}

void SAL_IMP() {
  using FLOW_DATA::resnorm;
  // The flow step's status is its own: a request it left for the next step
  // must survive the salinity solves.
  const int flow_status = FLOW_DATA::flow_status;

  SAL_HELD_UPDATE();
  SAL_BND_EVAL();
  COEFFSOURCESINK_SAL(conv_weight_transport(FLOW_DATA::adv_scheme));
  BOUND_SAL();
  hold_deficit_rows();
  if (FLOW_DATA::debug_mode) NAN_REPORT(5);
  qel::console_write_line(qel::text::free_line({"Salinity: itersal  ResidueSal"}));

  resnorm(5) = 100.0f;
  // The sweep at which the test was met; one past the last sweep when it never was.
  int n = sal_maxiter + 1;
  float first = 0.0f, last = 0.0f;  // the residuals of the first and of the previous sweep
  qel::solver::factor_reuse_begin();  // the sweeps keep their factors within the step
  for (int i = 1; i <= sal_maxiter; ++i) {
    right_sides();
    clear_deficit_rows();
    SOLVE_INCREMENT(FLOW_DATA::acoef, FLOW_DATA::su, FLOW_DATA::sp, rsal, sal, 5, &sal_rem);
    // A failed solve (NaN or Inf included): SOLVE has named the cell.
    if (FLOW_DATA::flow_status == 0) {
      DEBUG_OUTPUT();
      qel::stop_run(1);
    }
    if (i == 1 || i % 10 == 0) qel::console_write_line(sal_sweep_line(i, resnorm(5)));
    if (i == 1) first = resnorm(5);
    // At least six sweeps, however small the residual, and below the
    // tolerance; then until the residual is a millionth of the step's
    // change (the first sweep's) or stops falling at its round-off.
    if (resnorm(5) < sal_tol && i > 5 && (resnorm(5) <= sal_change_fraction * first || resnorm(5) > 0.5f * last)) {
      n = i;
      break;
    }
    last = resnorm(5);
  }
  qel::solver::factor_reuse_end();
  if (!deficit_cells.empty()) {
    right_sides();
    book_deficit_rows();
  }
  SAL_HELD_JOINED();
  SAL_HELD_BOUND();
  FLOW_DATA::flow_status = flow_status;
  const std::string line = sal_sweep_line(n, resnorm(5));
  if (n % 10 != 0) qel::console_write_line(line);
  qel::write_diag_line(line);
  SAL_DIAG_STATS();
}

// The summary ranges over the cells written wet (CELL_WRITTEN_WET), as the
// datasets do: a cell the flow keeps wet while it fills to the drying depth
// is written dry, and its salinity, its held salt over a few millimetres of
// water, is no salinity of the field (taken over every wet cell the line
// read up to 1009 ppt where the files held at most 76).
void SAL_DIAG_STATS() {
  using qel::text::wide::fmt_f;
  using qel::text::wide::fmt_i;
  int nwet = 0;
  float sum = 0.0f;
  float smax = -1.0e6f, smin = 1.0e6f;
  int imax = 1, imin = 1;
  for (int i = 1; i <= GRID_DATA::ncells; ++i) {
    if (!CELL_WRITTEN_WET(i)) continue;
    ++nwet;
    sum += sal(i);
    if (sal(i) > smax) {
      smax = sal(i);
      imax = i;
    }
    if (sal(i) < smin) {
      smin = sal(i);
      imin = i;
    }
  }
  std::string line = "   salavg, salmax, salmin: no cell written wet";
  if (nwet > 0)
    line = "   salavg=" + fmt_f(sum / static_cast<float>(nwet), 6, 3) + ", salmax(" + fmt_i(GRID_INPUT_CELL(imax), 6) +
           ")=" + fmt_f(smax, 6, 3) + ", salmin(" + fmt_i(GRID_INPUT_CELL(imin), 6) + ")=" + fmt_f(smin, 6, 3);
  qel::console_write_line(line);
  qel::write_diag_line(line);
}
