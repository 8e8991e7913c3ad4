// Fixture of the boundary card tests: a fresh boundary module, a temporary
// directory beside the card file holding the (empty) boundary ID and series
// files the cards name, and the card text read through the run's card loop.
#pragma once

#include <gtest/gtest.h>

#include <filesystem>
#include <string>

#include "BND_DATA.h"
#include "FLOW_DATA.h"
#include "GRID_DATA.h"
#include "RUN_DATA.h"
#include "base/card_values.h"
#include "base/platform.h"
#include "boundary/boundary.h"
#include "run/flow_init.h"
#include "support/run_helpers.h"

namespace qel::test {

class BoundaryCardTest : public ::testing::Test {
 protected:
  void SetUp() override {
    BND_DEFAULT();
    GRID_DATA::grid_angle = 0.0f;
    FLOW_DATA::start_date[0] = 0;
    FLOW_DATA::startjdate = 0.0;
    RUN_DATA::flow_path = diag.dir().dir();
    RUN_DATA::params_file = diag.dir().file("run_mp.h5");
    for (const char* name : {"strings.bid", "cells.h5", "mesh.2dm", "wse.xys", "flux.tsd", "series.h5",
                             "parent.qelcards", "parent_grid.h5", "adc.15", "adc.grd"})
      diag.dir().write(name, "");
  }
  void TearDown() override {
    qel::card_unit().close();
    BND_DEFAULT();
    GRID_DATA::grid_angle = 0.0f;
    FLOW_DATA::start_date[0] = 0;
    FLOW_DATA::startjdate = 0.0;
    RUN_DATA::flow_path.clear();
    RUN_DATA::params_file.clear();
  }

  // Reads `text` as the card file, every line offered to the card chain.
  void read_cards(const std::string& text) {
    qel::card_unit().open_text(text, diag.dir().file("run.qelcards"));
    qel::read_card_chain(1000);
  }

  // Reads `text` as the card file in a fresh module, expecting the run to
  // stop with exit status 1; returns what the diagnostic file received.
  std::string fatal_text(const std::string& text) {
    BND_DEFAULT();
    std::filesystem::remove(RUN_DATA::diag_file);
    EXPECT_EQ(run_expecting_stop([&] { read_cards(text); }), 1);
    return diag.text();
  }

  // A boundary block around `body`, named by its cell string.
  static std::string block(const std::string& body, const std::string& string = "CELLSTRING strings.bid 3") {
    return "BOUNDARY_BEGIN\n  " + string + "\n" + body + "\nBOUNDARY_END\n";
  }

  std::string file(const std::string& name) const { return diag.dir().file(name); }

  DiagFileScope diag;
  ConsoleCapture console;
};

}  // namespace qel::test
