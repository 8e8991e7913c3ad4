// q3d_terms.cpp - what the vertical structure of the current gives the
// depth-averaged model and its neighbours: the depth-integrated momentum
// dispersion h (int u'^2, int u'v', int v'^2), the dispersive sediment flux
// of an exponential concentration profile, the surface current, the
// wave-weighted depth mean of the current and the current at the layer
// heights. Nothing calls these yet; each loops over the active cells in order.
//
// The integrals over the depth are in closed form. Several closed forms
// cancel badly for a nearly uniform column (small m, b or a): their
// constants are formed in double precision and the results stored in single
// precision. The cosh-weighted mean of the linear-viscosity form has no
// elementary closed form; it is integrated by Gauss-Legendre quadrature in
// t = ln(1 + m s) / ln(1 + m), where the integrand is smooth, to the
// precision of the stored result.
#include <array>
#include <cmath>

#include "FLOW_DATA.h"
#include "FRIC_DATA.h"
#include "GRID_DATA.h"
#include "Q3D_DATA.h"
#include "SED_DATA.h"
#include "STEER_DATA.h"
#include "WAVE_FIELD_DATA.h"
#include "base/math_functions.h"
#include "flow/friction.h"
#include "flow/q3d.h"
#include "flow/q3d_column.h"

namespace {

// pi^2/6 - 1 = int (ln s + 1)(ln(1 - s) + 1) ds with the sign of the cross term.
constexpr double log_cross = 0.64493406;

// int s ln(1 + m s) ds and int ln^2(1 + m s) ds over (0, 1).
double varvis_j1(double m) {
  const double l = std::log1p(m);
  return ((1.0 - 1.0 / (m * m)) * l - 0.5 + 1.0 / m) / 2.0;
}
double varvis_j2(double m) {
  const double l = std::log1p(m);
  return (1.0 + 1.0 / m) * l * l - 2.0 * (1.0 + 1.0 / m) * l + 2.0;
}

// Gauss-Legendre nodes and weights of `order` points on (-1, 1), by Newton's
// iteration on the Legendre polynomial; computed once.
constexpr int gl_order = 16;
struct GaussLegendre {
  std::array<double, gl_order> x{}, w{};
  GaussLegendre() {
    const double pi = 3.14159265358979323846;
    for (int k = 0; k < gl_order; ++k) {
      double z = std::cos(pi * (k + 0.75) / (gl_order + 0.5));
      double dp = 1.0;
      for (int it = 0; it < 100; ++it) {
        double p0 = 1.0, p1 = z;
        for (int n = 2; n <= gl_order; ++n) {
          const double p2 = ((2.0 * n - 1.0) * z * p1 - (n - 1.0) * p0) / n;
          p0 = p1;
          p1 = p2;
        }
        dp = gl_order * (z * p1 - p0) / (z * z - 1.0);
        const double dz = p1 / dp;
        z -= dz;
        if (std::fabs(dz) < 1e-15) break;
      }
      x[static_cast<std::size_t>(k)] = z;
      w[static_cast<std::size_t>(k)] = 2.0 / ((1.0 - z * z) * dp * dp);
    }
  }
};

const GaussLegendre& gauss_legendre() {
  static const GaussLegendre gl;
  return gl;
}

// (a / sinh a) int ln(1 + m s) cosh(a s) ds over (0, 1), in t where
// s = ((1 + m)^t - 1) / m and ln(1 + m s) = t ln(1 + m).
double weighted_log_mean(double a, double m) {
  const GaussLegendre& gl = gauss_legendre();
  const double l = std::log1p(m);
  constexpr int panels = 32;
  double sum = 0.0;
  for (int p = 0; p < panels; ++p) {
    const double t0 = static_cast<double>(p) / panels;
    const double half = 0.5 / panels;
    for (int k = 0; k < gl_order; ++k) {
      const double t = t0 + half * (1.0 + gl.x[static_cast<std::size_t>(k)]);
      const double growth = std::exp(t * l);  // (1 + m)^t
      const double s = (growth - 1.0) / m;
      sum += gl.w[static_cast<std::size_t>(k)] * half * (t * l) * std::cosh(a * s) * l * growth / m;
    }
  }
  return a / std::sinh(a) * sum;
}

// The surface values of the deviation into the wave-current arrays, then
// their correction of the tensor.
void surface_correction(int i, float sx, float sy) {
  Q3D_DATA::wc_usurf(i) = sx;
  Q3D_DATA::wc_vsurf(i) = sy;
  Q3D_WAVECUR_DISP(i);
}

// The surf-zone column with the bed stress of the cell (streaming as given).
void surf_coefficients(int i, bool streaming, bool quad, float& ue, float& ve, q3d::SurfZone& z) {
  float tbx = 0.0f, tby = 0.0f;
  q3d::eulerian_and_bed(i, streaming, ue, ve, tbx, tby);
  q3d::surf_zone_column(i, quad, tbx, tby, z);
}

}  // namespace

