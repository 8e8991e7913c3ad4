// sal_imp.cpp - the salinity transport step.
//
// Per cell of area A, the depth-averaged salinity S (ppt) of the water column
//
//   d(h S)/dt + div(q S) - div(eps h grad S) = 0,
//
// with q the face volume fluxes of the flow step just made and eps the face
// eddy viscosity over the Schmidt number. The storage term keeps the previous
// depth (h1, and h2 in the three-level form): the continuity of the flow step
// has already taken the change of volume through the faces, so a uniform
// salinity stays uniform and the salt in the water is kept. Assembled in the
// shared linear-system form (acoef, su, sp) and solved in sweeps, each with
// the deferred correction of the higher-order advection schemes and the salt
// the structures bring from the present salinity of their upstream sides,
// until the residual norm is small.
#include <cmath>
#include <string>

#include "DER_LIB.h"
#include "FLOW_DATA.h"
#include "GRID_DATA.h"
#include "SAL_DATA.h"
#include "base/messages.h"
#include "base/platform.h"
#include "base/text_format.h"
#include "flow/flow_step.h"
#include "numerics/defcor.h"
#include "numerics/defcor_grad.h"
#include "numerics/der_grad.h"
#include "output/debug_output.h"
#include "salinity/salinity.h"
#include "solver/factor_reuse.h"
#include "solver/solve.h"
#include "structures/structures.h"

using namespace SAL_DATA;

namespace {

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
  DER_GRAD_EVAL(DER_LIB::der_op_wet, DER_LIB::ilimiter, sal, dsalx, dsaly);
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

void COEFFSOURCESINK_SAL(conv_fn weight) {
  using namespace GRID_DATA;
  using FLOW_DATA::acoef;
  using FLOW_DATA::h1;
  using FLOW_DATA::h2;
  using FLOW_DATA::sp;
  const float dt = FLOW_DATA::dt;
  // The three-level form needs the level before the previous one, kept only
  // when the flow keeps its own (sal_old2 allocated).
  const bool two_level = FLOW_DATA::tscheme == 1 || !sal_old2.allocated();
  const float wt_old = FLOW_DATA::wt_old, wt_older = FLOW_DATA::wt_older;
  const float rschmidt = 1.0f / sal_schmidt;
  const int n = ncells;
#pragma omp parallel for schedule(static) if (n > qel::team_min_cells)
  for (int i = 1; i <= n; ++i) {
    const float a = areap(i) / dt;
    if (two_level) {
      const float c = a * h1(i);
      susal(i) = c * sal_old(i);
      sp(i) = -c;
    } else {
      const float c1 = wt_old * h1(i) * a;
      const float c2 = wt_older * h2(i) * a;
      sp(i) = c2 - c1;
      susal(i) = c1 * sal_old(i) - c2 * sal_old2(i);
    }
    for (int k = 1; k <= ncface(i); ++k) {
      const float d = FLOW_DATA::diffk(k, i) * rschmidt * FLOW_DATA::hk(k, i) * dsxy(k, i);
      acoef(k, i) = weight(d, FLOW_DATA::flux(k, i));
    }
  }
}

void SAL_IMP() {
  using FLOW_DATA::resnorm;
  // The flow step's status is its own: a request it left for the next step
  // must survive the salinity solves.
  const int flow_status = FLOW_DATA::flow_status;

  SAL_BND_EVAL();
  COEFFSOURCESINK_SAL(conv_weight_transport(FLOW_DATA::adv_scheme));
  BOUND_SAL();
  if (FLOW_DATA::debug_mode) NAN_REPORT(5);
  qel::console_write_line(qel::text::free_line({"Salinity: itersal  ResidueSal"}));

  resnorm(5) = 100.0f;
  // The sweep at which the test was met; one past the last sweep when it never was.
  int n = sal_maxiter + 1;
  const int ncd = GRID_DATA::ncellsd;
  qel::solver::factor_reuse_begin();  // the sweeps keep their factors within the step
  for (int i = 1; i <= sal_maxiter; ++i) {
    for (int c = 1; c <= ncd; ++c) FLOW_DATA::su(c) = susal(c);
    STRUCT_SAL_INFLOW(FLOW_DATA::su);
    deferred_correction();
    SOLVE(FLOW_DATA::acoef, FLOW_DATA::su, FLOW_DATA::sp, rsal, sal, 5);
    // A failed solve (NaN or Inf included): SOLVE has named the cell.
    if (FLOW_DATA::flow_status == 0) {
      DEBUG_OUTPUT();
      qel::stop_run(1);
    }
    if (i == 1 || i % 10 == 0) qel::console_write_line(sal_sweep_line(i, resnorm(5)));
    // At least six sweeps, however small the residual.
    if (resnorm(5) < sal_tol && i > 5) {
      n = i;
      break;
    }
  }
  qel::solver::factor_reuse_end();
  FLOW_DATA::flow_status = flow_status;
  const std::string line = sal_sweep_line(n, resnorm(5));
  if (n % 10 != 0) qel::console_write_line(line);
  qel::write_diag_line(line);
  SAL_DIAG_STATS();
}

void SAL_DIAG_STATS() {
  using FLOW_DATA::iwet;
  using qel::text::wide::fmt_f;
  using qel::text::wide::fmt_i;
  int nwet = 0;
  float sum = 0.0f;
  float smax = -1.0e6f, smin = 1.0e6f;
  int imax = 1, imin = 1;
  for (int i = 1; i <= GRID_DATA::ncells; ++i) {
    if (iwet(i) != 1) continue;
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
  const float mean = sum / static_cast<float>(nwet > 1 ? nwet : 1);
  const std::string line = "   salavg=" + fmt_f(mean, 6, 3) + ", salmax(" + fmt_i(GRID_DATA::act2full(imax), 6) +
                           ")=" + fmt_f(smax, 6, 3) + ", salmin(" + fmt_i(GRID_DATA::act2full(imin), 6) +
                           ")=" + fmt_f(smin, 6, 3);
  qel::console_write_line(line);
  qel::write_diag_line(line);
}
