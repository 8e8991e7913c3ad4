// field_files.h - the optional per-cell field files of the grid: forward and
// backward reflection coefficients, mud and bottom friction.
#pragma once

namespace qel::wave {

// Settles iark, iarkr, imud from the options and the files present, checks
// that every file used belongs to the grid and reads the reflection fields.
void check_field_files();

}  // namespace qel::wave
