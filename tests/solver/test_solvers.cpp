// Every solver on manufactured convection-diffusion systems: the Cartesian
// grid (with an inactive cell), the grid with a refined 2:1 region in
// irregular numbering, and a triangle mesh in shuffled numbering.
#include <gtest/gtest.h>
#include <omp.h>

#include <cmath>
#include <functional>
#include <string>
#include <vector>

#include "FLOW_DATA.h"
#include "GRID_DATA.h"
#include "SOLVER_DATA.h"
#include "solver/bicgstab.h"
#include "solver/gmres.h"
#include "solver/iccg.h"
#include "solver/kernels.h"
#include "solver/sip.h"
#include "solver/solve.h"
#include "solver/stationary.h"
#include "support/run_helpers.h"
#include "support/solver_fixtures.h"

namespace {

using qel::test::ManufacturedSystem;
using SolverCall = std::function<void(ManufacturedSystem&)>;

struct GridCase {
  const char* name;
  std::function<void()> make;
};
const GridCase grids[] = {
    {"cartesian", [] { qel::test::make_cartesian(30, 30, {45, 466}); }},
    {"refined", [] { qel::test::make_refined(14); }},
    {"triangles", [] { qel::test::make_triangles(16, 16); }},
};

struct SolverCase {
  const char* name;
  int type;        // solver type whose arrays the solver needs
  int norm;        // 1 or 2: the norm of its target
  double target;   // final residual / initial residual must be below this
  SolverCall run;
};

const SolverCase solvers[] = {
    {"GAUSS_SEIDEL", 1, 2, 1e-4, [](auto& m) { GAUSS_SEIDEL(3000, m.acoef, m.ap, m.su, m.phi); }},
    {"GAUSS_SEIDEL_SOR", 1, 2, 1e-4, [](auto& m) { GAUSS_SEIDEL_SOR(2000, 1.5f, m.acoef, m.ap, m.su, m.phi); }},
    {"SOLV_SGS", 2, 2, 1e-4, [](auto& m) { SOLV_SGS(3000, m.acoef, m.ap, m.su, m.phi); }},
    {"SOLV_SSOR", 2, 2, 1e-4, [](auto& m) { SOLV_SSOR(2000, 1.5f, m.acoef, m.ap, m.su, m.phi); }},
    {"SOLV_SSORAC", 2, 2, 1e-4, [](auto& m) { SOLV_SSORAC(2000, m.acoef, m.ap, m.su, m.phi); }},
    {"PGMRES", 4, 2, 1.1e-3, [](auto& m) { PGMRES(500, m.acoef, m.ap, m.su, m.phi); }},
    {"PBICGSTAB", 3, 1, 1.1e-3, [](auto& m) { PBICGSTAB(500, m.acoef, m.ap, m.su, m.phi); }},
};

void prepare(int type) {
  SOLVER_DEFAULTS();
  SOLVER_DATA::solver_type = type;
  PREPARE_SOLVER_ARRAYS();
}

TEST(Solvers, EachBringsTheResidualBelowItsTarget) {
  for (const auto& g : grids) {
    for (const auto& s : solvers) {
      SCOPED_TRACE(std::string(g.name) + " " + s.name);
      g.make();
      prepare(s.type);
      ManufacturedSystem m;
      m.build();
      const double before = m.residual_norm(s.norm);
      const std::vector<float> ghosts(m.phi.begin() + GRID_DATA::ncells, m.phi.end());
      s.run(m);
      const double after = m.residual_norm(s.norm);
      EXPECT_LT(after, s.target * before) << "from " << before << " to " << after;
      EXPECT_EQ(std::vector<float>(m.phi.begin() + GRID_DATA::ncells, m.phi.end()), ghosts);
    }
  }
}

TEST(Solvers, ZeroCountsLeaveTheSolution) {
  qel::test::make_refined(6);
  for (const auto& s : {SolverCase{"PGMRES", 4, 2, 0, [](auto& m) { PGMRES(0, m.acoef, m.ap, m.su, m.phi); }},
                        SolverCase{"PBICGSTAB", 3, 1, 0, [](auto& m) { PBICGSTAB(0, m.acoef, m.ap, m.su, m.phi); }},
                        SolverCase{"GAUSS_SEIDEL", 1, 2, 0, [](auto& m) { GAUSS_SEIDEL(-1, m.acoef, m.ap, m.su, m.phi); }},
                        SolverCase{"SOLV_SGS", 1, 2, 0, [](auto& m) { SOLV_SGS(1, m.acoef, m.ap, m.su, m.phi); }}}) {
    SCOPED_TRACE(s.name);
    prepare(s.type);
    ManufacturedSystem m;
    m.build();
    const std::vector<float> before = m.phi.storage();
    s.run(m);
    EXPECT_EQ(m.phi.storage(), before);
  }
}

// A system at rest (no source, phi zero) is solved already: every Krylov
// solver returns it untouched, exactly zero, and so does one whose residual
// is round-off below the floor.
TEST(Solvers, SystemAtRestStaysExactlyAtRest) {
  qel::test::make_cartesian(10, 10);
  const SolverCase cases[] = {
      {"PBICGSTAB", 3, 1, 0, [](auto& m) { PBICGSTAB(20, m.acoef, m.ap, m.su, m.phi); }},
      {"PGMRES", 4, 2, 0, [](auto& m) { PGMRES(20, m.acoef, m.ap, m.su, m.phi); }},
      {"ICCG5", 7, 2, 0, [](auto& m) { ICCG5(20, m.acoef, m.ap, m.su, m.phi); }},
      {"ICCGSTAB5", 8, 2, 0, [](auto& m) { ICCGSTAB5(20, m.acoef, m.ap, m.su, m.phi); }},
  };
  for (const auto& s : cases) {
    for (float round_off : {0.0f, 1.0e-16f}) {
      SCOPED_TRACE(std::string(s.name) + " " + std::to_string(round_off));
      prepare(s.type);
      ManufacturedSystem m;
      m.build();
      m.su.fill(round_off);
      m.phi.fill(0.0f);
      s.run(m);
      for (int i = 1; i <= GRID_DATA::ncells; ++i) ASSERT_EQ(m.phi(i), 0.0f) << i;
    }
  }
}

TEST(Stationary, TwoCellsCoupledToEachOther) {
  std::vector<qel::test::FixtureCell> cells(2);
  cells[0].faces.resize(1);
  cells[0].faces[0].nb = 2;
  cells[1].faces.resize(1);
  cells[1].faces[0].nb = 1;
  qel::test::install_grid(cells, 1, 0);
  qel::Array2<float> acoef(1, 2);
  acoef.fill(1.0f);
  qel::Array1<float> ap(2), su(2), phi(2);
  ap.fill(2.0f);
  su.fill(1.0f);
  GAUSS_SEIDEL(1, acoef, ap, su, phi);
  EXPECT_EQ(phi(1), 0.5f);
  EXPECT_EQ(phi(2), 0.75f);
  qel::Array1<float> phi2(2);
  GAUSS_SEIDEL_SOR(1, 1.0f, acoef, ap, su, phi2);
  EXPECT_EQ(phi2(1), phi(1));
  EXPECT_EQ(phi2(2), phi(2));
}

// The over-relaxed update multiplies by omega before dividing by ap:
// (1.8*1)/3 rounds to 0.599999964 in single precision, 1.8*(1/3) to 0.600000024.
TEST(Stationary, OverRelaxedUpdateRoundsAsWritten) {
  qel::test::make_cartesian(1, 1);  // one cell, its four faces to ghosts
  qel::Array2<float> acoef(4, GRID_DATA::ncellsd);
  qel::Array1<float> ap(1), su(1), phi(GRID_DATA::ncellsd);
  ap(1) = 3.0f;
  su(1) = 1.0f;
  GAUSS_SEIDEL_SOR(1, 1.8f, acoef, ap, su, phi);
  EXPECT_EQ(phi(1), 0.599999964f);
}

TEST(Stationary, OddCountsLoseTheirLastSweep) {
  qel::test::make_cartesian(7, 5);
  prepare(2);
  ManufacturedSystem a, b;
  a.build();
  b.build();
  SOLV_SGS(5, a.acoef, a.ap, a.su, a.phi);
  SOLV_SGS(4, b.acoef, b.ap, b.su, b.phi);
  EXPECT_EQ(a.phi.storage(), b.phi.storage());
  SOLV_SSOR(3, 1.3f, a.acoef, a.ap, a.su, a.phi);
  SOLV_SSOR(2, 1.3f, b.acoef, b.ap, b.su, b.phi);
  EXPECT_EQ(a.phi.storage(), b.phi.storage());
}

// Every solver gives the same bits with 1 and with 4 threads: the sweeps
// run as wavefronts of the serial sweep and the sums on fixed chunks.
TEST(Solvers, ResultsDoNotDependOnTheThreadCount) {
  const qel::test::ForceParallel force;  // every loop and sweep in parallel, however short
  const SolverCase cases[] = {
      {"GAUSS_SEIDEL", 1, 2, 0, [](auto& m) { GAUSS_SEIDEL(40, m.acoef, m.ap, m.su, m.phi); }},
      {"SOLV_SSOR", 2, 2, 0, [](auto& m) { SOLV_SSOR(40, 1.4f, m.acoef, m.ap, m.su, m.phi); }},
      {"PGMRES", 4, 2, 0, [](auto& m) { PGMRES(30, m.acoef, m.ap, m.su, m.phi); }},
      {"PBICGSTAB", 3, 1, 0, [](auto& m) { PBICGSTAB(30, m.acoef, m.ap, m.su, m.phi); }},
      {"SIP5", 6, 2, 0, [](auto& m) { SIP5(30, m.acoef, m.ap, m.su, m.phi); }},
      {"ICCG5", 7, 2, 0, [](auto& m) { ICCG5(30, m.acoef, m.ap, m.su, m.phi); }},
      {"ICCGSTAB5", 8, 2, 0, [](auto& m) { ICCGSTAB5(10, m.acoef, m.ap, m.su, m.phi); }},
  };
  const int saved = omp_get_max_threads();
  for (const auto& g : grids) {
    for (const auto& s : cases) {
      if (s.type >= 6 && std::string(g.name) != "cartesian") continue;
      SCOPED_TRACE(std::string(g.name) + " " + s.name);
      g.make();
      prepare(s.type);
      std::vector<float> result[2];
      for (int t = 0; t < 2; ++t) {
        omp_set_num_threads(t == 0 ? 1 : 4);
        ManufacturedSystem m;
        // The incomplete-Cholesky factor reads the matrix as symmetric: ICCG5
        // gets a diffusion, ICCGSTAB5 a mild convection (from a cell Peclet
        // number of about 2 its sweeps overflow: a failed solve).
        m.build(s.type == 7 ? 0.0f : s.type == 8 ? 0.5f : 2.0f);
        s.run(m);
        result[t] = m.phi.storage();
      }
      EXPECT_EQ(result[0], result[1]);
    }
  }
  omp_set_num_threads(saved);
}

// Gauss-Seidel on a 12 x 12 grid, every sweep a wavefront on 8 threads: it
// converges at the serial rate (37 sweeps reach the target), where the
// former sweeps in fixed blocks, reading the previous sweep across block
// borders, needed about 58.
TEST(Solvers, GaussSeidelInParallelConvergesAtTheSerialRate) {
  const qel::test::ForceParallel force;
  qel::test::make_cartesian(12, 12);
  prepare(1);
  const int saved = omp_get_max_threads();
  omp_set_num_threads(8);
  ManufacturedSystem m;
  m.build();
  const double before = m.residual_norm(2);
  GAUSS_SEIDEL(40, m.acoef, m.ap, m.su, m.phi);
  EXPECT_LT(m.residual_norm(2), 1e-4 * before);
  omp_set_num_threads(saved);
}

// SOLVE end to end with GMRES and HYBRID on the refined grid: repeated
// solves drive the residual norm down and the status stays 1.
TEST(Solvers, SolveEndToEnd) {
  for (int type : {4, 5, 3}) {
    SCOPED_TRACE(type);
    qel::test::make_refined(10);
    qel::test::install_flow_settings();
    SOLVER_DEFAULTS();
    SOLVER_DATA::solver_type = type;
    PREPARE_SOLVER_ARRAYS();
    const int counts[5] = {20, 5, 5, 3, 3};
    for (int k = 1; k <= 5; ++k) FLOW_DATA::niter(k) = FLOW_DATA::niter0(k) = counts[k - 1];
    ManufacturedSystem m;
    m.build();
    const qel::Array1<float> su0 = m.su;
    float first = -1.0f;
    for (int outer = 0; outer < 30; ++outer) {
      m.su = su0;  // the caller assembles afresh every outer iteration
      SOLVE(m.acoef, m.su, m.sp, m.res, m.phi, 2);
      if (first < 0.0f) first = FLOW_DATA::resnorm(2);
      EXPECT_EQ(FLOW_DATA::flow_status, 1);
    }
    EXPECT_LT(FLOW_DATA::resnorm(2), 1e-3f * first);
  }
}

}  // namespace

