// flow_imp.cpp - FLOW_IMP, one implicit step of the depth-averaged flow.
//
// The step solves for the new level (u, v, p) by outer iterations of a
// SIMPLEC pressure-correction scheme: the U and V momentum equations are
// solved with the pressure of the last iterate, a correction of the pressure
// is then solved for that makes the momentum-interpolated face fluxes
// conserve volume, and velocities, fluxes, pressure and depth are corrected.
// The iterations stop when the convergence test accepts the residual norms
// of the three solves. A failed solve or a diverging iteration halves the
// step and repeats it (or ends the run when step reduction is off).
//
// Reporting: each step writes an empty line and the "ntime=" line to the
// console and the diagnostic file; the iteration line of the residual norms
// goes to the console at the second iteration (as iteration 1) and every
// nprint-th, and only the last one of the step to the diagnostic file.
#include <algorithm>
#include <string>

#include "DER_LIB.h"
#include "FLOW_DATA.h"
#include "MET_DATA.h"
#include "STEER_DATA.h"
#include "base/messages.h"
#include "base/platform.h"
#include "base/text_format.h"
#include "boundary/boundary.h"
#include "coupling/steering.h"
#include "flow/flow.h"
#include "flow/flow_step.h"
#include "flow/friction.h"
#include "flow/momentum.h"
#include "flow/pressure_correction.h"
#include "grid/face_interp.h"
#include "met/met.h"
#include "numerics/conv_schemes.h"
#include "numerics/defcor.h"
#include "numerics/defcor_grad.h"
#include "numerics/der_grad.h"
#include "numerics/der_settings.h"
#include "output/debug_output.h"
#include "solver/factor_reuse.h"
#include "structures/structures.h"

