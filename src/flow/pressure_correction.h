// pressure_correction.h - the pressure-correction (SIMPLEC) part of an outer
// iteration of the flow step: the correction equation with the momentum-
// interpolated face fluxes, and the correction of velocities, fluxes,
// pressure and depth by its solution pp (p = 9.81 x water level, so pp is
// 9.81 x the level correction).
#pragma once

#include "FLOW_DATA.h"
#include "MET_DATA.h"
#include "met/wind_field.h"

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

// The atmospheric pressure's step from P to N over the water density, in
// the unit of p (0 without a pressure field), and the gradient of the
// pressure that drives the water in a cell, the level's and the
// atmosphere's: the face fluxes see the driving pressure as the momentum
// equations do, and a level that balances the atmosphere's pressure is a
// rest state of both.
inline float atmospheric_step(int P, int N) {
  if (!MET_DATA::pres_field_on) return 0.0f;
  if (const qel::Array1<float>* heads = qel::met::atmospheric_heads) return (*heads)(N) - (*heads)(P);
  if (const qel::Array1<float>* a = qel::met::atmospheric_anomaly) return ((*a)(N) - (*a)(P)) / FLOW_DATA::rho_water;
  return (MET_DATA::pressatm(N) - MET_DATA::pressatm(P)) / FLOW_DATA::rho_water;
}
inline float driving_gradient_x(int i) {
  return MET_DATA::pres_field_on ? FLOW_DATA::dpx(i) + MET_DATA::dpatmx(i) / FLOW_DATA::rho_water : FLOW_DATA::dpx(i);
}
inline float driving_gradient_y(int i) {
  return MET_DATA::pres_field_on ? FLOW_DATA::dpy(i) + MET_DATA::dpatmy(i) / FLOW_DATA::rho_water : FLOW_DATA::dpy(i);
}

// The step of the driving pressure from P to N: the level step p_N - p_P,
// with the remainders the corrections left below the levels' last digits,
// and the atmosphere's. The level the continuity equation stores is
// p + prem, and a flux that saw only p would leave each cell an imbalance of
// the size of those remainders that no correction can remove (a new
// correction only moves them). The difference of two neighbouring levels is
// exact in float, so the remainders' digits survive it.
inline float level_step(int P, int N) {
  using namespace FLOW_DATA;
  return (p(N) - p(P)) + (prem(N) - prem(P)) + atmospheric_step(P, N);
}

// The flux of one face from the normal pseudo-velocity un (already
// projected), the face's dpcoef d, its depth hf and length ds, and the
// pressure-gradient term G.
inline float face_flux_of(float ds, float hf, float un, float d, float G) { return ds * hf * (un - hf * d * G); }

// The plain momentum-interpolated flux of FLOW_IMP_FLUX_NOSKEW through the
// owned face of P toward N, before the dry-side factor: K the face's
// weight, (nx, ny) its normal, dn, ds its distances, hf its depth, d the
// face's dpcoef (dpcoef(P) toward a ghost, which also takes the owner's
// pseudo-velocity). Shared by the flux loop and the pressure-correction
// assembly, which forms it together with the face coefficients.
inline float plain_face_flux(int P, int N, bool ghost, float K, float nx, float ny, float dn, float ds, float hf,
                             float d) {
  using namespace FLOW_DATA;
  const float G = level_step(P, N) / dn;
  const float un = ghost ? uhat(P) * nx + vhat(P) * ny
                         : (K * uhat(N) + (1.0f - K) * uhat(P)) * nx + (K * vhat(N) + (1.0f - K) * vhat(P)) * ny;
  return face_flux_of(ds, hf, un, d, G);
}

// Sizes the skewness scratch of the correction equation for the grid (done
// at set-up, so that no step allocates; a later change of grid resizes it).
void size_pressure_correction_scratch();

// The water the pressure correction pp, as solved, leaves the step
// unbalanced (m^3): dt times the sum of the correction equation's residual
// over the wet cells. The corrected levels and fluxes carry exactly the
// imbalance the solve left in each row, and the rows of the interior faces
// cancel in pairs; this is what the corrected step makes or loses. With
// `apart_sum`, also dt times the sum of the rows' magnitudes: the water the
// rows leave cell by cell, which a correction making water in one cell and
// losing it in another leaves although the sum does not.
double water_the_correction_leaves(double* apart_sum = nullptr);

// The correction of the outer iteration a step ends on (at the cap, or
// converged before it), solved on from the solution as it stands while the
// water it leaves is more than closing_share of the water the wet cells hold
// or the water its rows leave cell by cell more than closing_spread_share of
// it; in runs of closing_chunk iterations of the solver, each of which must
// halve the one or the other, within closing_passes times the solver's own
// count. Its residual norm stays that of the iteration's solve. At the cap
// the step ends whether its norms reached their targets or not, and the
// solve's own target (a residual a thousandth of its entry) left a step's
// water open by up to some m^3 under a storm over a closed bay; more outer
// iterations only moved it, each leaving its own (a lagoon's water 3.3e-5 %
// off at 20 iterations, -1.2e-4 at 40, +2.4e-4 at 80). What is left is
// nearly all the level of the water body as a whole, which the solver takes
// down by a factor of about 1.5 a restart cycle: solved whole, each closing
// solve ran to the solver's limit (a harbour 100 m below the datum paid 21 %
// of its instructions for them), and solved whenever anything was left,
// Thacker's canal, whose steps at the cap leave 1e-9 to 3e-6 m^3 of its
// 4e7, paid two a step (41 % more instructions). A ten-billionth a step
// keeps a closed storm lagoon's day within 2e-6 % (at a billionth one cut
// at 120 s drifted 1.5e-5 %); the rows' bound closes a correction that
// makes 1 m^3 in one cell and loses it in another, which the sum never sees.
inline constexpr int closing_passes = 3;
inline constexpr int closing_chunk = 4;
inline constexpr double closing_share = 1e-10;
inline constexpr double closing_spread_share = 1e-8;
void close_last_correction();

// The water the wet cells hold (m^3): their areas times their depths,
// summed in double in the cells' order (serially: the closing solves'
// decisions do not depend on the thread count).
double water_the_wet_cells_hold();

// Sets skew_share from the geometry, once the grid and the skewness setting
// are known, and says once how many faces lose their skewness terms.
void limit_skewness_terms();

}  // namespace qel::flow
