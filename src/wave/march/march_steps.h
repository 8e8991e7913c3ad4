// march_steps.h - the steps of the march between the column solutions: the
// radiation stresses and energy flux of a finished column, the limiters and
// structure cells, the wave set-up and run-up, the backward-reflection march.
#pragma once

// Radiation stresses sxx, sxy, syy (per unit density) of column i from its
// spectrum; the backward-reflection march adds those of the reflected waves.
void COLUMN_RSTRESS(int i);

// Energy flux g sum(E cg) of column i along x and y (added in pass 2).
void COLUMN_ENERGY_FLUX(int i);

namespace qel::wave {

// Limiters and repairs of a newly solved column i (march step s).
void lateral_growth_limiter(int i);
void column_growth_limiter(int i, int s);
void repair_rows(int i);
// Transmission through the breakwater cells of column c.
void transmit_structures(int c);
// Depths over and behind the bottom-mound cells of column c + 1.
void mound_cells_ahead(int c);

// The run-up statistics of row j of finished column c.
void runup_row_statistics(int c, int j);
// The set-up and run-up of finished column c (1 < c < ncol), or the closing
// rules when c is the last column.
void setup_and_runup(int c);
// The index of the run-up entries by march cell.
void index_runup_cells();

// How many columns the step after column i spans: deep open columns whose
// current is that of column i (water at rest, a uniform current) are stepped
// over (at most 10 with wind, at most 250 m); a dry or breaking column, a
// change of the current, a strong wind close to the boundary or shallow water
// stop it.
int next_step(int i);

// The march back from the shore when waves reflect backward.
void backward_march(int ndeep);

}  // namespace qel::wave
