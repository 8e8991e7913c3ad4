// BND_DATA - boundary-input module state.
//
// Only the list of node strings of a mesh grid file is held here so far: the
// mesh reader appends one record per node string, in file order, and the
// boundary strings defined on the mesh file take their nodes from it.
#pragma once

#include "qel_array.h"

// One node string of a mesh file.
struct grid_string_rec {
  int ncells = 0;             // segments of the string: nnodes - 1
  int nnodes = 0;             // nodes of the string
  qel::Array1<int> nodes;     // (nnodes) node ids in string order, all positive
  qel::Array1<int> cells;     // (ncells) allocated with the record, filled by the boundary set-up
  qel::Array1<int> faces;     // (ncells) allocated with the record, filled by the boundary set-up
};

namespace BND_DATA {

inline int n_grid_strings = 0;                   // records in grid_strings
inline qel::Array1<grid_string_rec> grid_strings;  // (n_grid_strings) node strings of the mesh file

}  // namespace BND_DATA

// One open-boundary string: the list through which the flow, transport and
// output routines and the interpolation builders visit every open boundary
// without caring about its kind. Built once by the boundary initialisation.
struct open_bnd_rec {
  int kind = 0;            // boundary kind code 1..10 of the record it was made from
  int nbcells = 0;         // number of boundary cells
  qel::Array1<int> cells;  // (nbcells) boundary cells (active cells)
  qel::Array1<int> faces;  // (nbcells) boundary face of each cell; its neighbour is the string's ghost cell
};

namespace BND_DATA {

inline int n_open_bnd = 0;                  // entries of open_bnd
inline qel::Array1<open_bnd_rec> open_bnd;  // (n_open_bnd) the open-boundary strings

}  // namespace BND_DATA

// The wall-face list: every face of an active cell whose neighbour is a ghost
// cell lying behind no open boundary (the faces of closed sides), ordered by
// cell and, within a cell, by face index. Built once by the boundary
// initialisation (BND_WALL_LIST), after open_bnd.
namespace BND_DATA {

inline int nwallface = 0;         // entries of the list
inline qel::Array1<int> wallcell;  // (nwallface) active cell
inline qel::Array1<int> wallface;  // (nwallface) face index of that cell
inline int& nwall = nwallface;

}  // namespace BND_DATA
