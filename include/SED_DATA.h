// SED_DATA - sediment size classes, bed layers, concentrations, bed
// fractions and the other sediment fields.
#pragma once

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
inline qel::Array2<float> Sb;        // bed-slope term (cell, class)
inline qel::Array2<float> varsigma;  // hiding/exposure factor (cell, class)
inline qel::Array2<float> CtstarP;   // potential transport capacity (cell, class)
inline qel::Array2<float> Ctkstar;   // equilibrium concentration (cell, class)
inline qel::Array2<float> rsk;       // fraction of suspended load (cell, class)

}  // namespace SED_DATA
