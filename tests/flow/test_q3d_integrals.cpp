// The quasi-3D shapes and their closed-form integrals against numerical
// quadrature: every deviation of the profile forms has depth mean zero, and
// each closed form of the column terms equals the integral of its own shapes
// over the ranges of m, z0h, ew, b and a that occur.
#include <gtest/gtest.h>

#include <cmath>
#include <functional>
#include <string>
#include <vector>

#include "flow/friction.h"
#include "flow/q3d.h"
#include "flow/quadrature.h"

using qel::test::Quadrature;

namespace {

const Quadrature& quad() {
  static const Quadrature q;
  return q;
}

// Depth means of the deviations u - ue, v - ve of a profile at the nodes.
void expect_zero_mean(const std::vector<float>& u, const std::vector<float>& v, float ue, float ve, double scale,
                      const std::string& name) {
  std::vector<float> du(u.size()), dv(v.size());
  for (std::size_t k = 0; k < u.size(); ++k) {
    du[k] = u[k] - ue;
    dv[k] = v[k] - ve;
  }
  // The deviations carry the rounding of ue, ve as well.
  const double tol = 2e-6 * (scale + std::fabs(ue) + std::fabs(ve));
  EXPECT_NEAR(quad().sum(du), 0.0, tol) << name << " (x)";
  EXPECT_NEAR(quad().sum(dv), 0.0, tol) << name << " (y)";
}

}  // namespace

TEST(Q3dIntegrals, EveryProfileDeviationHasDepthMeanZero) {
  const Quadrature& q = quad();
  const int n = q.size();
  std::vector<float> u(static_cast<std::size_t>(n)), v(static_cast<std::size_t>(n));
  const float ue = 0.4f, ve = -0.3f;

  Q3D_PROF_QUAD(n, q.nodes.data(), ue, ve, 0.7f, -1.1f, 0.25f, 0.6f, u.data(), v.data());
  expect_zero_mean(u, v, ue, ve, 1.1, "QUAD");

  for (float m : {0.1f, 1.0f, 10.0f, 100.0f, 1000.0f}) {
    // The mean mux of the shape as the coefficient routine forms it.
    float ax, ay, bx, by, mm, mux, muy;
    Q3D_COEF_VARVIS(2.0f, 1025.0f, 1.0e-3f, m * 1.0e-3f / 2.0f, 0.5f, -0.2f, 0.1f, 0.05f, ax, ay, bx, by, mm, mux,
                    muy);
    ASSERT_FLOAT_EQ(mm, m);
    Q3D_PROF_VARVIS(n, q.nodes.data(), ue, ve, ax, ay, bx, by, mm, mux, muy, u.data(), v.data());
    const double scale = std::fabs(ax) + std::fabs(ay) + (std::fabs(bx) + std::fabs(by)) * std::log1p(m);
    expect_zero_mean(u, v, ue, ve, scale, "VARVIS m = " + std::to_string(m));
  }

  for (float z0h : {1.0e-6f, 1.0e-4f, 0.01f}) {
    for (float ew : {1.0e-6f, 1.0e-4f, 1.0e-3f}) {
      const std::string name = " z0h " + std::to_string(z0h) + " ew " + std::to_string(ew);
      Q3D_PROF_LOG(n, q.nodes.data(), ue, ve, 8.0f, -5.0f, 0.05f, 0.02f, z0h, ew, u.data(), v.data());
      expect_zero_mean(u, v, ue, ve, 1.0, "LOG" + name);
      Q3D_PROF_POWER(n, q.nodes.data(), ue, ve, 8.0f, -5.0f, 0.05f, 0.02f, z0h, ew, u.data(), v.data());
      expect_zero_mean(u, v, ue, ve, 1.0, "POWER" + name);
    }
  }
}

