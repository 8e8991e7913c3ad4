// READ_GRID_TEL - the telescoping (locally refined) grid file.
//
// A telescoping grid is a Cartesian grid whose cells are refined locally: a
// cell side touches one neighbour (of its own size or larger) or two of half
// its size. Each cell line of the file names its centre, sizes, the eight
// neighbour places clockwise from the north-west corner (N1, N2, E1, E2, S1,
// S2, W1, W2; 0 for none) and its depth (-999 for an inactive cell). The
// reader numbers the active cells in file order, builds the faces (4 to 6 per
// cell) and adds ghost cells outside the open sides: full-size ghosts where a
// side has no active neighbour, half-size ghosts in the empty half of a side
// whose other half is an active small neighbour.
#pragma once

#include <array>
#include <string_view>
#include <vector>

// Reads the file named by GRID_DATA::tel_file and builds the grid from it.
void READ_GRID_TEL();

namespace qel {

// One cell line of a telescoping grid file.
struct TelCell {
  int id = 0;                  // identifier, not used
  float x = 0.0f, y = 0.0f;    // centre, local grid coordinates, m
  float dx = 0.0f, dy = 0.0f;  // sizes, m
  std::array<int, 8> nb{};     // neighbour places N1 N2 E1 E2 S1 S2 W1 W2 (file cell numbers)
  float depth = 0.0f;          // m, positive downward; -999 inactive
  int line = 0;                // line of the file it was read from (0: not read from a file)
};

// Builds the telescoping grid of GRID_DATA from the cell lines of a file, the
// cell numbers being the line positions from 1. READ_GRID_TEL reads the lines
// and calls this; test fixtures call it directly. `file` names the source in
// messages about invalid neighbour numbers, face counts and cells whose size
// or position does not fit their neighbours (across a face a neighbour's
// side is half to double the cell's, its centre half the two sizes away and
// within the cell's side).
void build_grid_tel(const std::vector<TelCell>& cells, std::string_view file);

}  // namespace qel
