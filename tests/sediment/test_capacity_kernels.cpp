// Load, hiding and adaptation kernels against the published formulas in
// double precision, at their thresholds and bounds.
#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <vector>

#include "sediment/capacity_kernels.h"
#include "sediment_constants.h"

using qel::test::kGred;
using qel::test::kRhoWater;
using qel::test::single_tol;

namespace {

// Compares the single-precision load, hiding and adaptation kernels with the same formulas written
// out in double precision. The helpers below supply the threshold velocities and the pair of
// loads, and the tests feed them and the kernels the same inputs. gtest builds a new fixture per
// test, so the constants object lives just as long as one test body. The kernels get no gravity or
// water density as arguments while the references use kGred and kRhoWater, so both sides must rest
// on the same constants.
class CapacityKernels : public ::testing::Test {
  qel::test::SedimentConstantsScope constants_;
};

// The strict comparison puts 0.5 mm itself in the coarse fit. The two fits nearly meet there, both
// giving about 0.0888 before the depth factor, so a shifted edge is hard to see in the loads. d50
// picks the fit and d90 enters only the logarithm.
double ucr_current(double d50, double d90, double h) {
  return (d50 < 0.0005 ? 0.19 * std::pow(d50, 0.1) : 8.5 * std::pow(d50, 0.6)) * std::log10(4.0 * h / d90);
}

// Threshold for the orbital velocity, split at the same 0.5 mm but growing with the wave period t
// instead of the depth.
double ucr_waves(double d50, double t) {
  return d50 < 0.0005 ? 0.24 * std::pow(kGred, 0.66) * std::pow(d50, 0.33) * std::pow(t, 0.33)
                      : 0.95 * std::pow(kGred, 0.57) * std::pow(d50, 0.43) * std::pow(t, 0.14);
}

// Reference result in the order the kernels return their last two arguments: bed load, then
// suspended load.
struct Loads { double qb, qs; };

Loads soulsby(double h, double u, double cd, double urms, double d, double dstar, double xi) {
  const double ucr = std::sqrt(xi) * ucr_current(d, d, h);
  const double ue = std::sqrt(u * u + 0.018 / cd * urms * urms);
  if (ucr >= ue) return {0.0, 0.0};
  const double x = std::pow((ue - ucr) / std::sqrt(kGred * d), 2.4);
  return {0.005 * u * h * std::pow(d / h, 1.2) * x, 0.012 * u * d * std::pow(dstar, -0.6) * x};
}

Loads vanrijn(double h, double u, double uw, double t, double d, double dstar, double xi) {
  const double beta = u / std::max(u + uw, 1e-6);
  const double ucr = std::sqrt(xi) * (beta * ucr_current(d, d, h) + (1.0 - beta) * ucr_waves(d, t));
  const double ue = u + 0.4 * uw;
  if (ucr + 1e-6 >= ue) return {0.0, 0.0};
  const double me = (ue - ucr) / std::sqrt(kGred * d);
  return {0.015 * u * std::pow(me, 1.5) * h * std::pow(d / h, 1.2), 0.012 * u * std::pow(me, 2.4) * d * std::pow(dstar, -0.6)};
}

}  // namespace

TEST_F(CapacityKernels, LoadsAgainstTheirFormulas) {
  // dstar is held at 5 for all grain sizes; the kernels take it as an input of its own, so it need
  // not fit d here.
  const double h = 2.0, dstar = 5.0, cd = 0.003;
  struct Case { double u, uw, d, xi; };
  // Two sizes on either side of the 0.5 mm switch, without waves, with a weaker wave and with
  // waves stronger than the current, and xi below, at and above 1.
  const Case cases[] = {{0.8, 0.0, 2e-4, 1.0}, {0.8, 0.5, 2e-4, 1.0}, {1.2, 0.3, 6e-4, 0.7}, {0.5, 1.0, 1e-3, 1.5}};
  for (const auto& c : cases) {
    SCOPED_TRACE(testing::Message() << "u=" << c.u << " uw=" << c.uw << " d=" << c.d);
    float qb, qs;
    // The Soulsby form takes the rms orbital velocity and the van Rijn form the peak; for a sine
    // wave they differ by sqrt(2).
    const double urms = c.uw / std::sqrt(2.0);
    const Loads s = soulsby(h, c.u, cd, urms, c.d, dstar, c.xi);
    SOULSBY_LOAD_WAVES(h, c.u, cd, urms, c.d, c.d, dstar, c.xi, qb, qs);
    EXPECT_NEAR(qb, s.qb, single_tol(s.qb, 2e-4));
    EXPECT_NEAR(qs, s.qs, single_tol(s.qs, 2e-4));
    const Loads v = vanrijn(h, c.u, c.uw, 6.0, c.d, dstar, c.xi);
    VANRIJN_LOAD_WAVES(h, c.u, c.uw, 6.0f, c.d, c.d, dstar, c.xi, qb, qs);
    EXPECT_NEAR(qb, v.qb, single_tol(v.qb, 2e-4));
    EXPECT_NEAR(qs, v.qs, single_tol(v.qs, 2e-4));
    // Keeps a case from dropping below the threshold, where the comparison would pass as 0 against
    // 0.
    EXPECT_GT(v.qs, 0.0);
  }
}

