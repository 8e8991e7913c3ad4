// q3d_column.h - the steps of the quasi-3D column model shared by the point
// profiles (q3d_column.cpp) and the column terms (q3d_terms.cpp).
#pragma once

namespace q3d {

// The wind amplitude factor of the profiles and of the depth-integrated terms.
inline constexpr float profile_wind_amp = 0.035355337f;
inline constexpr float term_wind_amp = 0.034921516f;

// Eulerian mean velocity (ue, ve) = (u - us, v - vs) of cell i and the bed
// stress vector taub (ue, ve) / |(ue, ve)|, less the bottom-boundary-layer
// streaming term along the waves when `streaming`.
void eulerian_and_bed(int i, bool streaming, float& ue, float& ve, float& tbx, float& tby);

// Streaming is taken in runs with coupled waves when switched on.
bool streaming_on();

// The surf zone: waves coupled and a breaking dissipation above 0.001.
bool surf_zone(int i);

// The surf-zone deviation of cell i: the surface stress, its shear velocity,
// the depth-mean viscosity nu, and the coefficients of the QUAD form
// (constant viscosity, when `quad`) or of the linear viscosity (nub, slope, m,
// mux, muy).
struct SurfZone {
  bool quad = true;
  float tsx = 0.0f, tsy = 0.0f, ustar_s = 0.0f, nu = 0.0f;
  float nub = 0.0f, slope = 0.0f;
  float ax = 0.0f, ay = 0.0f, bx = 0.0f, by = 0.0f;
  float m = 0.0f, mux = 0.0f, muy = 0.0f;
};
void surf_zone_column(int i, bool quad, float tbx, float tby, SurfZone& z);

// The streamwise terms of cell i: the wind relative to the current, the
// relative surface roughness ew and the relative bed roughness z0h; with the
// transverse profile on, the curvature kappa and the amplitudes tx, ty
// (else tx = ty = 0 and kappa untouched).
struct Streamwise {
  float wrx = 0.0f, wry = 0.0f, ew = 0.0f, z0h = 0.0f, tx = 0.0f, ty = 0.0f;
};
void streamwise_column(int i, float ue, float ve, Streamwise& s, float& kappa);

}  // namespace q3d
