// The routines around the outer iterations: the step statistics, the first
// face fluxes, the end-of-step update, the volume residual and the rain and
// evaporation term.
#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <string>
#include <vector>

#include "FLOW_DATA.h"
#include "GRID_DATA.h"
#include "MET_DATA.h"
#include "flow/flow.h"
#include "flow/flow_parallel.h"
#include "flow/flow_step.h"
#include "grid/face_interp.h"
#include "support/flow_step_fixture.h"
#include "support/grid_fixtures.h"
#include "support/mesh_fixtures.h"
#include "support/run_helpers.h"

using namespace FLOW_DATA;
using GRID_DATA::cell2cell;
using GRID_DATA::ncells;
using GRID_DATA::ncface;

namespace {

int face_toward(int i, int nb) {
  for (int k = 1; k <= ncface(i); ++k)
    if (cell2cell(k, i) == nb) return k;
  return 0;
}

void put_flux(int i, int k, float F) {
  flux(k, i) = F;
  flux(GRID_DATA::face_back(k, i), cell2cell(k, i)) = -F;
}

class StepUpdatesTest : public ::testing::Test {
 protected:
  void SetUp() override {
    // 4 x 3 cells of 10 m, depth 1 m, level 0.
    qel::test::grid_cart_uniform(4, 3, 10.0f);
    qel::test::closed_domain(0.0f);
  }
  void TearDown() override {
    MET_DATA::rainevap_on = false;
    MET_DATA::rain_rate = MET_DATA::evap_rate = 0.0f;
  }
  qel::test::DiagFileScope diag;
  qel::ConsoleCapture console;
};

}  // namespace

TEST_F(StepUpdatesTest, StatisticsPickTheFirstOfEqualExtremesAndIgnoreNaN) {
  const int saved = qel::flow::parallel_min;
  for (int threads : {1, 4}) {
    SCOPED_TRACE(threads);
    qel::flow::parallel_min = 0;
    qel::test::with_threads(threads, [] {
      u.fill(0.0f);
      v.fill(0.0f);
      // |u| ties between cells 3 and 9; a NaN in cell 5 never wins.
      u(3) = -0.7f;
      u(9) = 0.7f;
      u(5) = std::numeric_limits<float>::quiet_NaN();
      v(6) = std::numeric_limits<float>::quiet_NaN();
      v(11) = -0.25f;
      p.fill(0.0f);
      p(7) = -5.0f;
      p(12) = 4.0f;
      // A dry cell's values do not count.
      iwet(2) = 0;
      u(2) = 9.0f;
      FLOW_STEP_STAT(1);
    });
    EXPECT_EQ(umax, -0.7f);
    EXPECT_EQ(iumax, 3);
    EXPECT_EQ(vmax, -0.25f);
    EXPECT_EQ(ivmax, 11);
    EXPECT_EQ(pmax, -5.0f);
    EXPECT_EQ(ipmax, 7);
    // Courant number of the fastest wet cell: (0.7 + sqrt(9.81 h)) dt / 10 m
    // with h = 1 m and dt = 60 s (the NaN cell does not count).
    EXPECT_NEAR(crmax, (0.7 + std::sqrt(9.81)) * 60.0 / 10.0, 1e-4);
    iwet(2) = 1;
  }
  qel::flow::parallel_min = saved;
  // -5 x 0.101936795 to four decimals, with its sign; no Courant group for
  // the implicit scheme.
  EXPECT_NE(diag.text().find("\n  WSE(     7)=  -0.5097, U(     3)= -0.700, V(    11)= -0.250\n"), std::string::npos)
      << diag.text();
}

TEST_F(StepUpdatesTest, StatisticsLineOfDryGridsWideValuesAndTheOtherSchemes) {
  // Every cell dry: cell 1 and zeros.
  iwet.fill(0);
  FLOW_STEP_STAT(1);
  EXPECT_EQ(diag.text(), "  WSE(     1)=   0.0000, U(     1)=  0.000, V(     1)=  0.000\n");
  // A level of 10 000 m is too wide for F9.4, and the Courant group of the
  // other schemes, here sqrt(9.81) x 60 / 10 = 18.8 for every cell, too
  // wide for F5.3 (cell 1 keeps the place): each widens its field.
  iwet.fill(1);
  p(4) = 9.81f * 10000.0f;
  sol_scheme = 1;
  FLOW_STEP_STAT(1);
  sol_scheme = 0;
  EXPECT_NE(diag.text().find("\n  WSE(     4)= 10000.0000, U(     1)=  0.000, V(     1)=  0.000, CR(     1)= 18.793\n"),
            std::string::npos)
      << diag.text();
}

