// step_faces.h - the faces where the plain momentum interpolation misstates
// the water that crosses: a face over whose edge water falls freely, and a
// face between a deep and a shallow cell.
//
// The plain flux of a face is its depth times the interpolated pseudo-
// velocity less its depth squared times dpcoef times the level step,
//   F = ds hf (uhat_f - hf d_f G),
// which agrees with the momentum of the cells beside it where they stand in
// about the same depth. Two faces break that agreement.
//
// Water falling over an edge (a crest into a polder, below the crest's bed):
// the level step across the face is the height of the fall, and the mean of
// the two velocities takes in the water below. Drawn by the whole fall, the
// face passed what friction and the time step allowed (the polder's inflow
// at 4 h went 64,000 to 101,000 m^3 with steps of 0.5 to 3 s over a crest
// that passes some 67,000), and the cell below took the mean level of the
// face in its pressure gradient and drove its water on as if the crest's
// level pressed on it. Over the edge the water passes through critical
// depth, two thirds of the upper cell's water over its bed: that level
// stands at the face, half a cell from the upper cell's centre, and the
// face carries the upper cell's own discharge with the pressure gradient
// from its level to the edge. The cell below feels its own level at the
// face (the step's wall holds its water). While the lower level rises
// through the drying depth over the edge the face passes from the fall to
// the plain form in proportion, under either scheme (a jump at the top of
// that band, which the face depth keeps under three levels, lost 2e-4 of
// the rain on a three-level beach whose film drains down its steps).
// Where the upper cell's discharge turns back from the edge (a wind holding
// a sheet up a bank), the face would draw that water up over the edge from
// the cell below: it passes only in proportion to the water that cell holds
// over its own bed, up to the drying depth, and none from a cell that holds
// none. A bank cell kept wet by the sheet above it passed it all it was
// asked for: an estuary's bank beside the river, under the wind, stood 1.2
// m below its bed after eight hours, and when the channel rose beside it
// the outer iterations swung about the hole until the run was ended as
// divergent.
//
// A deep cell beside a shallow one (the sea beside a crest 3.5 m higher, a
// polder cell beside the sheet that runs into it, a shelf edge): the mean
// velocity of a slow deep column and a fast shallow one, times the depth of
// the mean level, is (h1 + h2)^2 / (4 h1 h2) times the water they carry
// (an eighth too much at twice the depth, several times beside a thin
// sheet); the shallow cell's level rose above the deep one's until its
// pressure held the excess back, and a long wave was reflected off a shelf
// edge too strongly (27 % at a ratio of 1.67 and Courant 0.4). Between
// cells deeper than the drying band, each cell's momentum gives the face a
// discharge (face_momentum_flux), and the face takes their mean weighted by
// the inverse of their conductances; the same form stands at the faces of a
// resistance structure's cells, whose drag only one side's diagonal holds.
// Nearer the drying depth (a crest, a sheet, a shore) the cells'
// discharges are interpolated with the face's own level step in place of
// the cells' gradients,
//   F = ds (K h_N uhat_N + (1 - K) h_P uhat_P - (K h_N^2 d_N + (1 - K) h_P^2 d_P) G),
// where one side holds more than twice the other's depth. Elsewhere the
// plain form stands as it was.
#pragma once

#include <algorithm>
#include <cmath>
#include <utility>

#include "FLOW_DATA.h"
#include "GRID_DATA.h"
#include "STRUCT_DATA.h"
#include "flow/old_level.h"