TEST_F(CapacityKernels, WaveFormsReduceToCurrentForms) {
  const float h = 1.5f, d = 3e-4f, dstar = 7.0f, xi = 1.2f;
  // With xi = 1.2 the threshold is about 0.3978 m/s, so 0.4 lies barely above it and the other two
  // well above.
  for (float u : {0.4f, 0.9f, 1.7f}) {
    float qb_w, qs_w, qb_c, qs_c;
    // With urms = 0 the drag term vanishes, so the value 0.004 must not matter.
    SOULSBY_LOAD_WAVES(h, u, 0.004f, 0.0f, d, d, dstar, xi, qb_w, qs_w);
    SOULSBY_LOAD_CURRENT(h, u, d, d, dstar, xi, qb_c, qs_c);
    // Exact equality, not a tolerance: changing the order of arithmetic in just one of the two
    // forms can fail here.
    EXPECT_EQ(qb_w, qb_c);
    EXPECT_EQ(qs_w, qs_c);
    // With uw = 0 beta is 1, the wave threshold drops out and the 8 s period has no effect.
    VANRIJN_LOAD_WAVES(h, u, 0.0f, 8.0f, d, d, dstar, xi, qb_w, qs_w);
    VANRIJN_LOAD_CURRENT(h, u, d, d, dstar, xi, qb_c, qs_c);
    EXPECT_EQ(qb_w, qb_c);
    EXPECT_EQ(qs_w, qs_c);
  }
}

TEST_F(CapacityKernels, EveryLoadIsZeroAtItsThreshold) {
  const float h = 1.5f, d = 3e-4f, dstar = 7.0f, xi = 1.0f;
  // The threshold as each kernel forms it: sqrt(xi) times the van Rijn velocity.
  const float ucr = std::sqrt(xi) * (0.19f * std::pow(d, 0.1f) * std::log10(4.0f * h / d));
  // Starting from -1 shows that the kernel writes zeros below the threshold and does not merely
  // leave its outputs alone.
  float qb = -1, qs = -1;
  SOULSBY_LOAD_CURRENT(h, ucr, d, d, dstar, xi, qb, qs);
  EXPECT_EQ(qb, 0.0f);
  EXPECT_EQ(qs, 0.0f);
  // At equality the load must already be zero, so sqrt(u * u) has to come back as u for this to
  // hold.
  SOULSBY_LOAD_WAVES(h, ucr, 0.004f, 0.0f, d, d, dstar, xi, qb, qs);
  EXPECT_EQ(qb + qs, 0.0f);
  VANRIJN_LOAD_CURRENT(h, ucr, d, d, dstar, xi, qb, qs);
  EXPECT_EQ(qb + qs, 0.0f);
  // The wave form keeps a margin of 1e-6 m/s above its threshold.
  VANRIJN_LOAD_WAVES(h, ucr + 0.5e-6f, 0.0f, 8.0f, d, d, dstar, xi, qb, qs);
  EXPECT_EQ(qb + qs, 0.0f);
  // A tenth of a percent above the threshold, about 0.0004 m/s, is enough to start transport.
  VANRIJN_LOAD_CURRENT(h, ucr * 1.001f, d, d, dstar, xi, qb, qs);
  EXPECT_GT(qb, 0.0f);
  EXPECT_EQ(WATANABE_LOAD(1.0f, 0.3f, 0.25f, 1.2f), 0.0f);  // tau = xi taucr
  // Below the threshold the load is held at zero; the bare formula would turn negative.
  EXPECT_EQ(WATANABE_LOAD(1.0f, 0.2f, 0.25f, 1.0f), 0.0f);
}

