// grid_summary.h - the grid section of the run summary.
#pragma once

#include <string>
#include <vector>

// Writes the grid section of the run summary (grid file, depth dataset,
// orientation and origin of a Cartesian or telescoping grid, average latitude,
// cell counts, telescoping counts and the horizontal projection), first to
// the console, then to the diagnostic file.
void GRID_SUMMARY();

namespace qel {
// The lines GRID_SUMMARY writes, in order (each without its line end).
std::vector<std::string> grid_summary_lines();
}  // namespace qel
