// Wu's capacity and the adaptation coefficient on hand-set cells; expected
// values computed in the test from the formulas.
#include <gtest/gtest.h>

#include <cmath>

#include "sediment/sediment_step.h"
#include "sediment_state_fixture.h"

using namespace SED_DATA;
namespace wf = WAVE_FIELD_DATA;

namespace {

constexpr double kRs = 2650.0, kRw = 1025.0;

class WuCapacity : public qel::test::SedimentStateTest {
 protected:
  void SetUp() override {
    SedimentStateTest::SetUp();
    grid(2, 2);
    classes({0.2e-3f, 0.6e-3f});
    FLOW_DATA::rho_water = float(kRw);
    rhosed = float(kRs);
    gred = float((kRs / kRw - 1.0) * 9.81);
    FLOW_DATA::mindep = 0.05f;
    bedload_fac = suspload_fac = 1.0f;
  }
  // The current-only loads of class k in cell i.
  static void current_loads(int i, int k, double& qb, double& qs) {
    const double d = diam(k);
    const double tauck = 0.2943 * (kRs - kRw) * d * varsigma(i, k);
    const double g = std::sqrt(gred * d * d * d);
    const double r = std::pow(double(d50(i)), 0.166667) / 20.0 / FRIC_DATA::mann(i);
    const double tb = std::max(0.0, std::pow(r, 1.5) * FRIC_DATA::taub(i) / tauck - 1.0);
    const double ts = std::max(0.0, FRIC_DATA::taub(i) / tauck - 1.0);
    qb = bedload_fac * 0.0053 * std::pow(tb, 2.2) * g;
    qs = suspload_fac * 2.62e-5 * std::pow(ts * FLOW_DATA::uv(i) / wsfall(k), 1.74) * g;
  }
};

// Without waves: the loads by formula, the floors of the unit discharge, dry
// cells, the threshold, the grain share not bounded, the scale factors.
TEST_F(WuCapacity, CurrentOnly) {
  // cell 1 transporting; 2 dry; 3 below every threshold; 4 still water.
  const float taub[] = {2.0f, 2.0f, 0.05f, 2.0f};
  const float speed[] = {0.8f, 0.8f, 0.8f, 0.0f};
  for (int i = 1; i <= 4; ++i) {
    FRIC_DATA::taub(i) = taub[i - 1];
    FLOW_DATA::uv(i) = speed[i - 1];
    FLOW_DATA::h(i) = 0.1f;  // below 3 mindep in cell 1
  }
  FLOW_DATA::iwet(2) = 0;
  FRIC_DATA::mann(1) = 0.005f;  // grain Manning above the total one: r > 1
  varsigma(1, 2) = 0.5f;
  suspload_fac = 0.5f;
  SEDIMENT_CAPACITY_WU();
  for (int k = 1; k <= 2; ++k) {
    double qb, qs;
    current_loads(1, k, qb, qs);
    EXPECT_GT(std::pow(double(d50(1)), 0.166667) / 20.0 / 0.005, 1.0);
    EXPECT_NEAR(CtstarP(1, k), std::min(200.0, kRs * (qb + qs) / (0.15 * 0.8 + 1e-15)), 1e-4 * CtstarP(1, k));
    EXPECT_NEAR(rsk(1, k), qs / (qb + qs), 1e-5);
    EXPECT_EQ(CtstarP(2, k), 0.0f);
    EXPECT_EQ(rsk(2, k), 0.0f);
    EXPECT_EQ(CtstarP(3, k), 0.0f);
    EXPECT_EQ(rsk(3, k), 0.0f);
    EXPECT_EQ(CtstarP(4, k), 200.0f);  // bed load with no current: divisor 1e-15
  }
  EXPECT_GT(CtstarP(1, 1), 0.0f);
}

// With waves: a zero period gives no bed load; no orbital velocity gives the
// current-only bed load with the stress rho Cf U^2 and r bounded to 1.
TEST_F(WuCapacity, WaveCurrent) {
  STEER_DATA::run_mode = 4;
  for (int i = 1; i <= 4; ++i) {
    FLOW_DATA::uv(i) = 1.2f;
    FLOW_DATA::u(i) = 1.2f;
    FLOW_DATA::h(i) = 2.0f;
    FRIC_DATA::cfrict(i) = 0.004f;
    wf::Wang(i) = 0.0f;
  }
  FRIC_DATA::mann.fill(0.005f);  // r would exceed 1
  wf::Worbrep(1) = 0.0f;
  wf::Wper(1) = 8.0f;
  wf::Worbrep(2) = 0.5f;
  wf::Wper(2) = 0.0f;
  wf::Worbrep(3) = 0.5f;
  wf::Wper(3) = 8.0f;
  SEDIMENT_CAPACITY_WU();
  for (int k = 1; k <= 2; ++k) {
    const double d = diam(k);
    const double tauck = 0.2943 * (kRs - kRw) * d;
    const double g = std::sqrt(gred * d * d * d);
    const double qb = 0.0053 * std::pow(std::max(kRw * 0.004 * 1.44 / tauck - 1.0, 0.0), 2.2) * g;
    // Suspension by the current stress alone (no waves).
    const double qs = 2.62e-5 * std::pow((kRw * 0.004 * 1.44 / tauck - 1.0) * 1.2 / wsfall(k), 1.74) * g;
    EXPECT_NEAR(CtstarP(1, k), kRs * (qb + qs) / (2.0 * 1.2), 1e-3 * CtstarP(1, k)) << k;
    EXPECT_NEAR(rsk(1, k), qs / (qb + qs), 1e-4);
    EXPECT_TRUE(std::isfinite(CtstarP(2, k)));
    EXPECT_EQ(rsk(2, k), 1.0f) << "no bed load with a zero period";
    EXPECT_GT(CtstarP(3, k), 0.0f);
    EXPECT_LT(rsk(3, k), 1.0f);
  }
}

class Adaptation : public qel::test::SedimentStateTest {
 protected:
  void SetUp() override {
    SedimentStateTest::SetUp();
    grid(2, 1);
    classes({0.2e-3f});
    wsfall(1) = 0.02f;
    FLOW_DATA::drydep = 0.05f;
    FLOW_DATA::uv.fill(1.0f);
    FLOW_DATA::h.fill(2.0f);
    for (qel::Array1<float>* a : {&lbed, &lsus, &ltot}) a->allocate(GRID_DATA::ncellsd);
    lbed.fill(adapt_len_bed);
    lsus.fill(adapt_len_sus);
    ltot.fill(adapt_len_tot);
    rs.fill(1.0f);
  }
};

// The methods of alphat with U = 1, h = 2, ws = 0.02; a dry cell gets 0.
TEST_F(Adaptation, TotalLoadMethods) {
  FLOW_DATA::iwet(2) = 0;
  dzb(1) = 0.0f;  // no change: the erosion length
  struct Case {
    int method;
    double expected;
  } cases[] = {{1, 2.0 / (0.02 * 10.0)}, {2, 2.0 / (0.02 * 2.0)}, {3, 2.0 / (0.02 * 4.0)}, {4, 2.0 / (0.02 * 10.0)}};
  ltot(1) = 4.0f;
  for (const Case& c : cases) {
    adapt_tot_method = c.method;
    alphat.fill(1.0f);
    ADAPTCOEF();
    EXPECT_NEAR(alphat(1), c.expected, 1e-5 * c.expected) << c.method;
    EXPECT_EQ(alphat(2), 0.0f) << c.method;
  }
  EXPECT_NEAR(alphat(1), 10.0, 1e-5);
  dzb(1) = 1.0e-6f;  // deposition
  ADAPTCOEF();
  EXPECT_NEAR(alphat(1), 2.0 / (0.02 * 5.0), 1e-4);
  // Ghost cells keep their set-up value.
  EXPECT_EQ(alphat(GRID_DATA::ncells + 1), 1.0f);
}

// The lengths of methods 5 and 6: the bed and suspended lengths with the
// lower limit 5 drydep, the larger of them or the weighted mean.
TEST_F(Adaptation, BedAndSuspendedLengths) {
  FLOW_DATA::h(1) = 0.4f;
  FLOW_DATA::h(2) = 3.0f;
  adapt_bed_method = 2;  // CONSTANT_TIME: h / T
  adapt_sus_method = 8;  // XBEACH: U max(0.05 h / ws, 0.2)
  FLOW_DATA::uv(1) = 0.0f;
  adapt_tot_method = 5;
  ADAPTCOEF();
  EXPECT_NEAR(lbed(1), 0.25, 1e-7);  // 0.2 raised to 5 drydep
  EXPECT_NEAR(lbed(2), 1.5, 1e-6);
  EXPECT_NEAR(lsus(1), 0.25, 1e-7);  // still water
  EXPECT_NEAR(lsus(2), 1.0 * 0.05 * 3.0 / 0.02, 1e-5);
  EXPECT_NEAR(ltot(2), 7.5, 1e-5);
  EXPECT_NEAR(alphat(2), 1.0 * 3.0 / (7.5 * 0.02), 1e-4);
  EXPECT_EQ(alphat(1), 0.0f);  // U = 0
  adapt_tot_method = 6;
  rs(2) = 0.25f;
  ADAPTCOEF();
  EXPECT_NEAR(ltot(2), 0.75 * 1.5 + 0.25 * 7.5, 1e-5);
  // Constant lengths stay as set up, without the lower limit.
  adapt_bed_method = 3;
  adapt_sus_method = 1;
  lbed.fill(0.1f);
  lsus.fill(0.1f);
  ADAPTCOEF();
  EXPECT_EQ(lbed(1), 0.1f);
  EXPECT_EQ(lsus(2), 0.1f);
}

// Several classes: the settling velocity of a cell is the clear-water
// Soulsby velocity of its d50, not a class velocity.
TEST_F(Adaptation, SeveralClassesUseTheMedianDiameter) {
  classes({0.1e-3f, 0.4e-3f});
  single_size = false;
  FLOW_DATA::uv.fill(1.0f);
  FLOW_DATA::h.fill(2.0f);
  d50.fill(0.25e-3f);
  dstar_fac = float(std::cbrt(qel::test::kGred) / std::pow(qel::test::kViscKin, 2.0 / 3.0));
  FLOW_DATA::visc_kin = float(qel::test::kViscKin);
  adapt_tot_method = 1;
  ADAPTCOEF();
  const double dstar = 0.25e-3 * dstar_fac;
  const double ws = qel::test::kViscKin / 0.25e-3 * (std::sqrt(10.36 * 10.36 + 1.049 * dstar * dstar * dstar) - 10.36);
  EXPECT_NEAR(alphat(1), 2.0 / (ws * 10.0), 1e-3 * alphat(1));
}

}  // namespace
