// lundvrax_kernels.h - the point kernels of the LUND-VRAX transport formula:
// roughness, friction factors and bed stresses of current and waves; the
// suspended load with its diffusivity and reference concentration; the bed
// load; the transport by the undertow and by wave asymmetry; a fit of the
// fraction of breaking waves.
//
// Stateless, single precision, everything through the arguments. h depth,
// d50 and dk diameters (m); U current speed, Uw near-bed orbital velocity, ws
// settling velocity (m/s); T wave period (s); L wave length, H wave height
// (m); rhos, rhow sediment and water density (kg/m^3); stresses in Pa; phi the
// angle between waves and current (rad). Shields parameters are
// theta = tau / ((rhos - rhow) 9.81 dk). "Total" quantities include the ripple
// roughness, "skin" ones (suffix _s) only grain and mobile-bed roughness.
// Transport rates are volumes per unit width and time (m^2/s); the reference
// concentration is a volume fraction.
#pragma once

// Roughness, friction factors and stresses of one cell. flag = 1 includes the
// ripple roughness; any other flag leaves it out, so total and skin values are
// equal. Outputs: current stress tauc, mean and largest wave stress tauwm,
// tauwmax, mean and largest combined stress taucwm, taucwmax, the skin values
// tauc_s, taucwm_s, taucwmax_s, and the friction factors fc (current), fw
// (waves), fcw (combined, weighted by U / (U + Uw)).
void LUNDVRAX_STRESS(int flag, float h, float u, float uw, float t, float phi, float rhos, float rhow, float d50,
                     float& tauc, float& tauwm, float& tauwmax, float& taucwm, float& taucwmax, float& tauc_s,
                     float& taucwm_s, float& taucwmax_s, float& fc, float& fw, float& fcw);

// Suspended load of one class: reference concentration cr, sediment
// diffusivity eps (m^2/s, at least 1e-6), load qs, the integral factor
// profile_int (eps/ws (1 - exp(-h ws/eps)), written only when the load is
// formed) and the current and wave friction velocities ustar_c, ustar_w. dbr
// is the wave energy dissipation by breaking.
void LUNDVRAX_SUSP(float h, float u, float uw, float rhos, float rhow, float dk, float ws, float dstar, float tauc,
                   float tauwm, float tauwmax, float taucwm, float taucwmax, float fc, float fw, float dbr, float taucr,
                   float& cr, float& eps, float& qs, float& profile_int, float& ustar_c, float& ustar_w);

// Bed load of one class from the skin stresses; zero unless the largest
// combined skin stress exceeds 0.2 taucr.
void LUNDVRAX_BEDLOAD(float rhos, float rhow, float tauc_s, float taucwm_s, float taucwmax_s, float taucr, float& qb);

// Undertow of breaking and non-breaking waves (H the wave height, qbr the
// fraction of breaking waves) and the transport it carries: undertow velocity
// uu, its value above the trough uu2, suspended load below (qsu) and above
// (qst) the trough, bed load qbu. All zero when uu < 1e-4.
void LUNDVRAX_UNDERTOW(float h, float hgt, float t, float len, float qbr, float rhos, float rhow, float dk, float ws,
                       float fc, float taucr, float taucwm_s, float taucwmax_s, float cr, float eps, float& uu,
                       float& uu2, float& qsu, float& qst, float& qbu);

// The same with the rms height given and the roller term from the roller
// argument r in place of the breaking fraction.
void LUNDVRAX_UNDERTOW_ROLLER(float h, float hrms, float t, float len, float r, float rhos, float rhow, float dk,
                              float ws, float fc, float taucr, float taucwm_s, float taucwmax_s, float cr, float eps,
                              float& uu, float& uu2, float& qsu, float& qst, float& qbu);

// Bed load by wave asymmetry, from an Ursell-type number. The wave length is
// part of the argument list and not used.
void LUNDVRAX_ASYM_BEDLOAD(float h, float hrms, float t, float len, float uw, float rhos, float rhow, float dk,
                           float fw, float taucr, float taucwm_s, float taucwmax_s, float& qba);

// Fraction of breaking waves as a polynomial of r = (H / gamma / h)^2:
// 0 below r = 0.13, 1 from r = 1.
void BREAK_FRACTION_POLY(float h, float hgt, float gamma, float& qbr);
