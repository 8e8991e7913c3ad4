// Grain formulas against their published forms evaluated in double precision
// in the test, at the branch edges of each fit.
#include <gtest/gtest.h>

#include <cmath>
#include <vector>

#include "sediment/grain_formulas.h"
#include "sediment_constants.h"

using qel::test::kGred;
using qel::test::kViscKin;
using qel::test::single_tol;

namespace {

// Checks the single-precision settling velocities, motion thresholds, slope corrections, porosity
// and size-class conversions against formulas evaluated in double precision. Most tests derive the
// dimensionless grain size from the diameter with dstar_of and pass both to the function, so the
// two must belong together. The constants object is a member of the fixture and so exists for the
// length of one test. The last test stands apart, with its own water and grain densities and
// tabulated results.
class GrainFormulas : public ::testing::Test {
  qel::test::SedimentConstantsScope constants_;
};

// Hindered settling scales the buoyancy term by (1 - c)^4.7, which is 0.61 at c = 0.1. With dstar
// = 0 or c = 1 the root is 10.36 and the difference vanishes.
double soulsby_ws(double nu, double d, double dstar, double c) {
  return nu / d * (std::sqrt(10.36 * 10.36 + 1.049 * std::pow(1.0 - c, 4.7) * dstar * dstar * dstar) - 10.36);
}

// Grain size without dimension, from the diameter in metres and the constants' viscosity.
double dstar_of(double d) { return d * std::cbrt(kGred / (kViscKin * kViscKin)); }

}  // namespace

TEST_F(GrainFormulas, SoulsbySettlingIsZeroWithoutGrainOrAtFullConcentration) {
  // The missing grain is expressed by dstar = 0 alone; d stays positive because it is a divisor.
  // Exact zero requires the root of 10.36 squared to cancel against 10.36 without a rounding
  // residue.
  EXPECT_EQ(FALL_VELOCITY_SOULSBY(1.0e-6f, 2.0e-4f, 0.0f, 0.0f), 0.0f);
  for (float dstar : {0.5f, 5.0f, 50.0f}) EXPECT_EQ(FALL_VELOCITY_SOULSBY(1.0e-6f, 2.0e-4f, dstar, 1.0f), 0.0f);
  // Clear water and hindered settling at 10 % volume concentration.
  for (double d : {6.0e-5, 2.0e-4, 1.0e-3, 5.0e-3}) {
    for (double c : {0.0, 0.1}) {
      const double ds = dstar_of(d);
      const double expected = soulsby_ws(kViscKin, d, ds, c);
      EXPECT_NEAR(FALL_VELOCITY_SOULSBY(float(kViscKin), float(d), float(ds), float(c)), expected,
                  single_tol(expected, 1e-4))
          << "d=" << d << " c=" << c;
    }
  }
}

TEST_F(GrainFormulas, VanRijnSettlingBranches) {
  const double nu = kViscKin, g = kGred;
  struct Case { double d; int branch; };  // 1 Stokes, 2 Zanke, 3 1.1 sqrt(g'd)
  // Sizes on the edges fix which side owns them: 0.1 mm still takes the Stokes form and 1 mm still
  // the Zanke form.
  const Case cases[] = {{5.0e-5, 3}, {6.5e-5, 3}, {8.0e-5, 1}, {1.0e-4, 1}, {3.0e-4, 2}, {1.0e-3, 2}, {2.0e-3, 3}};
  for (const auto& c : cases) {
    double expected;
    if (c.branch == 1) expected = c.d * c.d * g / (18.0 * nu);
    else if (c.branch == 2) expected = 10.0 * nu / c.d * (std::sqrt(1.0 + 0.01 * g * c.d * c.d * c.d / (nu * nu)) - 1.0);
    else expected = 1.1 * std::sqrt(g * c.d);
    EXPECT_NEAR(FALL_VELOCITY_VANRIJN(float(nu), float(c.d)), expected, single_tol(expected)) << "d=" << c.d;
  }
}

