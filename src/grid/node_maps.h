// Cell-to-node and node-to-cell maps of a 2dm mesh (INTERP_LIB).
//
// The flow model computes on cells; a mesh exchanges its datasets on the
// nodes. Output goes from cells to nodes as a weighted mean of the cells
// around each node (inverse-area weights: small cells, which resolve the
// detail, weigh more); input comes from nodes to cells as the plain mean of a
// cell's corners.
#pragma once

#include "INTERP_LIB.h"

#include "qel_array.h"

// Inverse-area weights: w(m, j) = 1 / areap(c) for each active cell c =
// node2cell(m, j) (ghost cells weigh 0), the column normalised to sum 1. A
// node without an active cell around it keeps all weights 0.
void CELL2NODE_COEF(int nnodes, const qel::Array1<int>& nncell, int nncellmax, const qel::Array2<int>& node2cell,
                    int ncells, int ncellsd, const qel::Array1<float>& areap, qel::Array2<float>& w);

// Inverse-distance weights d^(-p), d the distance from node to active cell centre.
void CELL2NODE_COEF_IDW(int nnodes, const qel::Array1<int>& nncell, int nncellmax, const qel::Array2<int>& node2cell,
                        const qel::Array1<float>& xnode, const qel::Array1<float>& ynode, int ncells, int ncellsd,
                        const qel::Array1<float>& xcell, const qel::Array1<float>& ycell, float power,
                        qel::Array2<float>& w);

// Linear-moment weights 1 + lx*dx + ly*dy, (dx, dy) the node's offset from the
// active cell centre, with lx, ly chosen so that the weighted offsets sum to
// zero (the weighted mean reproduces a linear field exactly).
void CELL2NODE_COEF_MOM(int nnodes, const qel::Array1<int>& nncell, int nncellmax, const qel::Array2<int>& node2cell,
                        const qel::Array1<float>& xnode, const qel::Array1<float>& ynode, int ncells, int ncellsd,
                        const qel::Array1<float>& xcell, const qel::Array1<float>& ycell, qel::Array2<float>& w);

// Node values of a cell field src (ncellsd) into dst (nnodes). iopt 1: the
// weighted sum over every cell around the node. Any other iopt: the weighted
// mean over the active cells written as wet only (CELL_WRITTEN_WET), -999
// where their weights sum to no more than 1e-5 (a node among dry cells).
void CELL2NODE_SCAL(const qel::Array1<float>& src, qel::Array1<float>& dst, int iopt);

// The same for a vector: dst(1, j), dst(2, j) the two components.
void CELL2NODE_VEC(const qel::Array1<float>& srcx, const qel::Array1<float>& srcy, qel::Array2<float>& dst, int iopt);

// Active cell values from node values src (nnodes): the mean of the corners.
void NODE2CELL_SCAL(const qel::Array1<float>& src, qel::Array1<float>& dst);
// The same for a dataset whose nodes hold `none` where they give no value
// (a hard bottom given on part of a mesh): the mean of the corners that give
// one, `none` where no corner does. A plain mean would carry `none` into the
// cells along the edge of the part given as if it were a value.
void NODE2CELL_SCAL(const qel::Array1<float>& src, qel::Array1<float>& dst, float none);
void NODE2CELL_VEC(const qel::Array2<float>& src, qel::Array1<float>& dstx, qel::Array1<float>& dsty);

// Face values of the active cells from node values: the mean of each face's
// two end nodes.
void NODE2FACE_SCAL(const qel::Array1<float>& src, qel::Array2<float>& dst);
