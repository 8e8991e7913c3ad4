// der_onecell.h - a gradient operator applied at one cell, to two different
// fields (second derivatives), and one face-normal derivative. The weights are
// those of the full evaluation, without the lagged terms of method 2 and
// without limiting; a dry cell of the wet/dry-aware operator gives 0.
#pragma once

#include "DER_LIB.h"

// s = d(f)/dx and s = d(f)/dy at cell i.
void DER_STENCIL_SUMX(const der_op_rec& op, int i, const qel::Array1<float>& f, float& s);
void DER_STENCIL_SUMY(const der_op_rec& op, int i, const qel::Array1<float>& f, float& s);

// gx = d(a)/dx, gy = d(b)/dy at cell i (with a = du/dx, b = du/dy: the
// second derivatives of u).
void DER_CELL_GRAD(const der_op_rec& op, int i, const qel::Array1<float>& a, const qel::Array1<float>& b,
                   float& gx, float& gy);

// ca = d(a)/dx and cb = d(b)/dy at every active cell; entries above ncells
// are not written.
void CURVXY(const der_op_rec& op, const qel::Array1<float>& a, const qel::Array1<float>& b, qel::Array1<float>& ca,
            qel::Array1<float>& cb);

// gx = d(f)/dx, gy = d(f)/dy at cell i.
void DER_CELL_GRAD_SCAL(const der_op_rec& op, int i, const qel::Array1<float>& f, float& gx, float& gy);

// Derivative of f along the normal of face k of cell i: the two cell values,
// each carried along the face to the point facing the face centre with its
// own gradient (gx, gy), differenced over the normal distance dn. A ghost
// neighbour has no gradient: its value is used as it stands, and so is the
// cell's.
float DER_FACE_NORMAL_GRAD(int i, int k, const qel::Array1<float>& f, const qel::Array1<float>& gx,
                           const qel::Array1<float>& gy);