// ---- Formula routines ----

void Q3D_DISP_QUAD(float h, float ax, float ay, float bx, float by, float& dxx, float& dxy, float& dyy) {
  // int f^2 = 4/45, int f g = 1/12, int g^2 = 1/12 for f = s^2 - 1/3, g = s - 1/2.
  dxx = h * (4.0f / 45.0f * ax * ax + ax * bx / 6.0f + bx * bx / 12.0f);
  dxy = h * (4.0f / 45.0f * ax * ay + (ax * by + ay * bx) / 12.0f + bx * by / 12.0f);
  dyy = h * (4.0f / 45.0f * ay * ay + ay * by / 6.0f + by * by / 12.0f);
}

void Q3D_DISP_VARVIS(float h, float ax, float ay, float bx, float by, float m, float mux, float muy, float& dxx,
                     float& dxy, float& dyy) {
  const double j1 = varvis_j1(m), j2 = varvis_j2(m);
  const double hx = h;
  dxx = static_cast<float>(hx * (ax * ax / 3.0 + 2.0 * ax * bx * j1 + bx * bx * j2 - mux * mux));
  dxy = static_cast<float>(hx * (ax * ay / 3.0 + (ax * by + ay * bx) * j1 + bx * by * j2 - mux * muy));
  dyy = static_cast<float>(hx * (ay * ay / 3.0 + 2.0 * ay * by * j1 + by * by * j2 - muy * muy));
}

void Q3D_DISP_LOG(float h, float ue, float ve, float wrx, float wry, float tx, float ty, float z0h, float ew,
                  float& dxx, float& dxy, float& dyy) {
  const float d = 1.0f + std::log(z0h);
  const float l = 1.0f + std::log(ew);
  const float bx = q3d::term_wind_amp * wrx;
  const float by = q3d::term_wind_amp * wry;
  const float c = static_cast<float>(log_cross) / (d * l);
  // The bilinear form of two deviations (p, b, t) = uE M + b P + t Q.
  auto form = [&](float p1, float b1, float t1, float p2, float b2, float t2) {
    return h * (p1 * p2 / (d * d) + b1 * b2 / (l * l) + t1 * t2 / 3.0f + (p1 * b2 + p2 * b1) * c -
                (p1 * t2 + p2 * t1) / (2.0f * d) - (b1 * t2 + b2 * t1) / (2.0f * l));
  };
  dxx = form(ue, bx, tx, ue, bx, tx);
  dxy = form(ue, bx, tx, ve, by, ty);
  dyy = form(ve, by, ty, ve, by, ty);
}

void Q3D_DISP_POWER(float h, float ue, float ve, float wrx, float wry, float tx, float ty, float mb, float ms,
                    float& dxx, float& dxy, float& dyy) {
  const float cc = 1.0f / (mb * (mb + 2.0f));
  const float ee = 1.0f / (ms * (ms + 2.0f));
  const float ce = (mb + 1.0f) * (ms + 1.0f) / (mb + ms + mb * ms) - 1.0f;
  const float cq = 1.0f / (2.0f * mb + 1.0f);
  const float eq = 1.0f / (2.0f * ms + 1.0f);
  const float bx = q3d::term_wind_amp * wrx;
  const float by = q3d::term_wind_amp * wry;
  auto form = [&](float p1, float b1, float t1, float p2, float b2, float t2) {
    return h * (p1 * p2 * cc + b1 * b2 * ee + t1 * t2 / 3.0f + (p1 * b2 + p2 * b1) * ce + (p1 * t2 + p2 * t1) * cq +
                (b1 * t2 + b2 * t1) * eq);
  };
  dxx = form(ue, bx, tx, ue, bx, tx);
  dxy = form(ue, bx, tx, ve, by, ty);
  dyy = form(ve, by, ty, ve, by, ty);
}