TEST_F(CapacityKernels, WatanabeStressAndLoad) {
  const double d = 2e-4, tauc = 0.6;
  // Without waves the current stress comes back unchanged, whatever the angle. The orbital
  // excursion is then zero, which the lower limit on its ratio to the roughness has to absorb.
  EXPECT_FLOAT_EQ(WATANABE_TAUMAX(float(d), float(tauc), 0.7f, 0.0f, 8.0f), float(tauc));
  struct Case { double uw, t, phi; };
  // The third case has an excursion of 1.6e-5 m against 2.5 d = 5e-4 m, so the ratio is raised to
  // 1 and fw becomes exp(5.5 - 6.3) = 0.449. The first gives 0.64 m and fw of about 0.0069.
  for (const Case& c : {Case{0.5, 8.0, 0.0}, Case{1.0, 10.0, 0.8}, Case{1e-4, 1.0, 1.2}}) {
    const double a = c.uw * c.t / (2.0 * M_PI);
    const double fw = std::exp(5.5 * std::pow(std::max(a / (2.5 * d), 1.0), -0.2) - 6.3);
    if (a < 2.5 * d) {
      EXPECT_NEAR(fw, std::exp(-0.8), 1e-12);
    }
    const double tw = 0.5 * kRhoWater * fw * c.uw * c.uw;
    // Current and wave stress add as vectors at the angle phi, and the maximum is the length of
    // the sum.
    const double expected = std::hypot(tauc + tw * std::cos(c.phi), tw * std::sin(c.phi));
    EXPECT_NEAR(WATANABE_TAUMAX(float(d), float(tauc), float(c.phi), float(c.uw), float(c.t)), expected,
                single_tol(expected, 1e-4));
  }
  // The threshold scaled by xi is 1.1 * 0.3 = 0.33, which leaves an excess stress of 1.07 to be
  // carried by the velocity 0.9.
  const double q = 0.5 / (kRhoWater * 9.81) * (1.4 - 1.1 * 0.3) * 0.9;
  EXPECT_NEAR(WATANABE_LOAD(0.9f, 1.4f, 0.3f, 1.1f), q, single_tol(q));
}

TEST_F(CapacityKernels, HidingFactors) {
  // 1 where the class is the mean size (to the rounding of log10 19 and log10 8).
  EXPECT_NEAR(HIDING_EGIAZAROFF(3e-4f, 3e-4f), 1.0f, 2e-6f);
  EXPECT_NEAR(HIDING_ASHIDA_MICHIUE(3e-4f, 3e-4f), 1.0f, 2e-6f);
  EXPECT_NEAR(HIDING_HAYASHI(3e-4f, 3e-4f), 1.0f, 2e-6f);
  EXPECT_FLOAT_EQ(HIDING_PARKER(3e-4f, 3e-4f, 0.8f), 1.0f);
  // The ratios straddle the Ashida-Michiue switch at 0.4 and the Hayashi switch at 1. They stay
  // above 1/19, where the Egiazaroff logarithm passes through zero.
  for (float r : {0.2f, 0.399f, 0.4f, 0.9f, 1.0f, 2.5f}) {
    const double egia = std::pow(std::log10(19.0) / std::log10(19.0 * r), 2);
    // 0.4f widened to double is slightly more than 0.4, so that ratio takes the Egiazaroff branch.
    const double ashida = r < 0.4 ? r : egia;
    const double hayashi = r < 1.0 ? r : std::pow(std::log10(8.0) / std::log10(8.0 * r), 2);
    const float dk = r, dm = 1.0f;
    EXPECT_NEAR(HIDING_EGIAZAROFF(dk, dm), egia, single_tol(egia, 2e-4)) << r;
    EXPECT_NEAR(HIDING_ASHIDA_MICHIUE(dk, dm), ashida, single_tol(ashida, 2e-4)) << r;
    EXPECT_NEAR(HIDING_HAYASHI(dk, dm), hayashi, single_tol(hayashi, 2e-4)) << r;
    // Parker is a plain power of the inverse ratio: r = 0.2 gives 5^0.85 = 3.93.
    EXPECT_NEAR(HIDING_PARKER(dk, dm, 0.85f), std::pow(1.0 / r, 0.85), single_tol(std::pow(1.0 / r, 0.85))) << r;
  }
  // Ashida-Michiue jumps from r to about 2.1 at r = 0.4; Hayashi is continuous at 1.
  EXPECT_EQ(HIDING_ASHIDA_MICHIUE(0.39f, 1.0f), 0.39f);
  EXPECT_NEAR(HIDING_ASHIDA_MICHIUE(0.4f, 1.0f), 2.1, 0.05);
  EXPECT_NEAR(HIDING_HAYASHI(0.99999f, 1.0f), HIDING_HAYASHI(1.0f, 1.0f), 1e-4);
}

