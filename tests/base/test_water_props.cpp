// Water properties against published values, the salinity of a prescribed
// density found by the secant root finder, the Coriolis parameter and the
// streamline curvature of simple flows.
#include <gtest/gtest.h>

#include <cmath>

#include "GRID_DATA.h"
#include "base/math_lib.h"
#include "base/water_props.h"

TEST(WaterDensity, Eos80PublishedCheckValues) {
  // UNESCO (1981) check values at one atmosphere.
  struct Case { float t, s, rho, tol; };
  const Case cases[] = {
      {0.0f, 0.0f, 999.842594f, 1e-4f},
      {5.0f, 0.0f, 999.96675f, 2e-4f},
      {5.0f, 35.0f, 1027.67547f, 2e-4f},
      {25.0f, 35.0f, 1023.34306f, 2e-4f},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(testing::Message() << "T=" << c.t << " S=" << c.s);
    EXPECT_NEAR(WATER_DENSITY_EOS80(c.t, c.s), c.rho, c.tol);
    EXPECT_EQ(WATER_DENSITY_EOS80_FN(c.t, c.s), WATER_DENSITY_EOS80(c.t, c.s));  // both forms agree exactly
  }
}

TEST(WaterDensity, EckartAndLinearForms) {
  EXPECT_NEAR(WATER_DENSITY_ECKART(0.0f, 0.0f), 1000.0f * 5890.0f / (1779.5f + 0.698f * 5890.0f), 1e-3f);
  EXPECT_NEAR(WATER_DENSITY_ECKART(0.0f, 0.0f), 999.878f, 1e-3f);
  // Eckart and EOS-80 agree to within about 1 kg/m^3 for sea water.
  EXPECT_NEAR(WATER_DENSITY_ECKART(15.0f, 35.0f), WATER_DENSITY_EOS80(15.0f, 35.0f), 1.0f);
  EXPECT_NEAR(WATER_DENSITY_LINEAR(0.0f, 35.0f), 1028.14f, 1e-3f);
  EXPECT_NEAR(WATER_DENSITY_LINEAR(10.0f, 30.0f), 1028.14f - 0.735f - 0.469f - (0.802f - 0.02f) * 5.0f, 1e-3f);
}

TEST(WaterDensity, SalinityOfAPrescribedDensityBySecant) {
  // As the flow model seeks it: start at 25 and 35 ppt, tolerances 0.001, 100 iterations.
  const float temp = 20.0f;
  const float target = WATER_DENSITY_EOS80(temp, 30.0f);
  std::array<float, 3> x = {25.0f, 35.0f, 0.0f};
  std::array<float, 2> r{};
  float tolx = 0.001f, tolr = 0.001f;
  int maxit = 100;
  SECANT_ROOT(WATER_DENSITY_EOS80_FN, target, temp, x, r, tolx, tolr, maxit);
  EXPECT_NEAR(x[2], 30.0f, 0.01f);
  EXPECT_LT(maxit, 10);
}

TEST(WaterViscosity, PublishedValues) {
  EXPECT_NEAR(WATER_KIN_VISCOSITY(20.0f), 1.0043e-6f, 1e-9f);
  EXPECT_NEAR(WATER_KIN_VISCOSITY(0.0f), 1.793e-6f, 1e-10f);
  // Fresh water at 20 C: about 1.0e-3 kg/(m s); salt raises it.
  EXPECT_NEAR(WATER_DYN_VISCOSITY(20.0f, 0.0f), 9.98358e-4f, 1e-8f);
  EXPECT_GT(WATER_DYN_VISCOSITY(20.0f, 35.0f), WATER_DYN_VISCOSITY(20.0f, 0.0f));
}

TEST(Coriolis, FPlaneAndBetaPlane) {
  EXPECT_FLOAT_EQ(CORIOLIS_PARAM(90.0f), 1.4544411e-4f);
  EXPECT_EQ(CORIOLIS_PARAM(0.0f), 0.0f);
  EXPECT_NEAR(CORIOLIS_PARAM(-30.0f), -0.5f * 1.4544411e-4f, 1e-11f);

  // Beta-plane over every cell of the grid, ghost cells included.
  const int saved = GRID_DATA::ncellsd;
  GRID_DATA::ncellsd = 3;
  qel::Array1<float> y(3), f(3);
  y(1) = 0.0f;
  y(2) = 1.0e5f;
  y(3) = -1.0e5f;
  const float f0 = CORIOLIS_BETA_PLANE(30.0f, 0.0f, y, f);
  GRID_DATA::ncellsd = saved;
  const float beta = 1.4544411e-4f * std::cos(30.0f * 0.017453292f) / 6.371e6f;
  EXPECT_NEAR(f0, 0.5f * 1.4544411e-4f, 1e-11f);
  EXPECT_EQ(f(1), f0);
  EXPECT_NEAR(f(2), f0 + beta * 1.0e5f, 1e-11f);
  EXPECT_NEAR(f(3), f0 - beta * 1.0e5f, 1e-11f);
}

TEST(StreamwiseCurvature, RigidRotationStraightFlowAndStillWater) {
  // u = -w y, v = w x: circles about the origin, curvature 1/r, sign of w.
  const float w = 0.01f;
  struct Case { float x, y, omega, kappa; };
  const Case cases[] = {{50.0f, 0.0f, w, 0.02f}, {0.0f, 20.0f, w, 0.05f}, {30.0f, 40.0f, -w, -0.02f}};
  for (const auto& c : cases) {
    SCOPED_TRACE(testing::Message() << c.x << "," << c.y);
    const float u = -c.omega * c.y, v = c.omega * c.x;
    EXPECT_NEAR(STREAMWISE_CURVATURE(u, v, u * u + v * v, 0.0f, -c.omega, c.omega, 0.0f), c.kappa,
                1e-5f * std::fabs(c.kappa));
  }
  // A uniform stream has straight streamlines; still water has none.
  EXPECT_EQ(STREAMWISE_CURVATURE(1.0f, 0.5f, 1.25f, 0.0f, 0.0f, 0.0f, 0.0f), 0.0f);
  EXPECT_EQ(STREAMWISE_CURVATURE(0.0f, 0.0f, 0.0f, 0.3f, 0.2f, 0.1f, 0.4f), 0.0f);
  // Below a squared speed of 1e-6 the denominator is held at 1e-9.
  EXPECT_NEAR(STREAMWISE_CURVATURE(1e-4f, 0.0f, 1e-8f, 0.0f, 0.0f, 1.0f, 0.0f), 1e-8f / 1e-9f, 1e-3f);
}
