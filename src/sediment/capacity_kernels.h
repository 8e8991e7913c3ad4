// capacity_kernels.h - point kernels of one transport, hiding or adaptation
// formula for one cell and one size class: the Soulsby-van Rijn and van Rijn
// loads, the Watanabe stress and load, the hiding and exposure factors, the
// suspended-load adaptation coefficients and time, and the bed-load velocity.
//
// Stateless, single precision. Depths and diameters in m, velocities in m/s,
// wave period in s, stresses in Pa, angles in radians; loads qb (bed) and qs
// (suspended) are volumes per unit width and time (m^2/s). xi is the hiding
// and exposure factor of the class in the cell: it multiplies the critical
// shear stress, and so a critical velocity by sqrt(xi). The reduced gravity
// SED_DATA::gred, FLOW_DATA::rho_water and SED_DATA::a_watanabe_eff enter as
// constants. The loops, the choice of formula, the bounds on the hiding
// factors and the conversion of a load into a capacity belong to the callers.
#pragma once

// Soulsby-van Rijn total load under waves and a current: U carries the load,
// the effective velocity sqrt(U^2 + 0.018/Cd Urms^2) sets the mobility.
void SOULSBY_LOAD_WAVES(float h, float u, float cd, float urms, float d50, float d90, float dstar, float xi,
                        float& qb, float& qs);

// The same under a current alone of speed ue.
void SOULSBY_LOAD_CURRENT(float h, float ue, float d50, float d90, float dstar, float xi, float& qb, float& qs);

// Van Rijn load under waves (orbital velocity uw, period t) and a current: the
// threshold mixes the current and wave thresholds by beta = U / (U + Uw), the
// effective velocity is U + 0.4 Uw.
void VANRIJN_LOAD_WAVES(float h, float u, float uw, float t, float d50, float d90, float dstar, float xi,
                        float& qb, float& qs);

// Van Rijn load under a current alone.
void VANRIJN_LOAD_CURRENT(float h, float u, float d50, float d90, float dstar, float xi, float& qb, float& qs);

// Largest combined wave-current bed stress of Watanabe: the wave stress with
// the friction factor of roughness 2.5 d, added to the current stress tauc at
// the angle phi between waves and current.
float WATANABE_TAUMAX(float d, float tauc, float phi, float uw, float t);

// Watanabe load a_watanabe_eff * max(0, tau - xi taucr) * U.
float WATANABE_LOAD(float u, float tau, float taucr, float xi);

// Hiding and exposure factors of the class of diameter dk in a mixture of mean
// diameter dm; each is 1 at dk = dm.
float HIDING_EGIAZAROFF(float dk, float dm);
float HIDING_ASHIDA_MICHIUE(float dk, float dm);
float HIDING_HAYASHI(float dk, float dm);
float HIDING_PARKER(float dk, float dm, float m);

// Wu's factor of class k among n classes of diameters d(1..n) and fractions
// p(1..n): the ratio of the probabilities of being hidden and exposed, to the
// power m. Arrays by pointer to element 1.
float HIDING_WU(int n, const float* d, int k, const float* p, float m);

// Suspended-load adaptation coefficient of Armanini and Di Silvio, with the
// reference height from the grain Chezy coefficient of d90; within 0.1..30.
float ADAPT_ALPHA_ARMANINI_DISILVIO(float h, float d90, float ws, float ustar);

// The same with the reference height 33 z0 from a roughness length z0.
float ADAPT_ALPHA_ARMANINI_DISILVIO_Z0(float h, float z0, float ws, float ustar);

// Adaptation coefficient of Lin from the Rouse number; within 0.1..30.
float ADAPT_ALPHA_LIN(float ws, float ustar);

// Adaptation time of Gallappatti (s), at least 0.2 s.
float ADAPT_TIME_GALLAPPATTI(float h, float u, float ws, float ustar);

// Bed-load grain velocity 1.64 sqrt(g' d (tau/taucr - 1)), the excess held at
// 1e-15 or more.
float BEDLOAD_VELOCITY(float tau, float taucr, float d);
