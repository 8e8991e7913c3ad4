// grain_formulas.h - point formulas of a sediment grain: class diameters and
// bounds, settling velocity, porosity, incipient motion and the bed-slope
// factors of the critical shear stress.
//
// Stateless, single precision. Diameters are in m (POROSITY_WU: mm),
// velocities in m/s, stresses in Pa, angles in radians. D* is the
// dimensionless grain size d * dstar_fac, passed in by the caller. The reduced
// gravity SED_DATA::gred and the viscosity FLOW_DATA::visc_kin enter as
// constants. Nothing is checked: a diameter of zero or a zero repose slope
// gives the non-finite values of float arithmetic, and the callers test the
// results.
//
// Arrays are passed as a pointer to their element 1.
#pragma once

// Class diameters as the geometric means of the bounds: d(k) = sqrt(b(k) b(k+1)),
// k = 1..n; n < 1 writes nothing.
void CLASS_DIAMETERS_FROM_BOUNDS(int n, const float* b, float* d);

// Class bounds b(1..n+1) around the diameters d(1..n): inner bounds at the
// geometric means of neighbours, outer bounds mirrored in the logarithm about
// the outer diameters. A single class gets b(1) = b(2) = d(1) (there is no
// neighbour to place the bounds from); n < 1 writes nothing.
void CLASS_BOUNDS_FROM_DIAMETERS(int n, const float* d, float* b);

// Diameter below which the fraction p of the distribution f(1..n) lies
// (p on the scale of the fractions), geometric within the bracketing class.
// A p that no class brackets gives the lowest bound b(1) (p at or below the
// start) or the highest bound b(n+1) (p above the total). dc(1..n), the class
// diameters, is part of the family's argument list and is not needed.
void PERCENTILE_DIAMETER(int n, const float* dc, const float* b, const float* f, float p, float& diameter);

// Settling velocity of Soulsby with hindered settling at volume concentration
// c (0 gives clear water).
float FALL_VELOCITY_SOULSBY(float nu, float d, float dstar, float c);

// Settling velocity of van Rijn: Stokes for 65 um < d <= 100 um, Zanke up to
// 1 mm, 1.1 sqrt(g' d) for silt below 65 um and for gravel.
float FALL_VELOCITY_VANRIJN(float nu, float d);

// Settling velocity of Wu and Wang with the Corey shape factor sf.
float FALL_VELOCITY_WU(float sf, float d, float dstar);

// Bed porosity of Wu and Wang from the median diameter in mm.
float POROSITY_WU(float d50_mm);

// Factor of Dey on the critical shear stress on a sloping bed: s1 streamwise,
// s2 transverse slope, tan_phi the tangent of the angle of repose.
float DEY_SLOPE_FACTOR(float s1, float s2, float tan_phi);

// Shear stress of Wu corrected for a bed slope of angle alpha (positive
// downslope) under the repose angle phi.
float WU_SLOPE_SHEAR(float alpha, float phi, float tau, float tauc);

// Critical Shields parameter of Soulsby and Whitehouse.
float CRIT_SHIELDS_SOULSBY(float dstar);

// Critical Shields parameter of Wu: a power law in D* by ranges, each closed
// below and open above.
float CRIT_SHIELDS_WU(float dstar);

// Critical depth-averaged velocity of Soulsby in depth h.
float CRIT_VELOCITY_SOULSBY(float d, float dstar, float h);

// Critical depth-averaged velocity of van Rijn; fine branch below d50 = 0.5 mm.
float CRIT_VELOCITY_VANRIJN(float d50, float d90, float h);

// Critical near-bed orbital velocity of van Rijn for wave period t; fine
// branch below d = 0.5 mm.
float CRIT_ORBITAL_VELOCITY(float d, float t);
