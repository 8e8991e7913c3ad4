// Friction formulas: the roughness conversions, the log-law helpers, the
// current and QUAD stresses, the fitted wave-current models with their
// tables, and the point version. Expected values are worked out by hand
// from the formulas (in double precision) and compared within single-
// precision rounding.
#include <gtest/gtest.h>

#include <cmath>
#include <string>
#include <vector>

#include "FLOW_DATA.h"
#include "FRIC_DATA.h"
#include "flow/friction.h"
#include "flow/friction_models.h"

namespace {

constexpr float pi = 3.14159265f;

void expect_rel(float actual, double expected, const std::string& label, double tol = 2e-5) {
  EXPECT_NEAR(actual, expected, tol * std::fabs(expected) + 1e-12) << label;
}

// The settings of a fresh friction module with the tables of `model`.
void use_model(int model) {
  FRIC_DEFAULT();
  FRIC_DATA::stress_model = model;
  FRIC_COEF_TABLES();
  FLOW_DATA::rho_water = 1025.0f;
  FLOW_DATA::visc_kin = 1.0e-6f;
}

}  // namespace

TEST(FrictionFormulas, RoughnessConversions) {
  struct Case {
    std::string name;
    float value;
    double expected;
  };
  const std::vector<Case> cases = {
      // Cd = 9.81 n^2 / h^0.3333
      {"Cd from n = 0.025 at h = 2", FRIC_CD_FROM_N(0.025f, 2.0f), 0.0048664888},
      {"depth capped at 10 m", FRIC_CD_FROM_N(0.025f, 50.0f), 0.0028460926},
      {"dry cell of depth 0 uses 0.1 n", FRIC_CD_FROM_N(0.025f, 0.0f), 0.0451664149},
      {"n from Cd inverts it", FRIC_N_FROM_CD(0.0048664888f, 2.0f), 0.025},
      {"n from Cd with depth capped", FRIC_N_FROM_CD(0.0028460926f, 30.0f), 0.025},
      // z0 = h / exp(0.4 / sqrt(Cd) + 1): Cd 0.0025 at 2 m gives 2 / e^9
      {"z0 from Cd", FRIC_Z0_FROM_CD(0.0025f, 2.0f), 2.4681960817e-4},
      {"z0 floor 1e-6", FRIC_Z0_FROM_CD(1.0e-6f, 2.0f), 1.0e-6},
      {"z0 of no drag", FRIC_Z0_FROM_CD(0.0f, 2.0f), 1.0e-6},
      {"Cd from z0 inverts it", FRIC_CD_FROM_Z0(2.4681960817e-4f, 2.0f), 0.0025},
      {"h below z0 gives 0.16", FRIC_CD_FROM_Z0(0.5f, 0.3f), 0.16},
      {"h = 2 z0 is capped at 0.16", FRIC_CD_FROM_Z0(0.1f, 0.2f), 0.16},
      {"h = e z0 is capped at 0.16", FRIC_CD_FROM_Z0(0.1f, 0.27182818f), 0.16},
      {"no roughness, no drag", FRIC_CD_FROM_Z0(0.0f, 2.0f), 0.0},
  };
  for (const auto& c : cases) expect_rel(c.value, c.expected, c.name, 3e-5);
}

