// LUND-VRAX kernels against a double-precision evaluation of the formula in
// the test, across the branch edges of its fits, and the reductions without
// waves and without current.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>

#include "sediment/lundvrax_kernels.h"
#include "sediment_constants.h"

using qel::test::single_tol;

namespace {

// Water and sediment densities and gravity in SI units. The submerged relative density kRs / kRw -
// 1 that scales the mobilities below is 2650 / 1025 - 1 = 1.585.
constexpr double kRs = 2650.0, kRw = 1025.0, kG = 9.81;

// The order of the fields is a contract: run_stress fills them by position from the kernel's
// outputs, and expect_stress_near walks them as an array of doubles. A new or moved field has to
// be changed in both.
struct Stress {
  double tauc, tauwm, tauwmax, taucwm, taucwmax, tauc_s, taucwm_s, taucwmax_s, fc, fw, fcw;
};

// The formula in double precision: ripple, mobile-bed and grain roughness,
// friction factors of current (log profile) and waves (Swart), stresses.
Stress reference_stress(int flag, double h, double u, double uw, double t, double phi, double d50) {
  const double s1 = kRs / kRw - 1.0;
  // Orbital excursion Uw T / (2 pi); zero without waves, which later switches the wave friction
  // off.
  const double a = uw > 0 ? uw * t / (2.0 * M_PI) : 0.0;
  double kwr = 0, kcr = 0;
  if (flag == 1) {
    if (uw > 0) {
      const double psi = uw * uw / (s1 * kG * d50);
      double eta = 0, lam = 0;
      // Up to psi = 10 the ripples keep a fixed shape: 7.5 eta^2 / lam = 7.5 * 0.22^2 / 1.25 * a =
      // 0.29 a.
      if (psi <= 10) { eta = 0.22 * a; lam = 1.25 * a; }
      else if (psi <= 250) { eta = 2.8e-13 * std::pow(250 - psi, 5) * a; lam = 1.4e-6 * std::pow(250 - psi, 2.5) * a; }
      // At psi = 250 and above both height and length are zero, so the test on eta avoids 0 / 0.
      kwr = eta > 0 ? 7.5 * eta * eta / lam : 0.0;
    }
    // Current ripples are 1000 d50 long and a seventh of that high; for d50 = 0.2 mm the roughness
    // is 7.5 * 0.2 / 49 = 0.031 m.
    if (u > 0) kcr = 7.5 * (1000 * d50 / 7) / 7;
  }
  double kwm = 0, kcm = 0;
  if (uw > 0 && t > 0) {
    // The wave's mobile-bed roughness is a times the exponential of a fit in three pieces. The
    // comparisons are strict, so b = -5 and b = -3 belong to the piece above them.
    const double b = std::log(uw / (s1 * kG * t));
    const double c = b < -5 ? (0.03004 * b + 1.62956) * b + 0.58184
                   : b < -3 ? (0.1411 * b + 2.70983) * b + 3.23319
                            : ((2.43875 * b + 19.85308) * b + 56.02861) * b + 51.59618;
    kwm = a * std::exp(c);
  }
  // Below these limits the current adds no mobile-bed roughness; u = 0 or h = 0 would otherwise
  // reach the logarithm or the division in the next line.
  if (u > 0.001 && h >= 0.001) {
    const double e = std::log(u * u / (s1 * kG * h));
    const double f = e < -4 ? (0.0083 * e + 1.269405) * e - 4.167248
                   : e < -1 ? (0.022333 * e + 1.376399) * e - 3.95803
                            : ((0.028461 * e + 0.086438) * e + 1.461098) * e - 3.907731;
    kcm = h * std::exp(f);
  }
  const double kg = 2 * d50;
  // Both friction factors are capped at 0.3. The wave one also holds a / k at 1 or more, so a
  // roughness larger than the excursion gives the same factor as an equal one.
  auto fcur = [&](double k) { return std::min(2 * std::pow(0.4 / (std::log(k / 30 / h) + 1), 2), 0.3); };
  auto fwav = [&](double k) { return std::min(std::exp(5.2 * std::pow(std::max(a / k, 1.0), -0.194) - 5.98), 0.3); };
  Stress s{};
  s.fc = fcur(kcr + kg + kcm);
  // The skin factors leave out only the ripples; the grain and mobile-bed roughness stay in. With
  // flag 0 they therefore equal the total ones.
  const double fc_s = fcur(kg + kcm);
  s.fw = a > 0 ? fwav(kwr + kg + kwm) : 0.0;
  const double fw_s = a > 0 ? fwav(kg + kwm) : 0.0;
  // The current's share of the combined factor. Testing u first avoids 0 / 0 when there is neither
  // current nor wave.
  const double x = u == 0 ? 0.0 : u / (u + uw);
  s.fcw = (1 - x) * s.fw + x * s.fc;
  const double c = std::fabs(std::cos(phi));
  // Length of the vector sum of the two stresses. As c is the absolute cosine, waves against the
  // current count like waves along it.
  auto comb = [&](double tc, double tw) { return std::sqrt(tc * tc + 2 * tc * tw * c + tw * tw); };
  s.tauc = 0.5 * kRw * s.fc * u * u;
  s.tauc_s = 0.5 * kRw * fc_s * u * u;
  // The mean wave stress is half of the maximum, hence 0.25 here and 0.5 in the next line.
  s.tauwm = 0.25 * kRw * s.fw * uw * uw;
  s.tauwmax = 0.5 * kRw * s.fw * uw * uw;
  s.taucwm = comb(s.tauc, s.tauwm);
  s.taucwmax = comb(s.tauc, s.tauwmax);
  s.taucwm_s = comb(s.tauc_s, 0.25 * kRw * fw_s * uw * uw);
  s.taucwmax_s = comb(s.tauc_s, 0.5 * kRw * fw_s * uw * uw);
  return s;
}

// Calls the single-precision kernel and widens its eleven outputs to double, so that they can be
// compared field by field with reference_stress.
Stress run_stress(int flag, float h, float u, float uw, float t, float phi, float d50) {
  float v[11];
  LUNDVRAX_STRESS(flag, h, u, uw, t, phi, float(kRs), float(kRw), d50, v[0], v[1], v[2], v[3], v[4], v[5], v[6], v[7],
                  v[8], v[9], v[10]);
  return {v[0], v[1], v[2], v[3], v[4], v[5], v[6], v[7], v[8], v[9], v[10]};
}

void expect_stress_near(const Stress& got, const Stress& want) {
  // Steps through the struct from its first member, which relies on all members being doubles in
  // the order of names. The added 1e-12 leaves a margin where the expected value is zero.
  const double* g = &got.tauc;
  const double* w = &want.tauc;
  const char* names[] = {"tauc", "tauwm", "tauwmax", "taucwm", "taucwmax", "tauc_s", "taucwm_s", "taucwmax_s", "fc", "fw", "fcw"};
  for (int n = 0; n < 11; ++n) EXPECT_NEAR(g[n], w[n], single_tol(w[n], 5e-4) + 1e-12) << names[n];
}

// Orbital velocity giving the wave mobility psi for the grain d50.
float uw_for_psi(double psi, double d50) { return float(std::sqrt(psi * (kRs / kRw - 1.0) * kG * d50)); }

// Orbital velocity giving B = ln(Uw / ((s-1) g T)) = b for the period t.
float uw_for_b(double b, double t) { return float(std::exp(b) * (kRs / kRw - 1.0) * kG * t); }

}  // namespace

