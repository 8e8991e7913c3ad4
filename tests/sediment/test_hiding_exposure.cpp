// Hiding and exposure factors on a 2 x 2 grid of hand-set mixing layers.
#include <gtest/gtest.h>

#include <cmath>
#include <vector>

#include <omp.h>

#include "sediment/sediment_step.h"
#include "sediment_state_fixture.h"

using namespace SED_DATA;

namespace {

class Hiding : public qel::test::SedimentStateTest {
 protected:
  // Two classes; every active cell's mixing layer all of class 2, so that
  // d_m = diam(2) and class 1 sees the ratio r = diam(1) / diam(2).
  void ratio(float r) {
    grid(2, 2);
    classes({r * 1.0e-3f, 1.0e-3f});
    for (int i = 1; i <= GRID_DATA::ncellsd; ++i) {
      pbk(i, 1, 1) = 0.0f;
      pbk(i, 2, 1) = 1.0f;
    }
  }
};

// The reference table of the mean-diameter family, after the bounds.
TEST_F(Hiding, MeanDiameterReferenceTable) {
  struct Row {
    float r, egiazaroff, ashida, hayashi;
  };
  const Row rows[] = {{0.02f, 9.26f, 0.1f, 0.1f}, {0.2f, 4.86f, 0.2f, 0.2f},  {0.4f, 2.11f, 2.11f, 0.4f},
                      {0.5f, 1.71f, 1.71f, 0.5f}, {1.0f, 1.0f, 1.0f, 1.0f},   {2.0f, 0.66f, 0.66f, 0.5625f},
                      {10.0f, 0.31f, 0.31f, 0.23f}};
  for (const Row& row : rows) {
    SCOPED_TRACE(row.r);
    ratio(row.r);
    HIDEXPEGIAZAROFF();
    EXPECT_NEAR(varsigma(1, 1), row.egiazaroff, 0.005);
    EXPECT_NEAR(varsigma(1, 2), 1.0, 1e-6);  // the class of the mixture itself
    HIDEXPASHIDAMICHIUE();
    EXPECT_NEAR(varsigma(1, 1), row.ashida, 0.005);
    HIDEXPHAYASHI();
    EXPECT_NEAR(varsigma(1, 1), row.hayashi, 0.005);
  }
  // HAYASHI at r = 2 is (log 8 / log 16)^2 = 9/16 to rounding.
  ratio(2.0f);
  HIDEXPHAYASHI();
  EXPECT_NEAR(varsigma(1, 1), 0.5625, 1e-5);
}

// The limits of the mean-diameter family: the zero logarithm at r = 1/19 and
// an empty mixing layer (d_m = 0). Ghost cells are not touched; dry cells
// are treated like wet ones.
TEST_F(Hiding, MeanDiameterLimits) {
  ratio(1.0f / 19.0f);
  FLOW_DATA::iwet(2) = 0;
  for (int i = GRID_DATA::ncells + 1; i <= GRID_DATA::ncellsd; ++i) varsigma(i, 1) = -7.0f;
  HIDEXPEGIAZAROFF();
  for (int i = 1; i <= GRID_DATA::ncells; ++i) EXPECT_FLOAT_EQ(varsigma(i, 1), 10.0f);
  for (int i = GRID_DATA::ncells + 1; i <= GRID_DATA::ncellsd; ++i) EXPECT_EQ(varsigma(i, 1), -7.0f);

  ratio(0.5f);
  pbk(3, 2, 1) = 0.0f;
  for (auto routine : {HIDEXPEGIAZAROFF, HIDEXPASHIDAMICHIUE, HIDEXPHAYASHI}) {
    routine();
    EXPECT_FLOAT_EQ(varsigma(3, 1), 0.1f);
    EXPECT_FLOAT_EQ(varsigma(3, 2), 0.1f);
  }
}

// PARKER: (d50 / d_k)^m from the cell's median, bounded, also for a single
// class; m = 0 gives exactly 1.
TEST_F(Hiding, ParkerFromTheCellMedian) {
  grid(2, 2);
  classes({0.2e-3f, 1.0e-3f});
  hidexp_coef = 0.7f;
  const float medians[] = {0.2e-3f, 0.5e-3f, 2.0e-3f, 50.0e-3f};
  for (int i = 1; i <= 4; ++i) d50(i) = medians[i - 1];
  HIDEXPPARKER();
  for (int i = 1; i <= 4; ++i) {
    for (int k = 1; k <= 2; ++k) {
      const double expected = std::min(std::max(std::pow(double(medians[i - 1]) / diam(k), 0.7), 0.1), 10.0);
      EXPECT_NEAR(varsigma(i, k), expected, 1e-5 * expected) << i << " " << k;
    }
  }
  EXPECT_FLOAT_EQ(varsigma(4, 1), 10.0f);  // (250)^0.7 bounded

  hidexp_coef = 0.0f;
  HIDEXPPARKER();
  for (int i = 1; i <= 4; ++i) EXPECT_EQ(varsigma(i, 1), 1.0f);

  classes({0.3e-3f});
  hidexp_coef = 1.0f;
  for (int i = 1; i <= 4; ++i) d50(i) = medians[i - 1];
  HIDEXPPARKER();
  EXPECT_NEAR(varsigma(2, 1), 0.5 / 0.3, 1e-6);
}

// WU against the probabilities of being hidden and exposed, computed in
// double; no bounds; an empty mixing layer gives 1; m = 0 gives 1; one size
// class gives 1.
TEST_F(Hiding, WuRatioOfProbabilities) {
  grid(2, 2);
  classes({0.1e-3f, 0.4e-3f, 3.0e-3f});
  hidexp_coef = 6.0f;
  const float p[4][3] = {{0.2f, 0.3f, 0.5f}, {0.9f, 0.05f, 0.05f}, {0.0f, 0.0f, 1.0f}, {0.0f, 0.0f, 0.0f}};
  for (int i = 1; i <= 4; ++i)
    for (int k = 1; k <= 3; ++k) pbk(i, k, 1) = p[i - 1][k - 1];
  HIDEXPWU();
  for (int i = 1; i <= 3; ++i) {
    for (int k = 1; k <= 3; ++k) {
      double hidden = 0.0, exposed = 0.0;
      for (int j = 1; j <= 3; ++j) {
        hidden += p[i - 1][j - 1] * double(diam(j)) / (double(diam(k)) + diam(j));
        exposed += p[i - 1][j - 1] * double(diam(k)) / (double(diam(k)) + diam(j));
      }
      const double expected = std::pow(hidden / exposed, 6.0);
      EXPECT_NEAR(varsigma(i, k), expected, 2e-5 * expected) << i << " " << k;
    }
  }
  EXPECT_GT(varsigma(3, 1), 10.0f);  // unbounded: the fine class among coarse grains
  EXPECT_LT(varsigma(1, 3), 1.0f);
  for (int k = 1; k <= 3; ++k) EXPECT_EQ(varsigma(4, k), 1.0f);

  hidexp_coef = 0.0f;
  HIDEXPWU();
  for (int k = 1; k <= 3; ++k) EXPECT_EQ(varsigma(1, k), 1.0f);

  classes({0.3e-3f});
  hidexp_coef = 0.6f;
  HIDEXPWU();
  EXPECT_FLOAT_EQ(varsigma(1, 1), 1.0f);
}

// The factors do not depend on the thread count.
TEST_F(Hiding, SameOnOneAndFourThreads) {
  grid(7, 5);
  classes({0.1e-3f, 0.2e-3f, 0.4e-3f, 0.8e-3f});
  hidexp_coef = 0.6f;
  for (int i = 1; i <= GRID_DATA::ncells; ++i) {
    float sum = 0.0f;
    for (int k = 1; k <= 4; ++k) sum += pbk(i, k, 1) = 1.0f + float((i * 7 + k * 3) % 5);
    for (int k = 1; k <= 4; ++k) pbk(i, k, 1) /= sum;
    d50(i) = 0.1e-3f * float(1 + i % 6);
  }
  const int saved = omp_get_max_threads();
  for (auto routine : {HIDEXPEGIAZAROFF, HIDEXPPARKER, HIDEXPWU, HIDEXPASHIDAMICHIUE, HIDEXPHAYASHI}) {
    omp_set_num_threads(1);
    routine();
    const std::vector<float> one(&varsigma(1, 1), &varsigma(1, 1) + varsigma.size());
    omp_set_num_threads(4);
    routine();
    const std::vector<float> four(&varsigma(1, 1), &varsigma(1, 1) + varsigma.size());
    EXPECT_EQ(one, four);
  }
  omp_set_num_threads(saved);
}

// The formulation code chooses the routine; NONE and unknown codes leave the
// factors alone.
TEST_F(Hiding, FormulationCodeChoosesTheRoutine) {
  ratio(0.4f);
  hidexp_coef = 1.0f;
  d50.fill(0.8e-3f);
  const float expected[] = {-1.0f, 2.11f, 2.0f, -2.0f, 2.11f, 0.4f};  // by code 0..5; WU below
  for (int code = 0; code <= 6; ++code) {
    SCOPED_TRACE(code);
    varsigma.fill(-1.0f);
    hidexp_form = code;
    HIDING_EXPOSURE();
    if (code == 0 || code == 6) {
      EXPECT_EQ(varsigma(1, 1), -1.0f);
    } else if (code == 3) {
      EXPECT_EQ(varsigma(1, 2), 1.0f);  // WU: the class of the whole layer
    } else {
      EXPECT_NEAR(varsigma(1, 1), expected[code], 0.005);
    }
  }
}

}  // namespace
