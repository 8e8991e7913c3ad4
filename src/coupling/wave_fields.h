// wave_fields.h - the coupling's wave grid and wave fields: taking the wave
// grid from the wave model, allocating the fields of both grids with their
// start values, and releasing the wave-grid axes once the interpolation
// coefficients are built.
#pragma once

// The bed method, once the cards and the command line are read and before
// the steering summary and the first wave run: unset -> 1; 0 without
// sediment transport (the bed never changes, the wave grid keeps its own).
void SETTLE_BED_METHOD();

// Run mode 3, after the first wave run: names the two coefficient caches,
// allocates every field and copies the wave model's grid (counts, cell widths
// and heights, origin, angle) and depth. Settles the bed method (as above)
// and keeps the start depth when the bed follows the flow model's bed change.
void PREPARE_WAVE_GRID();

// The wave fields on the flow grid (ncellsd) at their start values (period and
// wavelength 1, wetmax by the depth rule, all else 0) and the wave-to-flow
// coefficients (zero). Run mode 4 calls it alone.
void ALLOCATE_FLOW_WAVE_FIELDS();

// The wave-grid axes wdx, wdy, wxc, wyc and the wave-result fields, zero.
void ALLOCATE_WAVE_GRID_FIELDS();

// Depth, total depth, water level and current of the wave grid and the
// flow-to-wave coefficients; all but the two depths zero.
void ALLOCATE_WAVE_FORCING_FIELDS();

// Releases wxc, wyc, wdx, wdy.
void RELEASE_WAVE_GRID_AXES();