TEST(LundvraxStress, AgainstTheFormulaAcrossItsBranches) {
  struct Case { const char* what; float h, u, uw, t, phi, d50; };
  const float d50 = 2e-4f;
  // Each row is set to land in the piece it is named after. For E: h = 5, u = 0.2 gives ln(0.04 /
  // 77.8) = -7.6; h = 0.5, u = 0.8 gives -2.5; h = 0.1, u = 1.5 gives 0.37. The angle 2.0 has a
  // negative cosine and so tests its absolute value.
  const Case cases[] = {
      {"current only", 2.0f, 0.8f, 0.0f, 10.0f, 0.0f, d50},
      {"psi below 10", 2.0f, 0.5f, uw_for_psi(8.0, d50), 8.0f, 0.4f, d50},
      {"psi in 10..250", 2.0f, 0.5f, uw_for_psi(100.0, d50), 8.0f, 1.0f, d50},
      {"psi above 250", 3.0f, 0.5f, uw_for_psi(300.0, d50), 8.0f, 2.0f, d50},
      {"B below -5", 2.0f, 0.3f, uw_for_b(-5.5, 12.0), 12.0f, 0.0f, d50},
      {"B in -5..-3", 2.0f, 0.3f, uw_for_b(-4.0, 4.0), 4.0f, 0.0f, 1e-3f},
      {"B above -3", 2.0f, 0.3f, uw_for_b(-2.5, 2.0), 2.0f, 0.0f, 2e-3f},
      {"E below -4", 5.0f, 0.2f, 0.0f, 10.0f, 0.0f, d50},
      {"E in -4..-1", 0.5f, 0.8f, 0.0f, 10.0f, 0.0f, d50},
      {"E above -1", 0.1f, 1.5f, 0.0f, 10.0f, 0.0f, d50},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    // Flag 1 includes the ripples, flag 0 leaves them out.
    for (int flag : {1, 0}) {
      expect_stress_near(run_stress(flag, c.h, c.u, c.uw, c.t, c.phi, c.d50),
                         reference_stress(flag, c.h, c.u, c.uw, c.t, c.phi, c.d50));
    }
  }
}

