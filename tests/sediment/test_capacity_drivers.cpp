// Capacity drivers on hand-set cells: each formula in its current-only and
// wave-current form, with the floors of the unit discharge, the dry tests,
// the scale factors and the wave-related transport of LUND-VRAX. The
// expected values take the loads from the formula kernels (tested on their
// own) and apply the driver's conversion in the test.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>

#include "sediment/capacity_kernels.h"
#include "sediment/lundvrax_kernels.h"
#include "sediment/sediment_step.h"
#include "sediment_state_fixture.h"

using namespace SED_DATA;
namespace wf = WAVE_FIELD_DATA;

namespace {

constexpr float kRs = 2650.0f, kRw = 1025.0f;

struct CellState {
  int wet;
  float h, uv, dir;           // depth, speed, current direction (rad)
  float hgt, per, len, orb;   // wave height, period, length, orbital velocity
  float hgt2, wdir, taub;     // later wave height, wave direction (rad), bed stress
};

// Cells 1..6 of a 3 x 2 grid.
const CellState kCells[] = {
    {0, 1.0f, 0.6f, 0.0f, 0.5f, 6.0f, 30.0f, 0.4f, 0.5f, 0.0f, 1.0f},       // dry
    {1, 2.0f, 0.8f, 0.3f, 0.6f, 7.0f, 30.0f, 0.5f, 2.5f, 0.5f, 2.0f},       // fast, inner surf zone (taper 1)
    {1, 1.5f, 0.05f, 1.0f, 0.5f, 8.0f, 28.0f, 0.3f, 1.0f, 1.2f, 0.1f},      // slow, outer surf zone
    {1, 4.0f, 0.5f, -3.0f, 0.8f, 9.0f, 55.0f, 0.35f, 0.9f, 3.0f, 0.8f},     // deep (taper 0), angle 6 rad
    {1, 0.0005f, 0.3f, 0.0f, 0.0002f, 5.0f, 1.0f, 0.01f, 0.0f, 0.0f, 0.4f}, // very shallow, no waves
    {1, 1.0f, 0.000005f, 0.0f, 0.1f, 6.0f, 18.0f, 0.3f, 0.1f, 0.0f, 0.0f},  // still, waves of 2 mindep
};

class Capacity : public qel::test::SedimentStateTest {
 protected:
  void SetUp() override {
    SedimentStateTest::SetUp();
    grid(3, 2);
    classes({0.2e-3f, 0.6e-3f});
    FLOW_DATA::rho_water = kRw;
    rhosed = kRs;
    FLOW_DATA::mindep = 0.05f;
    for (int i = 1; i <= 6; ++i) {
      const CellState& c = kCells[i - 1];
      FLOW_DATA::iwet(i) = c.wet;
      FLOW_DATA::h(i) = c.h;
      FLOW_DATA::uv(i) = c.uv;
      FLOW_DATA::u(i) = c.uv * std::cos(c.dir);
      FLOW_DATA::v(i) = c.uv * std::sin(c.dir);
      FRIC_DATA::taub(i) = c.taub;
      wf::Whgt(i) = c.hgt;
      wf::Whgt2(i) = c.hgt2;
      wf::Wper(i) = c.per;
      wf::Wlen(i) = c.len;
      wf::Worb(i) = c.orb;
      wf::Worbrep(i) = 0.9f * c.orb;
      wf::Wang(i) = c.wdir;
      wf::Wdiss(i) = 5.0f * c.hgt;
      d50(i) = 0.3e-3f;
      d90(i) = 0.8e-3f;
      for (int k = 1; k <= 2; ++k) varsigma(i, k) = k == 1 ? 0.8f : 1.3f;
    }
    CtstarP.fill(-1.0f);
    rsk.fill(-1.0f);
  }

  void expect_dry(int i) {
    for (int k = 1; k <= nsed; ++k) {
      EXPECT_EQ(CtstarP(i, k), 0.0f) << i;
      EXPECT_EQ(rsk(i, k), 1.0f) << i;
    }
  }

