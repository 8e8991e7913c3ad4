// Tests of the wave forcing of the flow: stress differences, the limiter
// next to dry land, the internal roller and the combination of two passes.
#include <gtest/gtest.h>

#include <cmath>

#include "WAVE_MODEL_DATA.h"
#include "wave/march/stress_force.h"
#include "wave/wave_fixture.h"
#include "wave/wave_storage.h"

namespace W = WAVE_MODEL_DATA;
using qel::test::WaveScope;

namespace {

// An unturned ni x nj march grid of dx by dy cells, 5 m deep, no stresses.
void grid(int ni, int nj, float dx, float dy) {
  W::ni = ni;
  W::nj = nj;
  qel::wave::allocate_grid_storage();
  W::imod = 0;
  for (int i = 0; i <= ni + 1; ++i) W::dxc(i) = dx;
  for (int j = 0; j <= nj + 1; ++j) W::dyr(j) = dy;
  W::dep.fill(5.0f);
  W::ipass = 0;
  W::ibk = 1;
  W::iroll = 0;
}

// Stresses linear or quadratic in the cell-centre coordinates.
template <class F>
void stresses(F f) {
  for (int j = 1; j <= W::nrow; ++j)
    for (int i = 1; i <= W::ncol; ++i) {
      const float x = (i - 0.5f) * W::dxc(1), y = (j - 0.5f) * W::dyr(1);
      f(x, y, W::sxx(i, j), W::sxy(i, j), W::syy(i, j));
    }
}

}  // namespace

TEST(StressForce, ForcingIsMinusTheDivergenceOfTheStresses) {
  WaveScope scope;
  grid(6, 5, 10.0f, 4.0f);
  // Fx = -(dSxx/dx + dSxy/dy), Fy = -(dSxy/dx + dSyy/dy), exact for linear fields
  // on every cell: one-sided differences at the first and last column, rows 1
  // and nrow copied from their inner neighbours.
  const float a = 0.3f, b = -0.2f, c = 0.05f, e = 0.7f;
  stresses([&](float x, float y, float& sxx, float& sxy, float& syy) {
    sxx = a * x;
    sxy = c * x + e * y;
    syy = b * y;
  });
  WAVE_STRESS_FORCE();
  for (int j = 1; j <= 5; ++j)
    for (int i = 1; i <= 6; ++i) {
      EXPECT_NEAR(W::rsfx(i, j), -(a + e), 1e-5f) << i << " " << j;
      EXPECT_NEAR(W::rsfy(i, j), -(c + b), 1e-5f) << i << " " << j;
    }
}

TEST(StressForce, DryLandLimitsTheForcing) {
  // A strong uniform push along x (|F| = 1); cell (3, 3) with dry cells about it.
  struct Case {
    const char* what;
    std::vector<std::pair<int, int>> dry;
    float magnitude;  // expected |F| at (3, 3), as a share of 0.0005 * the cell diagonal
  };
  const std::vector<Case> cases = {
      {"no dry neighbour", {}, -1.0f},
      {"one dry side", {{4, 3}}, 1.0f},
      {"two dry sides", {{4, 3}, {3, 2}}, 0.5f},
      {"dry corner only", {{4, 4}}, 1.0f},
      {"two dry corners", {{4, 4}, {2, 2}}, 0.5f},
      {"a dry side outweighs the corners", {{2, 3}, {4, 4}, {2, 2}}, 1.0f},
  };
  for (const auto& k : cases) {
    WaveScope scope;
    grid(5, 5, 10.0f, 6.0f);
    stresses([](float x, float, float& sxx, float&, float&) { sxx = -x; });
    for (auto [i, j] : k.dry) W::dep(i, j) = 0.0f;
    WAVE_STRESS_FORCE();
    const float diag = std::sqrt(10.0f * 10.0f + 6.0f * 6.0f);
    const float f = std::hypot(W::rsfx(3, 3), W::rsfy(3, 3));
    if (k.magnitude < 0.0f) {
      EXPECT_NEAR(f, 1.0f, 1e-5f) << k.what;
    } else {
      EXPECT_NEAR(f, k.magnitude * 0.0005f * diag, 1e-7f) << k.what;
      EXPECT_GT(W::rsfx(3, 3), 0.0f) << k.what;  // the direction is kept
    }
    for (auto [i, j] : k.dry) {
      EXPECT_EQ(W::rsfx(i, j), 0.0f) << k.what;  // a dry cell has no forcing
      EXPECT_EQ(W::rsfy(i, j), 0.0f) << k.what;
    }
  }
}

