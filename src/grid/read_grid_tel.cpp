// READ_GRID_TEL - the telescoping grid file.
#include "grid/read_grid_tel.h"

#include <algorithm>
#include <cmath>
#include <string>

#include "GRID_DATA.h"
#include "base/messages.h"
#include "base/text_format.h"
#include "base/text_lines.h"
#include "base/text_list.h"
#include "grid/grid_errors.h"

namespace {

// Sides of a cell, by direction, and the places on them.
constexpr int kNorth = 1;
constexpr int kEast = 2;
constexpr int kSouth = 3;
constexpr int kWest = 4;
constexpr int kPlaces = 8;

// A place settled as "ghost here" by the first pass.
constexpr int kGhost = -99;

// The most faces a telescoping cell may have: two of its sides split in two.
constexpr int kMaxFaces = 6;

constexpr float kInactiveDepth = -999.0f;

// The side of place m (1..8) and its partner place on the same side.
int side_of(int m) { return (m + 1) / 2; }
int partner_of(int m) { return (m % 2 == 1) ? m + 1 : m - 1; }

// The ghost's face that leads back to the cell across side `side`.
int back_face(int side) {
  switch (side) {
    case kNorth: return kSouth;
    case kEast: return kWest;
    case kSouth: return kNorth;
    default: return kEast;
  }
}

[[noreturn]] void bad_file(std::string_view file, const std::string& line2, const std::string& line3,
                           const std::string& line4) {
  DIAG_ERROR("Problem reading telescoping file", "  File: " + std::string(file), line2, line3, line4);
}

// Whether neighbour b fits across side `side` of cell a: its side along the
// shared face between half and double a's (to 1 %; a grid may stretch, and
// sizes within 20 % count as equal for the gradients), its centre half the
// two sizes away across the face and, along it, within half the difference
// of the two sides (b's side lies on a's). Positions to 1 % of the smaller
// cell.
bool fits_across(const qel::TelCell& a, const qel::TelCell& b, int side) {
  const bool across_y = side == kNorth || side == kSouth;
  const float side_a = across_y ? a.dx : a.dy, side_b = across_y ? b.dx : b.dy;
  if (side_b < 0.5f * 0.99f * side_a || side_b > 2.0f * 1.01f * side_a) return false;
  const float tol = 0.01f * std::min(std::min(a.dx, a.dy), std::min(b.dx, b.dy));
  const float sign = side == kNorth || side == kEast ? 1.0f : -1.0f;
  const float across = across_y ? b.y - a.y : b.x - a.x;
  const float along = across_y ? b.x - a.x : b.y - a.y;
  const float normal_sizes = across_y ? a.dy + b.dy : a.dx + b.dx;
  return std::fabs(across - sign * 0.5f * normal_sizes) <= tol &&
         std::fabs(along) <= 0.5f * std::fabs(side_a - side_b) + tol;
}

}  // namespace

