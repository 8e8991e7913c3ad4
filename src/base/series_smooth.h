// series_smooth.h - smoothing of equally spaced series (boundary and
// meteorological time series) and the harmonic amplitude and phase of a
// sampled series. Series are arrays v(1..n) of single-precision samples,
// passed as a pointer to v(1), smoothed in place.
#pragma once

// Centred moving average over `width` samples, repeated `passes` times. An even
// width is raised by one and written back, so the caller's setting is odd after
// the first call. Near the ends the window shrinks symmetrically (half-width
// min(h, k-1, n-k)), so the first and last samples never change. passes <= 0
// leaves the series as it is.
void SMOOTH_SERIES(int passes, int& width, int n, float* v);

// The same smoothing of a vector series given as magnitude and direction
// (radians): its components m sin(dir) and m cos(dir) are smoothed and turned
// back into a magnitude and a direction in (-pi, pi].
void SMOOTH_VECTOR_SERIES(int passes, int& width, int n, float* magnitude, float* direction);

// Amplitude and phase of the mean of v(k) exp(i theta(k)): the harmonic of one
// frequency, theta being its phase at each sample. Phase in [0, 2 pi). For
// n < 1 both are 0.
void HARMONIC_AMPLITUDE_PHASE(int n, const float* v, const float* theta, float& amplitude, float& phase);

// Box filter of `width` equal weights by normalised convolution, `passes`
// times: near the ends the mean is over the samples the box covers, so the end
// samples change too (unlike SMOOTH_SERIES).
void SMOOTH_SERIES_BOX(int passes, int width, int n, float* v);

// One normalised convolution of the series with the weights kernel(1..nk),
// centred by floor(nk/2); near the ends the weights that fall outside the
// series are left out of both sums.
void SMOOTH_SERIES_KERNEL(int nk, const float* kernel, int n, float* v);
