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

// Near-bed orbital velocity amplitude of a wave of height H, period T and
// wavelength L in the depth h, by linear theory: pi H / (T sinh(k h)). The
// height is capped at 0.78 h (a wave cannot be higher than the depth allows),
// the period floored at 2 s and k h = 2 pi h / L capped at 10 (deep water,
// where the velocity vanishes anyway).
float WAVE_ORBITAL_VELOCITY(float h, float H, float T, float L);

// Representative near-bed orbital velocity of a random sea of height H and
// period T in the depth h, from the explicit fit in the time scale
// Tn = sqrt(h/g): 0.19 (1 + tanh(1.34 - 7.76 Tn/T)) H / Tn.
float REP_ORBITAL_VELOCITY(float h, float H, float T);

// Wave number k of the dispersion relation on a current,
// (omega - k Un)^2 = g k tanh(k h), Un = u cos(theta) + v sin(theta), by at
// most six Newton steps from an explicit estimate, until a step changes k by
// less than `tol`. A step that leaves 1e-6 .. 1e6 (wave blocking) gives twice
// the explicit estimate of the still-water wave number; a step that is not a
// number is reported ("ERROR: Calculated NaN value for wk in wavenumber" and
// the inputs, on the console and in the diagnostic file) and gives the
// explicit estimate. The run goes on in both cases.
float wavenumber(float om, float th, float h, float u, float v, float tol = 0.001f);

// Wavelength 2 pi / k on a current, k as in `wavenumber` but without its
// fall-backs: a step below 1e-8 is replaced by half the previous k, and the
// result is 0 when that is below 1e-8 too or when six steps do not converge.
float WAVELENGTH_CURRENT(float om, float th, float h, float u, float v, float tol = 0.001f);

// Near-bed orbital velocity of a JONSWAP sea (peak enhancement 3.3) of
// significant height Hs and peak period Tp in the depth h on the current
// (u, v): the root of twice the integral of the spectrum of the orbital
// velocity, summed over 97 frequencies from 0.2 to 5 times the peak.
void SPECTRAL_ORBITAL_VELOCITY(float Hs, float Tp, float h, float u, float v, float& uorb);

// Cnoidal wave of height H and period T in the depth h: the Ursell number
// Ur = H L^2 / h^3, the wavelength L, the celerity c = L / T and the factor
// B0 (at most 0.125, its sine-wave limit) of the wave energy. The elliptic
// parameter is found by Newton iteration, at most 10 steps, one console line
// per step ("i = ", the step, ", em1 = ", 1 - m, ", Ur = ", Ur).
void CNOIDAL_PARAMETERS(float H, float h, float T, float& Ur, float& L, float& c, float& B0);
