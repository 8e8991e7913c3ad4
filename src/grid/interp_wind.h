// interp_wind.h - the cells of a curvilinear grid (the grid of a wind and
// pressure field file) that hold the flow cell centres, and the weights of
// their corners: the coefficient record applied by INTERP_SCAL_CURV2TEL and
// INTERP_VEC_CURV2TEL (grid/interp_curv.h).
//
// Cell (i, j), 1 <= i <= ni-1, 1 <= j <= nj-1, is the quadrilateral
// P(i,j), P(i+1,j), P(i+1,j+1), P(i,j+1) of the node world coordinates
// xw, yw. A cell holds a point when the four triangles of the point with the
// cell's sides add up to less than 1.001 times the cell's area (so points a
// hair outside the grid's edge still belong to the edge cell). The search
// starts in the cells around the previous hit and widens one cell at a time to
// the whole grid. A point in no cell gives a warning and weight 1 on the
// nearest cell corner (corners of the last row and column are never taken).
//
// This is the lookup the meteorological forcing uses. WIND_GRID_SEARCH in
// grid/geom_primitives.h is a different search (nodes in the grid's own
// turned frame, a looser area test, no nearest-corner fallback) that nothing
// calls.
#pragma once

#include "qel_array.h"

// Targets t = 1..n at (xt(t), yt(t)), world coordinates; records of length nd
// allocated and cleared by the caller: curv2tel_ind(2, nd), curv2tel_w(2, 2, nd)
// with w(a, b, t) the weight of node (i + a - 1, j + b - 1). Entries of a grid
// with fewer than two nodes in either direction keep what the caller put there.
// Only the targets up to `said` (all when negative) are warned of: the
// flow grid's ghost cells, numbered after its cells, lie half a cell beyond
// its sides, where no user numbered them and a field grid made to cover the
// grid ends; the cell beside each is warned of when it lies outside too.
void WIND_GRID_LOOKUP(int ni, int nj, const qel::Array2<float>& xw, const qel::Array2<float>& yw, int nd, int n,
                      const qel::Array1<float>& xt, const qel::Array1<float>& yt, qel::Array2<int>& curv2tel_ind,
                      qel::Array3<float>& curv2tel_w, int said = -1);
