// SED_DATA - sediment size classes, bed layers, concentrations, bed
// fractions and the other sediment fields.
#pragma once

#include <array>

#include "qel_array.h"

namespace SED_DATA {

inline bool sed_on = false;       // sediment transport is on
inline bool single_size = true;   // one grain size, no sorting
inline int conc_profile = 1;      // form of the total-load correction factor
inline int nsed = 0;              // size classes
inline int nlay = 0;              // bed layers (layer 1 is the mixing layer)
// The bed changes in the current step (past the bed-change start, with a
// morphological factor of at least 1e-6); set by the sediment step.
inline bool morph_on = false;

inline qel::Array1<float> zb1;    // bed elevation at the start of the step (per cell)
inline qel::Array2<float> Ctk, Ctk1, ctk2;  // concentration (cell, class)
inline qel::Array2<float> btk, btk1, btk2;  // total-load correction factor (cell, class)
inline qel::Array3<float> pbk;    // bed fraction (cell, class, layer)
inline qel::Array2<float> pbk1;   // mixing-layer fraction at the start of the step (cell, class)
inline qel::Array2<float> db, db1;  // bed-layer thickness (cell, layer)

// ---- Fields read by the solver-failure report ----
inline qel::Array1<float> alphat;    // total-load adaptation coefficient (cell)
inline qel::Array1<float> dzb;       // bed change of the step (cell), m
inline qel::Array2<float> dzbk;      // bed change per class (cell, class), m
inline qel::Array1<float> wsfall;    // settling velocity (class), m/s
inline qel::Array2<float> sed_prof_ref, sed_mix;  // profile parameter, mixing coefficient (cell, class)
inline qel::Array2<float> Sb;        // bed-slope term (cell, class)
inline qel::Array2<float> varsigma;  // hiding/exposure factor (cell, class)
inline qel::Array2<float> CtstarP;   // potential transport capacity (cell, class)
inline qel::Array2<float> Ctkstar;   // equilibrium concentration (cell, class)
inline qel::Array2<float> rsk;       // fraction of suspended load (cell, class)

// ---- Settings read by the output ----
inline int sed_model = 1;          // 1 NET, 3 EXNER (no capacity is computed)
inline int adapt_tot_method = 1;   // total-load adaptation method, 1 to 6
inline bool wave_sed_on = false;   // wave-induced transport is on
// The 13 percentiles with a dataset entry in every bed layer; perc_on[i - 1]
// tells that percentile perc_list[i - 1] is used by the bed composition.
inline constexpr int n_perc = 13;
inline constexpr std::array<int, n_perc> perc_list = {5, 10, 16, 20, 30, 35, 40, 50, 65, 75, 84, 90, 95};
inline std::array<bool, n_perc> perc_on{};
// One bed layer (layer 1 is the top layer): how its composition was given
// (0 NONE, 1 D50_SIGMA, 2 D16_D50_D84, 3 D35_D50_D90, 4 SIZE_CLASS_FRACTIONS,
// 5 FRACTIONS_DATASET, 6 PERCENTILES).
struct bed_layer_rec {
  int comp_method = 0;
};
inline qel::Array1<bed_layer_rec> bed_layer;

// ---- Fields read by the output ----
inline qel::Array1<float> Ct;          // total concentration (cell), kg/m^3
inline qel::Array1<float> Ctstar;      // total transport capacity (cell), kg/m^3
inline qel::Array1<float> rs;          // suspended fraction of the total load (cell)
inline qel::Array1<float> qtx, qty;    // total transport (cell), kg/m/s
inline qel::Array1<float> d50, d90;    // median and 90th-percentile diameter of the mixing layer (cell), m
inline qel::Array1<float> zb0;         // bed elevation at the start of the run (cell), m
inline qel::Array1<float> lsus, ltot;  // suspended-load and total-load adaptation lengths (cell), m
inline qel::Array1<float> sed_resmax;  // largest normalised residual over the classes (cell)
inline qel::Array2<float> bsk;         // suspended-load correction factor (cell, class)
inline qel::Array2<float> qwsk;        // wave-induced transport (cell, class), m^2/s
inline qel::Array1<float> diamlim;     // (nsed + 1) class bounds, m: class k spans k to k + 1
inline qel::Array1<float> logdiamlim;  // their natural logarithms

// ---- Other names by which parts of the model know these ----
inline std::array<bool, n_perc>& pct_used = perc_on;
inline qel::Array1<float>& ln_diamlim = logdiamlim;

}  // namespace SED_DATA
