// spectrum_to_grid.h - the boundary spectrum of every row of the offshore column.
#pragma once

// Spreads the prepared spectrum over the rows of column 1 (scaled by srow and,
// with ibnd = 2, turned by each row's direction shift) and presets the row
// values of the last finished column.
void SPECTRUM_TO_GRID();