void Q3D_SURF_QUAD(float ax, float ay, float bx, float by, float& sx, float& sy) {
  sx = 2.0f / 3.0f * ax + 0.5f * bx;
  sy = 2.0f / 3.0f * ay + 0.5f * by;
}

void Q3D_SURF_VARVIS(float ax, float ay, float bx, float by, float m, float mux, float muy, float& sx, float& sy) {
  const float l = std::log(1.0f + m);
  sx = ax + bx * l - mux;
  sy = ay + by * l - muy;
}

void Q3D_SURF_LOG(float ue, float ve, float wrx, float wry, float tx, float ty, float z0h, float ew, float& sx,
                  float& sy) {
  const float lz = std::log(z0h);
  const float le = std::log(ew);
  const float fm = lz / (lz + 1.0f) - 1.0f;
  // The surface layer taken where ln(1 - s) = -11.511568, about 1e-5 of the
  // depth below the surface (at the surface itself it is unbounded).
  const float fw = (-11.511568f - le) / (le + 1.0f) + 1.0f;
  sx = ue * fm + tx + q3d::term_wind_amp * wrx * fw;
  sy = ve * fm + ty + q3d::term_wind_amp * wry * fw;
}

void Q3D_SURF_POWER(float ue, float ve, float wrx, float wry, float tx, float ty, float mb, float ms, float& sx,
                    float& sy) {
  // C(1) = 1/mb, E(1) = 1/ms, Q(1) = 1.
  sx = ue / mb + tx + q3d::term_wind_amp * wrx / ms;
  sy = ve / mb + ty + q3d::term_wind_amp * wry / ms;
}

void Q3D_SEDFLUX_QUAD(float b, float cref, float ax, float ay, float bx, float by, float& qx, float& qy) {
  // int f exp(-b s) and int g exp(-b s), arranged without exp(b).
  const double bd = b;
  const double e = std::exp(-bd);
  const double k1 = 2.0 * (1.0 - e) / (bd * bd * bd) - 2.0 * e / (bd * bd) - (2.0 * e + 1.0) / (3.0 * bd);
  const double k2 = (1.0 - e) / (bd * bd) - (1.0 + e) / (2.0 * bd);
  qx = static_cast<float>(cref * (ax * k1 + bx * k2));
  qy = static_cast<float>(cref * (ay * k1 + by * k2));
}

void Q3D_WAVG_QUAD(float a, float ax, float ay, float bx, float by, float& wx, float& wy) {
  const double ad = a;
  // (a / sinh a) int f cosh(a s) and the same of g.
  const double wf = 2.0 / 3.0 + 2.0 / (ad * ad) - 2.0 / (ad * std::tanh(ad));
  const double wg = 0.5 - std::tanh(ad / 2.0) / ad;
  wx = static_cast<float>(ax * wf + bx * wg);
  wy = static_cast<float>(ay * wf + by * wg);
}

void Q3D_WAVG_VARVIS(float a, float ax, float ay, float bx, float by, float m, float mux, float muy, float& wx,
                     float& wy) {
  const double ad = a;
  // (a / sinh a) int s cosh(a s) = 1 - tanh(a/2) / a; the weights sum to 1.
  const double ws = 1.0 - std::tanh(ad / 2.0) / ad;
  const double wl = weighted_log_mean(ad, m);
  wx = static_cast<float>(ax * ws + bx * wl - mux);
  wy = static_cast<float>(ay * ws + by * wl - muy);
}

void Q3D_WAVG_LOG(float h, float ue, float ve, float tx, float ty, float z0h, float wrx, float wry, float ew,
                  float k, float& wx, float& wy) {
  const float e = k * h < 10.0f ? k * h : 10.0f;
  const float a = 2.0f * e;
  // Shi(a) = (Re E1(a) - Re E1(-a)) / 2.
  const float shi = (EXPINT_SERIES(a).real() - EXPINT_SERIES(-a).real()) / 2.0f;
  const float lz = std::log(z0h);
  const float fm = (shi / std::sinh(a) + lz) / (lz + 1.0f);
  const float fw = q3d::profile_wind_amp * e * e / (-1.0f - std::log(ew)) *
                   (0.5f / std::cosh(e) + 0.0556f * e / std::sinh(e));
  const float ft = 1.0f - std::tanh(e) / e;
  wx = ue * fm + wrx * fw + tx * ft;
  wy = ve * fm + wry * fw + ty * ft;
}

