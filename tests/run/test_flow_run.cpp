// The time stepping of the flow run (step halving and restoration, clock
// reports, temporal scheme), the copy to the previous time level, and the
// card chain of the flow initialisation.
#include <gtest/gtest.h>

#include <cmath>

#include "FLOW_DATA.h"
#include "GRID_DATA.h"
#include "RUN_DATA.h"
#include "SAL_DATA.h"
#include "SED_DATA.h"
#include "flow/flow.h"
#include "base/card_values.h"
#include "run/flow_init.h"
#include "run/flow_run.h"
#include "support/run_helpers.h"

using qel::ConsoleCapture;

namespace {

// Shared start of the stepping tests. SetUp runs before each of them and puts the global flow
// state back to its defaults, then sets a 60 s step at time zero, no halvings, no steps counted
// since a change, and an end time far beyond what the tests reach. FLOW_DEFAULTS has to come
// first, or it could undo the values set after it. The diag member holds the diagnostic file for
// the length of a test, and its text can be read back.
struct TimeStepping : ::testing::Test {
  qel::test::DiagFileScope diag;
  void SetUp() override {
    FLOW_DEFAULTS();
    using namespace FLOW_DATA;
    dt0 = dt = dtprev = 60.0f;
    timesec = 0.0f;
    tstop = 1e9f;
    ntime = 0;
    ndtred = 0;
    ndtsteps = 0;
    nreport = 20;
    rampdur = 1.0f;
    RUN_DATA::clock_start = 0.0;
  }
};

}  // namespace

// Status 3 asks for a halving: 60 goes to 30, 15, 7.5 and 3.75 s, and the fifth request leaves the
// step at 3.75 s. The limit is counted in ndtred, so both the count and the number of messages
// must stop at four.
TEST_F(TimeStepping, FourHalvingsAtMostEachReported) {
  using namespace FLOW_DATA;
  ConsoleCapture console;
  std::vector<float> steps;
  for (int n = 0; n < 5; ++n) {
    flow_status = 3;
    ADVANCE_TIME_STEP();
    steps.push_back(dt);
  }
  EXPECT_EQ(steps, (std::vector<float>{30.0f, 15.0f, 7.5f, 3.75f, 3.75f}));
  EXPECT_EQ(ndtred, 4);
  std::string text = console.text();
  int reduced = 0;
  // Moving pos on by one after a match keeps find from returning the same message for ever.
  for (size_t pos = 0; (pos = text.find(" Time Step Reduced\n", pos)) != std::string::npos; ++pos) ++reduced;
  EXPECT_EQ(reduced, 4);
}

// Doubling needs three things at once: a small residual, at least two steps since the change, and
// a new time that is a multiple of the larger step.
TEST_F(TimeStepping, StepIsRestoredOnlyWhenSettledAndOnTheLargerStep) {
  using namespace FLOW_DATA;
  ConsoleCapture console;
  flow_status = 3;
  ADVANCE_TIME_STEP();  // t = 30, dt 30, first step after the change
  EXPECT_EQ(dt, 30.0f);
  flow_status = 2;
  resnorm(1) = pres_target_res / 1000.0f;  // settled
  ADVANCE_TIME_STEP();                      // one step since the change: not yet
  EXPECT_EQ(dt, 30.0f) << "the step is doubled only from the second step on";
  EXPECT_EQ(timesec, 60.0f);
  ADVANCE_TIME_STEP();  // 60 + 60 = 120, on the grid of 60 s
  EXPECT_EQ(dt, 60.0f);
  EXPECT_EQ(ndtred, 0);
  // The restoring step itself counts as the first since the change, so the count is 1 and not 0.
  EXPECT_EQ(ndtsteps, 1);
  EXPECT_NE(console.text().find(" rtime: "), std::string::npos);
}