namespace {

// A cell whose faces all lead to ghost cells: every solver gives it
// (sum acoef*ghost + su)/ap, reached through the residual alone.
TEST(Solvers, CellWithOnlyGhostNeighbours) {
  struct Case {
    const char* name;
    int type;
    void (*run)(int, const qel::Array2<float>&, const qel::Array1<float>&, const qel::Array1<float>&,
                qel::Array1<float>&);
  };
  const Case cases[] = {{"GAUSS_SEIDEL", 1, GAUSS_SEIDEL}, {"SIP5", 6, SIP5},
                        {"ICCG5", 7,
                         [](int k, const qel::Array2<float>& a, const qel::Array1<float>& ap,
                            const qel::Array1<float>& su, qel::Array1<float>& phi) { ICCG5(k, a, ap, su, phi); }},
                        {"ICCGSTAB5", 8, ICCGSTAB5},       {"PGMRES", 4, PGMRES},
                        {"PBICGSTAB", 3,
                         [](int k, const qel::Array2<float>& a, const qel::Array1<float>& ap,
                            const qel::Array1<float>& su, qel::Array1<float>& phi) { PBICGSTAB(k, a, ap, su, phi); }}};
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    qel::test::make_cartesian(1, 1);
    prepare(c.type);
    ManufacturedSystem m;
    m.build();
    c.run(5, m.acoef, m.ap, m.su, m.phi);
    EXPECT_NEAR(m.phi(1), m.exact(1), 1e-6f);
  }
}

}  // namespace

