// READ_GRID_CART - the Cartesian grid of an XMDF grid file.
#include "grid/read_grid_cart.h"

#include <cmath>
#include <string>

#include "GRID_DATA.h"
#include "io/xmdf.h"
#include "base/messages.h"
#include "base/platform.h"
#include "base/text_format.h"
#include "grid/grid_errors.h"

namespace {

// Faces of a Cartesian cell, by direction.
constexpr int kNorth = 1;
constexpr int kEast = 2;
constexpr int kSouth = 3;
constexpr int kWest = 4;

[[noreturn]] void structure_not_understood(OptText file = {}, OptText sizes = {}) {
  DIAG_ERROR("Grid structure is not understood by this code", file, sizes);
}

// A grid file whose object cannot be read would otherwise leave a grid of
// garbage sizes; the run stops naming the file and the object.
[[noreturn]] void grid_object_error(std::string_view object, OptText detail = {}, OptText reason = {},
                                    OptText rule = {}) {
  const std::string file = "  File: " + std::string(qel::trim_right(GRID_DATA::grid_file));
  const std::string what = "  Object: " + std::string(object);
  DIAG_ERROR("Problem reading grid file", file, what, detail, reason, rule);
}

// The far edges of the columns (or rows) lie at increasing distances from the
// origin, the first one beyond it: every column has a positive width.
void check_edges(const std::vector<float>& edges, const std::string& object, const char* label) {
  float previous = 0.0f;
  for (std::size_t i = 0; i < edges.size(); ++i) {
    const float edge = edges[i];
    if (!std::isfinite(edge) || !(edge > previous))
      grid_object_error(object, std::string("  ") + label + qel::text::free_field(static_cast<int>(i) + 1) +
                                    qel::text::free_field(edge),
                        "  Cell widths must be positive");
    previous = edge;
  }
}

// A depth group that is no scalar dataset: a group read as a dataset
// carries the attribute "Grouptype" = "DATASET SCALAR" and a "Values"
// series; the stop says which it lacks.
[[noreturn]] void depth_group_error(hid_t group, const std::string& object) {
  std::string type;
  const bool typed = xmdf::group_type(group, type) >= 0;
  const std::string rule = "  The depth group carries the attribute \"Grouptype\" = \"DATASET SCALAR\"";
  if (!typed) grid_object_error(object, "  The group has no attribute \"Grouptype\"", rule);
  if (type != "DATASET SCALAR")
    grid_object_error(object, "  The group's attribute \"Grouptype\" is \"" + type + "\"", rule);
  grid_object_error(object, "  The group holds no \"Values\" of one step of depths",
                    "  The depth group holds \"Times\" float64 [1] and \"Values\" float32 [1][ni*nj]");
}

// Opens a group below the file; an empty path is the file's root.
hid_t open_group_or_root(hid_t file_id, const std::string& path) {
  if (path.empty()) return file_id;
  hid_t group_id = H5I_INVALID_HID;
  if (xmdf::open_group(file_id, path, group_id) < 0) grid_object_error(path);
  return group_id;
}

}  // namespace

