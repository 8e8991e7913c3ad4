// tecplot.h - the Tecplot snapshot and history files.
#pragma once

// Rewrites the snapshot file with the present state (one zone).
void WRITE_TECPLOT_FIRST();
// Appends one timed zone to the open history file.
void WRITE_TECPLOT_ZONE();