TEST(FrictionFormulas, Helpers) {
  FLOW_DATA::rho_water = 1025.0f;
  struct Case {
    std::string name;
    float value;
    double expected;
  };
  const std::vector<Case> cases = {
      {"log law at d = 1000 z", FRIC_DRAG_LOGLAW(1.0f, 0.001f), 0.0033530968},
      {"roughness below 1e-6 uses 1e-6", FRIC_DRAG_LOGLAW(1.0f, 0.0f), 8.382742089e-4},
      {"roughness at the distance is capped", FRIC_DRAG_LOGLAW(1.0f, 1.0f), 0.16},
      {"roughness beyond the distance is capped", FRIC_DRAG_LOGLAW(1.0f, 3.0f), 0.16},
      // exp(-1 - 0.4 / sqrt(a c / b))
      {"apparent roughness", WAVE_FRIC_FACTOR(0.5f, 0.4f, 0.003f), 5.356805e-4},
      {"apparent roughness at most 0.01", WAVE_FRIC_FACTOR(1.0f, 1.0f, 0.16f), 0.01},
      {"apparent roughness of still water", WAVE_FRIC_FACTOR(0.5f, 0.0f, 0.003f), 0.01},
      // 0.0637 rho fw Uw^3 L / T, fw = 3.6147 (1.25e-5 / (Uw T))^0.52
      {"streaming term", WAVE_BED_TERM(123.0f, 0.5f, 8.0f, 60.0f), 0.3035490266},
      {"-2 log10", FRIC_NEG2LOG10(0.01f), 4.0},
      // 0.00251 exp(5.21 r^-0.2 - 6.3), r = A / 30 z0; A = Uw T / 2 pi
      {"Swart factor", FRIC_FW_SWART(0.001f, 2.0f * pi * 3.0f / 10.0f, 10.0f), 3.6677973e-5},
      {"Swart factor of a rough bed", FRIC_FW_SWART(0.1f, 0.1f, 5.0f), 0.3},
  };
  for (const auto& c : cases) expect_rel(c.value, c.expected, c.name, 3e-5);
  EXPECT_LT(WAVE_FRIC_FACTOR(0.0f, 1.0f, 0.003f), 1e-30f) << "the apparent drag floor 1e-5";

  float dx, dy, m, ex, ey;
  FRIC_REL_VEL(2.0f, 3.5f, 4.0f, 0.5f, 0.0f, dx, dy, m, ex, ey);
  EXPECT_EQ(dx, 3.0f);
  EXPECT_EQ(dy, 4.0f);
  EXPECT_EQ(m, 5.0f);
  EXPECT_FLOAT_EQ(ex, 1.2f);
  EXPECT_FLOAT_EQ(ey, 1.6f);
  FRIC_REL_VEL(2.0f, 1.0f, 1.0f, 1.0f, 1.0f, dx, dy, m, ex, ey);
  EXPECT_EQ(m, 1.0e-8f) << "the length is floored";
  EXPECT_EQ(ex, 0.0f);
}

TEST(FrictionFormulas, CurrentAndQuadStresses) {
  FRIC_DEFAULT();
  float uv, uelwc, taub, ustar;
  FRIC_STRESS_CURRENT(1025.0f, 0.0025f, 0.3f, 0.4f, uv, uelwc, taub, ustar);
  EXPECT_FLOAT_EQ(uv, 0.5f);
  EXPECT_FLOAT_EQ(uelwc, 0.5f);
  expect_rel(taub, 0.640625, "current stress rho Cd U^2");
  expect_rel(ustar, 0.025, "shear velocity");

  // QUAD: Ueff = sqrt(0.65 Worb^2 + Ur^2), taub = rho Cd Ur Ueff.
  FRIC_STRESS_QUAD(1025.0f, 0.0025f, 0.3f, 0.4f, 0.0f, 0.0f, 0.5f, uv, uelwc, taub, ustar);
  EXPECT_FLOAT_EQ(uv, 0.5f);
  expect_rel(uelwc, std::sqrt(0.4125), "QUAD effective velocity");
  expect_rel(taub, 0.8228977121, "QUAD stress");
  // No current relative to the wave mass flux: no mean stress, and the
  // effective velocity of the waves alone.
  FRIC_STRESS_QUAD(1025.0f, 0.0025f, 0.2f, -0.1f, 0.2f, -0.1f, 0.8f, uv, uelwc, taub, ustar);
  EXPECT_EQ(taub, 0.0f);
  EXPECT_EQ(uv, 0.0f);
  expect_rel(uelwc, 0.6449806199, "sqrt(0.65) Worb");
  expect_rel(ustar, std::sqrt(1e-15), "shear velocity floor");
}

