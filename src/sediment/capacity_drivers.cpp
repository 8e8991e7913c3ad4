// capacity_drivers.cpp - potential transport capacities of the LUND-VRAX,
// VAN_RIJN, WATANABE and SOULSBY formulas.
//
// A driver fills, for every active cell and size class, the potential
// capacity CtstarP(i, k): the depth-mean concentration (kg/m^3) that the
// current and waves could carry over a bed of class k alone,
//
//   CtstarP = rhosed (qb + qs) / (U h),
//
// from the kernels' bed load qb and suspended load qs (m^2/s of grains, each
// times its load scale factor), and the suspended fraction rsk(i, k) of that
// capacity. A dry cell gets CtstarP = 0 and rsk = 1 and nothing else.
//
// The wave-current form of each formula is taken where wave fields exist on
// the flow grid; the current-only form otherwise. The hiding and exposure
// factor varsigma raises the threshold of motion (VAN_RIJN, SOULSBY: the
// critical velocity by sqrt(varsigma); WATANABE: the critical stress) or,
// for LUND-VRAX, divides the rates.
#include <algorithm>
#include <cmath>

#include "FLOW_DATA.h"
#include "FRIC_DATA.h"
#include "GRID_DATA.h"
#include "SED_DATA.h"
#include "STEER_DATA.h"
#include "WAVE_FIELD_DATA.h"
#include "coupling/breaking_dissipation.h"
#include "sediment/capacity_kernels.h"
#include "sediment/lundvrax_kernels.h"
#include "sediment/sediment_step.h"
#include "sediment/sediment_parallel.h"

using namespace SED_DATA;
namespace wf = WAVE_FIELD_DATA;

namespace {

constexpr float kPi = 3.1415927f;

void dry_cell(int i) {
  for (int k = 1; k <= nsed; ++k) {
    CtstarP(i, k) = 0.0f;
    rsk(i, k) = 1.0f;
  }
}

// Angle between the wave direction and the current, as the plain absolute
// difference of the two directions (not reduced to 0..pi: the formulas take
// its cosine and sine).
float wave_current_angle(int i) {
  return std::fabs(wf::waveangle(i) - std::atan2(FLOW_DATA::v(i), FLOW_DATA::u(i)));
}

// Surf-zone taper of the roller and undertow transport: 1 where the depth is
// at most the wave height of the later wave time, falling smoothly to 0 at
// three times that height.
float surf_zone_taper(float h, float hgt2) {
  const float r = 0.5f * std::max(0.0f, h / std::max(hgt2, 0.01f) - 1.0f);
  return 0.5f + 0.5f * std::cos(kPi * std::min(1.0f, r));
}

// Van Rijn loads of class k in cell i (d90 as given), each times its scale
// factor; the wave-current form with the orbital velocity and period.
void vanrijn_scaled(int i, int k, float d90, bool waves, float& qb, float& qs) {
  const float h = FLOW_DATA::h(i), u = FLOW_DATA::uv(i);
  if (waves) {
    VANRIJN_LOAD_WAVES(h, u, wf::Worb(i), wf::Wper(i), diam(k), d90, dstar(k), varsigma(i, k), qb, qs);
  } else {
    VANRIJN_LOAD_CURRENT(h, u, diam(k), d90, dstar(k), varsigma(i, k), qb, qs);
  }
  qb *= bedload_scale;
  qs *= suspload_scale;
}

// Wave-related transport of class k (kg/m/s along the wave direction): bed
// load by wave asymmetry everywhere, roller (onshore) and undertow
// (offshore) transport tapered to the surf zone.
float wave_related_transport(int i, int k, float hrms, float qbr, float taper, float fc, float fw, float taucwm_s,
                             float taucwmax_s) {
  const float h = FLOW_DATA::h(i), rhow = FLOW_DATA::rho_water;
  float uu, uu2, qsu, qst, qbu, qba;
  LUNDVRAX_UNDERTOW(h, wf::Whgt(i), wf::Wper(i), wf::Wlen(i), qbr, rho_sed, rhow, diam(k), wsfall(k), fc,
                    taucrit(k), taucwm_s, taucwmax_s, sed_prof_ref(i, k), sed_mix(i, k), uu, uu2, qsu, qst, qbu);
  LUNDVRAX_ASYM_BEDLOAD(h, hrms, wf::Wper(i), wf::Wlen(i), wf::Worbrep(i), rho_sed, rhow, diam(k), fw, taucrit(k),
                        taucwm_s, taucwmax_s, qba);
  return rho_sed * (asym_bed_fac * qba + taper * (roller_susp_fac * qst - undertow_susp_fac * qsu -
                                                  undertow_bed_fac * qbu));
}

}  // namespace

