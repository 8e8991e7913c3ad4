// obs_cells.h - observation cells: input-grid cells at which the flow model
// writes text time series, one file per variable and group.
#pragma once

// Reads the cell list of observation group g from the card file lines after
// its opening card.
void OBS_CELL_LIST(int g);
// Appends the records of every observation group that is due.
void WRITE_OBS_CELLS();
