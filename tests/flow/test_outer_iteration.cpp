// One outer iteration of the flow step on closed domains, driven here step
// by step (momentum assembly, boundary conditions, U and V solves,
// correction assembly, its boundary conditions and solve, correction): water
// at rest stays at rest, a tilted surface moves water without creating or
// losing any, walls pass nothing, and the result does not depend on the
// number of threads.
#include <gtest/gtest.h>

#include <cmath>
#include <functional>
#include <string>

#include "BND_DATA.h"
#include "FLOW_DATA.h"
#include "GRID_DATA.h"
#include "boundary/boundary.h"
#include "flow/flow.h"
#include "flow/flow_parallel.h"
#include "flow/flow_step.h"
#include "flow/momentum.h"
#include "flow/pressure_correction.h"
#include "support/flow_step_fixture.h"
#include "numerics/conv_schemes.h"
#include "solver/factor_reuse.h"
#include "solver/ilu.h"
#include "solver/solve.h"
#include "support/grid_fixtures.h"
#include "support/mesh_fixtures.h"
#include "support/run_helpers.h"

using namespace FLOW_DATA;
using GRID_DATA::ncells;

namespace {

void one_outer_iteration() {
  FLOW_SRCSNK_STATIC();
  COEFFSOURCESINK_UV(conv_weight_momentum(adv_scheme));
  BOUND_UV();
  SOLVE(acoef, su, spu, resu, u, 2);
  SOLVE(acoef, sv, spv, resv, v, 3);
  COEFSOURCESINK_PP();
  BOUND_PP();
  SOLVE(acoef, su, sp, resp, pp, 1);
  PVFC();
}

struct Fixture {
  std::string name;
  std::function<void(const qel::test::TempDir&)> make;
};

const Fixture fixtures[] = {
    {"cartesian", [](const qel::test::TempDir&) { qel::test::grid_cart_all_active(); }},
    {"telescoping", [](const qel::test::TempDir&) { qel::test::grid_tel_transition(); }},
    {"mesh", [](const qel::test::TempDir& d) { qel::test::read_mesh(d, qel::test::mesh_grid_text(4, 3, 10.0f)); }},
};

class OuterIterationTest : public ::testing::Test {
 protected:
  qel::test::TempDir dir;
  qel::ConsoleCapture console;
};

}  // namespace

TEST_F(OuterIterationTest, WaterAtRestStaysAtRest) {
  for (const Fixture& f : fixtures) {
    SCOPED_TRACE(f.name);
    f.make(dir);
    qel::test::closed_domain(0.7f);
    qel::test::keep_as_previous();
    one_outer_iteration();
    ASSERT_EQ(flow_status, 1);
    for (int i = 1; i <= ncells; ++i) {
      // Round-off of the face-sum gradient of a level surface only.
      EXPECT_NEAR(u(i), 0.0f, 1e-5f) << i;
      EXPECT_NEAR(v(i), 0.0f, 1e-5f) << i;
      EXPECT_NEAR(pp(i), 0.0f, 1e-5f) << i;
      EXPECT_NEAR(p(i) * gravinv, 0.7f, 1e-6f) << i;
      for (int k = 1; k <= GRID_DATA::ncface(i); ++k) EXPECT_NEAR(flux(k, i), 0.0f, 1e-5f) << i << " " << k;
    }
  }
}

