// FRIC_DATA - bottom friction: the friction coefficient of every cell and
// the friction settings.
#pragma once

#include "qel_array.h"

namespace FRIC_DATA {

inline qel::Array1<float> cfrict;  // bottom friction coefficient per cell
inline qel::Array1<float> uelwc;   // per-cell friction quantity reported beside the eddy viscosity
inline qel::Array1<float> z0;      // roughness length per cell, m (ks / 30)
inline qel::Array1<float> taub;    // mean bed shear stress per cell, Pa

}  // namespace FRIC_DATA