// The times run 15, 45, 75 s. The residual and the step count would allow doubling at the third
// call, so the remainder of 15 s alone holds the step at 30 s, and the halving stays on the count.
TEST_F(TimeStepping, StepIsNotRestoredOffTheGridOfTheLargerStep) {
  using namespace FLOW_DATA;
  ConsoleCapture console;
  timesec = 15.0f;  // 15 + 60 is no multiple of 60
  flow_status = 3;
  ADVANCE_TIME_STEP();  // t = 45
  flow_status = 2;
  resnorm(1) = pres_target_res / 1000.0f;
  ADVANCE_TIME_STEP();  // t = 75
  ADVANCE_TIME_STEP();  // candidate 60: (75 + 60) mod 60 = 15 -> kept at 30
  EXPECT_EQ(dt, 30.0f);
  EXPECT_EQ(ndtred, 1);
}

TEST_F(TimeStepping, LooserResidualRestoresFromTheFourthStep) {
  using namespace FLOW_DATA;
  ConsoleCapture console;
  flow_status = 3;
  ADVANCE_TIME_STEP();  // t 30
  flow_status = 2;
  // One fiftieth is 2 % of the target: too large for the 1 % limit that applies from the second
  // step, small enough for the 10 % limit that applies from the fourth.
  resnorm(1) = pres_target_res / 50.0f;  // below 10 %, above 1 %
  ADVANCE_TIME_STEP();                    // one step since the change: t 60
  ADVANCE_TIME_STEP();                    // two steps: only a 1 % residual would do; t 90
  ADVANCE_TIME_STEP();                    // three steps: t 120
  EXPECT_EQ(dt, 30.0f);
  ADVANCE_TIME_STEP();  // four steps: 10 % will do, and 120 + 60 lies on the 60 s grid
  EXPECT_EQ(dt, 60.0f);
}

// With nreport at 20 the multiples are 20, 40 and 60; step 11 is reported in addition to them.
TEST_F(TimeStepping, ClockReportsAtStep11AndMultiplesOfTheInterval) {
  using namespace FLOW_DATA;
  ConsoleCapture console;
  std::vector<int> report_steps;
  for (int n = 1; n <= 60; ++n) {
    // The captured text keeps growing, so the search starts at its length before the step;
    // otherwise an earlier report would be found again at every later step.
    const size_t before = console.text().size();
    ADVANCE_TIME_STEP();
    if (console.text().find("Elapsed Clock Time:", before) != std::string::npos) report_steps.push_back(ntime);
  }
  EXPECT_EQ(report_steps, (std::vector<int>{11, 20, 40, 60}));
  EXPECT_NE(diag.text().find("Computational Speed: "), std::string::npos);
  EXPECT_NE(diag.text().find("Remaining Clock Time: "), std::string::npos);
}

// Scheme 2 is the three-level one. The first step is two-level although dt and dtprev are both 60
// s; the second is three-level; the third halves dt to 30 s against a dtprev of 60 s and falls
// back; the fourth finds 30 s on both sides and returns to three levels. A negative impl_weight
// gives the two-level scheme.
TEST_F(TimeStepping, ThreeLevelSchemeOnlyAfterAnUnchangedStep) {
  using namespace FLOW_DATA;
  ConsoleCapture console;
  impl_weight = 0.5f;
  std::vector<int> schemes;
  for (int n = 0; n < 4; ++n) {
    flow_status = n == 2 ? 3 : 2;
    ADVANCE_TIME_STEP();
    schemes.push_back(tscheme);
    dtprev = dt;  // as FLOW_UPDATE does
  }
  EXPECT_EQ(schemes, (std::vector<int>{1, 2, 1, 2}));
  impl_weight = -1.0f;
  ADVANCE_TIME_STEP();
  EXPECT_EQ(tscheme, 1);
}