TEST_F(OuterIterationTest, TiltedSurfaceMovesWaterWithoutLosingAny) {
  for (const Fixture& f : fixtures) {
    SCOPED_TRACE(f.name);
    f.make(dir);
    // A step of 1 s, short beside the time a long wave takes to cross the
    // basin; deep water (the beds lie 1 to 6 m below 0), the surface 10 cm
    // higher in the west.
    qel::test::closed_domain(0.0f, 1.0f);
    qel::test::set_level([](float xx, float) { return 0.5f - 0.002f * xx; });
    qel::test::keep_as_previous();
    one_outer_iteration();
    ASSERT_EQ(flow_status, 1);
    // Water runs down the slope (g slope dt = 0.02 m/s, less what bed and
    // eddy friction and the narrow basin take).
    double east = 0.0, volume_change = 0.0, scale = 0.0;
    for (int i = 1; i <= ncells; ++i) {
      east += u(i);
      // Storage change of the cell over the step, m^3/s.
      volume_change += GRID_DATA::areap(i) * (p(i) - p1(i)) / (9.81 * dt);
      scale += GRID_DATA::areap(i) * std::fabs(p(i) - p1(i)) / (9.81 * dt);
      // Closed sides pass nothing.
      for (int k = 1; k <= GRID_DATA::ncface(i); ++k) {
        if (GRID_DATA::cell2cell(k, i) > ncells) {
          EXPECT_EQ(flux(k, i), 0.0f) << i << " " << k;
        }
      }
    }
    EXPECT_GT(east / ncells, 0.005);
    ASSERT_GT(scale, 0.0);
    // No water crosses a wall: the storage changes add up to zero, to the
    // solver's tolerance.
    EXPECT_LT(std::fabs(volume_change), 1e-3 * scale) << volume_change << " of " << scale;
  }
}

TEST_F(OuterIterationTest, ResultsDoNotDependOnTheThreadCount) {
  const int saved_min = qel::flow::parallel_min;
  qel::flow::parallel_min = 0;
  for (const Fixture& f : fixtures) {
    SCOPED_TRACE(f.name);
    f.make(dir);
    auto run = [] {
      qel::test::closed_domain(0.0f, 30.0f);
      qel::test::set_level([](float xx, float yy) { return 0.5f - 0.002f * xx + 0.001f * yy; });
      qel::test::keep_as_previous();
      one_outer_iteration();
      one_outer_iteration();
    };
    qel::test::with_threads(1, run);
    const auto u1t = u, v1t = v, p1t = p, pp1t = pp;
    const auto flux1t = flux;
    qel::test::with_threads(4, run);
    for (int i = 1; i <= GRID_DATA::ncellsd; ++i) {
      EXPECT_EQ(u(i), u1t(i)) << i;
      EXPECT_EQ(v(i), v1t(i)) << i;
      EXPECT_EQ(p(i), p1t(i)) << i;
      EXPECT_EQ(pp(i), pp1t(i)) << i;
      for (int k = 1; k <= GRID_DATA::nmaxfaces; ++k) EXPECT_EQ(flux(k, i), flux1t(k, i)) << i << " " << k;
    }
  }
  qel::flow::parallel_min = saved_min;
}

TEST_F(OuterIterationTest, WetDryPassAndStepReductionDropTheKeptFactors) {
  fixtures[0].make(dir);
  qel::test::closed_domain(0.0f, 30.0f);
  qel::test::set_level([](float xx, float yy) { return 0.5f - 0.002f * xx + 0.001f * yy; });
  qel::test::keep_as_previous();
  dt0 = dt;
  ndtred = 0;
  tstart = 0.0f;
  timesec = dt;
  qel::solver::factor_reuse_begin();
  one_outer_iteration();
  ASSERT_EQ(flow_status, 1);
  // The pressure-correction system of this iterate, solved from zero again
  // and again, a little changed each time (a new matrix).
  COEFSOURCESINK_PP();
  BOUND_PP();
  const auto a0 = acoef;
  const auto su_0 = su, sp_0 = sp;
  float scale = 1.0f;
  auto factorisations = [&] {
    scale *= 1.0001f;
    for (int i = 1; i <= GRID_DATA::ncellsd; ++i) {
      for (int k = 1; k <= GRID_DATA::nmaxfaces; ++k) acoef(k, i) = a0(k, i) * scale;
      su(i) = su_0(i) * scale;
      sp(i) = sp_0(i) * scale;
      pp(i) = 0.0f;
    }
    const long before = qel::solver::ilu_factorisations;
    SOLVE(acoef, su, sp, resp, pp, 1);
    EXPECT_EQ(flow_status, 1);
    return qel::solver::ilu_factorisations - before;
  };
  qel::solver::factor_reuse_forget();
  EXPECT_EQ(factorisations(), 1);
  EXPECT_EQ(factorisations(), 0);  // kept within the step
  FLOW_WETDRY(0);
  EXPECT_EQ(factorisations(), 1);
  EXPECT_EQ(factorisations(), 0);
  FLOW_RECALCULATE();
  EXPECT_EQ(factorisations(), 1);
  qel::solver::factor_reuse_end();
}

