// Step reduction: a failed flow step is taken again with half the step from
// the restored old level, down to 1/256 of the input step; and the debug
// checks of the assembled systems.
#include <gtest/gtest.h>

#include <omp.h>

#include <cmath>
#include <limits>
#include <string>

#include "FLOW_DATA.h"
#include "GRID_DATA.h"
#include "OUTPUT_DATA.h"
#include "RUN_DATA.h"
#include "SAL_DATA.h"
#include "SED_DATA.h"
#include "flow/flow.h"
#include "flow/flow_step.h"
#include "base/text_format.h"
#include "support/flow_step_fixture.h"
#include "support/grid_fixtures.h"
#include "support/run_helpers.h"

using namespace FLOW_DATA;
using GRID_DATA::ncells;
using GRID_DATA::ncellsd;

namespace {

// The scripted solve: every norm converged (below the minima from the
// sixth iteration on), except that the solve of equation `fail_eq` at
// iteration `fail_iter` fails `fails` times (NaN), or, with `diverge`, that
// the norms of that iteration exceed 5; with `stall`, the pressure
// correction's norm stands at that value at every iteration.
struct Failures {
  int fail_iter = 3, fail_eq = 2, fails = 0;
  bool diverge = false;
  float stall = 0.0f;
};
Failures failures;

void failing_solve(const qel::Array2<float>&, qel::Array1<float>&, const qel::Array1<float>&, qel::Array1<float>&,
                   qel::Array1<float>&, int ieq) {
  resnorm(ieq) = ieq == 1 && failures.stall > 0.0f ? failures.stall : 1e-9f;
  flow_status = 1;
  if (iter != failures.fail_iter || ieq != failures.fail_eq || failures.fails == 0) return;
  if (failures.diverge) {
    resnorm(ieq) = 6.0f;
    if (ieq == 3) --failures.fails;
    return;
  }
  flow_status = 0;
  --failures.fails;
}

int count(const std::string& text, const std::string& what) {
  int n = 0;
  for (size_t at = text.find(what); at != std::string::npos; at = text.find(what, at + 1)) ++n;
  return n;
}

class StepReductionTest : public ::testing::Test {
 protected:
  void SetUp() override {
    qel::test::grid_cart_uniform(3, 3, 10.0f);
    qel::flow::flow_solve = failing_solve;
    // A failed step dumps the model state beside the card file.
    RUN_DATA::flow_path = diag.dir().dir();
    RUN_DATA::flow_name = "reduce";
    OUTPUT_DATA::diag_xmdf_file = diag.dir().file("reduce_diag.h5");
    threads = omp_get_max_threads();
    omp_set_num_threads(1);
    fresh();
  }
  // A closed basin at rest, level 0.5 m, input step 10 s, at the end of step 4.
  static void fresh() {
    qel::test::closed_domain(0.5f, 10.0f);
    qel::test::keep_as_previous();
    maxiter = 20;
    dt_reduce_on = true;
    ndtred = 0;
    ntime = 4;
    tstart = 0.0f;
    timesec = 40.0f;  // the clock already at the end of the step
  }
  // A step of dt0 / 2^halvings on two levels, its clock at `seconds`; with
  // `unbalanced`, one cell 1 cm higher than its old level and no face flux:
  // 1 m^3 (100 m^2) made in the step.
  static void step_at(int halvings, float seconds, bool unbalanced) {
    fresh();
    ndtred = halvings;
    dt = dt0 / static_cast<float>(1 << halvings);
    tscheme = 1;
    timesec = seconds;
    timehrs = seconds / 3600.0f;
    if (unbalanced) p(5) = p1(5) + 9.81f * 0.01f;
  }
  void TearDown() override {
    qel::flow::flow_solve = SOLVE;
    omp_set_num_threads(threads);
    SED_DATA::sed_on = false;
    SAL_DATA::calc_salinity = false;
  }
  int threads = 1;
  qel::test::DiagFileScope diag;
  qel::ConsoleCapture console;
};

}  // namespace

