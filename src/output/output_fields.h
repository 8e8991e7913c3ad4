// output_fields.h - values the global writers compute for output (products,
// magnitudes, differences) into scratch arrays, never into the model's own
// fields.
#pragma once

#include "qel_array.h"

namespace qel {

// Loops over fewer cells than this stay on the calling thread: the start of
// a parallel region costs more than they do.
inline constexpr int output_parallel_min = 4096;

// Scratch array k (1 to 3) of ncellsd reals, sized for the grid on first use
// and kept between passes.
Array1<float>& output_scratch(int k);

// out = sqrt(x^2 + y^2) over the active cells; ghost entries 0.
void output_magnitude(const Array1<float>& x, const Array1<float>& y, Array1<float>& out);
// out = f a over every cell.
void output_scaled(const Array1<float>& a, float f, Array1<float>& out);
// The current without the wave mass flux, (u - us, v - vs), over every cell.
void output_current(Array1<float>& cx, Array1<float>& cy);
// The curvature of the streamlines of the current (u - us, v - vs), 1/m,
// over the active cells; ghost entries 0.
void output_streamwise_curvature(Array1<float>& out);
// Ghost entries (above ncells) of an array that only the active cells fill.
void output_zero_ghosts(Array1<float>& a);

}  // namespace qel