TEST(Q3dIntegrals, DispersionClosedFormsEqualTheirQuadrature) {
  const Quadrature& q = quad();
  const double h = 3.0;
  auto check = [&](const std::string& name, const std::function<double(double)>& dx,
                   const std::function<double(double)>& dy, float dxx, float dxy, float dyy) {
    const double ixx = h * q.integral([&](double s) { return dx(s) * dx(s); });
    const double ixy = h * q.integral([&](double s) { return dx(s) * dy(s); });
    const double iyy = h * q.integral([&](double s) { return dy(s) * dy(s); });
    const double scale = std::fabs(ixx) + std::fabs(iyy);
    EXPECT_NEAR(dxx, ixx, 2e-5 * scale) << name << " xx";
    EXPECT_NEAR(dxy, ixy, 2e-5 * scale) << name << " xy";
    EXPECT_NEAR(dyy, iyy, 2e-5 * scale) << name << " yy";
  };
  float dxx, dxy, dyy;

  // QUAD: f = s^2 - 1/3, g = s - 1/2.
  const double ax = 0.7, ay = -1.1, bx = 0.25, by = 0.6;
  Q3D_DISP_QUAD(3.0f, 0.7f, -1.1f, 0.25f, 0.6f, dxx, dxy, dyy);
  check("QUAD", [&](double s) { return ax * (s * s - 1.0 / 3.0) + bx * (s - 0.5); },
        [&](double s) { return ay * (s * s - 1.0 / 3.0) + by * (s - 0.5); }, dxx, dxy, dyy);
  // Equal stresses at bed and surface: Ax = 0 and Dxx = h Bx^2 / 12.
  Q3D_DISP_QUAD(3.0f, 0.0f, 0.0f, 0.6f, 0.0f, dxx, dxy, dyy);
  EXPECT_FLOAT_EQ(dxx, 3.0f * 0.36f / 12.0f);

  // VARVIS: A s + B ln(1 + m s) - mu.
  for (double m : {0.1, 1.0, 10.0, 100.0, 1000.0}) {
    const double l1 = ((1.0 + m) * std::log1p(m) - m) / m;
    const double mux = 0.5 * ax + bx * l1, muy = 0.5 * ay + by * l1;
    Q3D_DISP_VARVIS(3.0f, 0.7f, -1.1f, 0.25f, 0.6f, static_cast<float>(m), static_cast<float>(mux),
                    static_cast<float>(muy), dxx, dxy, dyy);
    check("VARVIS m = " + std::to_string(m), [&](double s) { return ax * s + bx * std::log1p(m * s) - mux; },
          [&](double s) { return ay * s + by * std::log1p(m * s) - muy; }, dxx, dxy, dyy);
    EXPECT_GT(dxx, 0.0f);
  }

  // LOG and POWER with the amplitude 0.034921516 Wrx of these terms:
  //   LOG    M = -(ln s + 1)/d, P = (1 + ln(1 - s))/l, d = 1 + ln z0h, l = 1 + ln ew
  //   POWER  C = s^(1/mb)(mb + 1)/mb - 1, E likewise with ms
  const double ue = 0.4, ve = -0.3, wrx = 8.0, wry = -5.0, tx = 0.05, ty = 0.02, amp = 0.034921516;
  for (double z0h : {1.0e-6, 1.0e-4, 0.01}) {
    for (double ew : {1.0e-6, 1.0e-4, 1.0e-3}) {
      const std::string name = " z0h " + std::to_string(z0h) + " ew " + std::to_string(ew);
      const double d = 1.0 + std::log(z0h), l = 1.0 + std::log(ew);
      auto log_dev = [&](double p0, double w, double t) {
        return [=](double s) { return -p0 * (std::log(s) + 1.0) / d + amp * w * (1.0 + std::log1p(-s)) / l + t * (2.0 * s - 1.0); };
      };
      Q3D_DISP_LOG(3.0f, 0.4f, -0.3f, 8.0f, -5.0f, 0.05f, 0.02f, static_cast<float>(z0h), static_cast<float>(ew), dxx,
                   dxy, dyy);
      check("LOG" + name, log_dev(ue, wrx, tx), log_dev(ve, wry, ty), dxx, dxy, dyy);

      const double mb = -2.0 * std::log10(z0h), ms = -2.0 * std::log10(ew);
      auto power_dev = [&](double p0, double w, double t) {
        return [=](double s) {
          return p0 * (std::pow(s, 1.0 / mb) * (mb + 1.0) / mb - 1.0) +
                 amp * w * (std::pow(s, 1.0 / ms) * (ms + 1.0) / ms - 1.0) + t * (2.0 * s - 1.0);
        };
      };
      Q3D_DISP_POWER(3.0f, 0.4f, -0.3f, 8.0f, -5.0f, 0.05f, 0.02f, static_cast<float>(mb), static_cast<float>(ms), dxx,
                     dxy, dyy);
      check("POWER" + name, power_dev(ue, wrx, tx), power_dev(ve, wry, ty), dxx, dxy, dyy);
    }
  }
  // LOG with only the wind: Dxx = h bx^2 / l^2.
  Q3D_DISP_LOG(3.0f, 0.0f, 0.0f, 8.0f, 0.0f, 0.0f, 0.0f, 0.001f, 1.0e-4f, dxx, dxy, dyy);
  const double l = 1.0 + std::log(1.0e-4);
  EXPECT_NEAR(dxx, 3.0 * std::pow(amp * 8.0, 2) / (l * l), 1e-6);
  // POWER with mb = ms: the cross integral of C and E is that of C with itself.
  Q3D_DISP_POWER(1.0f, 1.0f, 0.0f, 1.0f / 0.034921516f, 0.0f, 0.0f, 0.0f, 6.0f, 6.0f, dxx, dxy, dyy);
  EXPECT_NEAR(dxx, 4.0 / (6.0 * 8.0), 1e-6) << "(C + E)^2 = 4 C^2";
}

