// The salinity step: the assembly of the two- and three-level equation by
// hand, the convection weighting and deferred correction of every advection
// scheme on a Cartesian and a telescoping grid, the sweep count and its
// listing, and the summary line of the field.
#include <gtest/gtest.h>

#include <sstream>
#include <string>
#include <vector>

#include "SED_DATA.h"
#include "base/text_format.h"
#include "flow/flow.h"
#include "numerics/conv_schemes.h"
#include "sal_state_fixture.h"

using namespace SAL_DATA;

namespace {

class SalStep : public qel::test::SalStateTest {
 protected:
  static std::vector<std::string> lines(const std::string& text) {
    std::vector<std::string> out;
    std::istringstream in(text);
    for (std::string l; std::getline(in, l);) out.push_back(l);
    return out;
  }
};

TEST_F(SalStep, TwoAndThreeLevelAssemblyByHand) {
  make_state(3, 2);
  using namespace FLOW_DATA;
  using GRID_DATA::dsxy;
  const int nd = GRID_DATA::ncellsd;
  sal_old2.allocate(nd);
  sal_old2_rem.allocate(nd);
  sal_old2_rem.fill(0.0f);
  p2.allocate(nd);  // the flow's level before the previous one
  prem2.allocate(nd);
  // The depths continuity stores at the old and older levels: 1 + 0.1 i
  // and 2 + 0.1 i m over a bed at -3 m.
  for (int i = 1; i <= nd; ++i) {
    GRID_DATA::zb(i) = -3.0f;
    prem1(i) = prem2(i) = 0.0f;
    p1(i) = 9.81f * (-3.0f + 1.0f + 0.1f * i);
    p2(i) = 9.81f * (-3.0f + 2.0f + 0.1f * i);
    sal_old(i) = 30.0f + i;
    sal_old2(i) = 20.0f + i;
    for (int k = 1; k <= 4; ++k) {
      diffk(k, i) = 0.2f;
      hk(k, i) = 1.5f;
      flux(k, i) = (k % 2 == 0 ? 1.0f : -1.0f) * 0.3f * k;
    }
  }
  sal_schmidt = 0.5f;  // doubles the diffusion conductance
  dt = 60.0f;
  tcoef2 = 1.5f;   // 1 + w with w = 0.5
  tcoef3 = 0.25f;  // w / 2
  struct Case {
    int tscheme;
    bool old2;
    bool three_level;
  };
  for (const Case c : {Case{1, true, false}, Case{2, true, true}, Case{2, false, false}}) {
    SCOPED_TRACE(c.tscheme);
    tscheme = c.tscheme;
    if (!c.old2) sal_old2.deallocate();
    COEFFSOURCESINK_SAL(CONV_UPWIND);
    for (int i = 1; i <= GRID_DATA::ncells; ++i) {
      const double a = 100.0 / 60.0;
      double s, d;
      if (c.three_level) {
        const double c1 = 1.5 * (1.0 + 0.1 * i) * a, c2 = 0.25 * (2.0 + 0.1 * i) * a;
        s = c1 * (30.0 + i) - c2 * (20.0 + i);
        d = c2 - c1;
      } else {
        s = a * (1.0 + 0.1 * i) * (30.0 + i);
        d = -a * (1.0 + 0.1 * i);
      }
      EXPECT_NEAR(sal_stor1(i) * (30.0 + i) - sal_stor2(i) * (20.0 + i), s, 1e-4 * std::fabs(s)) << i;
      EXPECT_NEAR(sp(i), d, 1e-5 * std::fabs(d)) << i;
      for (int k = 1; k <= 4; ++k) {
        const double f = (k % 2 == 0 ? 1.0 : -1.0) * 0.3 * k;
        EXPECT_NEAR(acoef(k, i), 0.2 / 0.5 * 1.5 * dsxy(k, i) + std::max(0.0, -f), 1e-5) << i << " face " << k;
      }
    }
  }
}

// Each scheme on a Cartesian grid (all cells simple: neighbour forms, no
// gradient) and a telescoping grid (gradient forms), a salinity ramp in a
// uniform current: the weighting of the implicit coefficients, and whether
// a deferred correction changes the solution of one sweep from the upwind one.
TEST_F(SalStep, SchemeTableOnCartesianAndTelescopingGrids) {
  for (const bool tel : {false, true}) {
    SCOPED_TRACE(tel ? "telescoping" : "Cartesian");
    std::vector<std::vector<float>> results(19);
    std::vector<bool> gradient(19);
    for (int scheme = 0; scheme <= 18; ++scheme) {
      SCOPED_TRACE(scheme);
      if (tel) {
        STRUCT_DEFAULT();
        qel::test::no_flow_boundaries();
        qel::test::grid_tel_two_level(3, 3, 2, 20.0f);
        qel::test::closed_domain(0.0f);
        qel::test::keep_as_previous();
        make_state_arrays();
      } else {
        make_state(6, 4);
      }
      using namespace FLOW_DATA;
      for (int i = 1; i <= GRID_DATA::ncellsd; ++i) {
        u(i) = 0.2f;
        sal(i) = sal_old(i) = 5.0f + 0.01f * GRID_DATA::x(i) * GRID_DATA::x(i) / 10.0f;
        dsalx(i) = dsaly(i) = 999.0f;
      }
      FLOW_GRAD_INTERP();
      FLOW_CONVFLUX();
      diffk.fill(0.05f);
      adv_scheme = scheme;
      const conv_fn expected = scheme == 2 ? CONV_HYBRID : scheme == 3 ? CONV_POWERLAW : scheme == 4 ? CONV_EXPONENTIAL
                                                                                                    : CONV_UPWIND;
      COEFFSOURCESINK_SAL(conv_weight_transport(scheme));
      for (int i = 1; i <= GRID_DATA::ncells; ++i)
        for (int k = 1; k <= GRID_DATA::ncface(i); ++k) {
          const float d = diffk(k, i) * hk(k, i) * GRID_DATA::dsxy(k, i);
          ASSERT_EQ(acoef(k, i), expected(d, flux(k, i))) << i << " face " << k;
        }
      sal_maxiter = 1;
      SAL_IMP();
      results[scheme].assign(sal.begin(), sal.end());
      gradient[scheme] = dsalx(1) != 999.0f;
    }
    for (int scheme = 0; scheme <= 18; ++scheme) {
      SCOPED_TRACE(scheme);
      EXPECT_EQ(gradient[scheme], tel);
      const bool same_as_upwind = scheme <= 1 || scheme >= 10;
      if (same_as_upwind && !tel) {
        EXPECT_EQ(results[scheme], results[1]);
      }
      if (!same_as_upwind) {
        EXPECT_NE(results[scheme], results[1]);
      }
    }
    // On the telescoping grid the skewness correction alone acts for the
    // schemes without their own correction.
    if (tel) {
      EXPECT_EQ(results[12], results[1]);
    }
  }
}

TEST_F(SalStep, SweepsStopAfterSixWhenConvergedAndCountOnePastTheLast) {
  struct Case {
    int maxiter;
    float tol;
    std::vector<int> listed;  // sweep numbers on the screen
    int count;                // the count of the diagnostic line
  };
  const Case cases[] = {
      {30, 1e-5f, {1, 6}, 6},
      {30, -1.0f, {1, 10, 20, 30, 31}, 31},
      {10, -1.0f, {1, 10, 11}, 11},
      {4, 1e-5f, {1, 5}, 5},
      {0, 1e-5f, {1}, 1},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.maxiter);
    make_state(3, 2);
    RUN_DATA::diag_unit.close();
    diag.dir().write("QEL_DIAG.txt", "");
    const size_t from = console.text().size();
    sal.fill(20.0f);
    sal_old.fill(20.0f);
    sal_maxiter = c.maxiter;
    sal_tol = c.tol;
    SAL_IMP();
    const std::vector<std::string> screen = lines(console.text().substr(from));
    ASSERT_EQ(screen.size(), c.listed.size() + 2) << console.text().substr(from);
    EXPECT_EQ(screen[0], " Salinity: itersal  ResidueSal");
    for (size_t n = 0; n < c.listed.size(); ++n)
      EXPECT_EQ(screen[n + 1].substr(0, 17), "     " + qel::text::fmt_i(c.listed[n], 10) + "  ");
    EXPECT_EQ(screen.back(), "   salavg=20.000, salmax(     1)=20.000, salmin(     1)=20.000");
    const std::vector<std::string> d = lines(diag.text());
    ASSERT_EQ(d.size(), 2u);
    EXPECT_EQ(d[0].substr(0, 17), "     " + qel::text::fmt_i(c.count, 10) + "  ");
    EXPECT_EQ(d[0], screen[c.listed.size()]);
    if (c.maxiter == 0) {
      EXPECT_EQ(d[0], "              1     0.1000E+03");
    }
  }
}

