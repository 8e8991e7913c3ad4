// INTERP_LIB - the interpolation weights of the flow grid, built once at
// start-up: the face weights of the cell-to-face interpolation and, on a
// mesh, the cell-to-node weights.
#pragma once

#include "qel_array.h"

namespace INTERP_LIB {

// Weight of the neighbour's value in the value of face k of cell i.
inline qel::Array2<float> fintp;  // (nmaxfaces, ncellsd)

// Weight of the m-th cell around node j (node2cell(m, j)) in the node value;
// each column sums to 1 over the active cells around the node.
inline qel::Array2<float> cell2node_wt;  // (nncellmax, nnodes), meshes only

// ---- Other names by which parts of the model know these ----
inline qel::Array2<float>& face_wt = fintp;

}  // namespace INTERP_LIB
