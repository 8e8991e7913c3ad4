// convergence.cpp - FLOW_CONVERGENCE: when the outer iterations of a flow
// step have done enough.
//
// The residual norms of the iteration's three solves (pressure correction
// rp, velocities rvel) are judged against absolute thresholds (minimum:
// converged, target, maximum: failed) and against their ratio to the norms
// of the second iteration (a growth far beyond them is divergence). Before
// the sixth iteration only a norm above 5 decides anything. At the last
// iteration a step that reached its targets is accepted; one between target
// and maximum is accepted and the next step halved, when the water its
// sweeps left unbalanced is round-off, and else taken again with half the
// step; one above a maximum is taken again with half the step, however far
// its norms fell from the second iteration's (kept when they fell two to ten
// times, such a step on a tidal beach under rain, its pressure norm 460
// times its maximum, carried water uphill onto the beach that had just
// wetted and left cells half a metre below their beds). In the second half
// of the iterations, every second one, a pair of norms that hardly fell
// since the last such check counts as converged when both stand within
// their maxima: the solves have stagnated.
//
// At the smallest step (dt0/128), where one more halving ends the run as
// divergent, a step that would fail on its norms alone is kept when they
// stand finite and within ten times their maxima: it goes on to its last
// iteration and is kept there, status 3, with a warning that names the time,
// the norms and the cell of the largest residual; the water balance books
// what it left unbalanced. A run whose outer iterations stall a little above
// their maxima (a pressure norm of 1.1e-3 against 1e-3, standing still from
// one iteration to the next) is not diverging, and was ended as divergent.
// Norms beyond ten times their maxima, a NaN, and a tenth such step in a row
// still end the run.
#include <algorithm>
#include <cmath>
#include <string>
#include <vector>

#include "FLOW_DATA.h"
#include "GRID_DATA.h"
#include "base/messages.h"
#include "base/text_format.h"
#include "flow/flow_step.h"

