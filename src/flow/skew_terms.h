// skew_terms.h - the non-orthogonal (skewness) term of a face of a joint or
// polygon cell in the pressure correction: the face coefficient times the
// difference of the last correction pp carried from the two cell centres to
// the face's offset points, t = a [(grad pp . r)_N - (grad pp . r)_P], times
// the share of its skewness terms the face keeps (skew_share, 0 on a face too
// far off its line of centres). The correction equation takes 0.2 t into the
// source of the cell; the flux correction subtracts t from the face flux.
#pragma once

#include <cmath>

#include "FLOW_DATA.h"
#include "GRID_DATA.h"

namespace qel::flow {

// Face k of joint cell i: only the offset along the face counts (`r` = rpy
// on east/west faces, rpx on north/south faces, `dpp` the matching
// derivative of pp). The cell's own offset first, else its neighbour's;
// false when neither exceeds 1e-6 m (no term).
inline bool joint_skew_term(int k, int i, const qel::Array2<float>& r, const qel::Array1<float>& dpp, float& t) {
  constexpr float offset_min = 1e-6f;
  const int nb = GRID_DATA::cell2cell(k, i);
  const int b = GRID_DATA::face_back(k, i);
  const float a = FLOW_DATA::acoef(k, i);
  if (std::fabs(r(k, i)) > offset_min) {
    t = -dpp(i) * a * r(k, i);
  } else if (std::fabs(r(b, nb)) > offset_min) {
    t = a * dpp(nb) * r(b, nb);
  } else {
    return false;
  }
  t = t * FLOW_DATA::skew_share(k, i);
  return true;
}

// Face k of polygon cell i: both sides carried along their full offsets.
inline float polygon_skew_term(int k, int i) {
  using namespace FLOW_DATA;
  using GRID_DATA::rpx;
  using GRID_DATA::rpy;
  const int nb = GRID_DATA::cell2cell(k, i);
  const int b = GRID_DATA::face_back(k, i);
  return acoef(k, i) * ((dppx(nb) * rpx(b, nb) + dppy(nb) * rpy(b, nb)) - (dppx(i) * rpx(k, i) + dppy(i) * rpy(k, i))) *
         skew_share(k, i);
}

// Calls visit(k, i, t) for every face with a term: the owned east/west and
// north/south faces of the wet joint cells and the owned faces of the wet
// polygon cells, toward a wet neighbour (an active one only, with
// `active_only`). Two statically scheduled loops of the enclosing parallel
// region; each face is visited by its owner alone.
template <class Visit>
void for_each_skew_face(bool active_only, Visit visit) {
  using namespace GRID_DATA;
  using FLOW_DATA::iwet;
  auto neighbour_counts = [&](int k, int i) {
    const int nb = cell2cell(k, i);
    return !(active_only && nb > ncells) && iwet(nb) != 0;
  };
  auto joint_face = [&](int k, int i, const qel::Array2<float>& r, const qel::Array1<float>& dpp) {
    float t = 0.0f;
    if (neighbour_counts(k, i) && joint_skew_term(k, i, r, dpp, t)) visit(k, i, t);
  };
#pragma omp for schedule(static)
  for (int l = 1; l <= ncelljoint; ++l) {
    const int i = idcelljoint(l);
    if (iwet(i) == 0) continue;
    for (int m = 1; m <= nface_x(i); ++m) joint_face(face_x(m, i), i, rpy, FLOW_DATA::dppy);
    for (int m = 1; m <= nface_y(i); ++m) joint_face(face_y(m, i), i, rpx, FLOW_DATA::dppx);
  }
#pragma omp for schedule(static)
  for (int i = 1; i <= ncellpoly; ++i) {
    if (iwet(i) == 0) continue;
    for (int m = 1; m <= nface_own(i); ++m) {
      const int k = face_own(m, i);
      if (neighbour_counts(k, i)) visit(k, i, polygon_skew_term(k, i));
    }
  }
}

}  // namespace qel::flow
