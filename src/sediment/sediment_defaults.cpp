// sediment_defaults.cpp - SEDIMENT_DEFAULTS: the start value of every
// sediment setting and the name tables of the option codes.
#include "sediment/sediment.h"

#include "SED_DATA.h"
#include "sediment/sediment_cards.h"

namespace {

// Puts the sediment globals of SED_DATA into their start state. SEDIMENT_DEFAULTS first has
// name_tables build the option tables through fill, then registers the card words and assigns the
// settings. A name's position in its table is its option code, so the codes assigned later, such
// as sed_model = 1, index these tables. The percentile lookup is built last, from perc_list.
void fill(qel::Array1<std::string>& table, int first, std::initializer_list<const char*> names) {
  // Both bounds are inclusive: five names from code 1 occupy 1..5, six names from code 0 occupy
  // 0..5.
  table.allocate(first, first + static_cast<int>(names.size()) - 1);
  int code = first;
  for (const char* n : names) table(code++) = n;
}

void name_tables() {
  using namespace SED_DATA;
  fill(sed_model_names, 1, {"NET", "A-D", "EXNER", "WATANABE", "LUND_VRAX"});
  fill(cap_names, 1, {"LUND-VRAX", "VAN_RIJN", "WATANABE", "SOULSBY", "WU"});
  fill(profile_names, 1, {"EXPONENTIAL", "ROUSE", "LUND-VRAX", "VAN_RIJN"});
  // Tables with a "NONE" entry start at 0, the others at 1; reordering names changes what an
  // existing code selects.
  fill(hidexp_names, 0, {"NONE", "EGIAZAROFF", "PARKER", "WU", "ASHIDA_MICHIUE", "HAYASHI"});
  fill(bedslope_names, 0, {"NONE", "DEY", "BAILARD", "WU"});
  fill(thick_names, 0, {"NONE", "CONSTANT", "LAYER_THICKNESS", "LAYER_DATASET"});
  fill(comp_names, 0, {"NONE", "D50_SIGMA", "D16_D50_D84", "D35_D50_D90", "SIZE_CLASS_FRACTIONS",
                       "FRACTIONS_DATASET", "PERCENTILES"});
  fill(adapt_tot_names, 1, {"CONSTANT_LENGTH", "CONSTANT_TIME", "SPATIAL_LENGTH", "CONSTANT_EROS_DEPO_LENGTH",
                            "MAX_BED_SUSP_LENGTH", "WGHT_AVG_BED_SUSP_LENGTH"});
  // Codes are not interchangeable between the adaptation tables: 3 is CONSTANT_ALPHA here but
  // SPATIAL_LENGTH for the total and bed loads.
  fill(adapt_sus_names, 1, {"CONSTANT_LENGTH", "CONSTANT_TIME", "CONSTANT_ALPHA", "CONSTANT_EROS_DEPO_LENGTH",
                            "ARMANINI_DISILVIO", "LIN", "GALLAPPATTI", "XBEACH"});
  fill(adapt_bed_names, 1, {"CONSTANT_LENGTH", "CONSTANT_TIME", "SPATIAL_LENGTH", "CONSTANT_EROS_DEPO_LENGTH",
                            "DEPTH_DEPENDANT"});
}

}  // namespace

// The record arrays, the cell-string lists, mix_coef, sed_inflow_rate and
// the dataset names keep their start-of-run values.
void SEDIMENT_DEFAULTS() {
  using namespace SED_DATA;
  name_tables();
  REGISTER_SEDIMENT_CARD_WORDS();

  sed_on = false;
  sed_model = 1;
  cap_form = 1;
  single_size = true;
  bedcomp_on = true;
  bedcomp_start = 0.0f;
  morph_on = false;
  morph_start = 0.0f;
  morph_after_ramp = false;
  morph_fac = 1.0f;
  sed_coupling = true;
  // With 20, SED_OUTER_ITERATION first tests convergence at iteration 10, unless the residual is
  // below 1e-12 earlier, and returns 21 when the cap is reached.
  sed_maxiter = 20;
  sed_unconverged_steps = 0;
  sed_stalled_steps = 0;
  bed_maxiter = 10;
  // At 1e-8, a step that stops before the cap with a class residual above 100 x 1e-8 = 1e-6 counts
  // as stalled.
  ctk_tol = 1.0e-8f;
  pbk_tol = 1.0e-8f;
  sed_balance_on = false;

  rhosed = 2650.0f;
  porosity = 0.4f;
  corey = 0.7f;
  bedload_fac = 1.0f;
  suspload_fac = 1.0f;
  a_watanabe = 0.5f;
  // -1 lies below the first code of hidexp_names, so it names no formula; bedslope_form starts the
  // same way.
  hidexp_form = -1;
  hidexp_coef = -1.0f;
  mix_const_on = false;
  schmidt = 1.0f;
  conc_profile_sel = 1;
  conc_profile = 1;
  btk_const = 0.3f;

  adapt_tot_method = 1;
  adapt_sus_method = 1;
  adapt_bed_method = 1;
  adapt_ws_opt = 1;
  adapt_len_tot = 10.0f;
  adapt_eros_len_tot = 10.0f;
  adapt_depo_len_tot = 5.0f;
  adapt_time_tot = 2.0f;
  adapt_len_sus = 10.0f;
  adapt_eros_len_sus = 10.0f;
  adapt_depo_len_sus = 5.0f;
  adapt_time_sus = 2.0f;
  adapt_alpha = 2.0f;
  adapt_len_bed = 10.0f;
  adapt_eros_len_bed = 10.0f;
  adapt_depo_len_bed = 5.0f;
  adapt_time_bed = 2.0f;
  adapt_depth_fac = 10.0f;

  nsed = 0;
  nsed_card.clear();
  nsed_card_line = 0;
  nlay = 0;
  lay_count = 0;
  mixlay_const = false;
  mixlay_thick = 0.01f;
  lay_thick_min = 0.01f;
  lay_thick_max = 0.5f;
  lay_thick_ref = 0.025f;
  bedslope_on = true;
  bedslope_form = -1;
  bedslope_coef = 0.1f;
  bedslope_bl_coef = 1.6f;
  bedslope_sus_coef = 0.02f;
  aval_on = false;
  repose_angle = 32.0f;
  aval_maxiter = 200;
  aval_relax = 0.1f;
  hardbot_on = false;
  nhard = 0;

  // Type 1 gives inflow ghosts the boundary cell's capacity times sed_inflow_fac; type 2 derives
  // their concentration from sed_inflow_rate.
  sed_inflow_type = 1;
  sed_inflow_fac = 1.0f;
  n_flux_cs = 0;
  n_source_cs = 0;
  n_sed_cs = 0;
  flux_cs_file.clear();
  source_cs_file.clear();
  wave_sed_on = false;
  onshore_fac = offshore_fac = asym_fac = roller_fac = undertow_fac = 1.0f;
  const_wave_on = false;
  const_whgt = 0.08f;
  const_wper = 1.5f;
  const_wdir = 0.0f;
  d50_var_on = false;
  trans_size_on = false;
  const_size_on = false;
  d50_size_on = false;
  nperc_given = 0;

  perc_on.fill(false);
  perc_index.fill(0);
  // Inverts perc_list into 1-based positions: a percentile stored at perc_list[2] gets index 3,
  // while unlisted ones keep the 0 filled in above.
  for (int i = 1; i <= n_perc; ++i) perc_index[static_cast<size_t>(perc_list[static_cast<size_t>(i - 1)])] = i;
}
