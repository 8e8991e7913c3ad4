// READ_GRID_CART - the rectangular Cartesian grid of an XMDF grid file.
//
// The file holds the cell types ("CellTypes", active when 1 or more), the far
// edges of the columns and rows ("CoordsI", "CoordsJ", metres from the grid
// origin) and the depth dataset (positive downward). The reader numbers the
// active cells in input order (column fastest), gives every face of an active
// cell without an active neighbour a ghost cell, and fills the neighbour and
// face-direction tables, sizes, centres and bed of GRID_DATA.
#pragma once

#include <vector>

void READ_GRID_CART();

namespace qel {

// Builds the Cartesian grid of GRID_DATA from its input arrays, all in input
// order f = i + (j - 1) * ni: cell types and depths (ni * nj values), column
// and row far edges (ni and nj values). READ_GRID_CART reads the arrays and
// calls this; test fixtures call it directly.
void build_grid_cart(int ni, int nj, const std::vector<int>& celltypes, const std::vector<float>& coordsi,
                     const std::vector<float>& coordsj, const std::vector<float>& depths);

}  // namespace qel