TEST_F(GrainFormulas, WuSettlingWithCoreyShapeFactor) {
  // The shape factor runs from flat grains at 0.3 to spheres at 1.
  for (double sf : {0.3, 0.7, 1.0}) {
    for (double d : {1.0e-4, 5.0e-4, 2.0e-3}) {
      const double ds = dstar_of(d);
      // All three coefficients depend on the shape factor alone: sf = 0.7 gives m = 33.9, n = 0.98
      // and ex = 1.33. ex is used twice, inverted inside the root and directly outside it, so both
      // uses must change together.
      const double m = 53.5 * std::exp(-0.65 * sf), n = 5.65 * std::exp(-2.5 * sf), ex = 0.7 + 0.9 * sf;
      const double expected =
          kViscKin * m / n / d * std::pow(std::sqrt(0.25 + std::pow(1.333333 * n / (m * m) * ds * ds * ds, 1.0 / ex)) - 0.5, ex);
      EXPECT_NEAR(FALL_VELOCITY_WU(float(sf), float(d), float(ds)), expected, single_tol(expected, 1e-4))
          << "sf=" << sf << " d=" << d;
    }
  }
  // Spheres (sf = 1) settle faster than flat grains of the same size.
  EXPECT_GT(FALL_VELOCITY_WU(1.0f, 2e-4f, float(dstar_of(2e-4))), FALL_VELOCITY_WU(0.5f, 2e-4f, float(dstar_of(2e-4))));
}

TEST_F(GrainFormulas, WuShieldsRangesStartAtTheirLowerEdge) {
  struct Case { float dstar; double coef, expo; };
  // Neighbouring fits differ by less than 1 % where they meet, for example 0.0369 against 0.0368
  // at D* = 10, so a range that starts on the wrong side hardly shows in results. The pairs 9.99
  // and 10 and 149 and 150 sit on both sides of an edge.
  const Case cases[] = {{1.0f, 0.126, -0.44}, {1.5f, 0.131, -0.55}, {9.99f, 0.131, -0.55}, {10.0f, 0.0685, -0.27},
                        {20.0f, 0.0173, 0.19}, {40.0f, 0.0115, 0.3},   {149.0f, 0.0115, 0.3}, {150.0f, 0.052, 0.0},
                        {1000.0f, 0.052, 0.0}};
  for (const auto& c : cases) {
    // From 150 on the exponent is zero and the threshold is the constant 0.052.
    const double expected = c.coef * std::pow(double(c.dstar), c.expo);
    EXPECT_NEAR(CRIT_SHIELDS_WU(c.dstar), expected, single_tol(expected)) << "D*=" << c.dstar;
  }
}

TEST_F(GrainFormulas, SoulsbyShieldsAndCriticalVelocities) {
  // The sizes cover both ends of the curve: at 0.5 the first term dominates and the sum is 0.188,
  // at 200 the second does and it is 0.055.
  for (double ds : {0.5, 4.0, 30.0, 200.0}) {
    const double expected = 0.3 / (1.0 + 1.2 * ds) + 0.055 * (1.0 - std::exp(-0.02 * ds));
    EXPECT_NEAR(CRIT_SHIELDS_SOULSBY(float(ds)), expected, single_tol(expected)) << ds;
  }
  const double d = 2.5e-4, h = 3.0, ds = dstar_of(d);
  const double theta = 0.3 / (1.0 + 1.2 * ds) + 0.055 * (1.0 - std::exp(-0.02 * ds));
  // The root is the threshold shear velocity, and 7 (h/d)^(1/7) turns it into a depth-averaged
  // velocity. For h/d = 12000 that factor is about 26.8.
  const double usoul = 7.0 * std::pow(h / d, 1.0 / 7.0) * std::sqrt(kGred * d * theta);
  EXPECT_NEAR(CRIT_VELOCITY_SOULSBY(float(d), float(ds), float(h)), usoul, single_tol(usoul, 1e-4));

  // Van Rijn current and wave thresholds: the coarse branch from 0.5 mm on.
  struct Case { double d; bool coarse; };
  // 0.49 and 0.50 mm lie on either side of the switch, and the edge itself must be coarse.
  for (const Case& c : {Case{4.9e-4, false}, Case{5.0e-4, true}, Case{2.0e-3, true}}) {
    // d90 is kept apart from d50 so that exchanging the two arguments changes the result.
    const double d90 = 2.0 * c.d, t = 8.0;
    const double ucur = (c.coarse ? 8.5 * std::pow(c.d, 0.6) : 0.19 * std::pow(c.d, 0.1)) * std::log10(4.0 * h / d90);
    const double uorb = c.coarse ? 0.95 * std::pow(kGred, 0.57) * std::pow(c.d, 0.43) * std::pow(t, 0.14)
                                 : 0.24 * std::pow(kGred, 0.66) * std::pow(c.d, 0.33) * std::pow(t, 0.33);
    EXPECT_NEAR(CRIT_VELOCITY_VANRIJN(float(c.d), float(d90), float(h)), ucur, single_tol(ucur)) << c.d;
    EXPECT_NEAR(CRIT_ORBITAL_VELOCITY(float(c.d), float(t)), uorb, single_tol(uorb)) << c.d;
  }
}

