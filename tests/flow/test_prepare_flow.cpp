// PREPARE_FLOW: the settings resolved from the cards and the grid, on small
// Cartesian, telescoping and mesh fixtures. Expected values are computed
// here from the formulas (sea-water density, viscosity, Coriolis parameter)
// and the iteration-count table, not taken from the program.
#include <gtest/gtest.h>

#include <cmath>
#include <string>
#include <vector>

#include "FLOW_DATA.h"
#include "GRID_DATA.h"
#include "RUN_DATA.h"
#include "SOLVER_DATA.h"
#include "base/platform.h"
#include "flow/flow.h"
#include "grid/geometry_cart.h"
#include "grid/grid_defaults.h"
#include "io/xmdf.h"
#include "solver/solve.h"
#include "support/grid_fixtures.h"
#include "support/mesh_fixtures.h"
#include "support/run_helpers.h"
#include "flow/water_formulas.h"

using namespace FLOW_DATA;
using qel::ConsoleCapture;
using qel::test::DiagFileScope;
using qel::test::TempDir;

namespace {

using qel::test::deg;
using qel::test::dyn_viscosity;
using qel::test::eos80;
using qel::test::two_omega;

class PrepareFlowTest : public ::testing::Test {
 protected:
  void SetUp() override {
    threads_before = qel::thread_count();
    qel::test::grid_cart_all_active();
    settings();
  }
  void TearDown() override {
    qel::set_thread_count(threads_before);
    RUN_DATA::params_file.clear();
    GRID_DEFAULTS();
    FLOW_DEFAULTS();
    SOLVER_DEFAULTS();
  }
  // The defaults and a time step of one minute, as the cards leave them; no
  // three-level arrays from an earlier preparation.
  static void settings() {
    for (auto* a : {&u2, &v2, &p2, &h2}) a->deallocate();
    FLOW_DEFAULTS();
    SOLVER_DEFAULTS();
    dt = dt0 = dtprev = 60.0f;
    tstart = 0.0f;
    timehrs = 0.0f;
  }
  int threads_before = 1;
  DiagFileScope diag;
  ConsoleCapture console;
};

}  // namespace

TEST_F(PrepareFlowTest, DefaultsResolveOnACartesianGrid) {
  PREPARE_FLOW();
  // EOS-80 at 15 deg C and 35 ppt in place of the 1025 of the defaults.
  EXPECT_NEAR(rho_water, eos80(15.0, 35.0), 0.005);
  EXPECT_NEAR(rho_water, 1025.97, 0.01);
  EXPECT_NEAR(visc_kin, dyn_viscosity(15.0, 35.0) / eos80(15.0, 35.0), 1e-11);
  EXPECT_NEAR(visc_kin, 1.1812e-6, 2e-10);
  EXPECT_EQ(sal_water, 35.0f);
  // A ramp shorter than one step is one step long and the ramp factor is 1.
  EXPECT_FLOAT_EQ(rampdur, 60.0f / 3600.0f);
  EXPECT_EQ(nramp, 1);
  EXPECT_EQ(ramp, 1.0f);
  EXPECT_EQ(timesec, 0.0f);
  EXPECT_EQ(ntime, 0);
  EXPECT_EQ(tscheme, 1);
  EXPECT_EQ(nreport, 20);
  EXPECT_FALSE(u2.allocated());
  EXPECT_TRUE(acoef.allocated());
  // Drying depths follow the drying depth without the narrow-channel treatment.
  EXPECT_FALSE(narrow_on);
  EXPECT_FLOAT_EQ(drydep1, 0.25f);
  EXPECT_FLOAT_EQ(drydep2, 0.1f);
  EXPECT_EQ(mindep, drydep);
  // f-plane at latitude 0.
  EXPECT_EQ(fcor0, 0.0f);
  ASSERT_EQ(fcor.size(), GRID_DATA::ncellsd);
  // Length scales: 0.2^2 x mean cell area.
  EXPECT_FLOAT_EQ(visc_hlen2, 0.04f * GRID_DATA::areaavg);
  EXPECT_FLOAT_EQ(visc_hlen4, visc_hlen2 * visc_hlen2);
  // GMRES counts on 6 cells.
  EXPECT_EQ(SOLVER_DATA::solver_type, 4);
  const int expected[6] = {0, 20, 5, 5, 3, 3};
  for (int e = 1; e <= 5; ++e) {
    EXPECT_EQ(niter(e), expected[e]) << e;
    EXPECT_EQ(niter_set(e), expected[e]) << e;
    EXPECT_EQ(resnorm0(e), 1e10f);
    EXPECT_EQ(resnorm(e), 0.0f);
  }
  EXPECT_EQ(maxiter, 20);
  EXPECT_EQ(maxiter_set, 20);
  EXPECT_EQ(flow_status, 1);
  // Every cell simple: no skewness correction whatever the card said.
  EXPECT_FALSE(skew_corr);
  EXPECT_EQ(console.text(), "");
}

