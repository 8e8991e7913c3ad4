// obs_cells.cpp - observation cells: the cell lists of the four observation
// groups as the card file gives them.
//
// A list is the lines after the group's opening card, one input-grid cell
// number at the start of each line. It ends at the first line that does not
// begin with a number (its closing card, a comment, any other card: that line
// is used up), or at a line holding 0 (left for the card reader), or at the
// end of the file. Lists take any number of cells.
#include "output/obs_cells.h"

#include <string>
#include <vector>

#include "OUTPUT_DATA.h"
#include "base/card_values.h"
#include "base/text_list.h"

void OBS_CELL_LIST(int g) {
  qel::text::LineFile& file = qel::card_unit();
  std::vector<int> cells;
  std::string record;
  while (file.read(record)) {
    // Blank lines are passed over; the first number of a line is taken and
    // the rest of the line ignored.
    if (record.find_first_not_of(" \t") == std::string::npos) continue;
    int cell = 0;
    if (qel::text::read_list(record, cell) != qel::text::ListStatus::ok) break;
    if (cell == 0) {
      file.backspace();
      break;
    }
    cells.push_back(cell);
  }

  // A group opened again takes the new list.
  OUTPUT_DATA::obs_group_rec& grp = OUTPUT_DATA::obs_group(g);
  grp.nobs = static_cast<int>(cells.size());
  grp.obs_cells.deallocate();
  grp.obs_names.deallocate();
  if (grp.nobs == 0) return;
  grp.obs_cells.allocate(grp.nobs);
  grp.obs_names.allocate(grp.nobs);
  for (int k = 1; k <= grp.nobs; ++k) grp.obs_cells(k) = cells[static_cast<size_t>(k - 1)];
  OUTPUT_DATA::obs_on = true;
}
