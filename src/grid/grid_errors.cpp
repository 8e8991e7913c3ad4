// grid_errors.cpp - fatal reports shared by the grid readers.
#include "grid/grid_errors.h"

#include <string>

#include "base/messages.h"

namespace qel {

void grid_has_no_cells(std::string_view file) {
  DIAG_ERROR("Grid has no active cells", "  File: " + std::string(trim_right(file)));
}

}  // namespace qel