namespace qel {

namespace {

// Every active cell against its active neighbours (places as settled by the
// first pass). A pair that does not fit is reported naming the cell that
// fits fewer of its neighbours: a cell of absurd size or place misfits all
// of them, each neighbour only it.
void check_cell_fits(const std::vector<TelCell>& cells, const std::vector<std::array<int, kPlaces>>& place,
                     std::string_view file) {
  using GRID_DATA::full2act;
  const int n = static_cast<int>(cells.size());
  auto cell = [&](int k) -> const TelCell& { return cells[static_cast<std::size_t>(k - 1)]; };
  auto active_neighbour = [&](int v) { return v > 0 && full2act(v) > 0; };
  std::vector<int> misfits(static_cast<std::size_t>(n) + 1, 0);
  int first_k = 0, first_v = 0, first_side = 0;
  for (int k = 1; k <= n; ++k) {
    if (full2act(k) == 0) continue;
    for (int m = 1; m <= kPlaces; ++m) {
      const int v = place[static_cast<std::size_t>(k)][static_cast<std::size_t>(m - 1)];
      if (!active_neighbour(v) || fits_across(cell(k), cell(v), side_of(m))) continue;
      ++misfits[static_cast<std::size_t>(k)];
      if (first_k == 0) {
        first_k = k;
        first_v = v;
        first_side = side_of(m);
      }
    }
  }
  if (first_k == 0) return;
  const bool neighbour_at_fault = misfits[static_cast<std::size_t>(first_v)] > misfits[static_cast<std::size_t>(first_k)];
  const int bad = neighbour_at_fault ? first_v : first_k;
  const int other = neighbour_at_fault ? first_k : first_v;
  static const char* const sides[] = {"", "north", "east", "south", "west"};
  const TelCell& c = cell(bad);
  const TelCell& o = cell(other);
  DIAG_ERROR("Telescoping cell does not fit its neighbors", "  File: " + std::string(file),
             "  Line: " + text::free_field(c.line), "  Cell: " + text::free_field(bad),
             "  Centre and sizes: " + text::free_field(c.x) + text::free_field(c.y) + text::free_field(c.dx) +
                 text::free_field(c.dy),
             "  Neighbor " + text::free_field(other) + " (" +
                 sides[neighbour_at_fault ? (first_side + 1) % 4 + 1 : first_side] +
                 "): " + text::free_field(o.x) + text::free_field(o.y) + text::free_field(o.dx) +
                 text::free_field(o.dy),
             "  Across a face a neighbor's side is half to double the cell's, its centre half the two sizes "
             "away");
}

}  // namespace

void build_grid_tel(const std::vector<TelCell>& cells, std::string_view file) {
  using namespace GRID_DATA;
  nmaxfaces = 6;
  nmaxfdir = 4;
  ncellsfull = static_cast<int>(cells.size());

  // Working tables indexed by file cell number from 1; place values are
  // settled in place by the first pass.
  auto cell = [&](int k) -> const TelCell& { return cells[static_cast<std::size_t>(k - 1)]; };
  std::vector<std::array<int, kPlaces>> place(static_cast<std::size_t>(ncellsfull) + 1);
  for (int k = 1; k <= ncellsfull; ++k) place[static_cast<std::size_t>(k)] = cell(k).nb;

  // Neighbour numbers index the cell table: 0 or another cell of the file.
  for (int k = 1; k <= ncellsfull; ++k) {
    for (int m = 1; m <= kPlaces; ++m) {
      const int v = place[static_cast<std::size_t>(k)][static_cast<std::size_t>(m - 1)];
      if (v < 0 || v > ncellsfull)
        bad_file(file, "  Cell: " + text::free_field(k), "  Neighbor: " + text::free_field(v),
                 "  Cells in file: " + text::free_field(ncellsfull));
      if (v == k)
        bad_file(file, "  Cell: " + text::free_field(k), "  Neighbor: " + text::free_field(v),
                 "  A cell cannot be its own neighbor");
    }
  }

  // A depth of -999 marks an inactive cell (compared as the file gives it).
  auto inactive = [&](int k) { return std::fabs(cell(k).depth - kInactiveDepth) < 1.0e-15f; };
  auto is_active = [&](int v) { return v > 0 && !inactive(v); };
  auto is_inactive = [&](int v) { return v > 0 && inactive(v); };

  full2act.allocate(0, ncellsfull);
  full2act(0) = 0;

  // First pass: number the active cells and settle each side from its two
  // places a and b. A side without any active neighbour gets one full-size
  // ghost in place a; a side with one active small neighbour and an empty or
  // inactive other half gets a half-size ghost in that half.
  ncells = 0;
  int nghost = 0;
  for (int k = 1; k <= ncellsfull; ++k) {
    if (inactive(k)) {
      full2act(k) = 0;
      continue;
    }
    // Sizes of an active cell place its faces and ghosts and divide its
    // fluxes: they must be positive.
    if (!(cell(k).dx > 0.0f && cell(k).dy > 0.0f))
      bad_file(file, "  Cell: " + text::free_field(k),
               "  Cell sizes: " + text::free_field(cell(k).dx) + text::free_field(cell(k).dy),
               "  Cell sizes must be positive");
    ++ncells;
    full2act(k) = ncells;
    auto& p = place[static_cast<std::size_t>(k)];
    for (int side = 0; side < 4; ++side) {
      int& a = p[static_cast<std::size_t>(2 * side)];
      int& b = p[static_cast<std::size_t>(2 * side + 1)];
      if (a == 0) {
        if (b == 0) {
          a = kGhost;
          ++nghost;
        } else if (is_inactive(b)) {
          a = kGhost;
          b = 0;
          ++nghost;
        }
      } else if (is_inactive(a)) {
        if (b == 0 || is_inactive(b)) b = 0;
        a = kGhost;
        ++nghost;
      } else if (is_inactive(b)) {
        b = kGhost;
        ++nghost;
      }
    }
    // Every ghost and every active neighbour is a face; a cell carries at most six.
    int faces = 0;
    for (int v : p)
      if (v == kGhost || is_active(v)) ++faces;
    if (faces > kMaxFaces)
      bad_file(file, "  Cell: " + text::free_field(k), "  Faces: " + text::free_field(faces),
               "  Maximum faces: " + text::free_field(kMaxFaces));
  }
  if (ncells == 0) grid_has_no_cells(file);
  check_cell_fits(cells, place, file);
  ncellsd = ncells + nghost;

  act2full.allocate(ncellsd);
  for (auto* a : {&x, &y, &dx, &dy, &zb}) a->allocate(ncellsd);
  for (auto* a : {&ncface, &cell_i, &cell_j}) a->allocate(ncellsd);
  cell2cell.allocate(nmaxfaces, ncellsd);
  idirface.allocate(nmaxfaces, ncellsd);
  zbk.allocate(nmaxfaces, ncellsd);

  // Second pass: cells, faces and ghosts. Ghosts are numbered in the order of
  // their active cell and, within it, in place order.
  int g = ncells;
  for (int k = 1; k <= ncellsfull; ++k) {
    const int n = full2act(k);
    if (n == 0) continue;
    const TelCell& c = cell(k);
    x(n) = c.x;
    y(n) = c.y;
    dx(n) = c.dx;
    dy(n) = c.dy;
    act2full(n) = k;
    zb(n) = -c.depth;
    const auto& p = place[static_cast<std::size_t>(k)];
    int nf = 0;
    for (int m = 1; m <= kPlaces; ++m) {
      const int v = p[static_cast<std::size_t>(m - 1)];
      const int side = side_of(m);
      if (v == kGhost) {
        ++nf;
        ++g;
        cell2cell(nf, n) = g;
        idirface(nf, n) = side;
        ncface(g) = 4;
        cell2cell(back_face(side), g) = n;
        zb(g) = zb(n);
        const bool half = p[static_cast<std::size_t>(partner_of(m) - 1)] >= 1;
        const float xc = x(n), yc = y(n), sx = dx(n), sy = dy(n);
        if (!half) {
          dx(g) = sx;
          dy(g) = sy;
          x(g) = xc;
          y(g) = yc;
          switch (side) {
            case kNorth: y(g) = yc + sy; break;
            case kEast: x(g) = xc + sx; break;
            case kSouth: y(g) = yc - sy; break;
            default: x(g) = xc - sx; break;
          }
        } else {
          // Half-size ghost in the empty half of the side.
          dx(g) = sx / 2.0f;
          dy(g) = sy / 2.0f;
          switch (m) {
            case 1: x(g) = xc - sx / 4.0f; y(g) = yc + 3.0f * sy / 4.0f; break;
            case 2: x(g) = xc + sx / 4.0f; y(g) = yc + 3.0f * sy / 4.0f; break;
            case 3: x(g) = xc + 3.0f * sx / 4.0f; y(g) = yc + sy / 4.0f; break;
            case 4: x(g) = xc + 3.0f * sx / 4.0f; y(g) = yc - sy / 4.0f; break;
            case 5: x(g) = xc + sx / 4.0f; y(g) = yc - 3.0f * sy / 4.0f; break;
            case 6: x(g) = xc - sx / 4.0f; y(g) = yc - 3.0f * sy / 4.0f; break;
            case 7: x(g) = xc - 3.0f * sx / 4.0f; y(g) = yc - sy / 4.0f; break;
            default: x(g) = xc - 3.0f * sx / 4.0f; y(g) = yc + sy / 4.0f; break;
          }
        }
      } else if (v > 0 && full2act(v) > 0) {
        ++nf;
        cell2cell(nf, n) = full2act(v);
        idirface(nf, n) = side;
      }
    }
    ncface(n) = nf;
  }
  if (g - ncells != ncellsd - ncells) DIAG_ERROR("Problem reading telescoping file");

  // An active cell with no active neighbour on any face cannot exchange water
  // with the grid. All faces are examined: a cell whose first four faces are
  // ghosts may still reach the grid through a fifth or sixth face.
  for (int n = 1; n <= ncells; ++n) {
    bool isolated = true;
    for (int f = 1; f <= ncface(n); ++f)
      if (cell2cell(f, n) <= ncells) isolated = false;
    if (isolated) {
      const float a = grid_angle * 0.017453292f;
      const float xw = xorigin + std::cos(a) * x(n) - std::sin(a) * y(n);
      const float yw = yorigin + std::sin(a) * x(n) + std::cos(a) * y(n);
      DIAG_ERROR("Invalid ocean cell ", "  id=" + text::fmt_i(act2full(n), 6),
                 "   Coordinates: " + text::free_field(xw) + text::free_field(yw),
                 "  File: " + std::string(file));
    }
  }
}

}  // namespace qel

