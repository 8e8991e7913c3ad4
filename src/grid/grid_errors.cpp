// grid_errors.cpp - fatal reports shared by the grid readers.
#include "grid/grid_errors.h"

#include <string>

#include "base/input_bounds.h"
#include "base/messages.h"
#include "base/text_format.h"

namespace qel {

void grid_has_no_cells(std::string_view file) {
  DIAG_ERROR("Grid has no active cells", "  File: " + std::string(trim_right(file)));
}

// The limit tested here is bounds::bed, the same constant grid_depth_rule prints, so a refusal and
// its explanation agree.
bool grid_depth_usable(float depth) { return bounds::within(depth, bounds::bed); }

std::string grid_depth_line(float depth) {
  std::string field = text::free_field(depth);
  // The formatted field may start with blanks; they are dropped so that one blank stands between
  // label and number.
  field.erase(0, field.find_first_not_of(' '));
  return "  Depth: " + field;
}

std::string grid_depth_rule() {
  const std::string limit = std::to_string(static_cast<long long>(bounds::bed));
  return "  A depth must lie between -" + limit + " and " + limit + " m";
}

}  // namespace qel
