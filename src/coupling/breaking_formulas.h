// breaking_formulas.h - depth-limited breaking of random waves: the largest
// wave a depth can carry and, from it, the fraction of breaking waves and the
// energy they dissipate. Shared by the wave model's breaking dissipation and
// its march over the grid columns.
//
// Stateless, single precision, gravity 9.81. Heights in m, depths in m, wave
// numbers in rad/m, frequencies in Hz; the dissipation D is an energy flux per
// unit density (m^3/s^3, negative: energy is lost) and Dc = 8 (-D) / (g H^2)
// the dissipation rate per unit of wave energy (1/s).
#pragma once

// Breaking height Hm = 0.88 / max(k, 1e-6) * tanh(gamma k h / 0.88) with the
// depth-dependent breaker index gamma = 0.29 + 0.76 k h. The bed slope along
// the wave direction is accepted but does not enter the result.
void BREAK_HEIGHT_MAX(float h, float slope, float kw, float& hmax);

// Breaking terms of the exponential fraction of breaking waves,
// Q = 15.7053 exp(-2.754 / (H/Hm)^1.342) (1 from H = Hm on), for the
// root-mean-square height H, the breaking height Hm and the frequency f:
// Q > 0.02 gives D = -(g/4) f Q Hm^2, its rate Dc and flag 1; otherwise Q,
// D, Dc and the flag are 0. Below H = 1e-4 m there is no wave: D, Dc and the
// flag are 0 and Q keeps the value it had.
void BREAK_DISS_EXP_TERMS(float hmax, float hrms, float f, float& qb, float& diss, int& flag, float& rate);

// Breaking terms of the fraction of breaking waves of a Rayleigh height
// distribution truncated at Hm, Q = 1 + 0.942809 (R^3 + 1.5 R) exp(-R^2)
// - erf(R), R = Hm/H, clamped to [0, 1], in the depth h: Q > 0.05 gives
// D = -2.601269 f Q H^3 / max(h, 1e-4), its rate Dc and flag 1; otherwise all
// four are 0. Below H = 1e-4 m as BREAK_DISS_EXP_TERMS.
void BREAK_DISS_ERF_TERMS(float h, float hmax, float hrms, float f, float& qb, float& diss, int& flag,
                          float& rate);
