// The stationary solvers give the classic serial sweep at every thread
// count, on grids of many thousand cells, and the over-relaxed sweeps
// converge there with the default factor 1.8.
#include <gtest/gtest.h>
#include <omp.h>

#include <cmath>
#include <functional>
#include <string>
#include <vector>

#include "GRID_DATA.h"
#include "SOLVER_DATA.h"
#include "solver/kernels.h"
#include "solver/solve.h"
#include "solver/stationary.h"
#include "support/solver_fixtures.h"

namespace {

using qel::test::ManufacturedSystem;

// One serial pass, written out as the textbook sweep: ascending or
// descending cells, each updated in place from the values as they stand.
void serial_pass(bool forward, bool relaxed, float omega, float comp, ManufacturedSystem& m) {
  using namespace GRID_DATA;
  for (int step = 0; step < ncells; ++step) {
    const int i = forward ? step + 1 : ncells - step;
    float s = 0.0f;
    for (int k = 1; k <= ncface(i); ++k) s += m.acoef(k, i) * m.phi(cell2cell(k, i));
    if (relaxed) m.phi(i) = comp * m.phi(i) + omega * (s + m.su(i)) / m.ap(i);
    else m.phi(i) = (s + m.su(i)) / m.ap(i);
  }
}

using Run = std::function<void(ManufacturedSystem&)>;

struct Case {
  const char* name;
  Run solver;  // the routine under test
  Run serial;  // the same sweeps done serially here
};

const Case cases[] = {
    {"GAUSS_SEIDEL", [](auto& m) { GAUSS_SEIDEL(5, m.acoef, m.ap, m.su, m.phi); },
     [](auto& m) { for (int k = 0; k < 5; ++k) serial_pass(true, false, 1.0f, 0.0f, m); }},
    {"SOLV_GS", [](auto& m) { SOLV_GS(5, m.acoef, m.ap, m.su, m.phi); },
     [](auto& m) { for (int k = 0; k < 5; ++k) serial_pass(true, false, 1.0f, 0.0f, m); }},
    {"GAUSS_SEIDEL_SOR", [](auto& m) { GAUSS_SEIDEL_SOR(5, 1.8f, m.acoef, m.ap, m.su, m.phi); },
     [](auto& m) { for (int k = 0; k < 5; ++k) serial_pass(true, true, 1.8f, 1.0f - 1.8f, m); }},
    {"SOLV_SOR", [](auto& m) { SOLV_SOR(5, 1.3f, m.acoef, m.ap, m.su, m.phi); },
     [](auto& m) { for (int k = 0; k < 5; ++k) serial_pass(true, true, 1.3f, 1.0f - 1.3f, m); }},
    {"SOLV_SGS", [](auto& m) { SOLV_SGS(7, m.acoef, m.ap, m.su, m.phi); },
     [](auto& m) {
       for (int k = 0; k < 3; ++k) {
         serial_pass(true, false, 1.0f, 0.0f, m);
         serial_pass(false, false, 1.0f, 0.0f, m);
       }
     }},
    {"SOLV_SSOR", [](auto& m) { SOLV_SSOR(6, 1.8f, m.acoef, m.ap, m.su, m.phi); },
     [](auto& m) {
       for (int k = 0; k < 3; ++k) {
         serial_pass(true, true, 1.8f, 1.0f - 1.8f, m);
         serial_pass(false, true, 1.8f, 1.0f - 1.8f, m);
       }
     }},
    {"SOLV_SSORAC", [](auto& m) { SOLV_SSORAC(6, m.acoef, m.ap, m.su, m.phi); },
     [](auto& m) {
       for (int k = 0; k < 3; ++k) {
         const float omega = 1.0f + 0.8f * std::tanh(0.3f * static_cast<float>(k));
         serial_pass(true, true, omega, 1.0f - omega, m);
         serial_pass(false, true, omega, 1.0f - omega, m);
       }
     }},
};

struct Grid {
  const char* name;
  std::function<void()> make;
};
// Each well beyond ten thousand cells or close to it; the triangles and the
// refined grid in shuffled numbering.
const Grid big_grids[] = {
    {"cartesian", [] { qel::test::make_cartesian(110, 100, {5, 777, 778, 5000}); }},
    {"refined", [] { qel::test::make_refined(44); }},
    {"triangles", [] { qel::test::make_triangles(70, 70); }},
};

TEST(SweepOrder, EveryThreadCountGivesTheSerialSweep) {
  const int saved_threads = omp_get_max_threads();
  const qel::test::ForceParallel force;
  for (const auto& g : big_grids) {
    g.make();
    SOLVER_DEFAULTS();
    SOLVER_DATA::solver_type = 2;
    PREPARE_SOLVER_ARRAYS();
    for (const auto& c : cases) {
      ManufacturedSystem expect;
      expect.build(0.5f);
      c.serial(expect);
      for (int threads : {1, 2, 4, 8}) {
        SCOPED_TRACE(std::string(g.name) + " " + c.name + " threads " + std::to_string(threads));
        omp_set_num_threads(threads);
        ManufacturedSystem m;
        m.build(0.5f);
        c.solver(m);
        ASSERT_EQ(m.phi.storage(), expect.phi.storage());
      }
    }
  }
  omp_set_num_threads(saved_threads);
}

// The pressure-correction system of a 100 x 100 grid (a diffusion with a
// small shift) under the default over-relaxation factor. Symmetric
// positive definite: every over-relaxed sweep with 0 < omega < 2 converges.
TEST(SweepOrder, OverRelaxedSweepsConvergeOnTenThousandCells) {
  qel::test::make_cartesian(100, 100);
  SOLVER_DEFAULTS();
  SOLVER_DATA::solver_type = 2;
  PREPARE_SOLVER_ARRAYS();
  const int saved_threads = omp_get_max_threads();
  for (int threads : {1, 8}) {
    omp_set_num_threads(threads);
    for (int which = 0; which < 2; ++which) {
      SCOPED_TRACE((which == 0 ? "SOLV_SSOR threads " : "GAUSS_SEIDEL_SOR threads ") + std::to_string(threads));
      ManufacturedSystem m;
      m.build(0.0f, 1.0f, 0.05f);
      double last = m.residual_norm(2);
      const double first = last;
      // Two calls of 40 sweeps, each cutting the residual at least 50-fold
      // (the serial sweeps: about 500-fold and 150-fold).
      for (int call = 0; call < 2; ++call) {
        if (which == 0) SOLV_SSOR(40, 1.8f, m.acoef, m.ap, m.su, m.phi);
        else GAUSS_SEIDEL_SOR(40, 1.8f, m.acoef, m.ap, m.su, m.phi);
        const double now = m.residual_norm(2);
        EXPECT_LT(now, 0.02 * last) << "call " << call + 1;
        last = now;
      }
      EXPECT_LT(last, 1e-4 * first);
    }
  }
  omp_set_num_threads(saved_threads);
}

}  // namespace