namespace {

using namespace FLOW_DATA;

constexpr float divergence_bound = 5.0f;
constexpr float debug_divergence_bound = 0.1f;
constexpr float reference_floor = 1.0e-15f;
// How far above their maxima the norms of a step kept at the smallest step
// may end, and how many such steps in a row end the run.
constexpr float kept_norm_factor = 10.0f;
constexpr int kept_in_a_row_limit = 10;

// Set when the step under test is kept above its maxima, or failed as the
// tenth such step in a row (reset at its first iteration).
bool kept_above_maxima = false;
bool tenth_in_a_row = false;

// The figures of the warnings below without their single precision's
// noise: a model time to a third of a second (steps at the smallest step,
// dt0/128, stand seconds apart), 0.097 hrs, not 0.0970052108; water to a
// tenth of a litre, 1 m^3, not 1.00000184.
std::string hours_text(float hours) { return qel::text::rounded_real(hours, 4); }
std::string water_text(double m3) { return qel::text::rounded_real(m3, 4); }

// The debug line of a decision: code, iteration, then the values.
void explain(int code, std::initializer_list<float> values) {
  if (!debug_mode) return;
  std::string line = qel::text::fmt_i(code, 3) + " " + qel::text::fmt_i(iter, 5);
  for (float v : values) line += "   " + qel::text::fmt_e(v, 12, 5, 1);
  DIAG_MESSAGE(line);
}

// Step-reduction-aware outcome of a step that ended between its targets: it
// is kept, and the next step halved, only when it keeps its water; one whose
// sweeps left more than round-off unbalanced is taken again with half the
// step (kept, a rain beach at 600 s lost 126 m^3 of the 40,000 that fell in
// one step, to the end of the run). At the smallest step, where halving
// again would end the run as divergent, such a step is kept (its norms are
// within their maxima), and a warning on the console and in the diagnostic
// file says when and how much water it left unbalanced.
int accept_and_halve() {
  if (!dt_reduce_on) return 0;
  double unbalanced = 0.0;
  if (qel::flow::step_keeps_its_water(&unbalanced)) return 3;
  if (!qel::flow::step_at_its_limit()) return 0;
  DIAG_WARNING("Step kept at the smallest time step with its water unbalanced: at " + hours_text(timehrs) +
               " hrs, " + water_text(unbalanced) + " m^3");
  return 3;
}

// The cell of the largest residual of equation e's last solve (1 pressure
// correction, 2 U, 3 V), among the active cells.
int largest_residual_cell(int e) {
  const qel::Array1<float>& res = e == 1 ? resp : e == 2 ? resu : resv;
  int worst = 1;
  for (int i = 2; i <= GRID_DATA::ncells; ++i)
    if (std::fabs(res(i)) > std::fabs(res(worst))) worst = i;
  return worst;
}

// A step the test would fail on its norms (a ratio or a maximum): at the
// smallest step, with the norms finite and within ten times their maxima,
// it goes on to its last iteration (1) and is kept there (3) with the
// warning; else, or at the tenth such step in a row, it fails (0), which
// there ends the run.
int failed_on_norms(float rp, float rvel) {
  const bool within = rp <= kept_norm_factor * pres_max_res && rvel <= kept_norm_factor * vel_max_res;
  if (!dt_reduce_on || !qel::flow::step_at_its_limit() || !within) return 0;
  if (iter < maxiter) return 1;
  if (nkept_unconverged + 1 >= kept_in_a_row_limit) {
    tenth_in_a_row = true;
    return 0;
  }
  kept_above_maxima = true;
  // The equation standing farthest above its maximum names the cell.
  const float over[3] = {rp / pres_max_res, resnorm(2) / vel_max_res, resnorm(3) / vel_max_res};
  const int e = over[0] >= over[1] && over[0] >= over[2] ? 1 : over[1] >= over[2] ? 2 : 3;
  static const char* const names[3] = {"pressure correction", "U velocity", "V velocity"};
  double unbalanced = 0.0;
  qel::flow::step_keeps_its_water(&unbalanced);
  using qel::text::fmt_e;
  DIAG_WARNING("Step kept at the smallest time step with its outer iterations above their maximum residuals",
               "  Time: " + hours_text(timehrs) + " hrs, time step " + qel::text::short_real(dt) + " s",
               "  Residual norms: pressure " + fmt_e(rp, 10, 4, 1) + " (maximum " + fmt_e(pres_max_res, 10, 4, 1) +
                   "), U " + fmt_e(resnorm(2), 10, 4, 1) + ", V " + fmt_e(resnorm(3), 10, 4, 1) + " (maximum " +
                   fmt_e(vel_max_res, 10, 4, 1) + ")",
               "  Largest " + std::string(names[e - 1]) + " residual: cell " +
                   qel::flow::cell_label(largest_residual_cell(e)),
               "  Water left unbalanced: " + water_text(unbalanced) + " m^3");
  return 3;
}

// The iteration's norms: none above the divergence bound, none no number.
bool norms_finite_and_bounded(float rp, float rmax) {
  return rmax <= divergence_bound && std::isfinite(rp) && std::isfinite(resnorm(2)) && std::isfinite(resnorm(3));
}

// The norms grew far beyond the second iteration's, the pressure's above
// its target.
bool ratios_far_above(float fp, float fv, float rp) {
  return (fp >= 10.0f * pres_ratio_max || fv >= 10.0f * vel_ratio_max) && rp > pres_target_res;
}

// The norms stopped falling since the last stagnation check (an even
// iteration of the second half), both within their maxima.
bool stagnated(float rp, float rvel) {
  const float dp = resnorm_old(1) - rp;
  const float dv = std::max(resnorm_old(2), resnorm_old(3)) - rvel;
  if (dp < 0.0f || dv < 0.0f) return false;  // the norms rose
  return dp <= pres_min_res && dv <= vel_min_res && rp <= pres_max_res && rvel <= vel_max_res;
}
bool stagnation_checked() { return iter > maxiter / 2 && iter % 2 == 0; }

bool within_minima(float rp, float rvel) { return rp <= pres_min_res && rvel <= vel_min_res; }

// The tests of one iteration, in order; the first that decides sets
// flow_status.
void judge_norms() {
  // The reference norms of the step are those of the second iteration.
  if (iter <= 2) {
    for (int e = 1; e <= 3; ++e) {
      resnorm0(e) = std::max(resnorm(e), reference_floor);
      resnorm_old(e) = resnorm0(e);
    }
  }
  const float rp = resnorm(1);
  const float rvel = std::max(resnorm(2), resnorm(3));
  const float rmax = std::max(rp, rvel);
  const float fp = rp / resnorm0(1);
  const float fv = std::max(resnorm(2) / resnorm0(2), resnorm(3) / resnorm0(3));

  // A norm that is no number decides nothing by the comparisons below: the
  // iteration has failed.
  if (!norms_finite_and_bounded(rp, rmax)) {
    flow_status = 0;
    return;
  }
  if (iter < qel::flow::first_tested_iteration) {
    flow_status = 1;
    return;
  }
  if (debug_mode && (rmax > debug_divergence_bound || std::fabs(umax) > vel_max || std::fabs(vmax) > vel_max ||
                     std::fabs(pmax) > wse_max)) {
    flow_status = 0;
    return;
  }
  if (ratios_far_above(fp, fv, rp)) {
    flow_status = failed_on_norms(rp, rvel);
    explain(2, {fp, fv, rp});
    return;
  }
  if (iter == maxiter) {
    if ((fp >= pres_ratio_max || fv >= vel_ratio_max) && rp > pres_max_res) {
      flow_status = failed_on_norms(rp, rvel);
      explain(4, {fp, fv, rp});
      return;
    }
    // Only a step within its maxima is kept: one that fell some way but
    // ended above them is failed below, as one that fell further is.
    if ((fp >= pres_ratio_max / 5.0f || fv >= vel_ratio_max / 5.0f) && rp > pres_target_res &&
        rp <= pres_max_res && rvel <= vel_max_res) {
      flow_status = accept_and_halve();
      explain(12, {fp, fv, rp});
      return;
    }
  }
  if (within_minima(rp, rvel)) {
    flow_status = 2;
    explain(5, {rp, rvel});
    return;
  }
  if (iter == maxiter) {
    if (rp > pres_max_res || rvel > vel_max_res) {
      flow_status = failed_on_norms(rp, rvel);
      explain(8, {rp, rvel});
      return;
    }
    if (rp > pres_target_res || rvel > vel_target_res) {
      flow_status = accept_and_halve();
      explain(13, {fp, fv, rp, rvel});
      return;
    }
  }
  // Stagnation, checked at the even iterations of the second half.
  flow_status = 1;
  if (!stagnation_checked()) return;
  const float dp = resnorm_old(1) - rp;
  const float dv = std::max(resnorm_old(2), resnorm_old(3)) - rvel;
  if (dp < 0.0f || dv < 0.0f) return;  // the norms rose: keep the earlier reference
  // Norms that stopped falling above their maxima are no solution: the
  // iterations go on to the verdicts of the last one.
  if (stagnated(rp, rvel)) {
    flow_status = 2;
    explain(9, {dp, dv, rp, rvel});
    return;
  }
  for (int e = 1; e <= 3; ++e) resnorm_old(e) = resnorm(e);
}

}  // namespace

bool qel::flow::kept_steps_ran_out() { return tenth_in_a_row; }

bool qel::flow::norms_end_the_step_stagnated() {
  if (iter >= maxiter || iter < first_tested_iteration || !stagnation_checked()) return false;
  const float rp = resnorm(1);
  const float rvel = std::max(resnorm(2), resnorm(3));
  const float fp = rp / resnorm0(1);
  const float fv = std::max(resnorm(2) / resnorm0(2), resnorm(3) / resnorm0(3));
  if (!norms_finite_and_bounded(rp, std::max(rp, rvel)) || ratios_far_above(fp, fv, rp)) return false;
  return !within_minima(rp, rvel) && stagnated(rp, rvel);
}

void FLOW_CONVERGENCE() {
  if (iter <= 1) kept_above_maxima = tenth_in_a_row = false;
  judge_norms();
  // A step that ends here counts the steps in a row kept above their maxima.
  if (flow_status == 2 || (iter >= maxiter && flow_status != 0))
    nkept_unconverged = kept_above_maxima ? nkept_unconverged + 1 : 0;
}
