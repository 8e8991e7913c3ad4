

// The five-point solvers and the guard that keeps them to the grids whose
// numbering and faces they read correctly.
#include <gtest/gtest.h>

#include <cmath>
#include <string>
#include <vector>

#include "FLOW_DATA.h"
#include "GRID_DATA.h"
#include "SOLVER_DATA.h"
#include "base/platform.h"
#include "solver/iccg.h"
#include "solver/sip.h"
#include "solver/solve.h"
#include "support/run_helpers.h"
#include "support/solver_fixtures.h"

namespace {

using qel::test::ManufacturedSystem;

void prepare(int type) {
  SOLVER_DEFAULTS();
  SOLVER_DATA::solver_type = type;
  PREPARE_SOLVER_ARRAYS();
}

TEST(FivePoint, EachSolverReachesItsTarget) {
  struct Case {
    const char* name;
    float velocity;
    int calls;
    void (*run)(int, const qel::Array2<float>&, const qel::Array1<float>&, const qel::Array1<float>&,
                qel::Array1<float>&);
    int niter;
  };
  // ICCG5 assumes a symmetric matrix, and the pivots of both incomplete-
  // Cholesky solvers square a cell's own south and west coefficients: they
  // are given a pure diffusion and a mildly convective system.
  const Case cases[] = {
      {"SIP5", 2.0f, 1, SIP5, 30},
      {"ICCG5", 0.0f, 1,
       [](int k, const qel::Array2<float>& a, const qel::Array1<float>& ap, const qel::Array1<float>& su,
          qel::Array1<float>& phi) { ICCG5(k, a, ap, su, phi); },
       30},
      {"ICCGSTAB5", 0.5f, 3, ICCGSTAB5, 7},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    qel::test::make_cartesian(20, 20, {190});
    prepare(6);
    ManufacturedSystem m;
    m.build(c.velocity);
    const double before2 = m.residual_norm(2);
    const std::vector<float> ghosts(m.phi.begin() + GRID_DATA::ncells, m.phi.end());
    for (int k = 0; k < c.calls; ++k) c.run(c.niter, m.acoef, m.ap, m.su, m.phi);
    EXPECT_LT(m.residual_norm(2), 1e-3 * before2);
    EXPECT_EQ(std::vector<float>(m.phi.begin() + GRID_DATA::ncells, m.phi.end()), ghosts);
  }
}

// Two cells in a row coupled unequally (cell 2 takes its west neighbour with
// weight 1, cell 1 its east neighbour with weight 0.5), as upwinded
// convection couples them. The factor reads the coupling as symmetric:
// cell 2's pivot 1 - 1*1/1 is exactly zero. Floored as in ICCG5 it stays
// finite, and the well-posed 2 x 2 system is solved.
TEST(FivePoint, ZeroPivotOfTheSymmetricReadingIsFloored) {
  qel::test::make_cartesian(2, 1);
  prepare(8);
  ManufacturedSystem m;
  m.build(0.0f);
  m.acoef.fill(0.0f);
  m.acoef(2, 1) = 0.5f;  // east of cell 1
  m.acoef(4, 2) = 1.0f;  // west of cell 2
  m.ap(1) = 1.0f;
  m.ap(2) = 1.0f;
  m.su(1) = 1.0f;  // phi1 - 0.5*phi2 = 1 and phi2 - phi1 = 1: phi = (3, 4)
  m.su(2) = 1.0f;
  m.phi.fill(0.0f);
  ICCGSTAB5(10, m.acoef, m.ap, m.su, m.phi);
  EXPECT_NEAR(m.phi(1), 3.0f, 1e-3f);
  EXPECT_NEAR(m.phi(2), 4.0f, 1e-3f);
}

// The rows of the pressure correction where cells are dry: a 7 x 4 diffusion
// whose three eastern columns are dry. A wet row has 0 toward a dry
// neighbour; a dry cell beside the water takes the mean of its wet
// neighbours (weight 1, 0 toward dry ones), a dry cell away from it the
// mean of its active neighbours; dry rows hold no storage. The system is
// not symmetric, but no wet row reads a dry one: the conjugate gradients
// solve every row to their target (the dry cells away from the water, a
// slowly converging mean of each other, to a few thousandths).
TEST(FivePoint, ConjugateGradientsSolveRowsThatReadCellsWhichDoNotReadThem) {
  qel::test::make_cartesian(7, 4);
  prepare(7);
  ManufacturedSystem m;
  m.build(0.0f);
  using namespace GRID_DATA;
  auto dry = [](int c) { return c <= ncells && x(c) > 4.0f; };
  auto wet = [&](int c) { return c > ncells || !dry(c); };
  for (int i = 1; i <= ncells; ++i) {
    bool beside_water = false;
    for (int k = 1; k <= 4; ++k) {
      const int nb = cell2cell(k, i);
      if (nb <= ncells && !dry(nb)) beside_water = true;
    }
    float s = 0.0f;
    for (int k = 1; k <= 4; ++k) {
      const int nb = cell2cell(k, i);
      if (!dry(i)) m.acoef(k, i) = dry(nb) ? 0.0f : 1.0f;
      else if (beside_water) m.acoef(k, i) = wet(nb) ? 1.0f : 0.0f;
      else m.acoef(k, i) = nb <= ncells ? 1.0f : 0.0f;
      s += m.acoef(k, i);
    }
    m.ap(i) = dry(i) ? s : s + 0.05f;
    float nbsum = 0.0f;
    for (int k = 1; k <= 4; ++k) nbsum += m.acoef(k, i) * m.exact(cell2cell(k, i));
    m.su(i) = m.ap(i) * m.exact(i) - nbsum;
  }
  m.reset();
  const double before = m.residual_norm(1);
  EXPECT_TRUE(ICCG5(30, m.acoef, m.ap, m.su, m.phi));
  for (int i = 1; i <= ncells; ++i) {
    SCOPED_TRACE("cell " + std::to_string(i));
    EXPECT_NEAR(m.phi(i), m.exact(i), 5e-3f);
  }
  EXPECT_LT(m.residual_norm(1), 1e-3 * before);
}

// A conjugate-gradient iteration whose p.Ap is not positive (here the
// matrix is negative definite) cannot go on: the solve fails at once and
// phi keeps its finite entry values, rather than a step of sigma/1e-10.
TEST(FivePoint, ConjugateGradientsBreakingDownFailTheSolve) {
  qel::test::make_cartesian(5, 4);
  prepare(7);
  ManufacturedSystem m;
  m.build(0.0f);
  for (int i = 1; i <= GRID_DATA::ncells; ++i) {
    m.ap(i) = -m.ap(i);
    for (int k = 1; k <= 4; ++k) m.acoef(k, i) = -m.acoef(k, i);
    m.su(i) = -m.su(i);
  }
  const std::vector<float> entry = m.phi.storage();
  EXPECT_FALSE(ICCG5(30, m.acoef, m.ap, m.su, m.phi));
  EXPECT_EQ(m.phi.storage(), entry);
}

TEST(FivePoint, SolvedSystemStaysSolved) {
  qel::test::make_cartesian(9, 7);
  prepare(6);
  using Run = void (*)(int, const qel::Array2<float>&, const qel::Array1<float>&, const qel::Array1<float>&,
                       qel::Array1<float>&);
  const Run iccg = [](int k, const qel::Array2<float>& a, const qel::Array1<float>& ap, const qel::Array1<float>& su,
                      qel::Array1<float>& phi) { ICCG5(k, a, ap, su, phi); };
  for (Run run : {Run(SIP5), iccg, Run(ICCGSTAB5)}) {
    ManufacturedSystem m;
    m.build(0.0f);
    // Integer data so that the exact field is an exact solution in floats.
    for (int i = 1; i <= GRID_DATA::ncellsd; ++i) m.exact(i) = static_cast<float>(i % 5);
    for (int i = 1; i <= GRID_DATA::ncells; ++i) {
      float s = 0.0f;
      for (int k = 1; k <= 4; ++k) s += m.acoef(k, i) * m.exact(GRID_DATA::cell2cell(k, i));
      m.su(i) = m.ap(i) * m.exact(i) - s;
    }
    m.phi = m.exact;
    run(30, m.acoef, m.ap, m.su, m.phi);
    EXPECT_EQ(m.phi.storage(), m.exact.storage());
  }
}

TEST(FivePoint, GhostClearingSerialOrParallelGivesOneResult) {
  // 1000 ghost cells are cleared on the calling thread, more in parallel.
  // A strip of ni x 1 cells has 2*ni + 2 ghosts; a hole in it adds two more.
  std::vector<float> result[2];
  int ghosts[2];
  for (int t = 0; t < 2; ++t) {
    if (t == 0) qel::test::make_cartesian(499, 1);          // 1000 ghosts
    else qel::test::make_cartesian(500, 1, {250});         // 499 cells, 1002 ghosts
    ghosts[t] = GRID_DATA::ncellsd - GRID_DATA::ncells;
    prepare(6);
    ManufacturedSystem m;
    m.build();
    // Leave garbage in the work storage: the clearing must remove it.
    SOLVER_DATA::work.fill(1.0e6f);
    SIP5(5, m.acoef, m.ap, m.su, m.phi);
    for (int i = 1; i <= GRID_DATA::ncells; ++i) ASSERT_TRUE(std::isfinite(m.phi(i)));
    EXPECT_LT(m.residual_norm(2), 0.5 * [&] { ManufacturedSystem f; f.build(); return f.residual_norm(2); }());
  }
  EXPECT_EQ(ghosts[0], 1000);
  EXPECT_GT(ghosts[1], 1000);
}

TEST(FivePoint, GridGuard) {
  struct Case {
    const char* name;
    void (*make)();
    bool fits;
  };
  const Case cases[] = {
      {"cartesian", [] { qel::test::make_cartesian(6, 5); }, true},
      {"cartesian with a hole", [] { qel::test::make_cartesian(6, 5, {8, 20}); }, true},
      {"refined", [] { qel::test::make_refined(6); }, false},
      {"triangles", [] { qel::test::make_triangles(4, 4); }, false},
  };
  for (const auto& c : cases) {
    for (int type : {6, 7, 8}) {
      SCOPED_TRACE(std::string(c.name) + " type " + std::to_string(type));
      qel::test::DiagFileScope diag;
      c.make();
      EXPECT_EQ(FIVE_POINT_GRID_FITS(), c.fits);
      qel::ConsoleCapture console;
      prepare(type);
      if (c.fits) {
        EXPECT_EQ(SOLVER_DATA::solver_type, type);
        EXPECT_EQ(console.text(), "");
      } else {
        EXPECT_EQ(SOLVER_DATA::solver_type, 4);
        EXPECT_NE(console.text().find("WARNING: Matrix solver " + solver_name(type)), std::string::npos);
        EXPECT_EQ(SOLVER_DATA::csr_row.size(), GRID_DATA::ncells + 1);  // GMRES arrays built
      }
    }
  }
}

TEST(FivePoint, CellNumberingOutOfRowOrderDoesNotFit) {
  qel::test::make_cartesian(4, 4);
  // Exchange the numbers of cells 2 and 7 in the connectivity.
  auto swap_number = [](int a, int b) {
    using namespace GRID_DATA;
    for (int i = 1; i <= ncellsd; ++i)
      for (int k = 1; k <= ncface(i); ++k) {
        if (cell2cell(k, i) == a) cell2cell(k, i) = b;
        else if (cell2cell(k, i) == b) cell2cell(k, i) = a;
      }
    for (int k = 1; k <= nmaxfaces; ++k) std::swap(cell2cell(k, a), cell2cell(k, b));
  };
  swap_number(2, 7);
  EXPECT_FALSE(FIVE_POINT_GRID_FITS());
}

TEST(FivePoint, SolveRepreparesWhenTheTypeChangedAfterInitialisation) {
  // SIP chosen on the cards, arrays prepared, then the type turned into
  // GMRES (as the flow set-up does on grids with joint cells): the first
  // SOLVE builds the missing compressed rows.
  qel::test::make_cartesian(8, 8);
  qel::test::install_flow_settings();
  prepare(6);
  EXPECT_FALSE(SOLVER_DATA::csr_row.allocated() && SOLVER_DATA::csr_row.size() == GRID_DATA::ncells + 1 &&
               SOLVER_DATA::prepared_type == 4);
  SOLVER_DATA::solver_type = 4;
  for (int k = 1; k <= 5; ++k) FLOW_DATA::niter(k) = 20;
  ManufacturedSystem m;
  m.build();
  SOLVE(m.acoef, m.su, m.sp, m.res, m.phi, 1);
  EXPECT_EQ(SOLVER_DATA::prepared_type, 4);
  EXPECT_EQ(FLOW_DATA::flow_status, 1);
  EXPECT_LT(m.residual_norm(2), 1.1e-3 * [&] {
    ManufacturedSystem fresh;
    fresh.build();
    return fresh.residual_norm(2);
  }());
}

}  // namespace