TEST_F(TimeStepping, RampFollowsTheModelTime) {
  using namespace FLOW_DATA;
  ConsoleCapture console;
  // dt0 is changed along with dt so that the full step and the current one agree. A step of 1800 s
  // is half an hour, and rampdur counts in hours, so the ramp stands at 0.5 after one step and at
  // 1 after two.
  dt0 = dt = 1800.0f;
  rampdur = 1.0f;
  ADVANCE_TIME_STEP();
  EXPECT_NEAR(ramp, 0.5f, 1e-6f);
  ADVANCE_TIME_STEP();
  EXPECT_NEAR(ramp, 1.0f, 1e-6f);
  EXPECT_NEAR(timehrs, 1.0f, 1e-6f);
}

// Each level moves back by one: u1 goes to u2 before u goes to u1. In the other order u2 would end
// with the new values, i instead of 10 i, which is why the levels are filled with different
// multiples.
TEST(FlowUpdate, CopiesTheStateToThePreviousLevel) {
  GRID_DATA::ncellsd = 5;
  GRID_DATA::nmaxfaces = 4;
  FLOW_DEFAULTS();
  // The weight is set before ALLOCATE_FLOW_ARRAYS because this test does not allocate u2 itself
  // and relies on that call for it.
  FLOW_DATA::impl_weight = 0.5f;
  FLOW_DATA::tscheme = 2;
  SED_DATA::sed_on = false;
  SAL_DATA::calc_salinity = true;
  for (auto* a : {&SAL_DATA::sal, &SAL_DATA::sal_old, &SAL_DATA::sal_old2, &SAL_DATA::sal_rem, &SAL_DATA::sal_old_rem,
                  &SAL_DATA::sal_old2_rem})
    a->allocate(5);
  ALLOCATE_FLOW_ARRAYS();
  using namespace FLOW_DATA;
  for (int i = 1; i <= 5; ++i) {
    u(i) = 1.0f * i;
    u1(i) = 10.0f * i;
    iwet(i) = i % 2;
    // A value other than zero, so that the reset of the pressure correction by FLOW_UPDATE shows.
    pp(i) = 3.0f;
    SAL_DATA::sal(i) = 30.0f + i;
    SAL_DATA::sal_old(i) = 20.0f + i;
    SAL_DATA::sal_rem(i) = 3.0e-6f * i;  // what each level holds below its last digit goes with it
    SAL_DATA::sal_old_rem(i) = 2.0e-6f * i;
    for (int k = 1; k <= 4; ++k) flux(k, i) = static_cast<float>(k * i);
  }
  dt = 12.0f;
  FLOW_UPDATE();
  EXPECT_EQ(dtprev, 12.0f);
  for (int i = 1; i <= 5; ++i) {
    EXPECT_EQ(u2(i), 10.0f * i);
    EXPECT_EQ(u1(i), 1.0f * i);
    EXPECT_EQ(iwet1(i), i % 2);
    EXPECT_EQ(pp(i), 0.0f);
    // The last face is the one checked, so a copy that stopped short of nmaxfaces would fail.
    EXPECT_EQ(flux1(4, i), 4.0f * i);
    EXPECT_EQ(SAL_DATA::sal_old2(i), 20.0f + i);
    EXPECT_EQ(SAL_DATA::sal_old(i), 30.0f + i);
    EXPECT_EQ(SAL_DATA::sal_old2_rem(i), 2.0e-6f * i);
    EXPECT_EQ(SAL_DATA::sal_old_rem(i), 3.0e-6f * i);
  }
  // These switches are globals shared with the tests that follow, so salinity is turned off again.
  SAL_DATA::calc_salinity = false;
  RELEASE_FLOW_ARRAYS();
}

namespace {

// Runs the card chain over a card file written at test time.
std::string run_chain(const qel::test::DiagFileScope& diag, const std::string& text) {
  diag.dir().write("chain.qelcards", text);
  EXPECT_TRUE(qel::card_unit().open(diag.dir().file("chain.qelcards")));
  ConsoleCapture console;
  // The argument is the largest number of first words the chain reads.
  qel::read_card_chain(1000);
  // The card unit is one shared object, so it is closed here before another test opens it.
  qel::card_unit().close();
  return console.text();
}

}  // namespace