TEST_F(PrepareFlowTest, GivenDensityGivesTheSalinityThatMakesIt) {
  rho_water = 1020.0f;
  eos_mode = 0;
  PREPARE_FLOW();
  EXPECT_EQ(rho_water, 1020.0f);
  EXPECT_NEAR(sal_water, 27.2, 0.1);
  // The root to the tolerance of the search.
  EXPECT_NEAR(eos80(15.0, sal_water), 1020.0, 0.002);
  EXPECT_NEAR(visc_kin, dyn_viscosity(15.0, sal_water) / 1020.0, 1e-11);

  // A given viscosity is kept.
  settings();
  visc_kin = 1.0e-6f;
  visc_mode = 0;
  PREPARE_FLOW();
  EXPECT_EQ(visc_kin, 1.0e-6f);
}

TEST_F(PrepareFlowTest, RampOfOneDayStartsAtZero) {
  rampdur = 24.0f;
  PREPARE_FLOW();
  EXPECT_EQ(nramp, 1440);
  EXPECT_EQ(ramp, 0.0f);
  EXPECT_EQ(rampdur, 24.0f);
}

TEST_F(PrepareFlowTest, ThreeLevelSchemeNeedsAWeightingFactor) {
  struct Case {
    float weight;
    int tscheme;
    float c1, c2, c3;
  };
  for (const Case& c : {Case{1.0f, 2, 1.5f, 2.0f, 0.5f}, Case{0.4f, 2, 1.2f, 1.4f, 0.2f}, Case{1e-5f, 1, 0, 0, 0},
                        Case{-1.0f, 1, 0, 0, 0}}) {
    SCOPED_TRACE(c.weight);
    settings();
    impl_weight = c.weight;
    PREPARE_FLOW();
    EXPECT_EQ(tscheme, c.tscheme);
    EXPECT_EQ(u2.allocated(), c.tscheme == 2);
    if (c.tscheme != 2) continue;
    EXPECT_FLOAT_EQ(tcoef1, c.c1);
    EXPECT_FLOAT_EQ(tcoef2, c.c2);
    EXPECT_FLOAT_EQ(tcoef3, c.c3);
    for (int i = 1; i <= GRID_DATA::ncellsd; ++i) {
      EXPECT_EQ(h2(i), h1(i));
      EXPECT_EQ(p2(i), p1(i));
    }
  }
}

TEST_F(PrepareFlowTest, DryingDepthsAndNarrowChannels) {
  drydep = 0.1f;
  drydep1 = 0.3f;
  drydep2 = 0.15f;
  PREPARE_FLOW();
  EXPECT_FLOAT_EQ(drydep1, 0.5f);
  EXPECT_FLOAT_EQ(drydep2, 0.2f);
  EXPECT_EQ(mindep, 0.1f);

  // With the narrow-channel treatment the given depths hold.
  settings();
  drydep1 = 0.3f;
  drydep2 = 0.15f;
  narrow_on = true;
  PREPARE_FLOW();
  EXPECT_EQ(drydep1, 0.3f);
  EXPECT_EQ(drydep2, 0.15f);
}

TEST_F(PrepareFlowTest, MeshTreatsNarrowChannelsAndKeepsSkewnessCorrection) {
  TempDir dir;
  qel::test::read_mesh(dir, qel::test::mesh_tri_quad_text());
  settings();
  drydep1 = 0.3f;
  PREPARE_FLOW();
  EXPECT_TRUE(narrow_on);
  EXPECT_EQ(drydep1, 0.3f);
  EXPECT_TRUE(skew_corr);
}

TEST_F(PrepareFlowTest, CoriolisOnTheFPlane) {
  GRID_DATA::avg_lat = 30.0f;
  PREPARE_FLOW();
  const double f0 = two_omega * std::sin(30.0 * deg);
  EXPECT_NEAR(fcor0, f0, 1e-11);
  for (int i = 1; i <= GRID_DATA::ncellsd; ++i) EXPECT_EQ(fcor(i), fcor0) << i;
}

