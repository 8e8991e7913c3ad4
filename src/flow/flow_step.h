// flow_step.h - the routines the implicit flow step FLOW_IMP (flow.h) runs
// around its outer iterations: the convergence test, the step statistics,
// the face refresh, the end-of-step update, the volume residual, the rain
// and evaporation term, the step reduction and the debug checks. The set-up
// of a new state (FLOW_GRAD_INTERP, FLOW_CONVFLUX) is in flow.h.
#pragma once

#include <string>

#include "flow/flow.h"
#include "qel_array.h"
#include "solver/solve.h"

// Judges an outer iteration from the residual norms of its three solves:
// flow_status 0 failed, 1 go on, 2 converged, 3 accept but halve the next
// step. In debug mode each decision with a code writes one line.
void FLOW_CONVERGENCE();

// The wet cells' p, u and v of largest magnitude and the largest Courant
// number, with their cells (pmax, ipmax, ...); print != 0 also writes the
// statistics line.
void FLOW_STEP_STAT(int print);

// Face depths hk from the face pressures pk (taken from pk_ref), and the
// cell pressure gradient as the face sum of pk over the cell (dpx, dpy).
void FLOW_FACE_REFRESH();

// End of a step: water level, dry-cell reset, velocity limits, current
// speed, face diffusivity, the flux-boundary check and the structures.
void VELFACE_ETA();

// The volume residual (m^3 per step) of every active cell into res.
void FLOW_VOLRES(qel::Array1<float>& res);

// One step of rain minus evaporation added to the pressure of every cell.
void FLOW_RAINEVAP();

// Step reduction: the step halved (relative to the input step), the clock
// moved back, the old level restored; ends the run at its limit.
void FLOW_RECALCULATE();
// Debug mode: NaN and dry-face checks of the U and V systems.
void FLOW_COEF_CHECK();
// Debug mode: NaN scan of the system (acoef, su, sp) of equation ieq.
void NAN_REPORT(int ieq);
// The water volumes of the step and their running totals.
void FLOW_MASS_BALANCE();
// The wave forcing from the radiation stresses of the wave fields, with a
// console stop at every cell where it is NaN or above 10. Offered; nothing
// calls it.
void WAVE_NAN_CHECK();
// The cross-diffusion terms of the eddy viscosity added to su and sv.
// Offered; nothing calls it.
void FLOW_CROSSDIFF();

namespace qel::flow {

// The face pressures pk of the cell pressures p (the interpolation of
// INTERP_SCAL_CELL2FACE, option 1, with the gradients when given, its
// polygon faces keeping a linear field exact: qel::linear_face_values), formed
// about a reference pk_ref near the water: far from the datum p keeps few
// digits of a level's change, and the rounding of face values of the whole
// pressure would drive the momentum with differences no level shows.
// FLOW_FACE_REFRESH follows it.
void face_pressures(const qel::Array1<float>* gradx = nullptr, const qel::Array1<float>* grady = nullptr);

// Whether the water the outer iterations of the step leave unbalanced (the
// change of what the cells store, before the step's rain, and what left
// through the faces, summed in double) is within step_water_round_off of the
// water the step moved (each cell's change and each face's passage taken
// whole). A step whose continuity holds leaves some 1e-8 of it; a step
// accepted with its solves short of their targets may leave far more, which
// no later step gives back (mass_balance.cpp). `unbalanced`, when given,
// receives that water, m^3 (what the cells gained beyond what their faces
// brought).
inline constexpr double step_water_round_off = 1.0e-6;
bool step_keeps_its_water(double* unbalanced = nullptr);

// The water wet cells stand more than the drying depth below their beds,
// sum of A (zb - drydep - level), m^3. A wet cell's depth is floored at the
// film (h >= mindep) while its level may fall below its bed; the continuity
// equation stores that level, so a face that drew water from such a cell
// booked what it passed as a fall of storage: water the run made, lent to
// the cells it reached. The cumulative water balance takes it out of the
// storage (mass_balance.cpp), so that its error shows it.
double water_below_beds();

// Warns of each wet cell the step took more than the drying depth below its
// bed (its number, centre, bed, level and that water), once until it stands
// no lower again or dries. Serial, in cell order.
void warn_cells_below_beds();

// Whether halving the step once more would take it to the limit of the step
// reduction, 1/256 of the input step, at which the run ends (FLOW_RECALCULATE):
// the step is dt0/128 or shorter.
inline constexpr float step_limit_fraction = 0.00390625f;  // 1/256
bool step_at_its_limit();

// Cell i as the model's messages name it: its number (of the input grid on
// a Cartesian or telescoping grid) and its centre to the centimetre,
// "199 (x = 1850, y = 650)", "113 (x = 2633.33, y = 133.33)".
std::string cell_label(int i);

// The first outer iteration whose norms FLOW_CONVERGENCE tests against
// their targets and maxima (before it only a norm above 5 decides).
inline constexpr int first_tested_iteration = 6;

// Whether the step under test failed as the tenth in a row kept at the
// smallest step above its maximum residuals (FLOW_CONVERGENCE), which ends
// the run (FLOW_RECALCULATE says so beside "Model is divergent").
bool kept_steps_ran_out();

// Whether the norms of the outer iteration's three solves, before the last
// iteration, end the step as stagnated: FLOW_CONVERGENCE's verdict 2 on the
// norms alone, read before the correction is applied, for norms that
// stopped falling within their maxima but not within their minima. Changes
// nothing.
bool norms_end_the_step_stagnated();

// Decides, from the beds and the cells a resistance structure's drag may
// stand in, which faces may take a form of their own in the face refresh (a
// free fall or the face-momentum form's series level): the faces between two
// beds apart or beside such a cell. The others take the interpolated level
// and pay nothing for the forms. Once per step (the beds move only between
// steps) and at set-up, before the face refresh; a refresh on a grid they
// were not decided for decides them itself.
void decide_face_forms();

// The linear solve the flow step calls; SOLVE in a run. Tests replace it to
// replay residual norms.
using solve_fn = void (*)(const qel::Array2<float>& acoef, qel::Array1<float>& su, const qel::Array1<float>& sp,
                          qel::Array1<float>& res, qel::Array1<float>& phi, int ieq);
inline solve_fn flow_solve = SOLVE;

// The discharge check of one flux boundary (string id, the specified
// discharge in m^3/s, its n cells and their boundary faces, 1-based): the computed
// inflow -sum flux must be within 0.1 % of the specified one, else a warning
// with both. True when it is.
bool check_flux_boundary(int id, float specified, int n, const qel::Array1<int>& cells,
                         const qel::Array1<int>& faces);

// The outer-iteration line: the iteration and the pressure-correction, U and
// V residual norms.
std::string iteration_line(int iteration);

}  // namespace qel::flow
