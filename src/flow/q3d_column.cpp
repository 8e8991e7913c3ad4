// q3d_column.cpp - the quasi-3D column model: the surface stress and shear
// velocity, the vertical eddy viscosity, the coefficients of the surf-zone
// and streamwise deviations, the four profile forms and the point profile of
// a cell.
//
// In the surf zone the shear stress varies linearly from the bed stress tb to
// the surface stress ts over the depth, and rho nu du/dz = tau:
//   constant nu:            u' = Ax (s^2 - 1/3) + Bx (s - 1/2),
//                           Ax = h (tsx - tbx) / (2 rho nu), Bx = h tbx / (rho nu)
//   nu = nub + slope h s:   u' = Ax s + Bx ln(1 + m s) - mux, m = h slope / nub,
//                           Ax = (tsx - tbx) / (rho slope), Bx = tbx / (rho slope) - Ax / m
// Elsewhere the log or power law of the current, a wind-driven surface layer
// and a transverse part driven by the streamline curvature and the Coriolis
// parameter (secondary flow in bends).
//
// Outputs of Q3D_PROFILE_POINT by branch:
//   kind         3 surf QUAD | 4 surf linear nu | 1 LOG | 2 POWER | 0 NONE
//   u, v         profile       profile            profile  profile   unchanged
//   ue, ve       set in every branch
//   nu           set           set                0        0         0
//   nub, slope   nu, 0         linear nu          0        0         0
//   wrx..ew      0             0                  set      set       set
//   tx, ty       0             0                  transverse amplitudes, or 0
//   kappa        untouched     untouched          set when the transverse profile is on
// A dry cell gets u = v = 0 at every height and nothing else.
#include "flow/q3d_column.h"

#include <cmath>

#include "FLOW_DATA.h"
#include "FRIC_DATA.h"
#include "GRID_DATA.h"
#include "MET_DATA.h"
#include "Q3D_DATA.h"
#include "ROLLER_DATA.h"
#include "STEER_DATA.h"
#include "WAVE_FIELD_DATA.h"
#include "base/water_props.h"
#include "flow/friction.h"
#include "flow/q3d.h"
#include "met/wind_drag.h"

namespace {

bool waves_coupled() { return STEER_DATA::run_mode >= 3; }

float sign_of(float x) { return x < 0.0f ? -1.0f : 1.0f; }

}  // namespace

namespace q3d {

bool streaming_on() { return waves_coupled() && FRIC_DATA::bbl_streaming; }

void eulerian_and_bed(int i, bool streaming, float& ue, float& ve, float& tbx, float& tby) {
  using namespace FLOW_DATA;
  float speed = 0.0f;
  FRIC_REL_VEL(FRIC_DATA::taub(i), u(i), v(i), us(i), vs(i), ue, ve, speed, tbx, tby);
  if (streaming) {
    using namespace WAVE_FIELD_DATA;
    const float s = WAVE_BED_TERM(0.0f, Worbrep(i), Wper(i), Wlen(i));
    tbx -= wunitx(i) * s;
    tby -= wunity(i) * s;
  }
}

bool surf_zone(int i) { return waves_coupled() && WAVE_FIELD_DATA::wavediss(i) > 0.001f; }

void surf_zone_column(int i, bool quad, float tbx, float tby, SurfZone& z) {
  const float h = FLOW_DATA::h(i);
  const float rho = FLOW_DATA::rho_water;
  WAVE_TRANSPORT_VEL(i, z.tsx, z.tsy, z.ustar_s);
  z.nu = Q3D_VERT_EDDYVIS(h, FRIC_DATA::taub(i), z.ustar_s);
  z.quad = quad;
  if (quad) {
    Q3D_COEF_QUAD(h, rho, z.nu, z.tsx, z.tsy, tbx, tby, z.ax, z.ay, z.bx, z.by);
    z.nub = z.nu;
    z.slope = 0.0f;
  } else {
    Q3D_VISC_SLOPE(h, WAVE_FIELD_DATA::Whgt(i), z.nu, z.slope, z.nub);
    Q3D_COEF_VARVIS(h, rho, z.nub, z.slope, z.tsx, z.tsy, tbx, tby, z.ax, z.ay, z.bx, z.by, z.m, z.mux, z.muy);
  }
}

void streamwise_column(int i, float ue, float ve, Streamwise& s, float& kappa) {
  using namespace MET_DATA;
  // The wind relative to the current: the cell's wind where fields or
  // stations are in use, else the wind of the curve.
  const bool cell_wind = windpres_field_on || metsta_on;
  const float wx = cell_wind ? wind_u(i) : wind_curve_u;
  const float wy = cell_wind ? wind_v(i) : wind_curve_v;
  s.wrx = wx - ue;
  s.wry = wy - ve;
  s.ew = WIND_PROFILE_FACTOR(s.wrx, s.wry);
  s.z0h = WAVE_FRIC_FACTOR(FRIC_DATA::uelwc(i), FLOW_DATA::uv(i), FRIC_DATA::cfrict(i));
  s.tx = 0.0f;
  s.ty = 0.0f;
  if (Q3D_DATA::prof_trans > 0) {
    using namespace FLOW_DATA;
    kappa = STREAMWISE_CURVATURE(ue, ve, uv(i), dux(i), duy(i), dvx(i), dvy(i));
    Q3D_TRANSVERSE_COEF(h(i), ue, ve, s.z0h, kappa, fcor(i), s.tx, s.ty);
  }
}

}  // namespace q3d

