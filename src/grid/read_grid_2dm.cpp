// READ_GRID_2DM - reading of a 2dm mesh file and its connectivity.
#include "grid/read_grid_2dm.h"

#include <algorithm>
#include <cmath>
#include <limits>
#include <string>
#include <vector>

#include "BND_DATA.h"
#include "GRID_DATA.h"
#include "OUTPUT_DATA.h"
#include "RUN_DATA.h"
#include "base/messages.h"
#include "base/platform.h"
#include "base/text_format.h"
#include "base/text_lines.h"
#include "base/text_list.h"
#include "grid/grid_errors.h"

namespace {

using qel::text::free_field;
using qel::text::ListCursor;
using qel::text::ListStatus;

// Node ids on one "NS" line; a longer string goes on on the next line.
constexpr int kIdsPerStringLine = 10;
// Card words are held in 10 characters.
constexpr std::size_t kWordLength = 10;
// Cells around a node that the node lists hold at least; a mesh with busier
// nodes widens them.
constexpr int kMinCellsPerNode = 8;

std::string trimmed(const std::string& s) { return std::string(qel::trim_right(s)); }

std::string file_line() { return "  File: " + trimmed(GRID_DATA::grid_file); }

[[noreturn]] void bad_line(int line, OptText what = {}, OptText detail = {}, OptText rule = {}) {
  DIAG_ERROR("Problem reading 2dm file", file_line(), "  Line: " + free_field(line), what, detail, rule);
}

// The card word of a record: its first list item cut to 10 characters; empty
// for a blank record.
std::string card_word(ListCursor& cursor) {
  std::string word;
  cursor.hold_record();
  if (cursor.read(word) != ListStatus::ok) return {};
  if (word.size() > kWordLength) word.resize(kWordLength);
  return word;
}

// The name of a debug file beside the card file.
std::string debug_file(const char* suffix) {
  return trimmed(RUN_DATA::flow_path) + trimmed(RUN_DATA::flow_name) + suffix;
}

bool open_debug(qel::TextUnit& unit, const std::string& name) {
  if (unit.open(name, qel::TextUnit::Mode::Write)) return true;
  DIAG_WARNING("Could not open file: " + name);
  return false;
}

// Reads one node string that starts on the record just read (an "NS" line)
// and returns its node ids, the closing id made positive.
std::vector<int> read_node_string(qel::text::LineFile& in) {
  std::vector<int> ids;
  for (;;) {
    ListCursor cursor(in.current());
    const std::string word = card_word(cursor);
    if (word != "NS")
      bad_line(in.line_number(), "  Node string not closed by a negative node id");
    for (int slot = 1; slot <= kIdsPerStringLine; ++slot) {
      int id = 0;
      if (cursor.read(id) != ListStatus::ok)
        bad_line(in.line_number(), "  Node string not closed by a negative node id");
      ids.push_back(id);
      // The first id never closes a string.
      if (ids.size() >= 2 && id < 0) {
        // The most negative int has no positive counterpart.
        if (id == std::numeric_limits<int>::min()) bad_line(in.line_number(), "  Node: " + free_field(id));
        ids.back() = -id;
        return ids;
      }
    }
    // A full line ends with its tenth id: an eleventh id on it would be
    // dropped and the string taken on from the next line, joining the
    // string that line opens or running past the end of the file.
    int extra = 0;
    if (cursor.read(extra) == ListStatus::ok)
      bad_line(in.line_number(), "  More than " + std::to_string(kIdsPerStringLine) + " node ids on a node string line",
               "  A line holds at most " + std::to_string(kIdsPerStringLine) +
                   " ids; a longer string goes on on the next NS line");
    std::string next;
    if (!in.read(next)) bad_line(in.line_number() + 1, "  Node string not closed by a negative node id");
  }
}

void append_grid_string(const std::vector<int>& ids) {
  using namespace BND_DATA;
  grid_string_rec rec;
  rec.nnodes = static_cast<int>(ids.size());
  rec.ncells = rec.nnodes - 1;
  rec.nodes.allocate(rec.nnodes);
  for (int j = 1; j <= rec.nnodes; ++j) rec.nodes(j) = ids[static_cast<std::size_t>(j - 1)];
  rec.cells.allocate(rec.ncells);
  rec.faces.allocate(rec.ncells);
  n_grid_strings += 1;
  grid_strings.resize_keep(n_grid_strings);
  grid_strings(n_grid_strings) = std::move(rec);
}

// First pass: counts of elements and nodes, the widest element, and the node
// strings. Element kinds that cannot become cells end the run here.
void count_mesh(qel::text::LineFile& in, int& nstring_ghosts) {
  using namespace GRID_DATA;
  nstring_ghosts = 0;
  std::string record;
  while (in.read(record)) {
    ListCursor cursor(record);
    const std::string word = card_word(cursor);
    if (word == "E3T" || word == "E4Q") {
      ++ncellpoly;
      nmaxfaces = std::max(nmaxfaces, word == "E4Q" ? 4 : 3);
    } else if (word == "E4R" || word == "E5J") {
      // Such elements are counted as simple or joint cells by the mesh format
      // but carry no node list the model reads, so they would be cells
      // without nodes or faces.
      DIAG_ERROR("Element kind " + word + " cannot be used in a 2dm flow grid", file_line(),
                 "  Line: " + free_field(in.line_number()),
                 "  Only triangles (E3T) and quadrilaterals (E4Q) are supported");
    } else if (word == "ND") {
      ++nnodes;
    } else if (word == "NS") {
      const std::vector<int> ids = read_node_string(in);
      append_grid_string(ids);
      nstring_ghosts += static_cast<int>(ids.size()) - 1;
    }
  }
}

// Every node of every string of this mesh (the strings from first_string on
// in BND_DATA::grid_strings) must be a node of the mesh.
void check_string_nodes(int first_string) {
  using namespace BND_DATA;
  for (int s = first_string; s <= n_grid_strings; ++s) {
    const grid_string_rec& rec = grid_strings(s);
    for (int j = 1; j <= rec.nnodes; ++j) {
      const int id = rec.nodes(j);
      if (id < 1 || id > GRID_DATA::nnodes)
        DIAG_ERROR("Problem reading 2dm file", file_line(), "  Node string: " + free_field(s - first_string + 1),
                   "  Node: " + free_field(id), "  Nodes in file: " + free_field(GRID_DATA::nnodes));
    }
  }
}

// Each segment of a node string of this mesh becomes a ghost cell behind one
// open face, so its two nodes must be the ends of an edge of exactly one
// element: an edge between two elements, or two nodes that share no edge,
// leave a ghost that no cell leads to. Uses the node-to-cell lists.
void check_string_segments(int first_string) {
  using namespace GRID_DATA;
  for (int s = first_string; s <= BND_DATA::n_grid_strings; ++s) {
    const grid_string_rec& rec = BND_DATA::grid_strings(s);
    for (int j = 1; j <= rec.nnodes - 1; ++j) {
      const int p = rec.nodes(j), q = rec.nodes(j + 1);
      int elements = 0;
      for (int m = 1; m <= nncell(p); ++m) {
        const int e = node2cell(m, p);
        if (e > ncells) continue;
        for (int k = 1; k <= ncface(e); ++k) {
          const int a = cell2node(k, e), b = cell2node(k == ncface(e) ? 1 : k + 1, e);
          if ((a == p && b == q) || (a == q && b == p)) ++elements;
        }
      }
      if (elements != 1)
        DIAG_ERROR("Problem reading 2dm file", file_line(), "  Node string: " + free_field(s - first_string + 1),
                   "  Nodes: " + free_field(p) + free_field(q),
                   "  Node string segment is not an edge of the mesh boundary");
    }
  }
}

// Second pass: element nodes and node coordinates, every id checked before it
// indexes a table. element_line(e) is the file line of element e.
void read_elements_and_nodes(qel::text::LineFile& in, std::vector<int>& element_line) {
  using namespace GRID_DATA;
  element_line.assign(static_cast<std::size_t>(ncells) + 1, 0);
  int count = 0;  // running count of "ND" lines
  std::string record;
  while (in.read(record)) {
    ListCursor cursor(record);
    const std::string word = card_word(cursor);
    const int line = in.line_number();
    if (word == "E3T" || word == "E4Q") {
      const int corners = word == "E4Q" ? 4 : 3;
      int e = 0;
      int nodes[4] = {0, 0, 0, 0};
      if (cursor.read(e) != ListStatus::ok) bad_line(line);
      for (int m = 0; m < corners; ++m)
        if (cursor.read(nodes[m]) != ListStatus::ok) bad_line(line);
      if (e < 1 || e > ncells)
        bad_line(line, "  Element: " + free_field(e), "  Elements in file: " + free_field(ncells));
      if (ncface(e) != 0) bad_line(line, "  Element defined twice: " + free_field(e));
      for (int m = 0; m < corners; ++m)
        if (nodes[m] < 1 || nodes[m] > nnodes)
          bad_line(line, "  Node: " + free_field(nodes[m]), "  Nodes in file: " + free_field(nnodes));
      for (int m = 0; m < corners; ++m) cell2node(m + 1, e) = nodes[m];
      ncface(e) = corners;
      element_line[static_cast<std::size_t>(e)] = line;
    } else if (word == "ND") {
      ++count;
      int j = 0;
      float xj = 0.0f, yj = 0.0f, zj = 0.0f;
      if (cursor.read_all(j, xj, yj, zj) != ListStatus::ok) bad_line(line);
      // Nodes must come in id order: the id is both the table index and the
      // number by which elements and strings name the node.
      if (j != count) bad_line(line, "  Node: " + free_field(j), "  Expected node: " + free_field(count));
      if (!qel::grid_depth_usable(zj))
        bad_line(line, "  Node: " + free_field(j), qel::grid_depth_line(zj), qel::grid_depth_rule());
      xnode(j) = xj;
      ynode(j) = yj;
      znode(j) = -zj;  // the file holds depths below the datum
    }
  }
  // Element ids must run 1..ncells without gaps.
  for (int e = 1; e <= ncells; ++e)
    if (ncface(e) == 0) DIAG_ERROR("Problem reading 2dm file", file_line(), "  Element missing: " + free_field(e));
}

// A cell needs an area and sides of non-zero length: its centre, face
// normals and face weights divide by them. An element whose corners coincide
// or lie on one line (within the single precision of the geometry) ends the
// run, naming its line; so does a quadrilateral whose sides cross (folded
// over itself). `turn` gets each element's order (+1 anticlockwise, -1
// clockwise) for the neighbour checks.
void check_element_areas(const std::vector<int>& element_line, std::vector<int>& turn) {
  using namespace GRID_DATA;
  turn.assign(static_cast<std::size_t>(ncells) + 1, 0);
  for (int e = 1; e <= ncells; ++e) {
    const int n = ncface(e);
    double twice_area = 0.0, longest = 0.0, shortest = std::numeric_limits<double>::max();
    const double x0 = xnode(cell2node(1, e)), y0 = ynode(cell2node(1, e));
    for (int m = 1; m <= n; ++m) {
      const int a = cell2node(m, e), b = cell2node(m == n ? 1 : m + 1, e);
      const double xa = xnode(a) - x0, ya = ynode(a) - y0, xb = xnode(b) - x0, yb = ynode(b) - y0;
      twice_area += xa * yb - xb * ya;
      const double side = std::hypot(xb - xa, yb - ya);
      longest = std::max(longest, side);
      shortest = std::min(shortest, side);
    }
    // Single precision resolves areas down to about 1e-7 of the square of the
    // longest side.
    if (shortest == 0.0 || std::fabs(0.5 * twice_area) <= 1.0e-7 * longest * longest)
      bad_line(element_line[static_cast<std::size_t>(e)], "  Element: " + free_field(e),
               "  Element has no area: its corners coincide or lie on one line");
    turn[static_cast<std::size_t>(e)] = twice_area > 0.0 ? 1 : -1;
    // A simple quadrilateral turns the same way at three corners at least;
    // one whose sides cross turns each way at two.
    if (n == 4) {
      int with = 0;
      for (int m = 1; m <= 4; ++m) {
        const int a = cell2node(m == 1 ? 4 : m - 1, e), b = cell2node(m, e), c = cell2node(m == 4 ? 1 : m + 1, e);
        const double cross = (static_cast<double>(xnode(b)) - xnode(a)) * (static_cast<double>(ynode(c)) - ynode(b)) -
                             (static_cast<double>(ynode(b)) - ynode(a)) * (static_cast<double>(xnode(c)) - xnode(b));
        with += (cross > 0.0) == (twice_area > 0.0) ? 1 : 0;
      }
      if (with < 3)
        bad_line(element_line[static_cast<std::size_t>(e)], "  Element: " + free_field(e),
                 "  Element is folded: its sides cross");
    }
  }
}

// The geometry takes either order of corners, but a mesh keeps one: an
// element listed the other way round from its neighbour is a mesh folded
// over itself (the element of the order fewer elements of the mesh have is
// named, the clockwise one on a tie). Two elements on an edge lie on its
// two sides, so that, listed the same way round, they run along it in
// opposite directions: one running along it in the same direction as its
// neighbour lies on the same side, overlapping it. And an element that shares
// no edge with another exchanges no water with the mesh: its cell would have
// no open face, and its equations no diagonal. Checked on the connectivity
// before the walls close the open edges; a node string's ghost on an edge
// counts as no neighbour.
void check_element_neighbours(const std::vector<int>& element_line, const std::vector<int>& turn) {
  using namespace GRID_DATA;
  const auto refuse = [&](int e, const std::string& why) {
    bad_line(element_line[static_cast<std::size_t>(e)], "  Element: " + free_field(e), why);
  };
  int sum = 0;
  for (int e = 1; e <= ncells; ++e) sum += turn[static_cast<std::size_t>(e)];
  const int mesh_turn = sum >= 0 ? 1 : -1;
  for (int e = 1; e <= ncells; ++e) {
    if (turn[static_cast<std::size_t>(e)] == mesh_turn) continue;
    for (int k = 1; k <= ncface(e); ++k) {
      const int n = cell2cell(k, e);
      if (n >= 1 && n <= ncells && turn[static_cast<std::size_t>(n)] == mesh_turn)
        refuse(e, std::string("  Its corners run ") + (mesh_turn > 0 ? "clockwise" : "anticlockwise") +
                      ", those of its neighbour" + free_field(n) + " the other way round");
    }
  }
  for (int e = 1; e <= ncells; ++e) {
    bool shares = false;
    for (int k = 1; k <= ncface(e); ++k) {
      const int n = cell2cell(k, e);
      if (n < 1 || n > ncells) continue;
      shares = true;
      const int a = cell2node(k, e), b = cell2node(k == ncface(e) ? 1 : k + 1, e);
      for (int q = 1; q <= ncface(n); ++q)
        if (cell2node(q, n) == a && cell2node(q == ncface(n) ? 1 : q + 1, n) == b)
          refuse(e, "  Element overlaps element" + free_field(n) + " across their shared edge");
    }
    if (!shares) refuse(e, "  Element shares no edge with another element");
  }
}

// Faces of cell i for the connectivity: an active cell's edges, or the two
// directions of a ghost cell's edge.
int connectivity_faces(int i) { return i <= GRID_DATA::ncells ? GRID_DATA::ncface(i) : 2; }

// The node at the far end of face k of a cell with F faces.
int face_end_node(int k, int F, int i) { return GRID_DATA::cell2node(k == F ? 1 : k + 1, i); }

}  // namespace

