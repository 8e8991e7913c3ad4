// met_print.cpp - MET_PRINT: the summary of the meteorological forcing as
// the cards and the set-up left it, on the console and then line for line
// the same in the diagnostic file.
//
// Labels keep their full width, trailing blanks included, so that values
// stand in one column. The rain and evaporation rates are shown in m/hr with
// two decimals (a rate of 0.001 m/hr shows as 0.00).
#include <string>
#include <vector>

#include "MET_DATA.h"
#include "base/messages.h"
#include "base/platform.h"
#include "base/strings.h"
#include "base/text_format.h"
#include "met/met.h"

namespace {

using qel::text::wide::fmt_f;
using qel::text::wide::fmt_i;

// Both callers in wind_section take the line from here, so its label and padding are the same
// whether the wind comes from a curve, a field or stations.
std::string frame_line() {
  return MET_DATA::wind_lagrangian ? "  Reference frame:              LAGRANGIAN"
                                   : "  Reference frame:              EULERIAN";
}

// Appends the wind block and, unlike the pressure and rain sections, adds lines even with its
// forcing off: a blank line and the OFF line. A curve takes precedence over a field in the
// details, while stations are tested on their own and follow whichever was listed.
void wind_section(std::vector<std::string>& out) {
  using namespace MET_DATA;
  out.emplace_back("");
  const bool wind_on = wind_curve_on || windpres_field_on || metsta_on;
  out.push_back(std::string("Wind Forcing:                   ") + (wind_on ? "ON" : "OFF"));
  if (wind_curve_on) {
    const std::string ext = FILE_EXTENSION(wind_file);
    // The extension decides what the two names mean. With none, wind_file is a station name and
    // wind_path its directory; with "xys" they are the speed and direction files; with any other,
    // wind_path alone is shown.
    if (ext.empty()) {
      out.push_back("  Met Station Name:             " + wind_file);
      if (!wind_path.empty()) out.push_back("  Met Station Path:             " + wind_path);
    } else if (ext == "xys") {
      out.push_back("  Wind Speed:                   " + wind_file);
      out.push_back("  Wind Direction:               " + wind_path);
    } else {
      out.push_back("  Wind Curve:                   " + wind_path);
    }
    out.push_back("    Length of Wind Data:       " + fmt_i(nwind_curve, 8));
  } else if (windpres_field_on) {
    out.push_back("  Wind Field:                   " + wind_file);
  }
  if (wind_curve_on || windpres_field_on) {
    out.push_back("  Anemometer Height:         " + fmt_f(anemometer_height, 9, 3) + " m");
    // Shown as a ratio to 0.4, so a wind_drag_k of 0.4 prints 1.000 and one of 0.5 prints 1.250.
    out.push_back("  Drag Coefficient Factor:   " + fmt_f(wind_drag_k / 0.4f, 8, 3));
    out.push_back(frame_line());
  }
  // With stations alone the block above is skipped, so the frame line has to be added here.
  if (metsta_on) {
    out.push_back(frame_line());
    out.push_back("  Number of Met Stations:    " + fmt_i(nmetsta, 8));
    // Stations are numbered from 1, so the last one is nmetsta itself.
    for (int s = 1; s <= nmetsta; ++s) {
      const met_station_rec& sta = met_station(s);
      out.push_back("  Met Station:                  " + sta.name);
      out.push_back("    Anemometer Height:       " + fmt_f(sta.anemometer_height, 9, 3) + " m");
      out.push_back("    Wind Scaling Factor:     " + fmt_f(sta.wind_factor, 8, 3));
      out.push_back("    Coordinates:             " + fmt_f(sta.xsta, 12, 3) + fmt_f(sta.ysta, 12, 3) + " m");
      out.push_back("    Power Parameter:         " + fmt_f(sta.power, 8, 3));
      out.push_back("    Time Series Length:      " + fmt_i(sta.ntimes, 8));
      if (!sta.file.empty()) {
        out.push_back("    File:                       " + sta.file);
        out.push_back("    Path:                       " + sta.path);
      }
    }
  }
}

// Appends nothing, not even the blank line, when neither case holds. A pressure field counts only
// with windpres_field_type 0; with type 7, say, the test falls through to the pressure curve.
void pressure_section(std::vector<std::string>& out) {
  using namespace MET_DATA;
  const std::string ambient = "  Ambient Atm Pressure:        " + fmt_f(patm_amb, 10, 2) + " Pa";
  if (pres_field_on && windpres_field_type == 0) {
    out.emplace_back("");
    out.push_back("Atm Pressure Forcing:           ON");
    out.push_back("  Pressure Field:               " + pres_file);
    out.push_back(ambient);
  } else if (pres_curve_on) {
    out.emplace_back("");
    out.push_back("Atm Pressure Forcing:           ON");
    out.push_back("  Pressure Curve:               " + pres_file);
    out.push_back(ambient);
  }
}

void rain_section(std::vector<std::string>& out) {
  using namespace MET_DATA;
  if (!rainevap_on) return;
  out.emplace_back("");
  out.push_back("Precipitation/Evaporation:      ON");
  // The constant rates are listed only when no file is named; otherwise the file name takes their
  // place.
  if (rainevap_file.empty()) {
    out.push_back("  Precipitation:          " + fmt_f(rain_rate, 10, 2) + " m/hr");
    out.push_back("  Evaporation:            " + fmt_f(evap_rate, 10, 2) + " m/hr");
  } else {
    out.push_back("  File:                       " + rainevap_file);
  }
}

}  // namespace

void MET_PRINT() {
  using namespace MET_DATA;
  // The Oceanweather pressure file is needed before anything is reported.
  if (pres_field_on && windpres_field_type == 0 && !qel::file_exists(pres_file))
    DIAG_ERROR("Could not find pressure file: " + pres_file);
  // The sections only append, so their call order is the order of the summary, which goes out in
  // one call once complete.
  std::vector<std::string> lines;
  wind_section(lines);
  pressure_section(lines);
  rain_section(lines);
  qel::write_summary(lines);
}
