// momentum.h - assembly of the depth-integrated U and V momentum equations
// in the per-cell coefficient form of SOLVE:
//   ap u(i) = sum_k acoef(k,i) u(nb_k) + su(i),  ap = sum_k acoef(k,i) - sp(i)
// (and the same with sv for v), multiplied by the cell area: sources in
// m^4/s^2, sinks and coefficients in m^3/s.
#pragma once

#include <algorithm>

#include "FLOW_DATA.h"
#include "FRIC_DATA.h"
#include "numerics/conv_schemes.h"

namespace qel::flow {

// The bed friction's speed is that of the last outer iteration. Where the
// friction outweighs the time term (a sheet of rain running off a beach at
// the drying depth), that lag makes the iterations swing about the
// solution with a gain near -1: -f / (f + m) for the friction's sink f and
// the time term's m. Its Newton form, the sink doubled and c |u| u put back
// in the source, leaves the solution where it was and damps the swing.
// Blended in by w = (f - m) / (f + m) where f outweighs m, the gain stays
// within 0.5 at any share (the lag's own where the two are equal), and
// where the time term rules the equations are those of the lag bit for
// bit. The pressure correction takes its coefficients from the lagged
// diagonal (the Newton part taken out again), so that the face fluxes, and
// with them the converged solution, are those of the lag: on the stiffer
// diagonal a tidal beach under rain halved its step more often, not less.
// The extra sink w f of cell i, m^3/s, whose velocity times it goes back
// in the source (fric_sink must be this iteration's).
inline float friction_linearisation(int i) {
  const float f = FRIC_DATA::fric_sink(i);
  const float m = std::max(0.0f, -FLOW_DATA::spuv0(i));
  return f > m ? f * ((f - m) / (f + m)) : 0.0f;
}

}  // namespace qel::flow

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
