// Test helper of the flow-step tests: the flow state on the grid now in
// GRID_DATA, as the start-up leaves it for a closed domain (every ghost cell
// a dry closed side, listed as a wall face), with the face weights, both
// gradient operators and the friction state; then seeded fields.
// Not part of the model.
#pragma once

#include <omp.h>

#include <algorithm>
#include <cmath>
#include <functional>

#include "BND_DATA.h"
#include "DER_LIB.h"
#include "FLOW_DATA.h"
#include "FRIC_DATA.h"
#include "GRID_DATA.h"
#include "INTERP_LIB.h"
#include "STEER_DATA.h"
#include "boundary/bnd_lists.h"
#include "flow/flow.h"
#include "flow/flow_step.h"
#include "flow/friction.h"
#include "grid/face_interp.h"
#include "numerics/der_settings.h"
#include "solver/solve.h"

namespace qel::test {

// A water level over the grid: p, h (at least mindep) of every cell, the
// face pressures about their reference, the face depths from the face bed
// elevation and the face-sum pressure gradient, as the start-up makes them.
inline void set_level(const std::function<float(float, float)>& level) {
  using namespace FLOW_DATA;
  using namespace GRID_DATA;
  for (int i = 1; i <= ncellsd; ++i) {
    p(i) = 9.81f * level(x(i), y(i));
    h(i) = std::max(mindep, p(i) * gravinv - zb(i));
  }
  INTERP_SCAL_CELL2FACE(zb, 0, zbk);
  // The face pressures about the reference of this level (an earlier
  // state's reference would shift every face depth).
  qel::flow::face_pressures();
  qel::flow::decide_face_forms();  // from these beds, as each step does
  FLOW_FACE_REFRESH();
}

// The flow state of a closed domain at rest under the level `level`: flow
// defaults, the implicit arrays, a step of dt seconds, active cells wet and
// ghosts dry, face weights, gradient operators, the wall-face list, the
// friction state (drag coefficient 0.0025, effective velocity 0.1 m/s, flat
// bed, roughness length 0.001 m, wall friction on), eddy viscosity
// 0.1 m^2/s on every face, no Coriolis.
inline void closed_domain(float level, float dt = 60.0f) {
  using namespace FLOW_DATA;
  using namespace GRID_DATA;
  STEER_DATA::run_mode = 2;
  FLOW_DEFAULTS();
  SOLVER_DEFAULTS();
  DER_DEFAULTS();
  FLOW_DATA::dt = FLOW_DATA::dt0 = FLOW_DATA::dtprev = dt;
  skew_corr = ncelljoint > 0 || ncellpoly > 0;
  ALLOCATE_FLOW_ARRAYS();
  mindep = drydep;
  // A domain without open boundaries is a pond: the wetting and drying must
  // let it stand (the start-up switches ponding on for it likewise).
  ponding_on = true;
  fcor.allocate(ncellsd);
  for (int i = 1; i <= ncellsd; ++i) iwet(i) = iwet1(i) = i <= ncells ? 1 : 0;
  FACE_WEIGHTS();
  DER_INIT();
  // No open boundary: every ghost face is a wall.
  BND_DATA::n_open_bnd = 0;
  BND_DATA::open_bnd.allocate(0);
  BND_WALL_LIST();
  // A constant drag coefficient.
  FRIC_DEFAULT();
  FRIC_DATA::fric_const = true;
  FRIC_DATA::fric_input = 1;
  FRIC_DATA::fric_value = 0.0025f;
  FRIC_INIT();
  FRIC_DATA::uelwc.fill(0.1f);
  FRIC_DATA::z0.fill(0.001f);
  visk.fill(0.1f);
  set_level([level](float, float) { return level; });
  for (int e = 1; e <= 5; ++e) niter(e) = e == 1 ? 50 : 20;
  relax(1) = 1.0f;
}

// The present level becomes the previous one.
inline void keep_as_previous() {
  using namespace FLOW_DATA;
  for (int i = 1; i <= GRID_DATA::ncellsd; ++i) {
    u1(i) = u(i);
    v1(i) = v(i);
    p1(i) = p(i);
    h1(i) = h(i);
  }
}

// Runs `body` with n threads, then restores the count.
inline void with_threads(int n, const std::function<void()>& body) {
  const int saved = omp_get_max_threads();
  omp_set_num_threads(n);
  body();
  omp_set_num_threads(saved);
}

}  // namespace qel::test