TEST_F(GrainFormulas, PorosityAndSlopeFactors) {
  // These diameters are in millimetres, unlike the metres of the settling and threshold functions.
  // 0.5 mm gives a porosity of about 0.37.
  for (double d50 : {0.1, 0.5, 4.0}) {
    const double expected = 0.13 + 0.21 / std::pow(d50 + 0.002, 0.21);
    EXPECT_NEAR(POROSITY_WU(float(d50)), expected, single_tol(expected)) << d50;
  }
  const double tanphi = std::tan(32.0 * M_PI / 180.0);
  // The first slope keeps its sign: 0.3 raises the threshold by a factor 1.34 and -0.2 lowers it
  // to 0.75.
  for (double s1 : {-0.2, 0.0, 0.3}) {
    // The second slope counts by its size only, so either sign lowers the threshold; 0.25 gives
    // 0.83. Its magnitude has to stay below tanphi, and the first slope above -tanphi, or the base
    // of a power turns negative.
    for (double s2 : {-0.1, 0.0, 0.25}) {
      const double expected = std::pow(1.0 + s1 / tanphi, 0.75) * std::pow(1.0 - std::fabs(s2) / tanphi, 0.37);
      EXPECT_NEAR(DEY_SLOPE_FACTOR(float(s1), float(s2), float(tanphi)), expected, single_tol(expected));
    }
  }
  EXPECT_EQ(DEY_SLOPE_FACTOR(0.0f, 0.0f, 0.6f), 1.0f);  // flat bed: no correction

  const double phi = 32.0 * M_PI / 180.0, tau = 0.8, tauc = 0.2;
  // A level bed returns the shear stress exactly, with no rounding from the correction.
  EXPECT_EQ(WU_SLOPE_SHEAR(0.0f, float(phi), float(tau), float(tauc)), float(tau));
  for (double alpha : {-0.2, 0.15}) {
    const double e = std::sin(alpha) / std::sin(phi);
    // Angles are in radians. A positive slope gets an extra factor that grows with tau / tauc:
    // 0.15 gives e = 0.28 and 0.8 + 1.476 * 0.2 * 0.28 = 0.883. A negative one is linear: -0.2
    // gives e = -0.375 and 0.725.
    const double expected = alpha > 0 ? tau + (1.0 + 0.22 * std::pow(tau / tauc, 0.15) * std::exp(2.0 * e)) * tauc * e
                                      : tau + e * tauc;
    EXPECT_NEAR(WU_SLOPE_SHEAR(float(alpha), float(phi), float(tau), float(tauc)), expected, single_tol(expected));
  }
}

TEST_F(GrainFormulas, ClassBoundsAndDiametersAreInverse) {
  // A geometric series of diameters comes back exactly (to rounding).
  const std::vector<float> d = {0.1f, 0.2f, 0.4f, 0.8f};
  // Four classes have five bounds, so the bounds array must be one longer than the diameters.
  std::vector<float> b(5), back(4);
  CLASS_BOUNDS_FROM_DIAMETERS(4, d.data(), b.data());
  // Inner bounds are geometric means of neighbouring diameters, sqrt(0.1 * 0.2) = 0.141. The outer
  // two lie as far out in ratio as the inner ones, 0.071 below and 1.131 above.
  const double expected_b[5] = {0.1 / std::sqrt(2.0), 0.1 * std::sqrt(2.0), 0.2 * std::sqrt(2.0), 0.4 * std::sqrt(2.0),
                                0.8 * std::sqrt(2.0)};
  for (int k = 0; k < 5; ++k) EXPECT_NEAR(b[k], expected_b[k], single_tol(expected_b[k])) << k;
  CLASS_DIAMETERS_FROM_BOUNDS(4, b.data(), back.data());
  for (int k = 0; k < 4; ++k) EXPECT_NEAR(back[k], d[k], single_tol(d[k])) << k;

  // An irregular series returns its first and last diameters.
  const std::vector<float> irregular = {0.1f, 0.15f, 0.6f};
  std::vector<float> b3(4), d3(3);
  CLASS_BOUNDS_FROM_DIAMETERS(3, irregular.data(), b3.data());
  CLASS_DIAMETERS_FROM_BOUNDS(3, b3.data(), d3.data());
  // Only the ends are checked, because the middle diameter is not recovered: geometric means put
  // its bounds at 0.122 and 0.3, whose own mean is 0.19 instead of 0.15.
  EXPECT_NEAR(d3[0], 0.1f, 1e-6f);
  EXPECT_NEAR(d3[2], 0.6f, 1e-6f);
}