TEST(FrictionFormulas, TabulatedFrictionFactorAndDragCurve) {
  use_model(7);  // GM79
  struct Case {
    std::string name;
    float z0;
    double expected;
  };
  // A = T Uw / 2 pi = 1 m with Uw = 1 m/s, T = 2 pi s.
  const std::vector<Case> cases = {
      {"A/z0 = 10^3 is the table entry", 1.0e-3f, 0.0316000},  // exp(-3.454598)
      {"A/z0 = 10 extrapolates and is capped", 0.1f, 0.3},
      {"A/z0 = 10^6 extrapolates the last interval", 1.0e-6f, 0.0035266672},
  };
  for (const auto& c : cases) expect_rel(FRIC_FW_TABLE(c.z0, 1.0f, 2.0f * pi), c.expected, c.name, 1e-4);

  use_model(4);  // HT91
  expect_rel(FRIC_CD_TABLE(1.0f, 1.0e-3f), 0.0048200017, "HT91 Cd at h/z0 = 10^3", 1e-4);
  expect_rel(FRIC_CD_TABLE(3.16227766f, 1.0e-3f), 0.0033798515, "HT91 Cd at h/z0 = 10^3.5", 1e-4);
  expect_rel(FRIC_CD_TABLE(0.0f, 1.0e-5f), 0.0802934685, "depth floored at 1e-5", 1e-4);
}

TEST(FrictionFormulas, FittedModelsAgainstHandValues) {
  // F84, drag 0.003, z0 0.5 mm, current 0.4 m/s along x, mass flux 0.05 m/s,
  // waves Uw 0.6 m/s of 7 s: fw = 0.0200470 from the table, X = 0.8249277.
  struct Case {
    std::string name;
    float wang;
    double taub, uelwc;
  };
  const std::vector<Case> cases = {
      // Waves at right angles: C = 0, so b = b1 + b3 X, p = p1 + p3 X, q = q1 + q3 X.
      {"waves across the current", pi / 2.0f, 0.6297860119, 0.5851670261},
      {"waves along the current", 0.0f, 0.8180354492, 0.7600793954},
  };
  use_model(5);
  for (const auto& c : cases) {
    float uv, uelwc, taub;
    FRIC_STRESS_F84(1025.0f, 0.003f, 0.0005f, 0.4f, 0.0f, 0.05f, 0.0f, 0.6f, 7.0f, c.wang, uv, uelwc, taub);
    EXPECT_FLOAT_EQ(uv, 0.35f) << c.name;
    expect_rel(taub, c.taub, c.name + ": taub", 1e-4);
    expect_rel(uelwc, c.uelwc, c.name + ": uelwc", 1e-4);
  }

  // HT91 with its own drag curve: h/z0 = 10^3 gives Cd = 0.0048200.
  use_model(4);
  float uv, uelwc, taub;
  FRIC_STRESS_HT91(1025.0f, 2.0f, 0.002f, 0.3f, 0.3f, 0.0f, 0.0f, 0.5f, 6.0f, 0.3f, uv, uelwc, taub);
  expect_rel(taub, 1.6802950990, "HT91 taub", 1e-4);
  expect_rel(uelwc, 0.8016379192, "HT91 uelwc", 1e-4);
  FRIC_STRESS_HT91(1025.0f, 2.0f, 0.002f, 0.3f, 0.3f, 0.0f, 0.0f, 0.001f, 6.0f, 0.3f, uv, uelwc, taub);
  expect_rel(taub, 0.8892903121, "HT91 without waves uses its drag curve", 1e-4);

  // DATA2: formula friction factor fw = 0.0483987 (rough bed), fixed
  // enhancement Y = 1 + 1.2 (tauw / (tauc + tauw))^3.2 = 1.8760944.
  use_model(2);
  FRIC_STRESS_DATA2(1025.0f, 1.0e-6f, 0.0025f, 0.001f, 0.5f, 0.0f, 0.0f, 0.0f, 0.5f, 8.0f, uv, uelwc, taub);
  expect_rel(taub, 1.2018729682, "DATA2 taub", 1e-4);
  expect_rel(uelwc, 0.9380471947, "DATA2 uelwc", 1e-4);
  expect_rel(FRIC_FW_SOULSBY(1.0e-6f, 0.001f, 0.5f, 8.0f), 0.0483987050, "rough-bed factor", 1e-4);
  expect_rel(FRIC_FW_SOULSBY(1.0e-6f, 0.01f, 1.0f, 10.0f), 0.0995187556, "Re above 5e5", 1e-4);
  expect_rel(FRIC_FW_SOULSBY(1.0e-6f, 1.0e-9f, 1.0f, 10.0f), 0.0521 * std::pow(1591549.382, -0.187),
             "smooth bed", 1e-4);
}

