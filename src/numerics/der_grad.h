// der_grad.h - gradient evaluation with a gradient operator, and the slope
// limiter dispatch.
//
// Each derivative at a cell is a short weighted sum of field values over the
// cell's stencil. With method 2 a correction built from the previous gradient
// (the values the gradient arrays hold on entry) is added at joint cells and
// polygon cells, so repeated calls within an iteration converge the face
// reconstruction. Fields must hold meaningful ghost values: ghost cells are
// stencil members.
//
// Limiter options (the index of limiter_names): 1-4 ratio limiting with
// MINMOD, VAN_LEER, VAN_ALBADA, MUSCL; 5, 6 Barth-Jespersen with BJ, BJV;
// 7, 8 LCD with BJ, BJV (one field only); any other value limits nothing.
#pragma once

#include "DER_LIB.h"

// d(phi)/dx and d(phi)/dy at the active cells 1..ncells, limited by option.
// Entries above ncells are left unchanged.
void DER_GRAD_EVAL(const der_op_rec& op, int option, const qel::Array1<float>& phi, qel::Array1<float>& dphix,
                   qel::Array1<float>& dphiy);

// The same for two fields with one operator: dux = du/dx, duy = du/dy,
// dvx = dv/dx, dvy = dv/dy; options 7 and 8 limit nothing here.
void DER_GRADVEC_EVAL(const der_op_rec& op, int option, const qel::Array1<float>& u, const qel::Array1<float>& v,
                      qel::Array1<float>& dux, qel::Array1<float>& duy, qel::Array1<float>& dvx,
                      qel::Array1<float>& dvy);

// Only the limiter of option, on an existing gradient.
void DER_LIMIT(const qel::Array1<float>& phi, int option, qel::Array1<float>& dphix, qel::Array1<float>& dphiy);
void DER_LIMITVEC(const qel::Array1<float>& u, const qel::Array1<float>& v, int option, qel::Array1<float>& dux,
                  qel::Array1<float>& duy, qel::Array1<float>& dvx, qel::Array1<float>& dvy);

// Reconstruction variants. On a mesh (polygon cells) DER_GRAD_EVAL itself.
// On Cartesian and telescoping grids only the joint cells are re-evaluated
// (stencil sums plus, for method 2, the lagged terms); simple cells keep
// their entry values and no limiter is applied.
void DER_GRAD_EVAL_RECON(const der_op_rec& op, int option, const qel::Array1<float>& phi,
                         qel::Array1<float>& dphix, qel::Array1<float>& dphiy);
// Identical to DER_GRADVEC_EVAL.
void DER_GRADVEC_EVAL_RECON(const der_op_rec& op, int option, const qel::Array1<float>& u,
                            const qel::Array1<float>& v, qel::Array1<float>& dux, qel::Array1<float>& duy,
                            qel::Array1<float>& dvx, qel::Array1<float>& dvy);
