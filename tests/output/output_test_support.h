// Helpers of the output tests: the card chain over a card file written at
// test time, and a fresh output module.
#pragma once

#include <string>
#include <utility>

#include "FLOW_DATA.h"
#include "HOTSTART_DATA.h"
#include "MET_DATA.h"
#include "OUTPUT_DATA.h"
#include "ROLLER_DATA.h"
#include "RUN_DATA.h"
#include "SAL_DATA.h"
#include "SED_DATA.h"
#include "STEER_DATA.h"
#include "base/card_values.h"
#include "base/platform.h"
#include "met/met.h"
#include "output/output.h"
#include "run/flow_init.h"
#include "salinity/salinity.h"
#include "support/run_helpers.h"

namespace qel::test {

// The output module as the defaults leave it, for a card file in `dir`.
inline void fresh_output(const std::string& flow_path = "/runs/bay/") {
  RUN_DATA::flow_path = flow_path;
  RUN_DATA::flow_name = "bay";
  // The salinity and meteorological defaults register their output cards;
  // the salinity switch a test set stays.
  const bool salinity = SAL_DATA::calc_salinity;
  // The meteorological defaults release the met fields and clear the curve's
  // wind: the fields a test set for the output stay.
  using namespace MET_DATA;
  qel::Array1<float> kept[] = {{}, {}, {}, {}, {}};
  qel::Array1<float>* fields[] = {&wind_u, &wind_v, &tauwindx, &tauwindy, &pressatm};
  for (int k = 0; k < 5; ++k) std::swap(kept[k], *fields[k]);
  const float curve[] = {wind_curve_u, wind_curve_v, tauwind_curve_x, tauwind_curve_y};
  SAL_DEFAULT();
  MET_DEFAULT();
  for (int k = 0; k < 5; ++k) std::swap(kept[k], *fields[k]);
  wind_curve_u = curve[0];
  wind_curve_v = curve[1];
  tauwind_curve_x = curve[2];
  tauwind_curve_y = curve[3];
  SAL_DATA::calc_salinity = salinity;
  OUTPUT_DEFAULT();
  // The text files an earlier set-up began afresh and never wrote: a run's
  // set-up of its output files forgets them, so does a fresh module.
  OUTPUT_DATA::text_files_pending.clear();
}

// The switches of the other modules that the output reads, as a flow-only
// cold start of a card file without QEL_VERSION sets them.
inline void reset_other_modules() {
  SED_DATA::sed_on = false;
  SED_DATA::single_size = true;
  SED_DATA::sed_model = 1;
  SED_DATA::adapt_tot_method = 1;
  SED_DATA::wave_sed_on = false;
  SED_DATA::perc_on.fill(false);
  SED_DATA::nsed = SED_DATA::nlay = 0;
  SAL_DATA::calc_salinity = false;
  STEER_DATA::wave_on = false;
  ROLLER_DATA::calc_roller = false;
  MET_DATA::wind_curve_on = MET_DATA::pres_curve_on = MET_DATA::windpres_field_on = false;
  MET_DATA::pres_field_on = MET_DATA::metsta_on = false;
  MET_DATA::windpres_field_type = 0;
  FLOW_DATA::wave_flux_on = false;
  FLOW_DATA::debug_mode = false;
  FLOW_DATA::sol_scheme = 0;
  FLOW_DATA::predcorr_on = false;
  HOTSTART_DATA::cold_start = true;
  RUN_DATA::input_version = 0.0f;
}

// Runs the card chain of the flow start-up over `text`; returns the console.
inline std::string run_cards(const DiagFileScope& diag, const std::string& text) {
  diag.dir().write("cards.qelcards", text);
  card_unit().open(diag.dir().file("cards.qelcards"));
  ConsoleCapture console;
  read_card_chain(1000);
  card_unit().close();
  return console.text();
}

}  // namespace qel::test
