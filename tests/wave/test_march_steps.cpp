// Tests of the steps of the march: radiation stresses, energy flux, the
// structure cells, the limiters, the step length and the breaking limit.
#include <gtest/gtest.h>

#include <cmath>

#include "WAVE_MODEL_DATA.h"
#include "base/platform.h"
#include "coupling/breaking_formulas.h"
#include "wave/march/march_steps.h"
#include "wave/march/wave_column.h"
#include "wave/wave_fixture.h"

namespace W = WAVE_MODEL_DATA;
using qel::test::WaveScope;

namespace {

// An ni x nj grid of depth d, one frequency of 0.1 Hz, 5 bins; energy e in
// the bin along x (theta = 0) of every row, wave number k.
void state(const WaveScope& scope, int ni, int nj, float d, float e, float k) {
  qel::test::spectral_state(scope, ni, nj, 10.0f, [d](int, int) { return d; }, {0.1f}, 5);
  qel::wave::shape_march_planes(ni, nj);
  W::ncol = ni;
  W::nrow = nj;
  W::nfreq = 1;
  W::ith1 = 1;
  W::ith2 = 5;
  W::dtheta = W::pi / 6.0f;
  for (int m = 1; m <= 5; ++m) {
    W::theta(m) = m * W::dtheta - W::pi_half;
    W::cth(m) = std::cos(W::theta(m));
    W::sth(m) = std::sin(W::theta(m));
  }
  for (int i = 1; i <= ni; ++i) W::dxc(i) = 10.0f;
  for (int j = 1; j <= nj; ++j) {
    W::dyr(j) = 10.0f;
    for (int i = 1; i <= ni; ++i) W::dep(i, j) = d;
    for (int m = 1; m <= 5; ++m) {
      W::ecol(j, 1, m) = m == 3 ? e : 0.0f;
      W::wkn(j, 1, m) = k;
    }
    W::etot(j) = e;
  }
}

}  // namespace

TEST(MarchSteps, RadiationStressOfWavesAlongX) {
  WaveScope scope;
  state(scope, 4, 3, 5.0f, 0.02f, 0.1f);
  COLUMN_RSTRESS(2);
  const double kd = 0.1 * 10.0, n = 0.5 * (kd / std::sinh(kd) + 1.0), g = 9.806;
  EXPECT_NEAR(W::sxx(2, 2), (2 * n - 0.5) * g * 0.02, 1e-5);
  EXPECT_NEAR(W::syy(2, 2), (n - 0.5) * g * 0.02, 1e-5);
  EXPECT_NEAR(W::sxy(2, 2), 0.0, 1e-6);
  // Edge rows copy their inner row.
  EXPECT_FLOAT_EQ(W::sxx(2, 1), W::sxx(2, 2));
  EXPECT_FLOAT_EQ(W::sxx(2, 3), W::sxx(2, 2));
  // A dry cell: nothing in the forward march, its forward value kept in the backward one.
  W::dep(3, 2) = 0.0005f;
  COLUMN_RSTRESS(3);
  EXPECT_EQ(W::sxx(3, 2), 0.0f);
  W::ibackw = 1;
  W::dep(2, 2) = 0.0005f;  // mirrored: column 2 of 4 holds column 3
  COLUMN_RSTRESS(2);
  EXPECT_EQ(W::sxx(3, 2), 0.0f);
  W::ibackw = 0;
}

TEST(MarchSteps, EnergyFluxAddsUpOverTwoPasses) {
  WaveScope scope;
  state(scope, 4, 3, 5.0f, 0.02f, 0.1f);
  W::ipass = 1;
  COLUMN_ENERGY_FLUX(2);
  const double x = 2 * 0.1 * 5.0, cg = 0.5 * 2 * M_PI * 0.1 * (x / std::sinh(x) + 1) / 0.1;
  EXPECT_NEAR(W::eflx(2, 2), 9.806 * 0.02 * cg, 1e-5);
  W::ipass = 2;
  COLUMN_ENERGY_FLUX(2);
  EXPECT_NEAR(W::eflx(2, 2), 2 * 9.806 * 0.02 * cg, 2e-5);
  EXPECT_EQ(W::eflx(2, 1), 0.0f);  // rows 1 and nrow are not written
}