TEST(FrictionFormulas, NoWavesAndNoRelativeCurrent) {
  for (int model = 2; model <= 7; ++model) {
    use_model(model);
    const std::string name = "model " + std::to_string(model);
    float uv, uelwc, taub;
    auto run = [&](float us, float uw) {
      switch (model) {
        case 2: FRIC_STRESS_DATA2(1025.0f, 1e-6f, 0.003f, 0.001f, 0.3f, 0.4f, us, 0.0f, uw, 8.0f, uv, uelwc, taub); break;
        case 3: FRIC_STRESS_DATA13(1025.0f, 1e-6f, 0.003f, 0.001f, 0.3f, 0.4f, us, 0.0f, uw, 8.0f, 1.0f, uv, uelwc, taub); break;
        case 4: FRIC_STRESS_HT91(1025.0f, 1.0f, 0.001f, 0.3f, 0.4f, us, 0.0f, uw, 8.0f, 1.0f, uv, uelwc, taub); break;
        case 5: FRIC_STRESS_F84(1025.0f, 0.003f, 0.001f, 0.3f, 0.4f, us, 0.0f, uw, 8.0f, 1.0f, uv, uelwc, taub); break;
        case 6: FRIC_STRESS_DSK88(1025.0f, 0.003f, 0.001f, 0.3f, 0.4f, us, 0.0f, uw, 8.0f, 1.0f, uv, uelwc, taub); break;
        default: FRIC_STRESS_GM79(1025.0f, 0.003f, 0.001f, 0.3f, 0.4f, us, 0.0f, uw, 8.0f, 1.0f, uv, uelwc, taub); break;
      }
    };
    // Uw = 0.001 exactly is no waves: the current's own stress, the mass flux
    // not subtracted (HT91 with its curve: Cd = exp(-5.334981) at h/z0 = 10^3).
    run(0.2f, 0.001f);
    const double cd = model == 4 ? 0.0048200017 : 0.003;
    EXPECT_FLOAT_EQ(uv, 0.5f) << name;
    EXPECT_FLOAT_EQ(uelwc, 0.5f) << name;
    expect_rel(taub, 1025.0 * cd * 0.25, name + " no-wave stress", 1e-4);
    // A current equal to the wave mass flux: no mean stress (DATA2 too).
    if (model != 2) {
      use_model(model);
      // us = u, vs = v
      switch (model) {
        case 3: FRIC_STRESS_DATA13(1025.0f, 1e-6f, 0.003f, 0.001f, 0.3f, 0.4f, 0.3f, 0.4f, 0.5f, 8.0f, 1.0f, uv, uelwc, taub); break;
        case 4: FRIC_STRESS_HT91(1025.0f, 1.0f, 0.001f, 0.3f, 0.4f, 0.3f, 0.4f, 0.5f, 8.0f, 1.0f, uv, uelwc, taub); break;
        case 5: FRIC_STRESS_F84(1025.0f, 0.003f, 0.001f, 0.3f, 0.4f, 0.3f, 0.4f, 0.5f, 8.0f, 1.0f, uv, uelwc, taub); break;
        case 6: FRIC_STRESS_DSK88(1025.0f, 0.003f, 0.001f, 0.3f, 0.4f, 0.3f, 0.4f, 0.5f, 8.0f, 1.0f, uv, uelwc, taub); break;
        default: FRIC_STRESS_GM79(1025.0f, 0.003f, 0.001f, 0.3f, 0.4f, 0.3f, 0.4f, 0.5f, 8.0f, 1.0f, uv, uelwc, taub); break;
      }
      EXPECT_EQ(taub, 0.0f) << name;
      EXPECT_EQ(uelwc, 0.0f) << name;
    }
  }
}