namespace {

// A row of n cells whose first cell depends on nothing but itself and whose
// first residual lies in that cell alone (su = 1 there, phi = 0): the first
// BiCGStab iteration satisfies that row exactly, so the new residual has
// nothing where the shadow residual has something and r.rhat, then sigma,
// is 0, as beside the dam of a dam break onto dry land. The incomplete
// factors keep only the diagonal (every other entry dropped), so the first
// iteration does not solve the whole system. `row` gives ap and the west
// and east coefficients of cells 2 to n.
struct BreakdownSystem {
  qel::Array2<float> acoef;
  qel::Array1<float> ap, su, phi;

  BreakdownSystem(int n, float ap_rest, float west, float east) {
    qel::test::make_cartesian(n, 1);
    SOLVER_DEFAULTS();
    SOLVER_DATA::solver_type = 3;
    PREPARE_SOLVER_ARRAYS();
    SOLVER_DATA::ilu_droptol = 100.0f;
    const int nd = GRID_DATA::ncellsd;
    acoef.allocate(4, nd);
    ap.allocate(nd);
    su.allocate(nd);
    phi.allocate(nd);
    ap(1) = 1.0f;
    su(1) = 1.0f;
    for (int i = 2; i <= n; ++i) {
      ap(i) = ap_rest;
      acoef(4, i) = west;
      if (i < n) acoef(2, i) = east;
    }
  }
  ~BreakdownSystem() { SOLVER_DEFAULTS(); }

