// limiters.h - slope limiters of cell gradients.
//
// A limiter scales the gradient of a cell down so that the linear
// reconstruction from the cell centre to its faces (value plus gradient times
// the centre-to-face vector) does not reach beyond what the neighbouring cell
// values allow. Only the gradient arrays change; dry neighbours and ghost
// cells take part with whatever value the field holds for them.
#pragma once

#include "qel_array.h"

using LimiterFunction = float (*)(float r);

// Limiter functions of a ratio r. The first four are the classical limiters
// psi(r) written as 2 psi(r) / (1 + r), because they multiply the cell's
// central gradient rather than a one-sided slope; all give 0 for r <= 0 and
// 1 for r = 1. PHI_BJ clips r to [0, 1]; PHI_BJV is its smooth form.
float PHI_MINMOD(float r);
float PHI_VAN_LEER(float r);
float PHI_VAN_ALBADA(float r);
float PHI_MUSCL(float r);
float PHI_BJ(float r);
float PHI_BJV(float r);

// Ratio limiting per axis (forward over backward slope, scaled by the
// spacing ratio) of simple and joint cells; polygon cells are not limited.
void LIMITSLOPE(LimiterFunction limiter, const qel::Array1<float>& phi, qel::Array1<float>& dphix,
                qel::Array1<float>& dphiy);
// Barth-Jespersen-type limiting against the largest and smallest value of the
// cell and its neighbours.
void BJLIM(LimiterFunction limiter, const qel::Array1<float>& phi, qel::Array1<float>& dphix,
           qel::Array1<float>& dphiy);
// The same Barth-Jespersen-type limiting of the joint cells of a Cartesian or
// telescoping grid alone (a mesh has none); other cells keep their gradients.
void BJLIM_JOINTS(LimiterFunction limiter, const qel::Array1<float>& phi, qel::Array1<float>& dphix,
                  qel::Array1<float>& dphiy);
// The same Barth-Jespersen-type limiting of the joint and polygon cells,
// tested at the points along each face (rpx, rpy) from which the skewness
// correction takes its face values: a gradient bounded at the face middles
// can still reach past the neighbours there.
void BJLIM_ALONG_FACES(LimiterFunction limiter, const qel::Array1<float>& phi, qel::Array1<float>& dphix,
                       qel::Array1<float>& dphiy);
// Limiting of each face change against the difference to the neighbour
// across that face.
void LCDLIM(LimiterFunction limiter, const qel::Array1<float>& phi, qel::Array1<float>& dphix,
            qel::Array1<float>& dphiy);

// The same for two fields that share a grid; the fields never mix.
void LIMITSLOPEVEC(LimiterFunction limiter, const qel::Array1<float>& u, const qel::Array1<float>& v,
                   qel::Array1<float>& dux, qel::Array1<float>& duy, qel::Array1<float>& dvx,
                   qel::Array1<float>& dvy);
void BJLIMVEC(LimiterFunction limiter, const qel::Array1<float>& u, const qel::Array1<float>& v,
              qel::Array1<float>& dux, qel::Array1<float>& duy, qel::Array1<float>& dvx, qel::Array1<float>& dvy);
// LCDLIMVEC uses the interval test in every cell group.
void LCDLIMVEC(LimiterFunction limiter, const qel::Array1<float>& u, const qel::Array1<float>& v,
               qel::Array1<float>& dux, qel::Array1<float>& duy, qel::Array1<float>& dvx, qel::Array1<float>& dvy);
