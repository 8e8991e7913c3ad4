// Vegetation drag (cards, summary, set-up, drag) and the friction and
// bedform helpers: the iterated log-law drag, the ripple predictors and the
// small formulas.
#include <gtest/gtest.h>

#include <cmath>
#include <string>
#include <vector>

#include "FLOW_DATA.h"
#include "GRID_DATA.h"
#include "VEG_DATA.h"
#include "base/platform.h"
#include "flow/flow_fixture.h"
#include "flow/friction_bedforms.h"
#include "flow/vegetation.h"
#include "support/card_fixtures.h"
#include "support/run_helpers.h"
#include "support/xmdf_fixture.h"

namespace {

bool offer(const std::string& line) { return qel::test::offer_first_card(line + "\n", VEG_CARDS); }

class Vegetation : public ::testing::Test {
 protected:
  void SetUp() override {
    VEG_DATA::veg_on = false;
    VEG_DATA::veg_file.clear();
    VEG_DATA::veg_path.clear();
    VEG_DEFAULT();
  }
  void TearDown() override { qel::card_unit().close(); }
  qel::test::DiagFileScope diag;
  qel::ConsoleCapture console;
};

}  // namespace

TEST_F(Vegetation, CardsAndSummaryLine) {
  EXPECT_EQ(VEG_DATA::veg_height, 1.0f);
  EXPECT_EQ(VEG_DATA::veg_diam, 0.0064f);
  EXPECT_EQ(VEG_DATA::veg_cd, 0.75f);
  EXPECT_EQ(VEG_DATA::veg_factor, 1.0f);
  {
    qel::ConsoleCapture screen;
    VEG_PRINT();
    EXPECT_EQ(screen.text(), "\nVegetation Flow Drag:           OFF\n");
  }
  EXPECT_TRUE(offer("INCLUDE_VEGETATION on"));
  EXPECT_FALSE(VEG_DATA::veg_on) << "only the word ON switches it on";
  EXPECT_TRUE(offer("INCLUDE_VEGETATION ON"));
  EXPECT_TRUE(VEG_DATA::veg_on);
  EXPECT_TRUE(offer("VEGETATION_STEM_DENSITY stems.h5 Bay/Datasets/Stems"));
  EXPECT_EQ(VEG_DATA::veg_file, "stems.h5") << "no directory put in front";
  EXPECT_EQ(VEG_DATA::veg_path, "Bay/Datasets/Stems");
  EXPECT_TRUE(offer("VEGETATION_DIAMETER 0.01"));
  EXPECT_EQ(VEG_DATA::veg_diam, 0.01f);
  EXPECT_TRUE(offer("VEGETATION_HEIGHT 0.4"));
  EXPECT_EQ(VEG_DATA::veg_height, 0.4f);
  EXPECT_FALSE(offer("VEGETATION 1"));
  std::remove(RUN_DATA::diag_file.c_str());
  VEG_PRINT();
  EXPECT_EQ(diag.text(), "\nVegetation Flow Drag:           ON\n");
}