namespace {

int closing_solves = 0, closing_iterations = 0;
void counting_solve(const qel::Array2<float>& a, qel::Array1<float>& s, const qel::Array1<float>& sink,
                    qel::Array1<float>& res, qel::Array1<float>& phi, int ieq) {
  ++closing_solves;
  closing_iterations += niter(ieq);
  SOLVE(a, s, sink, res, phi, ieq);
}

}  // namespace

// The correction a step ends on is solved on only while the water it leaves
// is more than a ten-billionth of the water the wet cells hold, or the water
// its rows leave cell by cell more than a hundred-millionth: one leaving a
// microlitre over a basin of some 10^4 m^3 takes no more solves (each could
// only stir that round-off, and ran to the solver's limit trying: Thacker's
// canal paid two such solves a step at the cap, 41 % more instructions),
// while one leaving 1 m^3 is solved on, to some millilitres, in short runs of
// the solver rather than its whole count a solve. So is one making 1 m^3 in
// one cell and losing it in another: the water balance sees nothing, but a
// sand carried with the water books what each row makes.
TEST_F(OuterIterationTest, LastCorrectionClosedOnlyWhileItLeavesMoreThanRoundOff) {
  struct Left {
    double first, last;  // m^3 the correction leaves in the first and the last cell
    bool closed;
  };
  const Left table[] = {{1e-9, 0.0, false}, {1.0, 0.0, true}, {1.0, -1.0, true}};
  for (const Fixture& f : fixtures) {
    SCOPED_TRACE(f.name);
    f.make(dir);
    qel::test::closed_domain(0.0f, 30.0f);
    qel::test::set_level([](float xx, float yy) { return 0.5f - 0.002f * xx + 0.001f * yy; });
    qel::test::keep_as_previous();
    one_outer_iteration();
    ASSERT_EQ(flow_status, 1);
    COEFSOURCESINK_PP();
    BOUND_PP();
    double held = 0.0;  // m^3
    for (int i = 1; i <= ncells; ++i) held += double(GRID_DATA::areap(i)) * h(i);
    ASSERT_GT(held, 1e3);
    ASSERT_NE(iwet(ncells), 0);
    qel::flow::flow_solve = counting_solve;
    for (const Left& row : table) {
      SCOPED_TRACE(testing::Message() << row.first << " " << row.last);
      for (int i = 1; i <= GRID_DATA::ncellsd; ++i) {
        su(i) = 0.0f;
        pp(i) = 0.0f;
      }
      su(1) = static_cast<float>(row.first / dt);
      su(ncells) = static_cast<float>(row.last / dt);
      const double whole = std::fabs(row.first) + std::fabs(row.last);
      double apart = 0.0;
      ASSERT_NEAR(qel::flow::water_the_correction_leaves(&apart), row.first + row.last, 1e-6 * whole);
      ASSERT_NEAR(apart, whole, 1e-6 * whole);
      closing_solves = closing_iterations = 0;
      const int count = niter(1);
      qel::flow::close_last_correction();
      EXPECT_EQ(niter(1), count);
      EXPECT_EQ(flow_status, 1);
      const double left = qel::flow::water_the_correction_leaves(&apart);
      if (!row.closed) {
        EXPECT_EQ(closing_solves, 0);
        for (int i = 1; i <= ncells; ++i) EXPECT_EQ(pp(i), 0.0f) << i;
      } else {
        EXPECT_GE(closing_solves, 1);
        // Short runs of the solver, not its whole count a solve: these close
        // in eight iterations of the 50 the fixture's solver may take.
        EXPECT_LT(closing_iterations, count) << closing_solves << " solves";
        EXPECT_LT(std::fabs(left), 1e-4 * whole) << left;
        EXPECT_LT(apart, 1e-2 * whole) << apart;
      }
    }
    qel::flow::flow_solve = SOLVE;
  }
}
