// obs_cells.h - observation cells: input-grid cells at which the flow model
// writes text time series, one file per variable and group.
#pragma once

#include "qel_array.h"

// Reads the cell list of observation group g from the card file lines after
// its opening card.
void OBS_CELL_LIST(int g);
// Ends the run when a listed cell names no active cell (before any output
// file is touched).
void CHECK_OBS_CELLS();
// Appends the records of every observation group that is due.
void WRITE_OBS_CELLS();
// Appends one velocity-profile line per cell of group 1 (quasi-3D mode).
void WRITE_OBS_VELPRO();
// One record of variable j of group g from a per-cell field.
void WRITE_OBS_SCALAR(int g, int j, const qel::Array1<float>& values);