TEST_F(SalStep, SummaryLineOverTheWetCells) {
  make_state(3, 2);
  const float values[] = {5, 7, 7, 3, 3, 9};
  for (int i = 1; i <= 6; ++i) sal(i) = values[i - 1];
  FLOW_DATA::iwet(6) = 0;
  SAL_DIAG_STATS();
  const std::string wet = "   salavg= 5.000, salmax(     2)= 7.000, salmin(     4)= 3.000\n";
  EXPECT_EQ(console.text(), wet);
  EXPECT_EQ(diag.text(), wet);
  // A cell kept wet while it fills to the drying depth is written dry, and
  // so left out (its level is written as the no-data value).
  size_t from = console.text().size();
  FLOW_DATA::eta(2) = -999.0f;
  SAL_DIAG_STATS();
  EXPECT_EQ(console.text().substr(from), "   salavg= 4.500, salmax(     3)= 7.000, salmin(     4)= 3.000\n");
  from = console.text().size();
  for (int i = 1; i <= 6; ++i) FLOW_DATA::iwet(i) = 0;
  SAL_DIAG_STATS();
  EXPECT_EQ(console.text().substr(from), "   salavg, salmax, salmin: no cell written wet\n");
}

}  // namespace

// A cell drained below its bed held salt outside its water at the step
// before; the sand then lowered its bed below that old level, and it
// refills now. Whether its old level was a deficit is what the step before
// saw, over the bed before the move: read over the moved bed, a deficit of
// 1e-5 m under a bed lowered by 4e-5 m was water, and the salt it held
// outside its water was dropped as it refilled (-6,800 ppt m^3 in one step
// of a storm shore under rain). The salt joins its water whole.
TEST_F(SalStep, DeficitRefilledAfterItsBedMovedJoinsItsHeldSalt) {
  make_state(3, 1);
  using namespace FLOW_DATA;
  const int c = cell(2, 1);
  const float bed = GRID_DATA::zb(c);
  SED_DATA::sed_on = true;
  SED_DATA::zb1.allocate(GRID_DATA::ncellsd);
  for (int i = 1; i <= GRID_DATA::ncellsd; ++i) SED_DATA::zb1(i) = GRID_DATA::zb(i);
  SED_DATA::zb1(c) = bed + 4.0e-5f;  // the bed the step before read
  for (auto* a : {&hrain, &hrain1}) {
    a->allocate(GRID_DATA::ncellsd);
    a->fill(0.0f);
  }
  const double old_level = double(SED_DATA::zb1(c)) - 1.0e-5;
  p1(c) = static_cast<float>(old_level / gravinv);
  prem1(c) = static_cast<float>(old_level / gravinv - double(p1(c)));
  p(c) = (bed + 0.5f) / gravinv;
  prem(c) = 0.0f;
  iwet(c) = iwet1(c) = 1;
  sal_held(c) = 7.5f;
  ASSERT_GT((double(p1(c)) + prem1(c)) * gravinv - bed, 0.0) << "over the moved bed the old level reads as water";
  EXPECT_FALSE(SAL_WATER_DEFICIT(c));
  EXPECT_EQ(SAL_JOINING_SALT(c), 7.5f);
  SED_DATA::sed_on = false;
  SED_DATA::zb1.deallocate();
}