namespace qel::flow {

// A free fall across the face between P and N: the cell on the higher bed,
// over whose edge water falls (0: none), how freely (1 while the lower
// level stands below the edge, down to 0 once it stands the drying depth
// above it), and that cell's water over its bed (at least 0), m. The fall
// is told by the beds and the lower level alone: where the upper cell too
// stands below its edge (a film drained below its bed), nothing drives
// water across but its own velocity, and the lower cell's water cannot
// climb the edge. Told also by which level is the higher, the face jumped
// between this form and the plain one as two films on a rainy slope passed
// each other, and the outer iterations of most steps ran out.
struct Fall {
  int upper = 0;
  float free = 0.0f;
  double head = 0.0;
};

inline Fall fall_face(int P, int N) {
  using namespace FLOW_DATA;
  Fall f;
  if (N < 1 || N > GRID_DATA::ncells) return f;
  const float zp = GRID_DATA::zb(P), zn = GRID_DATA::zb(N);
  if (zp == zn) return f;
  const int U = zp > zn ? P : N, D = zp > zn ? N : P;
  const double lu = (double(p(U)) + prem(U)) * gravinv, ld = (double(p(D)) + prem(D)) * gravinv;
  const double edge = GRID_DATA::zb(U);
  if (ld >= edge + drydep) return f;
  f.upper = U;
  f.free = ld <= edge ? 1.0f : static_cast<float>(1.0 - (ld - edge) / drydep);
  f.head = std::max(lu - edge, 0.0);
  return f;
}

// The pressure fall from the upper cell's centre to the edge, where the
// water stands at two thirds of its head.
inline float fall_to_edge(const Fall& f) { return static_cast<float>(9.81 * f.head / 3.0); }

// The shares of the two contrast forms at the face between P and N (both
// wet), only where the shallower holds more than the drying depth, wholly
// at twice that. A film keeps the plain form with its face depth, the water
// over the edge (overfall_depth), which keeps a thin cell from passing on
// more than it holds (the cells' depths, floored at the film, would not).
//
// The face-momentum form: whole where a resistance structure's drag stands
// in either cell's diagonal (sp_struct); else by the step of the beds, from
// an eighth of the shallower depth, where the velocity form passes
// (h1 + h2)^2 / (4 h1 h2) = 1.0035 times the discharge, to a quarter,
// where it passes 1.0125 times it (it reflected a long wave off a step of
// ratio 1.67 27 % too strongly): gentler slopes keep their bits), and
// only where the shallower holds more than five drying depths, wholly at
// ten. Its weights, the inverse conductances, leave a thin cell's own
// momentum to set the face, so close to the drying depth it passes far
// less than the plain form (half on a storm shore 0.1 m deep beside 0.43
// m): a share that moved with that depth flipped the face between the two
// from one outer iteration to the next, the iterations ran out and the step
// lost what they left (10 m^3 on a closed basin in 4 h). A flat bed keeps
// the plain form bit for bit however its levels stand.
//
// The interpolated discharges, over what the face-momentum form leaves: by
// the contrast of the depths, from twice to four times (a thin sheet
// running over flat land into deep water, the water on a crest beside the
// sea). (Told by the lower level over the higher bed instead, the share fell
// as the crest's water rose above the sea beside it, and held the pile-up
// it is there to remove.)
struct ContrastShares {
  float momentum = 0.0f;   // the face-momentum form's
  float discharge = 0.0f;  // the interpolated discharges'
};
inline ContrastShares contrast_shares(int P, int N) {
  using namespace FLOW_DATA;
  ContrastShares s;
  if (iwet(P) * iwet(N) == 0) return s;
  const float shallow = std::min(h(P), h(N));
  if (!(shallow > 0.0f)) return s;  // a minimum depth of 0 leaves a dry side none
  const float film = std::clamp(shallow / drydep - 1.0f, 0.0f, 1.0f);
  using STRUCT_DATA::sp_struct;
  if (sp_struct.allocated() && (sp_struct(P) > 0.0f || sp_struct(N) > 0.0f)) {
    s.momentum = film;
    return s;
  }
  const float step = std::fabs(GRID_DATA::zb(P) - GRID_DATA::zb(N)) / shallow;
  const float deep = std::clamp(shallow / (5.0f * drydep) - 1.0f, 0.0f, 1.0f);
  s.momentum = std::clamp(8.0f * step - 1.0f, 0.0f, 1.0f) * deep;
  const float ratio = std::max(h(P), h(N)) / shallow;
  s.discharge = (1.0f - s.momentum) * std::clamp(0.5f * ratio - 1.0f, 0.0f, 1.0f) * film;
  return s;
}

// The momentum of cell i's old levels in its time term, per unit area,
// along (nx, ny): the old mass depth times the old velocity, under three
// levels the weighted old and older ones (FLOW_SRCSNK_STATIC's su0 and
// sv0 less their forcing, over A/dt).
inline float old_momentum(int i, float nx, float ny) {
  using namespace FLOW_DATA;
  if (tscheme == 1) return old_mass_depth(i) * (u1(i) * nx + v1(i) * ny);
  return tcoef2 * old_mass_depth(i) * (u1(i) * nx + v1(i) * ny) -
         tcoef3 * older_mass_depth(i) * (u2(i) * nx + v2(i) * ny);
}
// The same time term's old momentum with the face's own discharges per
// unit width in place of the cell's: the old one q1, under three levels
// weighted with the older one q2 as the cell weighs its velocities. (Both
// slots holding q1 left the face's time term tcoef1 (q - q1) / dt, one and
// a half times the inertia of the water it carries: a seiche over a bed
// whose faces all took the form rang sqrt(1.5) times too slowly.)
inline float old_face_momentum(int i, float q1, float q2) {
  using namespace FLOW_DATA;
  if (tscheme == 1) return old_mass_depth(i) * q1;
  return tcoef2 * old_mass_depth(i) * q1 - tcoef3 * older_mass_depth(i) * q2;
}
// The flux out of P through its face k at the older level, which the
// three-level steps alone read (flux2 is kept for the three-level scheme).
inline float older_flux(int k, int P) { return FLOW_DATA::tscheme == 1 ? 0.0f : FLOW_DATA::flux2(k, P); }

// The face-momentum form of the flux through face k of P toward N: each
// cell's momentum gives the face its discharge per unit width,
//   e_i = h_i uhat_i + (d_i / (alpha dt)) (m_i q1 - h_i m_i u1_i) - c_i G,
// its pseudo-discharge with the old momentum its time term carries (mass
// depth m_i, old velocity u1_i) replaced by the face's own old discharge
// q1 (under three levels the old and older ones, q1 and q2, each in its
// slot), and its conductance c_i = h_i^2 d_i; the face takes their mean
// weighted by K_i / c_i, so that its conductance is the harmonic mean of
// the cells', C = 1 / (K / c_N + (1 - K) / c_P): half a cell of each depth
// in series, the jump of the level a long wave meets at a step. Each e_i is
// d_i times what the cell's momentum gives at steady state, whatever the
// step, plus d_i m_i / (alpha dt) times q1: weighed so, the face itself
// solves at steady state to a discharge and level step that do not depend
// on the step length (the plain faces beside it still do: their smoothing
// term scales with dpcoef where the level kinks at the step). The plain
// form interpolates h uhat and d between cells whose time and convection
// coefficients differ; at a resistance structure, whose drag only one
// side's diagonal holds, that let its faces pass several times the flow
// its cells carry. Returns the flux (m^3/s) and the conductance; ds, G as
// in step_face.
inline void face_momentum_flux(int P, int N, float K, float nx, float ny, float ds, float G, float q1, float q2,
                               float& flux, float& conductance) {
  using namespace FLOW_DATA;
  const float rate = 1.0f / (relax(2) * dt);
  float wsum = 0.0f, esum = 0.0f;
  for (const auto& [i, Ki] : {std::pair{P, 1.0f - K}, std::pair{N, K}}) {
    const float d = dpcoef(i), hi = std::max(mindep, static_cast<float>(level_depth(i)));
    const float c = hi * hi * d;
    const float e = hi * (uhat(i) * nx + vhat(i) * ny) + d * rate * (old_face_momentum(i, q1, q2) - hi * old_momentum(i, nx, ny)) -
                    c * G;
    wsum += Ki / c;
    esum += Ki / c * e;
  }
  flux = ds * esum / wsum;
  conductance = 1.0f / wsum;
}

// A resistance structure's drag stands in the diagonal of P or N.
inline bool structure_drag(int P, int N) {
  using STRUCT_DATA::sp_struct;
  return sp_struct.allocated() && (sp_struct(P) > 0.0f || sp_struct(N) > 0.0f);
}

// The level step from P to the face k between P and N that the face-momentum
// form's series of conductances implies, as a share of the step from P to
// N: the steps over each cell's half stand as its inverse conductance, so
// that the face's level lies near the deep cell's (a fifth of the step
// from it at a ratio of 4), where the plain mean of the levels puts it half
// way.
inline float series_level_share(int P, int N, float K) {
  using namespace FLOW_DATA;
  float r[2];
  int n = 0;
  for (const auto& [i, Ki] : {std::pair{P, 1.0f - K}, std::pair{N, K}}) {
    const float hi = std::max(mindep, static_cast<float>(level_depth(i)));
    const float c = hi * hi * dpcoef(i);
    if (!(c > 0.0f)) return K;  // no momentum solved yet: the plain interpolation
    r[n++] = Ki / c;
  }
  return r[0] / (r[0] + r[1]);
}

// The flux through face k of P toward interior cell N where a fall, a
// contrast of the cells or a structure's drag sets it, from the flux
// `plain` of the face's plain form and its fluxes at the old and the older
// level `old_flux` and `older_flux`, and the face's conductance (the factor of ds dn^-1 the level
// step's correction moves the flux by, hf^2 d_f in the plain form). False
// where the plain form stands. K, (nx, ny), dn, ds, hf and d as in
// plain_face_flux, G its level step over dn.
inline bool step_face(int P, int N, float K, float nx, float ny, float dn, float ds, float hf, float d, float G,
                      const float& old_flux, float older_flux, float plain, float& flux, float& conductance) {
  using namespace FLOW_DATA;
  if (N < 1 || N > GRID_DATA::ncells) return false;
  const Fall f = fall_face(P, N);
  const ContrastShares w = f.free < 1.0f ? contrast_shares(P, N) : ContrastShares{};
  if (f.free == 0.0f && w.momentum == 0.0f && w.discharge == 0.0f) return false;
  float F = plain, C = hf * hf * d;
  if (w.momentum > 0.0f) {
    float Fm, Cm;
    face_momentum_flux(P, N, K, nx, ny, ds, G, old_flux / ds, older_flux / ds, Fm, Cm);
    F += w.momentum * (Fm - plain);
    C += w.momentum * (Cm - hf * hf * d);
  }
  if (w.discharge > 0.0f) {
    const float qP = h(P) * (uhat(P) * nx + vhat(P) * ny), qN = h(N) * (uhat(N) * nx + vhat(N) * ny);
    const float Cq = K * h(N) * h(N) * dpcoef(N) + (1.0f - K) * h(P) * h(P) * dpcoef(P);
    F += w.discharge * (ds * (K * qN + (1.0f - K) * qP - Cq * G) - plain);
    C += w.discharge * (Cq - hf * hf * d);
  }
  if (f.free > 0.0f) {
    const int U = f.upper;
    const float out = U == P ? 1.0f : -1.0f;  // the fall's direction, out of P
    const float hu = h(U);
    // The gradient from the upper centre to the edge, over half a cell:
    // two thirds of the head's pressure over dn, whose share of a change of
    // the upper level is two thirds of the plain step's.
    float Ff = ds * (hu * (uhat(U) * nx + vhat(U) * ny) + out * hu * hu * dpcoef(U) * 2.0f * fall_to_edge(f) / dn);
    // Water carried up over the edge comes from the lower cell's own.
    if (out * Ff < 0.0f) {
      const int D = U == P ? N : P;
      Ff *= static_cast<float>(std::clamp(level_depth(D) / drydep, 0.0, 1.0));
    }
    F += f.free * (Ff - F);
    C += f.free * (2.0f / 3.0f * hu * hu * dpcoef(U) - C);
  }
  flux = F;
  conductance = C;
  return true;
}

// The flux F out of P through its face toward N (m^3/s, negative into P)
// within the water the cell it leaves holds: whole from a cell whose level
// stands at or above its bed, passing in proportion to none as it falls to
// half the drying depth below it. A wet cell's depth h is floored at the
// film, and its level may stand below its bed while a neighbour's water
// keeps it wet; every face form (the plain one, the fall's, the
// contrast's, the skewed ones) reads h or a face depth from the other side,
// and a wind pushed water out of such a cell as if it held the film: on a
// mesh of triangles under a gale a cell on the flats beside a higher one
// fell 1.5 m an hour, 5 m below its bed at 10 h, the water lent to the bay,
// until the outer iterations swung about the hole and the run ended as
// divergent. A sheet thinner than the film (rain running off a beach)
// passes as it did: limited from the drying depth down, its faces changed
// their conveyance with its depth and the outer iterations of a rainy
// beach ran out more often. `reach` is the share of the drying depth below
// the bed at which the outflow stops (see the plain grid pass for its
// other value).
inline float within_its_water(int P, int N, float F, double reach = 0.5) {
  const int from = F > 0.0f ? P : N;
  if (from > GRID_DATA::ncells) return F;
  const double held = level_depth(from);
  if (held >= 0.0) return F;
  return F * static_cast<float>(std::max(1.0 + held / (reach * FLOW_DATA::drydep), 0.0));
}

}  // namespace qel::flow
