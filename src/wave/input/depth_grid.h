// depth_grid.h - the depth grid file (size, cell sizes, still-water depth)
// and the water-level field of a wave-only run.
#pragma once

#include <string>

#include "WAVE_MODEL_DATA.h"
#include "base/text_lines.h"

namespace qel::wave {

// Reads the depth grid (open in depth_file) and, outside a coupled run, the
// water-level file; allocates the grid storage; closes the depth file.
void read_depth_grid();

// Reads one grid field of ni x nj values, rows from the last to the first,
// each row starting on a new line, into plane(1..ni, 1..nj). Stops the run
// when a row ends early, holds an unreadable value or leaves values over on
// its last line. `what` names the field in the messages.
void read_grid_rows(qel::text::LineFile& file, WAVE_MODEL_DATA::Plane& plane, int ni, int nj, const std::string& what);

}  // namespace qel::wave