TEST(StepStatistics, MeshCourantNumberUsesTheCellArea) {
  qel::test::TempDir dir;
  qel::ConsoleCapture console;
  qel::test::read_mesh(dir, qel::test::mesh_tri_quad_text());
  qel::test::closed_domain(0.0f);
  u.fill(0.0f);
  v.fill(0.0f);
  FLOW_STEP_STAT(0);
  // At rest: sqrt(g h) dt / sqrt(A), largest over the cells.
  float best = 0.0f;
  for (int i = 1; i <= ncells; ++i)
    best = std::max(best, static_cast<float>(std::sqrt(9.81 * h(i)) * dt / std::sqrt(GRID_DATA::areap(i))));
  EXPECT_FLOAT_EQ(crmax, best);
  // Active-cell numbers on a mesh.
  EXPECT_GE(icrmax, 1);
  EXPECT_LE(icrmax, ncells);
}

TEST_F(StepUpdatesTest, FirstFluxesFromTheInterpolatedVelocities) {
  u.fill(0.0f);
  v.fill(0.0f);
  u(6) = 0.4f;
  u(7) = 0.2f;
  FLOW_CONVFLUX();
  // Between cells 6 and 7 (equal sizes): ds hk (u6 + u7)/2 = 10 x 1 x 0.3.
  const int k = face_toward(6, 7);
  EXPECT_NEAR(flux(k, 6), 3.0f, 1e-6f);
  EXPECT_EQ(flux(GRID_DATA::face_back(k, 6), 7), -flux(k, 6));
  // Toward a dry closed side: nothing.
  for (int kk = 1; kk <= ncface(1); ++kk) {
    if (cell2cell(kk, 1) > ncells) {
      EXPECT_EQ(flux(kk, 1), 0.0f);
    }
  }
}

TEST_F(StepUpdatesTest, EndOfStepLimitsVelocitiesToTheirFaces) {
  // Cell 6: west face 0.4 m/s and east face 0.6 m/s eastward, nothing north
  // or south: u lies in [0, 0.6] (the north and south faces give 0).
  flux.fill(0.0f);
  put_flux(6, face_toward(6, 5), -0.4f * 10.0f);
  put_flux(6, face_toward(6, 7), 0.6f * 10.0f);
  for (auto [given, limited] : {std::pair{1.0f, 0.6f}, std::pair{-0.5f, 0.0f}, std::pair{0.3f, 0.3f}}) {
    u(6) = given;
    v(6) = 0.2f;
    p(6) = 0.0f;
    h(6) = 1.0f;
    VELFACE_ETA();
    EXPECT_FLOAT_EQ(u(6), limited) << given;
    EXPECT_EQ(v(6), 0.0f);
    EXPECT_FLOAT_EQ(uv(6), limited);
    EXPECT_EQ(eta(6), 0.0f);
  }
  // diffk follows visk on every face of every active cell.
  for (int i = 1; i <= ncells; ++i)
    for (int k = 1; k <= ncface(i); ++k) {
      EXPECT_EQ(diffk(k, i), visk(k, i));
    }
}

TEST_F(StepUpdatesTest, EndOfStepResetsCellsDriedDuringTheStep) {
  // Still flagged wet, but its level fell to its film: dry here.
  p(8) = 9.81f * (GRID_DATA::zb(8) + mindep);
  prem(8) = 0.0f;
  h(8) = mindep;
  u(8) = 0.3f;
  us(8) = 0.1f;
  VELFACE_ETA();
  EXPECT_EQ(eta(8), -999.0f);
  EXPECT_EQ(u(8), 0.0f);
  EXPECT_EQ(us(8), 0.0f);
  EXPECT_EQ(uv(8), 0.0f);
  EXPECT_EQ(h(8), mindep);
  EXPECT_EQ(iwet(8), 1);
}