TEST(LundvraxStress, MobilityAt250IsAFlatBedNotANumberFault) {
  const float d50 = 2e-4f;
  // Rounding Uw to float may put psi a hair to either side of 250; the ripple roughness vanishes
  // from below too, so both sides must give the flat-bed result.
  const Stress at = run_stress(1, 2.0f, 0.5f, uw_for_psi(250.0, d50), 8.0f, 0.0f, d50);
  for (double v : {at.fw, at.fcw, at.taucwmax}) EXPECT_TRUE(std::isfinite(v));
  // No ripple: the total wave factor equals the skin one (flag 0 leaves ripples out).
  EXPECT_EQ(at.fw, run_stress(0, 2.0f, 0.5f, uw_for_psi(250.0, d50), 8.0f, 0.0f, d50).fw);
}

TEST(LundvraxStress, ReductionsWithoutWavesAndWithoutCurrent) {
  // Without waves the current's share is 1 and the combined stress is sqrt(tauc^2), so the results
  // are compared for equality, not within a tolerance.
  const Stress nowave = run_stress(1, 2.0f, 0.8f, 0.0f, 10.0f, 0.0f, 2e-4f);
  EXPECT_EQ(nowave.fw, 0.0);
  EXPECT_EQ(nowave.tauwm, 0.0);
  EXPECT_EQ(nowave.tauwmax, 0.0);
  EXPECT_EQ(nowave.fcw, nowave.fc);
  EXPECT_EQ(nowave.taucwm, nowave.tauc);
  EXPECT_EQ(nowave.taucwmax, nowave.tauc);
  EXPECT_GT(nowave.tauc, 0.0);

  const Stress still = run_stress(1, 2.0f, 0.0f, 0.6f, 8.0f, 0.0f, 2e-4f);
  EXPECT_EQ(still.tauc, 0.0);
  EXPECT_EQ(still.tauc_s, 0.0);
  EXPECT_EQ(still.fcw, still.fw);
  // fc keeps the value of the grain roughness alone (no ripples, no sheet flow).
  const double fc_grain = 2 * std::pow(0.4 / (std::log(2 * 2e-4 / 30 / 2.0) + 1), 2);
  // About 0.0027, from 2 (0.4 / (ln(4e-4 / 60) + 1))^2 = 2 (0.4 / -10.92)^2.
  EXPECT_NEAR(still.fc, fc_grain, single_tol(fc_grain, 1e-4));

  // Flag other than 1: total and skin stresses are equal.
  const Stress noripple = run_stress(0, 2.0f, 0.6f, 0.5f, 8.0f, 0.3f, 2e-4f);
  EXPECT_EQ(noripple.tauc, noripple.tauc_s);
  EXPECT_EQ(noripple.taucwm, noripple.taucwm_s);
  EXPECT_EQ(noripple.taucwmax, noripple.taucwmax_s);
}

TEST(LundvraxStress, WaveFrictionBoundedAtPointThree) {
  // Excursion equal to the grain roughness: exp(5.2 - 5.98) = 0.458 is held at 0.3.
  const float d50 = 1e-3f, t = 1.0f;
  // Uw is 0.0126 m/s. The small mobile-bed roughness added to kg pushes a / k just under 1, where
  // the lower bound of 1 takes over.
  const float uw = float(2.0 * d50 * 2.0 * M_PI / t);  // A = 2 d50 = kg
  const Stress s = run_stress(0, 2.0f, 0.0f, uw, t, 0.0f, d50);
  EXPECT_EQ(s.fw, float(0.3f));
}