TEST(MarchSteps, BreakwatersTransmitPartOfTheEnergy) {
  WaveScope scope;
  struct Case {
    int type;
    float value, depth0;
  };
  for (const Case& c : {Case{3, 1.0f, 0.0f}, Case{6, 4.0f, 4.0f}, Case{7, 4.0f, 4.0f}}) {
    state(scope, 4, 3, 3.0f, 0.04f, 0.15f);
    W::bw_cells = {{3, 2, c.value, c.type, c.depth0}};
    W::hwave(2, 2) = 0.8f;  // the incident height of the column before
    W::twave(2, 2) = 10.0f;
    W::kpk = 1;
    W::dirrow(2) = 0.0f;
    qel::wave::transmit_structures(3);
    double divisor;
    const double h = 0.8, width = 10.0;
    if (c.type == 3) {
      const double x = 0.15 * width * std::sinh(0.15 * 3.0) / std::cosh(0.15 * 2.0);
      divisor = 1 + x * x;
    } else {
      const double kt = std::max(0.01, std::min(0.99, 0.64 * std::pow(h / width, 0.31) + 0.4 * 4.0 / (h + 0.01)));
      divisor = 1 / (kt * kt);
      const double q = 4 * std::sqrt(0.04) / (h + 0.01);
      if (c.type == 6 && q > 0.9) divisor = 1.25 * q * q;
      if (c.type == 7 && q > 1.01) divisor = 1.5 * q * q;
    }
    EXPECT_NEAR(W::etot(2) / (0.04 / divisor), 1.0, 1e-5) << c.type;
    EXPECT_NEAR(W::ecol(2, 1, 3) / (0.04 / divisor), 1.0, 1e-5) << c.type;
    EXPECT_FLOAT_EQ(W::etot(1), 0.04f);  // other rows untouched
    EXPECT_EQ(W::float_flag, c.type == 3 ? 1 : 0);
    W::float_flag = 0;
  }
}

TEST(MarchSteps, DryMoundCrestFillsAtMostThirtyCellsBehind) {
  WaveScope scope;
  state(scope, 45, 3, 0.01f, 0.0f, 0.1f);
  W::mound_cells = {{5, 2, 4, 0.3f, -0.3f, 0}};  // crest 0.3 m above the water
  W::hwave(4, 2) = 1.0f;
  qel::wave::mound_cells_ahead(4);
  // 0.89 H + (eta + depth over the crest) = 0.59 m over the crest.
  EXPECT_NEAR(W::dep(5, 2), 0.59f, 1e-6f);
  for (int k = 6; k <= 35; ++k) EXPECT_NEAR(W::dep(k, 2), 0.38f, 1e-6f) << k;
  EXPECT_FLOAT_EQ(W::dep(36, 2), 0.01f);
  EXPECT_FLOAT_EQ(W::depn(5, 2), 0.5f * (0.59f + 0.01f));  // the corners before the cells behind are filled
}

TEST(MarchSteps, GrowthLimiters) {
  WaveScope scope;
  // Column to column without wind: a height above 1.15 times the previous is held to sqrt(1.32) of it.
  state(scope, 4, 3, 5.0f, 0.09f, 0.1f);
  W::wspd = 0.0f;
  for (int j = 1; j <= 3; ++j) W::hwave(1, j) = 1.0f;
  qel::wave::column_growth_limiter(2, 1);
  EXPECT_NEAR(W::etot(2), 1.32 / 16.0, 1e-6);
  EXPECT_NEAR(W::ecol(2, 1, 3), 0.09 * 1.32 / std::pow(4 * std::sqrt(0.09) / 1.0, 2), 1e-6);
  // Not when the column was reached in a step of several columns.
  state(scope, 4, 3, 5.0f, 0.09f, 0.1f);
  for (int j = 1; j <= 3; ++j) W::hwave(1, j) = 1.0f;
  qel::wave::column_growth_limiter(2, 3);
  EXPECT_FLOAT_EQ(W::etot(2), 0.09f);
  // Across the rows in pass 2 with wind: a row may not exceed g times the row below it.
  state(scope, 4, 3, 5.0f, 0.05f, 0.1f);
  W::ipass = 2;
  W::wspd = 5.0f;
  W::wdir = 0.0f;
  W::etot(2) = 0.2f;
  for (int j = 1; j <= 3; ++j) W::pdirrow(j) = 0.5f;
  qel::wave::lateral_growth_limiter(2);
  EXPECT_NEAR(W::etot(2), 1.02f * 0.05f, 1e-7);
  EXPECT_FLOAT_EQ(W::etot(3), 0.05f);  // no more than 1.02 times the row below now
}

