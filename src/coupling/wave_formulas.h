// wave_formulas.h - formulas of linear and cnoidal wave theory shared by the
// coupling and the wave model: bottom orbital velocities of a wave and of a
// spectrum, the wave number and wavelength on a current, and the parameters
// of a cnoidal wave. (The breaking formulas are in breaking_formulas.h.)
//
// Stateless, single precision, gravity 9.81. Depths, heights and wavelengths
// in m, periods in s, angular frequencies in rad/s, wave numbers in rad/m,
// directions in radians measured like the angle of the current (u, v)
// (cosine with u, sine with v), currents in m/s.
#pragma once

// Representative near-bed orbital velocity of a random sea of height H and
// period T in the depth h, from the explicit fit in the time scale
// Tn = sqrt(h/g): 0.19 (1 + tanh(1.34 - 7.76 Tn/T)) H / Tn.
float REP_ORBITAL_VELOCITY(float h, float H, float T);
