// math_functions.h - the special functions the model's formulas need, in
// single precision: the log-normal distribution of sediment sizes, the error
// function of wave breaking, the gamma and beta functions, and the exponential
// integrals. Each has a fixed substitute at its singular point instead of a
// failure (1e30 for E1(0), -1e25 for Ei(0)).
#pragma once

#include <complex>

// A complex value: (real, imaginary) in single precision.
using ComplexF = std::complex<float>;

// Density at x of a log-normal variable whose logarithm has mean m and
// standard deviation s.
float LOGNORMAL_PDF(float x, float m, float s);

// The value below which a fraction p of that distribution lies.
float LOGNORMAL_QUANTILE(float p, float m, float s);

// Closed-form approximation of the inverse error function (constant
// a = 0.140012), good to a few parts in 1e3.
float ERF_INV(float y);

// Error function by its Maclaurin series (truncated at a term of 1e-4 relative
// to the leading factor, so good to about 1e-5); 1 above x = 3, -1 below -3.
float ERF_SERIES(float x);

// Logarithm of the gamma function for x > 0 (six-term Lanczos series).
float GAMMA_LN(float x);

// Beta function B(a, b) = Gamma(a) Gamma(b) / Gamma(a + b).
float BETA_FN(float a, float b);

// Exponential integral E1 of a real x as a complex value: for x < 0 the
// principal value with imaginary part -pi. E1(0) gives (1e30, 0).
ComplexF EXPINT_SERIES(float x);

// Exponential integral E1 of a complex argument.
void EXPINT_COMPLEX(ComplexF z, ComplexF& e1);

// Exponential integral Ei of a real x. Ei(0) gives -1e25.
float EXPINT_EI(float x);