void READ_GRID_2DM() {
  using namespace GRID_DATA;
  nmaxfaces = 3;
  nncellmax = kMinCellsPerNode;
  ncellpoly = 0;
  ncellsimple = 0;
  ncelljoint = 0;
  nnodes = 0;
  // Strings already in the list belong to no ghost cell of this mesh.
  const int first_string = BND_DATA::n_grid_strings + 1;

  const std::string file = trimmed(grid_file);
  qel::text::LineFile in;
  if (!in.open(file)) DIAG_ERROR("Could not open 2dm file: ", file);

  int nstring_ghosts = 0;
  count_mesh(in, nstring_ghosts);
  check_string_nodes(first_string);

  ncells = ncellsimple + ncelljoint + ncellpoly;
  // An empty, binary or truncated file holds no element the reader knows.
  if (ncells == 0) qel::grid_has_no_cells(file);
  ncellsd = ncells + nstring_ghosts;
  cell2node.allocate(nmaxfaces, ncellsd);
  ncface.allocate(ncellsd);
  xnode.allocate(nnodes);
  ynode.allocate(nnodes);
  znode.allocate(nnodes);

  in.rewind();
  std::vector<int> element_line;
  read_elements_and_nodes(in, element_line);
  in.close();
  std::vector<int> turn;
  check_element_areas(element_line, turn);

  STRING_GHOSTS_2DM(first_string);
  NODE2CELL_2DM();
  check_string_segments(first_string);
  CELL2CELL_2DM();
  check_element_neighbours(element_line, turn);
  WALL_GHOSTS_2DM();
  NODE2CELL_2DM();
  FACE_BACK_2DM();
  ncellsfull = nnodes;
}

