// wave_storage.h - allocation of the wave model's state, once per run, from
// the counts of its input files.
#pragma once

namespace qel::wave {

// Brings the state of the model back to the start of a process: counters,
// switches, lists and open files (the set-up of the first call starts here).
void reset_wave_state();

// The grid planes, from ni and nj of the depth file (input and march planes).
void allocate_grid_storage();

// The spectral arrays, from the frequency and direction counts of the
// spectrum file (and the rows of the grid, the saved-spectrum cells). Storage
// that cannot be had stops the run, naming the spectrum file and its counts.
void allocate_spectral_storage();

// The fatal stop when the spectral storage or the column work sized from the
// spectrum file's counts cannot be had.
[[noreturn]] void stop_spectral_storage_unavailable();

// Shapes the march planes for a march grid of ncol columns and nrow rows
// (ni by nj, or exchanged while imod is odd). Only a change of shape touches
// the planes: they are then cleared.
void shape_march_planes(int ncol, int nrow);

// The water-level plane holds the input grid's level until the march takes
// it over for the wave set-up: shaped for either grid the same way.
void shape_weta(int n1, int n2);

}  // namespace qel::wave
