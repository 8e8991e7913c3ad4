// WAVE_FIELD_DATA - wave fields on the flow grid, set by the flow-wave
// coupling at every steering time and read by the flow and sediment steps.
//
// Per-cell arrays of extent ncellsd, single precision.
#pragma once

#include "qel_array.h"

namespace WAVE_FIELD_DATA {

inline qel::Array1<float> Whgt;      // wave height, m
inline qel::Array1<float> Wper;      // wave period, s
inline qel::Array1<float> Wlen;      // wave length, m
inline qel::Array1<float> wavestrx;  // x component of the wave forcing
inline qel::Array1<float> wavestry;  // y component of the wave forcing
inline qel::Array1<float> Worb;      // bottom orbital velocity, m/s
inline qel::Array1<float> Worbrep;   // representative bottom orbital velocity, m/s
inline qel::Array1<float> Wdiss;     // breaking dissipation
inline qel::Array1<float> Wbrk;      // breaking field
inline qel::Array1<float> wunitx, wunity;  // unit vector of the wave direction, flow-grid axes
inline qel::Array1<float> Wroller;   // roller energy from the wave grid
inline qel::Array1<float> Wang;      // wave direction, radians

}  // namespace WAVE_FIELD_DATA
