// The per-step meteorological evaluators: the wind curve at and beyond its
// ends and under the ramp, the station winds and stresses, the inverse
// barometer on the water-level boundaries of kinds 2 and 3 only, and the
// Lagrangian coefficient over still water and under water moving with the
// wind.
#include <gtest/gtest.h>

#include <omp.h>

#include <cmath>
#include <vector>

#include "BND_DATA.h"
#include "FLOW_DATA.h"
#include "GRID_DATA.h"
#include "MET_DATA.h"
#include "flow/flow_parallel.h"
#include "met/met.h"
#include "met/wind_drag.h"
#include "support/grid_fixtures.h"

namespace {

// (0.4 / (14.56 - 2 ln W))^2, the drag law below 30 m/s.
double drag(double w) { return std::pow(0.4 / (14.56 - 2.0 * std::log(w)), 2.0); }

class MetEvalTest : public ::testing::Test {
 protected:
  void SetUp() override {
    MET_DEFAULT();
    FLOW_DATA::timehrs = 0.0f;
    FLOW_DATA::ramp = 1.0f;
    FLOW_DATA::rho_water = 1025.0f;
    // Four cells of 10 m x 10 m; every cell loop runs on the threads.
    qel::test::grid_cart_uniform(4, 1, 10.0f);
    qel::flow::parallel_min = 0;
    omp_set_num_threads(4);
  }
  void TearDown() override {
    qel::flow::parallel_min = saved_min;
    FLOW_DATA::ramp = 0.0f;
    FLOW_DATA::timehrs = 0.0f;
    MET_DEFAULT();
  }
  int saved_min = qel::flow::parallel_min;
};

}  // namespace

TEST_F(MetEvalTest, WindCurveAtAndBeyondItsEnds) {
  using namespace MET_DATA;
  wind_curve_on = true;
  wind_curve_times = {1.0f, 3.0f};
  wind_curve_useries = {4.0f, 8.0f};
  wind_curve_vseries = {-2.0f, 2.0f};
  nwind_curve = 2;
  struct Case {
    float t, ramp, u, v;
  };
  for (const Case c : {Case{0.0f, 1.0f, 4, -2}, Case{1.0f, 1.0f, 4, -2}, Case{2.5f, 1.0f, 7, 1},
                       Case{9.0f, 1.0f, 8, 2}, Case{2.0f, 0.0f, 6, 0}, Case{2.0f, 0.5f, 6, 0}}) {
    FLOW_DATA::timehrs = c.t;
    FLOW_DATA::ramp = c.ramp;
    WIND_CURVE_EVAL();
    EXPECT_NEAR(wind_curve_u, c.u, 1e-5f) << c.t;
    EXPECT_NEAR(wind_curve_v, c.v, 1e-5f) << c.t;
    // The ramp acts on the stress, not on the wind.
    const double w = std::hypot(c.u, c.v);
    const double tau = c.ramp * 0.0012 * drag(w) * w;
    EXPECT_NEAR(tauwind_curve_x, tau * c.u, 2e-4 * std::fabs(tau * c.u) + 1e-12) << c.t;
    EXPECT_NEAR(tauwind_curve_y, tau * c.v, 2e-4 * std::fabs(tau * c.v) + 1e-12) << c.t;
  }
  // The Lagrangian frame leaves the stress alone.
  wind_lagrangian = true;
  tauwind_curve_x = 7.0f;
  FLOW_DATA::timehrs = 3.0f;
  WIND_CURVE_EVAL();
  EXPECT_EQ(wind_curve_u, 8.0f);
  EXPECT_EQ(tauwind_curve_x, 7.0f);
}

TEST_F(MetEvalTest, StationWindsAreRampedAndWeighted) {
  using namespace MET_DATA;
  metsta_on = true;
  nmetsta = 2;
  met_station.allocate(2);
  met_station(1).times = {0.0f, 2.0f};
  met_station(1).usta = {10.0f, 10.0f};
  met_station(1).vsta = {0.0f, 0.0f};
  met_station(2).times = {0.0f};
  met_station(2).usta = {0.0f};
  met_station(2).vsta = {-6.0f};
  const int n = GRID_DATA::ncells, nd = GRID_DATA::ncellsd;
  metsta_wgt.allocate(n, 2);
  for (int i = 1; i <= n; ++i) {
    metsta_wgt(i, 1) = 1.0f - 0.25f * static_cast<float>(i - 1);
    metsta_wgt(i, 2) = 0.25f * static_cast<float>(i - 1);
  }
  wind_u.allocate(nd);
  wind_v.allocate(nd);
  tauwindx.allocate(nd);
  tauwindy.allocate(nd);
  for (const bool lagrangian : {false, true}) {
    wind_lagrangian = lagrangian;
    tauwindx.fill(-1.0f);
    FLOW_DATA::ramp = 0.5f;
    FLOW_DATA::timehrs = 1.0f;
    METSTA_EVAL();
    EXPECT_EQ(met_station(1).cur_u, 5.0f);
    EXPECT_EQ(met_station(2).cur_v, -3.0f);
    for (int i = 1; i <= n; ++i) {
      const double a = metsta_wgt(i, 1), b = metsta_wgt(i, 2);
      const double wu = 5.0 * a, wv = -3.0 * b;
      EXPECT_NEAR(wind_u(i), wu, 1e-6) << i;
      EXPECT_NEAR(wind_v(i), wv, 1e-6) << i;
      if (lagrangian) {
        EXPECT_EQ(tauwindx(i), -1.0f);
      } else {
        // No second ramp: the stress of the ramped wind.
        const double w = std::hypot(wu, wv);
        EXPECT_NEAR(tauwindx(i), 0.0012 * w * drag(w) * wu, 2e-4 * 0.0012 * w * drag(w) * std::fabs(wu) + 1e-12);
        EXPECT_NEAR(tauwindy(i), 0.0012 * w * drag(w) * wv, 2e-4 * 0.0012 * w * drag(w) * std::fabs(wv) + 1e-12);
      }
    }
  }
}

