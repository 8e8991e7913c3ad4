// GRID_DATA - the flow grid: its kind and counts, the numbering of its cells
// (active cells 1..ncells, ghost cells ncells+1..ncellsd, input-grid cells
// 1..ncellsfull), the per-cell and per-face arrays, position, orientation and
// projection, and the names of the files and datasets it is read from.
//
// The readers and the geometry routines fill it once at start-up; from then on
// every subsystem reads it in place and nothing changes it.
//
// Face arrays are dimensioned (nmaxfaces, ncellsd) and indexed (face k, cell i),
// so the faces of one cell lie next to each other in memory. Face directions
// of Cartesian and telescoping cells (idirface): 1 north (+y), 2 east (+x),
// 3 south (-y), 4 west (-x).
#pragma once

#include <string>

#include "qel_array.h"

// Horizontal and vertical projection of a set of coordinates: seven 4-byte
// items in this order. Codes index the name tables of GRID_DATA.
struct proj_rec {
  int hdatum = 0;        // 0 NAD27, 1 NAD83, 2 LOCAL (hdatum_names, from 0)
  int hsystem = 0;       // coordinate system, index from 0 into proj_names (22 LOCAL)
  int hzone = 0;         // UTM zone, or State Plane zone code read as a number
  int hunits = 0;        // index from 0 into hunit_names (2 METERS)
  int vdatum = 0;        // index from 0 into vdatum_names (9 LOCAL)
  int vunits = 0;        // index from 1 into vunit_names (2 METERS)
  float voffset = 0.0f;  // vertical offset
};