TEST(MarchSteps, StepLengthRules) {
  WaveScope scope;
  state(scope, 60, 4, 30.0f, 0.01f, 0.01f);
  for (int i = 1; i <= 60; ++i) W::dxc(i) = 20.0f;
  W::istr1 = 9999;
  W::noskip = 0;
  struct Case {
    float wspd;
    int i;
    int step;
  };
  for (const Case& c : {Case{0.0f, 1, 12},    // deep and calm: up to 250 m (12 columns of 20 m)
                        Case{5.0f, 1, 10},    // with wind at most 10
                        Case{12.0f, 5, 1},    // a strong wind near the boundary: one at a time
                        Case{12.0f, 25, 3},   // further out: at most 3
                        Case{0.0f, 55, 5}}) { // never past the last column
    W::wspd = c.wspd;
    for (int i = 1; i <= 60; ++i) W::dmincol(i) = 30.0f;
    EXPECT_EQ(qel::wave::next_step(c.i), c.step) << c.wspd << " " << c.i;
  }
  W::wspd = 0.0f;
  W::dep(20, 2) = 20.0f;  // a column of 20 m ends the deep run
  EXPECT_EQ(qel::wave::next_step(1), 12);
  EXPECT_EQ(qel::wave::next_step(10), 9);
  W::dep(20, 2) = 30.0f;
  // A jump sees no current: a current of 0.01 m/s or more in an inner row of
  // a column ends the deep run there as shallow water does, and one in the
  // column the step starts from, or the next, allows no jump at all.
  struct Current {
    int i, j;
    float u, v;
    int step;  // of the step after column 10
  };
  for (const Current& c : {Current{20, 3, 0.01f, 0.0f, 9}, Current{20, 2, 0.0f, -0.01f, 9},
                           Current{20, 2, 0.006f, 0.009f, 9},     // 0.011 m/s across x and y
                           Current{20, 3, 0.009f, 0.0f, 12},      // below 0.01 m/s: water at rest
                           Current{20, 1, 1.0f, 0.0f, 12},        // the edge rows do not count
                           Current{10, 2, -0.5f, 0.0f, 1}, Current{11, 3, 0.5f, 0.0f, 1}}) {
    W::ucur.fill(0.0f);
    W::vcur.fill(0.0f);
    W::ucur(c.i, c.j) = c.u;
    W::vcur(c.i, c.j) = c.v;
    EXPECT_EQ(qel::wave::next_step(10), c.step) << c.i << " " << c.j << " " << c.u << " " << c.v;
  }
  // A current the same in every column of the jump changes neither the wave
  // numbers nor the intrinsic frequencies along it: a uniform current jumps
  // as water at rest does. A column whose current differs from that of the
  // start column, row by row, by 0.01 m/s or more (the size of the (u, v)
  // difference) ends the jump there; a slow ramp jumps a few columns.
  struct OnCurrent {
    float u, v;          // of every column
    int i, j;            // one cell that differs
    float du, dv;        // by this much
    float ramp;          // a current along x growing by this much a column
    int step;
  };
  for (const OnCurrent& c : {OnCurrent{-0.5f, 0.0f, 0, 0, 0.0f, 0.0f, 0.0f, 12},  // uniform against the waves
                             OnCurrent{0.0f, 0.5f, 0, 0, 0.0f, 0.0f, 0.0f, 12},   // uniform across them
                             OnCurrent{-0.5f, 0.0f, 20, 3, 0.0f, 0.01f, 0.0f, 9},
                             OnCurrent{-0.5f, 0.0f, 20, 3, 0.0f, 0.009f, 0.0f, 12},
                             OnCurrent{-0.5f, 0.0f, 20, 2, -0.015625f, 0.0f, 0.0f, 9},
                             OnCurrent{0.0f, 0.5f, 20, 2, 0.0f, 0.006f, 0.0f, 12},
                             OnCurrent{-0.5f, 0.0f, 11, 2, 0.0f, 0.01f, 0.0f, 1},  // no jump at all
                             OnCurrent{-0.5f, 0.0f, 20, 1, 1.0f, 0.0f, 0.0f, 12},  // the edge rows do not count
                             OnCurrent{0.009f, 0.0f, 20, 2, -0.018f, 0.0f, 0.0f, 12},  // at rest in both, as before
                             OnCurrent{0.0f, 0.0f, 0, 0, 0.0f, 0.0f, -0.003f, 3},  // 0.009 m/s over three columns
                             OnCurrent{0.0f, 0.0f, 0, 0, 0.0f, 0.0f, -0.012f, 1}}) {
    for (int i = 0; i <= 61; ++i)
      for (int j = 0; j <= 5; ++j) {
        W::ucur(i, j) = c.u + c.ramp * static_cast<float>(i);
        W::vcur(i, j) = c.v;
      }
    if (c.i > 0) {
      W::ucur(c.i, c.j) += c.du;
      W::vcur(c.i, c.j) += c.dv;
    }
    EXPECT_EQ(qel::wave::next_step(10), c.step)
        << c.u << " " << c.v << " cell " << c.i << " " << c.j << " " << c.du << " " << c.dv << " ramp " << c.ramp;
  }
  W::ucur.fill(0.0f);
  W::vcur.fill(0.0f);
  W::noskip = 1;
  EXPECT_EQ(qel::wave::next_step(1), 1);
}