namespace qel {

void build_grid_cart(int ni_in, int nj_in, const std::vector<int>& celltypes, const std::vector<float>& coordsi,
                     const std::vector<float>& coordsj, const std::vector<float>& depths) {
  using namespace GRID_DATA;
  nmaxfaces = 4;
  nmaxfdir = 2;

  const long long nfull = static_cast<long long>(ni_in) * static_cast<long long>(nj_in);
  if (ni_in < 0 || nj_in < 0 || nfull != static_cast<long long>(celltypes.size()) ||
      depths.size() != celltypes.size() || coordsi.size() != static_cast<std::size_t>(ni_in) ||
      coordsj.size() != static_cast<std::size_t>(nj_in))
    structure_not_understood();
  ni = ni_in;
  nj = nj_in;
  ncellsfull = static_cast<int>(nfull);

  auto input = [&](int i, int j) { return i + (j - 1) * ni; };
  auto active = [&](int f) { return celltypes[static_cast<std::size_t>(f - 1)] >= 1; };

  // Active cells, and one ghost for each side of an active cell that faces
  // the grid edge or an inactive cell.
  ncells = 0;
  int nghost = 0;
  for (int j = 1; j <= nj; ++j) {
    for (int i = 1; i <= ni; ++i) {
      const int f = input(i, j);
      if (!active(f)) continue;
      ++ncells;
      if (j == nj || !active(f + ni)) ++nghost;
      if (i == ni || !active(f + 1)) ++nghost;
      if (j == 1 || !active(f - ni)) ++nghost;
      if (i == 1 || !active(f - 1)) ++nghost;
    }
  }
  if (ncells == 0) grid_has_no_cells(grid_file);
  ncellsd = ncells + nghost;

  full2act.allocate(ncellsfull);
  act2full.allocate(ncellsfull);
  for (auto* a : {&x, &y, &dx, &dy, &zb}) a->allocate(ncellsd);
  for (auto* a : {&cell_i, &cell_j, &ncface}) a->allocate(ncellsd);
  cell2cell.allocate(4, ncellsd);
  idirface.allocate(4, ncellsd);
  zbk.allocate(nmaxfaces, ncellsd);

  // Active cells in input order; centres at the middle of their column and row.
  int n = 0;
  for (int j = 1; j <= nj; ++j) {
    for (int i = 1; i <= ni; ++i) {
      const int f = input(i, j);
      if (!active(f)) {
        full2act(f) = 0;
        continue;
      }
      ++n;
      full2act(f) = n;
      act2full(n) = f;
      zb(n) = -depths[static_cast<std::size_t>(f - 1)];
      cell_i(n) = i;
      cell_j(n) = j;
      const float ci = coordsi[static_cast<std::size_t>(i - 1)];
      const float cj = coordsj[static_cast<std::size_t>(j - 1)];
      dx(n) = i == 1 ? ci : ci - coordsi[static_cast<std::size_t>(i - 2)];
      dy(n) = j == 1 ? cj : cj - coordsj[static_cast<std::size_t>(j - 2)];
      x(n) = ci - dx(n) / 2.0f;
      y(n) = cj - dy(n) / 2.0f;
    }
  }

  // Active neighbours: face 1 north (row j+1), 2 east (column i+1), 3 south, 4 west.
  for (int a = 1; a <= ncells; ++a) {
    const int f = act2full(a);
    const int i = cell_i(a);
    const int j = cell_j(a);
    if (j < nj && active(f + ni)) cell2cell(kNorth, a) = full2act(f + ni);
    if (i < ni && active(f + 1)) cell2cell(kEast, a) = full2act(f + 1);
    if (j > 1 && active(f - ni)) cell2cell(kSouth, a) = full2act(f - ni);
    if (i > 1 && active(f - 1)) cell2cell(kWest, a) = full2act(f - 1);
  }

  // Ghosts in the order of their active cell and, within it, north, east,
  // south, west; each copies the cell's sizes and bed, lies one cell size
  // across the face and links back through its opposite face.
  int g = ncells;
  for (int a = 1; a <= ncells; ++a) {
    for (int k = 1; k <= 4; ++k) {
      if (cell2cell(k, a) != 0) continue;
      ++g;
      cell2cell(k, a) = g;
      dx(g) = dx(a);
      dy(g) = dy(a);
      zb(g) = zb(a);
      x(g) = x(a);
      y(g) = y(a);
      switch (k) {
        case kNorth: y(g) = y(a) + dy(a); cell2cell(kSouth, g) = a; break;
        case kEast: x(g) = x(a) + dx(a); cell2cell(kWest, g) = a; break;
        case kSouth: y(g) = y(a) - dy(a); cell2cell(kNorth, g) = a; break;
        default: x(g) = x(a) - dx(a); cell2cell(kEast, g) = a; break;
      }
    }
  }
  ncellsd = g;

  for (int c = 1; c <= ncellsd; ++c) ncface(c) = 4;
  for (int a = 1; a <= ncells; ++a)
    for (int k = 1; k <= 4; ++k) idirface(k, a) = k;

  // An active cell with no active neighbour cannot exchange water with the grid.
  for (int a = 1; a <= ncells; ++a) {
    bool isolated = true;
    for (int k = 1; k <= 4; ++k)
      if (cell2cell(k, a) <= ncells) isolated = false;
    if (isolated) {
      const std::string where = "i=" + qel::text::fmt_i(cell_i(a), 6) + " j=" + qel::text::fmt_i(cell_j(a), 6);
      DIAG_ERROR("Invalid ocean cell at:", where, "  File: " + std::string(qel::trim_right(grid_file)));
    }
  }
}

}  // namespace qel