namespace GRID_DATA {

// Grid kind: 0 Cartesian grid of an XMDF file, 1 telescoping grid file, 2 2dm mesh.
inline int igridtype = 0;

// ---- Counts ----
inline int ncellsfull = 0;   // cells of the input grid (2dm: mesh nodes)
inline int ncells = 0;       // active cells
inline int ncellsd = 0;      // active plus ghost cells; dimension of every per-cell array
inline int nnodes = 0;       // mesh nodes (2dm)
inline int ncellsimple = 0;  // simple cells (all neighbours of like size)
inline int ncelljoint = 0;   // joint cells (refinement transitions)
inline int ncellpoly = 0;    // polygon cells of a 2dm mesh; 0 for the other kinds
inline int nmaxfaces = 4;    // largest number of faces of a cell (Cartesian 4, telescoping 6)
inline int nmaxfdir = 2;     // largest number of faces on one axis (Cartesian 2, telescoping 4)
inline int nncellmax = 4;    // largest number of cells around a node (2dm)
inline int nmaxextcell = 0;  // largest extended stencil (2dm)
inline int ni = 0;           // columns of a Cartesian grid
inline int nj = 0;           // rows of a Cartesian grid

// ---- Position and orientation ----
inline float grid_angle = 0.0f;  // degrees, stored as 360 minus the card value
inline float xorigin = 0.0f;     // grid origin, projected metres
inline float yorigin = 0.0f;
inline float avg_lat = 0.0f;     // average latitude of the grid, degrees
inline int grid_mod_number = 0;  // grid modification number (checked by the wave coupling files)
inline float areaavg = 0.0f;     // mean area of the active cells, m^2
inline float areamin = 0.0f;     // smallest area of an active cell, m^2

// ---- File and dataset names ----
inline std::string grid_file;         // XMDF file of a Cartesian grid, or 2dm file
inline std::string tel_file;          // telescoping grid file
inline std::string bathy_path;        // depth dataset inside grid_file
inline std::string celltypes_path;    // its part up to the last "/" holds "CellTypes"
inline std::string lat_dataset_file;  // per-cell latitudes
inline std::string lat_dataset_path;
inline std::string lon_dataset_file;  // per-cell longitudes (kept, read by nothing)
inline std::string lon_dataset_path;
inline std::string hproj_text;        // readable horizontal projection, quoted
inline std::string vproj_text;        // readable vertical projection, quoted

// ---- Projection of the grid and its name tables ----
inline proj_rec grid_proj;
inline qel::Array1<std::string> hdatum_names;  // (0:2), 5 characters
inline qel::Array1<std::string> proj_names;    // (0:22), 40 characters
inline qel::Array1<std::string> hunit_names;   // (0:6), 9 characters
inline qel::Array1<std::string> vdatum_names;  // (0:9), 6 characters
inline qel::Array1<std::string> vunit_names;   // (1:4), 6 characters

// ---- Face-direction tables, indexed by direction 1..4 ----
inline qel::Array1<int> opp_dir;     // direction of the opposite face: 3, 4, 1, 2
inline qel::Array1<float> dir_sign;  // sign of the outward normal on its axis: 1, 1, -1, -1
// The opposite-face table under the name the numerics use: the same array,
// never a second copy that could drift from it.
inline qel::Array1<int>& face_opp = opp_dir;

// ---- Per-cell arrays (ncellsd) ----
inline qel::Array1<float> x, y;          // cell centre, local grid coordinates, m
inline qel::Array1<float> dx, dy;        // cell sizes, m
inline qel::Array1<float> zb;            // bed elevation (minus the input depth), m
inline qel::Array1<int> ncface;          // faces of the cell
inline qel::Array1<int> act2full;        // input-grid number of active cell i
inline qel::Array1<int> full2act;        // active number of input cell f, 0 inactive (telescoping: from 0)
inline qel::Array1<int> cell_i, cell_j;  // column and row of an active Cartesian cell
inline qel::Array1<float> areap;         // cell area, m^2
inline qel::Array1<float> xglob, yglob;  // cell centre in world coordinates, m
inline qel::Array1<float> dzbx, dzby;    // bed slopes
inline qel::Array1<int> nface_own;       // number of owned faces
inline qel::Array1<int> nface_x;         // number of owned east/west faces
inline qel::Array1<int> nface_y;         // number of owned north/south faces
inline qel::Array1<float> cell_lat;      // per-cell latitude during the flow set-up, degrees

// ---- Per-face arrays (nmaxfaces, ncellsd) ----
inline qel::Array2<int> cell2cell;  // neighbour across face k; > ncells a ghost; 0 none
inline qel::Array2<int> idirface;   // direction of face k; 0 for ghost cells
inline qel::Array2<float> zbk;      // bed elevation at the face
inline qel::Array2<int> face_back;  // face of the neighbour leading back to the cell
inline qel::Array2<float> ds;       // face length, m
inline qel::Array2<float> dcc;      // distance between the two centres, m
inline qel::Array2<float> dn;       // centre distance along the normal, m
inline qel::Array2<float> fnx, fny;     // outward unit normal
inline qel::Array2<float> rx, ry;       // offset of the face point from the centre, m
inline qel::Array2<float> rnx, rny;     // normal part of (rx, ry)
inline qel::Array2<float> rpx, rpy;     // part of (rx, ry) along the face
inline qel::Array2<float> dnx, dny;     // dn times the normal
inline qel::Array2<float> dsx, dsy;     // ds times the normal (face-area vector)
inline qel::Array2<float> dsxy;         // ds / dn
inline qel::Array2<int> face_own;       // faces owned by the cell (each interior face once)
inline qel::Array2<int> face_x;         // (nmaxfdir, ncellsd): owned east/west faces
inline qel::Array2<int> face_y;         // (nmaxfdir, ncellsd): owned north/south faces

// ---- Lists ----
inline qel::Array1<int> idcellsimple;  // (ncellsimple) simple active cells, ascending
inline qel::Array1<int> idcelljoint;   // (ncelljoint) joint active cells, ascending

// ---- 2dm mesh ----
inline qel::Array1<float> xnode, ynode, znode;  // (nnodes) node coordinates and bed
inline qel::Array2<int> cell2node;              // (nmaxfaces, ncellsd) nodes of each cell
inline qel::Array2<int> node2cell;              // (nncellmax, nnodes) cells around each node
inline qel::Array1<int> nncell;                 // (nnodes) their number
inline qel::Array2<int> cell_ext;               // (nmaxextcell, ncellsd) cells sharing a corner but no face
inline qel::Array1<int> ncell_ext;              // (ncellsd) their number

}  // namespace GRID_DATA