TEST(Q3dIntegrals, SurfaceValuesAreTheDeviationsAtTheSurface) {
  float sx, sy;
  Q3D_SURF_QUAD(0.7f, -1.1f, 0.25f, 0.6f, sx, sy);
  EXPECT_FLOAT_EQ(sx, 0.7f * (1.0f - 1.0f / 3.0f) + 0.25f * 0.5f);
  EXPECT_FLOAT_EQ(sy, -1.1f * (1.0f - 1.0f / 3.0f) + 0.6f * 0.5f);
  Q3D_SURF_VARVIS(0.7f, -1.1f, 0.25f, 0.6f, 10.0f, 0.3f, -0.2f, sx, sy);
  EXPECT_FLOAT_EQ(sx, 0.7f + 0.25f * std::log(11.0f) - 0.3f);
  // LOG: the bed layer's surface value -1/(1 + ln z0h), the transverse +tx,
  // the surface layer taken where ln(1 - s) = -11.511568 (about 1e-5 below
  // the surface).
  const double z0h = 0.001, ew = 1.0e-4, amp = 0.034921516;
  Q3D_SURF_LOG(0.4f, 0.0f, 8.0f, 0.0f, 0.05f, 0.0f, 0.001f, 1.0e-4f, sx, sy);
  const double expected = -0.4 / (1.0 + std::log(z0h)) + 0.05 + amp * 8.0 * (1.0 - 11.511568) / (1.0 + std::log(ew));
  EXPECT_NEAR(sx, expected, 1e-5);
  // POWER: C(1) = 1/mb, E(1) = 1/ms, Q(1) = 1.
  Q3D_SURF_POWER(0.4f, 0.0f, 8.0f, 0.0f, 0.05f, 0.0f, 6.0f, 8.0f, sx, sy);
  EXPECT_NEAR(sx, 0.4 / 6.0 + 0.05 + amp * 8.0 / 8.0, 1e-6);
}

TEST(Q3dIntegrals, SedimentFluxAndWeightedMeansEqualTheirQuadrature) {
  const Quadrature& q = quad();
  const double ax = 0.7, ay = -1.1, bx = 0.25, by = 0.6;
  auto quad_dev = [&](double a, double b) {
    return [=](double s) { return a * (s * s - 1.0 / 3.0) + b * (s - 0.5); };
  };
  for (double b : {0.05, 1.0, 10.0, 50.0}) {
    float qx, qy;
    Q3D_SEDFLUX_QUAD(static_cast<float>(b), 2.5f, 0.7f, -1.1f, 0.25f, 0.6f, qx, qy);
    const auto fx = quad_dev(ax, bx), fy = quad_dev(ay, by);
    const double ix = 2.5 * q.integral([&](double s) { return fx(s) * std::exp(-b * s); });
    const double iy = 2.5 * q.integral([&](double s) { return fy(s) * std::exp(-b * s); });
    EXPECT_NEAR(qx, ix, 2e-6 * (1.0 + std::fabs(ix))) << "b = " << b;
    EXPECT_NEAR(qy, iy, 2e-6 * (1.0 + std::fabs(iy))) << "b = " << b;
  }
  for (double a : {0.1, 2.0, 20.0}) {
    const double norm = a / std::sinh(a);
    float wx, wy;
    Q3D_WAVG_QUAD(static_cast<float>(a), 0.7f, -1.1f, 0.25f, 0.6f, wx, wy);
    const auto fx = quad_dev(ax, bx);
    const double ix = norm * q.integral([&](double s) { return fx(s) * std::cosh(a * s); });
    EXPECT_NEAR(wx, ix, 2e-6) << "QUAD a = " << a;
    for (double m : {0.1, 10.0, 1000.0}) {
      const double l1 = ((1.0 + m) * std::log1p(m) - m) / m;
      const double mux = 0.5 * ax + bx * l1;
      Q3D_WAVG_VARVIS(static_cast<float>(a), 0.7f, -1.1f, 0.25f, 0.6f, static_cast<float>(m),
                      static_cast<float>(mux), 0.0f, wx, wy);
      const double iv =
          norm * q.integral([&](double s) { return (ax * s + bx * std::log1p(m * s) - mux) * std::cosh(a * s); });
      EXPECT_NEAR(wx, iv, 2e-6 * (1.0 + std::fabs(iv))) << "VARVIS a = " << a << " m = " << m;
    }
  }
}