TEST_F(PrepareFlowTest, CoriolisOnTheBetaPlaneVariesWithTheWorldNorthing) {
  // Grid axes turned by 90 degrees: the world northing runs along -x, so
  // a beta-plane on the local y would give other values.
  qel::test::grid_cart_all_active(false);
  GRID_DATA::grid_angle = 270.0f;
  GRID_DATA::yorigin = 5000.0f;
  GRID_GEOMETRY();
  settings();
  GRID_DATA::avg_lat = 45.0f;
  coriolis_mode = 2;
  PREPARE_FLOW();
  using GRID_DATA::x;
  const double f0 = two_omega * std::sin(45.0 * deg);
  const double beta = two_omega * std::cos(45.0 * deg) / 6371000.0;
  double mean = 0.0;
  for (int i = 1; i <= GRID_DATA::ncells; ++i) mean += 5000.0 - x(i);
  mean /= GRID_DATA::ncells;
  EXPECT_NEAR(fcor0, f0, 1e-11);
  EXPECT_NEAR(beta_cor, beta, 1e-16);
  for (int i = 1; i <= GRID_DATA::ncellsd; ++i)
    EXPECT_NEAR(fcor(i), f0 + beta * (5000.0 - x(i) - mean), 1e-10) << i;
  // Cell 3 lies 40 m east of cell 1: 40 m further south in the world.
  EXPECT_LT(fcor(3), fcor(1));
}

TEST_F(PrepareFlowTest, CoriolisOnTheBetaPlaneOfAMeshUsesLocalNorthing) {
  TempDir dir;
  qel::test::read_mesh(dir, qel::test::mesh_tri_quad_text());
  settings();
  GRID_DATA::avg_lat = -20.0f;
  coriolis_mode = 2;
  PREPARE_FLOW();
  using GRID_DATA::y;
  const double f0 = two_omega * std::sin(-20.0 * deg);
  const double beta = two_omega * std::cos(-20.0 * deg) / 6371000.0;
  double mean = 0.0;
  for (int i = 1; i <= GRID_DATA::ncells; ++i) mean += y(i);
  mean /= GRID_DATA::ncells;
  for (int i = 1; i <= GRID_DATA::ncellsd; ++i) EXPECT_NEAR(fcor(i), f0 + beta * (y(i) - mean), 1e-10) << i;
}

TEST_F(PrepareFlowTest, LatitudeDatasetGivesTheAverageLatitude) {
  TempDir dir;
  RUN_DATA::params_file = dir.file("bay_mp.h5");
  hid_t file_id = -1, group_id = -1;
  ASSERT_GE(xmdf::create_file(RUN_DATA::params_file, true, file_id), 0);
  ASSERT_GE(xmdf::create_group(file_id, "Bay/Latitudes", group_id), 0);
  const std::vector<float> lats = {12.0f, 10.0f, 20.0f, 30.0f, 40.0f, 50.0f};
  ASSERT_GE(xmdf::write_property_float(group_id, "Lats", 6, lats.data()), 0);
  xmdf::close_file(file_id);

  GRID_DATA::avg_lat = 5.0f;
  GRID_DATA::lat_dataset_path = "Bay/Latitudes/Values";
  PREPARE_FLOW();
  // The first input cell takes the value stored for the second.
  EXPECT_FLOAT_EQ(GRID_DATA::avg_lat, (10.0f + 10.0f + 20.0f + 30.0f + 40.0f + 50.0f) / 6.0f);
  EXPECT_NEAR(fcor0, two_omega * std::sin(GRID_DATA::avg_lat * deg), 1e-11);
  EXPECT_FALSE(GRID_DATA::cell_lat.allocated());

  // "NONE" names no dataset: the card's latitude holds.
  settings();
  GRID_DATA::avg_lat = 5.0f;
  GRID_DATA::lat_dataset_path = "NONE";
  PREPARE_FLOW();
  EXPECT_EQ(GRID_DATA::avg_lat, 5.0f);
  GRID_DATA::lat_dataset_path.clear();
}

TEST_F(PrepareFlowTest, TurbulenceAndAdvectionFallBacks) {
  struct Case {
    int turb;
    float chor, cnst;
    int adv;
    int turb_after, adv_after;
  };
  const Case cases[] = {
      {5, 0.0f, 1e-6f, 4, 2, 4},      // SUBGRID without horizontal shear: PARABOLIC
      {3, 1e-7f, 1e-6f, 4, 2, 4},     // SUBGRID-WU likewise
      {4, 0.2f, 1e-6f, 4, 4, 4},      // MIXING-LENGTH with its coefficient stays
      {2, 0.0f, 1e-6f, 4, 2, 4},      // PARABOLIC needs no horizontal coefficient
      {0, 0.2f, 0.0f, 2, 0, 1},       // no mixing at all: HYBRID becomes UPWIND
      {0, 0.2f, 0.0f, 3, 0, 1},       // POWERLAW likewise
      {0, 0.2f, 0.0f, 4, 0, 1},       // EXPONENTIAL likewise
      {0, 0.2f, 0.0f, 5, 0, 5},       // HLPA stays
      {0, 0.2f, 0.1f, 2, 0, 2},       // a constant viscosity keeps HYBRID
      {5, 0.0f, 0.0f, 4, 2, 4},       // the turbulence fall-back comes first
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(::testing::Message() << c.turb << " " << c.chor << " " << c.cnst << " " << c.adv);
    settings();
    turb_model = c.turb;
    visc_chor = c.chor;
    visc_const = c.cnst;
    adv_scheme = c.adv;
    PREPARE_FLOW();
    EXPECT_EQ(turb_model, c.turb_after);
    EXPECT_EQ(adv_scheme, c.adv_after);
  }
}

