// Maps between the active cells (1..ncells) and the cells of the input grid
// (1..ncellsfull, inactive cells included) of Cartesian and telescoping grids,
// through GRID_DATA::full2act. Datasets in files are laid out on the input
// grid; the flow model computes on the active cells. On a 2dm mesh element e
// is active cell e: the numbers a user gives (strings, structures,
// observation cells) are element numbers, taken as they are.
#pragma once

#include "base/messages.h"
#include "qel_array.h"

// A dataset read from a file onto the active cells: dst(a) = src(f) for every
// active input cell f, a = full2act(f). Other entries of dst (ghost cells
// included) keep their values.
void FULL2ACT_SCAL(const qel::Array1<float>& src, qel::Array1<float>& dst);

// The same for a vector dataset src(2, ncellsfull): components 1 and 2 of each
// input cell go to dstx and dsty.
void FULL2ACT_VEC(const qel::Array2<float>& src, qel::Array1<float>& dstx, qel::Array1<float>& dsty);

// Whether active cell a is written as wet: wet (FLOW_DATA::iwet(a) = 1)
// and its level written (FLOW_DATA::eta(a) not -999.0). A cell whose water
// fell to its film during the step keeps its wet flag until the next
// wetting pass, but the step's end (VELFACE_ETA) writes its level dry; the
// datasets of the wet cells write it dry with its level, where they wrote
// a salinity and a current over no water. Its state is kept.
bool CELL_WRITTEN_WET(int a);

// Active-cell values onto the input grid for writing: every input cell gets
// the fill value -999.0, then each active cell its value. In mode 1 every
// active cell is written; in any other mode only the cells written as wet
// (CELL_WRITTEN_WET), other cells keep -999.0.
void ACT2FULL_SCAL(const qel::Array1<float>& src, qel::Array1<float>& dst, int mode);

// The same for two components into dst(2, ncellsfull).
void ACT2FULL_VEC(const qel::Array1<float>& srcx, const qel::Array1<float>& srcy, qel::Array2<float>& dst,
                  int mode);

// Cells a user may number: the input grid's (inactive ones included), the
// elements of a mesh.
int GRID_INPUT_CELLS();

// The active number of the user's cell `id`; 0 when the grid has no such cell
// or the cell is inactive.
int GRID_ACTIVE_CELL(int id);

// The user's number of active cell `a` (0 for a ghost cell), for messages:
// the input-grid cell, or a mesh's element. Every message that names a cell
// names it through this one function.
int GRID_INPUT_CELL(int a);

// The world centres of the cells: xglob, yglob on Cartesian and telescoping
// grids; on a mesh the element centres x, y, whose coordinates are already the
// projected ones (a mesh builds no xglob). Every reader of world positions of
// cells (nesting, tidal databases, meteorological stations, wind fields, save
// points, messages) takes them from here.
struct grid_world_centres {
  const qel::Array1<float>& x;
  const qel::Array1<float>& y;
};
grid_world_centres GRID_WORLD_CENTRES();

// A user's list of input-grid cell numbers (boundary strings, structures)
// turned into active numbers in place, entries ids[0..n-1]. A cell that is not
// active, or not a cell of the input grid, ends the run; entries before it have
// already been replaced. `reference`, when given, is one more line of the
// fatal report naming what refers to the cell (a structure).
void GRID_MAP_CELL(int n, int* ids, OptText reference = {});

// The same for the entries ids(1..n) of a list.
void GRID_MAP_CELL(int n, qel::Array1<int>& ids);
