// sediment_options.cpp - the last steps of the sediment set-up: options the
// cards left unset, the arrays that exist only for some options, the hard
// bottom, the boundaries, the correction factors, the profile tables and the
// choice of the mixing coefficient.
#include <algorithm>
#include <cmath>
#include <string>

#include "FLOW_DATA.h"
#include "GRID_DATA.h"
#include "SED_DATA.h"
#include "STEER_DATA.h"
#include "base/messages.h"
#include "base/strings.h"
#include "coupling/wave_fields.h"
#include "sediment/bed_composition.h"
#include "sediment/profile_tables.h"
#include "sediment/sediment.h"
#include "sediment/sediment_setup.h"
#include "sediment/wave_transport.h"
#include "structures/structures.h"

using namespace SED_DATA;
using sedsetup::filled;
using sedsetup::positive;

namespace {

// The adaptation coefficient divides by the length or time of its method
// (and by the bed-load and suspended-load lengths for methods 5 and 6): a
// value of 0 or less is refused before the run starts.
void adaptation_divisors() {
  auto need = [](float value, const char* card) {
    if (!(value > 0.0f))
      DIAG_ERROR(std::string("Invalid adaptation setting of card: ") + card, "  The value must be larger than 0");
  };
  switch (adapt_tot_method) {
    case 1: need(adapt_len_tot, "ADAPTATION_LENGTH_TOTAL"); break;
    case 2: need(adapt_time_tot, "ADAPTATION_TIME_TOTAL"); break;
    case 4:
      need(adapt_eros_len_tot, "ADAPTATION_EROS_LENGTH_TOTAL");
      need(adapt_depo_len_tot, "ADAPTATION_DEPO_LENGTH_TOTAL");
      break;
    case 5:
    case 6:
      if (adapt_bed_method == 1) need(adapt_len_bed, "ADAPTATION_LENGTH_BED");
      if (adapt_bed_method == 2) need(adapt_time_bed, "ADAPTATION_TIME_BED");
      if (adapt_sus_method == 1) need(adapt_len_sus, "ADAPTATION_LENGTH_SUSPENDED");
      if (adapt_sus_method == 2) need(adapt_time_sus, "ADAPTATION_TIME_SUSPENDED");
      if (adapt_sus_method == 3) need(adapt_alpha, "ADAPTATION_COEFFICIENT_SUSPENDED");
      break;
    default: break;
  }
}

// Adaptation lengths per cell for the methods that need them.
void adaptation_lengths() {
  adaptation_divisors();
  const int m = adapt_tot_method;
  if (m == 5 || m == 6) {
    filled(lbed, adapt_len_bed);
    filled(lsus, adapt_len_sus);
  }
  if (m == 3 || m == 5 || m == 6) {
    filled(ltot, adapt_len_tot);
    if (m == 3)
      READ_BED_DATASET(adapt_len_file, adapt_len_path, ltot, positive, "  An adaptation length must be larger than 0");
  }
}

// Hiding and exposure: Parker for one class with a varying D50, Wu otherwise;
// the coefficient by the capacity formula.
void hiding_defaults() {
  if (hidexp_form < 0) hidexp_form = (nsed == 1 && d50_var_on) ? 2 : 3;
  if (hidexp_coef < 0.0f) {
    constexpr float by_formula[] = {1.0f, 0.3f, 0.5f, 0.3f, 0.6f};  // LUND-VRAX .. WU
    hidexp_coef = by_formula[std::clamp(cap_form, 1, 5) - 1];
  }
  // The capacity routines read the factors whatever the formulation.
  filled(varsigma, 1.0f);
}

// Two digits with a leading zero (three from 100), enough for every class
// and layer, so that output names stay distinct.
void class_labels() {
  const int n = std::max({20, nsed, nlay});
  class_label.allocate(n);
  for (int j = 1; j <= n; ++j) {
    std::string s = std::to_string(j);
    class_label(j) = s.size() < 2 ? "0" + s : s;
  }
}

void hard_bottom() {
  filled(hardzb, -999.0f);
  if (hardbot_on) PREPARE_HARD_BOTTOM();
  STRUCT_HARDBOTTOM();
}

// Constant wave conditions belong to a run without coupled waves.
void constant_waves() {
  if (!const_wave_on) return;
  if (STEER_DATA::run_mode == 3 || STEER_DATA::run_mode == 4) {
    DIAG_WARNING("Constant wave conditions ignored in a run with coupled waves",
                 "  Cards: CONSTANT_WAVE_HEIGHT, CONSTANT_WAVE_PERIOD, CONSTANT_WAVE_DIRECTION");
    const_wave_on = false;
    return;
  }
  STEER_DATA::run_mode = 5;
  // The flow step reads every wave field of the flow grid in this mode, as
  // in the coupled ones: all of them at their start values (no radiation
  // stress), then the constant waves.
  ALLOCATE_FLOW_WAVE_FIELDS();
  CONST_WAVE_FIELDS();
}

void wave_transport() {
  sed_bal_cum = 0.0;
  sed_bal_started = false;
  sed_bal_store0 = 0.0;
  sed_bal_storage = 0.0;
  sed_bal_undecided = 0.0;
  if (STEER_DATA::run_mode < 3) wave_sed_on = false;
  if (!wave_sed_on) return;
  roller_sus_fac = suspload_fac * onshore_fac * roller_fac;
  asym_bed_fac = onshore_fac * bedload_fac * asym_fac;
  undertow_sus_fac = suspload_fac * offshore_fac * undertow_fac;
  undertow_bed_fac = bedload_fac * offshore_fac * undertow_fac;
  filled(qwsk, 0.0f);
  filled(qwsk_lund, 0.0f);
}

void correction_and_mixing() {
  filled(btk, btk_const);
  filled(btk1, btk_const);
  if (FLOW_DATA::tscheme == 2) filled(btk2, btk_const);
  if (conc_profile > 0) BUILD_PROFILE_TABLES();
  filled(bsk, btk_const);
  // The step always adds eddy viscosity / schmidt and mix_coef: one of them
  // is neutralised.
  if (mix_const_on) {
    schmidt = 1.0e25f;
  } else {
    mix_coef = 0.0f;
  }
}

}  // namespace

void RESOLVE_SEDIMENT_OPTIONS() {
  if (morph_after_ramp) morph_start = FLOW_DATA::rampdur;
  adaptation_lengths();
  repose_angle = std::tan(repose_angle * 0.017453292f);
  filled(Sb, 0.0f);
  bedslope_form = std::max(bedslope_form, 0);
  filled(qbk, 0.0f);
  hiding_defaults();
  class_labels();
  hard_bottom();
  constant_waves();
  wave_transport();
  a_watanabe_eff = a_watanabe / FLOW_DATA::rho_water * 0.101936795f;
  READ_SEDIMENT_BOUNDARY_DATA();
  correction_and_mixing();
}
