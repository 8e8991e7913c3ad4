// Test helper: small in-memory flow grids, put into GRID_DATA by the same
// builders the grid readers use, so every array is laid out exactly as after
// reading a grid file. Each fixture first resets the module with
// GRID_DEFAULTS (local projection in metres) and, unless asked otherwise,
// derives the geometry with GRID_GEOMETRY.
//
//   qel::test::grid_cart_all_active();     // 3 x 2 Cartesian grid
//   qel::test::grid_cart_inactive_cell();  // the same with cell (2, 1) inactive
//   qel::test::grid_tel_transition();      // telescoping grid, 2:1 transition, half-size ghost
//
// Not part of the model.
#pragma once

#include <algorithm>
#include <cmath>
#include <functional>
#include <sstream>
#include <string>
#include <utility>
#include <vector>

namespace qel::test {

// A Cartesian grid from its input arrays (input order f = i + (j - 1) * ni).
void grid_cart(int ni, int nj, const std::vector<float>& coords_i, const std::vector<float>& coords_j,
               const std::vector<int>& cell_types, const std::vector<float>& depths, bool with_geometry = true);

// A uniform ni x nj Cartesian grid of square cells of side `size` (m), all
// active, depth 1 m everywhere.
void grid_cart_uniform(int ni, int nj, float size, bool with_geometry = true);

// 3 columns x 2 rows, all active. Column far edges 10, 30, 60 m (widths 10,
// 20, 30; centres 5, 20, 45), row far edges 10, 20 m; depths 1..6 m in input
// order. 6 active cells, 10 ghosts (ncellsd 16).
void grid_cart_all_active(bool with_geometry = true);

// The grid above with input cell 2 (column 2, row 1) inactive: 5 active cells
// (input cells 1, 3, 4, 5, 6), each of cells 1 and 3 gets its own ghost on
// the side facing the inactive cell, and cell 5 (input) one on its south side.
// 5 active cells, 12 ghosts (ncellsd 17).
void grid_cart_inactive_cell(bool with_geometry = true);

// A telescoping grid with a 2:1 transition (local coordinates in m):
//
//      +----+----+
//      | 4  |(5) |          file cell 5 inactive (depth -999)
//      +----+----+----+----+
//      |         | 2  | 6  |
//      |    1    +----+----+
//      |         | 3  |
//      +---------+----+
//
//   file 1: 20 x 20 at (10, 10), depth 2; north places (4, 5), east (2, 3)
//   file 2: 10 x 10 at (25, 15), depth 1; east 6, south 3, west 1
//   file 3: 10 x 10 at (25,  5), depth 1; north 2, west 1
//   file 4: 10 x 10 at ( 5, 25), depth 3; east 5 (inactive), south 1
//   file 5: inactive
//   file 6: 10 x 10 at (35, 15), depth 4; west 2
//
// Active cells 1..5 = file cells 1, 2, 3, 4, 6. Ghosts, in order:
//   6: half-size north ghost of cell 1 (in place N2, beside inactive 5) at (15, 25), 10 x 10
//   7: south of 1 at (10, -10), 20 x 20        8: west of 1 at (-10, 10), 20 x 20
//   9: north of 2 at (25, 25)                 10: east of 3 at (35, 5)
//  11: south of 3 at (25, -5)                 12: north of 4 at (5, 35)
//  13: east of 4 at (15, 25) (full size; its east neighbour is inactive)
//  14: west of 4 at (-5, 25)                  15: north of 5 at (35, 25)
//  16: east of 5 at (45, 15)                  17: south of 5 at (35, 5)
// Cell 1 has 6 faces (N: 4, ghost 6; E: 2, 3; S: ghost 7; W: ghost 8).
// Cells 1..4 are joint, cell 5 simple.
void grid_tel_transition(bool with_geometry = true);

// A telescoping grid file of ni x nj square cells of 100 m (or `size` m, even),
// numbered row by row from the south-west; the depth grows eastwards, 2 m +
// 0.25 m a column, unless `depth` gives the depth of column i.
inline std::string tel_grid_text(int ni, int nj, const std::function<double(int)>& depth = {}, int size = 100) {
  std::ostringstream s;
  s << "Boundary test grid\n0.0 0.0 0.0 " << ni * nj << "\n";
  for (int j = 1; j <= nj; ++j)
    for (int i = 1; i <= ni; ++i) {
      const int id = i + ni * (j - 1);
      const int n = j < nj ? id + ni : 0, e = i < ni ? id + 1 : 0, so = j > 1 ? id - ni : 0, w = i > 1 ? id - 1 : 0;
      s << id << ' ' << size * i - size / 2 << ".0 " << size * j - size / 2 << ".0 " << size << ".0 " << size
        << ".0 " << n << " 0 " << e << " 0 " << so << " 0 " << w << " 0 " << (depth ? depth(i) : 2.0 + 0.25 * (i - 1))
        << "\n";
    }
  return s.str();
}
// A square cell of a telescoping grid file: its centre and side, m.
struct TelCell {
  double x, y, size;
};

// The telescoping grid file of `cells` (in file order) titled `title`: each
// side lists up to two neighbours, found from the shared edges, south or
// west first; each cell's depth (positive down, -999 inactive) from `depth`,
// written to ten digits.
inline std::string tel_grid_of_cells(const std::string& title, const std::vector<TelCell>& cells,
                                     const std::function<double(const TelCell&)>& depth) {
  std::ostringstream tel;
  tel.precision(10);
  tel << title << "\n0.0 0.0 0.0 " << cells.size() << "\n";
  constexpr double eps = 1e-6;
  for (size_t k = 0; k < cells.size(); ++k) {
    const TelCell& c = cells[k];
    std::vector<std::pair<double, int>> side[4];  // n, e, s, w
    for (size_t m = 0; m < cells.size(); ++m) {
      if (m == k) continue;
      const TelCell& o = cells[m];
      const bool across_x = std::fabs(o.x - c.x) < (c.size + o.size) / 2 - eps;
      const bool across_y = std::fabs(o.y - c.y) < (c.size + o.size) / 2 - eps;
      const int id = static_cast<int>(m) + 1;
      if (across_x && std::fabs((o.y - o.size / 2) - (c.y + c.size / 2)) < eps) side[0].push_back({o.x, id});
      if (across_y && std::fabs((o.x - o.size / 2) - (c.x + c.size / 2)) < eps) side[1].push_back({o.y, id});
      if (across_x && std::fabs((o.y + o.size / 2) - (c.y - c.size / 2)) < eps) side[2].push_back({o.x, id});
      if (across_y && std::fabs((o.x + o.size / 2) - (c.x - c.size / 2)) < eps) side[3].push_back({o.y, id});
    }
    tel << k + 1 << ' ' << c.x << ' ' << c.y << ' ' << c.size << ' ' << c.size;
    for (auto& s : side) {
      std::sort(s.begin(), s.end());
      for (size_t n = 0; n < 2; ++n) tel << ' ' << (n < s.size() ? s[n].second : 0);
    }
    tel << ' ' << depth(c) << "\n";
  }
  return tel.str();
}

// A two-level telescoping grid: `coarse` columns of cells of side 2 h on the
// west, `2 fine` columns of cells of side h on the east, over `rows` coarse
// rows (2 rows of fine cells per coarse row); all active. The last coarse
// column and the first fine column are joint cells; the rest are simple.
void grid_tel_two_level(int coarse, int fine, int rows, float h, bool with_geometry = true);

}  // namespace qel::test