TEST_F(Vegetation, DragOfEmergentAndSubmergedStems) {
  // Four 10 m cells: emergent (0.5 m under 1 m stems), submerged (4 m), no
  // stems, no water.
  qel::test::grid_cart_uniform(4, 1, 10.0f);
  qel::test::flow_on_grid();
  const std::string file = diag.dir().file("stems.h5");
  qel::test::GridFixture grid;
  grid.coords_i = {10.0f, 20.0f, 30.0f, 40.0f};
  grid.coords_j = {10.0f};
  grid.cell_types = {1, 1, 1, 1};
  grid.depth = {1.0f, 1.0f, 1.0f, 1.0f};
  qel::test::write_grid_file(file, grid);
  qel::test::write_dataset(file, qel::test::scalar_dataset("MyGrid/Datasets/Stems", {0.0}, {{200.0f, 200.0f, 0.0f, 200.0f}}));
  offer("VEGETATION_STEM_DENSITY " + file + " MyGrid/Datasets/Stems");
  VEG_INIT();
  ASSERT_EQ(VEG_DATA::veg_dens.size(), GRID_DATA::ncellsd);
  EXPECT_EQ(VEG_DATA::veg_dens(1), 200.0f);

  const float depths[] = {0.5f, 4.0f, 1.0f, 0.0f};
  for (int i = 1; i <= 4; ++i) {
    FLOW_DATA::h(i) = depths[i - 1];
    FLOW_DATA::uv(i) = 0.5f;
    FLOW_DATA::sp(i) = -1.0f;
  }
  VEG_DRAG();
  // 0.5 Cd D min(hv, h)^2 / h N U A: emergent h, submerged hv^2 / h.
  const double c = 0.5 * 0.75 * 0.0064 * 200.0 * 0.5 * 100.0;
  EXPECT_NEAR(FLOW_DATA::sp(1), -1.0 - c * 0.5, 1e-4);
  EXPECT_NEAR(FLOW_DATA::sp(2), -1.0 - c * 1.0 / 4.0, 1e-4);
  EXPECT_EQ(FLOW_DATA::sp(3), -1.0f) << "no stems, no drag";
  EXPECT_EQ(FLOW_DATA::sp(4), -1.0f) << "no water, no drag";
}

TEST(FrictionBedforms, IteratedLogLawDrag) {
  FLOW_DATA::visc_kin = 1.0e-6f;
  struct Case {
    std::string name;
    float h, z0, u;
    double x;
  };
  const std::vector<Case> cases = {
      // Still water: the viscous value nu / h, accepted at the second pass.
      {"still water", 2.0f, 0.001f, 0.0f, 0.5e-6},
      // Fully rough: the log law itself, U (0.4 / ln(h / z0))^2.
      {"rough", 2.0f, 0.001f, 1.0f, 0.0027694254},
      // Smooth and transitional beds, iterated (values of the same steps in double).
      {"smooth", 2.0f, 1.0e-6f, 0.2f, 0.00023716206},
      {"transitional", 0.5f, 1.0e-4f, 0.05f, 0.00010243546},
  };
  for (const auto& c : cases) {
    float x = -1.0f;
    FRIC_DRAG_ITER(c.h, c.z0, c.u, x);
    EXPECT_NEAR(x, c.x, 2e-3 * c.x) << c.name;
  }
  FLOW_DATA::visc_kin = 1.1812e-6f;
}

TEST(FrictionBedforms, RippleEquilibriumBands) {
  // d = 0.2 mm quartz (s = 2.65), T = 8 s; mobility psi = Uw^2 / ((s - 1) g d),
  // A = T Uw / 2 pi; at least 1000 d / 7 high and 1000 d long.
  struct Case {
    std::string name;
    float uw;
    double eta, lambda;
  };
  const double d = 2.0e-4, den = 1.65 * 9.81 * d;
  auto uw_of = [&](double psi) { return static_cast<float>(std::sqrt(psi * den)); };
  auto a_of = [&](double psi) { return 8.0 * std::sqrt(psi * den) / 6.2831855; };
  const std::vector<Case> cases = {
      {"psi 3: 0.22 A and 1.25 A, raised to the minimum", uw_of(3.0), 1000.0 * d / 7.0, 1000.0 * d},
      {"psi just below 10: 0.22 A and 1.25 A", uw_of(9.99), 0.22 * a_of(9.99), 1.25 * a_of(9.99)},
      {"psi just above 10: the middle band", uw_of(10.01), 2.8e-13 * std::pow(239.99, 5) * a_of(10.01),
       1.4e-6 * std::pow(239.99, 2.5) * a_of(10.01)},
      {"psi 250: none, the minimum sizes", uw_of(250.0), 1000.0 * d / 7.0, 1000.0 * d},
  };
  for (const auto& c : cases) {
    float eta = 0.0f, lambda = 0.0f;
    RIPPLE_EQUILIBRIUM(2.65f, 2.0e-4f, c.uw, 8.0f, eta, lambda);
    EXPECT_NEAR(eta, c.eta, 2e-3 * c.eta) << c.name;
    EXPECT_NEAR(lambda, c.lambda, 2e-3 * c.lambda) << c.name;
  }
}

