// structures.h - the structures file and the run-up cells.
#pragma once

namespace qel::wave {

// Reads the structures file (open in struct_file, or closed when there is
// none): changes the depth of the listed cells, builds the land, run-up,
// breakwater and bottom-mound lists, or finds the run-up cells on the grid
// when irunup asks for it; reports the counts. Sets irs = 2 when run-up
// cells exist.
void read_structures();

}  // namespace qel::wave
