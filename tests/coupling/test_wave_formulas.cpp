// Orbital velocities, wave number and wavelength on a current, cnoidal
// parameters: each checked against the physics solved independently in double
// precision (dispersion relation by bisection, elliptic integrals by the
// arithmetic-geometric mean).
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <limits>
#include <sstream>
#include <string>

#include "base/platform.h"
#include "coupling/wave_formulas.h"
#include "support/run_helpers.h"

namespace {

constexpr double g = 9.81;
constexpr double pi = 3.14159265358979;

// Root of (omega - k Un)^2 = g k tanh(k h) on the branch of waves that
// travel (0 < omega - k Un): the first sign change of the residual, scanned
// upward from 0 and refined by bisection.
double dispersion_k(double om, double h, double un = 0.0) {
  auto f = [&](double k) { return g * k * std::tanh(k * h) - (om - k * un) * (om - k * un); };
  double lo = 1e-9, hi = lo;
  while (f(hi) < 0.0) {
    lo = hi;
    hi += 1e-3;
  }
  for (int i = 0; i < 200; ++i) {
    const double mid = 0.5 * (lo + hi);
    (f(mid) > 0.0 ? hi : lo) = mid;
  }
  return 0.5 * (lo + hi);
}

double explicit_k0(double om, double h) {
  const double x = om * std::sqrt(h / g);
  return x * x / std::pow(1.0 - std::exp(-std::pow(x, 2.4908)), 0.4015) / h;
}

TEST(WaveOrbitalVelocity, LinearTheoryWithCaps) {
  // h = 4 m, H = 1 m, T = 8 s, L from the dispersion relation.
  const double k = dispersion_k(2 * pi / 8, 4.0);
  const float L = static_cast<float>(2 * pi / k);
  EXPECT_NEAR(WAVE_ORBITAL_VELOCITY(4.0f, 1.0f, 8.0f, L), pi * 1.0 / (8.0 * std::sinh(k * 4.0)), 1e-5);
  struct Case {
    const char* what;
    float h, H, T, L;
    float h2, H2, T2, L2;  // the arguments it must equal
  } cases[] = {
      {"height above 0.78 h", 2.0f, 3.0f, 8.0f, 50.0f, 2.0f, 1.56f, 8.0f, 50.0f},
      {"period below 2 s", 2.0f, 1.0f, 1.0f, 50.0f, 2.0f, 1.0f, 2.0f, 50.0f},
      {"kh above 10", 2.0f, 1.0f, 8.0f, 0.5f, 2.0f, 1.0f, 8.0f, static_cast<float>(2 * pi * 2.0 / 10.0)},
  };
  for (const auto& c : cases)
    EXPECT_FLOAT_EQ(WAVE_ORBITAL_VELOCITY(c.h, c.H, c.T, c.L), WAVE_ORBITAL_VELOCITY(c.h2, c.H2, c.T2, c.L2))
        << c.what;
  EXPECT_GT(WAVE_ORBITAL_VELOCITY(2.0f, 1.0f, 8.0f, 50.0f), WAVE_ORBITAL_VELOCITY(2.0f, 1.0f, 8.0f, 0.5f));
}

TEST(RepOrbitalVelocity, ExplicitFit) {
  struct Case {
    float h, H, T;
  } cases[] = {{1.0f, 0.5f, 6.0f}, {5.0f, 1.5f, 10.0f}, {20.0f, 2.0f, 4.0f}};
  for (const auto& c : cases) {
    const double tn = std::sqrt(c.h / g);
    EXPECT_NEAR(REP_ORBITAL_VELOCITY(c.h, c.H, c.T), 0.19 * (1 + std::tanh(1.34 - 7.76 * tn / c.T)) * c.H / tn,
                2e-6);
  }
}

TEST(Wavenumber, StillWaterMatchesDispersionRelation) {
  struct Case {
    float T, h;
  } cases[] = {{2.0f, 50.0f}, {5.0f, 10.0f}, {8.0f, 4.0f}, {12.0f, 1.0f}, {20.0f, 0.3f}, {10.0f, 200.0f}};
  for (const auto& c : cases) {
    const double om = 2 * pi / c.T;
    const double kref = dispersion_k(om, c.h);
    EXPECT_NEAR(wavenumber(static_cast<float>(om), 0.7f, c.h, 0.0f, 0.0f), kref, 0.001) << c.T << " " << c.h;
  }
}

TEST(Wavenumber, CurrentAlongAndAgainstTheWaves) {
  const float om = static_cast<float>(2 * pi / 8), h = 10.0f;
  struct Case {
    float th, u, v;
  } cases[] = {
      {0.0f, 1.0f, 0.0f},                                  // following current: longer waves
      {0.0f, -1.5f, 0.0f},                                 // opposing current: shorter waves
      {static_cast<float>(pi / 2), 0.3f, -2.0f},           // opposing, along y
      {static_cast<float>(pi / 4), 1.0f, 1.0f},            // following, at 45 degrees
  };
  for (const auto& c : cases) {
    const double un = c.u * std::cos(c.th) + c.v * std::sin(c.th);
    const double kref = dispersion_k(om, h, un);
    EXPECT_NEAR(wavenumber(om, c.th, h, c.u, c.v), kref, 0.001) << un;
  }
  EXPECT_LT(wavenumber(om, 0.0f, h, 1.0f, 0.0f), wavenumber(om, 0.0f, h, 0.0f, 0.0f));
  EXPECT_GT(wavenumber(om, 0.0f, h, -1.5f, 0.0f), wavenumber(om, 0.0f, h, 0.0f, 0.0f));
}

TEST(Wavenumber, ToleranceGiven) {
  // Against a strong opposing current the first estimate is poor: a loose
  // tolerance stops after the first step, a tight one goes on to the root.
  const float om = static_cast<float>(2 * pi / 8), h = 10.0f, u = -3.0f;
  const double kref = dispersion_k(om, h, u);
  EXPECT_GT(std::fabs(wavenumber(om, 0.0f, h, u, 0.0f, 1.0f) - kref), 0.01);
  EXPECT_NEAR(wavenumber(om, 0.0f, h, u, 0.0f, 1e-5f), kref, 1e-5);
}

TEST(Wavenumber, BlockingGivesTwiceTheExplicitEstimate) {
  // A 5 m/s current against 8 s waves in 10 m: the first Newton step goes
  // negative (the waves cannot travel against it).
  qel::test::DiagFileScope diag;
  qel::ConsoleCapture console;
  const float om = static_cast<float>(2 * pi / 8);
  EXPECT_NEAR(wavenumber(om, 0.0f, 10.0f, -5.0f, 0.0f), 2 * explicit_k0(om, 10.0), 1e-5);
  EXPECT_EQ(console.text(), "");
}

TEST(Wavenumber, NanReportedAndReplaced) {
  qel::test::DiagFileScope diag;
  qel::ConsoleCapture console;
  const float nan = std::numeric_limits<float>::quiet_NaN();
  const float om = static_cast<float>(2 * pi / 6);
  const float k = wavenumber(om, 0.0f, 3.0f, nan, 0.0f);
  EXPECT_NEAR(k, explicit_k0(om, 3.0), 1e-5);  // the still-water estimate
  const std::string expected_first = "ERROR: Calculated NaN value for wk in wavenumber\n";
  const std::string out = console.text();
  ASSERT_EQ(out.substr(0, expected_first.size()), expected_first);
  std::istringstream lines(out.substr(expected_first.size()));
  std::string line;
  for (const char* label : {"wa=", "wd=", "h=", "u=", "v="}) {
    ASSERT_TRUE(std::getline(lines, line));
    EXPECT_EQ(line.substr(0, std::string(label).size() + 1), std::string(" ") + label);
  }
  EXPECT_NE(out.find("NaN"), std::string::npos);
  EXPECT_EQ(diag.text(), out);  // the same lines in the diagnostic file
}

TEST(WavelengthCurrent, WavelengthOrZero) {
  const float om = static_cast<float>(2 * pi / 8);
  for (float u : {0.0f, 1.0f, -1.5f}) {
    const double kref = dispersion_k(om, 10.0, u);
    EXPECT_NEAR(WAVELENGTH_CURRENT(om, 0.0f, 10.0f, u, 0.0f), 2 * pi / kref, 2 * pi / kref * 0.002) << u;
  }
  // Against 5 m/s every step falls below zero and is halved: no convergence in
  // six steps gives 0.
  EXPECT_EQ(WAVELENGTH_CURRENT(om, 0.0f, 10.0f, -5.0f, 0.0f), 0.0f);
}

TEST(SpectralOrbitalVelocity, JonswapSumWithExactWavenumbers) {
  struct Case {
    float Hs, Tp, h, u;
  } cases[] = {{1.0f, 8.0f, 5.0f, 0.0f}, {2.0f, 12.0f, 10.0f, 0.5f}, {0.5f, 4.0f, 2.0f, -0.3f}};
  for (const auto& c : cases) {
    const double fp = 1.0 / c.Tp, a = 0.20519374 * c.Hs * c.Hs * std::pow(fp, 4);
    double sum = 0.0;
    for (int j = 0; j <= 96; ++j) {
      const double r = 0.2 + 0.05 * j, f = r * fp;
      const double s = r > 1.0 ? 0.0162 : 0.0098;
      const double spectrum = a * std::pow(f, -5) * std::exp(-1.25 / std::pow(r, 4)) *
                          std::pow(3.3, std::exp(-(r - 1) * (r - 1) / s));
      const double k = dispersion_k(2 * pi * f, c.h, c.u);
      sum += spectrum * std::pow(2 * pi * f / std::sinh(k * c.h), 2);
    }
    float uorb = -1.0f;
    SPECTRAL_ORBITAL_VELOCITY(c.Hs, c.Tp, c.h, c.u, 0.0f, uorb);
    EXPECT_NEAR(uorb, std::sqrt(2 * sum * 0.05 * fp), 2e-3 * uorb) << c.Hs << " " << c.Tp;
  }
  // Shallow water: omega/sinh(kh) -> sqrt(g/h), so the velocity is
  // sqrt(2 m0 g/h) with m0 = Hs^2/16 the variance of the surface.
  float uorb = 0.0f;
  SPECTRAL_ORBITAL_VELOCITY(0.2f, 30.0f, 0.5f, 0.0f, 0.0f, uorb);
  EXPECT_NEAR(uorb, std::sqrt(2 * 0.04 / 16 * g / 0.5), 0.05 * uorb);
}

// Complete elliptic integrals K(m), E(m) by the arithmetic-geometric mean.
void elliptic_ke(double m, double& K, double& E) {
  double a = 1.0, b = std::sqrt(1.0 - m), c2sum = 0.5 * m, pow2 = 0.5;
  for (int i = 0; i < 30; ++i) {
    const double an = 0.5 * (a + b), bn = std::sqrt(a * b), cn = 0.5 * (a - b);
    pow2 *= 2.0;
    c2sum += pow2 * cn * cn;
    a = an;
    b = bn;
  }
  K = pi / (2 * a);
  E = K * (1.0 - c2sum);
}

TEST(CnoidalParameters, LongWavesSatisfyTheCnoidalRelations) {
  struct Case {
    float H, h, T;
  } cases[] = {{1.0f, 5.0f, 10.0f}, {0.5f, 3.0f, 8.0f}, {2.0f, 4.0f, 12.0f}, {1.0f, 2.0f, 15.0f}};
  for (const auto& c : cases) {
    qel::ConsoleCapture console;
    float Ur = 0, L = 0, cel = 0, B0 = 0;
    CNOIDAL_PARAMETERS(c.H, c.h, c.T, Ur, L, cel, B0);
    // The parameter m of the final Ursell number: (3/16) Ur = m K(m)^2.
    double lo = 1e-12, hi = 1.0 - 1e-15, K = 0, E = 0;
    for (int i = 0; i < 200; ++i) {
      const double m = 0.5 * (lo + hi);
      elliptic_ke(m, K, E);
      (m * K * K < 0.1875 * Ur ? lo : hi) = m;
    }
    const double m = 0.5 * (lo + hi);
    elliptic_ke(m, K, E);
    const double eps = c.H / c.h;
    const double Lref = c.T * std::sqrt(g * c.h) * std::sqrt(1 + eps * (2 / m - 1 - 3 * E / (m * K)));
    EXPECT_NEAR(L, Lref, 0.005 * Lref) << c.H << " " << c.h << " " << c.T;
    EXPECT_NEAR(Ur, c.H * L * L / (c.h * c.h * c.h), 1e-4 * Ur);
    EXPECT_NEAR(cel, L / c.T, 1e-5 * cel);
    const double ek = E / K, t = 1 - m - ek;
    const double b0ref = (((3 * m - 5) * m + (4 * m - 2) * ek + 2) / 3 - t * t) / (m * m);
    EXPECT_NEAR(B0, std::min(b0ref, 0.125), 2e-3) << c.H << " " << c.h << " " << c.T;
    EXPECT_LE(B0, 0.125f);
    // One console line per step, at most ten.
    const std::string out = console.text();
    const auto nlines = std::count(out.begin(), out.end(), '\n');
    EXPECT_GE(nlines, 1);
    EXPECT_LE(nlines, 10);
    EXPECT_EQ(out.rfind(" i =", 0), 0u) << out;
    EXPECT_NE(out.find(", em1 = "), std::string::npos);
    EXPECT_NE(out.find(", Ur = "), std::string::npos);
  }
}

TEST(CnoidalParameters, ShortWavesStopAfterTenStepsBelowTheSineLimit) {
  // Ursell number well below 1: outside cnoidal theory; the iteration runs
  // out of steps and B0 still never exceeds the sine-wave 1/8.
  qel::ConsoleCapture console;
  float Ur = 0, L = 0, cel = 0, B0 = 0;
  CNOIDAL_PARAMETERS(0.3f, 10.0f, 6.0f, Ur, L, cel, B0);
  const std::string out = console.text();
  EXPECT_LE(std::count(out.begin(), out.end(), '\n'), 10);
  EXPECT_LE(B0, 0.125f);
}

}  // namespace