void Q3D_WAVECUR_DISP(int i) {
  using namespace Q3D_DATA;
  const float a = wavecur_factor * FLOW_DATA::h(i);
  const float us = FLOW_DATA::us(i);
  const float vs = FLOW_DATA::vs(i);
  disp_xx(i) -= 2.0f * a * us * wc_usurf(i);
  disp_xy(i) -= a * (us * wc_vsurf(i) + vs * wc_usurf(i));
  disp_yy(i) -= 2.0f * a * vs * wc_vsurf(i);
}

// ---- Cell loops ----

void Q3D_DISPERSION() {
  using namespace Q3D_DATA;
  for (int i = 1; i <= GRID_DATA::ncells; ++i) {
    const float h = FLOW_DATA::h(i);
    if (FLOW_DATA::iwet(i) == 0) {
      disp_xx(i) = disp_xy(i) = disp_yy(i) = 0.0f;
      continue;
    }
    float ue = 0.0f, ve = 0.0f, tbx = 0.0f, tby = 0.0f;
    q3d::eulerian_and_bed(i, q3d::streaming_on(), ue, ve, tbx, tby);
    if (q3d::surf_zone(i)) {
      q3d::SurfZone z;
      q3d::surf_zone_column(i, prof_surf == 1, tbx, tby, z);
      float sx = 0.0f, sy = 0.0f;
      if (z.quad) {
        Q3D_DISP_QUAD(h, z.ax, z.ay, z.bx, z.by, disp_xx(i), disp_xy(i), disp_yy(i));
        Q3D_SURF_QUAD(z.ax, z.ay, z.bx, z.by, sx, sy);
      } else {
        Q3D_DISP_VARVIS(h, z.ax, z.ay, z.bx, z.by, z.m, z.mux, z.muy, disp_xx(i), disp_xy(i), disp_yy(i));
        Q3D_SURF_VARVIS(z.ax, z.ay, z.bx, z.by, z.m, z.mux, z.muy, sx, sy);
      }
      if (wavecur_on) surface_correction(i, sx, sy);
      continue;
    }
    q3d::Streamwise s;
    float kappa = 0.0f;
    q3d::streamwise_column(i, ue, ve, s, kappa);
    float sx = 0.0f, sy = 0.0f;
    if (prof_stream == 1) {
      Q3D_DISP_LOG(h, ue, ve, s.wrx, s.wry, s.tx, s.ty, s.z0h, s.ew, disp_xx(i), disp_xy(i), disp_yy(i));
      Q3D_SURF_LOG(ue, ve, s.wrx, s.wry, s.tx, s.ty, s.z0h, s.ew, sx, sy);
    } else if (prof_stream == 2) {
      const float mb = FRIC_NEG2LOG10(s.z0h), ms = FRIC_NEG2LOG10(s.ew);
      Q3D_DISP_POWER(h, ue, ve, s.wrx, s.wry, s.tx, s.ty, mb, ms, disp_xx(i), disp_xy(i), disp_yy(i));
      Q3D_SURF_POWER(ue, ve, s.wrx, s.wry, s.tx, s.ty, mb, ms, sx, sy);
    } else {
      continue;
    }
    if (wavecur_on) surface_correction(i, sx, sy);
  }
}

void Q3D_SED_DISPERSION() {
  using namespace Q3D_DATA;
  const int nsed = SED_DATA::nsed;
  for (int i = 1; i <= GRID_DATA::ncells; ++i) {
    if (FLOW_DATA::iwet(i) == 0) {
      for (int k = 1; k <= nsed; ++k) sedq_x(i, k) = sedq_y(i, k) = 0.0f;
      continue;
    }
    // Always the constant-viscosity form, from the stresses without streaming.
    float ue = 0.0f, ve = 0.0f;
    q3d::SurfZone z;
    surf_coefficients(i, false, true, ue, ve, z);
    const float h = FLOW_DATA::h(i);
    for (int k = 1; k <= nsed; ++k) {
      const float b = h * SED_DATA::wsfall(k) / SED_DATA::sed_mix(i, k);
      Q3D_SEDFLUX_QUAD(b, SED_DATA::sed_prof_ref(i, k), z.ax, z.ay, z.bx, z.by, sedq_x(i, k), sedq_y(i, k));
    }
  }
}

