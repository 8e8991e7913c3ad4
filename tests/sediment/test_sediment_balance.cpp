// The global sediment balance on two 10 m cells (100 m^2 each) with an open
// boundary on the east side of the second: the six lines byte for byte, the
// cumulative balance over steps, the three-level storage change, the held
// load of dry cells through a drying and a wetting step, and the bed booked
// before the morphologic factor.
#include <gtest/gtest.h>

#include <functional>
#include <string>

#include "base/platform.h"
#include "sediment/sediment.h"
#include "sediment/sediment_step.h"
#include "sediment_state_fixture.h"
#include "support/run_helpers.h"

using namespace SED_DATA;

namespace {

class Balance : public qel::test::SedimentStateTest {
 protected:
  void SetUp() override {
    SedimentStateTest::SetUp();
    grid(2, 1);
    classes({0.2e-3f});
    solid_frac = 0.6f;
    rhosed = 2650.0f;
    FLOW_DATA::dt = 60.0f;
    for (int i = 1; i <= GRID_DATA::ncellsd; ++i) zb0(i) = GRID_DATA::zb(i) = -1.0f;
    FLOW_DATA::flux.allocate(GRID_DATA::nmaxfaces, GRID_DATA::ncellsd);
    FLOW_DATA::flux.fill(0.0f);
  }
  void open_east() { open_strings({{{2, face(2, 2)}}}); }
  // The water depth of cell i at the new and old levels, over the bed at -1 m.
  static void depths(int i, float now, float before) {
    FLOW_DATA::p(i) = (now - 1.0f) / FLOW_DATA::gravinv;
    FLOW_DATA::p1(i) = (before - 1.0f) / FLOW_DATA::gravinv;
  }
  // The balance of a step: its start after the iteration, then, after
  // `bed_update` (the state the bed update leaves), its lines.
  std::string run(const std::function<void()>& bed_update = [] {}) {
    qel::ConsoleCapture console;
    SEDIMENT_BALANCE_START();
    bed_update();
    SEDIMENT_BALANCE();
    EXPECT_EQ(diag.text().substr(diag_seen), console.text());
    diag_seen = diag.text().size();
    return console.text();
  }
  qel::test::DiagFileScope diag;
  size_t diag_seen = 0;
};

const char kHeader[] =
    " Sediment Balance Volumes, cu m\n"
    "              Storage, Net Efflux, Erosion, Deposition, Balance    \n";

TEST_F(Balance, NothingMovesNothingIsLost) {
  EXPECT_EQ(run(), std::string(kHeader) +
                       " Current     0.000E+00  0.000E+00  0.000E+00  0.000E+00  0.000E+00\n"
                       " Cumulative  0.000E+00  0.000E+00  0.000E+00  0.000E+00  0.000E+00\n"
                       " Current Sediment Percent Mass Error:   0.000E+00\n"
                       " Cumulative Sediment Percent Mass Error:   0.000E+00\n");
}

// Erosion in cell 1, deposition in cell 2, a storage gain and outflow through
// the open face (by hand: f = 100 / 2650 m^3 per kg/m^3 m):
//   bed, step:  -0.004 x 60 = -0.24, 0.003 x 60 = 0.18
//   bed, run:   -0.01 x 60 = -0.6, 0.02 x 60 = 1.2
//   storage:    (2 x 0.5 / 0.5 + 1 x 0.2) - (2.1 x 0.4 / 0.5 + 0.2) = 0.32, x f
//   efflux:     60 s x 7.5 m^3/s x 0.2 kg/m^3 / 2650: the face's flow times
//               the cell's concentration, what its equation sends out
// The percent errors divide by |storage| - erosion + deposition + |efflux|.
TEST_F(Balance, StepAndRunByHand) {
  open_east();
  zb0(1) = -0.99f;
  zb0(2) = -1.02f;
  dzb(1) = -0.004f;
  dzb(2) = 0.003f;
  depths(1, 2.0f, 2.1f);
  Ctk(1, 1) = 0.5f;
  Ctk1(1, 1) = 0.4f;
  btk(1, 1) = btk1(1, 1) = 0.5f;
  Ctk(2, 1) = Ctk1(2, 1) = 0.2f;
  FLOW_DATA::flux(face(2, 2), 2) = 7.5f;
  Ctk(GRID_DATA::cell2cell(face(2, 2), 2), 1) = 0.3f;  // the ghost's value leaves with nothing
  EXPECT_EQ(run(), std::string(kHeader) +
                       " Current     1.208E-02  3.396E-02 -2.400E-01  1.800E-01 -1.396E-02\n"
                       " Cumulative  1.208E-02  3.396E-02 -6.000E-01  1.200E+00  6.460E-01\n"
                       " Current Sediment Percent Mass Error:  -2.996E+00\n"
                       " Cumulative Sediment Percent Mass Error:   3.500E+01\n");
  // The next step: the start storage stays that of the first step, the
  // efflux adds up (in double).
  depths(1, 2.0f, 2.0f);
  Ctk1(1, 1) = 0.5f;
  dzb.fill(0.0f);
  const std::string next = run();
  EXPECT_NE(next.find(" Current     0.000E+00  3.396E-02  0.000E+00  0.000E+00  3.396E-02\n"), std::string::npos)
      << next;
  EXPECT_NE(next.find(" Cumulative  1.208E-02  6.792E-02 -6.000E-01  1.200E+00  6.800E-01\n"), std::string::npos)
      << next;
  EXPECT_DOUBLE_EQ(sed_efflux_cum, 2.0 * 60.0 * 7.5 * double(0.2f) / 2650.0);
}

// An inflow face lets in |q| Cg + (a - |q|) (Cg - Ci), a its coefficient in
// the step's equation: efflux negative.
TEST_F(Balance, InflowFaceBooksWhatItsEquationLetIn) {
  open_east();
  const int g = GRID_DATA::cell2cell(face(2, 2), 2);
  FLOW_DATA::flux(face(2, 2), 2) = -2.0f;
  sed_inflow_coef(g, 1) = 3.0f;
  Ctk(g, 1) = 0.5f;
  Ctk(2, 1) = Ctk1(2, 1) = 0.1f;
  const double in = 2.0 * 0.5 + 1.0 * (0.5 - double(0.1f));
  EXPECT_DOUBLE_EQ(SED_FACE_LOAD(2, face(2, 2), 1), -in);
  run();
  EXPECT_NEAR(sed_efflux_cum, -60.0 * in / 2650.0, 1e-15);
}

// A steady suspended load in a closed basin balances, step and run.
TEST_F(Balance, SteadySuspendedLoadBalances) {
  for (int i = 1; i <= 2; ++i) Ctk(i, 1) = Ctk1(i, 1) = 0.7f;
  run();
  const std::string second = run();
  EXPECT_NE(second.find(" Cumulative  0.000E+00  0.000E+00  0.000E+00  0.000E+00  0.000E+00\n"), std::string::npos)
      << second;
  EXPECT_NE(second.find(" Cumulative Sediment Percent Mass Error:   0.000E+00\n"), std::string::npos);
}

// Sediment settling onto the bed: the storage loss balances the deposition
// and both errors stay at round-off.
TEST_F(Balance, SettlingBalances) {
  Ctk1(1, 1) = 1.0f;
  Ctk(1, 1) = 0.4f;
  // 0.6 kg/m^3 x 1 m x 100 m^2 / 2650 of grains over 100 m^2 with 0.6 solids.
  dzb(1) = 0.6f / 2650.0f / 0.6f;
  // The bed update: the bed rises under the same level, the concentration
  // keeps the column's load.
  const std::string text = run([] {
    GRID_DATA::zb(1) = -1.0f + dzb(1);
    Ctk(1, 1) = static_cast<float>(0.4 * 1.0 / (1.0 - double(GRID_DATA::zb(1) + 1.0f)));
  });
  EXPECT_NE(text.find(" Current    -2.264E-02  0.000E+00  0.000E+00  2.264E-02"), std::string::npos) << text;
  const auto error_of = [&](const std::string& label) {
    const size_t at = text.find(label);
    return std::stod(text.substr(at + label.size(), 12));
  };
  EXPECT_LT(std::abs(error_of("Current Sediment Percent Mass Error:")), 1e-3);
  EXPECT_LT(std::abs(error_of("Cumulative Sediment Percent Mass Error:")), 1e-3);
}

// Three-level storage change; a dry cell holds its held load, which its
// bed change does not touch.
TEST_F(Balance, ThreeLevelStorageAndDryCells) {
  FLOW_DATA::tscheme = 2;
  FLOW_DATA::wt_new = 1.5f;
  FLOW_DATA::wt_old = 2.0f;
  FLOW_DATA::wt_older = 0.5f;
  Ctk(1, 1) = 0.3f;
  Ctk1(1, 1) = 0.2f;
  ctk2(1, 1) = 0.1f;
  FLOW_DATA::p2(1) = (2.0f - 1.0f) / FLOW_DATA::gravinv;  // 1.5 x 0.3 - 2 x 0.2 + 0.5 x 2 x 0.1 = 0.15
  FLOW_DATA::iwet(2) = FLOW_DATA::iwet1(2) = 0;
  Ctk(2, 1) = 5.0f;  // its wet neighbours' value, not its water's
  ctk_held(2, 1) = 0.265f;
  dzb(2) = 0.001f;  // 0.06 m^3
  const std::string text = run();
  EXPECT_NE(text.find(" Current     5.660E-03  0.000E+00  0.000E+00  6.000E-02  6.566E-02\n"), std::string::npos)
      << text;
  FLOW_DATA::tscheme = 1;
}

// A cell that dries keeps its column's load in its held water, and one that
// wets starts from it: the step's storage is the change of the loads by
// hand, nothing else (cell 1 wet throughout, 1 m deep, 0.4 kg/m^3).
TEST_F(Balance, DryingAndWettingKeepTheLoad) {
  Ctk(1, 1) = Ctk1(1, 1) = 0.4f;
  struct Case {
    const char* what;
    int wet_before, wet_now;
    float conc_before, held;
    double change;  // kg/m^2 of cell 2
  };
  const Case cases[] = {
      // 1 m at 0.3 kg/m^3 into the film: the film keeps 0.3 kg/m^2.
      {"drying", 1, 0, 0.3f, 0.0f, 0.0},
      // The film's 0.25 kg/m^2 start the column that is now 1 m at 0.2.
      {"wetting", 0, 1, 0.0f, 0.25f, 0.2 - 0.25},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    FLOW_DATA::iwet1(2) = c.wet_before;
    FLOW_DATA::iwet(2) = c.wet_now;
    Ctk1(2, 1) = c.conc_before;
    Ctk(2, 1) = 0.2f;
    ctk_held(2, 1) = c.held;
    SED_HELD_UPDATE();
    if (c.wet_now == 0) {
      EXPECT_FLOAT_EQ(ctk_held(2, 1), 0.3f);
    }
    if (c.wet_now == 1) {  // over the held depth
      EXPECT_FLOAT_EQ(Ctk1(2, 1), 0.25f / 0.05f);
    }
    const std::string text = run();
    const size_t at = text.find(" Current   ");
    ASSERT_NE(at, std::string::npos);
    EXPECT_NEAR(std::stod(text.substr(at + 11, 11)), c.change * 100.0 / 2650.0, 1e-6) << text;
  }
}

TEST_F(Balance, BedBookedAsTheExchangeBeforeTheMorphologicFactor) {
  // The bed moved 0.01 m by a factor of 10 from an exchange of 0.001 m:
  // booked as 0.001 m x 0.6 x 100 m^2.
  morph_fac = 10.0f;
  dzb(1) = 0.01f;
  GRID_DATA::zb(1) = -1.0f + 0.01f;
  const std::string text = run();
  EXPECT_NE(text.find(" Current     0.000E+00  0.000E+00  0.000E+00  6.000E-02  6.000E-02\n"), std::string::npos)
      << text;
  EXPECT_NE(text.find(" Cumulative  0.000E+00  0.000E+00  0.000E+00  6.000E-02  6.000E-02\n"), std::string::npos)
      << text;
}

}  // namespace