void READ_GRID_TEL() {
  using qel::text::free_field;
  const std::string file = std::string(qel::trim_right(GRID_DATA::tel_file));
  const std::string file_line = "  File: " + file;
  qel::text::LineFile in;
  if (!in.open(file)) DIAG_ERROR("Could not open telescoping grid file", file_line);

  // The line of a file that cannot be read as the grid layout asks: the last
  // line taken, or the line expected when the file ended before it.
  auto unreadable = [&](int expected_line) {
    const int line = std::max(in.line_number(), expected_line);
    DIAG_ERROR("Problem reading telescoping file", file_line, "  Line: " + free_field(line));
  };

  // Line 1: a title; line 2: three numbers not used, then the number of cells.
  std::string title;
  if (!in.read(title)) unreadable(1);
  float unused1 = 0.0f, unused2 = 0.0f, unused3 = 0.0f;
  int ncells_file = 0;
  if (qel::text::read_list(in, unused1, unused2, unused3, ncells_file) != qel::text::ListStatus::ok)
    unreadable(2);

  // The count indexes the cell lines that follow: it can be neither negative
  // nor larger than the lines the file still holds.
  const int lines_left = in.record_count() - in.line_number();
  if (ncells_file < 0 || ncells_file > lines_left)
    DIAG_ERROR("Problem reading telescoping file", file_line, "  Number of cells: " + free_field(ncells_file),
               "  Cell lines in file: " + free_field(lines_left));

  std::vector<qel::TelCell> cells(static_cast<std::size_t>(ncells_file));
  for (std::size_t k = 0; k < cells.size(); ++k) {
    auto& c = cells[k];
    const auto status = qel::text::read_list(in, c.id, c.x, c.y, c.dx, c.dy, c.nb[0], c.nb[1], c.nb[2], c.nb[3],
                                             c.nb[4], c.nb[5], c.nb[6], c.nb[7], c.depth);
    if (status != qel::text::ListStatus::ok) unreadable(3 + static_cast<int>(k));
    c.line = in.line_number();
    if (!qel::grid_depth_usable(c.depth))
      DIAG_ERROR("Problem reading telescoping file", file_line, "  Line: " + free_field(c.line),
                 "  Cell: " + free_field(c.id), qel::grid_depth_line(c.depth), qel::grid_depth_rule());
  }
  in.close();

  qel::build_grid_tel(cells, file);
}