void Q3D_SURFACE_VEL(qel::Array1<float>& us_out, qel::Array1<float>& vs_out) {
  using namespace Q3D_DATA;
  const bool waves = STEER_DATA::run_mode >= 3;
  for (int i = 1; i <= GRID_DATA::ncells; ++i) {
    if (FLOW_DATA::iwet(i) == 0) {
      us_out(i) = vs_out(i) = 0.0f;
      continue;
    }
    float ue = 0.0f, ve = 0.0f;
    if (!waves) {
      // The streamwise branch; its bed stress is not used.
      float tbx = 0.0f, tby = 0.0f, kappa = 0.0f;
      q3d::eulerian_and_bed(i, false, ue, ve, tbx, tby);
      q3d::Streamwise s;
      q3d::streamwise_column(i, ue, ve, s, kappa);
      if (prof_stream == 1) {
        Q3D_SURF_LOG(ue, ve, s.wrx, s.wry, s.tx, s.ty, s.z0h, s.ew, wc_usurf(i), wc_vsurf(i));
      } else if (prof_stream == 2) {
        Q3D_SURF_POWER(ue, ve, s.wrx, s.wry, s.tx, s.ty, FRIC_NEG2LOG10(s.z0h), FRIC_NEG2LOG10(s.ew), wc_usurf(i),
                       wc_vsurf(i));
      }
    } else {
      // The surf-zone form everywhere, without a dissipation threshold.
      q3d::SurfZone z;
      surf_coefficients(i, FRIC_DATA::bbl_streaming, prof_surf == 1, ue, ve, z);
      if (z.quad)
        Q3D_SURF_QUAD(z.ax, z.ay, z.bx, z.by, wc_usurf(i), wc_vsurf(i));
      else
        Q3D_SURF_VARVIS(z.ax, z.ay, z.bx, z.by, z.m, z.mux, z.muy, wc_usurf(i), wc_vsurf(i));
    }
    us_out(i) = ue + wc_usurf(i);
    vs_out(i) = ve + wc_vsurf(i);
  }
}

void Q3D_WEIGHTED_VEL(qel::Array1<float>& uw_out, qel::Array1<float>& vw_out) {
  using namespace Q3D_DATA;
  for (int i = 1; i <= GRID_DATA::ncells; ++i) {
    if (FLOW_DATA::iwet(i) == 0) {
      uw_out(i) = vw_out(i) = 0.0f;
      continue;
    }
    const float k = 6.2831855f / WAVE_FIELD_DATA::Wlen(i);
    float ue = 0.0f, ve = 0.0f;
    q3d::SurfZone z;
    surf_coefficients(i, FRIC_DATA::bbl_streaming, prof_surf == 1, ue, ve, z);
    const float two_kh = 2.0f * k * FLOW_DATA::h(i);
    const float a = two_kh < 20.0f ? two_kh : 20.0f;
    float wx = 0.0f, wy = 0.0f;
    if (z.quad)
      Q3D_WAVG_QUAD(a, z.ax, z.ay, z.bx, z.by, wx, wy);
    else
      Q3D_WAVG_VARVIS(a, z.ax, z.ay, z.bx, z.by, z.m, z.mux, z.muy, wx, wy);
    uw_out(i) = ue + wx;
    vw_out(i) = ve + wy;
  }
}

void Q3D_LAYER_VEL() {
  using namespace Q3D_DATA;
  for (int i = 1; i <= GRID_DATA::ncells; ++i) {
    int kind = 0;
    float ue = 0.0f, ve = 0.0f, tx = 0.0f, ty = 0.0f, wrx = 0.0f, wry = 0.0f, z0h = 0.0f, ew = 0.0f;
    float kappa = 0.0f, nu = 0.0f, nub = 0.0f, slope = 0.0f;
    Q3D_PROFILE_POINT(i, nlayers, sig_lay.data(), kind, ue, ve, tx, ty, wrx, wry, z0h, ew, kappa, nu, nub, slope,
                      u_lay.column(i), v_lay.column(i));
  }
}