TEST(FrictionBedforms, RippleEvolution) {
  // 0.2 mm sand, D* = 5, critical Shields number 0.05, 2 m deep; the wave
  // friction factor from the grain roughness 2.5 d.
  const float s = 2.65f, d = 2.0e-4f, dstar = 5.0f, thcr = 0.05f;
  struct Case {
    std::string name;
    float u, uw, t;
    double eta, lambda;
  };
  // Weak waves (Uw 0.1 m/s of 0.04 s) leave the current ripples, 1881 d D*^-1.5
  // + 500 d long and 202 d D*^-0.554 high, washed out between the Shields
  // numbers 1.66 and 2.26 D*^-1.3.
  const std::vector<Case> cases = {
      {"current ripples", 0.6f, 0.1f, 0.04f, 0.0165634951, 0.1336483509},
      {"washing out", 0.745f, 0.1f, 0.04f, 0.0087441117, 0.1336483509},
      {"washed out: the wave ripples remain", 1.2f, 0.1f, 0.04f, 9.549295e-5, 0.1336483509},
      {"nothing moves: as they were", 0.1f, 0.3f, 8.0f, 0.01, 0.1},
  };
  for (const auto& c : cases) {
    float eta = 0.01f, lambda = 0.1f;
    RIPPLE_EVOLVE(s, d, dstar, thcr, 2.0f, c.u, c.uw, c.t, eta, lambda);
    EXPECT_NEAR(eta, c.eta, 2e-3 * c.eta) << c.name;
    EXPECT_NEAR(lambda, c.lambda, 2e-3 * c.lambda) << c.name;
  }
  // The current below the threshold but the waves above it: relaxation over
  // the step at the smallest rate, 1.6 Tc / dt with Tc the period.
  float eta = 0.01f, lambda = 0.1f;
  RIPPLE_EVOLVE(s, d, dstar, thcr, 2.0f, 0.1f, 0.1f, 0.04f, eta, lambda, 60.0f);
  EXPECT_NEAR(eta, 0.0020951784, 2e-3 * 0.0020951784);
  EXPECT_NEAR(lambda, 0.1268548660, 2e-3 * 0.1268548660);
  // A strong current relaxes at the rate of its excess Shields number.
  eta = 0.01f;
  lambda = 0.1f;
  RIPPLE_EVOLVE(s, d, dstar, thcr, 2.0f, 0.6f, 0.3f, 8.0f, eta, lambda, 60.0f);
  EXPECT_NEAR(eta, 0.0281344235, 2e-3 * 0.0281344235);
  EXPECT_NEAR(lambda, 0.1942927071, 2e-3 * 0.1942927071);
}

TEST(FrictionBedforms, SmallFormulas) {
  EXPECT_FLOAT_EQ(FRIC_Z0_FROM_KS(0.03f), 0.001f);
  EXPECT_FLOAT_EQ(FRIC_SQRT_EXCESS(2.0f, 5.0f, 1.0f), 5.67f * 2.0f * 2.0f);
  float r1 = 0.0f, r2 = 0.0f;
  FRIC_LOG_DAMPING(3.0f, 2.0f, 4.0f, 0.1f, 0.1f, r1, r2);
  const double l = std::log(2.0 / 0.2) - 1.0;
  const double e1 = 3.0 / (1.5625 * 0.5 * l * l + 1.0);
  EXPECT_NEAR(r1, e1, 1e-6);
  EXPECT_NEAR(r2, e1 * 5.0, 1e-5);
}
