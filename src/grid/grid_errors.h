// grid_errors.h - fatal reports shared by the grid readers.
#pragma once

#include <string_view>

namespace qel {

// A grid without any active cell has nothing to compute on: the run stops,
// naming the grid file.
[[noreturn]] void grid_has_no_cells(std::string_view file);

}  // namespace qel
