// pressure_correction.h - the pressure-correction (SIMPLEC) part of an outer
// iteration of the flow step: the correction equation with the momentum-
// interpolated face fluxes, and the correction of velocities, fluxes,
// pressure and depth by its solution pp (p = 9.81 x water level, so pp is
// 9.81 x the level correction).
#pragma once

// Assembles the pressure-correction system (acoef, su, sp) from the momentum
// coefficients still in acoef and sp: the SIMPLEC coefficients dpcoef,
// dpratio and the pseudo-velocities uhat, vhat; the symmetric face
// coefficients; the face fluxes (FLOW_IMP_FLUX_SKEW or _NOSKEW, then
// BND_FACE_FLUX); the continuity sink and source; the skewness source of
// joint and polygon cells.
void COEFSOURCESINK_PP();

// Face fluxes by momentum interpolation: the pseudo-velocities and dpcoef
// interpolated to each owned face, with the face's own pressure difference in
// place of the interpolated gradient; both sides of every face written by its
// owner, 0 when either cell is dry.
void FLOW_IMP_FLUX_NOSKEW();
// The same in three passes (simple, joint, polygon cells) with the values
// carried to the faces' offset points on joint and polygon cells.
void FLOW_IMP_FLUX_SKEW();
// Variants from the cell velocities with the interpolated cell pressure
// gradient added back; offered, called by nothing.
void FLOW_IMP_FLUX_NOSKEW_RC();
void FLOW_IMP_FLUX_SKEW_RC();

// Applies the solved correction pp: ghost pp of closed sides, the gradient of
// pp, velocities and fluxes of wet cells (with the skewness parts), the
// relaxed pressure, pp damped for the next solve, the depth, and the ghost
// pressure of closed sides.
void PVFC();

namespace qel::flow {

// FLOW_IMP_FLUX_NOSKEW's loop without a region of its own: called by every
// thread of an enclosing parallel region (or by the one thread outside any),
// which it shares the owned faces among; ends with the loop's barrier.
void noskew_flux_loop();

// Sizes the skewness scratch of the correction equation for the grid (done
// at set-up, so that no step allocates; a later change of grid resizes it).
void size_pressure_correction_scratch();

}  // namespace qel::flow
