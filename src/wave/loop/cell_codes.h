// cell_codes.h - the march grid classified for the march: structure cells,
// varying columns, corner depths, cell codes, blocked cells, reflection
// cells, the leading deep columns, corner currents.
#pragma once

namespace qel::wave {

// Everything but the steep-slope current limit and the reflection switches.
void classify_cells();

// Just before the march: the current limit on steep slopes and the
// reflection switches; every row starts with the incident direction.
void prepare_march();

}  // namespace qel::wave