// Card words are matched with their case, so the lower-case grid_file is unknown. Lines starting
// with # or ! and blank lines pass in silence, and so does the known WAVE_SIM_FILE. A word that
// merely begins with END_PARAMETERS ends the reading, so AFTER_THE_END is not reported.
TEST(CardChain, UnknownCardsAreReportedAndReadingGoesOn) {
  qel::test::DiagFileScope diag;
  const std::string console = run_chain(diag,
                                        "grid_file bay_grid.h5\n"
                                        "#GRID_FILE bay.h5\n"
                                        "! comment\n\n\n"
                                        "NO_SUCH_CARD 1 2 3\n"
                                        "WAVE_SIM_FILE waves.sim\n"
                                        "END_PARAMETERS_AND_MORE\n"
                                        "AFTER_THE_END 1\n");
  EXPECT_EQ(console, " grid_file not found\n NO_SUCH_CARD not found\n");
  EXPECT_EQ(diag.text(), " grid_file not found\n NO_SUCH_CARD not found\n");
}

// The word has 43 characters: 26 letters, an underscore and 16 more letters. The cut at 37 leaves
// ten letters after the underscore.
TEST(CardChain, LongCardWordIsCutTo37Characters) {
  qel::test::DiagFileScope diag;
  const std::string console = run_chain(diag, "ABCDEFGHIJKLMNOPQRSTUVWXYZ_ABCDEFGHIJKLMNOP 5\n");
  EXPECT_EQ(console, " ABCDEFGHIJKLMNOPQRSTUVWXYZ_ABCDEFGHIJ not found\n");
}

TEST(CardChain, OnlyTheFirstThousandWordsAreRead) {
  qel::test::DiagFileScope diag;
  std::string text;
  // Each comment line counts as one word and the blank line after it as none, so UNKNOWN_ONE is
  // the 1000th word and UNKNOWN_TWO the 1001st, which is not read.
  for (int i = 0; i < 999; ++i) text += "! comment\n\n";
  text += "UNKNOWN_ONE\nUNKNOWN_TWO\n";
  EXPECT_EQ(run_chain(diag, text), " UNKNOWN_ONE not found\n");
}

// The input version: the first card beginning with QEL_VERSION among the first
// 1000 first words; its number may stand on the following line, as in any card
// read as a free-form list.
TEST(InputVersion, FirstVersionCardAmongTheFirstThousandWords) {
  struct Case {
    std::string name;
    std::string text;
    float version;
  };
  std::string late;
  // 1199 comment words put the version card at place 1200, beyond the limit of 1000.
  for (int i = 0; i < 1199; ++i) late += "! comment\n\n";
  const std::vector<Case> cases = {
      {"on its line", "! header\nQEL_VERSION 2.5\nQEL_VERSION 9\n", 2.5f},
      {"prefix", "QEL_VERSION_NUMBER, 4.0\n", 4.0f},
      {"number on the next line", "QEL_VERSION\n\n   3.0\nGRID_FILE x.h5\n", 3.0f},
      {"slash", "QEL_VERSION / 7\n", 0.0f},
      {"none", "GRID_FILE x.h5\nEND_PARAMETERS\n", 0.0f},
      {"1200th word", late + "QEL_VERSION 5.0\n", 0.0f},
  };
  qel::test::DiagFileScope diag;
  for (const auto& c : cases) {
    diag.dir().write("v.qelcards", c.text);
    RUN_DATA::card_file = diag.dir().file("v.qelcards");
    // Starting from -1 shows that the 0 expected in the last three cases is written by the reader
    // and not left over.
    RUN_DATA::input_version = -1.0f;
    qel::read_input_version();
    EXPECT_EQ(RUN_DATA::input_version, c.version) << c.name;
    // The reader opens the unit by itself and must leave it closed, whether or not it found a
    // version.
    EXPECT_FALSE(qel::card_unit().is_open()) << c.name;
  }
}