void STRING_GHOSTS_2DM(int first_string) {
  using namespace GRID_DATA;
  for (int g = ncells + 1; g <= ncellsd; ++g) ncface(g) = 0;
  int g = ncells + 1;
  for (int s = first_string; s <= BND_DATA::n_grid_strings; ++s) {
    const grid_string_rec& rec = BND_DATA::grid_strings(s);
    for (int j = 1; j <= rec.nnodes - 1; ++j) {
      cell2node(1, g) = rec.nodes(j);
      cell2node(2, g) = rec.nodes(j + 1);
      ncface(g) = 1;
      ++g;
    }
  }
}

void NODE2CELL_2DM() {
  using namespace GRID_DATA;
  // The lists are as wide as the busiest node needs (at least 8 cells).
  std::vector<int> count(static_cast<std::size_t>(nnodes) + 1, 0);
  for (int i = 1; i <= ncellsd; ++i)
    for (int m = 1; m <= connectivity_faces(i); ++m) ++count[static_cast<std::size_t>(cell2node(m, i))];
  nncellmax = std::max(kMinCellsPerNode, *std::max_element(count.begin(), count.end()));

  node2cell.allocate(nncellmax, nnodes);
  nncell.allocate(nnodes);
  for (int i = 1; i <= ncellsd; ++i) {
    for (int m = 1; m <= connectivity_faces(i); ++m) {
      const int p = cell2node(m, i);
      nncell(p) += 1;
      if (nncell(p) > nncellmax)
        DIAG_ERROR("Problem calculating node to cell connectivity",
                   "  Node:                           " + free_field(p),
                   "  Neighboring cells:              " + free_field(nncell(p)),
                   "  Maximum # of neighboring cells: " + free_field(nncellmax));
      node2cell(nncell(p), p) = i;
    }
  }

  if (!OUTPUT_DATA::out_node2cell) return;
  qel::TextUnit unit;
  if (!open_debug(unit, debug_file("_node2cell.txt"))) return;
  unit.write_line("j,(node2cell(i,j),i=1,nncell(j))");
  for (int j = 1; j <= nnodes; ++j) {
    std::string line = qel::text::fmt_i(j, 6);
    for (int m = 1; m <= nncell(j); ++m) line += qel::text::fmt_i(node2cell(m, j), 8);
    unit.write_line(line);
  }
  unit.close();
}

