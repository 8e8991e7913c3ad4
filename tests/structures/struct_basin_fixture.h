// Two basins for the structure runs: 11 x 3 cells of 20 m, 2 m deep, the
// west basin columns 1-5 and the east basin columns 7-11, joined through the
// cells of column 6 that are left open; the rest of column 6 is land.
#pragma once

#include <algorithm>
#include <string>
#include <vector>

#include "GRID_DATA.h"
#include "support/run_helpers.h"
#include "support/xmdf_fixture.h"

namespace qel::test::structures {

constexpr int ni = 11, nj = 3;
constexpr float cell_size = 20.0f;

// 11 x 3 cells of 20 m, 2 m deep: the west basin is columns 1-5, the east
// basin columns 7-11; column 6 is land but for the cells in `open_cells`
// (input cell numbers). Card file run.qelcards with `cards`.
inline void write_basins(const TempDir& dir, const std::vector<int>& open_cells, const std::string& cards) {
  qel::test::GridFixture grid;
  grid.coords_i.clear();
  grid.coords_j.clear();
  for (int i = 1; i <= ni; ++i) grid.coords_i.push_back(cell_size * static_cast<float>(i));
  for (int j = 1; j <= nj; ++j) grid.coords_j.push_back(cell_size * static_cast<float>(j));
  grid.cell_types = std::vector<int>(ni * nj, 1);
  for (int j = 1; j <= nj; ++j) {
    const int f = 6 + ni * (j - 1);
    if (std::find(open_cells.begin(), open_cells.end(), f) == open_cells.end()) grid.cell_types[f - 1] = 0;
  }
  grid.depth = std::vector<float>(ni * nj, 2.0f);
  qel::test::write_grid_file(dir.file("run_grid.h5"), grid);
  dir.write("run.qelcards", "BATHYMETRY_DATASET run_grid.h5 MyGrid/Datasets/Depth\n"
                            "GRID_CELL_TYPES MyGrid/PROPERTIES/CellTypes\n"
                            "HYDRO_TIMESTEP 20\n"
                            "MANNINGS_N_CONSTANT 0.02\n" +
                                cards + "END_PARAMETERS\n");
}

// The grid column of a point at x (cell centres at (column - 1/2) x size),
// and that of active cell i.
inline int column_at(float x) { return static_cast<int>(x / cell_size) + 1; }
inline int column(int i) { return column_at(GRID_DATA::x(i)); }

}  // namespace qel::test::structures