// A cell dry at the previous step holding no water, now wet and filling
// from its neighbours (1 m deep at level 0 beside it) but still short of
// the drying depth, keeps its velocity and is written dry: set at rest at
// the end of each step it filled in, a front over dry land took its water
// in from rest again step after step. Without a wet neighbour's water over
// its bed it is set at rest, as is one that drained to the same depth.
TEST_F(StepUpdatesTest, EndOfStepKeepsTheVelocityOfACellFillingFromItsNeighbours) {
  struct Case {
    const char* name;
    bool neighbours_wet;
    float old_depth;  // m; the cell dry at the previous step holding it when below 0.05
    float kept;
  };
  const Case cases[] = {{"filling beside wet neighbours", true, 0.0f, 0.3f},
                        {"filling beside dry neighbours", false, 0.0f, 0.0f},
                        {"drained beside wet neighbours", true, 1.0f, 0.0f}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    qel::test::closed_domain(0.0f);
    qel::test::keep_as_previous();
    const float bed = GRID_DATA::zb(8);
    if (c.old_depth < 0.05f) {
      iwet1(8) = 0;
      hdry1(8) = c.old_depth;
    } else {
      p1(8) = 9.81f * (bed + c.old_depth);
    }
    for (int k = 1; k <= ncface(8); ++k)
      if (!c.neighbours_wet && cell2cell(k, 8) <= ncells) iwet(cell2cell(k, 8)) = 0;
    p(8) = 9.81f * (bed + 0.03f);
    prem(8) = 0.0f;
    u(8) = 0.3f;
    VELFACE_ETA();
    EXPECT_EQ(eta(8), -999.0f);
    EXPECT_EQ(u(8), c.kept);
    EXPECT_EQ(iwet(8), 1);
  }
}

TEST(EndOfStep, MeshVelocitiesAreNotLimited) {
  qel::test::TempDir dir;
  qel::ConsoleCapture console;
  qel::test::read_mesh(dir, qel::test::mesh_tri_quad_text());
  qel::test::closed_domain(0.0f);
  flux.fill(0.0f);
  u(1) = 2.0f;
  uv(1) = 7.0f;
  VELFACE_ETA();
  EXPECT_EQ(u(1), 2.0f);
  EXPECT_EQ(uv(1), 7.0f);
  EXPECT_EQ(eta(1), p(1) * gravinv);
}

TEST_F(StepUpdatesTest, FluxBoundaryCheck) {
  // A boundary of two cells on the west wall, the ghost faces carrying
  // inflow.
  qel::Array1<int> cells(2), f(2);
  cells(1) = 1;
  cells(2) = 5;
  for (int j = 1; j <= 2; ++j)
    for (int k = 1; k <= ncface(cells(j)); ++k)
      if (cell2cell(k, cells(j)) > ncells && GRID_DATA::fnx(k, cells(j)) < -0.5f) f(j) = k;
  flux(f(1), 1) = -2.0f;
  flux(f(2), 5) = -3.0f;
  struct Case {
    float specified;
    bool passes;
  };
  // 5 m^3/s flow in; a 0.2 % mismatch warns; a specified 0 warns for any flow.
  for (const Case c : {Case{5.0f, true}, Case{5.0f * 1.002f, false}, Case{5.0f * 1.0009f, true}, Case{0.0f, false}}) {
    SCOPED_TRACE(c.specified);
    const size_t mark = console.text().size();
    EXPECT_EQ(qel::flow::check_flux_boundary(3, c.specified, 2, cells, f), c.passes);
    const std::string written = console.text().substr(mark);
    EXPECT_EQ(written.find("WARNING: Problem distributing flow at flux boundary") != std::string::npos, !c.passes);
  }
  EXPECT_NE(console.text().find("   Flux Boundary:              3\n   Specified Flux:    0.0000000E+00 m^3/s\n"
                                "   Calculated Flux:    5.000000     m^3/s\n"),
            std::string::npos)
      << console.text();
  // Nothing in and nothing specified: no warning.
  flux(f(1), 1) = 0.0f;
  flux(f(2), 5) = 0.0f;
  EXPECT_TRUE(qel::flow::check_flux_boundary(3, 0.0f, 2, cells, f));
}