TEST_F(CapacityKernels, WuHidingFromTheMixture) {
  const std::vector<float> d = {1e-4f, 4e-4f, 1.6e-3f};
  const std::vector<float> p = {0.2f, 0.5f, 0.3f};
  // The kernel counts classes from 1 while the vectors start at 0, hence d[k - 1].
  for (int k = 1; k <= 3; ++k) {
    double hidden = 0.0, exposed = 0.0;
    for (int j = 0; j < 3; ++j) {
      hidden += double(p[j]) * d[j] / (d[k - 1] + d[j]);
      exposed += double(p[j]) / (d[k - 1] + d[j]);
    }
    // The sum for exposure lacks its factor d_k, which is put back here. For k = 1 the shares are
    // 0.782 hidden and 0.218 exposed, giving 3.59^0.6 = 2.16; for k = 3 they are 0.262 and 0.738,
    // giving 0.54.
    const double expected = std::pow(hidden / (d[k - 1] * exposed), 0.6);
    EXPECT_NEAR(HIDING_WU(3, d.data(), k, p.data(), 0.6f), expected, single_tol(expected)) << k;
    // A zero exponent turns hiding off and must give exactly 1.
    EXPECT_EQ(HIDING_WU(3, d.data(), k, p.data(), 0.0f), 1.0f);
  }
  // Fine grains are hidden (factor above 1), coarse ones exposed.
  EXPECT_GT(HIDING_WU(3, d.data(), 1, p.data(), 0.6f), 1.0f);
  EXPECT_LT(HIDING_WU(3, d.data(), 3, p.data(), 0.6f), 1.0f);
  // A single class hides and exposes itself equally, 0.5 each. The addresses of the two scalars
  // serve as arrays of length one.
  const float one_d = 3e-4f, one_p = 1.0f;
  EXPECT_FLOAT_EQ(HIDING_WU(1, &one_d, 1, &one_p, 0.6f), 1.0f);
}

