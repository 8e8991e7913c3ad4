// interp_mesh.h - coefficient builders whose sources are the cell centres of
// a mesh of polygon cells, the cell centres of a Cartesian or telescoping grid,
// or the nodes of a triangle mesh, and whose targets are Cartesian nodes or
// scattered points.
//
// Records (allocated by the caller; the builders clear them): per target an
// index entry (0:nmax) whose element 0 is the count n and elements 1..n the
// source numbers, and a weight entry (nmax) with their weights; elements
// beyond n are 0. A count of 0 flags an extrapolated target: element 1 is the
// nearest source, weight 1 the taper of its distance (grid/interp_cart.h).
// Builders are deterministic: sources are tried in number order and the first
// that holds the target wins; ties of distance keep the lower number.
#pragma once

#include "qel_array.h"

// Flow mesh of polygon cells (centres x, y in world coordinates, neighbours
// cell2cell, faces ncface, cells around each mesh node node2cell/nncell) to
// the ni x nj nodes of a Cartesian grid (origin x0, y0, angle thetac degrees,
// node coordinates xc, yc along its axes). The record has the flow-to-Cartesian
// layout of TEL2CART_COEF: tel2cart_ind(0:nmax, ni, nj), tel2cart_w(nmax, ni,
// nj) with nmax >= nncellmax. Per node, the first of:
//   n = 1  a cell centre within 0.1 sqrt(GRID_DATA::areamin) in x and in y
//   n = 3  a triangle of a cell centre and its neighbours across faces k, k+1
//   n = k  the polygon of the k active cells around a mesh node
//          (inverse-distance weights)
//   n = 1  the nearest cell, weight the taper of its distance: the appliers
//          then give the node that cell's full value while the weight exceeds
//          1e-6 and the fill value beyond D
// Writes a header and progress lines to the console and the node status
// (1 coincident, 2 triangle, 3 polygon, 4 extrapolated) to "Poly2cart.xyz" in
// the directory of the card file (RUN_DATA::flow_path).
void POLY2CART_COEF(int ncells, int ncellsd, int nmaxfaces, const qel::Array1<float>& x,
                    const qel::Array1<float>& y, const qel::Array1<int>& ncface, const qel::Array2<int>& cell2cell,
                    int nnodes, int nncellmax, const qel::Array1<int>& nncell, const qel::Array2<int>& node2cell,
                    int ni, int nj, float x0, float y0, float thetac, const qel::Array1<float>& xc,
                    const qel::Array1<float>& yc, float D, qel::Array3<int>& tel2cart_ind,
                    qel::Array3<float>& tel2cart_w);

// Cell centres of a Cartesian or telescoping grid (described as for
// TEL2CART_COEF) to m points px, py in world coordinates; records (0:4, m) and
// (4, m). Per point, the first of: a centre within 0.001 m (n = 1); the
// rectangle of four centres (n = 4, bilinear, unclamped); the face triangles of
// the first cell whose box (half size plus 1e-5) holds the point (n = 3; when
// none of them holds it, the point is extrapolated at once); the nearest
// active cell (n = 0, taper).
void MESH2PTS_COEF(int ncells, int ncellsd, int nmaxfaces, float xorigin, float yorigin, float grid_angle,
                   const qel::Array1<float>& x, const qel::Array1<float>& y, const qel::Array1<float>& dx,
                   const qel::Array1<float>& dy, const qel::Array2<int>& cell2cell, const qel::Array2<int>& idirface,
                   const qel::Array1<int>& ncface, int m, const qel::Array1<float>& px, const qel::Array1<float>& py,
                   float D, qel::Array2<int>& ind, qel::Array2<float>& w);

// Nodes xn, yn of a triangle mesh (tri(3, ntri) node numbers) to m points;
// records (0:3, m) and (3, m): the first triangle holding the point (n = 3,
// linear weights), else the nearest node (n = 0, taper).
void TRI2PTS_COEF(int ntri, int nnod, const qel::Array1<float>& xn, const qel::Array1<float>& yn,
                  const qel::Array2<int>& tri, int m, const qel::Array1<float>& px, const qel::Array1<float>& py,
                  float D, qel::Array2<int>& ind, qel::Array2<float>& w);

// As TRI2PTS_COEF for the m points named by list(1..m) of px, py (np points in
// a frame with origin x0, y0 and angle theta degrees); records (0:4, m) and
// (4, m), one entry per list position.
void TRI2LIST_COEF(int ntri, int nnod, const qel::Array1<float>& xn, const qel::Array1<float>& yn,
                   const qel::Array2<int>& tri, int np, float x0, float y0, float theta,
                   const qel::Array1<float>& px, const qel::Array1<float>& py, float D, int m,
                   const qel::Array1<int>& list, qel::Array2<int>& ind, qel::Array2<float>& w);