  // The 1-norm of the residual.
  double residual() const {
    double sum = 0.0;
    for (int i = 1; i <= GRID_DATA::ncells; ++i) {
      double ri = su(i) - static_cast<double>(ap(i)) * phi(i);
      for (int k = 1; k <= GRID_DATA::ncface(i); ++k) ri += static_cast<double>(acoef(k, i)) * phi(GRID_DATA::cell2cell(k, i));
      sum += std::fabs(ri);
    }
    return sum;
  }
};

// The breakdown starts the iteration again from the iterate at hand, which
// then converges.
TEST(BiCGStab, BreakdownStartsAgainAndConverges) {
  BreakdownSystem s(8, 4.0f, 1.0f, 1.0f);
  const double before = s.residual();
  EXPECT_TRUE(PBICGSTAB(30, s.acoef, s.ap, s.su, s.phi));
  EXPECT_LT(s.residual(), 1e-3 * before);
  EXPECT_FLOAT_EQ(s.phi(1), 1.0f);
}

// Cells 2 and 3 form a singular pair (rows x2 - x1 + x3 and x3 + x2) whose
// residual after the first iteration, (0.5, -0.5), the matrix maps to 0:
// the iteration started again breaks down at once. The solve fails with
// the iterate the first iteration reached.
TEST(BiCGStab, BreakdownRightAfterAStartFailsWithAFiniteSolution) {
  BreakdownSystem s(3, 1.0f, 1.0f, -1.0f);
  s.acoef(4, 3) = -1.0f;
  EXPECT_FALSE(PBICGSTAB(30, s.acoef, s.ap, s.su, s.phi));
  EXPECT_FLOAT_EQ(s.phi(1), 1.0f);
  EXPECT_FLOAT_EQ(s.phi(2), 0.5f);
  EXPECT_FLOAT_EQ(s.phi(3), 0.0f);
}

}  // namespace
