// A fresh meteorological module, a diagnostic file of its own, a captured
// console, and card texts offered to MET_CARDS as the card-file loop does.
#pragma once

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "MET_DATA.h"
#include "RUN_DATA.h"
#include "base/card_values.h"
#include "base/platform.h"
#include "met/met.h"
#include "support/card_fixtures.h"
#include "support/run_helpers.h"

namespace qel::test {

// Card file /runs/bay/bay.qelcards and its model-parameters file.
class MetCardTest : public ::testing::Test {
 protected:
  void SetUp() override {
    RUN_DATA::flow_path = "/runs/bay/";
    RUN_DATA::params_file = "/runs/bay/bay_mp.h5";
    MET_DEFAULT();
  }
  void TearDown() override {
    qel::card_unit().close();
    RUN_DATA::flow_path.clear();
    RUN_DATA::params_file.clear();
    MET_DEFAULT();
  }
  // The words of `text` that MET_CARDS did not take.
  static std::vector<std::string> read_met_cards(const std::string& text) {
    return read_cards_through(text, MET_CARDS);
  }
  DiagFileScope diag;
  ConsoleCapture console;
};

}  // namespace qel::test
