// SOLVE: relaxation, residual and its norm, the choice of solver by type,
// equation and pressure residual, and the report of a failed solve.
#include <gtest/gtest.h>

#include <cmath>
#include <functional>
#include <limits>
#include <sstream>
#include <string>

#include "FLOW_DATA.h"
#include "GRID_DATA.h"
#include "SOLVER_DATA.h"
#include "base/platform.h"
#include "solver/bicgstab.h"
#include "solver/gmres.h"
#include "solver/iccg.h"
#include "solver/sip.h"
#include "solver/solve.h"
#include "solver/stationary.h"
#include "support/run_helpers.h"
#include "support/solver_fixtures.h"

namespace {

using qel::test::ManufacturedSystem;

// One active cell whose four faces lead to ghost cells holding zero.
void isolated_cell() {
  qel::test::make_cartesian(1, 1);
  qel::test::install_flow_settings();
}

TEST(SolveEntry, RelaxesTheSystemAndMeasuresTheResidual) {
  isolated_cell();
  SOLVER_DEFAULTS();
  SOLVER_DATA::solver_type = 0;  // no solver: only relaxation and residual
  qel::Array2<float> acoef(4, GRID_DATA::ncellsd);
  acoef.fill(1.0f);
  qel::Array1<float> su(GRID_DATA::ncellsd), sp(GRID_DATA::ncellsd), res(GRID_DATA::ncellsd),
      phi(GRID_DATA::ncellsd);
  su(1) = 3.0f;
  sp(1) = -1.0f;
  phi(1) = 2.0f;
  SOLVE(acoef, su, sp, res, phi, 2);  // U: relax 0.8, ap = 5/0.8 = 6.25
  EXPECT_FLOAT_EQ(su(1), 5.5f);       // 3 + 0.2*6.25*2
  EXPECT_FLOAT_EQ(res(1), -1.12f);    // (5.5 - 12.5)/6.25
  EXPECT_FLOAT_EQ(FLOW_DATA::resnorm(2), 1.12f);
  EXPECT_EQ(phi(1), 2.0f);
  EXPECT_EQ(FLOW_DATA::flow_status, 1);

  su(1) = 3.0f;
  SOLVE(acoef, su, sp, res, phi, 1);  // pressure correction: relax 1, su unchanged
  EXPECT_EQ(su(1), 3.0f);
  EXPECT_FLOAT_EQ(res(1), (3.0f - 10.0f) / 5.0f);
}

TEST(SolveEntry, DryCellsCountZeroButStayInTheDivisor) {
  qel::test::make_cartesian(2, 1);
  qel::test::install_flow_settings();
  SOLVER_DEFAULTS();
  SOLVER_DATA::solver_type = 0;
  FLOW_DATA::iwet(2) = 0;
  ManufacturedSystem m;
  m.build();
  SOLVE(m.acoef, m.su, m.sp, m.res, m.phi, 1);
  EXPECT_EQ(m.res(2), 0.0f);
  EXPECT_NE(m.res(1), 0.0f);
  EXPECT_FLOAT_EQ(FLOW_DATA::resnorm(1), std::fabs(m.res(1)) / std::sqrt(2.0f));
}

// A row whose diagonal is 0 (no face coefficient, no sink) ties its cell to
// no value: its residual counts zero, and the norm stays a number.
TEST(SolveEntry, ARowWithoutADiagonalCountsZero) {
  isolated_cell();
  SOLVER_DEFAULTS();
  SOLVER_DATA::solver_type = 0;
  qel::Array2<float> acoef(4, GRID_DATA::ncellsd);
  acoef.fill(0.0f);
  qel::Array1<float> su(GRID_DATA::ncellsd), sp(GRID_DATA::ncellsd), res(GRID_DATA::ncellsd),
      phi(GRID_DATA::ncellsd);
  su(1) = 3.0f;
  phi(1) = 2.0f;
  for (const int ieq : {1, 2}) {
    SOLVE(acoef, su, sp, res, phi, ieq);
    EXPECT_EQ(res(1), 0.0f) << ieq;
    EXPECT_EQ(FLOW_DATA::resnorm(ieq), 0.0f) << ieq;
  }
}

TEST(SolveEntry, SolverNamesAndDefaults) {
  SOLVER_DEFAULTS();
  const char* names[] = {"ADI", "GAUSS-SEIDEL", "GAUSS-SEIDEL-SOR", "BICGSTAB", "GMRES",
                         "HYBRID", "SIP", "ICCG", "ICCGSTAB"};
  for (int k = 0; k <= 8; ++k) {
    EXPECT_EQ(SOLVER_DATA::solver_names(k).size(), 32u);
    EXPECT_EQ(solver_name(k), names[k]);
  }
  EXPECT_EQ(SOLVER_DATA::solver_type, 4);
  EXPECT_EQ(SOLVER_DATA::ilu_fill, 8);
  EXPECT_FLOAT_EQ(SOLVER_DATA::ilu_droptol, 0.001f);
  EXPECT_FLOAT_EQ(SOLVER_DATA::ilu_permtol, 0.5f);
  EXPECT_FLOAT_EQ(SOLVER_DATA::solvers(2).relax, 1.0f);
  EXPECT_FLOAT_EQ(SOLVER_DATA::solvers(1).relax, 0.8f);
}

// The solver that SOLVE should run, replayed by hand on the relaxed system.
using Runner = std::function<void(const qel::Array2<float>&, const qel::Array1<float>&, const qel::Array1<float>&,
                                  qel::Array1<float>&)>;


// Each case replays on the relaxed system the solver (and count) that SOLVE
// should run and compares the solutions bit for bit. For the pressure
// correction SOLVE's own norm decides; the cases scale the system so that the
// norm falls where wanted and check that it did.
TEST(SolveEntry, DispatchByTypeEquationAndPressureResidual) {
  auto gs = [](int n) { return Runner([n](auto& a, auto& ap, auto& su, auto& phi) { GAUSS_SEIDEL(n, a, ap, su, phi); }); };
  auto gssor = [](int n) {
    return Runner([n](auto& a, auto& ap, auto& su, auto& phi) { GAUSS_SEIDEL_SOR(n, 1.8f, a, ap, su, phi); });
  };
  auto sgs = [](int n) { return Runner([n](auto& a, auto& ap, auto& su, auto& phi) { SOLV_SGS(n, a, ap, su, phi); }); };
  auto ssor = [](int n) {
    return Runner([n](auto& a, auto& ap, auto& su, auto& phi) { SOLV_SSOR(n, 1.8f, a, ap, su, phi); });
  };
  auto bicg = [](int n) { return Runner([n](auto& a, auto& ap, auto& su, auto& phi) { PBICGSTAB(n, a, ap, su, phi); }); };
  auto gmres = [](int n) { return Runner([n](auto& a, auto& ap, auto& su, auto& phi) { PGMRES(n, a, ap, su, phi); }); };
  auto sip = [](int n) { return Runner([n](auto& a, auto& ap, auto& su, auto& phi) { SIP5(n, a, ap, su, phi); }); };
  auto iccg = [](int n) { return Runner([n](auto& a, auto& ap, auto& su, auto& phi) { ICCG5(n, a, ap, su, phi); }); };
  auto iccgstab = [](int n) {
    return Runner([n](auto& a, auto& ap, auto& su, auto& phi) { ICCGSTAB5(n, a, ap, su, phi); });
  };
  auto none = Runner([](auto&, auto&, auto&, auto&) {});

  // Working counts 20, 5, 5, 3, 3 differ from the base counts 11, 6, 7, 4, 2,
  // so the count each solver gets tells which one SOLVE used.
  // Pressure norms: "big" scales the system to give resnorm(1) > 0.001,
  // "mid" between 1e-4 and 0.001, "small" below 1e-4.
  struct Case {
    const char* what;
    int type, ieq;
    float scale;
    Runner expected;
    bool own_count = false;  // the pressure correction handed its base count (11)
  };
  const float big = 1.0f, mid = 1.0e-3f, small = 1.0e-5f;
  const Case cases[] = {
      {"ADI: nothing", 0, 2, big, none},
      {"unknown type: nothing", 9, 2, big, none},
      {"GAUSS-SEIDEL U", 1, 2, big, gs(5)},
      {"GAUSS-SEIDEL-SOR p, large norm", 2, 1, big, sgs(20)},
      {"GAUSS-SEIDEL-SOR p, small norm", 2, 1, small, ssor(20)},
      {"GAUSS-SEIDEL-SOR V", 2, 3, small, sgs(5)},
      {"BICGSTAB sediment", 3, 4, big, bicg(3)},
      {"GMRES salinity", 4, 5, big, gmres(3)},
      {"HYBRID p, norm above 1e-4", 5, 1, mid, bicg(20)},
      {"HYBRID p, norm below 1e-4", 5, 1, small, gssor(4 * 11), true},
      // Handed a count other than its own, as the closing solves hand it
      // runs of a few iterations: BiCGStab with that count.
      {"HYBRID p, norm below 1e-4, handed another count", 5, 1, small, bicg(20)},
      {"HYBRID U", 5, 2, big, gs(4 * 6)},
      {"HYBRID V", 5, 3, big, gs(4 * 7)},
      {"HYBRID sediment: three times the U base count", 5, 4, big, gs(3 * 6)},
      {"HYBRID salinity: three times the V base count", 5, 5, big, gs(3 * 7)},
      {"SIP U", 6, 2, big, sip(5)},
      {"ICCG p", 7, 1, big, iccg(20)},
      {"ICCG V", 7, 3, big, sip(5)},
      {"ICCGSTAB p", 8, 1, big, iccg(20)},
      {"ICCGSTAB sediment", 8, 4, big, iccgstab(3)},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    qel::test::make_cartesian(8, 6);
    qel::test::install_flow_settings();
    SOLVER_DEFAULTS();
    SOLVER_DATA::solver_type = c.type;
    int work[5] = {20, 5, 5, 3, 3};
    const int base[5] = {11, 6, 7, 4, 2};
    if (c.own_count) work[0] = base[0];
    for (int k = 1; k <= 5; ++k) {
      FLOW_DATA::niter(k) = work[k - 1];
      FLOW_DATA::niter0(k) = base[k - 1];
    }
    ManufacturedSystem m;
    m.build(0.0f);  // symmetric, so that every solver type applies
    for (int i = 1; i <= GRID_DATA::ncellsd; ++i) {
      m.su(i) *= c.scale;
      m.exact(i) *= c.scale;
    }
    m.reset();
    // The relaxed system, as SOLVE forms it, and the expected solution.
    const float alpha = FLOW_DATA::relax(c.ieq), rrelax = 1.0f / alpha, crelax = 1.0f - alpha;
    qel::Array1<float> ap(GRID_DATA::ncells), su = m.su, phi = m.phi;
    for (int i = 1; i <= GRID_DATA::ncells; ++i) {
      float s = 0.0f;
      for (int k = 1; k <= GRID_DATA::ncface(i); ++k) s += m.acoef(k, i);
      ap(i) = (s - m.sp(i)) * rrelax;
      su(i) = su(i) + crelax * ap(i) * phi(i);
    }
    PREPARE_SOLVER_ARRAYS();
    c.expected(m.acoef, ap, su, phi);

    SOLVE(m.acoef, m.su, m.sp, m.res, m.phi, c.ieq);
    if (c.ieq == 1 && c.type == 5) {
      EXPECT_EQ(FLOW_DATA::resnorm(1) > 1.0e-4f, c.scale == mid);
    }
    if (c.ieq == 1 && c.type == 2) {
      EXPECT_EQ(FLOW_DATA::resnorm(1) < 0.001f, c.scale == small);
    }
    for (int i = 1; i <= GRID_DATA::ncellsd; ++i) ASSERT_EQ(m.phi(i), phi(i)) << "cell " << i;
    // The working counts are never changed by SOLVE.
    for (int k = 1; k <= 5; ++k) EXPECT_EQ(FLOW_DATA::niter(k), work[k - 1]);
    EXPECT_EQ(FLOW_DATA::flow_status, 1);
  }
}

TEST(SolveEntry, NonFiniteSolutionIsAFailedSolveInEveryRun) {
  qel::test::DiagFileScope diag;
  for (bool debug : {false, true}) {
    SCOPED_TRACE(debug ? "debug mode" : "normal run");
    qel::test::make_cartesian(4, 3);
    qel::test::install_flow_settings();
    SOLVER_DEFAULTS();
    SOLVER_DATA::solver_type = 0;
    FLOW_DATA::debug_mode = debug;
    ManufacturedSystem m;
    m.build();
    m.phi(7) = std::numeric_limits<float>::quiet_NaN();
    m.phi(9) = std::numeric_limits<float>::infinity();
    qel::ConsoleCapture console;
    SOLVE(m.acoef, m.su, m.sp, m.res, m.phi, 3);
    EXPECT_EQ(FLOW_DATA::flow_status, 0);
    const std::string out = console.text();
    EXPECT_EQ(out.find("isnan(phi(i))") != std::string::npos, debug);
    EXPECT_NE(out.find("ERROR in solving the V-momentum equation"), std::string::npos);
    EXPECT_EQ(out.find("ERROR in solving", out.find("ERROR in solving") + 1), std::string::npos)
        << "only the first failing cell is reported";

    // An infinity alone fails the solve too.
    m.phi(7) = 0.0f;
    SOLVE(m.acoef, m.su, m.sp, m.res, m.phi, 3);
    EXPECT_EQ(FLOW_DATA::flow_status, 0);
  }
  FLOW_DATA::debug_mode = false;
}

// A source so large that r.r overflows: BiCGStab breaks down at its first
// step. The solve fails (reported, status 0) and leaves a finite solution,
// the last iterate, rather than the NaN of 0/0 or inf/inf.
TEST(SolveEntry, BreakdownOfBiCGStabIsAFailedSolveWithAFiniteSolution) {
  qel::test::DiagFileScope diag;
  qel::test::make_cartesian(4, 3);
  qel::test::install_flow_settings();
  SOLVER_DEFAULTS();
  SOLVER_DATA::solver_type = 3;
  PREPARE_SOLVER_ARRAYS();
  ManufacturedSystem m;
  m.build();
  m.su(5) = 3.0e19f;
  FLOW_DATA::niter(2) = 5;
  qel::ConsoleCapture console;
  SOLVE(m.acoef, m.su, m.sp, m.res, m.phi, 2);
  EXPECT_EQ(FLOW_DATA::flow_status, 0);
  for (int i = 1; i <= GRID_DATA::ncells; ++i) EXPECT_TRUE(std::isfinite(m.phi(i))) << i;
  EXPECT_NE(console.text().find("ERROR in solving the U-momentum equation"), std::string::npos) << console.text();
  EXPECT_NE(diag.text().find("ERROR in solving the U-momentum equation"), std::string::npos);
}

}  // namespace