TEST(FrictionFormulas, CoefficientTables) {
  struct Case {
    int model;
    float lnfw3, exp_i, exp_j, b1, q4, a2, n3;
  };
  const std::vector<Case> cases = {
      {7, -3.454598f, 0.67f, 0.5f, 0.73f, -0.27f, 1.95f, 0.17f},
      {6, -3.868006f, 0.82f, 2.7f, 0.22f, -2.50f, 1.62f, 0.19f},
      {5, -3.812178f, 0.8f, 3.0f, 0.29f, 0.45f, 1.70f, 0.11f},
      {4, -3.604538f, 0.82f, 2.7f, 0.27f, -0.28f, 1.87f, 0.12f},
  };
  for (const auto& c : cases) {
    use_model(c.model);
    using namespace FRIC_DATA;
    EXPECT_EQ(lnfw_tab[3], c.lnfw3) << c.model;
    EXPECT_EQ(exp_i, c.exp_i) << c.model;
    EXPECT_EQ(exp_j, c.exp_j) << c.model;
    EXPECT_EQ(coef_bpq[0][0], c.b1) << c.model;
    EXPECT_EQ(coef_bpq[2][3], c.q4) << c.model;
    EXPECT_EQ(coef_amn[0][1], c.a2) << c.model;
    EXPECT_EQ(coef_amn[2][2], c.n3) << c.model;
  }
  EXPECT_EQ(FRIC_DATA::lncd_tab[5], -6.564166f) << "HT91 drag curve";
  // DATA13 sets only its mean-stress fit; the friction-factor table keeps
  // what it held (HT91's here); QUAD and DATA2 change nothing.
  FRIC_DATA::stress_model = 3;
  FRIC_COEF_TABLES();
  EXPECT_EQ(FRIC_DATA::exp_j, 8.8f);
  EXPECT_EQ(FRIC_DATA::coef_bpq[2][0], 2.34f);
  EXPECT_EQ(FRIC_DATA::lnfw_tab[3], -3.604538f);
  FRIC_DATA::stress_model = 1;
  FRIC_COEF_TABLES();
  EXPECT_EQ(FRIC_DATA::exp_j, 8.8f);
}

TEST(FrictionFormulas, MeanAndMaximumStressRatios) {
  // GM79, tauc 1, tauw 2, fw/Cd = 10, waves at 60 degrees to the current.
  use_model(7);
  expect_rel(FRIC_MEAN_RATIO(1.0f, 2.0f, 0.003f, 0.03f, pi / 3.0f), 1.6880027550, "mean ratio", 1e-4);
  expect_rel(FRIC_MAX_STRESS(1.0f, 2.0f, 0.003f, 0.03f, pi / 3.0f), 3.7110375781, "maximum stress", 1e-4);
  EXPECT_EQ(FRIC_MEAN_RATIO(0.9e-15f, 2.0f, 0.003f, 0.03f, 0.0f), 1.0f) << "no current stress";
}

TEST(FrictionFormulas, PointVersion) {
  // QUAD: Cd sqrt(0.65 Worb^2 + Ur^2).
  use_model(1);
  expect_rel(FRIC_POINT(2.0f, 0.0025f, 0.001f, 0.3f, 0.4f, 0.0f, 0.0f, 0.5f, 0.7f, 8.0f, 0.0f),
             0.0025 * std::sqrt(0.4125), "QUAD point");
  // A fitted model: Cd times the model's effective velocity; with no waves
  // Cd |u|, whatever the mass flux.
  use_model(5);
  float uv, uelwc, taub;
  FRIC_STRESS_F84(1025.0f, 0.003f, 0.0005f, 0.4f, 0.0f, 0.05f, 0.0f, 0.6f, 7.0f, 0.0f, uv, uelwc, taub);
  expect_rel(FRIC_POINT(2.0f, 0.003f, 0.0005f, 0.4f, 0.0f, 0.05f, 0.0f, 9.0f, 0.6f, 7.0f, 0.0f), 0.003 * uelwc,
             "F84 point");
  expect_rel(FRIC_POINT(2.0f, 0.003f, 0.0005f, 0.3f, 0.4f, 0.05f, 0.0f, 9.0f, 0.001f, 7.0f, 0.0f), 0.003 * 0.5,
             "no waves");
  // Any other model value acts as GM79.
  use_model(7);
  FRIC_STRESS_GM79(1025.0f, 0.003f, 0.0005f, 0.4f, 0.0f, 0.05f, 0.0f, 0.6f, 7.0f, 0.2f, uv, uelwc, taub);
  FRIC_DATA::stress_model = 12;
  expect_rel(FRIC_POINT(2.0f, 0.003f, 0.0005f, 0.4f, 0.0f, 0.05f, 0.0f, 9.0f, 0.6f, 7.0f, 0.2f), 0.003 * uelwc,
             "unknown model as GM79");
}
