// Derivative settings: cards, the method fallback, stencil capacity, spacing ratios.
#include <gtest/gtest.h>

#include <string>

#include "DER_LIB.h"
#include "FLOW_DATA.h"
#include "GRID_DATA.h"
#include "numerics/der_fixture.h"
#include "support/grid_fixtures.h"
#include "numerics/der_settings.h"
#include "base/card_values.h"
#include "base/messages.h"
#include "base/platform.h"
#include "support/run_helpers.h"

using qel::ConsoleCapture;
using qel::test::DiagFileScope;
using qel::test::run_expecting_stop;

namespace {

// Puts one card line (and a following card) on the card unit, positioned
// after the first line, and offers the card word to DER_CARDS.
bool offer(const std::string& line) {
  auto& unit = qel::card_unit();
  unit.open_text(line + "\nNEXT_CARD 1\n", "test.qelcards");
  std::string record;
  unit.read(record);
  const std::string word = record.substr(0, record.find_first_of(" ,"));
  bool found = false;
  DER_CARDS(qel::card_word(word), found);
  return found;
}

}  // namespace

TEST(DerCards, ValuesSetTheSettings) {
  struct Case {
    const char* line;
    int method, power, limiter;
  } cases[] = {
      {"SPATIAL_DERIVATIVE_METHOD CBGG", 1, 2, 0},
      {"SPATIAL_DERIVATIVE_SCHEME CELL-BASED_GREEN-GAUSS_CELL-RECON", 2, 2, 0},
      {"SPATIAL_DERIVATIVE CBWLSFS", 6, 2, 0},
      {"SPATIAL_DERIVATIVES CELL-BASED_FINITE-DIFFERENCE", 8, 2, 0},
      {"SPATIAL_DERIVATIVES, CBFD", 8, 2, 0},
      {"INVERSE_DISTANCE_POWER -3", 2, 0, 0},
      {"INVERSE_DISTANCE_POWER 5", 2, 2, 0},
      {"INVERSE_DISTANCE_POWER 1", 2, 1, 0},
      {"SLOPE_LIMITER LCDV", 2, 2, 8},
      {"SLOPE_LIMITER VAN_ALBADA", 2, 2, 3},
      {"SLOPE_LIMITER minmod", 2, 2, 0},  // lower case matches nothing: unchanged
  };
  DiagFileScope diag;
  ConsoleCapture console;
  for (const auto& c : cases) {
    DER_DEFAULTS();
    EXPECT_TRUE(offer(c.line)) << c.line;
    EXPECT_EQ(DER_LIB::der_method, c.method) << c.line;
    EXPECT_EQ(DER_LIB::idw_power, c.power) << c.line;
    EXPECT_EQ(DER_LIB::ilimiter, c.limiter) << c.line;
  }
  DER_DEFAULTS();
  DER_LIB::ilimiter = 5;
  offer("SLOPE_LIMITER NONE");
  EXPECT_EQ(DER_LIB::ilimiter, 0);
  EXPECT_FALSE(offer("SPATIAL_DERIVATIVE_ORDER 2"));
  qel::card_unit().close();
}

TEST(DerCards, InvalidAndUnbuiltMethodsStopTheRun) {
  struct Case {
    const char* line;
    const char* message;
  } cases[] = {
      {"SPATIAL_DERIVATIVE_METHOD cbgg", "ERROR: Invalid spatial derivative method or scheme\n"},
      {"SPATIAL_DERIVATIVE_METHOD CBGGFR", "ERROR: Spatial derivative method not available: CBGGFR\n"},
      {"SPATIAL_DERIVATIVE_METHOD CELL-BASED_GREEN-GAUSS_LINEAR",
       "ERROR: Spatial derivative method not available: CELL-BASED_GREEN-GAUSS_LINEAR\n"},
      {"SPATIAL_DERIVATIVE NBGG", "ERROR: Spatial derivative method not available: NBGG\n  Card: SPATIAL_DERIVATIVE\n"},
      {"SPATIAL_DERIVATIVES CBWLSNS", "ERROR: Spatial derivative method not available: CBWLSNS\n"},
      {"INVERSE_DISTANCE_POWER two", "ERROR: Could not read value of card:\nINVERSE_DISTANCE_POWER\n"},
      {"SLOPE_LIMITER", "ERROR: Could not read value of card:\nSLOPE_LIMITER\n"},
  };
  for (const auto& c : cases) {
    DiagFileScope diag;
    ConsoleCapture console;
    DER_DEFAULTS();
    EXPECT_EQ(run_expecting_stop([&] { offer(c.line); }), 1) << c.line;
    EXPECT_NE(diag.text().find(c.message), std::string::npos) << c.line << "\n" << diag.text();
    EXPECT_EQ(DER_LIB::der_method, 2) << c.line;
  }
  qel::card_unit().close();
}

