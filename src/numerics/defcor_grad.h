// defcor_grad.h - deferred corrections from cell gradients, for grids whose
// active cells are not all simple: telescoping grids (joint cells at the
// refinement transitions) and 2dm meshes (every cell a general polygon cell).
//
// Two things differ from the neighbour forms of defcor.h:
//  - the far-upwind value is extrapolated from the upwind cell's gradient,
//    phi_U = phi_D - 2 gd with gd the change of phi along the upwind cell's
//    normal distance vector of the face (the gradient step);
//  - on joint and general cells the line between the two centres need not
//    meet the face centre: each cell value is first carried along the skew
//    offset (rpx, rpy) of the face with the cell's gradient, and the change
//    this makes to the face's implicit flux
//      (acoef(k,i) + F) phi(i) - acoef(k,i) phi(nb)
//    is added explicitly (the skew part). Joint cells use only the offset
//    component along the face, and only on one side (the owner's first, when
//    it exceeds 1e-6 m); general cells use both components on both sides.
//
// Simple and joint cells are visited by their owned east/west faces (face_x)
// and north/south faces (face_y) and use only the derivative of the face's
// axis; general cells use face_own and full dot products. On a 2dm mesh the
// simple and joint lists are not consulted and every active cell is general.
//
// All forms decrease the given source(s) and change nothing else. They read
// acoef, flux, iwet, fintp and the grid geometry of the current iteration.
#pragma once

#include "numerics/conv_schemes.h"
#include "qel_array.h"

// Skew part and HLPA gradient step, one scalar.
void DEFCORHLPAGRAD(const qel::Array1<float>& phi, const qel::Array1<float>& dphix,
                    const qel::Array1<float>& dphiy, qel::Array1<float>& su);
// Skew part and the blended gradient step of nvd, one scalar.
void DEFCORGAMMAGRAD(nvd_fn nvd, const qel::Array1<float>& phi, const qel::Array1<float>& dphix,
                     const qel::Array1<float>& dphiy, qel::Array1<float>& su);
// Skew part alone, one scalar.
void DEFCORPARAGRAD(const qel::Array1<float>& dphix, const qel::Array1<float>& dphiy, qel::Array1<float>& su);
// Skew part alone for u (into su) and v (into sv). On general cells a cell
// with a ghost neighbour gets no skew part on the faces it owns.
void DEFCORPARAGRADVEC(const qel::Array1<float>& dux, const qel::Array1<float>& duy, const qel::Array1<float>& dvx,
                       const qel::Array1<float>& dvy, qel::Array1<float>& su, qel::Array1<float>& sv);
// Gradient of phi with the reconstruction variant of the wet operator
// (starting from a zero lagged gradient), then DEFCORPARAGRAD.
void DEFCORPARA(const qel::Array1<float>& phi, qel::Array1<float>& su);

// Two velocity components, u into su and v into sv; one upwind choice per
// face, each component tested on its own.
void DEFCORHLPAGRADVEC(const qel::Array1<float>& u, const qel::Array1<float>& v, const qel::Array1<float>& dux,
                       const qel::Array1<float>& duy, const qel::Array1<float>& dvx, const qel::Array1<float>& dvy,
                       qel::Array1<float>& su, qel::Array1<float>& sv);
void DEFCORGAMMAGRADVEC(nvd_fn nvd, const qel::Array1<float>& u, const qel::Array1<float>& v,
                        const qel::Array1<float>& dux, const qel::Array1<float>& duy, const qel::Array1<float>& dvx,
                        const qel::Array1<float>& dvy, qel::Array1<float>& su, qel::Array1<float>& sv);
// Kept under its old name; the same as DEFCORGAMMAGRADVEC.
void DEFCORGAMMAGRADVECOLD(nvd_fn nvd, const qel::Array1<float>& u, const qel::Array1<float>& v,
                           const qel::Array1<float>& dux, const qel::Array1<float>& duy,
                           const qel::Array1<float>& dvx, const qel::Array1<float>& dvy, qel::Array1<float>& su,
                           qel::Array1<float>& sv);
