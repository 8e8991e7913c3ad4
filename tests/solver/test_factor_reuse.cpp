// When the Krylov solvers factorise: never for a matrix identical to the one
// the factors at hand came from (the V system after the same U system);
// within a reuse window each system keeps its own factors until a trigger
// fires, and no factor outlives its window.
#include <gtest/gtest.h>

#include <functional>

#include "FLOW_DATA.h"
#include "GRID_DATA.h"
#include "SOLVER_DATA.h"
#include "solver/factor_reuse.h"
#include "solver/ilu.h"
#include "solver/solve.h"
#include "support/solver_fixtures.h"

namespace {

using qel::test::ManufacturedSystem;

class FactorReuseTest : public ::testing::Test {
 protected:
  void SetUp() override {
    qel::test::make_cartesian(24, 20);
    qel::test::install_flow_settings();
    SOLVER_DEFAULTS();
    SOLVER_DATA::solver_type = 4;
    PREPARE_SOLVER_ARRAYS();
    for (int k = 1; k <= 5; ++k) FLOW_DATA::niter(k) = 20;
    m.build();
  }
  void TearDown() override { qel::solver::factor_reuse_end(); }

  // Factorisations made by one SOLVE of the system ieq from the fixture's
  // start, its matrix scaled by `scale` (1 + a little: a new matrix of
  // almost the same solve).
  long solve(int ieq, float scale = 1.0f) {
    qel::Array2<float> a = m.acoef;
    qel::Array1<float> su = m.su, sp = m.sp;
    for (int i = 1; i <= GRID_DATA::ncells; ++i) {
      for (int k = 1; k <= GRID_DATA::ncface(i); ++k) a(k, i) *= scale;
      sp(i) *= scale;
      su(i) *= scale;
    }
    m.reset();
    const long before = qel::solver::ilu_factorisations;
    SOLVE(a, su, sp, m.res, m.phi, ieq);
    EXPECT_EQ(FLOW_DATA::flow_status, 1);
    return qel::solver::ilu_factorisations - before;
  }

