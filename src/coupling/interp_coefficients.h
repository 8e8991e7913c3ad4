// interp_coefficients.h - fields between the flow grid and the wave grid
// through stored interpolation coefficients, and the cache files that keep
// the coefficients from one run to the next.
//
// Flow to wave: for every wave cell a list of flow cells with weights
// (WAVE_FIELD_DATA::f2w_cells, f2w_weights). Wave to flow: for every flow
// cell a wave cell and four corner weights (w2f_cells, w2f_weights). Points of
// one grid outside the other take the nearest cell's value, tapered to zero
// at the extrapolation distance of that direction (STEER_DATA).
//
// Caches: f2w_file ("Intpcoef_flwav.bin", beside the card file) and w2f_file
// ("Intpcoef_wavfl.bin", beside the wave simulation file), files of framed
// records (io/record_file.h):
//
//   flow to wave                            wave to flow
//   1  version 7                            1  version 6
//   2  grid modification number             2  grid modification number
//   3  ncells, ncellsd, ni, nj              3  ncells, ncellsd, ni, nj
//   4  extrapolation distance (m)           4  extrapolation distance (m)
//   5  nncellmax                            5.. per flow cell c = 1..ncellsd:
//   6.. per wave cell, i outer, j inner:        w2f_cells(1:2, c)
//       count n, then m = max(n, 1) cells       w2f_weights(1:4, c)
//       and m weights
//   last: the wave grid's origin, angle, column widths and row heights
//         (reals) and a 64-bit checksum of the flow-cell centres with the
//         flow grid's origin and angle (two integer words, low first)
//
// A cache is read only when its header matches the grids and the distance
// (to 0.001 m flow to wave, 0.0001 m wave to flow), every count and index of
// its body fits the arrays it fills, and its last record matches the wave grid
// and the flow cells as they are now. Any other cache is deleted, and the
// coefficients are computed and saved anew.
#pragma once

#include "qel_array.h"

// Fill the coefficients of each direction from the cache or by computing
// them; with the automatic distance (extrapolation mode 2) first set the
// distance: 2 sqrt(areaavg) flow to wave, twice the largest wave-cell side
// wave to flow. Both need the wave-grid axes (after PREPARE_WAVE_GRID, before
// RELEASE_WAVE_GRID_AXES).
void FLOW_TO_WAVE_COEFFICIENTS();
void WAVE_TO_FLOW_COEFFICIENTS();

// A flow field (ncellsd) to the wave grid (ni, nj): only wet flow cells
// (iwet = 1) count, -999 where none does; points outside the flow grid follow
// the extrapolation mode (0 unchanged, 1 taper x value, 2 blend of the old
// value and the value by the taper, 3 the value). Vectors are not turned.
void TO_WAVE_GRID_SCALAR(const qel::Array1<float>& f, qel::Array2<float>& out, int mode);
void TO_WAVE_GRID_VECTOR(const qel::Array1<float>& fx, const qel::Array1<float>& fy, qel::Array2<float>& outx,
                         qel::Array2<float>& outy, int mode);

// A wave field (ni, nj) to every flow cell 1..ncellsd: every wave cell counts,
// -999 where the corner weights sum to 1e-6 or less, outside points by the
// taper (mode 1). Vectors are not turned.
void TO_FLOW_GRID_SCALAR(const qel::Array2<float>& f, qel::Array1<float>& out);
void TO_FLOW_GRID_VECTOR(const qel::Array2<float>& fx, const qel::Array2<float>& fy, qel::Array1<float>& outx,
                         qel::Array1<float>& outy);
