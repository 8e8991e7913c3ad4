// grid_summary.cpp - the grid section of the run summary.
//
// Labels are padded so that the values stand in one column; fixed-width
// numbers go through the shared text layer (a value too wide for its field
// widens it, never asterisks).
#include "grid/grid_summary.h"

#include "GRID_DATA.h"
#include "RUN_DATA.h"
#include "base/messages.h"
#include "base/platform.h"
#include "base/strings.h"
#include "base/text_format.h"

namespace {

using qel::text::wide::fmt_f;
using qel::text::wide::fmt_i;

// Entry `code` of a name table, held at the table's width (blank-padded) or
// without trailing blanks. A code outside the table prints as blanks rather
// than reading outside it.
std::string table_name(const qel::Array1<std::string>& table, int code, size_t width, bool trimmed) {
  std::string name;
  if (table.allocated() && code >= table.lbound() && code <= table.ubound()) name = table(code);
  if (trimmed) return std::string(qel::trim_right(name));
  name.resize(width, ' ');
  return name;
}

}  // namespace

namespace qel {

std::vector<std::string> grid_summary_lines() {
  using namespace GRID_DATA;
  std::vector<std::string> lines;
  lines.emplace_back("");
  lines.emplace_back("Grid ");

  // The file the grid was read from: a telescoping grid comes from its own file.
  std::string dir, base, ext;
  SPLIT_PATH(igridtype == 1 ? tel_file : grid_file, dir, base, ext);
  lines.push_back("  Grid File:                   " + std::string(" ") + std::string(trim_right(base + "." + ext)));

  // Orientation and origin belong to the Cartesian and telescoping grids; a
  // 2dm mesh is placed by its node coordinates.
  if (igridtype < 2) {
    lines.push_back("  Depth Dataset:               " + std::string(" ") + std::string(trim_right(bathy_path)));
    lines.push_back("  Orientation:                 " + fmt_f(grid_angle, 8, 3) + " deg");
    lines.push_back("  x-Origin:                    " + fmt_f(xorigin, 13, 3) + " m");
    lines.push_back("  y-Origin:                    " + fmt_f(yorigin, 13, 3) + " m");
  }
  lines.push_back("  Average Latitude:            " + fmt_f(avg_lat, 6, 2) + " deg");
  // Total cells include the ghost cells outside the open faces.
  lines.push_back("  Total cells:                 " + fmt_i(ncellsd, 7));
  lines.push_back("  Active cells:                " + fmt_i(ncells, 7));
  if (igridtype == 1) {
    lines.emplace_back("  Telescoping:                  ON");
    lines.push_back("  Regular cells:              " + fmt_i(ncellsimple, 7));
    lines.push_back("  Joint cells:                " + fmt_i(ncelljoint, 7));
  } else {
    lines.emplace_back("  Telescoping:                  OFF");
  }

  lines.emplace_back("  Horizontal Projection");
  lines.push_back("    Coordinate System:          " + table_name(proj_names, grid_proj.hsystem, 40, true));
  // A local system has neither datum nor zone.
  if (grid_proj.hsystem != 22) {
    lines.push_back("    Datum:                      " + table_name(hdatum_names, grid_proj.hdatum, 5, false));
    lines.push_back("    Zone:                       " + fmt_i(grid_proj.hzone, 4));
  }
  lines.push_back("    Units:                      " + table_name(hunit_names, grid_proj.hunits, 9, false));
  return lines;
}

}  // namespace qel

void GRID_SUMMARY() { qel::write_summary(qel::grid_summary_lines()); }
