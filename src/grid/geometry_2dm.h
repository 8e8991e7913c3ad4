// GRID_GEOMETRY_2DM - the cell and face geometry of a 2dm mesh.
//
// Fills the same GRID_DATA arrays as GRID_GEOMETRY does for Cartesian and
// telescoping grids, with the same meaning, from the nodes and the
// connectivity left by READ_GRID_2DM: the polygon geometry of every active
// cell (area, centroid, per face the outward normal, length, face-area vector
// and the offset of the face midpoint split into its normal part and its part
// along the face); ghost cells mirrored across their face; the normal distance
// dn between the two centres of a face as the sum of the two normal offsets;
// the owned faces; the bed elevation of the cells as the mean of their nodes;
// and the extended stencils of the least-squares gradients (cells that share
// a corner node with a cell but no face). Every face array is allocated zeroed.
//
// With OUTPUT_DATA::out_geometry on, the file flow_path + flow_name +
// "_geo.txt" lists all of it cell by cell.
#pragma once

#include "GRID_DATA.h"

#include "qel_array.h"

// Builds all of the above once, after READ_GRID_2DM; only for grid kind 2.
void GRID_GEOMETRY_2DM();