namespace {

// A transport-like system on a 6 x 5 grid: convective face coefficients, a
// storage term c = 3 on the diagonal, every cell (ghosts too) at `value`;
// the right side of the rows solved for the change is the storage's
// imbalance c (value_old - phi), 0 for a field at its old value.
struct IncrementCase {
  qel::test::ManufacturedSystem m;
  void build(float value) {
    qel::test::make_cartesian(6, 5);
    qel::test::install_flow_settings();
    SOLVER_DEFAULTS();
    for (int k = 1; k <= 5; ++k) FLOW_DATA::niter(k) = FLOW_DATA::niter0(k) = 10;
    m.build(2.0f);
    for (int i = 1; i <= GRID_DATA::ncellsd; ++i) {
      m.phi(i) = value;
      m.sp(i) = -3.0f;
      m.su(i) = 3.0f * (value - m.phi(i));
    }
  }
};

}  // namespace

TEST(SolveIncrement, AUniformFieldIsLeftToItsLastDigitByEverySolver) {
  // Salinity 20 ppt in moving water: formed as products (su = c S_old and
  // the diagonal times S) the rows leave a residual of a few 1e-7 of their
  // size, which the solve turns into a change of the field; formed as
  // differences they leave exactly none.
  for (int type = 1; type <= 8; ++type) {
    SCOPED_TRACE(type);
    IncrementCase c;
    c.build(20.0f);
    SOLVER_DATA::solver_type = type;
    PREPARE_SOLVER_ARRAYS();
    SOLVE_INCREMENT(c.m.acoef, c.m.su, c.m.sp, c.m.res, c.m.phi, type <= 2 ? 5 : 4);
    EXPECT_EQ(FLOW_DATA::flow_status, 1);
    for (int i = 1; i <= GRID_DATA::ncells; ++i) {
      ASSERT_EQ(c.m.phi(i), 20.0f) << "cell " << i;
      ASSERT_EQ(c.m.res(i), 0.0f) << "cell " << i;
    }
  }
}

