// bnd_strings.cpp - resolution of boundary strings from their boundary
// identification files.
#include "boundary/bnd_strings.h"

#include <algorithm>
#include <cmath>
#include <string>
#include <vector>

#include "BND_DATA.h"
#include "GRID_DATA.h"
#include "base/messages.h"
#include "base/platform.h"
#include "base/strings.h"
#include "base/text_lines.h"
#include "base/text_list.h"
#include "grid/cell_maps.h"
#include "io/xmdf.h"

namespace {

using qel::text::ListCursor;
using qel::text::ListStatus;

std::string file_line(std::string_view file) { return "  File: " + std::string(qel::trim_right(file)); }

// The line naming a string: its number in a ".bid" or ".2dm" file, its group
// path in an XMDF file.
std::string string_line(std::string_view path, int id, bool xmdf) {
  return xmdf ? "  Path: " + std::string(qel::trim_right(path)) : "  String: " + std::to_string(id);
}

// The string number written at the start of the path text.
int id_from_text(std::string_view file, std::string_view path) {
  int id = 0;
  if (qel::text::read_list(path, id) != ListStatus::ok)
    DIAG_ERROR("Could not read Boundary ID: " + std::string(qel::trim_right(path)), file_line(file));
  return id;
}

// The stop of a Boundary ID file that cannot be read: the file, `detail`
// when given, and the line the reading stopped on (`in`'s last line read,
// or the end of the file).
[[noreturn]] void unreadable_bid(std::string_view file, const qel::text::LineFile& in,
                                 std::optional<std::string> detail = {}) {
  const int line = std::max(in.line_number(), 1);
  const std::string at = line <= in.record_count()
                             ? "  Line " + std::to_string(line) + ": " + std::string(qel::trim_right(in.record(line)))
                             : "  The file ends before it";
  if (detail) DIAG_ERROR("Could not read Boundary ID File: ", qel::trim_right(file), *detail, at);
  DIAG_ERROR("Could not read Boundary ID File: ", qel::trim_right(file), at);
}

}  // namespace

void READ_BOUNDARY_STRINGS(std::string_view file, std::string_view path, int string_type, int& id, int& nbcells,
                           qel::Array1<int>& cells, qel::Array1<int>& faces) {
  std::string ext = FILE_EXTENSION(qel::trim_right(file));
  TO_LOWER(ext);
  const bool xmdf = ext == "h5";
  int n = 0;
  qel::Array1<int> list;
  bool cell_list = false;
  if (xmdf) {
    if (string_type == 2) DIAG_ERROR("Only cellstrings allowed in *.h5 files");
    READ_XMDF_CELLSTRING(file, path, n, list);
    cell_list = true;
  } else if (ext == "bid") {
    if (id == 0) id = id_from_text(file, path);
    READ_BID_STRING(file, id, n, list);
    cell_list = string_type == 1;
  } else if (ext == "2dm") {
    if (string_type == 1) DIAG_ERROR("Only nodestrings allowed in *.2dm files");
    if (id == 0) id = id_from_text(file, path);
    if (id < 1 || id > BND_DATA::n_grid_strings)
      DIAG_ERROR("Boundary ID does not exist", file_line(file), string_line(path, id, false),
                 "  Node strings in the mesh: " + std::to_string(BND_DATA::n_grid_strings));
    GET_GRID_NODESTRING(id, n, list);
  } else {
    DIAG_ERROR("Unsupported Boundary ID File type: ", qel::trim_right(file), "  File must be *.h5, *.2dm, or *.bid");
  }

  if (cell_list) {
    if (string_type != 1) DIAG_ERROR("Invalid boundary string type");
    // The open faces of the end cells come from their neighbours along the
    // string, so a string needs two cells at least.
    if (n < 2)
      DIAG_ERROR("Cell string has fewer than two cells", file_line(file), string_line(path, id, xmdf),
                 "  Cells: " + std::to_string(n));
    // A cell the grid does not have (or an inactive one) is reported with the
    // file and the string that name it.
    const std::string where = file_line(file) + "," + string_line(path, id, xmdf).substr(1);
    GRID_MAP_CELL(n, &list(1), where);
    // Each cell gives its open faces once: a cell named twice would put its
    // faces twice into the boundary and share the forcing out wrongly.
    std::vector<bool> named(static_cast<size_t>(GRID_DATA::ncells) + 1, false);
    for (int k = 1; k <= n; ++k) {
      if (named[static_cast<size_t>(list(k))])
        DIAG_ERROR("Cell string names a cell twice", file_line(file), string_line(path, id, xmdf),
                   "  Cell: " + std::to_string(GRID_INPUT_CELL(list(k))));
      named[static_cast<size_t>(list(k))] = true;
    }
    CELLSTRING_FACES(n, list, faces, file_line(file), string_line(path, id, xmdf));
    cells = std::move(list);
  } else {
    if (string_type != 2) DIAG_ERROR("Invalid boundary string type");
    qel::Array1<int> nodes = std::move(list);
    NODESTRING_TO_CELLS(n, nodes, n, cells, faces);
    for (int i = 1; i <= n; ++i)
      if (cells(i) == 0)
        DIAG_ERROR("Node string segment bounds no active cell", file_line(file), string_line(path, id, xmdf),
                   "  Nodes: " + std::to_string(nodes(i)) + " " + std::to_string(nodes(i + 1)));
  }
  // A string without an open face would leave the boundary closed unnoticed.
  if (n < 1) DIAG_ERROR("Boundary string has no open face", file_line(file), string_line(path, id, xmdf));
  nbcells = n;
}

