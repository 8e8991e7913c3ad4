// A fresh sediment module and a card text read through READ_SEDIMENT_CARD as
// the card-file loop reads it.
#pragma once

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "GRID_DATA.h"
#include "RUN_DATA.h"
#include "SED_DATA.h"
#include "base/card_values.h"
#include "base/platform.h"
#include "base/strings.h"
#include "base/text_list.h"
#include "sediment/sediment.h"
#include "support/card_fixtures.h"
#include "support/run_helpers.h"

namespace qel::test {

// The sediment module as at the start of a run: defaults, no records, no
// cell-string names, no dataset names.
inline void fresh_sediment_module() {
  using namespace SED_DATA;
  SEDIMENT_DEFAULTS();
  sed_class.deallocate();
  bed_layer.deallocate();
  flux_cs_names.clear();
  source_cs_names.clear();
  mix_coef = 0.0f;
  sed_inflow_rate = 0.0f;
  sed_bal_cum = 0.0;
  sed_bal_started = false;
  sed_bal_store0 = 0.0;
  sed_bal_storage = 0.0;
  adapt_len_file.clear();
  adapt_len_path.clear();
  hardbot_file.clear();
  hardbot_path.clear();
  frac_file.clear();
  frac_path.clear();
  // Arrays a set-up or an earlier test left behind.
  for (qel::Array1<float>* a : {&diam, &diamlim, &logdiamlim, &dstar, &shields_cr, &taucr, &csf, &wsfall, &d50, &d90,
                                &zb0, &zb1, &Ct, &Ctstar, &rs, &sed_res, &sed_resmax, &qtx, &qty, &lbed, &lsus, &ltot,
                                &hardzb, &alphat, &dzb})
    a->deallocate();
  for (qel::Array2<float>* a : {&Ctk, &Ctk1, &ctk2, &btk, &btk1, &btk2, &bsk, &pbk1, &pbkstar, &db, &db1, &dzbk, &Sb,
                                &varsigma, &CtstarP, &Ctkstar, &rsk, &sed_prof_ref, &sed_mix, &dCtkx, &dCtky, &qbk,
                                &qwsk, &qwsk_lund, &prof_table, &ctk_held, &ctk_exchanged, &sed_inflow_coef})
    a->deallocate();
  sed_inflow_given.deallocate();
  pbk.deallocate();
  hard_cells.deallocate();
}

// Reads `text` as a card file: each line's first word is offered to
// READ_SEDIMENT_CARD; returns the words it did not take.
inline std::vector<std::string> read_sediment_cards(const std::string& text) {
  return read_cards_through(text, READ_SEDIMENT_CARD);
}

// Reads `cards` into a fresh module, expecting the run to stop with exit
// status 1 after writing `lines` (consecutive) to the console and the
// diagnostic file.
inline void expect_cards_stop_with(const std::string& cards, const std::vector<std::string>& lines) {
  SCOPED_TRACE(cards);
  DiagFileScope scope;
  ConsoleCapture capture;
  fresh_sediment_module();
  EXPECT_EQ(run_expecting_stop([&] { read_sediment_cards(cards); }), 1);
  std::string joined;
  for (const auto& l : lines) joined += l + "\n";
  EXPECT_NE(scope.text().find(joined), std::string::npos) << scope.text();
  EXPECT_NE(capture.text().find(joined), std::string::npos) << capture.text();
}

// A test with a fresh sediment module, a diagnostic file of its own, a
// captured console and the file names of a card file /runs/bay/bay.qelcards.
class SedimentCardTest : public ::testing::Test {
 protected:
  void SetUp() override {
    fresh_sediment_module();
    RUN_DATA::flow_path = "/runs/bay/";
    GRID_DATA::grid_file = "/runs/bay/bay_grid.h5";
  }
  void TearDown() override {
    qel::card_unit().close();
    RUN_DATA::flow_path.clear();
    GRID_DATA::grid_file.clear();
    fresh_sediment_module();
  }
  DiagFileScope diag;
  ConsoleCapture console;
};

}  // namespace qel::test
