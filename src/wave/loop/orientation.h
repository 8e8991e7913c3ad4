// orientation.h - the march grid: the input grid turned so that the waves
// enter through its first column.
#pragma once

namespace qel::wave {

// The input-grid cell (ii, jj) of march cell (i, j), and the march cell of an
// input-grid cell, for the orientation imod.
void march_to_input(int i, int j, int& ii, int& jj);
void input_to_march(int ii, int jj, int& i, int& j);

// A vector given along the input grid's axes, turned into the march axes.
void turn_to_march(float u, float v, float& um, float& vm);

// The start of pass 2: the wind direction of the opposite half-plane, the
// record of the second spectrum file or an empty spectrum. Returns false when
// the pass has nothing to solve (the result planes are cleared, the grid is
// turned by 180 degrees and the pass goes to its outputs).
bool start_pass_two();

// Chooses imod: always 2 in pass 2, none in pass 1, by the wind for a
// wind-only spectrum of a single pass (the spectrum turning with the grid).
void choose_orientation();

// Builds dep, dxc, dyr of the march grid for imod (ni and nj exchanged when
// it is odd), sets every cell code to 1 and conditions the depths.
void build_march_grid();

// The march grid for imod without the conditioning (a pass that is not solved).
void turn_march_grid();

}  // namespace qel::wave
