// Q3D_DATA - the quasi-3D module: vertical current profiles reconstructed
// from the depth-averaged flow, the dispersion and column terms derived from
// them, the vertical eddy viscosity and the surface shear velocity.
//
// The module is offered but not wired into the start-up: in a run every
// setting keeps its start value of zero (every switch off, every coefficient
// 0, nvgrid and nlayers 0) and no array is allocated. Q3D_DEFAULTS gives the
// defaults of the table in the comments; the card routine, the set-up and
// the summary are called directly by those who use the mode.
//
// Relative heights sigma run from 0 at the bed to 1 at the surface.
#pragma once

#include <array>
#include <string>

#include "qel_array.h"

namespace Q3D_DATA {

// ---- Settings (defaults of Q3D_DEFAULTS in brackets) ----
inline bool q3d_on = false;          // quasi-3D mode (off)
inline bool q3d_to_flow = false;     // dispersion terms act on the flow (on)
inline bool wavecur_on = false;      // wave-current interaction terms (off)
inline float wavecur_factor = 0.0f;  // factor of the wave-current correction (0.5)
inline int eff_vel_method = 0;       // wave effective velocity, 0..3 into eff_vel_names (1 MEAN)
inline int prof_stream = 0;          // streamwise profile: 0 NONE, 1 LOG, 2 POWER (1)
inline int prof_trans = 0;           // transverse profile: 0 NONE, 1 LINEAR (0)
inline int prof_surf = 0;            // surf-zone profile: 0 NONE, 1 QUAD, 2 LOG (0)
inline float visv_base = 0.0f;       // background vertical eddy viscosity, m^2/s (1e-4)
inline float visv_cel = 0.0f;        // celerity coefficient (0)
inline float visv_shear = 0.0f;      // shear coefficient (0.067)
inline float visv_surf = 0.0f;       // fraction of the breaking dissipation acting on the surface (0.5)
inline float visv_slope_base = 0.0f;  // base of the viscosity slope, m/s (0.05)
inline float visv_slope_coef = 0.0f;  // coefficient of the viscosity slope (0.0085)
inline int nvgrid = 0;               // heights of a point profile, 5..100 (50)
inline bool layers_on = false;       // layer velocities (off)
inline int nlayers = 0;              // layers, 2..10 (3)

// ---- Name tables (20 characters, blank-padded; index = the setting's value) ----
inline constexpr int q3d_name_length = 20;
inline std::string q3d_name(const char* word) {
  std::string name(word);
  name.resize(q3d_name_length, ' ');
  return name;
}
inline const std::array<std::string, 4> eff_vel_names = {q3d_name("NONE"), q3d_name("MEAN"), q3d_name("SURFACE"),
                                                         q3d_name("WEIGHTED")};
// prof_trans uses entries 0..1; prof_stream entries 2..4 (value + 2).
inline const std::array<std::string, 5> prof_names = {q3d_name("NONE"), q3d_name("LINEAR"), q3d_name("NONE"),
                                                      q3d_name("LOG"), q3d_name("POWER")};
inline const std::array<std::string, 3> surf_names = {q3d_name("NONE"), q3d_name("QUAD"), q3d_name("LOG")};

// ---- Arrays (Q3D_INIT) ----
inline qel::Array1<float> disp_xx, disp_xy, disp_yy;  // (ncellsd) depth-integrated dispersion tensor
inline qel::Array1<float> wc_usurf, wc_vsurf;         // (ncellsd) surface velocity deviation (wavecur_on)
inline qel::Array2<float> sedq_x, sedq_y;             // (ncellsd, nsed) dispersive sediment flux terms
inline qel::Array1<float> sig_prof;                   // (nvgrid) heights of a point profile
inline qel::Array1<float> u_prof, v_prof;             // (nvgrid) velocities of a point profile
inline qel::Array1<float> sig_lay;                    // (nlayers) heights of the layers
inline qel::Array2<float> u_lay, v_lay;               // (nlayers, ncellsd) layer velocities

}  // namespace Q3D_DATA