// A limiter name that matches no entry keeps the option, with a warning
// naming the card and the value (a misspelt limiter never runs silently).
TEST(DerCards, UnknownLimiterIsReportedAndKept) {
  DiagFileScope diag;
  ConsoleCapture console;
  DER_DEFAULTS();
  DER_LIB::ilimiter = 5;
  EXPECT_TRUE(offer("SLOPE_LIMITER van_leer"));
  EXPECT_EQ(DER_LIB::ilimiter, 5);
  EXPECT_NE(diag.text().find("WARNING: Invalid value of card SLOPE_LIMITER: van_leer\n  Slope limiter left at BJ\n"),
            std::string::npos)
      << diag.text();
  qel::card_unit().close();
}

TEST(DerInit, MethodFallbackAndCapacity) {
  // Cartesian: no joint or polygon cells, reconstruction has nothing to do.
  qel::test::grid_cart_all_active();
  qel::test::der_build(2);
  EXPECT_EQ(DER_LIB::der_method, 1);
  EXPECT_EQ(qel::trim_right(DER_LIB::method_names[DER_LIB::der_method]), "CBGG");
  EXPECT_EQ(DER_LIB::der_op_all.method, 1);
  EXPECT_EQ(DER_LIB::der_op_all.iwetdry, 0);
  EXPECT_EQ(DER_LIB::der_op_wet.iwetdry, 1);
  // Capacity holds every working position of the method (cell plus faces).
  EXPECT_EQ(DER_LIB::der_op_wet.nstenmax, GRID_DATA::nmaxfaces + 1);
  EXPECT_EQ(DER_LIB::ncellder, 0);  // nothing changed since the build

  qel::test::grid_tel_transition();
  qel::test::der_build(2);
  EXPECT_EQ(DER_LIB::der_method, 2);
  EXPECT_EQ(DER_LIB::der_op_wet.nstenmax, GRID_DATA::nmaxfaces + 1);
  EXPECT_EQ(DER_LIB::der_op_wet.nrecmax, GRID_DATA::nmaxfaces + 1);

  qel::test::all_wet();
  qel::test::der_fresh(2);
  FLOW_DATA::skew_corr = false;
  DER_INIT();
  EXPECT_EQ(DER_LIB::der_method, 1);
  FLOW_DATA::skew_corr = true;
}

TEST(DerInit, SpacingRatios) {
  qel::test::grid_cart_uniform(4, 3, 10.0f);
  qel::test::der_build(1, 0);
  EXPECT_FALSE(DER_LIB::dxratio.allocated());  // no limiter, no ratios

  qel::test::der_build(1, 1);
  for (int i = 1; i <= GRID_DATA::ncells; ++i) {
    EXPECT_FLOAT_EQ(DER_LIB::dxratio(i), 1.0f) << i;
    EXPECT_FLOAT_EQ(DER_LIB::dyratio(i), 1.0f) << i;
  }
  // Column centres 5, 20, 45 (widths 10, 20, 30): (20 - 5) / (45 - 20).
  qel::test::grid_cart_all_active();
  qel::test::der_build(1, 2);
  EXPECT_FLOAT_EQ(DER_LIB::dxratio(2), 0.6f);

  // Telescoping joint cell 2 (centre 25, 15): west neighbour cell 1 (10, 10),
  // east neighbour cell 5 (35, 15), north ghost (25, 25), south cell 3 (25, 5).
  qel::test::grid_tel_transition();
  qel::test::der_build(2, 1);
  EXPECT_FLOAT_EQ(DER_LIB::dxratio(2), 1.5f);
  EXPECT_FLOAT_EQ(DER_LIB::dyratio(2), 1.0f);
}
