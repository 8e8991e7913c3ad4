// momentum.h - assembly of the depth-integrated U and V momentum equations
// in the per-cell coefficient form of SOLVE:
//   ap u(i) = sum_k acoef(k,i) u(nb_k) + su(i),  ap = sum_k acoef(k,i) - sp(i)
// (and the same with sv for v), multiplied by the cell area: sources in
// m^4/s^2, sinks and coefficients in m^3/s.
#pragma once

#include "numerics/conv_schemes.h"

// The terms constant within a step, built once before the outer iterations
// from the previous time levels: the time derivative of the momentum
// (su0, sv0, spuv0) and of the pressure-correction equation (sup0, spp0),
// the wave forcing of a coupled run and the Eulerian wind stress.
void FLOW_SRCSNK_STATIC();

// The terms of the current iterate, every outer iteration: Coriolis and the
// pressure gradient (su, sv), bottom friction (sp, fric_sink), the face
// coefficients acoef = W(D, flux) with the eddy-viscosity conductance D, the
// Lagrangian wind stress, the wave mass-flux correction of the friction and
// the atmospheric pressure gradient. W is the convection weight function of
// the advection scheme (conv_weight_momentum). Dry cells are settled later
// by BOUND_UV.
void COEFFSOURCESINK_UV(conv_fn W);