// LUND-VRAX: stresses of current and waves with the ripple roughness, the
// suspended load from the reference concentration and the diffusivity (kept
// in sed_prof_ref and sed_mix), the bed load from the skin stresses. With
// wave-induced transport on it also forms qwsk_lund; a pair that does not
// form it in this step (dry cell, waves or depth below the limits) gets 0,
// so no transport of an earlier step is spread again. Serial.
void SEDCAPAC_LUNDVRAX() {
  const bool waves = STEER_DATA::waves_on_flow_grid();
  const bool wave_trans = waves && wave_sed_on;
  const float rhow = FLOW_DATA::rho_water, mindep = FLOW_DATA::mindep;
  for (int i = 1; i <= GRID_DATA::ncells; ++i) {
    if (FLOW_DATA::iwet(i) == 0) {
      dry_cell(i);
      if (wave_trans)
        for (int k = 1; k <= nsed; ++k) qwsk_lund(i, k) = 0.0f;
      continue;
    }
    const float h = FLOW_DATA::h(i), u = FLOW_DATA::uv(i);
    // Without waves: no orbital motion, a nominal period of 10 s.
    const float uw = waves ? wf::Worb(i) : 0.0f;
    const float t = waves ? wf::Wper(i) : 10.0f;
    const float phi = waves ? wave_current_angle(i) : 0.0f;
    const float dbr = waves ? wf::Wdiss(i) : 0.0f;
    float tauc, tauwm, tauwmax, taucwm, taucwmax, tauc_s, taucwm_s, taucwmax_s, fc, fw, fcw;
    LUNDVRAX_STRESS(1, h, u, uw, t, phi, rho_sed, rhow, d50(i), tauc, tauwm, tauwmax, taucwm, taucwmax, tauc_s,
                    taucwm_s, taucwmax_s, fc, fw, fcw);

    float hrms = 0.0f, qbr = 0.0f, taper = 0.0f;
    const bool surf = wave_trans && wf::Whgt(i) > 2.0f * mindep && h > 3.0f * mindep;
    if (wave_trans) {
      hrms = wf::Whgt(i) / 1.4142135f;
      BREAK_FRACTION(h, hrms, wf::Wlen(i), 0.78f, qbr);
      taper = surf_zone_taper(h, wf::Whgt2(i));
    }
    for (int k = 1; k <= nsed; ++k) {
      float cr, eps, qs, profile_int, ustar_c, ustar_w, qb;
      LUNDVRAX_SUSP(h, u, uw, rho_sed, rhow, diam(k), wsfall(k), dstar(k), tauc, tauwm, tauwmax, taucwm, taucwmax, fc,
                    fw, dbr, taucrit(k), cr, eps, qs, profile_int, ustar_c, ustar_w);
      sed_prof_ref(i, k) = cr;
      sed_mix(i, k) = eps;
      LUNDVRAX_BEDLOAD(rho_sed, rhow, tauc_s, taucwm_s, taucwmax_s, taucrit(k), qb);
      // The Dey slope factor can make varsigma 0 (no resistance to motion):
      // the rates then stay finite, and the step's cap bounds the capacity.
      const float xi = std::max(varsigma(i, k), 1.0e-6f);
      qb = bedload_scale * qb / xi;
      qs = suspload_scale * qs / xi;
      CtstarP(i, k) = waves ? rho_sed * (qb + qs) / (u * h + 1.0e-15f) : rho_sed * (qb + qs) / std::max(u * h, 1.0e-15f);
      // A class without transport counts as all suspended.
      rsk(i, k) = std::max(qs, 1.0e-15f) / std::max(qb + qs, 1.0e-15f);
      if (wave_trans)
        qwsk_lund(i, k) = surf ? wave_related_transport(i, k, hrms, qbr, taper, fc, fw, taucwm_s, taucwmax_s) : 0.0f;
    }
  }
}

