// read_latitudes.cpp - per-cell latitudes of the flow grid.
#include "grid/read_latitudes.h"

#include <string>
#include <vector>

#include "GRID_DATA.h"
#include "RUN_DATA.h"
#include "io/xmdf.h"
#include "base/messages.h"
#include "base/platform.h"
#include "base/text_format.h"

namespace {

// The "Lats" property, one value per input-grid cell; false when the file,
// the group or the property cannot be read.
bool read_lats(std::vector<float>& lats) {
  // The group is the dataset path cut after its last "/": a dataset at the
  // top of the file ("/Lat") has its property in the root group "/".
  const std::string& path = GRID_DATA::lat_dataset_path;
  const size_t slash = path.rfind('/');
  const std::string group = slash == std::string::npos ? std::string() : path.substr(0, slash + 1);
  if (GRID_DATA::ncellsfull < 1) return false;
  // The values are placed through the map of the input grid; a grid without
  // one covering every input cell (a 2dm mesh, whose input values lie on its
  // nodes) cannot take them.
  const auto& map = GRID_DATA::full2act;
  if (!map.allocated() || map.lbound() > 1 || map.ubound() < GRID_DATA::ncellsfull) return false;

  hid_t file_id = -1;
  if (xmdf::open_file(RUN_DATA::params_file, true, file_id) < 0) return false;
  xmdf::Id file(file_id);  // closes the file and any group left open in it
  hid_t group_id = -1;
  if (xmdf::open_group(file_id, group, group_id) < 0) return false;
  xmdf::Id group_guard(group_id);
  lats.assign(static_cast<size_t>(GRID_DATA::ncellsfull), 0.0f);
  return xmdf::read_property_float(group_id, "Lats", GRID_DATA::ncellsfull, lats.data()) >= 0;
}

}  // namespace

void READ_LATITUDES() {
  using namespace GRID_DATA;
  std::vector<float> lats;
  if (!read_lats(lats)) {
    qel::console_write_line(qel::text::free_line({"Error reading all Latitudes - setting latitude to zero."}));
    cell_lat.fill(0.0f);
    return;
  }
  // The value stored for the first input cell is not trusted; it takes that
  // of its neighbour, the second cell (a grid of one cell keeps its own).
  if (ncellsfull >= 2) lats[0] = lats[1];
  for (int i = 1; i <= ncellsfull; ++i) {
    const int a = full2act(i);
    if (a == 0) continue;
    const float lat = lats[static_cast<size_t>(i - 1)];
    // A latitude enters the Coriolis parameter of its cell.
    if (!(lat >= -90.0f && lat <= 90.0f))
      DIAG_ERROR("Invalid latitude in dataset", "  File: " + std::string(qel::trim_right(RUN_DATA::params_file)),
                 "  Dataset: " + std::string(qel::trim_right(lat_dataset_path)), "  Cell: " + qel::text::free_field(i),
                 "  Value: " + qel::text::free_field(lat));
    cell_lat(a) = lat;
  }
}