namespace {

// Sediment arrays of n cells: `classes` size classes, `layers` bed layers;
// the new level holds 100*i + k, the previous levels 10*i + k, the level two
// steps back 0.
void allocate_sediment(int n, int classes, int layers, int mixing_classes) {
  using namespace SED_DATA;
  zb1.allocate(n);
  GRID_DATA::zb.allocate(n);
  // ctk2, btk2, pbk1 and db1 get no values below, so the zeros expected where no copy is made rest
  // on allocate clearing its array, also when a later case allocates it again.
  for (auto* a : {&Ctk, &Ctk1, &ctk2, &btk, &btk1, &btk2}) a->allocate(n, classes);
  pbk.allocate(n, mixing_classes, layers);
  pbk1.allocate(n, mixing_classes);
  db.allocate(n, layers);
  db1.allocate(n, layers);
  for (int i = 1; i <= n; ++i) {
    GRID_DATA::zb(i) = -1.0f * i;
    for (int k = 1; k <= classes; ++k) {
      Ctk(i, k) = btk(i, k) = 100.0f * i + k;
      Ctk1(i, k) = btk1(i, k) = 10.0f * i + k;
    }
    // The tenths mark the bed layer: for cell 1 and class 2, layer 1 holds 102.1 and layer 2 holds
    // 102.2. pbk1 has no layer index, and the tests expect the top value, that of layer 1.
    for (int k = 1; k <= mixing_classes; ++k)
      for (int l = 1; l <= layers; ++l) pbk(i, k, l) = 100.0f * i + k + 0.1f * l;
    for (int l = 1; l <= layers; ++l) db(i, l) = 100.0f * i + l;
  }
}

}  // namespace

// The sediment copies and their conditions; each copy runs over its own
// array's classes or layers.
TEST(FlowUpdate, SedimentCopiesFollowTheirConditions) {
  // The expected copies follow three conditions: ctk2 needs the three-level scheme, btk1 needs
  // conc_profile on, btk2 needs both, and the bed arrays pbk1 and db1 need more than a single
  // size.
  struct Case {
    std::string name;
    bool single_size;
    int conc_profile;
    float impl_weight;
    int mixing_classes;  // classes of the bed-fraction arrays
    bool ctk2_copied, btk_copied, btk2_copied, bed_copied;
  };
  const std::vector<Case> cases = {
      {"single size, two-level", true, 1, -1.0f, 2, false, true, false, false},
      {"sorting, three-level", false, 1, 0.5f, 2, true, true, true, true},
      {"no correction factor", false, 0, 0.5f, 2, true, false, false, true},
      {"bed fractions of three classes", false, 1, -1.0f, 3, false, true, false, true},
  };
  constexpr int n = 3, classes = 2, layers = 2;
  for (const auto& c : cases) {
    GRID_DATA::ncellsd = n;
    GRID_DATA::nmaxfaces = 4;
    FLOW_DEFAULTS();
    FLOW_DATA::impl_weight = c.impl_weight;
    // A weight of 0.5 gives scheme 2 and a weight of -1 gives scheme 1, set by hand because no
    // time step is run here to choose it.
    FLOW_DATA::tscheme = c.impl_weight > 1e-4f ? 2 : 1;
    SAL_DATA::calc_salinity = false;
    ALLOCATE_FLOW_ARRAYS();
    SED_DATA::sed_on = true;
    SED_DATA::single_size = c.single_size;
    SED_DATA::conc_profile = c.conc_profile;
    allocate_sediment(n, classes, layers, c.mixing_classes);
    FLOW_UPDATE();
    using namespace SED_DATA;
    for (int i = 1; i <= n; ++i) {
      EXPECT_EQ(zb1(i), -1.0f * i) << c.name;
      for (int k = 1; k <= classes; ++k) {
        EXPECT_EQ(Ctk1(i, k), 100.0f * i + k) << c.name;
        EXPECT_EQ(ctk2(i, k), c.ctk2_copied ? 10.0f * i + k : 0.0f) << c.name;
        // Where no copy is made, btk1 keeps its own earlier value, 10 i + k, and not zero.
        EXPECT_EQ(btk1(i, k), c.btk_copied ? 100.0f * i + k : 10.0f * i + k) << c.name;
        EXPECT_EQ(btk2(i, k), c.btk2_copied ? 10.0f * i + k : 0.0f) << c.name;
      }
      // The last case has three bed-fraction classes against two size classes; a copy bounded by
      // the size classes would leave pbk1(1, 3) at 0 instead of 103.1.
      for (int k = 1; k <= c.mixing_classes; ++k)
        EXPECT_EQ(pbk1(i, k), c.bed_copied ? 100.0f * i + k + 0.1f : 0.0f) << c.name << " class " << k;
      for (int l = 1; l <= layers; ++l) EXPECT_EQ(db1(i, l), c.bed_copied ? 100.0f * i + l : 0.0f) << c.name;
    }
    SED_DATA::sed_on = false;
    RELEASE_FLOW_ARRAYS();
  }
}

