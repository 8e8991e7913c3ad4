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
//
// A deep cell beside a shallow one (the sea beside a crest 3.5 m higher, a
// polder cell beside the sheet that runs into it): the mean velocity of a
// slow deep column and a fast thin sheet, times the depth of the mean
// level, is several times the water they carry, and the shallow cell's
// level rose above the deep one's until its pressure held the excess back,
// by an amount that grew as the step fell (9 cm at 0.5 s). The cells'
// discharges interpolated, with the face's own level step in place of the
// cells' gradients,
//   F = ds (K h_N uhat_N + (1 - K) h_P uhat_P - (K h_N^2 d_N + (1 - K) h_P^2 d_P) G),
// agree with both cells at any step. Where one side holds more than twice
// the other's depth the face passes to that form in proportion, wholly at
// four times (at twice, the velocity form carries an eighth too much), as
// far as the shallower holds more than a film; elsewhere the plain form
// stands as it was.
#pragma once

#include <algorithm>

#include "FLOW_DATA.h"
#include "GRID_DATA.h"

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

// The share of the discharge form at the face between P and N (wet cells):
// by the contrast of their depths, and only where the shallower holds more
// than the drying depth, wholly at twice that. A film keeps the plain form
// with its face depth, the water over the edge (overfall_depth), which
// keeps a thin cell from passing on more than it holds (the cells' depths,
// floored at the film, would not). (Told by the lower level over the
// higher bed instead, the share fell as the crest's water rose above the
// sea beside it, and held the pile-up it is there to remove.)
inline float contrast_weight(int P, int N) {
  using namespace FLOW_DATA;
  const float shallow = std::min(h(P), h(N));
  if (!(shallow > 0.0f)) return 0.0f;  // a minimum depth of 0 leaves a dry side none
  const float ratio = std::max(h(P), h(N)) / shallow;
  return std::clamp(0.5f * ratio - 1.0f, 0.0f, 1.0f) * std::clamp(shallow / drydep - 1.0f, 0.0f, 1.0f);
}

// The flux through face k of P toward interior cell N where a fall or a
// depth contrast sets it, from the flux `plain` of the face's plain form,
// and the face's conductance (the factor of ds dn^-1 the level step's
// correction moves the flux by, hf^2 d_f in the plain form). False where
// the plain form stands. K, (nx, ny), dn, ds, hf and d as in
// plain_face_flux, G its level step over dn.
inline bool step_face(int P, int N, float K, float nx, float ny, float dn, float ds, float hf, float d, float G,
                      float plain, float& flux, float& conductance) {
  using namespace FLOW_DATA;
  if (N < 1 || N > GRID_DATA::ncells) return false;
  const Fall f = fall_face(P, N);
  const float w = f.free < 1.0f ? contrast_weight(P, N) : 0.0f;
  if (f.free == 0.0f && w == 0.0f) return false;
  float F = plain, C = hf * hf * d;
  if (w > 0.0f) {
    const float qP = h(P) * (uhat(P) * nx + vhat(P) * ny), qN = h(N) * (uhat(N) * nx + vhat(N) * ny);
    const float Cq = K * h(N) * h(N) * dpcoef(N) + (1.0f - K) * h(P) * h(P) * dpcoef(P);
    F += w * (ds * (K * qN + (1.0f - K) * qP - Cq * G) - F);
    C += w * (Cq - C);
  }
  if (f.free > 0.0f) {
    const int U = f.upper;
    const float out = U == P ? 1.0f : -1.0f;  // the fall's direction, out of P
    const float hu = h(U);
    // The gradient from the upper centre to the edge, over half a cell:
    // two thirds of the head's pressure over dn, whose share of a change of
    // the upper level is two thirds of the plain step's.
    const float Ff = ds * (hu * (uhat(U) * nx + vhat(U) * ny) + out * hu * hu * dpcoef(U) * 2.0f * fall_to_edge(f) / dn);
    F += f.free * (Ff - F);
    C += f.free * (2.0f / 3.0f * hu * hu * dpcoef(U) - C);
  }
  flux = F;
  conductance = C;
  return true;
}

}  // namespace qel::flow