TEST_F(StepUpdatesTest, VolumeResidualOfTheStep) {
  qel::Array1<float> res(GRID_DATA::ncellsd);
  res.fill(-7.0f);
  qel::test::keep_as_previous();
  flux.fill(0.0f);
  // Cell 6 rose by 2 cm while its faces let out 0.5 m^3/s for 60 s; cell 7
  // took that in and did not rise.
  p(6) = p1(6) + 9.81f * 0.02f;
  h(6) = h1(6) + 0.02f;
  put_flux(6, face_toward(6, 7), 0.5f);
  dt = 60.0f;
  tscheme = 1;
  FLOW_VOLRES(res);
  EXPECT_NEAR(res(6), 0.02f * 100.0f + 60.0f * 0.5f, 1e-4f);
  EXPECT_NEAR(res(7), -30.0f, 1e-4f);
  EXPECT_EQ(res(1), 0.0f);
  EXPECT_EQ(res(ncells + 1), -7.0f);  // beyond the active cells nothing is written
  // Rain of 36 mm/hr at full ramp: 0.6 mm over the step, which the wet
  // levels took (FLOW_RAINEVAP keeps the depth), taken off.
  MET_DATA::rainevap_on = true;
  MET_DATA::rain_rate = 0.036f;
  ramp = 1.0f;
  hrain.fill(0.036f * 60.0f / 3600.0f);
  FLOW_VOLRES(res);
  EXPECT_NEAR(res(1), -100.0f * 0.036f * 60.0f / 3600.0f, 1e-5f);
  ramp = 0.0f;
  hrain.fill(0.0f);
  FLOW_VOLRES(res);
  EXPECT_EQ(res(1), 0.0f);
}

TEST_F(StepUpdatesTest, RainRaisesEveryCellEvaporationLowersIt) {
  MET_DATA::rain_rate = 0.036f;  // m/hr
  MET_DATA::evap_rate = 0.0f;
  ramp = 1.0f;
  dt = 100.0f;
  iwet(3) = 0;
  const float p3 = p(3), h3 = h(3), p4 = p(4);
  FLOW_RAINEVAP();
  // 1 mm over 100 s: p rises by 9.81 x 0.001 everywhere, ghosts included.
  EXPECT_NEAR(p(4) - p4, 9.81f * 0.001f, 1e-6f);
  EXPECT_NEAR(eta(4), 0.001f, 1e-6f);
  EXPECT_NEAR(h(4), 1.001f, 1e-6f);
  EXPECT_NEAR(p(ncells + 1), 9.81f * 0.001f, 1e-6f);
  // A dry cell: the pressure only.
  EXPECT_NEAR(p(3) - p3, 9.81f * 0.001f, 1e-6f);
  EXPECT_EQ(h(3), h3);
  // Evaporation below the bed: h floors at mindep.
  MET_DATA::rain_rate = 0.0f;
  MET_DATA::evap_rate = 36.0f;
  FLOW_RAINEVAP();
  EXPECT_EQ(h(4), mindep);
}

TEST_F(StepUpdatesTest, FaceRefreshFloorsFaceDepthsAndTakesTheFaceSumGradient) {
  // A level rising 0.01 per metre eastward over the 1 m deep basin, and one
  // face of cell 6 whose level lies 2 m below its bed.
  for (int i = 1; i <= GRID_DATA::ncellsd; ++i) p(i) = 9.81f * 0.01f * GRID_DATA::x(i);
  qel::flow::face_pressures();
  pk(1, 6) = 9.81f * (GRID_DATA::zbk(1, 6) - 2.0f) - pk_ref;
  qel::flow::decide_face_forms();
  FLOW_FACE_REFRESH();
  EXPECT_EQ(hk(1, 6), mindep);
  // Cell 7 (all faces regular): the gradient of the tilted level, exactly.
  EXPECT_NEAR(dpx(7), 9.81f * 0.01f, 1e-5f);
  EXPECT_NEAR(dpy(7), 0.0f, 1e-5f);
  EXPECT_NEAR(hk(face_toward(7, 8), 7), 1.0f + 0.01f * 30.0f, 1e-5f);
}

