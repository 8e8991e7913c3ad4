// Mixing-layer thickness in its three forms, and the gradation of a stack
// of five layers of two classes: kept, merged, split, dry.
#include <gtest/gtest.h>

#include <cmath>

#include "sediment/bed_evolution.h"
#include "sediment_state_fixture.h"

using namespace SED_DATA;
using qel::test::kGred;

namespace {

class MixingLayer : public qel::test::SedimentStateTest {
 protected:
  void SetUp() override {
    SedimentStateTest::SetUp();
    grid(3, 3);
    classes({0.1e-3f, 0.4e-3f});
    nlay = 5;
    db.allocate(GRID_DATA::ncellsd, nlay);
    db1.allocate(GRID_DATA::ncellsd, nlay);
    pbk.allocate(GRID_DATA::ncellsd, nsed, nlay);
    pbkstar.allocate(GRID_DATA::ncellsd, nsed);
    lay_thick_min = 0.01f;
    lay_thick_max = 0.5f;
    lay_thick_ref = 0.025f;
    // Layer l (2..5) of thickness 0.1 l - 0.1 and fractions (0.1 l, 1 - 0.1 l);
    // the mixing layer 2 cm of (0.5, 0.5); the exchange (0.7, 0.3).
    for (int i = 1; i <= GRID_DATA::ncellsd; ++i) {
      db(i, 1) = db1(i, 1) = 0.02f;
      for (int l = 2; l <= nlay; ++l) db1(i, l) = db(i, l) = 0.1f * float(l) - 0.1f;
      for (int l = 1; l <= nlay; ++l) {
        pbk(i, 1, l) = l == 1 ? 0.5f : 0.1f * float(l);
        pbk(i, 2, l) = 1.0f - pbk(i, 1, l);
      }
      pbk1(i, 1) = pbk1(i, 2) = 0.5f;
      pbkstar(i, 1) = 0.7f;
      pbkstar(i, 2) = 0.3f;
      dzb(i) = 0.0f;
    }
  }
  static void expect_layer(int i, int l, double thick, double p1) {
    SCOPED_TRACE(testing::Message() << "cell " << i << " layer " << l);
    EXPECT_NEAR(db(i, l), thick, 1e-6);
    EXPECT_NEAR(pbk(i, 1, l), p1, 1e-5);
    EXPECT_NEAR(pbk(i, 2, l), 1.0 - p1, 1e-5);
  }
};

TEST_F(MixingLayer, ThreeForms) {
  const float medians[] = {0.2e-3f, 0.1e-3f, 0.03f, 0.0f};
  for (int i = 1; i <= 4; ++i) d50(i) = medians[i - 1];
  FLOW_DATA::iwet(2) = 0;  // wet and dry alike
  // Constant form: mixlay_thick unless two grains are thicker, at most the maximum.
  mixlay_const = true;
  mixlay_thick = 0.05f;
  MIXING_LAYER();
  EXPECT_FLOAT_EQ(db(1, 1), 0.05f);
  EXPECT_FLOAT_EQ(db(3, 1), 0.06f);
  mixlay_thick = 0.7f;
  MIXING_LAYER();
  EXPECT_FLOAT_EQ(db(1, 1), 0.5f);
  // Without waves: half the bed-form height, at least lay_thick_min.
  mixlay_const = false;
  MIXING_LAYER();
  EXPECT_FLOAT_EQ(db(1, 1), 71.42857f * 0.2e-3f);
  EXPECT_FLOAT_EQ(db(2, 1), 0.01f);
  EXPECT_FLOAT_EQ(db(3, 1), 0.5f);
  EXPECT_FLOAT_EQ(db(4, 1), 0.01f);
}

// Under waves (modes 3, 4 and the constant waves of mode 5): half the larger
// of the wave ripples and the bed forms.
TEST_F(MixingLayer, WaveRipples) {
  gred = float(kGred);
  for (int mode : {4, 5}) {
    SCOPED_TRACE(mode);
    STEER_DATA::run_mode = mode;
    const double d = 0.2e-3;
    const double psi[] = {5.0, 100.0, 300.0, 0.0};
    for (int i = 1; i <= 4; ++i) {
      d50(i) = float(d);
      WAVE_FIELD_DATA::Worb(i) = float(std::sqrt(psi[i - 1] * kGred * d));
      WAVE_FIELD_DATA::Wper(i) = 10.0f;
    }
    MIXING_LAYER();
    for (int i = 1; i <= 4; ++i) {
      const double a = WAVE_FIELD_DATA::Worb(i) * 10.0 / (2.0 * M_PI);
      const double eta = psi[i - 1] <= 10.0 ? 0.22 * a : psi[i - 1] < 250.0 ? 2.8e-13 * std::pow(250.0 - psi[i - 1], 5) * a : 0.0;
      const double expected = std::min(std::max({0.5 * std::max(eta, 142.85715 * d), 2.0 * d, 0.01}), 0.5);
      EXPECT_NEAR(db(i, 1), expected, 1e-4 * expected) << i;
    }
    EXPECT_GT(db(1, 1), 0.02f);                          // ripples above the bed forms
    EXPECT_FLOAT_EQ(db(3, 1), 71.42857f * 0.2e-3f);      // no ripples in sheet flow
    EXPECT_FLOAT_EQ(db(4, 1), 71.42857f * 0.2e-3f);      // no orbital motion
  }
}

// Layer 2 within its bounds keeps the exchange; a mixing layer that took
// 1 cm from layer 2 leaves 9 cm with the exchange composition removed.
TEST_F(MixingLayer, LayerTwoKeepsTheExchange) {
  dzb(1) = -0.01f;  // e = 0.01
  dzb(2) = 0.0f;    // e = 0: nothing changes
  db1(3, 2) = db(3, 2) = 0.01f;  // t2' exactly the minimum
  db1(4, 2) = db(4, 2) = 0.5f;   // t2' exactly the maximum
  BEDGRAD();
  expect_layer(1, 2, 0.09, (0.2 * 0.1 - 0.7 * 0.01) / 0.09);
  // The class volumes of layer 2 change by the exchange only.
  EXPECT_NEAR(db(1, 2) * pbk(1, 1, 2), 0.2 * 0.1 - 0.7 * 0.01, 1e-7);
  for (int l = 2; l <= 5; ++l) expect_layer(2, l, 0.1 * l - 0.1, 0.1 * l);
  expect_layer(3, 2, 0.01, 0.2);
  expect_layer(4, 2, 0.5, 0.2);
  for (int l = 3; l <= 5; ++l) expect_layer(1, l, 0.1 * l - 0.1, 0.1 * l);
}

// Layer 2 too thin: layers (2+3, 4, 5, 5); with more taken than layer 2
// held, its remainder counts as 0, never below.
TEST_F(MixingLayer, ThinLayerTwoMerges) {
  db1(1, 2) = 0.015f;
  dzb(1) = -0.01f;  // t2' = 0.005
  db1(2, 2) = 0.015f;
  dzb(2) = -0.03f;  // t2' = -0.015
  BEDGRAD();
  expect_layer(1, 2, 0.205, (0.3 * 0.2 + 0.2 * 0.005) / 0.205);
  expect_layer(1, 3, 0.3, 0.4);
  expect_layer(1, 4, 0.4, 0.5);
  expect_layer(1, 5, 0.4, 0.5);
  expect_layer(2, 2, 0.2, 0.3);
  for (int l = 2; l <= 5; ++l) {
    EXPECT_GE(db(2, l), 0.0f);
    for (int k = 1; k <= 2; ++k) {
      EXPECT_GE(pbk(2, k, l), 0.0f);
      EXPECT_LE(pbk(2, k, l), 1.0f);
    }
  }
}

// Layer 2 too thick: the bottom layers merge, the substrate moves down, and
// layer 2 splits into halves, or into the received material and the former
// layer 2 when that is thicker than lay_thick_ref. The column keeps its
// thickness.
TEST_F(MixingLayer, ThickLayerTwoSplits) {
  db1(1, 2) = 0.4f;
  dzb(1) = 0.2f;     // e = -0.2: its own layer
  db1(2, 2) = 0.49f;
  dzb(2) = 0.02f;    // e = -0.02: halves
  db1(3, 2) = 0.49f;
  dzb(3) = 0.025f;   // e = -lay_thick_ref: halves
  BEDGRAD();
  expect_layer(1, 2, 0.2, 0.5);
  expect_layer(1, 3, 0.4, 0.2);
  expect_layer(1, 4, 0.2, 0.3);
  expect_layer(1, 5, 0.7, (0.4 * 0.3 + 0.5 * 0.4) / 0.7);
  const double h = 0.5 * 0.51;
  expect_layer(2, 2, h, (0.2 * (h - 0.02) + 0.5 * 0.02) / h);
  expect_layer(2, 3, h, 0.2);
  expect_layer(2, 4, 0.2, 0.3);
  expect_layer(3, 2, 0.5 * 0.515, (0.2 * (0.5 * 0.515 - 0.025) + 0.5 * 0.025) / (0.5 * 0.515));
  double column = 0.0;
  for (int l = 2; l <= 5; ++l) column += db(2, l);
  EXPECT_NEAR(column, 0.49 + 0.02 + 0.2 + 0.3 + 0.4, 1e-6);
}

// A dry cell gets every thickness of the start of the step back, the mixing
// layer too; fractions stay.
TEST_F(MixingLayer, DryCellResetsThicknesses) {
  FLOW_DATA::iwet(5) = 0;
  db(5, 1) = 0.04f;
  db(5, 3) = 0.9f;
  dzb(5) = 0.3f;
  BEDGRAD();
  for (int l = 1; l <= 5; ++l) EXPECT_EQ(db(5, l), db1(5, l));
  EXPECT_EQ(pbk(5, 1, 2), 0.2f);
}

}  // namespace
