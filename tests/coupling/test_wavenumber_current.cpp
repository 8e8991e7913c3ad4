// Tests of the flow side's wave number with a current.
#include <gtest/gtest.h>

#include <cmath>

#include "base/platform.h"
#include "coupling/wavenumber_current.h"
#include "support/run_helpers.h"

TEST(WavenumberCurrent, NoCurrentSolvesThePlainRelation) {
  qel::test::DiagFileScope diag;
  // An 8 s wave, om = 0.785 rad/s.
  const float om = 6.2831855f / 8.0f;
  for (float h : {1.0f, 5.0f, 30.0f}) {
    float c, cg, sg, k;
    WAVENUMBER_CURRENT(0.3f, h, 0.0f, 0.0f, om, c, cg, sg, k);
    // Written as a ratio so that one relative tolerance serves every depth, though k differs
    // between them.
    EXPECT_NEAR(om * om / (9.806 * k * std::tanh(k * h)), 1.0, 1e-3) << h;
    EXPECT_FLOAT_EQ(sg, om);
    EXPECT_FLOAT_EQ(c, sg / k);
  }
  // Deep water: the group velocity is half the phase speed.
  float c, cg, sg, k;
  // Here k h is about 0.0629 x 500 = 31, so tanh(k h) is 1 to float precision.
  WAVENUMBER_CURRENT(0.0f, 500.0f, 0.0f, 0.0f, om, c, cg, sg, k);
  EXPECT_NEAR(cg / c, 0.5, 1e-4);
}

TEST(WavenumberCurrent, BlockingIsReportedAndTheRunGoesOn) {
  qel::test::DiagFileScope diag;
  qel::ConsoleCapture console;
  const float om = 6.2831855f / 2.0f, h = 5.0f;
  float c, cg, sg, k;
  // The 6 m/s current runs against a 2 s wave whose deep-water group velocity is only about 1.56
  // m/s, so no steady solution exists.
  WAVENUMBER_CURRENT(0.0f, h, -6.0f, 0.0f, om, c, cg, sg, k);
  const double x = om * std::sqrt(h / 9.806);
  // Explicit estimate of the wave number without current: x = 2.243 gives k0 = 1.007 rad/m, so the
  // blocked call must return k = 2.5 k0 = 2.517.
  const double k0 = x * x / std::pow(1 - std::exp(-std::pow(x, 2.4908)), 0.4015) / h;
  EXPECT_NEAR(k / (2.5 * k0), 1.0, 1e-5);
  // The Doppler shift still applies to that k: 3.142 + 6 x 2.517 = 18.24 rad/s.
  EXPECT_NEAR(sg, om + 6.0 * k, 1e-3);
  EXPECT_NEAR(c, sg / k, 1e-4);
  EXPECT_TRUE(std::isfinite(cg));
  // The second line prints om; the match spans the line break, so both lines must be adjacent.
  const std::string lines = "WARNING: Wave blocking detected in wavenumber\n wa=   3.141593";
  EXPECT_NE(console.text().find(lines), std::string::npos) << console.text();
  EXPECT_NE(diag.text().find(lines), std::string::npos);
}