TEST_F(StepReductionTest, FailedStepIsTakenAgainWithHalfTheStep) {
  for (bool diverging : {false, true}) {
    SCOPED_TRACE(diverging);
    fresh();
    // A NaN needs debug mode to be found; a divergence shows without it.
    debug_mode = !diverging;
    failures = Failures{3, diverging ? 3 : 2, 1, diverging};
    const size_t mark = console.text().size();
    FLOW_IMP();
    const std::string written = console.text().substr(mark);
    EXPECT_NE(written.find("\n\n Time Step Reduced. Recalculating ...\n"), std::string::npos) << written;
    EXPECT_EQ(count(written, "ntime="), 2) << "the step runs twice";
    // dt0 = 10 s: back 10 s from 40 s, forward 5 s.
    EXPECT_EQ(dt, 5.0f);
    EXPECT_EQ(timesec, 35.0f);
    EXPECT_FLOAT_EQ(timehrs, 35.0f / 3600.0f);
    EXPECT_EQ(ndtred, 1);
    EXPECT_EQ(ndtsteps, 1);
    EXPECT_EQ(tscheme, 1);
    EXPECT_EQ(flow_status, 2);
    EXPECT_EQ(iter, 6) << "the repeated step counts its iterations from 1";
  }
}

TEST_F(StepReductionTest, HalvingIsRelativeToTheInputStepAndNeverGoesBeforeTheStart) {
  struct Case {
    int ndtred_before;
    float tstart, timesec, dt;
    float dt_after, timesec_after;
  };
  // A step already halved twice by the time loop; the first step of a run
  // started at 1000 s (the clock never goes before it).
  for (const Case& c : {Case{2, 0.0f, 42.5f, 2.5f, 1.25f, 41.25f}, Case{0, 1000.0f, 1010.0f, 10.0f, 5.0f, 1005.0f},
                        Case{0, 1000.0f, 1005.0f, 10.0f, 5.0f, 1005.0f}}) {
    SCOPED_TRACE(c.ndtred_before);
    ndtred = c.ndtred_before;
    tstart = c.tstart;
    timesec = c.timesec;
    dt = c.dt;
    FLOW_RECALCULATE();
    EXPECT_EQ(ndtred, c.ndtred_before + 1);
    EXPECT_EQ(dt, c.dt_after);
    EXPECT_EQ(timesec, c.timesec_after);
  }
}

TEST_F(StepReductionTest, EighthHalvingEndsTheRun) {
  failures = Failures{3, 2, 1000, false};
  debug_mode = true;
  const int status = qel::test::run_expecting_stop([] { FLOW_IMP(); });
  EXPECT_EQ(status, 1);
  EXPECT_EQ(count(console.text(), "Time Step Reduced. Recalculating ..."), 7);
  EXPECT_NE(diag.text().find("\nERROR: Model is divergent\n  Please check model setup and restart run\n"),
            std::string::npos);
  // The clock moved before the message: the eighth halving, 10/256 s.
  EXPECT_EQ(dt, 10.0f / 256.0f);
  EXPECT_EQ(ndtred, 8);
}

