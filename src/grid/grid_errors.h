// grid_errors.h - fatal reports shared by the grid readers.
#pragma once

#include <string>
#include <string_view>

namespace qel {

// A grid without any active cell has nothing to compute on: the run stops,
// naming the grid file.
[[noreturn]] void grid_has_no_cells(std::string_view file);

// A depth beyond the bed bound (input_bounds.h: deeper than any ocean, or a
// mark of a missing value taken for a depth) would put the bed of the whole
// run kilometres from its water. A reader refuses it naming its file and the
// line, cell or node; these are the lines that say so.
bool grid_depth_usable(float depth);
std::string grid_depth_line(float depth);  // "  Depth: 2.1474836E+09"
std::string grid_depth_rule();             // "  A depth must lie between -20000 and 20000 m"

}  // namespace qel
