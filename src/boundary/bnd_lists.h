// bnd_lists.h - the lists through which other subsystems walk the boundaries
// of the flow grid: the wall-face list built from the open-boundary list, and
// the copy of a cell field into the ghost cells of the open boundaries.
#pragma once

#include "qel_array.h"

// The wall-face list of BND_DATA (nwallface, wallcell, wallface): every pair
// (active cell i, face k) whose neighbour cell2cell(k, i) is a ghost cell that
// lies outside no open-boundary face, in increasing cell order and, within a
// cell, increasing face order. With no open boundary every ghost face of an
// active cell is a wall. The last step of the boundary initialisation: run
// once, after open_bnd is built.
void BND_WALL_LIST();

// var(g) = var(c) for every entry (cell c, face f) of every open-boundary
// string, g = cell2cell(f, c) the ghost outside it. var has ncellsd entries.
void BND_GHOST_COPY(qel::Array1<float>& var);