TEST_F(GrainFormulas, PercentileDiameterIsGeometricWithinTheClass) {
  const std::vector<float> b = {0.1f, 0.2f, 0.4f, 0.8f};
  const std::vector<float> dc = {0.14f, 0.28f, 0.57f};
  // The cumulative sums are 0.25, 0.75 and 1. These fractions are exact in binary, so the targets
  // below hit the sums without rounding.
  const std::vector<float> f = {0.25f, 0.5f, 0.25f};
  float d = 0.0f;
  // On a cumulative sum: the upper bound of that class.
  PERCENTILE_DIAMETER(3, dc.data(), b.data(), f.data(), 0.25f, d);
  EXPECT_FLOAT_EQ(d, 0.2f);
  PERCENTILE_DIAMETER(3, dc.data(), b.data(), f.data(), 0.75f, d);
  EXPECT_FLOAT_EQ(d, 0.4f);
  // Half-way through class 2: the geometric mean of its bounds.
  PERCENTILE_DIAMETER(3, dc.data(), b.data(), f.data(), 0.5f, d);
  // Target 0.5 lies (0.5 - 0.25) / 0.5 = half of the way into the class, and interpolation in the
  // logarithm gives 0.2 * 2^0.5 = 0.283 where a linear one would give 0.3.
  EXPECT_NEAR(d, std::sqrt(0.2 * 0.4), 1e-6);
  // Outside the distribution: the lowest or highest bound.
  PERCENTILE_DIAMETER(3, dc.data(), b.data(), f.data(), 0.0f, d);
  EXPECT_EQ(d, 0.1f);
  // A target above the total is accepted and held at the top bound.
  PERCENTILE_DIAMETER(3, dc.data(), b.data(), f.data(), 1.5f, d);
  EXPECT_EQ(d, 0.8f);
}

TEST_F(GrainFormulas, QuartzInFreshWaterMatchesPublishedValues) {
  // Soulsby, R. (1997), Dynamics of Marine Sands, Thomas Telford: settling
  // velocity (eq. 102) and the Soulsby-Whitehouse threshold (eq. 77) of
  // quartz (2650 kg/m^3) in fresh water of 998.2 kg/m^3 and 1.004e-6 m^2/s,
  // values to five digits from the book's formulas.
  struct Case { double d, ws, theta_cr, tau_cr; };  // m, m/s, -, Pa
  const Case cases[] = {{1.0e-4, 0.007887, 0.07714, 0.12501},
                        {2.0e-4, 0.026163, 0.04777, 0.15482},
                        {5.0e-4, 0.073787, 0.03085, 0.24993}};
  const double rho_w = 998.2, rho_s = 2650.0, nu = 1.004e-6;
  for (const Case& c : cases) {
    SCOPED_TRACE(c.d);
    // Built from this test's own densities and viscosity, not from dstar_of, so the case does not
    // hang on the shared constants. For 0.2 mm it gives about 5.05.
    const float dstar = float(c.d * std::cbrt((rho_s / rho_w - 1.0) * 9.81 / (nu * nu)));
    EXPECT_NEAR(FALL_VELOCITY_SOULSBY(float(nu), float(c.d), dstar, 0.0f), c.ws, 1.0e-4 * c.ws);
    const double theta = CRIT_SHIELDS_SOULSBY(dstar);
    EXPECT_NEAR(theta, c.theta_cr, 1.0e-4 * c.theta_cr);
    // The Shields number becomes a stress through the submerged weight of the grain: 0.04777 *
    // 9.81 * 1651.8 * 2.0e-4 = 0.1548 Pa.
    EXPECT_NEAR(theta * 9.81 * (rho_s - rho_w) * c.d, c.tau_cr, 1.0e-4 * c.tau_cr);
  }
}