TEST(Q3dIntegrals, WeightedMeanOfTheLogProfile) {
  // The current and transverse parts are the exact cosh-weighted means of
  // uE (1 + M) and tx Q (weight cosh(2 e s), e = min(k h, 10)).
  const Quadrature& q = quad();
  const double z0h = 0.001, d = 1.0 + std::log(z0h);
  for (double e : {0.1, 1.0, 3.0}) {
    const double a = 2.0 * e, norm = a / std::sinh(a);
    float wx, wy;
    Q3D_WAVG_LOG(1.0f, 0.4f, 0.0f, 0.05f, 0.0f, static_cast<float>(z0h), 0.0f, 0.0f, 1.0e-4f, static_cast<float>(e),
                 wx, wy);
    const double exact = norm * q.integral([&](double s) {
      return (0.4 * (1.0 - (std::log(s) + 1.0) / d) + 0.05 * (2.0 * s - 1.0)) * std::cosh(a * s);
    });
    EXPECT_NEAR(wx, exact, 2e-5) << "e = " << e;
  }
  // The wind part is the small-depth form of the weighted mean of the surface
  // layer, -e^2 (0.5 / cosh e + 0.0556 e / sinh e) / l: within 0.1% of the
  // exact mean at e = 0.05, 10% at e = 1, and far from it in deep water.
  struct Case {
    double e, lower, upper;  // bounds of the ratio to the exact mean
  };
  const double ew = 1.0e-4, l = 1.0 + std::log(ew);
  for (const Case c : {Case{0.05, 0.999, 1.001}, Case{1.0, 0.89, 0.91}, Case{3.0, 0.4, 0.5}}) {
    const double a = 2.0 * c.e, norm = a / std::sinh(a);
    float wx, wy;
    Q3D_WAVG_LOG(1.0f, 0.0f, 0.0f, 0.0f, 0.0f, 0.001f, 1.0f, 0.0f, static_cast<float>(ew), static_cast<float>(c.e),
                 wx, wy);
    const double exact =
        0.035355337 * norm * q.integral([&](double s) { return (1.0 + std::log1p(-s)) / l * std::cosh(a * s); });
    EXPECT_GT(wx / exact, c.lower) << "e = " << c.e;
    EXPECT_LT(wx / exact, c.upper) << "e = " << c.e;
  }
}

TEST(Q3dIntegrals, ProfilesAndTermsTakeDifferentWindAmplitudes) {
  // The same wind-only LOG column: the profile's deviation squared and
  // integrated, against the term's closed form. Their ratio is the square of
  // the ratio of the two amplitudes, 0.034921516 / 0.035355337.
  const Quadrature& q = quad();
  const int n = q.size();
  std::vector<float> u(static_cast<std::size_t>(n)), v(static_cast<std::size_t>(n));
  Q3D_PROF_LOG(n, q.nodes.data(), 0.0f, 0.0f, 8.0f, 0.0f, 0.0f, 0.0f, 0.001f, 1.0e-4f, u.data(), v.data());
  std::vector<float> u2(u.size());
  for (std::size_t k = 0; k < u.size(); ++k) u2[k] = u[k] * u[k];
  const double profile = q.sum(u2);
  float dxx, dxy, dyy;
  Q3D_DISP_LOG(1.0f, 0.0f, 0.0f, 8.0f, 0.0f, 0.0f, 0.0f, 0.001f, 1.0e-4f, dxx, dxy, dyy);
  EXPECT_NEAR(dxx / profile, std::pow(0.034921516 / 0.035355337, 2), 1e-5);
}