void READ_BID_STRING(std::string_view file, int id, int& n, qel::Array1<int>& entries) {
  const std::string name(qel::trim_right(file));
  qel::text::LineFile in;
  if (!qel::file_exists(name) || !in.open(name)) DIAG_ERROR("Could not find the Boundary ID file: ", name);

  // Each count begins on a new line; the entries of a string follow from the
  // next line on, as many lines as they need.
  auto read_count = [&](int& value) {
    if (qel::text::read_list(in, value) != ListStatus::ok) unreadable_bid(name, in);
  };
  int nstrings = 0;
  read_count(nstrings);
  if (id > nstrings)
    DIAG_ERROR("Boundary ID number is larger than the number of ", "  strings in the Boundary ID File: ", name);
  if (nstrings < 1 || id < 1) unreadable_bid(name, in);

  // The entries of one string, checked against what the file holds before
  // anything is sized by the count.
  auto read_entries = [&](int s, int count, std::vector<int>* keep) {
    if (count < 0) unreadable_bid(name, in, "  String " + std::to_string(s) + ": count " + std::to_string(count));
    if (count == 0) return;
    ListCursor cursor(in);
    for (int k = 0; k < count; ++k) {
      int v = 0;
      if (cursor.read(v) != ListStatus::ok)
        unreadable_bid(name, in, "  String " + std::to_string(s) + ": " + std::to_string(k) + " of " +
                                 std::to_string(count) + " entries read");
      if (keep) keep->push_back(v);
    }
  };
  int count = 0;
  read_count(count);
  for (int s = 1; s < id; ++s) {
    read_entries(s, count, nullptr);
    read_count(count);
  }
  std::vector<int> values;
  read_entries(id, count, &values);
  n = static_cast<int>(values.size());
  entries.allocate(n);
  for (int k = 1; k <= n; ++k) entries(k) = values[static_cast<size_t>(k - 1)];
}

void READ_XMDF_CELLSTRING(std::string_view file_in, std::string_view path_in, int& n, qel::Array1<int>& cells) {
  const std::string file(qel::trim_right(file_in));
  const std::string path(qel::trim_right(path_in));
  hid_t fid = -1, gid = -1;
  if (xmdf::open_file(file, true, fid) < 0)
    DIAG_ERROR("Could not open XMDF Boundary ID File: ", file, "  Check the input and rerun");
  if (xmdf::open_group(fid, path, gid) < 0) {
    xmdf::close_file(fid);
    DIAG_ERROR("Incorrect Boundary ID Path", "  File " + file, "  Path " + path, "  Check the input and rerun");
  }
  int count = 0;
  std::vector<int> values;
  const bool has_cells = xmdf::property_length(gid, "Cells", count) >= 0;
  // A string lists each cell once at most: it cannot be longer than the grid.
  const bool fits = has_cells && count <= GRID_DATA::ncells;
  bool read = false;
  if (fits && count > 0) {
    values.resize(static_cast<size_t>(count));
    read = xmdf::read_property_int(gid, "Cells", count, values.data()) >= 0;
  }
  xmdf::close_group(gid);
  xmdf::close_file(fid);
  if (!has_cells || (count > 0 && fits && !read))
    DIAG_ERROR("Could not read the Cells of the cell string", "  File " + file, "  Path " + path);
  if (!fits)
    DIAG_ERROR("Cell string longer than the number of active cells", "  File " + file, "  Path " + path,
               "  Cells: " + std::to_string(count) + ", active cells: " + std::to_string(GRID_DATA::ncells));
  n = count;
  cells.allocate(std::max(count, 0));
  for (int k = 1; k <= count; ++k) cells(k) = values[static_cast<size_t>(k - 1)];
}

