// The closed rectangular basin of the flow and salinity benchmarks (its
// grid file: basin_grid.h5): the run files of a start-up in process, and the
// first seiche mode at rest set on the started state as an initial
// condition would set it.
#pragma once

#include <algorithm>
#include <cmath>
#include <filesystem>
#include <string>

#include "FLOW_DATA.h"
#include "GRID_DATA.h"
#include "RUN_DATA.h"
#include "STEER_DATA.h"
#include "flow/flow.h"
#include "flow/friction.h"

namespace qel::bench {

// The run files of basin.qelcards in `dir`, named as the start of a run
// names them, for a flow-only start-up in process.
inline void set_basin_run_files(const std::filesystem::path& dir) {
  RUN_DATA::flow_path = dir.string() + "/";
  RUN_DATA::flow_name = "basin";
  RUN_DATA::card_file = (dir / "basin.qelcards").string();
  RUN_DATA::params_file = (dir / "basin_mp.h5").string();
  RUN_DATA::diag_file = (dir / "QEL_DIAG.txt").string();
  GRID_DATA::grid_file = (dir / "basin_grid.h5").string();
  GRID_DATA::tel_file = (dir / "basin.tel").string();
  STEER_DATA::run_mode = 2;
  STEER_DATA::wave_on = false;
}

// The first seiche mode amplitude cos(pi x / length) at rest on the started
// state, and the set-up passes that reading an initial condition makes.
inline void start_seiche(float amplitude, float length) {
  using namespace FLOW_DATA;
  using namespace GRID_DATA;
  for (int i = 1; i <= ncellsd; ++i) {
    p(i) = 9.81f * amplitude * std::cos(3.14159265f * x(i) / length);
    h(i) = std::max(mindep, p(i) * gravinv - zb(i));
    u(i) = v(i) = 0.0f;
  }
  FLOW_WETDRY(0);
  for (int i = 1; i <= ncellsd; ++i) {
    iwet1(i) = iwet(i);
    eta(i) = p(i) * gravinv;
  }
  FLOW_GRAD_INTERP();
  FLOW_CONVFLUX();
  FRIC_EVAL();
  FLOW_EDDYVIS();
  for (int i = 1; i <= ncellsd; ++i) {
    u1(i) = u(i);
    v1(i) = v(i);
    p1(i) = p(i);
    h1(i) = h(i);
    if (u2.allocated()) {
      u2(i) = u(i);
      v2(i) = v(i);
      p2(i) = p(i);
      h2(i) = h(i);
    }
    for (int k = 1; k <= nmaxfaces; ++k) flux1(k, i) = flux(k, i);
  }
}

}  // namespace qel::bench
