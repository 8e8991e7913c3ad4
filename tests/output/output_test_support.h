// Helpers of the output tests: the card chain over a card file written at
// test time, and a fresh output module.
#pragma once

#include <string>

#include "OUTPUT_DATA.h"
#include "RUN_DATA.h"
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
  SAL_DEFAULT();
  MET_DEFAULT();
  OUTPUT_DEFAULT();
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
