// face_range.h - a cell velocity kept within what the faces of the cell
// carry.
//
// On the collocated grid a cell's velocity and the fluxes through its faces
// are tied only through the momentum interpolation: a cell can hold a
// velocity its faces do not carry (beside a wall, whose face carries
// nothing, the cell's own pressure gradient sees only half a uniform slope,
// and the rest of the forcing moves the cell's velocity alone). The range
// of the normal velocities of its faces along each axis bounds what the
// water of the cell moves at.
#pragma once

#include <algorithm>

#include "FLOW_DATA.h"
#include "GRID_DATA.h"

namespace qel::flow {

// (uc, vc) kept within the range of the normal velocities of the faces of
// Cartesian or telescoping cell i along each axis (a face parallel to an
// axis adds 0 to that axis' range).
inline void within_face_range(int i, float& uc, float& vc) {
  using namespace GRID_DATA;
  constexpr float range_start = 1e6f;  // no face limits a cell without any
  float ulo = range_start, uhi = -range_start, vlo = range_start, vhi = -range_start;
  for (int k = 1; k <= ncface(i); ++k) {
    const float w = FLOW_DATA::flux(k, i) / (FLOW_DATA::hk(k, i) * ds(k, i));
    const float wx = fnx(k, i) * w, wy = fny(k, i) * w;
    ulo = std::min(ulo, wx);
    uhi = std::max(uhi, wx);
    vlo = std::min(vlo, wy);
    vhi = std::max(vhi, wy);
  }
  uc = std::min(std::max(uc, ulo), uhi);
  vc = std::min(std::max(vc, vlo), vhi);
}

}  // namespace qel::flow
