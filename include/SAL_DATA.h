// SAL_DATA - salinity transport: the switch, the settings and the per-cell
// salinity (ppt) at the new, previous and second previous time level.
#pragma once

#include "qel_array.h"

namespace SAL_DATA {

inline bool calc_salinity = false;
inline qel::Array1<float> sal;
inline qel::Array1<float> sal_old;
inline qel::Array1<float> sal_old2;  // three-level scheme only
inline qel::Array1<float> susal;     // explicit source of the salinity equation (the structure terms add to it)
inline qel::Array1<float> sal_normres;  // normalised residual of the last salinity solve (cell)

}  // namespace SAL_DATA