// VAN_RIJN: the van Rijn loads with the class diameter in the roughness term.
void SEDCAPAC_VANRIJN() {
  const bool waves = STEER_DATA::waves_on_flow_grid();
  const int ncells = GRID_DATA::ncells;
#pragma omp parallel for schedule(static) if (qel::sediment::team(GRID_DATA::ncells))
  for (int i = 1; i <= ncells; ++i) {
    if (FLOW_DATA::iwet(i) == 0) {
      dry_cell(i);
      continue;
    }
    const float q = std::max(FLOW_DATA::uv(i) * FLOW_DATA::h(i), 1.0e-15f);
    for (int k = 1; k <= nsed; ++k) {
      float qb, qs;
      vanrijn_scaled(i, k, diam(k), waves, qb, qs);
      CtstarP(i, k) = rho_sed * (qb + qs) / q;
      rsk(i, k) = qs / (qb + qs + 1.0e-15f);
    }
  }
}

// WATANABE: the capacity from the total load a (tau_max - varsigma taucr) U,
// tau_max the largest combined bed stress (the current stress alone without
// waves); the load scale factors do not act on it. The suspended fraction
// comes from the van Rijn loads with the cell's d90. Cells with a current of
// at most 1e-4 m/s count as dry.
void SEDCAPAC_WATANABE() {
  const bool waves = STEER_DATA::waves_on_flow_grid();
  const int ncells = GRID_DATA::ncells;
#pragma omp parallel for schedule(static) if (qel::sediment::team(GRID_DATA::ncells))
  for (int i = 1; i <= ncells; ++i) {
    const float u = FLOW_DATA::uv(i);
    if (static_cast<float>(FLOW_DATA::iwet(i)) * u <= 1.0e-4f) {
      dry_cell(i);
      continue;
    }
    const float taub = FRIC_DATA::taub(i);
    const float taumax = waves ? WATANABE_TAUMAX(d50(i), taub, wave_current_angle(i), wf::Worb(i), wf::Wper(i)) : taub;
    const float q = std::max(u * FLOW_DATA::h(i), 1.0e-15f);
    for (int k = 1; k <= nsed; ++k) {
      const float qt = WATANABE_LOAD(u, taumax, taucrit(k), varsigma(i, k));
      float qb, qs;
      vanrijn_scaled(i, k, d90(i), waves, qb, qs);
      CtstarP(i, k) = rho_sed * qt / q;
      rsk(i, k) = qs / std::max(qb + qs, 1.0e-15f);
    }
  }
}

// SOULSBY: the Soulsby-van Rijn loads; under waves the effective velocity
// adds the rms orbital velocity with the drag coefficient of a roughness
// length of 0.6 mm (the depth itself in shallower water, which gives 0.16).
// The unit discharge is floored at 1e-5 m^2/s.
void SEDCAPAC_SOULSBY() {
  const bool waves = STEER_DATA::waves_on_flow_grid();
  const int ncells = GRID_DATA::ncells;
#pragma omp parallel for schedule(static) if (qel::sediment::team(GRID_DATA::ncells))
  for (int i = 1; i <= ncells; ++i) {
    if (FLOW_DATA::iwet(i) == 0) {
      dry_cell(i);
      continue;
    }
    const float h = FLOW_DATA::h(i), u = FLOW_DATA::uv(i);
    float cd = 0.0f, urms = 0.0f;
    if (waves) {
      const float z0 = std::min(0.0006f, h);
      const float c = 0.4f / (std::log(h / z0) - 1.0f);
      cd = c * c;
      urms = wf::Worbrep(i) / 1.4142135f;
    }
    const float q = std::max(u * h, 1.0e-5f);
    for (int k = 1; k <= nsed; ++k) {
      float qb, qs;
      if (waves) {
        SOULSBY_LOAD_WAVES(h, u, cd, urms, diam(k), diam(k), dstar(k), varsigma(i, k), qb, qs);
      } else {
        SOULSBY_LOAD_CURRENT(h, u, diam(k), diam(k), dstar(k), varsigma(i, k), qb, qs);
      }
      qb *= bedload_scale;
      qs *= suspload_scale;
      CtstarP(i, k) = rho_sed * (qb + qs) / q;
      rsk(i, k) = qs / (qb + qs + 1.0e-15f);
    }
  }
}