TEST_F(CapacityKernels, AdaptationKernelsStayWithinTheirBounds) {
  const double h = 2.0, d90 = 4e-4;
  struct Case { double ws, ustar; };
  // The third case settles so fast that the exponential vanishes and alpha would be 1/x, about
  // 1600, so it meets the upper bound of 30. The first gives about 7.8.
  for (const Case& c : {Case{0.02, 0.05}, Case{0.001, 0.08}, Case{0.2, 0.01}}) {
    const double chezy = 18.0 * std::log10(4.0 * h / d90);
    const double x = 33.0 / std::exp(1.0 + 0.4 * chezy / std::sqrt(9.81));
    const double alpha = 1.0 / (x + (1.0 - x) * std::exp(-1.5 * std::pow(x, -0.1667) * c.ws / c.ustar));
    const double bounded = std::clamp(alpha, 0.1, 30.0);
    EXPECT_NEAR(ADAPT_ALPHA_ARMANINI_DISILVIO(h, d90, c.ws, c.ustar), bounded, single_tol(bounded, 2e-4));
    // The first case makes the logarithm's argument 0.02 / (0.4 * 0.05) = 1, leaving just the
    // constant 3.25.
    const double lin = std::clamp(3.25 + 0.55 * std::log(c.ws / (0.4 * c.ustar)), 0.1, 30.0);
    EXPECT_NEAR(ADAPT_ALPHA_LIN(c.ws, c.ustar), lin, single_tol(lin, 2e-4));
    // Here the roughness height is given directly, 33 * 0.001 / 2 = 0.0165, instead of being
    // derived from the Chezy value.
    const double x0 = 33.0 * 1e-3 / h;
    const double az0 = std::clamp(1.0 / (x0 + (1.0 - x0) * std::exp(-1.5 * std::pow(x0, -0.1667) * c.ws / c.ustar)), 0.1, 30.0);
    EXPECT_NEAR(ADAPT_ALPHA_ARMANINI_DISILVIO_Z0(h, 1e-3f, c.ws, c.ustar), az0, single_tol(az0, 2e-4));

  }
  struct Gal { double u, ws, ustar; };
  for (const Gal& c : {Gal{0.7, 0.02, 0.05}, Gal{1.2, 0.005, 0.06}, Gal{0.4, 0.03, 0.03}}) {
    const double u = c.u, w = c.ustar / u, z = c.ws / c.ustar;
    // A cubic in z in nested form: the term with 1.547 belongs to z cubed and the one with 326.832
    // to z squared. The first case gives about -0.34, hence 40 * 0.71 = 28 s.
    const double poly = (((326.832 * std::pow(w, 2.2047) - 0.2) + (1.547 - 20.12 * w) * z) * z +
                         (0.1385 * std::log(w) - 6.4061)) * z + 0.5467 * w + 2.1963;
    const double t = std::max(h / c.ustar * std::exp(poly), 0.2);
    EXPECT_NEAR(ADAPT_TIME_GALLAPPATTI(h, u, c.ws, c.ustar), t, single_tol(t, 1e-3));
  }
  // Non-numbers and zero divisors come out at the bounds.
  const float nan = std::numeric_limits<float>::quiet_NaN();
  // std::clamp would hand a NaN back, so the kernel's own bounding has to turn it into a bound.
  EXPECT_EQ(ADAPT_ALPHA_LIN(nan, 0.05f), 30.0f);
  EXPECT_EQ(ADAPT_ALPHA_LIN(0.0f, 0.05f), 0.1f);       // ln 0 = -inf
  EXPECT_EQ(ADAPT_ALPHA_LIN(1.0f, 0.0f), 30.0f);         // u* = 0
  EXPECT_EQ(ADAPT_ALPHA_ARMANINI_DISILVIO(2.0f, 4e-4f, nan, 0.05f), 30.0f);
  // In the polynomial above, w becomes infinite and infinities of opposite sign meet, so the
  // result is no number and must end at the floor of 0.2 s.
  EXPECT_EQ(ADAPT_TIME_GALLAPPATTI(2.0f, 0.0f, 0.02f, 0.05f), 0.2f);  // U = 0
  EXPECT_EQ(ADAPT_TIME_GALLAPPATTI(2.0f, 0.7f, nan, 0.05f), 0.2f);
}

TEST_F(CapacityKernels, BedloadVelocity) {
  const double d = 3e-4, taucr = 0.2;
  for (double tau : {0.3, 1.0}) {
    const double expected = 1.64 * std::sqrt(kGred * d * (tau / taucr - 1.0));
    EXPECT_NEAR(BEDLOAD_VELOCITY(tau, taucr, d), expected, single_tol(expected));
  }
  // At and below the threshold: the excess is held at 1e-15, not zero.
  const double floor = 1.64 * std::sqrt(kGred * d * 1e-15);
  EXPECT_NEAR(BEDLOAD_VELOCITY(0.2f, 0.2f, d), floor, single_tol(floor));
  EXPECT_NEAR(BEDLOAD_VELOCITY(0.1f, 0.2f, d), floor, single_tol(floor));
}

TEST_F(CapacityKernels, VanRijnCurrentMatchesAPublishedCase) {
  // van Rijn, L.C. (2007), Unified view of sediment transport by currents
  // and waves, I and II, J. Hydraul. Eng. 133(6-7), simplified formulas:
  // quartz of d50 = d90 = 0.2 mm in sea water (1025 kg/m^3, 1.2e-6 m^2/s),
  // a current of 0.4832 m/s over 1.6346 m carries 0.011928 kg/m^3 of bed and
  // suspended load together.
  const double rho_s = 2650.0, nu = 1.2e-6, d = 2.0e-4, h = 1.6346, u = 0.4832;
  // The viscosity enters this case only through dstar.
  const float dstar = float(d * std::cbrt(kGred / (nu * nu)));
  float qb = 0.0f, qs = 0.0f;
  VANRIJN_LOAD_CURRENT(float(h), float(u), float(d), float(d), dstar, 1.0f, qb, qs);
  // qb + qs is a volume of grains per metre width and second; times rho_s and divided by the water
  // discharge u * h it becomes kg per m^3 of water. The threshold here is about 0.366 m/s, so the
  // current exceeds it by 0.117 m/s.
  EXPECT_NEAR(rho_s * (double(qb) + qs) / (u * h), 0.011928, 1.0e-4 * 0.011928);
}
