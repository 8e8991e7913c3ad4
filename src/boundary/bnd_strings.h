// bnd_strings.h - boundary strings: the ordered boundary entries (one active
// cell and the face of that cell through which the boundary acts) of one
// open boundary, resolved from its boundary identification file.
//
// ".h5": an XMDF cell string, the integer property "Cells" of a group;
// ".bid": a text file of numbered strings, cell or node strings; ".2dm": the
// node strings the mesh reader collected (BND_DATA::grid_strings). A cell
// string lists input-grid cells, whose open faces follow from their ghost
// neighbours; a node string lists mesh nodes, each consecutive pair matched
// to the cell edge joining them.
#pragma once

#include <string>
#include <string_view>

#include "qel_array.h"

// Resolves one string: nbcells entries, cells(k) the active cell and faces(k)
// its face index. `id` is the string number (".bid", ".2dm"); 0 means it is
// read from `path` and written back. Every failure is fatal.
void READ_BOUNDARY_STRINGS(std::string_view file, std::string_view path, int string_type, int& id, int& nbcells,
                           qel::Array1<int>& cells, qel::Array1<int>& faces);

// String `id` of a ".bid" file: its n entries (cell or node numbers as written).
void READ_BID_STRING(std::string_view file, int id, int& n, qel::Array1<int>& entries);

// The "Cells" property of the group `path` of an XMDF file (input-grid cells).
void READ_XMDF_CELLSTRING(std::string_view file, std::string_view path, int& n, qel::Array1<int>& cells);

// The cells and faces along a node string p(1..n): m = n - 1 entries, entry i
// the first active cell around p(i) (in node2cell order) with an edge joining
// p(i) and p(i+1), and that edge's face index. A pair that bounds no active
// cell leaves cells(i) = 0 and faces(i) = 0.
void NODESTRING_TO_CELLS(int n, const qel::Array1<int>& nodes, int& m, qel::Array1<int>& cells,
                         qel::Array1<int>& faces);

// The open faces of a cell string of m >= 2 active cells (faces whose
// neighbour is a ghost or inactive cell, > ncells): every open face of each
// inner cell, and for each end cell those of its own open faces that continue
// the open faces of its neighbour along the string: on a Cartesian or
// telescoping grid those facing the same direction as one of them; on a mesh
// the face meeting one of them at a node (of several, the one whose normal
// lies nearest theirs) and any other in line with it within 5 degrees. A
// corner cell at an end gives only the side the string runs along, whatever
// the corner's angle. Fatal, with the lines file_text and string_text and the
// input-grid number of the cell(s): two consecutive cells that share neither
// a face nor a corner, an end cell without such a face. m and cells are
// replaced by the entries; a string without any open face gives none (m = 0).
void CELLSTRING_FACES(int& m, qel::Array1<int>& cells, qel::Array1<int>& faces, const std::string& file_text,
                      const std::string& string_text);

// The nodes of mesh node string `id` (fatal "Boundary ID does not exist" when
// there is no such string).
void GET_GRID_NODESTRING(int id, int& n, qel::Array1<int>& nodes);
