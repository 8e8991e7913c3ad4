// adcirc_files.h - parent-mesh files in ADCIRC's own text layouts: the grid
// file of a tidal database or a parent run (fort.14 layout), the cut-out of
// the part of a grid that covers a rectangle, the writing of such a grid, and
// the time records of a parent run's water-level (fort.63) and velocity
// (fort.64) files.
//
// Grid file (values separated by blanks or commas; a record may run over
// several lines and values after the last one wanted on a line are ignored):
//   line 1                 title (skipped)
//   line 2                 ne np
//   np node records        node number (ignored), x, y, depth
//   ne element records     element number (= its position), node count
//                          (ignored), the three node numbers
//   after them             boundary sections, not read
//
// Water-level file: two header lines (skipped by the caller), then per output
// time a line whose first value is the time in seconds, followed by np pairs
// (node number, water level) in any layout. Velocity file: the same header
// and time line, then np lines of node number, u, v.
//
// The boundary forcing is the only user: it reads the database grid, cuts the
// subgrid of its region, writes it and interpolates from it; it reads the
// grids of parent runs; and it opens and positions the parent's solution
// files and reads them one record per call.
#pragma once

#include <string_view>

#include "qel_array.h"
#include "base/text_lines.h"

// Reads a grid: ne elements, np nodes, coordinates x, y and depths z (np) in
// the projection, units and sign of the file, and the element table
// elem(3, ne). The arrays are allocated here. A missing file, an element
// numbered out of order, a node number outside 1..np in the element table,
// counts larger than the file holds and unreadable records end the run.
void READ_ADCIRC_GRID(std::string_view file, int& ne, int& np, qel::Array1<float>& x, qel::Array1<float>& y,
                      qel::Array1<float>& z, qel::Array2<int>& elem);

// Writes a grid in the layout above (nodes and elements numbered from 1, no
// boundary sections); creates or replaces the file.
void WRITE_ADCIRC_GRID(std::string_view file, std::string_view title, int ne, int np, const qel::Array1<float>& x,
                       const qel::Array1<float>& y, const qel::Array1<float>& z, const qel::Array2<int>& elem);

// The subgrid that covers the rectangle [xlo, xhi] x [ylo, yhi] (bounds
// included): every element with at least one node inside, with all three of
// its nodes (also those outside). Nodes are renumbered 1..np_sub in the order
// of their old numbers, node_map(new) = old; elements keep their order and
// their node order. The five output arrays are allocated here. With
// `keep_overlapping`, an element whose own bounding box meets the rectangle
// is kept too, so that a rectangle lying inside one large element keeps it.
void EXTRACT_SUBGRID(int ne, int np, const qel::Array1<float>& x, const qel::Array1<float>& y,
                     const qel::Array1<float>& z, const qel::Array2<int>& elem, float xlo, float xhi, float ylo,
                     float yhi, int& ne_sub, int& np_sub, qel::Array1<float>& xs, qel::Array1<float>& ys,
                     qel::Array1<float>& zs, qel::Array2<int>& elem_sub, qel::Array1<int>& node_map,
                     bool keep_overlapping = false);

// Reads the next time record of a water-level file that the caller has opened
// and positioned: the time (s) and wl(1..np). The file is never opened,
// rewound or closed here. status is 0 after a good read; every failure ends
// the run.
void READ_FORT63_RECORD(qel::text::LineFile& in, int np, float& time, qel::Array1<float>& wl, int& status);

// The same for a velocity file: the time (s) and u(1..np), v(1..np). A
// velocity component beyond 5 (in magnitude) gives a warning for that node and
// is kept as read.
void READ_FORT64_RECORD(qel::text::LineFile& in, int np, float& time, qel::Array1<float>& u, qel::Array1<float>& v,
                        int& status);
