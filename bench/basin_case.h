// The closed rectangular basin of the flow and salinity benchmarks: its
// Cartesian XMDF grid, the run files of a start-up in process, and the first
// seiche mode at rest set on the started state as an initial condition
// would set it.
#pragma once

#include <hdf5.h>

#include <algorithm>
#include <cmath>
#include <filesystem>
#include <string>
#include <vector>

#include "FLOW_DATA.h"
#include "GRID_DATA.h"
#include "RUN_DATA.h"
#include "STEER_DATA.h"
#include "flow/flow.h"
#include "flow/friction.h"
#include "io/xmdf.h"

namespace qel::bench {

// The grid file: ni x nj cells covering length x width (m), flat, `depth` deep.
inline bool write_basin_grid(const std::string& file, int ni, int nj, float length, float width, float depth) {
  std::vector<float> ci(static_cast<size_t>(ni)), cj(static_cast<size_t>(nj));
  for (int i = 0; i < ni; ++i) ci[static_cast<size_t>(i)] = length * static_cast<float>(i + 1) / ni;
  for (int j = 0; j < nj; ++j) cj[static_cast<size_t>(j)] = width * static_cast<float>(j + 1) / nj;
  const int n = ni * nj;
  std::vector<int> types(static_cast<size_t>(n), 1);
  std::vector<float> depths(static_cast<size_t>(n), depth);
  hid_t f = H5I_INVALID_HID, g = H5I_INVALID_HID, props = H5I_INVALID_HID, sets = H5I_INVALID_HID;
  hid_t ds = H5I_INVALID_HID;
  bool ok = xmdf::create_file(file, true, f) >= 0 && xmdf::create_group(f, "Basin", g, "GRID") >= 0 &&
            xmdf::write_property_float(g, "CoordsI", ni, ci.data()) >= 0 &&
            xmdf::write_property_float(g, "CoordsJ", nj, cj.data()) >= 0 &&
            xmdf::create_property_group(g, props) >= 0 &&
            xmdf::write_property_int(props, "CellTypes", n, types.data()) >= 0 &&
            xmdf::create_group(g, "Datasets", sets, "MULTI DATASETS") >= 0 &&
            xmdf::create_scalar_dataset(f, "Basin/Datasets/Depth", "m", "Hours", -1, ds) >= 0 &&
            xmdf::write_scalar_timestep(ds, 0.0, n, depths.data()) >= 0;
  if (f >= 0) xmdf::close_file(f);
  return ok;
}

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
