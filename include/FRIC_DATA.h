// FRIC_DATA - bottom and wall friction: how the bed roughness is given, the
// wave-current mean-stress model, the wall-friction and bed-slope switches,
// the friction state of every cell and the coefficient tables of the fitted
// mean-stress models.
//
// The bed stress per unit density of a cell is cfrict * uelwc * (velocity);
// the momentum equations carry the bottom friction as the sink
// bslope_fac * cfrict * uelwc * areap. cfrict, mann and z0 are three measures
// of one roughness: the card input fills one of them (FRIC_INIT), the
// evaluation of every outer iteration derives the other two for the current
// depth (FRIC_EVAL).
//
// Per-cell arrays have length ncellsd; ghost cells hold the roughness of
// their first active neighbour.
#pragma once

#include <array>
#include <string>

#include "qel_array.h"

namespace FRIC_DATA {

// ---- Settings (FRIC_DEFAULT, FRIC_CARD) ----
inline int fric_input = 0;         // 0 not given, 1 drag coefficient, 2 Manning's n, 3 roughness height, 4 linear
inline bool fric_const = false;    // true: fric_value everywhere; false: the dataset fric_file/fric_path
inline std::string fric_file;      // file of the roughness dataset
inline std::string fric_path;      // path of the dataset inside the file
inline float fric_value = 0.0f;    // Cd (-), n (s/m^(1/3)), ks (m) or linear coefficient (1/s)
inline int stress_model = 1;       // wave-current mean-stress model, 1..7 into fric_names
inline float wave_fric_coef = 0.65f;  // wave friction coefficient of QUAD
inline bool use_wall_fric = true;  // log-law friction at closed sides
inline float wall_fric_factor = 1.0f;  // wall roughness length = factor * z0 of the cell
inline bool bedslope_fric = false;     // friction factor sqrt(1 + |grad zb|^2) while the bed moves
inline bool bbl_streaming = false;     // bottom-boundary-layer streaming

// Entries 1..7 name the mean-stress models (index = stress_model), 8..10 the
// input kinds 1..3; each 32 characters, blank-padded. Entry 0 is unused.
inline constexpr int fric_name_length = 32;
inline const std::array<std::string, 11> fric_names = [] {
  std::array<std::string, 11> names;
  const char* words[11] = {"",     "QUAD", "DATA2", "DATA13", "HT91", "F84", "DSK88", "GM79", "DRAG_COEF",
                           "MANNING_COEF", "ROUGHNESS_HEIGHT"};
  for (int k = 0; k < 11; ++k) {
    names[static_cast<std::size_t>(k)] = words[k];
    if (k > 0) names[static_cast<std::size_t>(k)].resize(fric_name_length, ' ');
  }
  return names;
}();

// ---- Per cell (FRIC_INIT allocates, FRIC_EVAL rewrites) ----
inline qel::Array1<float> mann;        // Manning's n
inline qel::Array1<float> cfrict;      // bottom drag coefficient Cd
inline qel::Array1<float> z0;          // roughness length, m (ks / 30)
inline qel::Array1<float> uelwc;       // effective velocity of the friction term, m/s
inline qel::Array1<float> taub;        // mean bed shear stress, Pa
inline qel::Array1<float> ustar;       // bed shear velocity, m/s
inline qel::Array1<float> bslope_fac;  // bed-slope friction factor (1 on a flat bed)
inline qel::Array1<float> fric_sink;      // bottom-friction sink of the implicit momentum equations
inline qel::Array1<float> fric_sink_exp;  // the same for the explicit schemes (not filled)

// ---- Coefficient tables of the fitted mean-stress models (FRIC_COEF_TABLES) ----
// lnfw_tab(k), k = 2..5: ln fw at A/z0 = 10^k; lncd_tab(k): ln Cd of the
// HT91 curve at h/z0 = 10^k. Slots 0 and 1 are unused.
inline float lnfw_tab[6] = {0.0f, 0.0f, 0.0f, 0.0f, 0.0f, 0.0f};
inline float lncd_tab[6] = {0.0f, 0.0f, 0.0f, 0.0f, 0.0f, 0.0f};
inline float exp_i = 0.0f;  // exponent of |cos phi| in a, m, n (maximum stress)
inline float exp_j = 0.0f;  // exponent of |cos phi| in b, p, q (mean stress)
// Each coefficient T = T1 + T2 C + (T3 + T4 C) X, stored [coefficient][term 1..4 at 0..3].
inline float coef_amn[3][4] = {};  // a, m, n
inline float coef_bpq[3][4] = {};  // b, p, q

// ---- Other names by which parts of the model know these ----
inline qel::Array1<float>& fric_sp = fric_sink;
inline bool& wall_fric_on = use_wall_fric;
inline bool& bbl_streaming_on = bbl_streaming;
inline qel::Array1<float>& manning = mann;
inline qel::Array1<float>& mann_n = mann;

}  // namespace FRIC_DATA