  static float angle(int i) { return std::fabs(kCells[i - 1].wdir - kCells[i - 1].dir); }
};

void near(float actual, double expected, const char* what) {
  EXPECT_NEAR(actual, expected, 2e-5 * std::fabs(expected) + 1e-30) << what;
}

// VAN_RIJN: the class diameter stands for d90; both forms, scaled loads.
TEST_F(Capacity, VanRijnBothForms) {
  bedload_fac = 0.5f;
  suspload_fac = 2.0f;
  for (int mode : {2, 4}) {
    SCOPED_TRACE(mode);
    STEER_DATA::run_mode = mode;
    SEDCAPAC_VANRIJN();
    expect_dry(1);
    for (int i = 2; i <= 6; ++i) {
      for (int k = 1; k <= 2; ++k) {
        SCOPED_TRACE(testing::Message() << "cell " << i << " class " << k);
        const CellState& c = kCells[i - 1];
        float qb, qs;
        if (mode == 2) {
          VANRIJN_LOAD_CURRENT(c.h, c.uv, diam(k), diam(k), dstar(k), varsigma(i, k), qb, qs);
        } else {
          VANRIJN_LOAD_WAVES(c.h, c.uv, c.orb, c.per, diam(k), diam(k), dstar(k), varsigma(i, k), qb, qs);
        }
        const double b = 0.5 * qb, s = 2.0 * qs;
        near(CtstarP(i, k), kRs * (b + s) / std::max(double(c.uv) * c.h, 1e-15), "CtstarP");
        near(rsk(i, k), s / (b + s + 1e-15), "rsk");
      }
    }
    // The slow cell carries nothing without waves: all bed load, rsk 0.
    if (mode == 2) {
      EXPECT_EQ(CtstarP(3, 1), 0.0f);
      EXPECT_EQ(rsk(3, 1), 0.0f);
    }
  }
  EXPECT_GT(CtstarP(2, 1), 0.0f);
}

// SOULSBY: the unit discharge floored at 1e-5; under waves the drag of a
// 0.6 mm roughness length, which is the depth itself below 0.6 mm (0.16).
TEST_F(Capacity, SoulsbyBothForms) {
  for (int mode : {2, 5}) {
    SCOPED_TRACE(mode);
    STEER_DATA::run_mode = mode;
    SEDCAPAC_SOULSBY();
    expect_dry(1);
    for (int i = 2; i <= 6; ++i) {
      const CellState& c = kCells[i - 1];
      const double z0 = std::min(0.0006, double(c.h));
      const double cd = i == 5 ? 0.16 : std::pow(0.4 / (std::log(c.h / z0) - 1.0), 2);
      for (int k = 1; k <= 2; ++k) {
        SCOPED_TRACE(testing::Message() << "cell " << i << " class " << k);
        float qb, qs;
        if (mode == 2) {
          SOULSBY_LOAD_CURRENT(c.h, c.uv, diam(k), diam(k), dstar(k), varsigma(i, k), qb, qs);
        } else {
          SOULSBY_LOAD_WAVES(c.h, c.uv, float(cd), 0.9f * c.orb / 1.4142135f, diam(k), diam(k), dstar(k),
                             varsigma(i, k), qb, qs);
        }
        near(CtstarP(i, k), kRs * (double(qb) + qs) / std::max(double(c.uv) * c.h, 1e-5), "CtstarP");
        near(rsk(i, k), qs / (double(qb) + qs + 1e-15), "rsk");
      }
    }
  }
  // The still cell moves sediment under its waves; its discharge is below
  // the floor of 1e-5.
  EXPECT_GT(CtstarP(6, 1), 0.0f);
}

// WATANABE: the capacity from the total load with tau_max; a current of
// 1e-4 m/s or less counts as dry; the angle is the plain difference of the
// directions (6 rad in cell 4); the bed-load scale factor acts on the split
// only.
TEST_F(Capacity, WatanabeCapacityAndSplit) {
  a_watanabe_eff = float(0.5 / (kRw * 9.81));
  bedload_fac = 0.0f;
  for (int mode : {2, 3}) {
    SCOPED_TRACE(mode);
    STEER_DATA::run_mode = mode;
    SEDCAPAC_WATANABE();
    expect_dry(1);
    expect_dry(6);
    for (int i = 2; i <= 5; ++i) {
      const CellState& c = kCells[i - 1];
      double taumax = c.taub;
      if (mode == 3) {
        const double a = c.orb * c.per / (2.0 * M_PI);
        const double fw = std::exp(5.5 * std::pow(std::max(a / (2.5 * 0.3e-3), 1.0), -0.2) - 6.3);
        const double tauw = 0.5 * kRw * fw * c.orb * c.orb;
        const double phi = angle(i);
        taumax = std::hypot(c.taub + tauw * std::cos(phi), tauw * std::sin(phi));
      }
      for (int k = 1; k <= 2; ++k) {
        SCOPED_TRACE(testing::Message() << "cell " << i << " class " << k);
        const double qt = 0.5 / (kRw * 9.81) * std::max(0.0, taumax - double(varsigma(i, k)) * taucr(k)) * c.uv;
        EXPECT_NEAR(CtstarP(i, k), kRs * qt / std::max(double(c.uv) * c.h, 1e-15),
                    1e-4 * kRs * qt / (c.uv * c.h) + 1e-9);
        float qb, qs;
        if (mode == 2) {
          VANRIJN_LOAD_CURRENT(c.h, c.uv, diam(k), 0.8e-3f, dstar(k), varsigma(i, k), qb, qs);
        } else {
          VANRIJN_LOAD_WAVES(c.h, c.uv, c.orb, c.per, diam(k), 0.8e-3f, dstar(k), varsigma(i, k), qb, qs);
        }
        // No bed load in the split: rsk is 1 wherever there is suspended load.
        EXPECT_FLOAT_EQ(rsk(i, k), qs > 0.0f ? 1.0f : 0.0f);
      }
    }
    EXPECT_GT(CtstarP(4, 1), 0.0f);
  }
}

// LUND-VRAX without waves: zero orbital velocity, a period of 10 s; the
// rates divided by varsigma; sed_mix and sed_prof_ref written; a class
// without transport counts as suspended; qwsk_lund untouched even with
// wave-induced transport switched on.
TEST_F(Capacity, LundVraxCurrentOnly) {
  wave_sed_on = true;
  qwsk_lund.fill(-3.0f);
  SEDCAPAC_LUNDVRAX();
  expect_dry(1);
  for (int i = 2; i <= 6; ++i) {
    const CellState& c = kCells[i - 1];
    float tauc, tauwm, tauwmax, taucwm, taucwmax, tauc_s, taucwm_s, taucwmax_s, fc, fw, fcw;
    LUNDVRAX_STRESS(1, c.h, c.uv, 0.0f, 10.0f, 0.0f, kRs, kRw, 0.3e-3f, tauc, tauwm, tauwmax, taucwm, taucwmax,
                    tauc_s, taucwm_s, taucwmax_s, fc, fw, fcw);
    for (int k = 1; k <= 2; ++k) {
      SCOPED_TRACE(testing::Message() << "cell " << i << " class " << k);
      float cr, eps, qs, pi, usc, usw, qb;
      LUNDVRAX_SUSP(c.h, c.uv, 0.0f, kRs, kRw, diam(k), wsfall(k), dstar(k), tauc, tauwm, tauwmax, taucwm, taucwmax,
                    fc, fw, 0.0f, taucr(k), cr, eps, qs, pi, usc, usw);
      LUNDVRAX_BEDLOAD(kRs, kRw, tauc_s, taucwm_s, taucwmax_s, taucr(k), qb);
      const double b = double(qb) / varsigma(i, k), s = double(qs) / varsigma(i, k);
      near(CtstarP(i, k), kRs * (b + s) / std::max(double(c.uv) * c.h, 1e-15), "CtstarP");
      near(rsk(i, k), std::max(s, 1e-15) / std::max(b + s, 1e-15), "rsk");
      EXPECT_FLOAT_EQ(sed_mix(i, k), eps);
      EXPECT_FLOAT_EQ(sed_prof_ref(i, k), cr);
      EXPECT_EQ(qwsk_lund(i, k), -3.0f);
    }
  }
  // Below the threshold there is no transport: counted as all suspended.
  EXPECT_EQ(CtstarP(3, 2), 0.0f);
  EXPECT_FLOAT_EQ(rsk(3, 2), 1.0f);
  // Halving varsigma doubles the capacity.
  const float before = CtstarP(2, 1);
  for (int i = 1; i <= 6; ++i) varsigma(i, 1) = 0.4f;
  SEDCAPAC_LUNDVRAX();
  EXPECT_NEAR(CtstarP(2, 1), 2.0f * before, 1e-5 * before);
}

// LUND-VRAX with waves and wave-induced transport: the capacity with the
// floor added to the discharge, and the wave-related transport: asymmetry
// everywhere, roller and undertow tapered to the surf zone; zero where the
// waves or the depth are below their limits and in dry cells.
TEST_F(Capacity, LundVraxWaveRelatedTransport) {
  STEER_DATA::run_mode = 4;
  wave_sed_on = true;
  bedload_fac = 0.7f;
  suspload_fac = 1.1f;
  asym_bed_fac = 0.7f * 1.5f;
  roller_sus_fac = 1.1f * 2.0f;
  undertow_sus_fac = 1.1f * 0.5f;
  undertow_bed_fac = 0.7f * 0.5f;
  qwsk_lund.fill(-3.0f);
  SEDCAPAC_LUNDVRAX();
  expect_dry(1);
  for (int i = 2; i <= 6; ++i) {
    const CellState& c = kCells[i - 1];
    const double hrms = c.hgt / std::sqrt(2.0);
    const double kw = 2.0 * M_PI / c.len;
    const double hm = 0.88 / kw * std::tanh(0.78 * kw * c.h / 0.88);
    const double qbr = std::exp(-std::pow(hm / hrms, 2));
    const double taper = 0.5 + 0.5 * std::cos(M_PI * std::min(1.0, 0.5 * std::max(0.0, c.h / std::max(c.hgt2, 0.01f) - 1.0)));
    float tauc, tauwm, tauwmax, taucwm, taucwmax, tauc_s, taucwm_s, taucwmax_s, fc, fw, fcw;
    LUNDVRAX_STRESS(1, c.h, c.uv, c.orb, c.per, angle(i), kRs, kRw, 0.3e-3f, tauc, tauwm, tauwmax, taucwm, taucwmax,
                    tauc_s, taucwm_s, taucwmax_s, fc, fw, fcw);
    for (int k = 1; k <= 2; ++k) {
      SCOPED_TRACE(testing::Message() << "cell " << i << " class " << k);
      float cr, eps, qs, pi, usc, usw, qb;
      LUNDVRAX_SUSP(c.h, c.uv, c.orb, kRs, kRw, diam(k), wsfall(k), dstar(k), tauc, tauwm, tauwmax, taucwm, taucwmax,
                    fc, fw, 5.0f * c.hgt, taucr(k), cr, eps, qs, pi, usc, usw);
      LUNDVRAX_BEDLOAD(kRs, kRw, tauc_s, taucwm_s, taucwmax_s, taucr(k), qb);
      const double b = 0.7 * qb / varsigma(i, k), s = 1.1 * qs / varsigma(i, k);
      near(CtstarP(i, k), kRs * (b + s) / (double(c.uv) * c.h + 1e-15), "CtstarP");
      if (i >= 5) {
        EXPECT_EQ(qwsk_lund(i, k), 0.0f);  // below the depth or height limits: nothing, not last step's
        continue;
      }
      float uu, uu2, qsu, qst, qbu, qba;
      LUNDVRAX_UNDERTOW(c.h, c.hgt, c.per, c.len, float(qbr), kRs, kRw, diam(k), wsfall(k), fc, taucr(k), taucwm_s,
                        taucwmax_s, cr, eps, uu, uu2, qsu, qst, qbu);
      LUNDVRAX_ASYM_BEDLOAD(c.h, float(hrms), c.per, c.len, 0.9f * c.orb, kRs, kRw, diam(k), fw, taucr(k), taucwm_s,
                            taucwmax_s, qba);
      const double asym = 0.7 * 1.5 * qba;
      const double surf = 2.2 * qst - 0.55 * qsu - 0.35 * qbu;
      const double expected = kRs * (asym + taper * surf);
      EXPECT_NEAR(qwsk_lund(i, k), expected, 1e-4 * (kRs * (std::fabs(asym) + std::fabs(surf))) + 1e-12);
      if (i == 4) {
        EXPECT_NEAR(qwsk_lund(i, k), kRs * asym, 1e-5 * kRs * std::fabs(asym));  // beyond the surf zone
      }
      if (i == 2) {
        EXPECT_NE(surf, 0.0);
      }
    }
  }
  EXPECT_EQ(qwsk_lund(1, 1), 0.0f);  // dry
  EXPECT_NEAR(0.5 + 0.5 * std::cos(M_PI * 0.25), 0.8535534, 1e-7);  // the outer surf-zone taper of cell 3
}

}  // namespace
