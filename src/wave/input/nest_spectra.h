// nest_spectra.h - a nested boundary: the spectra of several points of a
// parent run combined into one boundary spectrum with a factor and a
// direction shift per row, and the turn from the parent grid to this one.
#pragma once

namespace qel::wave {

// Reads points 2..n of the record time, takes their mean spectrum, weights
// each boundary row by the points near it (srow, row_dshift) and turns the
// spectrum by the angle between the parent grid and this grid.
void combine_nest_spectra();

}  // namespace qel::wave