TEST(PrepareFlowCounts, IterationCountsFollowTheSolverType) {
  // 25 000 active cells.
  qel::test::grid_cart_uniform(250, 100, 10.0f);
  ASSERT_EQ(GRID_DATA::ncells, 25000);
  struct Row {
    int type, pres, vel, sed, sal, maxiter;
  };
  const Row rows[] = {
      {1, 100, 30, 15, 15, 35}, {2, 80, 20, 15, 15, 35}, {3, 15, 5, 5, 5, 22}, {4, 20, 5, 3, 3, 22},
      {5, 20, 5, 3, 3, 22},     {6, 30, 7, 5, 5, 22},    {7, 30, 7, 5, 5, 22}, {8, 30, 7, 5, 5, 22},
  };
  ConsoleCapture console;
  auto prepare = [](int type, bool given) {
    FLOW_DEFAULTS();
    SOLVER_DEFAULTS();
    dt = 10.0f;
    SOLVER_DATA::solver_type = type;
    if (given) {
      niter(1) = niter_set(1) = 9;
      niter(4) = niter_set(4) = 12;
      maxiter = maxiter_set = 50;
    }
    PREPARE_FLOW();
  };
  for (const Row& r : rows) {
    SCOPED_TRACE(r.type);
    prepare(r.type, false);
    EXPECT_EQ(SOLVER_DATA::solver_type, r.type);
    EXPECT_EQ(niter(1), r.pres);
    EXPECT_EQ(niter(2), r.vel);
    EXPECT_EQ(niter(3), r.vel);
    EXPECT_EQ(niter(4), r.sed);
    EXPECT_EQ(niter(5), r.sal);
    EXPECT_EQ(maxiter, r.maxiter);
    // Counts given on cards survive every solver's table; the flags then
    // hold the counts.
    prepare(r.type, true);
    EXPECT_EQ(niter(1), 9);
    EXPECT_EQ(niter(2), r.vel);
    EXPECT_EQ(niter(4), 12);
    EXPECT_EQ(maxiter, 50);
    EXPECT_EQ(niter_set(2), r.vel);
    EXPECT_EQ(maxiter_set, 50);
  }
  GRID_DEFAULTS();
  FLOW_DEFAULTS();
  SOLVER_DEFAULTS();
}

TEST_F(PrepareFlowTest, JointCellsReplaceTheFivePointSolvers) {
  qel::test::grid_tel_transition();
  ASSERT_GT(GRID_DATA::ncelljoint, 0);
  struct Case {
    int type, after;
  };
  for (const Case& c : {Case{7, 4}, Case{6, 4}, Case{8, 8}, Case{2, 2}}) {
    SCOPED_TRACE(c.type);
    settings();
    SOLVER_DATA::solver_type = c.type;
    PREPARE_FLOW();
    EXPECT_EQ(SOLVER_DATA::solver_type, c.after);
    if (c.after == 4) {
      EXPECT_EQ(niter(1), 20);
      EXPECT_EQ(niter(2), 5);
      EXPECT_EQ(niter(4), 3);
      EXPECT_EQ(maxiter, GRID_DATA::ncells / 10000 + 20);
    }
    // Joint cells keep the skewness correction.
    EXPECT_TRUE(skew_corr);
  }
  // The card's OFF holds.
  settings();
  skew_corr = false;
  PREPARE_FLOW();
  EXPECT_FALSE(skew_corr);
}

TEST_F(PrepareFlowTest, ThreadCountTakesEffect) {
  nthreads = qel::parallel_max_threads() >= 2 ? 2 : 1;
  PREPARE_FLOW();
  EXPECT_EQ(qel::thread_count(), nthreads);
}

TEST_F(PrepareFlowTest, RunWithoutATimeStepStops) {
  dt = dt0 = dtprev = 0.0f;
  const int status = qel::test::run_expecting_stop([] { PREPARE_FLOW(); });
  EXPECT_EQ(status, 1);
  EXPECT_NE(diag.text().find("\nERROR: Invalid time step:   0.0000000E+00\n"), std::string::npos) << diag.text();
}
