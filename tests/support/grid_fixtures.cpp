// Test helper: in-memory flow grids (see grid_fixtures.h).
#include "support/grid_fixtures.h"

#include "GRID_DATA.h"
#include "grid/geometry_cart.h"
#include "grid/grid_defaults.h"
#include "grid/read_grid_cart.h"
#include "grid/read_grid_tel.h"

namespace qel::test {

void grid_cart(int ni, int nj, const std::vector<float>& coords_i, const std::vector<float>& coords_j,
               const std::vector<int>& cell_types, const std::vector<float>& depths, bool with_geometry) {
  // The reset runs first so that it cannot undo the grid type set next; type 0 goes with the
  // Cartesian builder, type 1 below with the telescoping one.
  GRID_DEFAULTS();
  GRID_DATA::igridtype = 0;
  qel::build_grid_cart(ni, nj, cell_types, coords_i, coords_j, depths);
  if (with_geometry) GRID_GEOMETRY();
}

void grid_cart_uniform(int ni, int nj, float size, bool with_geometry) {
  std::vector<float> ci(static_cast<std::size_t>(ni));
  std::vector<float> cj(static_cast<std::size_t>(nj));
  // The coordinates are far edges, not centres, so the first entry is size and not 0: ni = 3 and
  // size 10 give 10, 20, 30.
  for (int i = 1; i <= ni; ++i) ci[static_cast<std::size_t>(i - 1)] = size * static_cast<float>(i);
  for (int j = 1; j <= nj; ++j) cj[static_cast<std::size_t>(j - 1)] = size * static_cast<float>(j);
  const auto n = static_cast<std::size_t>(ni) * static_cast<std::size_t>(nj);
  grid_cart(ni, nj, ci, cj, std::vector<int>(n, 1), std::vector<float>(n, 1.0f), with_geometry);
}

void grid_cart_all_active(bool with_geometry) {
  grid_cart(3, 2, {10.0f, 30.0f, 60.0f}, {10.0f, 20.0f}, {1, 1, 1, 1, 1, 1},
            {1.0f, 2.0f, 3.0f, 4.0f, 5.0f, 6.0f}, with_geometry);
}

void grid_cart_inactive_cell(bool with_geometry) {
  grid_cart(3, 2, {10.0f, 30.0f, 60.0f}, {10.0f, 20.0f}, {1, 0, 1, 1, 1, 1},
            {1.0f, 2.0f, 3.0f, 4.0f, 5.0f, 6.0f}, with_geometry);
}

void grid_tel_transition(bool with_geometry) {
  // Neighbour numbers are one-based places in the list below, 0 for none.
  auto cell = [](float x, float y, float size, std::array<int, 8> nb, float depth) {
    qel::TelCell c;
    c.x = x;
    c.y = y;
    c.dx = size;
    c.dy = size;
    c.nb = nb;
    c.depth = depth;
    return c;
  };
  // Links must agree from both sides and with the coordinates: cell 1 spans 0 to 20 in x, so its
  // east edge meets cells 2 and 3 (centre 25, side 10), and both name 1 on their west. Inactive
  // cell 5 keeps its links too.
  const std::vector<qel::TelCell> cells = {
      //          x      y     size   N1 N2 E1 E2 S1 S2 W1 W2   depth
      cell(10.0f, 10.0f, 20.0f, {4, 5, 2, 3, 0, 0, 0, 0}, 2.0f),
      cell(25.0f, 15.0f, 10.0f, {0, 0, 6, 0, 3, 0, 1, 0}, 1.0f),
      cell(25.0f, 5.0f, 10.0f, {2, 0, 0, 0, 0, 0, 1, 0}, 1.0f),
      cell(5.0f, 25.0f, 10.0f, {0, 0, 5, 0, 1, 0, 0, 0}, 3.0f),
      cell(15.0f, 25.0f, 10.0f, {0, 0, 0, 0, 1, 0, 4, 0}, -999.0f),
      cell(35.0f, 15.0f, 10.0f, {0, 0, 0, 0, 0, 0, 2, 0}, 4.0f),
  };
  GRID_DEFAULTS();
  GRID_DATA::igridtype = 1;
  qel::build_grid_tel(cells, "fixture.tel");
  if (with_geometry) GRID_GEOMETRY();
}

void grid_tel_two_level(int coarse, int fine, int rows, float h, bool with_geometry) {
  // Cell numbers: coarse cells first, row by row, then the fine cells.
  const int fine_cols = 2 * fine, fine_rows = 2 * rows;
  // With coarse = 2, fine = 1 and rows = 2, the coarse cells take 1 to 4 and the 2 x 4 fine cells
  // 5 to 12: fine_id(1, 3) = 1 + 4 + 1 + 6 = 12.
  auto coarse_id = [&](int c, int r) { return 1 + c + r * coarse; };
  auto fine_id = [&](int c, int r) { return 1 + coarse * rows + c + r * fine_cols; };
  std::vector<qel::TelCell> cells(static_cast<std::size_t>(coarse * rows + fine_cols * fine_rows));
  auto place = [&](int id, float x, float y, float size, std::array<int, 8> nb) {
    qel::TelCell& t = cells[static_cast<std::size_t>(id - 1)];
    t.id = id;
    t.x = x;
    t.y = y;
    t.dx = t.dy = size;
    t.nb = nb;
    t.depth = 1.0f;
  };
  for (int r = 0; r < rows; ++r)
    for (int c = 0; c < coarse; ++c) {
      const int north = r + 1 < rows ? coarse_id(c, r + 1) : 0, south = r > 0 ? coarse_id(c, r - 1) : 0;
      const int west = c > 0 ? coarse_id(c - 1, r) : 0;
      // East: the next coarse cell, or the two fine cells (north one first).
      const int e1 = c + 1 < coarse ? coarse_id(c + 1, r) : fine_id(0, 2 * r + 1);
      // Coarse row r touches fine rows 2r and 2r + 1, so row 1 gets fine row 3 as e1 and fine row
      // 2 here. Away from the transition one neighbour fills the side and this place stays 0.
      const int e2 = c + 1 < coarse ? 0 : fine_id(0, 2 * r);
      place(coarse_id(c, r), 2.0f * h * (c + 0.5f), 2.0f * h * (r + 0.5f), 2.0f * h,
            {north, 0, e1, e2, south, 0, west, 0});
    }
  for (int r = 0; r < fine_rows; ++r)
    for (int c = 0; c < fine_cols; ++c) {
      const int north = r + 1 < fine_rows ? fine_id(c, r + 1) : 0, south = r > 0 ? fine_id(c, r - 1) : 0;
      const int east = c + 1 < fine_cols ? fine_id(c + 1, r) : 0;
      // The integer division mirrors the coarse cells' east links: fine rows 2 and 3 both name
      // coarse row 1 as their west neighbour.
      const int west = c > 0 ? fine_id(c - 1, r) : coarse_id(coarse - 1, r / 2);
      // Fine columns start where the coarse block ends: with h = 5 and coarse = 2 that is x = 20,
      // so the first centre is 22.5.
      place(fine_id(c, r), 2.0f * h * coarse + h * (c + 0.5f), h * (r + 0.5f), h,
            {north, 0, east, 0, south, 0, west, 0});
    }
  GRID_DEFAULTS();
  GRID_DATA::igridtype = 1;
  qel::build_grid_tel(cells, "fixture.tel");
  if (with_geometry) GRID_GEOMETRY();
}

}  // namespace qel::test
