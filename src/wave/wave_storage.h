// wave_storage.h - allocation of the wave model's state, once per run, from
// the counts of its input files.
#pragma once

namespace qel::wave {

// Brings the state of the model back to the start of a process: counters,
// switches, lists and open files (the set-up of the first call starts here).
void reset_wave_state();

// The grid planes, from ni and nj of the depth file (input and march planes).
void allocate_grid_storage();

// Shapes the march planes for a march grid of ncol columns and nrow rows
// (ni by nj, or exchanged while imod is odd). Only a change of shape touches
// the planes: they are then cleared.
void shape_march_planes(int ncol, int nrow);

}  // namespace qel::wave