  ManufacturedSystem m;
};

TEST_F(FactorReuseTest, IdenticalMatrixKeepsTheFactorsAtHand) {
  // Outside a window: U factorises; V with the same matrix (same relaxation)
  // takes U's factors, and solves to the same bits as U did.
  EXPECT_EQ(solve(2), 1);
  const auto phi_u = m.phi;
  EXPECT_EQ(solve(3), 0);
  for (int i = 1; i <= GRID_DATA::ncellsd; ++i) EXPECT_EQ(m.phi(i), phi_u(i)) << i;
  // Another relaxation is another diagonal: factorised.
  FLOW_DATA::relax(3) = 0.7f;
  EXPECT_EQ(solve(3), 1);
  // A changed value anywhere is another matrix.
  EXPECT_EQ(solve(3, 1.0001f), 1);
  // So is the same matrix under another drop tolerance.
  SOLVER_DATA::ilu_droptol = 0.002f;
  EXPECT_EQ(solve(3, 1.0001f), 1);
}

TEST_F(FactorReuseTest, WindowKeepsEachSystemsFactorsUntilForgottenAndNeverBeyondIt) {
  // Outside a window every new matrix is factorised.
  EXPECT_EQ(solve(1), 1);
  EXPECT_EQ(solve(1, 1.0001f), 1);

  qel::solver::factor_reuse_begin();
  EXPECT_EQ(solve(1, 1.0002f), 1);  // the first solve of the window
  EXPECT_EQ(solve(2, 1.0002f), 1);  // another system, its own factors
  EXPECT_EQ(solve(1, 1.0003f), 0);  // each keeps its own
  EXPECT_EQ(solve(2, 1.0003f), 0);
  qel::solver::sediment_class = 2;  // each sediment class is a system of its own
  EXPECT_EQ(solve(4, 1.0003f), 1);
  qel::solver::sediment_class = 1;
  EXPECT_EQ(solve(4, 1.0004f), 1);
  qel::solver::sediment_class = 2;
  EXPECT_EQ(solve(4, 1.0005f), 0);
  EXPECT_EQ(solve(1, 1.0004f), 0);
  // A wet/dry change or a step reduction forgets every kept factor.
  qel::solver::factor_reuse_forget();
  EXPECT_EQ(solve(1, 1.0005f), 1);
  EXPECT_EQ(solve(2, 1.0005f), 1);
  EXPECT_EQ(solve(1, 1.0006f), 0);
  // A new window (the next step) starts afresh.
  qel::solver::factor_reuse_end();
  qel::solver::factor_reuse_begin();
  EXPECT_EQ(solve(1, 1.0007f), 1);
  qel::solver::factor_reuse_end();
  EXPECT_EQ(solve(1, 1.0008f), 1);
}

TEST_F(FactorReuseTest, KeptFactorsPreconditionToTheSameTarget) {
  // The solve with factors of a neighbouring matrix still meets the
  // residual target of the solver (a 1000-fold reduction of the first
  // residual), against the exact solution of its own system.
  qel::solver::factor_reuse_begin();
  ASSERT_EQ(solve(1, 1.0f), 1);
  const double r0 = m.residual_norm(2);
  ASSERT_EQ(solve(1, 1.02f), 0);
  EXPECT_LT(m.residual_norm(2), 2.0 * r0 * 1.02);
}

struct Trigger {
  int base_cycles, base_inner;  // the solve right after the factorisation
  int cycles, inner;            // a later solve with the same factors
  bool refactorise;
};

TEST_F(FactorReuseTest, TriggersOfANewFactorisation) {
  const Trigger cases[] = {
      {1, 2, 1, 2, false},  // as good as fresh factors
      {1, 2, 1, 3, true},   // half again as many inner iterations
      {1, 4, 1, 5, false},  // a quarter more
      {1, 3, 2, 4, true},   // a second restart cycle
      {2, 5, 2, 6, false},  // a second cycle that fresh factors needed too
      {2, 5, 3, 7, true},   // more cycles than fresh factors needed
  };
  for (const Trigger& c : cases) {
    SCOPED_TRACE(::testing::Message() << c.base_cycles << "/" << c.base_inner << " then " << c.cycles << "/"
                                      << c.inner);
    qel::solver::factor_reuse_begin();
    {
      const qel::solver::SolveSystem system(1);
      m.ap(1) *= 1.0001f;  // not the matrix of the last factors
      const long before = qel::solver::ilu_factorisations;
      qel::solver::factors_for_solve(m.acoef, m.ap);
      qel::solver::factors_solve_took(c.base_cycles, c.base_inner);
      m.ap(1) *= 1.0001f;  // the next matrix differs
      qel::solver::factors_for_solve(m.acoef, m.ap);
      qel::solver::factors_solve_took(c.cycles, c.inner);
      m.ap(1) *= 1.0001f;
      qel::solver::factors_for_solve(m.acoef, m.ap);
      EXPECT_EQ(qel::solver::ilu_factorisations - before, c.refactorise ? 2 : 1);
    }
    qel::solver::factor_reuse_end();
  }
}

}  // namespace

// The parallel factorisation is chosen by the times of the system's own
// factorisations: a momentum row costs a fraction of a pressure row, so one
// system's times would mislead the other's choice. (A grid this small
// factorises on one thread and times nothing: a timing is put in by hand.)
TEST_F(FactorReuseTest, EachSystemKeepsTheTimesOfItsOwnFactorisations) {
  auto& choice = qel::solver::ilu_factor.choice;
  qel::solver::factor_reuse_begin();  // a step
  EXPECT_EQ(solve(1), 1);
  choice.record(choice.choose(2), 1.0e-3);  // a timing of P's factorisation
  const long long p = choice.timed_runs();
  ASSERT_EQ(p, 1);
  EXPECT_EQ(solve(2), 1);
  EXPECT_EQ(choice.timed_runs(), 0);  // U's times
  qel::solver::factor_reuse_begin();  // the next step
  EXPECT_EQ(solve(1, 1.0001f), 1);
  EXPECT_EQ(choice.timed_runs(), p);  // P's times again
  EXPECT_EQ(solve(2, 1.0001f), 1);
  EXPECT_EQ(choice.timed_runs(), 0);
}