// Two-level runs: the levels two steps back are left alone, whatever arrays
// happen to exist; the explicit codes keep their pressure correction.
TEST(FlowUpdate, TwoLevelRunsLeaveTheOlderLevelsAlone) {
  // The two cases reach the same result by different ways: a negative weight, or a positive weight
  // under a sol_scheme other than 0. Only the second keeps pp at 7; with sol_scheme 0 it is
  // cleared.
  struct Case {
    std::string name;
    float impl_weight;
    int sol_scheme;
  };
  const std::vector<Case> cases = {{"weight unset", -1.0f, 0}, {"explicit code", 0.5f, 1}};
  for (const auto& c : cases) {
    GRID_DATA::ncellsd = 3;
    GRID_DATA::nmaxfaces = 4;
    FLOW_DEFAULTS();
    ALLOCATE_FLOW_ARRAYS();
    using namespace FLOW_DATA;
    impl_weight = c.impl_weight;
    sol_scheme = c.sol_scheme;
    for (auto* a : {&u2, &v2, &h2, &p2, &SAL_DATA::sal, &SAL_DATA::sal_old, &SAL_DATA::sal_old2, &SAL_DATA::sal_rem,
                    &SAL_DATA::sal_old_rem, &SAL_DATA::sal_old2_rem}) {
      a->allocate(3);
      // The mark -5 is a value the update would not produce from u1, which holds 2, so a stray
      // copy into u2 would show.
      a->fill(-5.0f);
    }
    SED_DATA::sed_on = false;
    SAL_DATA::calc_salinity = true;
    for (int i = 1; i <= 3; ++i) {
      u1(i) = 2.0f;
      SAL_DATA::sal(i) = 30.0f;
      pp(i) = 7.0f;
    }
    FLOW_UPDATE();
    for (int i = 1; i <= 3; ++i) {
      EXPECT_EQ(u2(i), -5.0f) << c.name;
      EXPECT_EQ(p2(i), -5.0f) << c.name;
      EXPECT_EQ(SAL_DATA::sal_old2(i), -5.0f) << c.name;
      EXPECT_EQ(SAL_DATA::sal_old(i), 30.0f) << c.name;
      EXPECT_EQ(pp(i), c.sol_scheme == 0 ? 0.0f : 7.0f) << c.name;
    }
    SAL_DATA::calc_salinity = false;
    sol_scheme = 0;
    RELEASE_FLOW_ARRAYS();
    // This test allocated these older levels by hand, so it frees them by hand, leaving none
    // behind for a later two-level test.
    for (auto* a : {&u2, &v2, &h2, &p2}) a->deallocate();
  }
}