TEST(LundvraxSusp, AgainstTheFormulaAndAtTheThreshold) {
  const double h = 2.0, u = 0.7, uw = 0.6, dk = 2e-4, ws = 0.025, dstar = 5.0, dbr = 20.0;
  // The stresses come from the reference, not from the kernel under test above, so an error in
  // LUNDVRAX_STRESS does not show up here.
  const Stress s = reference_stress(1, h, u, uw, 8.0, 0.2, dk);
  const double taucr = 0.15;
  float cr, eps, qs, pint = -1, usc, usw;
  LUNDVRAX_SUSP(h, u, uw, kRs, kRw, dk, ws, dstar, s.tauc, s.tauwm, s.tauwmax, s.taucwm, s.taucwmax, s.fc, s.fw, dbr,
                taucr, cr, eps, qs, pint, usc, usw);
  const double us_c = std::sqrt(0.5 * s.fc * u * u), us_w = std::sqrt(0.5 * s.fw * uw * uw);
  // The two branches meet at ws = us: 0.4 + 3.5 = 1 + 2.9 = 3.9 for the current and 0.15 + 1.5 = 1
  // + 0.65 = 1.65 for the waves.
  auto coef = [&](double us, double lo, double a1, double a2) {
    const double r = ws / us;
    return r <= 1 ? lo + a1 * std::pow(std::sin(M_PI / 2 * r), 2) : 1 + a2 * std::pow(std::sin(M_PI / 2 / r), 2);
  };
  const double ec = coef(us_c, 0.4, 3.5, 2.9), ew = coef(us_w, 0.15, 1.5, 0.65);
  // The current and wave coefficients are weighted by the current stress and the maximum wave
  // stress.
  const double w = s.tauc / (s.tauc + s.tauwmax), e = w * ec + (1 - w) * ew;
  const double dc = 0.4 * e / 6, dw = 0.4 * e / 9.42;
  // The contributions of breaking, current and waves are added before the cube root, and the
  // mixing is held at 1e-6 or more, so the divisions by it below are defined.
  const double eps_ref = std::max(h * std::cbrt((1e-6 * dbr + dc * dc * dc * s.tauc * us_c + dw * dw * dw * s.tauwmax * us_w) / kRw), 1e-6);
  const double den = (kRs - kRw) * kG * dk;
  // den cancels inside the exponent, which is -4.5 taucr / taucw,max; outside it makes the mean
  // stress dimensionless.
  const double cr_ref = 0.0035 * std::exp(-0.3 * dstar) * s.taucwm / den * std::exp(-4.5 * (taucr / den) / (s.taucwmax / den));
  // Integral of exp(-ws z / eps) over the depth, from z = 0 to h; the load is velocity times
  // reference concentration times this.
  const double i_ref = eps_ref / ws * (1 - std::exp(-h * ws / eps_ref));
  EXPECT_NEAR(usc, us_c, single_tol(us_c, 1e-3));
  EXPECT_NEAR(usw, us_w, single_tol(us_w, 1e-3));
  EXPECT_NEAR(eps, eps_ref, single_tol(eps_ref, 2e-3));
  EXPECT_NEAR(cr, cr_ref, single_tol(cr_ref, 2e-3));
  EXPECT_NEAR(pint, i_ref, single_tol(i_ref, 2e-3));
  EXPECT_NEAR(qs, u * cr_ref * i_ref, single_tol(u * cr_ref * i_ref, 4e-3));

  // taucw,max exactly 0.2 taucr: no reference concentration, no load.
  const float tmax = 0.2f * 0.5f;
  // The critical stress is 0.5 here, not the local taucr. cr and qs still hold the nonzero results
  // of the first call, so the zeros show that the kernel writes them.
  LUNDVRAX_SUSP(h, u, 0.0f, kRs, kRw, dk, ws, dstar, tmax, 0.0f, 0.0f, tmax, tmax, 0.01f, 0.0f, 0.0f, 0.5f, cr, eps,
                qs, pint, usc, usw);
  EXPECT_EQ(cr, 0.0f);
  EXPECT_EQ(qs, 0.0f);
  // No settling: the load is not formed and the profile integral is left alone.
  pint = -7.0f;
  LUNDVRAX_SUSP(h, u, 0.0f, kRs, kRw, dk, 0.0f, dstar, 1.0f, 0.0f, 0.0f, 1.0f, 1.0f, 0.01f, 0.0f, 0.0f, 0.1f, cr, eps,
                qs, pint, usc, usw);
  EXPECT_EQ(qs, 0.0f);
  EXPECT_EQ(pint, -7.0f);
}

