// Test helper for the advection terms: face fluxes and upwind coefficients
// from a velocity field on the grid in GRID_DATA. Not part of the model.
#pragma once

#include <functional>
#include <utility>

#include "FLOW_DATA.h"
#include "GRID_DATA.h"
#include "numerics/conv_schemes.h"

namespace qel::test {

using Velocity = std::function<std::pair<float, float>(float, float)>;

// Face fluxes from a velocity field taken midway between the two centres,
// equal and opposite on the two sides of every face; upwind coefficients
// with a diffusion of 0.1 per metre of face.
inline void set_flux(const Velocity& q) {
  using namespace GRID_DATA;
  FLOW_DATA::flux.allocate(nmaxfaces, ncellsd);
  FLOW_DATA::acoef.allocate(nmaxfaces, ncellsd);
  for (int i = 1; i <= ncells; ++i)
    for (int j = 1; j <= nface_own(i); ++j) {
      const int k = face_own(j, i), nb = cell2cell(k, i);
      const auto [qx, qy] = q(0.5f * (x(i) + x(nb)), 0.5f * (y(i) + y(nb)));
      const float f = qx * dsx(k, i) + qy * dsy(k, i);
      FLOW_DATA::flux(k, i) = f;
      if (nb <= ncells) FLOW_DATA::flux(face_back(k, i), nb) = -f;
    }
  for (int i = 1; i <= ncells; ++i)
    for (int k = 1; k <= ncface(i); ++k)
      FLOW_DATA::acoef(k, i) = CONV_UPWIND(0.1f * ds(k, i), FLOW_DATA::flux(k, i));
}

inline const Velocity east = [](float, float) { return std::pair{1.0f, 0.0f}; };
inline const Velocity west = [](float, float) { return std::pair{-1.0f, 0.0f}; };

}  // namespace qel::test