TEST_F(StepUpdatesTest, CrossDiffusionVanishesForUniformStressesAndIgnoresDryCells) {
  for (int i = 1; i <= GRID_DATA::ncellsd; ++i) {
    vis(i) = 0.5f;
    dux(i) = 0.1f;
    duy(i) = 0.2f;
    dvx(i) = 0.3f;
    dvy(i) = 0.4f;
  }
  su.fill(1.0f);
  sv.fill(2.0f);
  FLOW_CROSSDIFF();
  for (int i = 1; i <= ncells; ++i) {
    EXPECT_NEAR(su(i), 1.0f, 1e-6f) << i;
    EXPECT_NEAR(sv(i), 2.0f, 1e-6f) << i;
  }
  // Cell 7 dries: whatever its gradients, cell 6 beside it gets the same terms.
  iwet(7) = 0;
  dux(6) = 0.15f;
  dux(7) = 50.0f;
  su.fill(0.0f);
  FLOW_CROSSDIFF();
  const float with_large = su(6);
  dux(7) = -50.0f;
  su.fill(0.0f);
  FLOW_CROSSDIFF();
  EXPECT_EQ(su(6), with_large);
  EXPECT_NE(with_large, 0.0f);
}

TEST_F(StepUpdatesTest, WaterBalanceLines) {
  qel::test::keep_as_previous();
  wb_storage = wb_efflux = wb_efflux_bnd = wb_precip = wb_evap = wb_storage_max = wb_moved = 0.0f;
  wb_storage_rem = wb_efflux_rem = wb_efflux_bnd_rem = wb_precip_rem = wb_evap_rem = 0.0f;
  // Cell 1 (100 m^2, wet) rose by 20 cm; nothing flowed, no rain. The
  // balance reads the level the continuity equation stores. The cumulative
  // error is over the largest storage change, 20 m^3, more than a hundredth
  // of the water held.
  p(1) = p1(1) + 9.81f * 0.2f;
  h(1) = h1(1) + 0.2f;
  flux.fill(0.0f);
  tscheme = 1;
  const size_t mark = console.text().size();
  FLOW_MASS_BALANCE();
  const double S = 100.0 * static_cast<double>((p(1) - p1(1)) * gravinv);
  auto f = [](double v) {
    char buf[32];
    std::snprintf(buf, sizeof buf, "%10.3E", v);
    return std::string(buf);
  };
  auto line = [&](const char* label, double a, double b, double c, double d, double e) {
    return std::string(label) + " " + f(a) + "  " + f(b) + "  " + f(c) + "    " + f(d) + "  " + f(e);
  };
  const std::string expected = std::string(" Water Balance Volumes, cu m\n") +
                               "              Storage, Net Efflux, Evaporation, Precipitation, Balance    \n" +
                               line(" Current   ", S, 0, 0, 0, S) + "\n" + line(" Current   ", S, 0, 0, 0, S) + "\n" +
                               line(" Cumulative", S, 0, 0, 0, S) + "\n" + line(" Cumulative", S, 0, 0, 0, S) +
                               "\n Current Water Percent Mass Error:  " + f(100.0) +
                               "\n Cumulative Water Percent Mass Error:  " + f(100.0) + "\n";
  EXPECT_EQ(console.text().substr(mark), expected);
  EXPECT_NE(diag.text().find(expected), std::string::npos) << diag.text();
  // Nothing moved at all: both errors 0.
  p(1) = p1(1);
  h(1) = h1(1);
  wb_storage = wb_storage_max = wb_storage_rem = 0.0f;
  const size_t mark2 = console.text().size();
  FLOW_MASS_BALANCE();
  const std::string second = console.text().substr(mark2);
  EXPECT_NE(second.find(" Current Water Percent Mass Error:   0.000E+00\n"), std::string::npos) << second;
  EXPECT_NE(second.find(" Cumulative Water Percent Mass Error:   0.000E+00\n"), std::string::npos) << second;
}

