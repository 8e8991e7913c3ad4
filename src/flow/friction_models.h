// friction_models.h - the fitted wave-current mean-stress models.
//
// Under waves and a current the mean bed stress is the current stress
// enhanced by the waves:
//   taum = tauc Y,  Y = 1 + b x^p (1 - x)^q,  x = tauc / (tauc + tauw),
// with b, p, q fitted as T = T1 + T2 C + (T3 + T4 C) X, C = |cos phi|^exp_j
// (phi the angle between waves and current) and X = log10(fw / Cd). DATA2
// has a fixed form of its own. The models differ in their wave friction
// factor fw (a tabulated curve in ln fw over log10(A/z0), or the smooth and
// rough-bed formulas), their coefficient tables and (HT91) a drag curve of
// their own. Every routine writes uv (current speed relative to the wave mass
// flux), uelwc (effective velocity: the stress per unit density is
// Cd uelwc uv) and taub (Pa) of one cell.
//
// Arguments: rho water density, nu kinematic viscosity, cd the cell's drag
// coefficient, z0 its roughness length, (u, v) the current, (us, vs) the wave
// mass-flux velocity, uw the representative orbital velocity (uw <= 0.001 is
// no waves), t the wave period, wang the wave direction (radians, grid frame).
#pragma once

void FRIC_STRESS_DATA2(float rho, float nu, float cd, float z0, float u, float v, float us, float vs, float uw,
                       float t, float& uv, float& uelwc, float& taub);
void FRIC_STRESS_DATA13(float rho, float nu, float cd, float z0, float u, float v, float us, float vs, float uw,
                        float t, float wang, float& uv, float& uelwc, float& taub);
void FRIC_STRESS_HT91(float rho, float h, float z0, float u, float v, float us, float vs, float uw, float t,
                      float wang, float& uv, float& uelwc, float& taub);
void FRIC_STRESS_F84(float rho, float cd, float z0, float u, float v, float us, float vs, float uw, float t,
                     float wang, float& uv, float& uelwc, float& taub);
void FRIC_STRESS_DSK88(float rho, float cd, float z0, float u, float v, float us, float vs, float uw, float t,
                       float wang, float& uv, float& uelwc, float& taub);
void FRIC_STRESS_GM79(float rho, float cd, float z0, float u, float v, float us, float vs, float uw, float t,
                      float wang, float& uv, float& uelwc, float& taub);

// Fills the tables of FRIC_DATA for stress_model 3..7; other models change nothing.
void FRIC_COEF_TABLES();

// Tabulated friction factor of the model in the tables: A = T uw / 2 pi,
// linear in ln fw over log10(A/z0) between 10^2 and 10^5 (extended from the
// end intervals outside), capped at 0.3.
float FRIC_FW_TABLE(float z0, float uw, float t);
// HT91 drag curve: linear in ln Cd over log10(h/z0) (h floored at 1e-5).
float FRIC_CD_TABLE(float h, float z0);
// Y of the mean stress; 1 when tauc < 1e-15 (phi radians).
float FRIC_MEAN_RATIO(float tauc, float tauw, float cd, float fw, float phi);
// Maximum stress (1 + a x^m (1 - x)^n)(tauc + tauw).
float FRIC_MAX_STRESS(float tauc, float tauw, float cd, float fw, float phi);
// Smooth and rough-bed friction factor, ks = 30 z0, capped at 0.3.
float FRIC_FW_SOULSBY(float nu, float z0, float uw, float t);
// Friction factor 0.00251 exp(5.21 r^-0.2 - 6.3), r = A / (30 z0); 0.3 for r < 1.57.
float FRIC_FW_SWART(float z0, float uw, float t);