TEST_F(StepReductionTest, RestoresTheOldLevelAndTheOtherFieldsByTheirSwitches) {
  using namespace SED_DATA;
  // The failed attempt left other values everywhere.
  for (int i = 1; i <= ncellsd; ++i) {
    u(i) = 1.0f;
    v(i) = 2.0f;
    p(i) = 9.81f * 0.7f;
    pp(i) = 3.0f;
    dppx(i) = dppy(i) = 4.0f;
    u1(i) = 0.1f * static_cast<float>(i);
    v1(i) = -0.1f;
  }
  const int nd = ncellsd, nsed_test = 2, nlay_test = 3;
  zb1.allocate(nd);
  for (auto* a : {&Ctk, &Ctk1, &btk, &btk1, &pbk1}) a->allocate(nd, nsed_test);
  pbk.allocate(nd, nsed_test, nlay_test);
  db.allocate(nd, nlay_test);
  db1.allocate(nd, nlay_test);
  SAL_DATA::sal.allocate(nd);
  SAL_DATA::sal_old.allocate(nd);
  SAL_DATA::sal_rem.allocate(nd);
  SAL_DATA::sal_old_rem.allocate(nd);
  const qel::Array1<float> zb_saved = GRID_DATA::zb;
  struct Case {
    bool sed, single, salinity;
    int profile;
  };
  for (const Case& c : {Case{true, false, true, 1}, Case{true, true, false, 0}, Case{false, false, false, 1}}) {
    SCOPED_TRACE(::testing::Message() << c.sed << c.single << c.salinity << c.profile);
    sed_on = c.sed;
    single_size = c.single;
    conc_profile = c.profile;
    SAL_DATA::calc_salinity = c.salinity;
    for (int i = 1; i <= nd; ++i) {
      zb1(i) = zb_saved(i) - 0.25f;
      SAL_DATA::sal(i) = 30.0f;
      SAL_DATA::sal_old(i) = 20.0f;
      SAL_DATA::sal_rem(i) = 3e-6f;
      SAL_DATA::sal_old_rem(i) = 1e-6f;
      for (int k = 1; k <= nsed_test; ++k) {
        Ctk(i, k) = btk(i, k) = 5.0f;
        Ctk1(i, k) = btk1(i, k) = pbk1(i, k) = 0.5f;
        for (int l = 1; l <= nlay_test; ++l) pbk(i, k, l) = 9.0f;
      }
      for (int l = 1; l <= nlay_test; ++l) {
        db(i, l) = 8.0f;
        db1(i, l) = 0.8f;
      }
    }
    dt = 10.0f;
    timesec = 40.0f;
    ndtred = 0;
    FLOW_RECALCULATE();
    for (int i = 1; i <= nd; ++i) {
      EXPECT_EQ(u(i), u1(i));
      EXPECT_EQ(v(i), -0.1f);
      EXPECT_EQ(p(i), p1(i));
      EXPECT_EQ(pp(i), 0.0f);
      EXPECT_EQ(dppx(i), 0.0f);
      EXPECT_EQ(GRID_DATA::zb(i), c.sed ? zb_saved(i) - 0.25f : zb_saved(i));
      EXPECT_EQ(Ctk(i, 2), c.sed ? 0.5f : 5.0f);
      EXPECT_EQ(btk(i, 1), c.sed && c.profile > 0 ? 0.5f : 5.0f);
      EXPECT_EQ(pbk(i, 1, 1), c.sed && !c.single ? 0.5f : 9.0f);
      EXPECT_EQ(pbk(i, 1, 2), 9.0f);
      EXPECT_EQ(db(i, 3), c.sed && !c.single ? 0.8f : 8.0f);
      EXPECT_EQ(SAL_DATA::sal(i), c.salinity ? 20.0f : 30.0f);
      EXPECT_EQ(SAL_DATA::sal_rem(i), c.salinity ? 1e-6f : 3e-6f);
    }
    GRID_DATA::zb = zb_saved;
    for (int i = 1; i <= nd; ++i) p(i) = p1(i);
  }
}

// ---- Debug checks ------------------------------------------------------------------

TEST_F(StepReductionTest, CoefficientCheckReportsInCellAndFaceOrder) {
  for (int i = 1; i <= ncells; ++i) {
    su(i) = sv(i) = spu(i) = spv(i) = 0.0f;
    for (int k = 1; k <= GRID_DATA::ncface(i); ++k) {
      acoef(k, i) = GRID_DATA::cell2cell(k, i) > ncells ? 0.0f : 1.0f;
      flux(k, i) = 0.0f;
    }
  }
  // A clean system: nothing at all.
  size_t mark = console.text().size();
  FLOW_COEF_CHECK();
  EXPECT_EQ(flow_status, 1);
  EXPECT_EQ(console.text().substr(mark), "");

  // Cell 5 (the middle): a NaN source and two faces toward cells that dry,
  // with coefficients left on them; at the threshold a flux of exactly
  // 1e-15 passes, a coefficient of exactly 1e-15 does not.
  su(5) = std::numeric_limits<float>::quiet_NaN();
  const int k1 = 1, k2 = 2;
  for (int k : {k1, k2}) {
    const int dry = GRID_DATA::cell2cell(k, 5);
    iwet(dry) = 0;
    // No face of a dried cell carries a coefficient, from either side, but
    // those of cell 5.
    for (int kk = 1; kk <= GRID_DATA::ncface(dry); ++kk) {
      acoef(kk, dry) = 0.0f;
      const int nb = GRID_DATA::cell2cell(kk, dry);
      if (nb != 5 && nb <= ncells) acoef(GRID_DATA::face_back(kk, dry), nb) = 0.0f;
    }
  }
  acoef(k1, 5) = 1.0e-15f;
  flux(k1, 5) = 1.0e-15f;
  acoef(k2, 5) = 0.3f;
  mark = console.text().size();
  FLOW_COEF_CHECK();
  const std::string written = console.text().substr(mark);
  EXPECT_EQ(flow_status, 0);
  const size_t a = written.find("WARNING: Source term su(i) = NaN\nfor U velocity component\n");
  const size_t b = written.find("WARNING: Non-zero coefficient at dry boundary for velocity fields", a);
  const size_t c = written.find("WARNING: Non-zero coefficient at dry boundary for velocity fields", b + 1);
  EXPECT_NE(a, std::string::npos) << written;
  EXPECT_NE(b, std::string::npos) << written;
  EXPECT_NE(c, std::string::npos) << written;
  EXPECT_EQ(written.find("Non-zero flux"), std::string::npos);
  EXPECT_EQ(count(written, "ERROR in solving the U-momentum equation"), 3);
  EXPECT_EQ(count(written, "WARNING: "), 3);
}