TEST(SolveIncrement, SolvesTheRowsSolveSolvesAndReportsTheSameResidual) {
  // The manufactured rows from 0, in both forms: the same residual at entry
  // and, after enough GMRES iterations, the exact solution.
  float first_residual[2] = {0.0f, 0.0f};
  for (const bool increment : {false, true}) {
    SCOPED_TRACE(increment ? "increment" : "SOLVE");
    qel::test::make_cartesian(6, 5);
    qel::test::install_flow_settings();
    SOLVER_DEFAULTS();
    SOLVER_DATA::solver_type = 4;
    FLOW_DATA::niter(4) = 200;
    PREPARE_SOLVER_ARRAYS();
    qel::test::ManufacturedSystem m;
    m.build(2.0f);
    FLOW_DATA::relax(4) = 1.0f;
    for (int sweep = 0; sweep < 3; ++sweep) {
      // The row's imbalance without its faces at phi: su + sp phi.
      qel::Array1<float> rhs = m.su;
      for (int i = 1; i <= GRID_DATA::ncells; ++i) rhs(i) = m.su(i) + m.sp(i) * m.phi(i);
      if (increment) {
        SOLVE_INCREMENT(m.acoef, rhs, m.sp, m.res, m.phi, 4);
      } else {
        qel::Array1<float> su = m.su;
        SOLVE(m.acoef, su, m.sp, m.res, m.phi, 4);
      }
      if (sweep == 0) first_residual[increment] = FLOW_DATA::resnorm(4);
    }
    for (int i = 1; i <= GRID_DATA::ncells; ++i) EXPECT_NEAR(m.phi(i), m.exact(i), 1e-4f) << "cell " << i;
  }
  EXPECT_GT(first_residual[0], 0.1f);
  EXPECT_NEAR(first_residual[1], first_residual[0], 1e-6f * first_residual[0]);
}