TEST(StressForce, ShallowCellHasNoForcingAndTheGridEdgeIsNoDryNeighbour) {
  WaveScope scope;
  grid(5, 4, 10.0f, 10.0f);
  stresses([](float x, float, float& sxx, float&, float&) { sxx = -x; });
  W::dep(2, 2) = 0.009f;  // wet (> 0) but below the 0.01 m of a forcing
  WAVE_STRESS_FORCE();
  EXPECT_EQ(W::rsfx(2, 2), 0.0f);
  // Its neighbours count it as wet: no limit.
  EXPECT_NEAR(W::rsfx(3, 2), 1.0f, 1e-5f);
  // Corner cells of the grid stand in for their missing neighbours.
  EXPECT_NEAR(W::rsfx(1, 1), 1.0f, 1e-5f);
  EXPECT_NEAR(W::rsfx(5, 4), 1.0f, 1e-5f);
}

TEST(StressForce, SecondPassAddsTheFirstPassTurnedBy180Degrees) {
  WaveScope scope;
  grid(6, 4, 10.0f, 10.0f);
  // Pass 1: Sxx = a x^2 gives Fx = -2 a x (second-order differences are exact).
  const float a = 0.01f, b = 0.3f;
  W::ipass = 1;
  stresses([&](float x, float, float& sxx, float& sxy, float& syy) {
    sxx = a * x * x;
    sxy = syy = 0.0f;
  });
  WAVE_STRESS_FORCE();
  auto xc = [](int i) { return (i - 0.5f) * 10.0f; };
  for (int j = 1; j <= 4; ++j)
    for (int i = 1; i <= 6; ++i) {
      // Left in the frame of pass 2: the cell (7 - i, 5 - j), the vector reversed.
      EXPECT_NEAR(W::rsfx(i, j), 2.0f * a * xc(7 - i), 1e-4f) << i << " " << j;
      EXPECT_NEAR(W::rsfy(i, j), 0.0f, 1e-5f);
    }
  // Pass 2: Syy = b y gives Fy = -b, added to what pass 1 left.
  W::ipass = 2;
  stresses([&](float, float y, float& sxx, float& sxy, float& syy) {
    sxx = sxy = 0.0f;
    syy = b * y;
  });
  WAVE_STRESS_FORCE();
  for (int j = 1; j <= 4; ++j)
    for (int i = 1; i <= 6; ++i) {
      EXPECT_NEAR(W::rsfx(i, j), 2.0f * a * xc(7 - i), 1e-4f) << i << " " << j;
      EXPECT_NEAR(W::rsfy(i, j), -b, 1e-5f) << i << " " << j;
    }
}

TEST(StressForce, RollerTakesItsMomentumFromTheStresses) {
  // Waves straight on (direction 0), 4 m deep, breaking dissipation D in every
  // cell: the roller starts at 0 in column 1 and gains dx * D r / 4 / c over
  // the first step, c = sqrt(g h) its celerity.
  const float d = 0.2f, h = 4.0f;
  for (int iroll : {0, 1, 2}) {
    for (int ibk : {1, 2}) {
      WaveScope scope;
      grid(6, 5, 10.0f, 10.0f);
      W::dep.fill(h);
      W::hwave.fill(1.0f);
      W::dwave.fill(0.0f);
      W::dissw.fill(d);
      W::ibrk.fill(1);
      W::sxx.fill(3.0f);
      W::sxy.fill(0.5f);
      W::syy.fill(1.0f);
      W::ibk = ibk;
      W::iroll = iroll;
      WAVE_STRESS_FORCE();
      const float c = std::sqrt(W::grav * h);
      const float r2 = (ibk >= 2 && iroll != 0) ? 10.0f * 0.25f * iroll * d / c : 0.0f;
      for (int j = 1; j <= 5; ++j) {
        EXPECT_FLOAT_EQ(W::sxx(1, j), 3.0f);  // no roller in the first column
        EXPECT_NEAR(W::sxx(2, j), 3.0f - r2, 1e-6f) << iroll << " " << ibk;
        EXPECT_FLOAT_EQ(W::sxy(2, j), 0.5f);  // sin 2 theta = 0
        EXPECT_FLOAT_EQ(W::syy(2, j), 1.0f);
        if (r2 > 0.0f) {
          // Further on the roller grows with the dissipation, less its decay.
          EXPECT_LT(W::sxx(3, j), W::sxx(2, j));
        } else {
          for (int i = 1; i <= 6; ++i) EXPECT_FLOAT_EQ(W::sxx(i, j), 3.0f);
        }
      }
    }
  }
}
