// Total-load correction factors on six hand-set cells: dry, all suspended,
// all bed load, below the threshold of motion, a small Manning coefficient
// and still water, for the exponential and the Rouse profile.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>

#include "sediment/profile_tables.h"
#include "sediment/sediment_step.h"
#include "sediment_state_fixture.h"

using namespace SED_DATA;
using qel::test::kGred;

namespace {

struct CellState {
  int wet;
  float uv, rsk, taub, mann;
};

// Cells 1..6 of a 3 x 2 grid.
const CellState kCells[] = {
    {0, 0.5f, 0.6f, 1.0f, 0.02f},    // dry
    {1, 0.5f, 1.0f, 1.0f, 0.02f},    // all suspended
    {1, 0.5f, 0.0f, 1.0f, 0.02f},    // all bed load
    {1, 0.5f, 0.01f, 0.05f, 0.02f},  // grain stress below the threshold
    {1, 0.8f, 0.5f, 2.0f, 0.005f},   // Manning below the grain coefficient: tau' = taub
    {1, 0.0f, 0.4f, 1.0f, 0.02f},    // still water
};

class TotalLoad : public qel::test::SedimentStateTest {
 protected:
  void SetUp() override {
    SedimentStateTest::SetUp();
    grid(3, 2);
    classes({0.2e-3f, 0.5e-3f});
    for (int i = 1; i <= 6; ++i) {
      const CellState& c = kCells[i - 1];
      FLOW_DATA::iwet(i) = c.wet;
      FLOW_DATA::uv(i) = c.uv;
      FLOW_DATA::h(i) = 2.0f;
      FRIC_DATA::taub(i) = c.taub;
      FRIC_DATA::mann(i) = c.mann;
      FRIC_DATA::ustar(i) = std::sqrt(c.taub / float(qel::test::kRhoWater) + 1.0e-15f);
      FRIC_DATA::uelwc(i) = 1.2f * c.uv;
      FRIC_DATA::cfrict(i) = 0.003f;
      d50(i) = 0.3e-3f;
      for (int k = 1; k <= 2; ++k) {
        rsk(i, k) = c.rsk;
        sed_mix(i, k) = 0.004f;
        bsk(i, k) = -5.0f;  // sentinel: a dry cell keeps it
        btk(i, k) = -5.0f;
      }
    }
  }

  // Relative roughness and grain stress of cell i, in double.
  static double roughness(int i) {
    const CellState& c = kCells[i - 1];
    const double cd = std::max(1.2 * c.uv * 0.003 / std::max(double(c.uv), 1e-6), 1e-5);
    return std::min(std::exp(-1.0 - 0.4 / std::sqrt(cd)), 0.01);
  }
  static double grain_stress(int i) {
    const CellState& c = kCells[i - 1];
    const double s = std::min(0.05 * std::pow(0.3e-3, 1.0 / 6.0) / c.mann, 1.0);
    return std::pow(s, 1.5) * c.taub;
  }
  static double bedload_speed(int i, int k) {
    return 1.64 * std::sqrt(kGred * diam(k) * std::max(grain_stress(i) / taucr(k) - 1.0, 1e-15));
  }
  static double clip(double x) { return std::min(std::max(x, 0.1), 1.0); }
};

TEST_F(TotalLoad, ExponentialProfile) {
  conc_profile = 1;
  BUILD_PROFILE_TABLES();
  BTKLOGEXP();
  for (int k = 1; k <= 2; ++k) {
    EXPECT_EQ(btk(1, k), 1.0f);
    EXPECT_EQ(bsk(1, k), -5.0f);
  }
  for (int i = 2; i <= 6; ++i) {
    for (int k = 1; k <= 2; ++k) {
      SCOPED_TRACE(testing::Message() << "cell " << i << " class " << k);
      const CellState& c = kCells[i - 1];
      const double pe = 2.0 * wsfall(k) / 0.004;
      const double bs = PROFILE_LOOKUP_EXP(float(roughness(i)), float(pe));
      EXPECT_NEAR(bsk(i, k), bs, 1e-4 * bs);
      const double beta = std::max(std::min(bedload_speed(i, k) / std::max(double(c.uv), 1e-6), 1.0), 0.001);
      const double expected = clip(1.0 / (c.rsk / bs + (1.0 - c.rsk) / beta));
      EXPECT_NEAR(btk(i, k), expected, 2e-4 * expected);
    }
  }
  // All suspended: the clipped profile factor; all bed load: the bed-load
  // speed ratio, at least 0.1.
  EXPECT_FLOAT_EQ(btk(2, 1), std::min(std::max(bsk(2, 1), 0.1f), 1.0f));
  EXPECT_NEAR(btk(3, 2), std::max(bedload_speed(3, 2) / 0.5, 0.1), 1e-4);
  // Below the threshold the bed load barely moves: btk at its floor.
  EXPECT_NEAR(btk(4, 1), 0.1, 1e-6);
  // Still water: the ratio min(u_b / 1e-6, 1) = 1 for the moving bed load.
  EXPECT_GT(bedload_speed(6, 1), 1e-6);
}

TEST_F(TotalLoad, RouseProfile) {
  conc_profile = 2;
  BUILD_PROFILE_TABLES();
  BTKLOGROUSE();
  for (int k = 1; k <= 2; ++k) {
    EXPECT_EQ(btk(1, k), 1.0f);
    EXPECT_EQ(bsk(1, k), -5.0f);
  }
  for (int i = 2; i <= 6; ++i) {
    for (int k = 1; k <= 2; ++k) {
      SCOPED_TRACE(testing::Message() << "cell " << i << " class " << k);
      const CellState& c = kCells[i - 1];
      const double z = wsfall(k) / (0.4 * FRIC_DATA::ustar(i));
      const double bs = PROFILE_LOOKUP_ROUSE(float(roughness(i)), float(z));
      EXPECT_NEAR(bsk(i, k), bs, 1e-4 * bs);
      const double ub = std::max(std::min(bedload_speed(i, k), double(c.uv)), 1e-20);
      const double expected = clip(1.0 / (c.rsk / bs + (1.0 - c.rsk) * c.uv / ub));
      EXPECT_NEAR(btk(i, k), expected, 2e-4 * expected);
    }
  }
  // Still water: the bed-load term vanishes, btk = bsk / rsk clipped.
  EXPECT_NEAR(btk(6, 1), clip(bsk(6, 1) / 0.4), 1e-6);
  // Bed load only, faster than the current in the bed-load ratio: 1.
  EXPECT_FLOAT_EQ(btk(3, 1), std::min(1.0f, std::max(0.1f, float(bedload_speed(3, 1) / 0.5))));
}

}  // namespace
