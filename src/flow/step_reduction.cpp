// step_reduction.cpp - FLOW_RECALCULATE: a flow step that failed is taken
// again with half the time step.
//
// The step is halved relative to the input step (dt = dt0 / 2^ndtred), the
// clock goes back to the start of the failed step (never before the start of
// the run) and forward by the new step, and every field the failed attempt
// changed is restored from the old level: flow, and sediment and salinity
// when they are on. The fields derived from them are rebuilt as the step's
// preamble expects them. At the eighth halving, a step of dt0/256, the model
// is taken to diverge and the run ends. The ramp factor is not recomputed.
#include <cmath>

#include "DER_LIB.h"
#include "FLOW_DATA.h"
#include "GRID_DATA.h"
#include "SAL_DATA.h"
#include "SED_DATA.h"
#include "base/messages.h"
#include "base/platform.h"
#include "base/text_format.h"
#include "boundary/boundary.h"
#include "flow/flow.h"
#include "flow/flow_parallel.h"
#include "flow/flow_step.h"
#include "flow/friction.h"
#include "grid/face_interp.h"
#include "numerics/der_grad.h"
#include "numerics/der_settings.h"
#include "output/debug_output.h"
#include "solver/factor_reuse.h"

namespace {

using namespace FLOW_DATA;

// The flow fields of the old level, the correction cleared.
void restore_flow() {
  const int nmaxfaces = GRID_DATA::nmaxfaces;
#pragma omp for schedule(static)
  for (int i = 1; i <= GRID_DATA::ncellsd; ++i) {
    u(i) = u1(i);
    v(i) = v1(i);
    p(i) = p1(i);
    prem(i) = prem1(i);
    h(i) = h1(i);
    iwet(i) = iwet1(i);
    hdry(i) = hdry1(i);
    for (int k = 1; k <= nmaxfaces; ++k) flux(k, i) = flux1(k, i);
    pp(i) = 0.0f;
    dppx(i) = 0.0f;
    dppy(i) = 0.0f;
  }
}

// The bed and the concentrations of the old level; the profile factors when
// a concentration profile is used; the mixing-layer fractions and the layer
// thicknesses when several size classes sort.
void restore_sediment() {
  using namespace SED_DATA;
  const bool profile = conc_profile > 0;
  const bool sorting = !single_size;
#pragma omp for schedule(static)
  for (int i = 1; i <= GRID_DATA::ncellsd; ++i) {
    GRID_DATA::zb(i) = zb1(i);
    for (int k = 1; k <= Ctk1.size(2); ++k) Ctk(i, k) = Ctk1(i, k);
    if (profile)
      for (int k = 1; k <= btk1.size(2); ++k) btk(i, k) = btk1(i, k);
    if (sorting) {
      for (int k = 1; k <= pbk1.size(2); ++k) pbk(i, k, 1) = pbk1(i, k);
      for (int l = 1; l <= db1.size(2); ++l) db(i, l) = db1(i, l);
    }
  }
}

}  // namespace

bool qel::flow::step_at_its_limit() {
  return dt0 * step_limit_fraction >= dt0 / std::pow(2.0f, static_cast<float>(ndtred + 1));
}

void FLOW_RECALCULATE() {
  qel::solver::factor_reuse_forget();  // no factor of the failed attempt is used again
  // 1 to 3: the halved step and the clock.
  ndtred = ndtred + 1;
  tscheme = 1;
  ndtsteps = 1;
  const float step = dt0 / std::pow(2.0f, static_cast<float>(ndtred));
  timesec = std::max(tstart, timesec - dt) + step;
  dt = step;
  timehrs = timesec / 3600.0f;

  // 4. The limit.
  if (dt0 * qel::flow::step_limit_fraction >= step) {
    DEBUG_OUTPUT();
    if (qel::flow::kept_steps_ran_out())
      DIAG_ERROR("Model is divergent",
                 "  The tenth step in a row kept at the smallest time step above its maximum residuals",
                 "  Please check model setup and restart run");
    DIAG_ERROR("Model is divergent", "  Please check model setup and restart run");
  }

  // 5.
  qel::console_write_line("");
  qel::console_write_line(qel::text::free_line({"Time Step Reduced. Recalculating ..."}));

  // 6. The old level.
  const bool sediment = SED_DATA::sed_on;
#pragma omp parallel if (qel::flow::in_parallel(GRID_DATA::ncells))
  {
    restore_flow();
    if (sediment) restore_sediment();
  }
  if (SAL_DATA::calc_salinity) {
    using namespace SAL_DATA;
    const int ncellsd = GRID_DATA::ncellsd;
#pragma omp parallel for schedule(static) if (qel::flow::in_parallel(GRID_DATA::ncells))
    for (int i = 1; i <= ncellsd; ++i) {
      sal(i) = sal_old(i);
      sal_rem(i) = sal_old_rem(i);
    }
  }

  // 7. The derived fields of the restored level.
  FLOW_WETDRY(0);
  DER_WETDRY_UPDATE();
  BND_FACE_FLUX();
  DER_GRADVEC_EVAL(DER_LIB::der_op_wet, DER_LIB::ilimiter, u, v, dux, duy, dvx, dvy);
  qel::flow::face_pressures();
  FLOW_FACE_REFRESH();
  FRIC_EVAL();
  FLOW_EDDYVIS();
}
