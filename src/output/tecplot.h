// tecplot.h - the Tecplot snapshot and history files.
#pragma once

// Rewrites the snapshot file with the present state (one zone).
void WRITE_TECPLOT_FIRST();
// Appends one timed zone to the open history file.
void WRITE_TECPLOT_ZONE();
// The Tecplot pass of one output: the snapshot every second step, a history
// zone every twelfth; opens the history at the run's first Tecplot pass.
void TECPLOT_STEP();
