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
#include <algorithm>
#include <cmath>
#include <string>
#include <vector>

#include "FLOW_DATA.h"
#include "base/messages.h"
#include "base/text_format.h"
#include "flow/flow_step.h"

namespace {

using namespace FLOW_DATA;

constexpr float divergence_bound = 5.0f;
constexpr float debug_divergence_bound = 0.1f;
constexpr float reference_floor = 1.0e-15f;
constexpr int first_ratio_iteration = 6;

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
// within their maxima), and the diagnostic file says when and how much water
// it left unbalanced.
int accept_and_halve() {
  if (!dt_reduce_on) return 0;
  double unbalanced = 0.0;
  if (qel::flow::step_keeps_its_water(&unbalanced)) return 3;
  if (!qel::flow::step_at_its_limit()) return 0;
  qel::write_diag_line("Step kept at the smallest time step with its water unbalanced: at " +
                       qel::text::short_real(timehrs) + " hrs, " + qel::text::short_real(unbalanced) + " m^3");
  return 3;
}

}  // namespace

void FLOW_CONVERGENCE() {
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
  if (rmax > divergence_bound || !std::isfinite(rp) || !std::isfinite(resnorm(2)) || !std::isfinite(resnorm(3))) {
    flow_status = 0;
    return;
  }
  if (iter <= first_ratio_iteration - 1) {
    flow_status = 1;
    return;
  }
  if (debug_mode && (rmax > debug_divergence_bound || std::fabs(umax) > vel_max || std::fabs(vmax) > vel_max ||
                     std::fabs(pmax) > wse_max)) {
    flow_status = 0;
    return;
  }
  if ((fp >= 10.0f * pres_ratio_max || fv >= 10.0f * vel_ratio_max) && rp > pres_target_res) {
    flow_status = 0;
    explain(2, {fp, fv, rp});
    return;
  }
  if (iter == maxiter) {
    if ((fp >= pres_ratio_max || fv >= vel_ratio_max) && rp > pres_max_res) {
      flow_status = 0;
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
  if (rp <= pres_min_res && rvel <= vel_min_res) {
    flow_status = 2;
    explain(5, {rp, rvel});
    return;
  }
  if (iter == maxiter) {
    if (rp > pres_max_res || rvel > vel_max_res) {
      flow_status = 0;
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
  if (iter <= maxiter / 2 || iter % 2 != 0) return;
  const float dp = resnorm_old(1) - rp;
  const float dv = std::max(resnorm_old(2), resnorm_old(3)) - rvel;
  if (dp < 0.0f || dv < 0.0f) return;  // the norms rose: keep the earlier reference
  // Norms that stopped falling above their maxima are no solution: the
  // iterations go on to the verdicts of the last one.
  if (dp <= pres_min_res && dv <= vel_min_res && rp <= pres_max_res && rvel <= vel_max_res) {
    flow_status = 2;
    explain(9, {dp, dv, rp, rvel});
    return;
  }
  for (int e = 1; e <= 3; ++e) resnorm_old(e) = resnorm(e);
}