void NODESTRING_TO_CELLS(int n, const qel::Array1<int>& nodes, int& m, qel::Array1<int>& cells,
                         qel::Array1<int>& faces) {
  using namespace GRID_DATA;
  m = std::max(n - 1, 0);
  cells.allocate(m);
  faces.allocate(m);
  cells.fill(0);
  faces.fill(0);
  for (int i = 1; i <= m; ++i) {
    const int p = nodes(i), q = nodes(i + 1);
    // The first active cell around p, in node2cell order, with an edge p-q.
    for (int j = 1; j <= nncell(p) && cells(i) == 0; ++j) {
      const int K = node2cell(j, p);
      if (K < 1 || K > ncells) continue;
      for (int k = 1; k <= ncface(K); ++k) {
        const int a = cell2node(k, K);
        const int b = cell2node(k == ncface(K) ? 1 : k + 1, K);
        if ((a == p && b == q) || (a == q && b == p)) {
          cells(i) = K;
          faces(i) = k;
          break;
        }
      }
    }
  }
}

namespace {

// Two cells of a string touch when they share a face or a corner: on a mesh a
// node, on a Cartesian or telescoping grid the closed rectangles of the two
// cells meet (a string along a diagonal open edge is a staircase of cells
// touching only at corners).
bool cells_touch(int a, int b) {
  using namespace GRID_DATA;
  if (igridtype == 2) {
    for (int k = 1; k <= ncface(a); ++k)
      for (int l = 1; l <= ncface(b); ++l)
        if (cell2node(k, a) > 0 && cell2node(k, a) == cell2node(l, b)) return true;
    return false;
  }
  const float tol = 0.01f * std::min(std::min(dx(a), dx(b)), std::min(dy(a), dy(b)));
  return std::fabs(x(a) - x(b)) <= 0.5f * (dx(a) + dx(b)) + tol &&
         std::fabs(y(a) - y(b)) <= 0.5f * (dy(a) + dy(b)) + tol;
}

bool is_open(int k, int c) { return GRID_DATA::cell2cell(k, c) > GRID_DATA::ncells; }

// Whether open face k of cell c faces the way of some open face of cell
// `along`: the same direction on a Cartesian or telescoping grid, outward
// normals within 90 degrees of each other on a mesh.
bool faces_like(int k, int c, int along) {
  using namespace GRID_DATA;
  for (int l = 1; l <= ncface(along); ++l) {
    if (!is_open(l, along)) continue;
    if (igridtype == 2 ? fnx(k, c) * fnx(l, along) + fny(k, c) * fny(l, along) > 0.0f
                       : idirface(k, c) == idirface(l, along))
      return true;
  }
  return false;
}

// Whether face k of mesh cell c and face l of mesh cell b share a node.
bool faces_meet(int k, int c, int l, int b) {
  using namespace GRID_DATA;
  const int k1 = k == ncface(c) ? 1 : k + 1, l1 = l == ncface(b) ? 1 : l + 1;
  for (const int p : {cell2node(k, c), cell2node(k1, c)})
    if (p == cell2node(l, b) || p == cell2node(l1, b)) return true;
  return false;
}

// The cosine of the angle between the outward normals of face k of cell c
// and face l of cell b.
double normals_cosine(int k, int c, int l, int b) {
  using namespace GRID_DATA;
  return static_cast<double>(fnx(k, c)) * fnx(l, b) + static_cast<double>(fny(k, c)) * fny(l, b);
}

// A second face of an end cell that runs on within this many degrees of the
// face continuing the open side is the open side too.
constexpr double kInLineDegrees = 5.0;

// The open faces an end cell c of a mesh string gives, its neighbour along
// the string `along`: the face that continues the open side from the
// neighbour's open faces, and any other within a few degrees of it. The
// open side runs on from the neighbour's open faces through a node they share
// with the end cell's face; of several such faces, the one whose normal lies
// nearest a normal of the neighbour's open faces. The coast beside the end
// face meets the neighbour's faces nowhere, whatever the corner between them
// (at a corner of angle A its normal stands 180 - A degrees off the end
// face's: 30 at 150 degrees), however the mesh is turned in the plane, and
// where the open side's faces turn far from cell to cell (a saw-tooth side,
// whose coast may stand nearer the neighbour's face than the end face does).
// A string whose end cell meets none of its neighbour's open faces takes the
// faces that face the way of the neighbour's (faces_like) in their place.
std::vector<int> mesh_end_faces(int c, int along) {
  using namespace GRID_DATA;
  std::vector<int> open, meeting, facing;
  for (int k = 1; k <= ncface(c); ++k) {
    if (!is_open(k, c)) continue;
    open.push_back(k);
    bool meets = false;
    for (int l = 1; l <= ncface(along); ++l) meets = meets || (is_open(l, along) && faces_meet(k, c, l, along));
    if (meets) meeting.push_back(k);
    if (faces_like(k, c, along)) facing.push_back(k);
  }
  const std::vector<int>& from = meeting.empty() ? facing : meeting;
  if (from.empty()) return {};
  int best = from.front();
  double best_cosine = -2.0;
  for (const int k : from)
    for (int l = 1; l <= ncface(along); ++l)
      if (is_open(l, along) && normals_cosine(k, c, l, along) > best_cosine) {
        best = k;
        best_cosine = normals_cosine(k, c, l, along);
      }
  const double in_line = std::cos(kInLineDegrees * 3.14159265358979323846 / 180.0);
  std::vector<int> faces;
  for (const int k : open)
    if (k == best || normals_cosine(k, c, best, c) >= in_line) faces.push_back(k);
  return faces;
}

}  // namespace