TEST(SolveIncrement, ARemainderKeepsAChangeBelowTheLastDigit) {
  // One cell at 35 with a storage of 1 and a change of 1e-6 to make: below
  // half the last digit of 35 (1.9e-6), it is lost without a remainder and
  // kept in it with one; the next change adds to it.
  qel::test::make_cartesian(1, 1);
  qel::test::install_flow_settings();
  SOLVER_DEFAULTS();
  SOLVER_DATA::solver_type = 1;
  FLOW_DATA::niter(5) = 5;
  FLOW_DATA::relax(5) = 1.0f;
  PREPARE_SOLVER_ARRAYS();
  qel::Array2<float> acoef(4, GRID_DATA::ncellsd);
  acoef.fill(0.0f);
  qel::Array1<float> rhs(GRID_DATA::ncellsd), sp(GRID_DATA::ncellsd), res(GRID_DATA::ncellsd),
      phi(GRID_DATA::ncellsd), rem(GRID_DATA::ncellsd);
  sp.fill(-1.0f);
  rem.fill(0.0f);
  phi.fill(35.0f);
  rhs(1) = 1.0e-6f;
  SOLVE_INCREMENT(acoef, rhs, sp, res, phi, 5);
  EXPECT_EQ(phi(1), 35.0f);  // lost
  rhs(1) = 1.0e-6f;
  SOLVE_INCREMENT(acoef, rhs, sp, res, phi, 5, &rem);
  EXPECT_EQ(phi(1), 35.0f);
  EXPECT_FLOAT_EQ(rem(1), 1.0e-6f);
  rhs(1) = 1.5e-6f;  // 2.5e-6 in all: past half the last digit
  SOLVE_INCREMENT(acoef, rhs, sp, res, phi, 5, &rem);
  EXPECT_NEAR(double(phi(1)) + rem(1), 35.0 + 2.5e-6, 1e-12);
  EXPECT_GT(phi(1), 35.0f);
}
