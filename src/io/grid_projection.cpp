// grid_projection.cpp - projection of an XMDF grid file.
#include "io/grid_projection.h"

#include <climits>
#include <string>
#include <string_view>

#include "GRID_DATA.h"
#include "io/projection.h"
#include "io/xmdf.h"
#include "base/messages.h"
#include "base/strings.h"
#include "base/text_list.h"

namespace {

constexpr int kNotRead = INT_MIN;  // a code whose property could not be read

// Position (from 1) of the first occurrence of `what`, 0 when absent.
int position(std::string_view text, std::string_view what) {
  const std::size_t at = text.find(what);
  return at == std::string_view::npos ? 0 : static_cast<int>(at) + 1;
}

// Characters `from` to `to` (positions from 1, both included), clipped to the
// text; empty when the range holds nothing.
std::string part(std::string_view text, int from, int to) {
  if (from < 1) from = 1;
  if (to > static_cast<int>(text.size())) to = static_cast<int>(text.size());
  if (from > to) return {};
  return std::string(text.substr(static_cast<std::size_t>(from - 1), static_cast<std::size_t>(to - from + 1)));
}

// A number read from the first four characters of a text, as an integer
// field of width 4 (blanks read as 0); nothing when it is not a number.
bool read_i4(const std::string& text, int& value) {
  std::string field = text.substr(0, 4);
  field.resize(4, ' ');
  const auto v = qel::text::read_i(field);
  if (!v) return false;
  value = static_cast<int>(*v);
  return true;
}

std::string trimmed(std::string text) {
  text.resize(static_cast<std::size_t>(TRIMMED_LENGTH(text)));
  return text;
}

// The group holding the grid: the cell-types path without its last two components.
std::string grid_group_path(const std::string& celltypes) {
  std::string path = celltypes;
  for (int k = 0; k < 2; ++k) {
    const std::size_t last = path.rfind('/');
    path = last == std::string::npos ? std::string() : path.substr(0, last);
  }
  return path;
}

}  // namespace

void READ_GRID_PROJECTION() {
  using namespace GRID_DATA;
  std::string datum_text, system_text, zone_text, hunits_text, vdatum_text, vunits_text;
  bool have_coordinates = false;

  hid_t file_id = H5I_INVALID_HID;
  xmdf::open_file(trimmed(grid_file), true, file_id);
  xmdf::Id file_guard(file_id);  // closing the file closes the groups opened in it
  hid_t group_id = H5I_INVALID_HID;
  hid_t coord_id = H5I_INVALID_HID;
  if (file_id >= 0 && xmdf::open_group(file_id, grid_group_path(trimmed(celltypes_path)), group_id) >= 0 &&
      xmdf::open_coordinate_group(group_id, coord_id) >= 0)
    have_coordinates = true;

  if (!have_coordinates) {
    vdatum_text = "Local";
    vunits_text = "m";
    hproj_text = "\"Local, m\"";
  } else {
    int hunits_code = kNotRead, vunits_code = kNotRead, vdatum_code = kNotRead, version = 0;
    xmdf::read_coordinate_codes(coord_id, hunits_code, vunits_code, vdatum_code, version);

    // Horizontal units: 0 US survey feet, 1 international feet, else metres.
    if (hunits_code != kNotRead) {
      if (hunits_code == 0) {
        hunits_text = "US ft";
        grid_proj.hunits = 1;
      } else if (hunits_code == 1) {
        hunits_text = "Intl ft";
        grid_proj.hunits = 1;
      } else {
        hunits_text = "m";
        grid_proj.hunits = 2;
      }
    }
    if (vunits_code == 0) {
      vunits_text = "US ft";
      grid_proj.vunits = 1;
    } else if (vunits_code == 1) {
      vunits_text = "Intl ft";
      grid_proj.vunits = 1;
    } else if (vunits_code == 2) {
      vunits_text = "m";
      grid_proj.vunits = 2;
    }
    if (vdatum_code == 0) {
      vdatum_text = "Local";
      grid_proj.vdatum = 9;
    } else if (vdatum_code == 1) {
      vdatum_text = "NGVD29";
      grid_proj.vdatum = 8;
    } else if (vdatum_code == 2) {
      vdatum_text = "NAVD88";
      grid_proj.vdatum = 7;
    }

    int length = 0;
    std::string wkt;
    if (xmdf::wkt_length(coord_id, length) == xmdf::OK && xmdf::read_wkt(coord_id, wkt) == xmdf::OK) {
      // PROJCS["<system>_<zone>",GEOGCS[...DATUM["<datum>",SPHEROID[...
      const int p = position(wkt, "PROJCS");
      const int g = position(wkt, "GEOGCS");
      const int u = position(wkt, "_");
      system_text = part(wkt, p + 8, u - 1);
      zone_text = part(wkt, u + 1, g - 3).substr(0, 100);
      if (system_text.starts_with("UTM")) {
        grid_proj.hsystem = 1;
        // "Zone_17_North": the characters from the sixth up to the next underscore.
        const std::string rest = part(zone_text, 6, static_cast<int>(zone_text.size()));
        const std::size_t bar = rest.find('_');
        zone_text = bar == std::string::npos ? std::string() : rest.substr(0, bar);
        int zone = 0;
        if (read_i4(zone_text, zone)) grid_proj.hzone = zone;
      } else if (system_text.substr(0, 5) == "NAD83" || system_text.substr(0, 5) == "NAD27") {
        system_text = "State Plane";
        grid_proj.hsystem = 2;
        std::string code;
        STATE_PLANE_ZONE_CODE(zone_text, code);
        int zone = 0;
        if (!code.empty() && read_i4(code, zone)) grid_proj.hzone = zone;
      }
      const int d = position(wkt, "DATUM");
      const int s = position(wkt, "SPHEROID");
      datum_text = part(wkt, d + 7, s - 3);
      if (datum_text == "NAD83" || datum_text == "D_NORTH_AMERICAN_1983") {
        grid_proj.hdatum = 1;
        datum_text = "NAD83";
      } else if (datum_text == "NAD27" || datum_text == "D_NORTH_AMERICAN_1927") {
        grid_proj.hdatum = 0;
        datum_text = "NAD27";
      }
    }
    hproj_text = ("\"" + trimmed(datum_text) + ", " + trimmed(system_text) + ", " + trimmed(zone_text) + ", " +
                  trimmed(hunits_text) + "\"")
                     .substr(0, 200);
  }
  file_guard.reset();
  vproj_text = ("\"" + trimmed(vdatum_text) + ", " + trimmed(vunits_text) + "\"").substr(0, 200);
}