void CELLSTRING_FACES(int& m, qel::Array1<int>& cells, qel::Array1<int>& faces, const std::string& file_text,
                      const std::string& string_text) {
  using namespace GRID_DATA;
  // A string without any open face is left to the caller's message.
  bool any_open = false;
  for (int i = 1; i <= m && !any_open; ++i)
    for (int k = 1; k <= ncface(cells(i)); ++k) any_open = any_open || is_open(k, cells(i));
  if (!any_open) {
    m = 0;
    return;
  }
  for (int i = 1; i < m; ++i)
    if (!cells_touch(cells(i), cells(i + 1)))
      DIAG_ERROR("Cell string joins cells that share neither a face nor a corner", file_text, string_text,
                 "  Cells: " + std::to_string(GRID_INPUT_CELL(cells(i))) + " " + std::to_string(GRID_INPUT_CELL(cells(i + 1))));
  std::vector<int> entry_cell, entry_face;
  // An inner cell gives every open face of its own.
  auto take_all = [&](int c) {
    for (int k = 1; k <= ncface(c); ++k)
      if (is_open(k, c)) {
        entry_cell.push_back(c);
        entry_face.push_back(k);
      }
  };
  // An end cell gives those of its own open faces that face the way the open
  // faces of its neighbour along the string do: a corner cell at an end gives
  // only the side the string runs along, not the coast beside it, and on a
  // telescoping grid the face numbers of the neighbour are never taken for
  // the end cell's own. On a mesh, whose faces take any direction, the faces
  // that continue the open side (mesh_end_faces).
  auto take_end = [&](int c, int along) {
    std::vector<int> own;
    if (igridtype == 2) {
      own = mesh_end_faces(c, along);
    } else {
      for (int k = 1; k <= ncface(c); ++k)
        if (is_open(k, c) && faces_like(k, c, along)) own.push_back(k);
    }
    if (own.empty()) {
      // A neighbour without any open face of its own gives no direction: it
      // is the cell that does not belong on the string.
      bool along_open = false;
      for (int k = 1; k <= ncface(along); ++k) along_open = along_open || is_open(k, along);
      DIAG_ERROR("Cell string ends on a cell without an open face along the string", file_text, string_text,
                 "  Cell: " + std::to_string(GRID_INPUT_CELL(along_open ? c : along)));
    }
    for (const int k : own) {
      entry_cell.push_back(c);
      entry_face.push_back(k);
    }
  };
  take_end(cells(1), cells(2));
  for (int i = 2; i <= m - 1; ++i) take_all(cells(i));
  take_end(cells(m), cells(m - 1));
  m = static_cast<int>(entry_cell.size());
  cells.allocate(m);
  faces.allocate(m);
  for (int k = 1; k <= m; ++k) {
    cells(k) = entry_cell[static_cast<size_t>(k - 1)];
    faces(k) = entry_face[static_cast<size_t>(k - 1)];
  }
}

void GET_GRID_NODESTRING(int id, int& n, qel::Array1<int>& nodes) {
  if (id < 1 || id > BND_DATA::n_grid_strings) DIAG_ERROR("Boundary ID does not exist");
  const grid_string_rec& s = BND_DATA::grid_strings(id);
  n = s.nnodes;
  nodes = s.nodes;
}