TEST(LundvraxBedload, FormulaAndThreshold) {
  const double tc = 0.6, tcwm = 0.9, tcwmax = 1.3, taucr = 0.2;
  float qb = -1;
  LUNDVRAX_BEDLOAD(kRs, kRw, tc, tcwm, tcwmax, taucr, qb);
  // The grain size cancels out of this form; the inputs give about 8.2e-6 m2/s.
  const double expected = 12 * std::sqrt(tc / kRw) * tcwm * std::exp(-4.5 * taucr / tcwmax) / ((kRs - kRw) * kG);
  EXPECT_NEAR(qb, expected, single_tol(expected, 1e-4));
  // Again a maximum stress of 0.2 taucr, with taucr = 0.5; qb must be reset from the value of the
  // call before.
  LUNDVRAX_BEDLOAD(kRs, kRw, tc, tcwm, 0.2f * 0.5f, 0.5f, qb);
  EXPECT_EQ(qb, 0.0f);
}

TEST(LundvraxUndertow, BreakingAndRollerFormsAndTheCutOff) {
  const double h = 1.5, hgt = 0.8, t = 7.0, len = 25.0, qbr = 0.4, dk = 2e-4, ws = 0.025, fc = 0.006, taucr = 0.15,
               tcwm = 0.9, tcwmax = 1.4, cr = 2e-4, eps = 0.02;
  // Expected outputs in the kernels' order: the undertow below the trough, the opposite flow above
  // it, the suspended load of each, and the bed load. uu2 follows from equal discharge, uu ht =
  // uu2 hrms; with hrms = 0.566 and ht = 1.217 it is 2.15 uu.
  auto transport = [&](double hrms, double uu, double out[5]) {
    const double ht = h - 0.5 * hrms, uu2 = uu * ht / hrms, dec = std::exp(-ht * ws / eps);
    out[0] = uu;
    out[1] = uu2;
    out[2] = uu * cr * eps / ws * (1 - dec);
    out[3] = uu2 * cr * eps / ws * dec * 2 * std::sinh(std::min(0.5 * hrms * ws / eps, 10.0));
    out[4] = 12 * std::sqrt(0.5 * fc) * uu * dk * tcwm / ((kRs - kRw) * kG * dk) * std::exp(-4.5 * taucr / tcwmax);
  };
  float got[5];
  double want[5];
  // LUNDVRAX_UNDERTOW takes the height hgt, so the reference divides by sqrt(2) itself; the roller
  // form further down is given hrms directly.
  const double hrms = hgt / std::sqrt(2.0), c = len / t, ht = h - 0.5 * hrms;
  // Wave drift plus breaking part: 0.044 + 0.123 = 0.167 m/s.
  transport(hrms, 0.596448 * hrms * hrms / (c * ht) + 0.0896 * c * 0.78 * h * qbr / ht, want);
  LUNDVRAX_UNDERTOW(h, hgt, t, len, qbr, kRs, kRw, dk, ws, fc, taucr, tcwm, tcwmax, cr, eps, got[0], got[1], got[2],
                    got[3], got[4]);
  for (int n = 0; n < 5; ++n) EXPECT_NEAR(got[n], want[n], single_tol(want[n], 2e-4)) << n;

  const double r = 0.05;
  // The roller replaces the breaking part: 1.12 * 0.05 / 1.217 = 0.046 m/s, the drift staying at
  // 0.044.
  transport(hrms, 0.596448 * hrms * hrms / (c * ht) + 1.12 * r / ht, want);
  LUNDVRAX_UNDERTOW_ROLLER(h, hrms, t, len, r, kRs, kRw, dk, ws, fc, taucr, tcwm, tcwmax, cr, eps, got[0], got[1],
                           got[2], got[3], got[4]);
  for (int n = 0; n < 5; ++n) EXPECT_NEAR(got[n], want[n], single_tol(want[n], 2e-4)) << n;

  // A tiny wave without breaking: the undertow is under 1e-4 and all is zero.
  LUNDVRAX_UNDERTOW(10.0f, 0.01f, t, len, 0.0f, kRs, kRw, dk, ws, fc, taucr, tcwm, tcwmax, cr, eps, got[0], got[1],
                    got[2], got[3], got[4]);
  for (float v : got) EXPECT_EQ(v, 0.0f);
}