float WAVE_TRANSPORT_VEL(int i, float& tx, float& ty, float& ustar_s) {
  using namespace MET_DATA;
  using FLOW_DATA::h;
  tx = 0.0f;
  ty = 0.0f;
  // Breaking waves and the roller push on the surface: the share visv_surf
  // of the dissipation, over the celerity, times the relative amplitude.
  if (waves_coupled()) {
    using namespace WAVE_FIELD_DATA;
    const float a = 0.5f * Whgt(i) / 1.4142135f / h(i);
    const float r = 1.0f / std::sqrt(9.81f * h(i));
    const float alpha = ROLLER_DATA::rol_eff_coef;
    const float d = 9.81f * alpha * ROLLER_DATA::rol_diss_coef * Wroller(i) + (1.0f - alpha) * wavediss(i);
    const float tau = Q3D_DATA::visv_surf * d * r;
    tx = wunitx(i) * tau * a;
    ty = wunity(i) * tau * a;
  }
  // The wind stress as the meteorological forcing holds it.
  if (!wind_lagrangian) {
    if (wind_curve_on) {
      tx += tauwind_curve_x;
      ty += tauwind_curve_y;
    } else if (windpres_field_on || metsta_on) {
      tx += tauwindx(i);
      ty += tauwindy(i);
    }
  } else {
    using FLOW_DATA::u;
    using FLOW_DATA::us;
    using FLOW_DATA::v;
    using FLOW_DATA::vs;
    const float area = GRID_DATA::areap(i);
    if (wind_curve_on) {
      tx += wind_coef(i) * (wind_curve_u - u(i) + us(i)) / area;
      ty += wind_coef(i) * (wind_curve_v - v(i) + vs(i)) / area;
    } else if (windpres_field_on || metsta_on) {
      tx += wind_coef(i) * (wind_u(i) - u(i) + us(i)) / area;
      ty += wind_coef(i) * (wind_v(i) - v(i) + vs(i)) / area;
    }
  }
  ustar_s = std::sqrt(std::sqrt(tx * tx + ty * ty) / FLOW_DATA::rho_water);
  return ustar_s;
}

float Q3D_VERT_EDDYVIS(float depth, float a, float b) {
  using namespace Q3D_DATA;
  return (visv_cel * std::sqrt(9.81f * depth) + visv_shear * (a + b)) * depth + visv_base;
}

void Q3D_COEF_QUAD(float h, float rho, float nu, float tsx, float tsy, float tbx, float tby, float& ax, float& ay,
                   float& bx, float& by) {
  const float c = h / (rho * nu);
  ax = 0.5f * c * (tsx - tbx);
  ay = 0.5f * c * (tsy - tby);
  bx = c * tbx;
  by = c * tby;
}

void Q3D_VISC_SLOPE(float h, float whgt, float nu, float& slope, float& nub) {
  using namespace Q3D_DATA;
  const float from_waves = visv_slope_coef * std::sqrt(9.81f * h) / (0.7071f * whgt / h) + visv_slope_base;
  const float most = 2.0f * (nu - FLOW_DATA::visc_kin) / h;
  slope = from_waves < most ? from_waves : most;
  // Depth mean nu unless the floor acts.
  const float bed = nu - slope * h / 2.0f;
  nub = bed > 1.0e-6f ? bed : 1.0e-6f;
}

void Q3D_COEF_VARVIS(float h, float rho, float nub, float slope, float tsx, float tsy, float tbx, float tby,
                     float& ax, float& ay, float& bx, float& by, float& m, float& mux, float& muy) {
  m = h * slope / nub;
  ax = (tsx - tbx) / (rho * slope);
  ay = (tsy - tby) / (rho * slope);
  bx = tbx / (rho * slope) - ax / m;
  by = tby / (rho * slope) - ay / m;
  // Depth mean of ln(1 + m s).
  const float l1 = ((1.0f + m) * std::log(1.0f + m) - m) / m;
  mux = 0.5f * ax + bx * l1;
  muy = 0.5f * ay + by * l1;
}

void Q3D_TRANSVERSE_COEF(float h, float ue, float ve, float z0h, float kappa, float fcor, float& tx, float& ty) {
  const float a = std::log(1.0f / z0h);
  const float g = 6.25f * (1.5f - 3.0f / (a - 1.0f));
  tx = (std::fabs(ve) * kappa + sign_of(ve) * 0.5f * fcor) * h * g;
  ty = (-sign_of(ue) * 0.5f * fcor - std::fabs(ue) * kappa) * h * g;
}