namespace {

using namespace FLOW_DATA;

// How an outer iteration ended.
enum class Outcome { go_on, converged, reduce };

void console_line(const std::string& line) { qel::console_write_line(line); }

// Preamble 6: the step line.
std::string step_line() {
  using namespace qel::text;
  return "ntime=" + wide::fmt_i(ntime, 8) + ",  dt=" + wide::fmt_f(dt, 8, 3) + ", time=" + fmt_e(timesec, 12, 5, 1);
}

// Preamble 1 to 5: boundary values, wetting and drying with the operator of
// wet cells (and the faces that may take a form of their own), the wave
// fields, the meteorological forcing, the step line.
void preamble() {
  BND_EVAL();
  FLOW_WETDRY(0);
  DER_WETDRY_UPDATE();
  qel::flow::decide_face_forms();  // from this step's beds
  if (STEER_DATA::wave_on) WAVE_WETDRY();
  if (MET_DATA::wind_curve_on) WIND_CURVE_EVAL();
  if (MET_DATA::pres_curve_on) PRESSURE_CURVE_EVAL();
  if (MET_DATA::windpres_field_on || MET_DATA::pres_field_on) WINDPRESFIELD_EVAL();
  if (MET_DATA::metsta_on) METSTA_EVAL();
  DIAG_MESSAGE(" ", step_line());
}

// Step 4: the deferred correction of the higher-order advection schemes,
// from the velocity gradients of the previous iteration. The neighbour
// forms serve grids whose cells are all simple; the gradient forms the rest.
void deferred_correction() {
  const int s = adv_scheme;
  const bool neighbour_forms = defcor_neighbour_forms();
  if (s <= 0) return;
  if (s <= 4 || s >= 10) {
    if (!neighbour_forms) DEFCORPARAGRADVEC(dux, duy, dvx, dvy, su, sv);
    return;
  }
  if (s == 5) {
    if (neighbour_forms) {
      DEFCORHLPAVEC(u, v, su, sv);
    } else {
      DEFCORHLPAGRADVEC(u, v, dux, duy, dvx, dvy, su, sv);
    }
    return;
  }
  const nvd_fn nvd = s == 6 ? NVD_GAMMA : s == 7 ? NVD_CUBISTA : s == 8 ? NVD_ALVSMART : NVD_HOAB;
  if (neighbour_forms) {
    DEFCORGAMMAVEC(nvd, u, v, su, sv);
  } else {
    DEFCORGAMMAGRADVEC(nvd, u, v, dux, duy, dvx, dvy, su, sv);
  }
}

// Steps 13 to 16: the derived fields of the corrected state.
void refresh_derived_fields() {
  DER_GRADVEC_EVAL(DER_LIB::der_op_wet, DER_LIB::ilimiter, u, v, dux, duy, dvx, dvy);
  if (DER_LIB::ilimiter > 0) DER_LIMIT(p, DER_LIB::ilimiter, dpx, dpy);
  qel::flow::face_pressures(&dpx, &dpy);
  FLOW_FACE_REFRESH();
  BND_FLUX_DISTRIB();
  BND_FACE_FLUX();
  BND_CROSS_SHORE_FACE_FLUX();
  FRIC_EVAL();
  FLOW_EDDYVIS();
}

// A solve left NaN in its solution (found in debug mode only).
Outcome failed_solve() {
  if (dt_reduce_on) return Outcome::reduce;
  if (iter % nprint != 0) DIAG_MESSAGE(qel::flow::iteration_line(iter));
  FLOW_STEP_STAT(1);
  DEBUG_OUTPUT();
  DIAG_ERROR("Model is divergent", "  Please check model setup and restart run");
}

// Step 19: the convergence test and what follows from it.
Outcome judge() {
  FLOW_CONVERGENCE();
  const std::string line = qel::flow::iteration_line(iter);
  const bool printed = iter % nprint == 0;
  switch (flow_status) {
    case 0:
      if (!printed) console_line(line);
      qel::write_diag_line(line);
      FLOW_STEP_STAT(1);
      DEBUG_XMDF();
      if (dt_reduce_on) return Outcome::reduce;
      DIAG_ERROR("Model is divergent", "  Please check model setup and restart run");
    case 2:
      if (!printed && !debug_mode) console_line(line);
      qel::write_diag_line(line);
      return Outcome::converged;
    default:
      if (iter == maxiter) {
        if (!printed) console_line(line);
        qel::write_diag_line(line);
      }
      return Outcome::go_on;
  }
}

// One outer iteration, steps 1 to 19.
Outcome outer_iteration() {
  BND_FLUX_DISTRIB();
  if (MET_DATA::wind_lagrangian) WIND_LAGRANGIAN_UPDATE();
  COEFFSOURCESINK_UV(conv_weight_momentum(adv_scheme));
  deferred_correction();
  BOUND_UV();
  if (debug_mode) FLOW_COEF_CHECK();

  qel::flow::flow_solve(acoef, su, spu, resu, u, 2);
  if (flow_status == 0) return failed_solve();
  qel::flow::flow_solve(acoef, sv, spv, resv, v, 3);
  if (flow_status == 0) return failed_solve();

  COEFSOURCESINK_PP();
  BOUND_PP();
  if (debug_mode) NAN_REPORT(1);
  qel::flow::flow_solve(acoef, su, sp, resp, pp, 1);
  if (flow_status == 0) return failed_solve();
  // The correction of the iteration a step ends on, and may keep, leaves no
  // water: at the cap, and before it where the norms end the step stagnated
  // within their maxima, which leave as much open as the cap's (a storm
  // lagoon on triangles at 120 s made 0.23 m^3 in five such steps at 16 and
  // 18 iterations, 3.0e-5 % of the day's water). Norms within their minima
  // leave no more than some 1e-3 m^3 a step there, and closing them made
  // the harbour example a fifth slower. One at the cap above its maxima is
  // taken again (unless it is at the smallest step, where the net may keep
  // it): its closing solves would be spent for nothing.
  const bool within_maxima = resnorm(1) <= pres_max_res && std::max(resnorm(2), resnorm(3)) <= vel_max_res;
  const bool ends_here = iter == maxiter ? within_maxima || qel::flow::step_at_its_limit()
                                         : qel::flow::norms_end_the_step_stagnated();
  if (ends_here) qel::flow::close_last_correction();
  if (flow_status == 0) return failed_solve();
  PVFC();

  refresh_derived_fields();
  if (debug_mode) FLOW_STEP_STAT(0);

  if (iter == 2) console_line(qel::flow::iteration_line(1));
  if (iter % nprint == 0) console_line(qel::flow::iteration_line(iter));
  return judge();
}

// After the outer iterations: rain and evaporation, the end-of-step update,
// friction of the final velocities, structure flows, statistics, balance.
void close_step() {
  qel::solver::factor_reuse_end();
  if (MET_DATA::rainevap_on) FLOW_RAINEVAP();
  VELFACE_ETA();
  FRIC_EVAL();
  STRUCT_FLOW_OUT();
  FLOW_STEP_STAT(1);
  if (water_balance_on) FLOW_MASS_BALANCE();
}

}  // namespace

namespace qel::flow {

std::string iteration_line(int iteration) {
  using namespace qel::text;
  std::string line = " " + fmt_i(iteration, 8);
  for (int e = 1; e <= 3; ++e) line += "   " + fmt_e(resnorm(e), 12, 4, 1);
  return line;
}

}  // namespace qel::flow

void FLOW_IMP() {
  qel::solver::factor_reuse_begin();  // factors kept within this step only
  preamble();
  FLOW_SRCSNK_STATIC();
  for (iter = 1; iter <= maxiter; ++iter) {
    const Outcome outcome = outer_iteration();
    if (outcome == Outcome::converged) break;
    if (outcome == Outcome::reduce) {
      // The step is taken again from the old level with half the step; this
      // call does none of its remaining work.
      FLOW_RECALCULATE();
      FLOW_IMP();
      return;
    }
  }
  close_step();
}
