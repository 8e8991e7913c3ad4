// read_latitudes.h - per-cell latitudes of the flow grid.
#pragma once

// Fills GRID_DATA::cell_lat (allocated by the caller for ncellsd cells) from
// the float property "Lats" of the group that holds the dataset named by the
// CELL_LATITUDES card (lat_dataset_path up to and including its last "/"), always in the
// model-parameters file RUN_DATA::params_file. The property holds one value
// per input-grid cell; each active cell takes the value of its input cell,
// except that the first input cell takes the value stored for the second.
// When the latitudes cannot be read, or the grid has no input-grid map that
// covers them (a 2dm mesh), the console gets "Error reading all
// Latitudes - setting latitude to zero." and every latitude is 0.
void READ_LATITUDES();
