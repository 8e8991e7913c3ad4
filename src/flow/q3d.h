// q3d.h - the quasi-3D module: settings (q3d_settings.cpp), the column model
// with the surface stress, the vertical eddy viscosity and the point profiles
// (q3d_column.cpp), and the dispersion and column terms derived from the
// profiles (q3d_terms.cpp).
//
// The current of a water column is its depth-averaged Eulerian velocity
// (uE, vE) = (u - us, v - vs) plus a deviation of depth mean zero in the
// relative height sigma (0 at the bed, 1 at the surface). In the surf zone of
// runs with coupled waves the deviation follows from the surface stress
// (breaking, roller, wind) and the bed stress with a constant (QUAD) or a
// linearly varying vertical eddy viscosity (VARVIS):
//   QUAD    u' = Ax (sigma^2 - 1/3) + Bx (sigma - 1/2)
//   VARVIS  u' = Ax sigma + Bx ln(1 + m sigma) - mux
// elsewhere it is a streamwise profile of the current plus a wind-driven
// surface profile and a linear transverse (secondary-flow) part:
//   LOG     u' = uE M + bx P + tx Q,  M = ln(sigma/z0h)/A - 1, P = 1 + ln((1-sigma)/ew)/D
//   POWER   u' = uE C + bx E + tx Q,  C = sigma^(1/mb)(mb+1)/mb - 1, E likewise with ms
//   Q = 2 sigma - 1
// with z0h the apparent relative bed roughness and ew the relative surface
// roughness of the wind. The profiles take the wind amplitude
// bx = 0.035355337 Wrx; the depth-integrated terms 0.034921516 Wrx.
#pragma once

#include <string_view>

#include "qel_array.h"

// ---- Settings ----
void Q3D_DEFAULTS();
void Q3D_CARD(std::string_view card, bool& found);
void Q3D_INIT();
void Q3D_PRINT();

// ---- Surface stress and vertical eddy viscosity ----
// Surface stress of cell i (waves when coupled, then the wind; the values
// passed in are not used) and its shear velocity sqrt(|tau| / rho), which is
// also returned.
float WAVE_TRANSPORT_VEL(int i, float& tx, float& ty, float& ustar_s);
// (c_c sqrt(9.81 depth) + c_s (a + b)) depth + nu0.
float Q3D_VERT_EDDYVIS(float depth, float a, float b);

// ---- Column model and point profiles ----
// The profile of cell i at the n relative heights sig[0..n-1] into u, v (see
// the table of outputs in q3d_column.cpp). kind: 0 none, 1 LOG, 2 POWER,
// 3 surf-zone QUAD, 4 surf-zone linear viscosity.
void Q3D_PROFILE_POINT(int i, int n, const float* sig, int& kind, float& ue, float& ve, float& tx, float& ty,
                       float& wrx, float& wry, float& z0h, float& ew, float& kappa, float& nu, float& nub,
                       float& slope, float* u, float* v);
// Surf-zone coefficients with a constant viscosity nu.
void Q3D_COEF_QUAD(float h, float rho, float nu, float tsx, float tsy, float tbx, float tby, float& ax, float& ay,
                   float& bx, float& by);
// The linear viscosity nub + slope h sigma whose depth mean is nu.
void Q3D_VISC_SLOPE(float h, float whgt, float nu, float& slope, float& nub);
// Surf-zone coefficients with the linear viscosity.
void Q3D_COEF_VARVIS(float h, float rho, float nub, float slope, float tsx, float tsy, float tbx, float tby,
                     float& ax, float& ay, float& bx, float& by, float& m, float& mux, float& muy);
// Amplitudes of the transverse shape from the streamline curvature and the
// Coriolis parameter.
void Q3D_TRANSVERSE_COEF(float h, float ue, float ve, float z0h, float kappa, float fcor, float& tx, float& ty);
// The four profile forms at n heights.
void Q3D_PROF_QUAD(int n, const float* sig, float ue, float ve, float ax, float ay, float bx, float by, float* u,
                   float* v);
void Q3D_PROF_VARVIS(int n, const float* sig, float ue, float ve, float ax, float ay, float bx, float by, float m,
                     float mux, float muy, float* u, float* v);
void Q3D_PROF_LOG(int n, const float* sig, float ue, float ve, float wrx, float wry, float tx, float ty, float z0h,
                  float ew, float* u, float* v);
void Q3D_PROF_POWER(int n, const float* sig, float ue, float ve, float wrx, float wry, float tx, float ty, float z0h,
                    float ew, float* u, float* v);

// ---- Dispersion and column terms (nothing calls them) ----
void Q3D_DISPERSION();
void Q3D_SED_DISPERSION();
void Q3D_SURFACE_VEL(qel::Array1<float>& us_out, qel::Array1<float>& vs_out);
void Q3D_WEIGHTED_VEL(qel::Array1<float>& uw_out, qel::Array1<float>& vw_out);
void Q3D_LAYER_VEL();
// The wave-current correction of the dispersion tensor of cell i.
void Q3D_WAVECUR_DISP(int i);

// Depth-integrated products h (int u'^2, int u'v', int v'^2) of each form.
void Q3D_DISP_QUAD(float h, float ax, float ay, float bx, float by, float& dxx, float& dxy, float& dyy);
void Q3D_DISP_VARVIS(float h, float ax, float ay, float bx, float by, float m, float mux, float muy, float& dxx,
                     float& dxy, float& dyy);
void Q3D_DISP_LOG(float h, float ue, float ve, float wrx, float wry, float tx, float ty, float z0h, float ew,
                  float& dxx, float& dxy, float& dyy);
void Q3D_DISP_POWER(float h, float ue, float ve, float wrx, float wry, float tx, float ty, float mb, float ms,
                    float& dxx, float& dxy, float& dyy);
// Surface values of the deviation of each form.
void Q3D_SURF_QUAD(float ax, float ay, float bx, float by, float& sx, float& sy);
void Q3D_SURF_VARVIS(float ax, float ay, float bx, float by, float m, float mux, float muy, float& sx, float& sy);
void Q3D_SURF_LOG(float ue, float ve, float wrx, float wry, float tx, float ty, float z0h, float ew, float& sx,
                  float& sy);
void Q3D_SURF_POWER(float ue, float ve, float wrx, float wry, float tx, float ty, float mb, float ms, float& sx,
                    float& sy);
// c_ref int u'(sigma) exp(-b sigma) dsigma of the QUAD deviation.
void Q3D_SEDFLUX_QUAD(float b, float cref, float ax, float ay, float bx, float by, float& qx, float& qy);
// (a / sinh a) int u'(sigma) cosh(a sigma) dsigma of the surf-zone deviations.
void Q3D_WAVG_QUAD(float a, float ax, float ay, float bx, float by, float& wx, float& wy);
void Q3D_WAVG_VARVIS(float a, float ax, float ay, float bx, float by, float m, float mux, float muy, float& wx,
                     float& wy);
// The cosh-weighted mean of the whole LOG profile (wave number k).
void Q3D_WAVG_LOG(float h, float ue, float ve, float tx, float ty, float z0h, float wrx, float wry, float ew,
                  float k, float& wx, float& wy);
