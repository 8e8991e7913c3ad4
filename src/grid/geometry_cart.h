// GRID_GEOMETRY - the face geometry of a Cartesian or telescoping grid.
//
// Every cell is an axis-parallel rectangle in the local grid coordinates; a
// cell side carries one neighbour or, on a telescoping grid, two of half the
// size, and every neighbour contact is one face. From the centres, sizes,
// neighbours and face directions left by the grid reader this builds, once at
// start-up: cell areas, the back faces, face lengths and centre distances, the
// simple/joint classification, the owned faces, the normals and face-point
// offsets with their derived vectors, world coordinates and the projection
// texts. All face arrays are allocated zeroed, so ghost columns and unused face
// slots read zero.
#pragma once

void GRID_GEOMETRY();

namespace qel {

// areaavg and areamin of GRID_DATA from areap over the active cells (0 for a
// grid without active cells). Shared by the geometry of every grid kind.
void grid_area_statistics();

}  // namespace qel
