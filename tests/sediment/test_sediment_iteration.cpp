// The outer iteration and the step driver on a closed basin at rest set by
// hand: settling towards the capacity by the exact discrete balance, the bed
// change that goes with it, the convergence rules and the progress and
// summary lines, the switches of the step, the cap, and the concentrations
// rescaled with the depth after the bed update.
#include <gtest/gtest.h>

#include <cmath>
#include <string>

#include "DER_LIB.h"
#include "SOLVER_DATA.h"
#include "base/platform.h"
#include "numerics/der_grad.h"
#include "numerics/der_settings.h"
#include "sediment/sediment.h"
#include "sediment/sediment_iteration.h"
#include "sediment_state_fixture.h"
#include "solver/solve.h"
#include "support/run_helpers.h"

using namespace SED_DATA;

namespace {

constexpr float kDt = 20.0f, kWs = 0.01f, kCap = 0.2f, kStart = 1.0f;

class Iteration : public qel::test::SedimentStateTest {
 protected:
  void SetUp() override {
    SedimentStateTest::SetUp();
    grid(3, 3, 10.0f);
    classes({0.2e-3f});
    const int nf = GRID_DATA::nmaxfaces, ncd = GRID_DATA::ncellsd;
    for (qel::Array2<float>* a : {&FLOW_DATA::flux, &FLOW_DATA::hk, &FLOW_DATA::diffk, &GRID_DATA::zbk}) {
      a->allocate(nf, ncd);
      a->fill(0.0f);
    }
    GRID_DATA::dzbx.allocate(ncd);
    GRID_DATA::dzby.allocate(ncd);
    GRID_DATA::dzbx.fill(0.0f);
    GRID_DATA::dzby.fill(0.0f);
    FLOW_DATA::relax.allocate(5);
    FLOW_DATA::relax.fill(1.0f);
    FLOW_DATA::niter.allocate(5);
    FLOW_DATA::niter0.allocate(5);
    FLOW_DATA::niter.fill(100);
    FLOW_DATA::niter0.fill(100);
    FLOW_DATA::resnorm.allocate(5);
    FLOW_DATA::resnorm.fill(0.0f);
    FLOW_DATA::adv_scheme = 1;
    FLOW_DATA::skew_corr = false;
    FLOW_DATA::debug_mode = false;
    SOLVER_DEFAULTS();
    DER_DEFAULTS();
    DER_INIT();
    FLOW_DATA::dt = kDt;
    FLOW_DATA::drydep = 0.05f;
    rhosed = 2650.0f;
    porosity = 0.4f;
    morph_fac = 1.0f;
    schmidt = 1.0f;
    bedslope_on = false;
    wave_sed_on = false;
    sed_maxiter = 20;
    wsfall(1) = kWs;
    alphat.fill(1.0f);
    for (int i = 1; i <= GRID_DATA::ncellsd; ++i) {
      Ctk(i, 1) = Ctk1(i, 1) = kStart;
      CtstarP(i, 1) = kCap;
      GRID_DATA::zb(i) = zb1(i) = -1.0f;
      FLOW_DATA::p(i) = 0.0f;  // water level 0, depth 1 m
    }
  }
  // One implicit step of the balance h dC/dt = alphat ws (C* - C) at h = 1.
  static double settled() {
    return (kStart / kDt + double(kWs) * kCap) / (1.0 / kDt + kWs);
  }
};

// The class equation is solved to its discrete balance, and the bed gains
// what settles: dzb = alphat ws (C - C*) dt / (1 - porosity) / rhosed.
TEST_F(Iteration, SettlingToTheBalance) {
  qel::ConsoleCapture console;
  const int iter = SED_OUTER_ITERATION();
  EXPECT_LE(iter, sed_maxiter);
  for (int i = 1; i <= GRID_DATA::ncells; ++i) {
    EXPECT_NEAR(Ctk(i, 1), settled(), 1e-5);
    const double dz = kWs * (settled() - kCap) * kDt / 0.6 / 2650.0;
    EXPECT_NEAR(dzb(i), dz, 1e-3 * dz);
  }
  EXPECT_EQ(console.text().substr(0, 15), "              1");
}

// The progress lines in iteration 1 and every tenth, the summary in the
// diagnostic file, and the result line on the console only where it was not
// shown; without convergence the count is sed_maxiter + 1. A NaN never
// converges.
TEST_F(Iteration, LinesAndCounts) {
  qel::test::DiagFileScope diag;
  Ctk_res = 1.5e-6f;
  EXPECT_EQ(sed_iteration_line(12), "             12    0.1500E-05");
  nsed = 2;
  sed_coupling = true;
  errpbk = 2.0e-3f;
  EXPECT_EQ(sed_iteration_header(), " Sediment: iter      Ctk_res       errpbk");
  EXPECT_EQ(sed_iteration_line(3), "              3    0.1500E-05    0.2000E-02");
  nsed = 1;
  EXPECT_EQ(sed_iteration_header(), " Sediment: iter      Ctk_res");
  {
    qel::ConsoleCapture console;
    SED_ITERATION_SUMMARY(7);
    EXPECT_EQ(console.text(), "              7    0.1500E-05\n");
  }
  {
    qel::ConsoleCapture console;
    SED_ITERATION_SUMMARY(10);  // shown by the progress line
    SED_ITERATION_SUMMARY(21);  // sed_maxiter + 1
    EXPECT_EQ(console.text(), "");
  }
  EXPECT_NE(diag.text().find(" Sediment: iter      Ctk_res\n              7    0.1500E-05\n"), std::string::npos);
  EXPECT_NE(diag.text().find("             21    0.1500E-05\n"), std::string::npos);

}

// A class solve that yields NaN ends the run (exit status 1) after the
// debug output; SOLVE has named the cell.
TEST_F(Iteration, FailedSolveEndsTheRun) {
  qel::ConsoleCapture console;
  qel::test::DiagFileScope diag;
  CtstarP(5, 1) = std::nanf("");
  EXPECT_EQ(qel::test::run_expecting_stop([] { SED_OUTER_ITERATION(); }), 1);
}

// The class gradients a step leaves are those of its final concentrations,
// to the last bit, whether the advection scheme reads them during the
// iteration (GAMMA's deferred correction) or not (upwind).
TEST_F(Iteration, GradientsAreThoseOfTheFinalConcentrations) {
  qel::ConsoleCapture console;
  for (int scheme : {1, 6}) {
    SCOPED_TRACE("scheme " + std::to_string(scheme));
    FLOW_DATA::adv_scheme = scheme;
    for (int i = 1; i <= GRID_DATA::ncellsd; ++i) {
      CtstarP(i, 1) = 0.1f * float(i % 4);
      Ctk(i, 1) = Ctk1(i, 1) = 0.3f * float(i % 3);
      dCtkx(i, 1) = dCtky(i, 1) = 9.0f;
    }
    SED_OUTER_ITERATION();
    qel::Array1<float> c(GRID_DATA::ncellsd), gx(GRID_DATA::ncellsd), gy(GRID_DATA::ncellsd);
    for (int i = 1; i <= GRID_DATA::ncellsd; ++i) c(i) = Ctk(i, 1);
    DER_GRAD_EVAL(DER_LIB::der_op_all, DER_LIB::ilimiter, c, gx, gy);
    bool varies = false;
    for (int i = 1; i <= GRID_DATA::ncells; ++i) {
      ASSERT_EQ(dCtkx(i, 1), gx(i)) << i;
      ASSERT_EQ(dCtky(i, 1), gy(i)) << i;
      varies = varies || gx(i) != 0.0f;
    }
    EXPECT_TRUE(varies);
  }
}

class Driver : public Iteration {
 protected:
  void SetUp() override {
    Iteration::SetUp();
    cap_form = 0;  // capacities set by hand
    hidexp_form = 0;
    bedslope_form = 0;
    conc_profile = 0;
    adapt_tot_method = 0;  // alphat as set
    sed_balance_on = false;
    aval_on = false;
    morph_start = 0.0f;
    FLOW_DATA::timehrs = 1.0f;
  }
};

// Morphology on: the bed moves, the depth follows under the same level and
// the suspended mass h C of each wet column is kept; capacities above 200 are
// capped.
TEST_F(Driver, BedUpdateKeepsSuspendedMass) {
  qel::ConsoleCapture console;
  qel::test::DiagFileScope diag;
  CtstarP(1, 1) = 250.0f;
  CtstarP(2, 1) = 200.0f;
  SED_IMP();
  EXPECT_TRUE(morph_on);
  for (int i = 3; i <= GRID_DATA::ncells; ++i) {
    const double dz = kWs * (settled() - kCap) * kDt / 0.6 / 2650.0;
    EXPECT_NEAR(GRID_DATA::zb(i), -1.0 + dz, 2e-7);
    EXPECT_NEAR(FLOW_DATA::h(i), 1.0 - dz, 1e-6);
    EXPECT_NEAR(FLOW_DATA::h(i) * Ctk(i, 1), settled(), 1e-5);
  }
  EXPECT_LE(Ctk(1, 1), 200.0f);
  EXPECT_NE(console.text().find(" Sediment: iter      Ctk_res"), std::string::npos);
  EXPECT_NE(diag.text().find(" Sediment: iter      Ctk_res"), std::string::npos);
}

// Before the morphology starts, and with a factor below 1e-6, the bed stays
// and dzb is 0 while the concentrations are still solved.
TEST_F(Driver, NoMorphology) {
  qel::ConsoleCapture console;
  qel::test::DiagFileScope diag;
  for (auto [start, fac] : {std::pair{2.0f, 1.0f}, std::pair{0.0f, 1.0e-7f}}) {
    morph_start = start;
    morph_fac = fac;
    Ctk.fill(kStart);
    SED_IMP();
    EXPECT_FALSE(morph_on);
    for (int i = 1; i <= GRID_DATA::ncells; ++i) {
      EXPECT_EQ(dzb(i), 0.0f);
      EXPECT_EQ(GRID_DATA::zb(i), -1.0f);
      EXPECT_NEAR(Ctk(i, 1), settled(), 1e-5);
    }
  }
  morph_start = 1.0f;  // equal to the time: started
  morph_fac = 1.0f;
  SED_IMP();
  EXPECT_TRUE(morph_on);
}

}  // namespace
