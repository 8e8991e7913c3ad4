// field_smoothing.h - damping of cell-to-cell noise in a field by repeated
// local averaging, on the flow grid and on the wave grid.
//
// Every pass is a Jacobi sweep: the new values are all formed from the values
// of the previous pass, then copied back, so the result does not depend on
// the order of the cells or on the thread count. n below 1 changes nothing.
#pragma once

#include "qel_array.h"

// n passes over the wet active cells (iwet not 0): each becomes the plain
// mean of itself and its active neighbours with iwet = 1; dry cells and ghost
// cells keep their values.
void SMOOTH_FLOWGRID_SCAL(qel::Array1<float>& f, int n);

// The same on both components of a vector, with one neighbour set.
void SMOOTH_FLOWGRID_VEC(qel::Array1<float>& fx, qel::Array1<float>& fy, int n);

// n passes of the five-point filter (2 f + the four neighbours) / 6 over the
// ni x nj wave grid; on the edge a missing neighbour is the point itself.
// Mode 0 plain; mode 1 depth-masked: points with wtotdepth <= drydep keep
// their values and a dry neighbour counts as a copy of the point. Any other
// mode changes nothing.
void SMOOTH_WAVEGRID_SCAL(qel::Array2<float>& f, int n, int mode);

// n plain passes on both components of a wave-grid vector.
void SMOOTH_WAVEGRID_VEC(qel::Array2<float>& fx, qel::Array2<float>& fy, int n);