TEST_F(StepReductionTest, NanScanReportsEveryNaNOfEveryCell) {
  for (int i = 1; i <= ncells; ++i) {
    su(i) = sp(i) = 0.0f;
    for (int k = 1; k <= GRID_DATA::ncface(i); ++k) acoef(k, i) = 1.0f;
  }
  size_t mark = console.text().size();
  NAN_REPORT(4);
  EXPECT_EQ(flow_status, 1);
  EXPECT_EQ(console.text().substr(mark), "");

  const float nan = std::numeric_limits<float>::quiet_NaN();
  for (int k = 1; k <= 3; ++k) acoef(k, 2) = nan;
  sp(7) = nan;
  mark = console.text().size();
  NAN_REPORT(5);
  const std::string written = console.text().substr(mark);
  EXPECT_EQ(flow_status, 0);
  EXPECT_EQ(count(written, " acoef(k,i)=NaN\n"), 3);
  EXPECT_EQ(count(written, " sp(i)=NaN\n"), 1);
  EXPECT_EQ(count(written, "ERROR in solving the salinity transport equation"), 4);
  // The later cell comes after the earlier one.
  EXPECT_LT(written.rfind("acoef(k,i)=NaN"), written.find("sp(i)=NaN"));
}

// A step whose outer iterations end between their targets and their maxima
// and whose water does not close is taken again with half the step; at the
// smallest step (dt0/128), where halving again would end the run as
// divergent, it is kept, status 3, and a warning on the console and in the
// diagnostic file gives the time and the water left unbalanced. A step
// above its maxima fails as before (below dt0/128), and a step that keeps
// its water is kept at any step.
TEST_F(StepReductionTest, StepFailingOnlyItsWaterIsKeptAtTheSmallestStep) {
  struct Case {
    const char* name;
    int ndtred;
    float rp, rvel;
    bool unbalanced;
    int status;
    bool line;
  };
  const Case cases[] = {
      {"water unbalanced at dt0/128", 7, 5e-4f, 5e-3f, true, 3, true},
      {"water unbalanced at dt0/64", 6, 5e-4f, 5e-3f, true, 0, false},
      {"water kept at dt0/64", 6, 5e-4f, 5e-3f, false, 3, false},
      {"above the pressure maximum at dt0/64", 6, 2e-3f, 5e-3f, true, 0, false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    step_at(c.ndtred, 3600.0f, c.unbalanced);
    // The second iteration's norms, then the last iteration's, between the
    // targets and the maxima and a fiftieth of the second's.
    iter = 2;
    resnorm(1) = 50.0f * c.rp;
    resnorm(2) = resnorm(3) = 50.0f * c.rvel;
    FLOW_CONVERGENCE();
    iter = maxiter;
    resnorm(1) = c.rp;
    resnorm(2) = resnorm(3) = c.rvel;
    const size_t mark = diag.text().size();
    const size_t console_mark = console.text().size();
    FLOW_CONVERGENCE();
    EXPECT_EQ(flow_status, c.status);
    const std::string line = "WARNING: Step kept at the smallest time step with its water unbalanced: at 1 hrs, ";
    for (const std::string& written : {diag.text().substr(mark), console.text().substr(console_mark)}) {
      const size_t at = written.find(line);
      ASSERT_EQ(at != std::string::npos, c.line) << written;
      if (c.line) {
        EXPECT_NEAR(std::stod(written.substr(at + line.size())), 1.0, 1e-3) << written;
      }
    }
  }
}

// At the smallest step a step whose outer iterations end with their norms
// finite and within ten times their maxima is kept, status 3: a run that
// stalls a little above them is not diverging (a pressure norm standing at
// 1.1e-3 against 1e-3 from one iteration to the next ended the run as
// divergent). A warning on the console and in the diagnostic file gives the
// time, the norms, the cell of the largest residual of the equation
// farthest above its maximum with its centre, and the water left
// unbalanced. Norms beyond ten times their maxima, a NaN, a step above its
// maxima at any longer step and the tenth such step in a row fail, which
// at the smallest step ends the run. A ratio that would call the iteration
// divergent before its last iteration lets it go on there.
TEST_F(StepReductionTest, StepAboveItsMaximaIsKeptAtTheSmallestStepWithinTenTimes) {
  const float nan = std::numeric_limits<float>::quiet_NaN();
  struct Case {
    const char* name;
    int ndtred;
    float rp, rvel;
    int kept_before;  // steps in a row kept so before this one
    int iteration;
    int status;
    const char* cell;  // the equation and cell the warning names, or none
  };
  const Case cases[] = {
      {"pressure 1.1 times its maximum", 7, 1.1e-3f, 5e-3f, 0, 20, 3, "pressure correction residual: cell 5 (x = 15"},
      {"pressure 9.9 times its maximum", 7, 9.9e-3f, 5e-3f, 0, 20, 3, "pressure correction residual: cell 5 (x = 15"},
      {"velocity 5 times its maximum", 7, 5e-5f, 5e-2f, 0, 20, 3, "U velocity residual: cell 7 (x = 5, y = 25)"},
      {"pressure 11 times its maximum", 7, 1.1e-2f, 5e-3f, 0, 20, 0, nullptr},
      {"velocity 11 times its maximum", 7, 5e-5f, 0.11f, 0, 20, 0, nullptr},
      {"pressure NaN", 7, nan, 5e-3f, 0, 20, 0, nullptr},
      {"pressure 1.1 times its maximum at dt0/64", 6, 1.1e-3f, 5e-3f, 0, 20, 0, nullptr},
      {"the ninth in a row", 7, 1.1e-3f, 5e-3f, 8, 20, 3, "pressure correction residual: cell 5 (x = 15"},
      {"the tenth in a row", 7, 1.1e-3f, 5e-3f, 9, 20, 0, nullptr},
      {"risen tenfold at the sixth iteration", 7, 1.1e-3f, 5e-3f, 0, 6, 1, nullptr},
      {"risen tenfold at the sixth iteration at dt0/64", 6, 1.1e-3f, 5e-3f, 0, 6, 0, nullptr},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    step_at(c.ndtred, 51102.0f, true);
    nkept_unconverged = c.kept_before;
    // The largest residuals: the pressure correction's in the middle cell,
    // the U velocity's in the north-west one.
    resp.fill(1e-6f);
    resu.fill(-1e-6f);
    resv.fill(0.0f);
    resp(5) = -3e-3f;
    resu(7) = -2e-2f;
    // The first and second iterations' norms a tenth of the last ones.
    for (iter = 1; iter <= 2; ++iter) {
      resnorm(1) = 0.1f * c.rp;
      resnorm(2) = resnorm(3) = 0.1f * c.rvel;
      FLOW_CONVERGENCE();
    }
    iter = c.iteration;
    resnorm(1) = c.rp;
    resnorm(2) = resnorm(3) = c.rvel;
    const size_t mark = diag.text().size();
    const size_t console_mark = console.text().size();
    FLOW_CONVERGENCE();
    EXPECT_EQ(flow_status, c.status);
    EXPECT_EQ(nkept_unconverged, c.status == 3 ? c.kept_before + 1 : c.kept_before);
    const std::string title =
        "WARNING: Step kept at the smallest time step with its outer iterations above their maximum residuals\n";
    for (const std::string& written : {diag.text().substr(mark), console.text().substr(console_mark)}) {
      const size_t at = written.find(title);
      ASSERT_EQ(at != std::string::npos, c.cell != nullptr) << written;
      if (c.cell == nullptr) continue;
      const std::string rest = written.substr(at + title.size());
      EXPECT_EQ(rest.rfind("  Time: 14.195 hrs, time step 0.078125 s\n", 0), 0u) << rest;
      EXPECT_NE(rest.find("  Residual norms: pressure "), std::string::npos) << rest;
      EXPECT_NE(rest.find(qel::text::fmt_e(c.rp, 10, 4, 1) + " (maximum 1.0000E-03)"), std::string::npos) << rest;
      EXPECT_NE(rest.find("  Largest " + std::string(c.cell)), std::string::npos) << rest;
      const std::string water = "  Water left unbalanced: ";
      const size_t w = rest.find(water);
      ASSERT_NE(w, std::string::npos) << rest;
      EXPECT_NEAR(std::stod(rest.substr(w + water.size())), 1.0, 1e-3) << rest;
    }
  }
}

// The net's warnings give the model time to a third of a second, a cell's
// centre to the centimetre and the water to a tenth of a litre, not with
// the noise of their single precision ("0.0970052108 hrs", "x =
// 666.666687", "1.00000184 m^3").
TEST_F(StepReductionTest, NetsWarningsGiveTheTimeAndTheCentreRounded) {
  const float seconds = 349.21875f;  // 0.0970052 h
  struct Case {
    const char* name;
    float rp;  // the last iteration's pressure norm: within the maximum, or above it
    const char* lines[3];
  };
  const Case cases[] = {
      {"water unbalanced", 5e-4f, {"with its water unbalanced: at 0.097 hrs, 1 m^3\n", nullptr, nullptr}},
      {"above the maxima", 1.1e-3f,
       {"  Time: 0.097 hrs, time step 0.078125 s\n", "residual: cell 5 (x = 666.67, y = 16.67)\n",
        "  Water left unbalanced: 1 m^3\n"}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    step_at(7, seconds, true);
    GRID_DATA::x(5) = 2000.0f / 3.0f;
    GRID_DATA::y(5) = 50.0f / 3.0f;
    resp.fill(1e-6f);
    resp(5) = -3e-3f;
    resu.fill(0.0f);
    resv.fill(0.0f);
    for (iter = 1; iter <= 2; ++iter) {
      resnorm(1) = 50.0f * c.rp;
      resnorm(2) = resnorm(3) = 5e-3f;
      FLOW_CONVERGENCE();
    }
    iter = maxiter;
    resnorm(1) = c.rp;
    const size_t mark = diag.text().size();
    FLOW_CONVERGENCE();
    EXPECT_EQ(flow_status, 3);
    const std::string written = diag.text().substr(mark);
    for (const char* line : c.lines) {
      if (line != nullptr) {
        EXPECT_NE(written.find(line), std::string::npos) << written;
      }
    }
  }
}

// A step that ends a little above its maxima at every length, its pressure
// norm standing at 1.1e-3, is taken again down to dt0/128 and kept there
// with its warning; the step closes as any kept step does, the water
// balance booking it. Every step of ten in a row kept so ends the run at
// the tenth, as a norm beyond ten times its maximum ends it at once.
TEST_F(StepReductionTest, StalledStepIsKeptAtTheSmallestStepAndBooked) {
  water_balance_on = true;
  const std::string title = "Step kept at the smallest time step with its outer iterations above their maximum residuals";
  failures = Failures{};
  failures.stall = 1.1e-3f;
  FLOW_IMP();
  EXPECT_EQ(flow_status, 3);
  EXPECT_EQ(ndtred, 7);
  EXPECT_EQ(dt, 10.0f / 128.0f);
  EXPECT_EQ(count(console.text(), "Time Step Reduced. Recalculating ..."), 7);
  const std::string written = console.text();
  const size_t at = written.find("WARNING: " + title);
  ASSERT_NE(at, std::string::npos) << written;
  EXPECT_NE(written.find(" Cumulative Water Percent Mass Error:", at), std::string::npos) << written;
  EXPECT_EQ(count(diag.text(), title), 1);
  EXPECT_EQ(nkept_unconverged, 1);

  // Eight more in a row are kept; the tenth ends the run.
  for (int n = 2; n <= 9; ++n) {
    ++ntime;
    timesec += dt;
    FLOW_IMP();
    EXPECT_EQ(flow_status, 3) << n;
  }
  EXPECT_EQ(nkept_unconverged, 9);
  ++ntime;
  timesec += dt;
  const int status = qel::test::run_expecting_stop([] { FLOW_IMP(); });
  EXPECT_EQ(status, 1);
  EXPECT_EQ(count(diag.text(), title), 9);
  const std::string tenth = "  The tenth step in a row kept at the smallest time step above its maximum residuals\n";
  EXPECT_NE(diag.text().find("\nERROR: Model is divergent\n" + tenth + "  Please check model setup and restart run\n"),
            std::string::npos)
      << diag.text();

  // Beyond ten times the maximum: the halvings run on to the end of the run.
  fresh();
  failures.stall = 1.1e-2f;
  const size_t mark = diag.text().size();
  EXPECT_EQ(qel::test::run_expecting_stop([] { FLOW_IMP(); }), 1);
  EXPECT_EQ(diag.text().find(title, mark), std::string::npos);
  EXPECT_NE(diag.text().find("\nERROR: Model is divergent\n", mark), std::string::npos);
  EXPECT_EQ(diag.text().find(tenth, mark), std::string::npos);
  EXPECT_EQ(ndtred, 8);
}
