// math_lib.h - small numerical tools shared by the whole model: Lagrange
// interpolation weights on a monotone abscissa (time interpolation of boundary,
// meteorological and wave series), a secant root finder, an index sort, an
// array sum and the Forchheimer coefficients of flow through stone.
//
// Arrays are passed as a pointer to their first element, which is element 1
// in the model's numbering; every index taken or returned by these routines
// (stencil starts, permutations) is 1-based. All arithmetic is single
// precision, as in the fields these tools serve.
//
// The special functions (error function, gamma, exponential integrals,
// log-normal distribution) are in run/math_functions.h.
#pragma once

#include <array>

// ---- Lagrange interpolation in a series ---------------------------------------
//
// plagr_fit forms the weights w(1..nw) of the stencil of order+1 consecutive
// abscissa points x(start .. start+order) that brackets xi; w(k) multiplies
// the series value at point start+k-1 and entries beyond order+1 are 0.
// order = min(n-1, nw-1, maxorder). Outside the abscissa the series is held
// at its first or last value. The caller keeps `start` between calls on the
// same series and passes it back as the first guess of the search; a guess
// that does not bracket xi is replaced by a bisection search after a warning
// on the console. Requires n >= 1, nw >= 1, maxorder >= 0 and x non-decreasing.
void plagr_fit(int n, const float* x, float xi, int nw, float* w, int maxorder, int& order, int& start);

// Sum over k = 1..order+1 of w(k) * f(start+k-1): the series f at the point of
// the last fit. 0 when order < 0.
float plagr_eval(const float* f, const float* w, int order, int start);

// ---- Secant root finder ------------------------------------------------------------
//
// fn(data, x) is the function whose value `target` is sought; `data` is a fixed
// parameter (the water temperature when the salinity of a given density is
// sought). x(1), x(2) are the two starting points; the root is returned in x(3).
// The residual is target - fn. The iteration stops when a step is smaller than
// tolx or a residual smaller in magnitude than tolr, or after maxit iterations
// (no message: the caller judges the result by what comes back). On return
// maxit holds the iteration count, tolx the last step and tolr the last signed
// residual r(2). When the last two residuals are equal the secant has no slope:
// the iteration stops at x(2) with a step of 0.
using SecantFunction = float (*)(float data, float x);
void SECANT_ROOT(SecantFunction fn, float target, float data, std::array<float, 3>& x, std::array<float, 2>& r,
                 float& tolx, float& tolr, int& maxit);

// ---- Sorting and sums ------------------------------------------------------------------
//
// Sorts a(1..n) ascending in place by selection of the smallest remaining
// value (the first of equal values is taken, so equal values keep their
// order); idx(1..n), when given, receives the permutation: a_sorted(k) =
// a_original(idx(k)).
void SORT_INDEX(int n, float* a, int* idx = nullptr);

// Sum of a(1..n), added in order; 0 for n <= 0.
float ARRAY_SUM(int n, const float* a);

// ---- Forchheimer coefficients of flow through a stone layer ------------------------------
//
// The hydraulic gradient through porous stone is i = a U + b U|U|. Power-law
// fit in porosity n and stone size d (m).
void FORCHHEIMER_COEFS_POWER_LAW(float n, float d, float& a, float& b);

// Laminar (Ergun-type) form from the kinematic viscosity nu (m^2/s), gravity g
// (m/s^2), stone size d (m) and porosity n.
void FORCHHEIMER_COEFS_VISCOUS(float nu, float g, float d, float n, float& a, float& b);