TEST_F(MetEvalTest, PressureCurveRaisesKindTwoAndThreeLevelsOnly) {
  using namespace MET_DATA;
  using namespace BND_DATA;
  pres_curve_on = true;
  pres_curve_times = {0.0f, 10.0f};
  pres_curve_values = {101325.0f, 91325.0f};
  npres_curve = 2;
  n_tide_bnd = n_wse_bnd = n_mwse_bnd = 1;
  tide_bnd.allocate(1);
  wse_bnd.allocate(1);
  mwse_bnd.allocate(1);
  tide_bnd(1).nbcells = 2;
  wse_bnd(1).nbcells = 3;
  mwse_bnd(1).nbcells = 2;
  tide_bnd(1).wse.allocate(2);
  wse_bnd(1).wse.allocate(3);
  mwse_bnd(1).wse.allocate(2);
  struct Case {
    float t, ramp;
    double rise;
  };
  // 100 hPa below ambient at full ramp: 10000 / (9.81 1025) m.
  const double full = 10000.0 / (9.81 * 1025.0);
  for (const Case c : {Case{0.0f, 1.0f, 0.0}, Case{10.0f, 1.0f, full}, Case{20.0f, 0.5f, 0.5 * full},
                       Case{5.0f, 1.0f, 0.5 * full}}) {
    // The boundary evaluation sets the levels afresh every step.
    tide_bnd(1).wse.fill(0.5f);
    wse_bnd(1).wse.fill(-0.25f);
    mwse_bnd(1).wse.fill(1.0f);
    FLOW_DATA::timehrs = c.t;
    FLOW_DATA::ramp = c.ramp;
    PRESSURE_CURVE_EVAL();
    for (int j = 1; j <= 2; ++j) EXPECT_NEAR(tide_bnd(1).wse(j), 0.5 + c.rise, 1e-5) << c.t;
    for (int j = 1; j <= 3; ++j) EXPECT_NEAR(wse_bnd(1).wse(j), -0.25 + c.rise, 1e-5) << c.t;
    for (int j = 1; j <= 2; ++j) EXPECT_EQ(mwse_bnd(1).wse(j), 1.0f);
  }
  n_tide_bnd = n_wse_bnd = n_mwse_bnd = 0;
  tide_bnd.deallocate();
  wse_bnd.deallocate();
  mwse_bnd.deallocate();
}

TEST_F(MetEvalTest, LagrangianCoefficientOfTheRelativeWind) {
  using namespace MET_DATA;
  using namespace FLOW_DATA;
  const int nd = GRID_DATA::ncellsd;
  wind_lagrangian = true;
  wind_coef.allocate(nd);
  wind_coef.fill(0.001f);
  for (auto* a : {&u, &v, &us, &vs}) {
    a->allocate(nd);
    a->fill(0.0f);
  }
  // Cell 1 still water, cell 2 moving with the wind, cell 3 with a wave mass
  // flux that the relative wind does not see, cell 4 against the wind.
  u(2) = 10.0f;
  u(3) = 2.0f;
  us(3) = 2.0f;
  u(4) = -2.0f;
  const double still = 0.0012 * 10.0 * drag(10.0) * 100.0;  // about 1.9375e-3 m^3/s
  const double against = 0.0012 * 12.0 * drag(12.0) * 100.0;
  const double expected[] = {still, 0.0, still, against};
  // The curve wind, then the station wind (the cell wind of the stations).
  for (const bool curve : {true, false}) {
    wind_curve_on = curve;
    metsta_on = !curve;
    wind_curve_u = 10.0f;
    wind_u.allocate(nd);
    wind_v.allocate(nd);
    wind_u.fill(10.0f);
    wind_v.fill(0.0f);
    ramp = 1.0f;
    WIND_LAGRANGIAN_UPDATE();
    for (int i = 1; i <= 4; ++i)
      EXPECT_NEAR(wind_coef(i), expected[i - 1], 2e-4 * expected[i - 1] + 1e-10) << i << " curve " << curve;
    EXPECT_NEAR(wind_coef(1), 1.9375e-3, 1e-6);
    ramp = 0.5f;
    WIND_LAGRANGIAN_UPDATE();
    EXPECT_NEAR(wind_coef(1), 0.5 * still, 1e-4 * still);
  }
  for (auto* a : {&u, &v, &us, &vs}) a->deallocate();
}