void CELL2CELL_2DM() {
  using namespace GRID_DATA;
  cell2cell.allocate(nmaxfaces, ncellsd);
  for (int i = 1; i <= ncellsd; ++i) {
    const int F = connectivity_faces(i);
    for (int k = 1; k <= F; ++k) {
      const int a = cell2node(k, i);
      const int b = face_end_node(k, F, i);
      // The last cell on the edge wins, so a ghost cell (numbered above every
      // active cell) wins over an active cell on the same edge.
      for (int m = 1; m <= nncell(a); ++m) {
        const int j = node2cell(m, a);
        if (j == i) continue;
        const int G = j <= ncells ? ncface(j) : 2;
        if (G < 1) continue;
        for (int q = 1; q <= G; ++q)
          if (cell2node(q, j) == b) {
            cell2cell(k, i) = j;
            break;
          }
      }
    }
  }
}

void WALL_GHOSTS_2DM() {
  using namespace GRID_DATA;
  int nwall = 0;
  for (int i = 1; i <= ncells; ++i)
    for (int k = 1; k <= ncface(i); ++k)
      if (cell2cell(k, i) == 0) ++nwall;

  if (nwall > 0) {
    int g = ncellsd;
    ncellsd += nwall;
    cell2cell.resize_keep(ncellsd);
    ncface.resize_keep(ncellsd);
    cell2node.resize_keep(ncellsd);
    for (int i = 1; i <= ncells; ++i) {
      for (int k = 1; k <= ncface(i); ++k) {
        if (cell2cell(k, i) != 0) continue;
        ++g;
        cell2cell(k, i) = g;
        ncface(g) = 1;
        for (int m = 1; m <= nmaxfaces; ++m) cell2cell(m, g) = 0;
        cell2cell(1, g) = i;
        cell2node(1, g) = cell2node(k, i);
        cell2node(2, g) = face_end_node(k, ncface(i), i);
      }
    }
  }

  if (OUTPUT_DATA::out_cell2node) {
    qel::TextUnit unit;
    if (open_debug(unit, debug_file("_cell2node.txt"))) {
      unit.write_line("i,(cell2node(j,i),j=1,ncface(i))");
      for (int i = 1; i <= ncellsd; ++i) {
        std::vector<qel::text::Value> values{i};
        const int n = i <= ncells ? ncface(i) : 2;
        for (int m = 1; m <= n; ++m) values.emplace_back(cell2node(m, i));
        unit.write_line(qel::text::free_line(values));
      }
      unit.close();
    }
  }
  if (OUTPUT_DATA::out_cell2cell) {
    qel::TextUnit unit;
    if (open_debug(unit, debug_file("_cell2cell.txt"))) {
      unit.write_line("i,(cell2cell(j,i),j=1,ncface(i))");
      for (int i = 1; i <= ncellsd; ++i) {
        std::vector<qel::text::Value> values{i};
        for (int k = 1; k <= ncface(i); ++k) values.emplace_back(cell2cell(k, i));
        unit.write_line(qel::text::free_line(values));
      }
      unit.close();
    }
  }
}

void FACE_BACK_2DM() {
  using namespace GRID_DATA;
  face_back.allocate(nmaxfaces, ncellsd);
  for (int i = 1; i <= ncellsd; ++i) {
    for (int k = 1; k <= ncface(i); ++k) {
      const int n = cell2cell(k, i);
      int back = 0;
      if (n >= 1 && n <= ncellsd)
        for (int m = 1; m <= ncface(n); ++m)
          if (cell2cell(m, n) == i) back = m;  // the last match wins
      if (back == 0)
        DIAG_ERROR("Problem calculating backwards cell to cell connectivity", "  Cell: " + free_field(i),
                   "  Neighbor: " + free_field(n));
      face_back(k, i) = back;
    }
  }
}
