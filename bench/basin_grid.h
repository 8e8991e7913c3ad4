// The grid file of the basin benchmarks: a Cartesian XMDF grid "Basin" of
// ni x nj equal cells covering length x width m, every cell ocean, a flat
// bed `depth` m deep (dataset Basin/Datasets/Depth).
#pragma once

#include <string>
#include <vector>

#include "io/xmdf.h"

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
