// Two basins for the structure runs (support/basin_fixture.h): 11 x 3 cells
// of 20 m, 2 m deep, the west basin columns 1-5 and the east basin columns
// 7-11, joined through the cells of column 6 that are left open; the rest of
// column 6 is land. Here with the column helpers the structure tests use.
#pragma once

#include "GRID_DATA.h"
#include "support/basin_fixture.h"

namespace qel::test::structures {

constexpr int ni = qel::test::basin_ni, nj = qel::test::basin_nj;
constexpr float cell_size = qel::test::basin_cell;
using qel::test::write_basins;

// The grid column of a point at x (cell centres at (column - 1/2) x size),
// and that of active cell i.
inline int column_at(float x) { return static_cast<int>(x / cell_size) + 1; }
inline int column(int i) { return column_at(GRID_DATA::x(i)); }

}  // namespace qel::test::structures