// A wet cell whose level a face drew 1.5 m down, to 0.5 m below its bed
// (1 m deep), passing 150 m^3 to its neighbour: the step's own lines
// balance, but the water standing more than the drying depth below the bed,
// 100 m^2 x 0.45 m, is water the run made, and the cumulative lines take it
// out of the storage. The cell is warned of once, and again only after it
// has come back.
TEST_F(StepUpdatesTest, WaterBelowABedIsBookedAsMadeAndWarnedOnce) {
  qel::test::keep_as_previous();
  wb_storage = wb_efflux = wb_efflux_bnd = wb_precip = wb_evap = wb_storage_max = wb_moved = 0.0f;
  wb_storage_rem = wb_efflux_rem = wb_efflux_bnd_rem = wb_precip_rem = wb_evap_rem = 0.0f;
  tscheme = 1;
  flux.fill(0.0f);
  put_flux(6, face_toward(6, 7), 150.0f / dt);
  p(6) = p1(6) - 9.81f * 1.5f;
  p(7) = p1(7) + 9.81f * 1.5f;
  ASSERT_NEAR(qel::flow::water_below_beds(), 45.0, 1e-3);
  const size_t mark = console.text().size();
  FLOW_MASS_BALANCE();
  const std::string lines = console.text().substr(mark);
  EXPECT_NE(lines.find(" Cumulative  4.500E+01   0.000E+00   0.000E+00     0.000E+00   4.500E+01\n"),
            std::string::npos) << lines;
  EXPECT_NE(lines.find(" Current     0.000E+00   0.000E+00   0.000E+00     0.000E+00   0.000E+00\n"),
            std::string::npos) << lines;
  const std::string warning = "Wet cell more than the drying depth below its bed";
  auto warnings = [&](size_t from) {
    int n = 0;
    for (size_t at = console.text().find(warning, from); at != std::string::npos;
         at = console.text().find(warning, at + 1))
      ++n;
    return n;
  };
  const size_t before = console.text().size();
  qel::flow::warn_cells_below_beds();
  qel::flow::warn_cells_below_beds();
  EXPECT_EQ(warnings(before), 1);
  const std::string said = console.text().substr(before);
  EXPECT_NE(said.find("Bed: -1.000 m, level: -1.500 m"), std::string::npos) << said;
  EXPECT_NE(said.find("Water made below the drying depth: 45.0 m^3"), std::string::npos) << said;
  EXPECT_NE(diag.text().find(said.substr(said.find(warning))), std::string::npos);
  // Back at its bed, then down again: warned again.
  p(6) = p1(6) - 9.81f * 1.0f;
  qel::flow::warn_cells_below_beds();
  EXPECT_EQ(warnings(before), 1);
  p(6) = p1(6) - 9.81f * 1.2f;
  qel::flow::warn_cells_below_beds();
  EXPECT_EQ(warnings(before), 2);
}

TEST_F(StepUpdatesTest, RainAndEvaporationBalance) {
  // What the rain term of the step brings (or evaporation takes) is
  // storage, not imbalance: S - P - E = 0.
  for (auto [rain, evap] : {std::pair{0.036f, 0.0f}, std::pair{0.0f, 0.018f}}) {
    SCOPED_TRACE(rain);
    qel::test::keep_as_previous();
    wb_storage = wb_efflux = wb_efflux_bnd = wb_precip = wb_evap = wb_storage_max = 0.0f;
    wb_storage_rem = wb_efflux_rem = wb_efflux_bnd_rem = wb_precip_rem = wb_evap_rem = 0.0f;
    MET_DATA::rainevap_on = true;
    MET_DATA::rain_rate = rain;
    MET_DATA::evap_rate = evap;
    ramp = 1.0f;
    flux.fill(0.0f);
    FLOW_RAINEVAP();
    const size_t mark = console.text().size();
    FLOW_MASS_BALANCE();
    const std::string written = console.text().substr(mark);
    const size_t at = written.find(" Current Water Percent Mass Error: ");
    ASSERT_NE(at, std::string::npos);
    // To the round-off of single-precision depths of 1 m changed by 0.3 mm.
    EXPECT_LT(std::fabs(std::stod(written.substr(at + 36))), 0.05) << written;
    EXPECT_NEAR(wb_precip, 12 * 100.0f * rain * dt / 3600.0f, 1e-5f);
    EXPECT_NEAR(wb_evap, -12 * 100.0f * evap * dt / 3600.0f, 1e-5f);
  }
  // Without rain and evaporation their volumes are 0 and their totals stay.
  MET_DATA::rainevap_on = false;
  const float precip = wb_precip, evap = wb_evap;
  const size_t mark = console.text().size();
  FLOW_MASS_BALANCE();
  EXPECT_EQ(wb_precip, precip);
  EXPECT_EQ(wb_evap, evap);
  const std::string written = console.text().substr(mark);
  EXPECT_NE(written.find(" 0.000E+00     0.000E+00 "), std::string::npos) << written;
}
