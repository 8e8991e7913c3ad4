// friction_bedforms.h - a log-law drag solved through the smooth-to-rough
// transition, two ripple predictors and small friction formulas. The module
// offers them; nothing in a run calls them.
#pragma once

#include <optional>

// X = Cd U (m/s) of a log-law profile in depth h over roughness length z0
// at the current speed u, iterated through the viscous, transitional and
// rough regimes (kinematic viscosity FLOW_DATA::visc_kin).
void FRIC_DRAG_ITER(float h, float z0, float u, float& x);

// Ripple height eta and length lambda (m) under waves and a current, relaxed
// towards their equilibrium over the time step dt (s), or set to it when dt
// is absent. s relative density, d grain diameter (m), dstar dimensionless
// grain size, thetacr critical Shields number, h depth (m), u current speed,
// uw orbital velocity (m/s), t wave period (s). The wave friction factor uses
// the grain roughness ks = 2.5 d.
void RIPPLE_EVOLVE(float s, float d, float dstar, float thetacr, float h, float u, float uw, float t, float& eta,
                   float& lambda, std::optional<float> dt = std::nullopt);

// Equilibrium wave-ripple height and length by the mobility number
// uw^2 / ((s - 1) g d), at least 1000 d / 7 and 1000 d.
void RIPPLE_EQUILIBRIUM(float s, float d, float uw, float t, float& eta, float& lambda);

// ks / 30.
float FRIC_Z0_FROM_KS(float ks);
// 5.67 a sqrt(b - c).
float FRIC_SQRT_EXCESS(float a, float b, float c);
// r1 = a1 / (1.5625 (a2/a3) (ln(a2 / (a4 + a5)) - 1)^2 + 1), r2 = r1 (8 a2/a3 + 1).
void FRIC_LOG_DAMPING(float a1, float a2, float a3, float a4, float a5, float& r1, float& r2);
