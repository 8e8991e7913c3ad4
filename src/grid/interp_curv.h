// interp_curv.h - fields from a curvilinear grid (in practice the grid of a
// wind and pressure field file) to the flow cells or to a list of points.
//
// A curvilinear grid is logically rectangular, ni x nj nodes with free
// positions; its cells are the quadrilaterals (i, j), (i+1, j), (i+1, j+1),
// (i, j+1). The coefficient record, built by WIND_GRID_LOOKUP, holds per
// target the first corner (i, j) of the cell that holds it,
//   curv2tel_ind(2, nd)   (0, 0): no sources, the target gets the fill value
// and the four corner weights,
//   curv2tel_w(2, 2, nd)  w(a, b, t) belongs to node (i + a - 1, j + b - 1).
//
// A node value v counts when it is defined and in range:
// |v - undef| > 0.001 and lo < v < hi (both strict); for a vector both
// components must count at the node. Each target is the weighted mean of the
// nodes that count, or the fill value when their weights sum to 1e-6 or less.
// A corner that lies outside the ni x nj nodes (a record that does not fit
// the grid) counts as no source. Every target is written. The loops run in
// parallel over the targets, each target written by one thread, so results
// do not depend on the thread count.
#pragma once

#include "qel_array.h"

// Targets 1..n of out(nd).
void INTERP_SCAL_CURV2TEL(int ni, int nj, int nd, int n, const qel::Array2<int>& curv2tel_ind,
                          const qel::Array3<float>& curv2tel_w, float undef, float lo, float hi, float fill,
                          const qel::Array2<float>& phi, qel::Array1<float>& out);

void INTERP_VEC_CURV2TEL(int ni, int nj, int nd, int n, const qel::Array2<int>& curv2tel_ind,
                         const qel::Array3<float>& curv2tel_w, float undef, float lo, float hi, float fill,
                         const qel::Array2<float>& u, const qel::Array2<float>& v, qel::Array1<float>& uout,
                         qel::Array1<float>& vout);

// Points 1..m: the scalar form on phi1, or, with phi2 and out2 given, the
// vector form on (phi1, phi2).
void INTERP_CURV2PTS(int ni, int nj, int m, const qel::Array2<int>& curv2tel_ind,
                     const qel::Array3<float>& curv2tel_w, float undef, float lo, float hi, float fill,
                     const qel::Array2<float>& phi1, qel::Array1<float>& out1,
                     const qel::Array2<float>* phi2 = nullptr, qel::Array1<float>* out2 = nullptr);