void Q3D_PROF_QUAD(int n, const float* sig, float ue, float ve, float ax, float ay, float bx, float by, float* u,
                   float* v) {
  for (int j = 0; j < n; ++j) {
    const float f = sig[j] * sig[j] - 1.0f / 3.0f;
    const float g = sig[j] - 0.5f;
    u[j] = ue + ax * f + bx * g;
    v[j] = ve + ay * f + by * g;
  }
}

void Q3D_PROF_VARVIS(int n, const float* sig, float ue, float ve, float ax, float ay, float bx, float by, float m,
                     float mux, float muy, float* u, float* v) {
  for (int j = 0; j < n; ++j) {
    const float l = std::log(1.0f + m * sig[j]);
    u[j] = ue + ax * sig[j] + bx * l - mux;
    v[j] = ve + ay * sig[j] + by * l - muy;
  }
}

void Q3D_PROF_LOG(int n, const float* sig, float ue, float ve, float wrx, float wry, float tx, float ty, float z0h,
                  float ew, float* u, float* v) {
  if (n < 1) return;
  // A first height below the roughness serves as the roughness itself.
  const float zr = z0h < sig[0] ? z0h : sig[0];
  const float a = std::log(1.0f / zr) - 1.0f;
  const float d = 1.0f - std::log(1.0f / ew);
  for (int j = 0; j < n; ++j) {
    const float m = std::log(sig[j] / zr) / a - 1.0f;
    const float p = 1.0f + std::log((1.0f - sig[j]) / ew) / d;
    const float q = 2.0f * sig[j] - 1.0f;
    u[j] = ue + ue * m + q3d::profile_wind_amp * wrx * p + tx * q;
    v[j] = ve + ve * m + q3d::profile_wind_amp * wry * p + ty * q;
  }
}

void Q3D_PROF_POWER(int n, const float* sig, float ue, float ve, float wrx, float wry, float tx, float ty, float z0h,
                    float ew, float* u, float* v) {
  const float mb = FRIC_NEG2LOG10(z0h);
  const float ms = FRIC_NEG2LOG10(ew);
  for (int j = 0; j < n; ++j) {
    const float c = std::pow(sig[j], 1.0f / mb) * (mb + 1.0f) / mb - 1.0f;
    const float e = std::pow(sig[j], 1.0f / ms) * (ms + 1.0f) / ms - 1.0f;
    const float q = 2.0f * sig[j] - 1.0f;
    u[j] = ue + ue * c + q3d::profile_wind_amp * wrx * e + tx * q;
    v[j] = ve + ve * c + q3d::profile_wind_amp * wry * e + ty * q;
  }
}

void Q3D_PROFILE_POINT(int i, int n, const float* sig, int& kind, float& ue, float& ve, float& tx, float& ty,
                       float& wrx, float& wry, float& z0h, float& ew, float& kappa, float& nu, float& nub,
                       float& slope, float* u, float* v) {
  if (FLOW_DATA::iwet(i) == 0) {
    for (int j = 0; j < n; ++j) {
      u[j] = 0.0f;
      v[j] = 0.0f;
    }
    return;
  }
  float tbx = 0.0f, tby = 0.0f;
  q3d::eulerian_and_bed(i, q3d::streaming_on(), ue, ve, tbx, tby);

  if (q3d::surf_zone(i)) {
    q3d::SurfZone z;
    q3d::surf_zone_column(i, Q3D_DATA::prof_surf == 1, tbx, tby, z);
    nu = z.nu;
    nub = z.nub;
    slope = z.slope;
    if (z.quad) {
      Q3D_PROF_QUAD(n, sig, ue, ve, z.ax, z.ay, z.bx, z.by, u, v);
      kind = 3;
    } else {
      Q3D_PROF_VARVIS(n, sig, ue, ve, z.ax, z.ay, z.bx, z.by, z.m, z.mux, z.muy, u, v);
      kind = 4;
    }
    wrx = wry = z0h = ew = 0.0f;
    tx = ty = 0.0f;
    return;
  }

  nu = nub = slope = 0.0f;
  q3d::Streamwise s;
  q3d::streamwise_column(i, ue, ve, s, kappa);
  wrx = s.wrx;
  wry = s.wry;
  ew = s.ew;
  z0h = s.z0h;
  tx = s.tx;
  ty = s.ty;
  switch (Q3D_DATA::prof_stream) {
    case 1:
      Q3D_PROF_LOG(n, sig, ue, ve, wrx, wry, tx, ty, z0h, ew, u, v);
      kind = 1;
      break;
    case 2:
      Q3D_PROF_POWER(n, sig, ue, ve, wrx, wry, tx, ty, z0h, ew, u, v);
      kind = 2;
      break;
    default:
      kind = 0;
      break;
  }
}