void READ_GRID_CART() {
  using namespace GRID_DATA;
  nmaxfaces = 4;
  nmaxfdir = 2;
  const std::string file = std::string(qel::trim_right(grid_file));
  const std::string bathy = std::string(qel::trim_right(bathy_path));
  const std::string types = std::string(qel::trim_right(celltypes_path));

  // Neither grid is there: the stop names both files the run looked for
  // (a second card file of a case finds its grid by its own name unless it
  // names one).
  if (!qel::file_exists(file))
    DIAG_ERROR("Problem reading grid file", "  File: " + file,
               "  No such file, nor the telescoping grid " + std::string(qel::trim_right(tel_file)),
               "  The card file names its grid with GRID_FILE or TELESCOPING");
  hid_t file_id = H5I_INVALID_HID;
  if (xmdf::open_file(file, true, file_id) < 0) grid_object_error(file);
  // Closing the file closes every group opened in it.
  xmdf::Id file_guard(file_id);

  // Group holding "CellTypes": the cell-types path up to and including its last "/".
  const std::size_t last = types.rfind('/');
  const std::string types_group = last == std::string::npos ? std::string() : types.substr(0, last + 1);
  const hid_t group_a = open_group_or_root(file_id, types_group);
  int nfull = 0;
  if (xmdf::property_length(group_a, "CellTypes", nfull) < 0) grid_object_error(types_group + "CellTypes");

  // Group holding "CoordsI" and "CoordsJ": the depth path up to and including its first "/".
  const std::size_t first = bathy.find('/');
  const std::string coords_group = first == std::string::npos ? std::string() : bathy.substr(0, first + 1);
  const hid_t group_b = open_group_or_root(file_id, coords_group);
  int ni_read = 0;
  int nj_read = 0;
  if (xmdf::property_length(group_b, "CoordsI", ni_read) < 0) grid_object_error(coords_group + "CoordsI");
  if (xmdf::property_length(group_b, "CoordsJ", nj_read) < 0) grid_object_error(coords_group + "CoordsJ");
  // One cell type for each column of each row.
  if (static_cast<long long>(ni_read) * static_cast<long long>(nj_read) != static_cast<long long>(nfull))
    structure_not_understood("  File: " + file, "  CoordsI: " + std::to_string(ni_read) + ", CoordsJ: " +
                                                    std::to_string(nj_read) + ", CellTypes: " + std::to_string(nfull));

  // Every array below is sized from these counts: the file must hold a cell
  // type and a depth for every cell before they are (a small file may name a
  // huge grid whose datasets were never written and read back as fill values).
  hid_t group_c = H5I_INVALID_HID;
  if (xmdf::open_group(file_id, bathy, group_c) < 0) grid_object_error(bathy);
  int ndepths = 0;
  if (xmdf::num_values(group_c, ndepths) < 0) depth_group_error(group_c, bathy);
  if (ndepths != nfull)
    grid_object_error(bathy, "  Depths: " + std::to_string(ndepths) + ", cells: " + std::to_string(nfull),
                      "  One depth is needed for every cell");
  const auto require_stored = [&](const std::string& object, int status, bool stored) {
    if (status < 0) grid_object_error(object);
    if (!stored)
      grid_object_error(object, "  Cells: " + std::to_string(nfull), "  The file holds no values for some of the cells");
  };
  bool stored = false;
  int status = xmdf::property_stored(group_a, "CellTypes", stored);
  require_stored(types_group + "CellTypes", status, stored);
  status = xmdf::values_stored(group_c, stored);
  require_stored(bathy, status, stored);

  std::vector<float> coordsi(static_cast<std::size_t>(ni_read));
  std::vector<float> coordsj(static_cast<std::size_t>(nj_read));
  std::vector<float> depths(static_cast<std::size_t>(nfull));
  std::vector<int> celltypes(static_cast<std::size_t>(nfull));
  if (xmdf::read_property_float(group_b, "CoordsI", ni_read, coordsi.data()) < 0)
    grid_object_error(coords_group + "CoordsI");
  if (xmdf::read_property_float(group_b, "CoordsJ", nj_read, coordsj.data()) < 0)
    grid_object_error(coords_group + "CoordsJ");
  // The depths of the first time step, one per input cell.
  if (xmdf::read_scalar_timestep(group_c, 1, nfull, depths.data()) < 0) grid_object_error(bathy);
  if (xmdf::read_property_int(group_a, "CellTypes", nfull, celltypes.data()) < 0)
    grid_object_error(types_group + "CellTypes");
  xmdf::close_file(file_guard.release());

  check_edges(coordsi, coords_group + "CoordsI", "Column:");
  check_edges(coordsj, coords_group + "CoordsJ", "Row:");
  // The bed of an active cell enters every equation.
  for (int f = 1; f <= nfull; ++f) {
    const float depth = depths[static_cast<std::size_t>(f - 1)];
    if (celltypes[static_cast<std::size_t>(f - 1)] < 1) continue;
    const int i = (f - 1) % ni_read + 1, j = (f - 1) / ni_read + 1;
    const std::string cell = "  Cell: i=" + qel::text::fmt_i(i, 6) + " j=" + qel::text::fmt_i(j, 6);
    if (!std::isfinite(depth)) grid_object_error(bathy, cell, "  Depth is not a number");
    if (!qel::grid_depth_usable(depth))
      grid_object_error(bathy, cell, qel::grid_depth_line(depth), qel::grid_depth_rule());
  }

  qel::build_grid_cart(ni_read, nj_read, celltypes, coordsi, coordsj, depths);
}
