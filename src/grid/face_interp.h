// Face weights and cell-to-face interpolation of INTERP_LIB.
//
// The face value of a cell field is linear interpolation between the two
// cells of the face, phi(i) + fintp(k,i) * (phi(n) - phi(i)), where fintp is
// the distance from the centre of i to the face divided by the distance
// between the two centres, both measured along the face normal. The options
// of INTERP_SCAL_CELL2FACE change the value on faces with a dry side, and on
// joint (refinement-transition) and polygon cells a skewness correction adds
// the gradient along the face.
//
// A face value array phik has the shape of the face arrays (nmaxfaces,
// ncellsd) and holds every face twice, once in each cell's column:
// (k, i) and (face_back(k, i), cell2cell(k, i)); both get the same value.
#pragma once

#include "INTERP_LIB.h"

#include "qel_array.h"

// Start-up: FACE_WEIGHTS, then on a mesh (ncellpoly > 0) the cell-to-node
// weights (INTERP_LIB::cell2node_wt through CELL2NODE_COEF).
void INTERP_WEIGHTS_INIT();

// Allocates, clears and fills fintp: simple cells, then joint cells, then
// polygon cells (a later pass overwrites an earlier one).
void FACE_WEIGHTS();

// Face values phik of the cell field phi (ncellsd). With L the linear value
// and w = fintp(k, i), on each owned face (k, i) with neighbour n:
//   iopt  0: L everywhere
//   iopt  1: L when both cells are wet, the wet cell's value when one is,
//            the mean of the two when neither is
//   iopt  3: L when both are wet, 0 otherwise
//   iopt  2: L, except phi(i) towards a dry ghost cell
//   iopt -1: reconstruction from each side with the gradients, the weighted
//            mean clamped between phi(i) and phi(n) when both are wet, the wet
//            side's reconstruction when one is, the mean when neither is
//            (needs the gradients)
// Any other option leaves phik as it was before the corrections. With the
// gradients given and FLOW_DATA::skew_corr on, the skewness corrections of
// joint and polygon cells follow. Each pass is a parallel loop over the cells
// that own the faces; each face is written by one iteration only.
void INTERP_SCAL_CELL2FACE(const qel::Array1<float>& phi, int iopt, qel::Array2<float>& phik);
void INTERP_SCAL_CELL2FACE(const qel::Array1<float>& phi, int iopt, qel::Array2<float>& phik,
                           const qel::Array1<float>& dphix, const qel::Array1<float>& dphiy);
// The same with the gradients passed by pointer (both null: no gradients).
void INTERP_SCAL_CELL2FACE(const qel::Array1<float>& phi, int iopt, const qel::Array1<float>* dphix,
                           const qel::Array1<float>* dphiy, qel::Array2<float>& phik);

namespace qel {
// INTERP_SCAL_CELL2FACE (the pointer form) whose face values of polygon
// cells keep a linear field exact, as the Gauss gradient of a driving
// pressure must for a uniform force to be balanced by a uniform slope: the
// value between two wet cells is bounded by the range of the two cells and
// their wet neighbours (where the line between the centres runs along the
// slope and the face's middle lies off it, the two cells' range held the
// face at their level), the two cells' range kept beside a dry cell and on a
// face whose skewness terms are limited; and a cell with a single wet
// neighbour and no dry one carries its value to its wall faces with that
// neighbour's gradient. The level's and the driving pressure's faces.
void linear_face_values(const qel::Array1<float>& phi, int iopt, const qel::Array1<float>* dphix,
                        const qel::Array1<float>* dphiy, qel::Array2<float>& phik);
}  // namespace qel

// 0.5 + 0.5 cos(pi min(t, T) / T): 1 at t = 0, falling to 0 at t >= T.
float COSINE_TAPER(float t, float T);