TEST(LundvraxAsymmetry, UrsellBranches) {
  const double h = 2.0, dk = 2e-4, uw = 0.7, fw = 0.02, taucr = 0.15, tcwm = 0.9, tcwmax = 1.4, t = 8.0;
  // A fit in Ur / 10 below 290, one in Ur / 100 below 2000, and a constant from there on. The
  // pieces nearly join: about 0.245 on both sides of 290, and 0.2096 against 0.21 at 2000.
  auto asym = [](double ur) {
    if (ur < 290) {
      const double x = ur / 10;
      return ((2.8412385e-4 * x - 5.0567635e-3) * x + 8.6494616e-8 * std::pow(x, 4) + 0.046810836) * x + 0.049211383 -
             7.9351275e-6 * std::pow(x, 4);
    }
    if (ur < 2000) {
      const double x = ur / 100;
      return ((9.043785e-5 * x - 9.955405e-4) * x + 5.6885128e-8 * std::pow(x, 4) + 2.3223518e-3) * x + 0.24426563 -
             3.6777149e-6 * std::pow(x, 4);
    }
    return 0.21;
  };
  // Ur = 9.81 Hrms T^2 / h^2: choose Hrms for Ur = 100, 290, 1000, 2000.
  for (double ur : {100.0, 290.0, 1000.0, 2000.0}) {
    // Hrms runs from 0.64 m to 12.7 m in 2 m of water. For the last two values 1 - 0.4 Hrms / h is
    // negative, and so is the expected transport.
    const float hrms = float(ur * h * h / (kG * t * t));
    // Ur is formed again in single precision, because rounding decides which piece a value at 290
    // or 2000 falls in.
    const double ur_f = double(9.81f * hrms * float(t * t) / float(h * h));
    const double a = ur == 2000.0 && ur_f >= 2000.0 ? 0.21 : asym(ur_f);
    const double expected = std::sqrt(0.5 * fw) * 6 * dk * 2 * uw * (1 - 0.4 * hrms / h) * a * tcwm / ((kRs - kRw) * kG * dk) *
                            std::exp(-4.5 * taucr / tcwmax);
    float qba;
    LUNDVRAX_ASYM_BEDLOAD(h, hrms, t, 30.0f, uw, kRs, kRw, dk, fw, taucr, tcwm, tcwmax, qba);
    EXPECT_NEAR(qba, expected, single_tol(expected, 2e-4)) << "Ur=" << ur;
  }
}

TEST(BreakFraction, PolynomialBetweenItsEdges) {
  float q;
  // r = (H / gamma / h)^2.
  BREAK_FRACTION_POLY(1.0f, 0.78f * std::sqrt(0.12f), 0.78f, q);
  EXPECT_EQ(q, 0.0f);
  // At H = gamma h the fraction is exactly 1, where the polynomial's coefficients add up to
  // 1.0002.
  BREAK_FRACTION_POLY(1.0f, 0.78f, 0.78f, q);
  EXPECT_EQ(q, 1.0f);
  for (double r : {0.13, 0.5, 0.9}) {
    const float hgt = float(0.78 * std::sqrt(r));
    // Starts from the float height and divides in float, so that the rounding of r does not use up
    // the tolerance of 1e-6.
    const double rf = std::pow(double(hgt / 0.78f / 1.0f), 2);
    const double expected = 0.028625855 - 0.40087873 * rf + 1.2953117 * rf * rf + 0.9925638881 * std::pow(rf, 3) -
                            1.420121016 * std::pow(rf, 4) + 0.5046975858 * std::pow(rf, 5);
    BREAK_FRACTION_POLY(1.0f, hgt, 0.78f, q);
    EXPECT_NEAR(q, expected, 1e-6) << r;
    if (r == 0.13) {
      EXPECT_LT(std::fabs(q), 0.01f);  // a small step from 0
    }
  }
}
