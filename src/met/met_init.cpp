// met_init.cpp - start-up of the meteorological forcing: the per-cell arrays
// of the chosen forcing, the wind curve, the pressure curve and the station
// series with their positions and per-cell weights, then one evaluation of
// every forcing at the start time so that the first flow step and the first
// output see valid values.
//
// Every wind is read as speed and direction (the direction the wind comes
// from) and kept as components along the grid axes: speed in the x array and
// direction in the y array until met_wind_components turns them round.
#include <algorithm>
#include <cmath>
#include <cstdio>
#include <filesystem>
#include <limits>
#include <optional>
#include <set>
#include <string>
#include <vector>

#include "FLOW_DATA.h"
#include "GRID_DATA.h"
#include "MET_DATA.h"
#include "OUTPUT_DATA.h"
#include "RUN_DATA.h"
#include "base/input_bounds.h"
#include "base/messages.h"
#include "base/series_smooth.h"
#include "base/strings.h"
#include "base/text_format.h"
#include "base/time_lib.h"
#include "grid/cell_maps.h"
#include "io/curve_files.h"
#include "io/projection.h"
#include "io/xmdf_readers.h"
#include "met/met.h"

namespace {

// A meteorological input file named without a directory lies in the card
// file's directory.
std::string input_file(const std::string& name) {
  std::string dir, base, ext;
  SPLIT_PATH(name, dir, base, ext);
  return dir.empty() && !RUN_DATA::flow_path.empty() ? RUN_DATA::flow_path + name : name;
}

// A directory of station files: the card file's directory when blank, and
// always ending in a separator so that the file name can follow it directly.
std::string station_directory(std::string dir) {
  if (dir.empty()) dir = RUN_DATA::flow_path;
  if (!dir.empty() && dir.back() != '/' && dir.back() != '\\') dir += '/';
  return dir;
}

// The last day of the run.
double end_day() { return FLOW_DATA::startjdate + FLOW_DATA::duration / 24.0; }

std::vector<float> to_vector(const qel::Array1<float>& a, int n) {
  return n > 0 ? std::vector<float>(a.data(), a.data() + n) : std::vector<float>{};
}

// Speed and direction from three named arrays of an XMDF group.
void read_h5_series(const std::string& file, const std::string& group, std::vector<float>& times,
                    std::vector<float>& speeds, std::vector<float>& directions) {
  int nt = 0, ns = 0, nd = 0;
  qel::Array1<float> t, s, d;
  READ_XMDF_TIME_SERIES(file, group, "Times", nt, t);
  if (nt > 0) qel::check_xmdf_times(file, group, t.data(), nt);
  READ_XMDF_TIME_SERIES(file, group, "Magnitude", ns, s);
  READ_XMDF_TIME_SERIES(file, group, "Direction", nd, d);
  if (ns != nt || nd != nt)
    DIAG_ERROR("Time series length in wind speed and direction ", "  files do not match", "  " + file + " " + group);
  // An XMDF file can hold NaN or Inf, which would blow up the wind stress.
  for (int k = 1; k <= nt; ++k)
    if (!std::isfinite(s(k)) || !std::isfinite(d(k)))
      DIAG_ERROR("Value of a meteorological time series is not a number: " + file, "  Point " + std::to_string(k));
  times = to_vector(t, nt);
  speeds = to_vector(s, nt);
  directions = to_vector(d, nt);
}

// The stop of a TSD file whose reference date lies so far from the run's
// start that its times, in hours from the start, no longer part at point k.
[[noreturn]] void tsd_date_out_of_reach(const std::string& file, double reftime, double shift, int k) {
  const auto date = [](double day) {
    int y = 0, mo = 0, d = 0, h = 0, mi = 0, s = 0;
    time_jul2cal(day, y, mo, d, h, mi, s);
    char text[48];
    std::snprintf(text, sizeof text, "%04d-%02d-%02d %02d:%02d:%02d", y, mo, d, h, mi, s);
    return std::string(text);
  };
  DIAG_ERROR("Reference date of a TSD file lies outside the range its times can hold: " + file,
             "  Reference date: " + date(reftime) + ", " + std::to_string(std::llround(std::fabs(shift) / 24.0)) +
                 (shift < 0.0 ? " days before" : " days after") + " the start of the run (" +
                 date(FLOW_DATA::startjdate) + ")",
             "  Points " + std::to_string(k - 1) + " and " + std::to_string(k) +
                 " fall on one time: the run holds times in hours from its start to about seven digits",
             "  Give the file a reference date near the run's start (its times are seconds after it)");
}

// The first `columns` value columns of a TSD file, its times in hours from
// the start of the run (the file's times are seconds after its reference
// date).
void read_tsd_series(const std::string& file, int columns, std::vector<float>& times, std::vector<float>& first,
                     std::vector<float>& second) {
  std::string word, name;
  int nval = 0, nrow = 0;
  double reftime = 0.0;
  qel::Array1<float> t;
  qel::Array2<float> values;
  READ_TSD_FILE(file, word, name, nval, nrow, reftime, t, values);
  if (nval < columns)
    DIAG_ERROR("Too few value columns in time series file: " + file,
               "  Columns needed: " + std::to_string(columns) + ", found: " + std::to_string(nval));
  const double shift = 24.0 * (reftime - FLOW_DATA::startjdate);
  times.resize(static_cast<size_t>(std::max(nrow, 0)));
  first.resize(times.size());
  second.resize(columns > 1 ? times.size() : 0);
  for (int k = 1; k <= nrow; ++k) {
    times[k - 1] = static_cast<float>(t(k) / 3600.0 + shift);
    first[k - 1] = values(k, 1);
    if (columns > 1) second[k - 1] = values(k, 2);
    // Hours from the run's start are kept to single precision: a reference
    // date far from the start (year 1 for a run of 2011, 17.6 million hours
    // off) leaves them too coarse to tell the file's times apart.
    if (k > 1 && t(k) > t(k - 1) && !(times[k - 1] > times[k - 2])) tsd_date_out_of_reach(file, reftime, shift, k);
  }
}

// Speeds from one XYS file and directions from another, of the same length
// and at the same times.
void read_xys_pair(const std::string& speed_file, const std::string& direction_file, std::vector<float>& times,
                   std::vector<float>& speeds, std::vector<float>& directions) {
  int n1 = 0, n2 = 0;
  qel::Array1<float> t1, s, t2, d;
  READ_XYS_FILE(speed_file, n1, t1, s);
  READ_XYS_FILE(direction_file, n2, t2, d);
  if (n1 != n2)
    DIAG_ERROR("Time series length in wind speed and direction ", "  files do not match", "  " + speed_file,
               "  " + direction_file);
  // Each file's times on their own, then the two columns against each other:
  // a speed is only meaningful at its own time.
  std::vector<float> speed_times = to_vector(t1, n1);
  times = to_vector(t2, n2);
  check_met_series(speed_file, speed_times);
  check_met_series(direction_file, times);
  for (int k = 0; k < n1; ++k) {
    const float a = speed_times[static_cast<size_t>(k)], b = times[static_cast<size_t>(k)];
    const float rounding = 1.0e-5f * std::max({1.0f, std::fabs(a), std::fabs(b)});
    if (std::fabs(a - b) > rounding)
      DIAG_ERROR("Times in wind speed and direction files do not match", "  " + speed_file, "  " + direction_file,
                 "  Point " + std::to_string(k + 1) + ": " + qel::text::short_real(a) + " hrs and " + qel::text::short_real(b) + " hrs");
  }
  speeds = to_vector(s, n1);
  directions = to_vector(d, n2);
}

void require_file(const std::string& file, std::string_view message) {
  if (!std::filesystem::exists(file)) DIAG_ERROR(std::string(message) + file);
}

// Where the card file gave the wind curve, as a message line.
std::string wind_curve_place() {
  const MET_DATA::met_place& at = MET_DATA::wind_source_place;
  return "  Wind curve: " + at.card + " on line " + std::to_string(at.line) + " of the card file";
}

// The files the two cards of a wind curve pair take, as a message line,
// when one of them gave the curve: a name read as no curve (a speed written
// as if the card took a value, WIND_SPEED_CURVE 10) or as a station file
// (WIND_SPEED_CURVE wspd.txt) was most often meant as an XYS curve.
std::optional<std::string> curve_pair_files() {
  const std::string& card = MET_DATA::wind_source_place.card;
  if (card != "WIND_SPEED_CURVE" && card != "WIND_DIRECTION_CURVE") return std::nullopt;
  return std::string(curve_pair_files_line);
}

// A file of a wind curve pair that is not there: the stop names the file,
// the card that named it and its line, and the files the two cards take (a
// direction written as if the card took a value, WIND_DIRECTION_CURVE 270,
// names no file).
void require_curve_file(const std::string& file, const MET_DATA::met_place& card) {
  if (std::filesystem::exists(file)) return;
  if (card.line == 0) DIAG_ERROR("Could not Find Meteorological File: " + file);
  DIAG_ERROR("Could not Find Meteorological File: " + file,
             "  Card: " + card.card + " on line " + std::to_string(card.line) + " of the card file",
             std::string(curve_pair_files_line));
}

OptText as_line(const std::optional<std::string>& line) { return line ? OptText(*line) : OptText(); }

// The stem of a yearly station file name: the name without its trailing
// "h", four digits and ".txt".
std::string station_stem(const std::string& name) {
  const size_t n = name.size();
  bool ok = n >= 9 && name.compare(n - 4, 4, ".txt") == 0 && name[n - 9] == 'h';
  for (size_t k = n - 8; ok && k < n - 4; ++k) ok = name[k] >= '0' && name[k] <= '9';
  if (!ok)
    DIAG_ERROR("Invalid station file name of the wind curve: " + name,
               "  A station file name ends in h, the four digits of a year and .txt", wind_curve_place(),
               as_line(curve_pair_files()));
  return name.substr(0, n - 9);
}

// A pressure curve is read in Pa and carries no unit: a value outside the
// range of a valid pressure field (millibar, or a value meant as the
// difference from the ambient pressure) would raise or lower the sea by
// metres. The first such value ends the run, with its time.
void check_pressure_values(const std::string& file, const std::vector<float>& times,
                           const std::vector<float>& values) {
  using MET_DATA::pres_max;
  using MET_DATA::pres_min;
  for (size_t k = 0; k < values.size(); ++k) {
    if (values[k] >= pres_min && values[k] <= pres_max) continue;
    DIAG_ERROR("Pressure curve value out of range: " + file,
               "  Value " + qel::text::short_real(values[k]) + " at " + qel::text::short_real(times[k]) + " hrs",
               "  The curve is in Pa; valid values lie from " + qel::text::short_real(pres_min) + " to " +
                   qel::text::short_real(pres_max) + " Pa");
  }
}

// The speeds and directions of a wind series as read (m/s, before any
// factor; degrees), the speeds from `file`, the directions from
// `direction_file`: a negative speed would turn the wind round, so it stops
// the run, as does a speed beyond any wind (input_bounds.h), which would
// drive the flow to divergence, or a direction beyond a million degrees,
// whose sine is noise. A speed above the largest valid wind component
// (100 m/s), which no surface wind reaches, is most likely a unit or a
// column mistaken and is warned of once per file (the run goes on with it).
void check_wind_speeds(const std::string& file, const std::string& direction_file, const std::vector<float>& times,
                       const std::vector<float>& speeds, const std::vector<float>& directions,
                       std::set<std::string>* warned = nullptr) {
  const auto point = [&](size_t k, float value, const char* unit) {
    return "  Point " + std::to_string(k + 1) + " at " + qel::text::short_real(times[k]) +
           " hrs: " + qel::text::short_real(value) + " " + unit;
  };
  for (size_t k = 0; k < speeds.size(); ++k) {
    if (speeds[k] >= 0.0f) continue;
    DIAG_ERROR("Negative wind speed in a meteorological time series: " + file,
               "  Value " + qel::text::short_real(speeds[k]) + " m/s at " + qel::text::short_real(times[k]) + " hrs",
               "  A wind speed is 0 or more; the direction gives where the wind comes from");
  }
  for (size_t k = 0; k < speeds.size(); ++k)
    if (speeds[k] > qel::bounds::wind_speed)
      DIAG_ERROR("Wind speed out of range", "  File: " + file, point(k, speeds[k], "m/s"),
                 "  Range: 0 to " + qel::text::short_real(qel::bounds::wind_speed) + " m/s");
  for (size_t k = 0; k < directions.size(); ++k)
    if (!qel::bounds::within(directions[k], qel::bounds::angle))
      DIAG_ERROR("Wind direction out of range", "  File: " + direction_file, point(k, directions[k], "deg"),
                 "  Range: -1000000 to 1000000 deg");
  // Said once per file: stations that share a file share its speeds.
  if (warned != nullptr && warned->count(file) > 0) return;
  for (size_t k = 0; k < speeds.size(); ++k) {
    if (speeds[k] <= MET_DATA::wind_max) continue;
    if (warned != nullptr) warned->insert(file);
    DIAG_WARNING("Wind speed above " + qel::text::short_real(MET_DATA::wind_max) +
                     " m/s in a meteorological time series: " + file,
                 "  Value " + qel::text::short_real(speeds[k]) + " m/s at " + qel::text::short_real(times[k]) + " hrs",
                 "  No surface wind blows so hard: check the values and their unit");
    return;
  }
}

// The speeds of a wind series as the forcing takes them, times `scale`
// (the factor and height cards `scaled_by` names), against the bound of a
// wind (input_bounds.h): a factor of a thousand, or a height of a
// micrometre, makes a storm of a breeze and drives the flow to divergence
// with no card named. The first speed beyond the bound ends the run.
void check_scaled_wind_speeds(const std::string& file, const std::vector<float>& times,
                              const std::vector<float>& speeds, float scale, const std::string& scaled_by) {
  for (size_t k = 0; k < speeds.size(); ++k) {
    const float scaled = speeds[k] * scale;
    if (scaled <= qel::bounds::wind_speed) continue;
    DIAG_ERROR("Wind speed out of range", "  File: " + file,
               "  Point " + std::to_string(k + 1) + " at " + qel::text::short_real(times[k]) +
                   " hrs: " + qel::text::short_real(speeds[k]) + " m/s, scaled to " + qel::text::short_real(scaled) +
                   " m/s",
               scaled_by, "  Range: 0 to " + qel::text::short_real(qel::bounds::wind_speed) + " m/s");
  }
}

std::string on_line(const MET_DATA::met_place& at) {
  return " on line " + std::to_string(at.line) + " of the card file";
}

// The cards that scale the wind curve's speeds, as a message line.
std::string curve_scaling_cards(float scale) {
  using namespace MET_DATA;
  std::string by = "  Scaled by " + qel::text::short_real(scale) + ":";
  if (wind_factor_place.line > 0)
    by += " " + wind_factor_place.card + " " + qel::text::short_real(wind_factor) + on_line(wind_factor_place);
  if (wind_factor_place.line > 0 && anemometer_place.line > 0) by += ",";
  if (anemometer_place.line > 0)
    by += " " + anemometer_place.card + " " + qel::text::short_real(anemometer_height) + " m" +
          on_line(anemometer_place);
  return by;
}

// A station's speeds are scaled by its own factor alone.
std::string station_scaling_card(const met_station_rec& st) {
  return "  Scaled by " + st.factor_card + " " + qel::text::short_real(st.wind_factor) + " on line " +
         std::to_string(st.factor_line) + " of the card file, in the " + st.block_card + " block of line " +
         std::to_string(st.block_line);
}

// A station is placed by COORDINATES, or by latitude and longitude; one
// placed by neither would stand at the initial value meaning none. A lone
// station needs no place: its wind is the wind of every cell wherever it
// stands. Half a place (a latitude without its longitude) is a card left
// out, alone or not.
void check_station_position(const met_station_rec& st) {
  const bool xy = st.xsta != -999.0f || st.ysta != -999.0f;
  const bool has_lat = st.lat != -999.0f, has_lon = st.lon != -999.0f;
  if (xy || (has_lat && has_lon)) return;
  if (MET_DATA::nmetsta == 1 && !has_lat && !has_lon) return;
  const char* missing = has_lat ? "LONGITUDE" : has_lon ? "LATITUDE" : "COORDINATES";
  const std::string block = st.block_card.empty() ? std::string("MET_STATION_BEGIN") : st.block_card;
  DIAG_ERROR(std::string("Missing card: ") + missing,
             "  In the " + block + " block of line " + std::to_string(st.block_line));
}

// The wind curve gives the one wind of every cell, so the stations' wind is
// not used beside it: said once, naming both.
void warn_station_wind_unused() {
  using namespace MET_DATA;
  if (!wind_curve_on || !metsta_on) return;
  auto where = [](const met_place& at) { return at.card + " on line " + std::to_string(at.line) + " of the card file"; };
  DIAG_WARNING("The wind of the meteorological stations is not used",
               "  Wind curve: " + where(wind_source_place), "  Stations: " + where(station_place),
               "  The wind curve takes precedence over the stations' wind");
}

}  // namespace

void WIND_CURVE_READ() {
  using namespace MET_DATA;
  const std::string ext = FILE_EXTENSION(wind_file);
  std::vector<float> times, speeds, directions;
  std::string named = wind_file;
  if (ext == "h5") {
    const std::string file = input_file(wind_file);
    require_file(file, "Could not Find Meteorological File: ");
    read_h5_series(file, wind_path, times, speeds, directions);
  } else if (ext == "txt") {
    int n = 0;
    READ_MET_STATION_FILE(station_stem(wind_file), station_directory(wind_path), FLOW_DATA::startjdate, end_day(),
                          n, times, speeds, directions);
  } else if (ext == "tsd") {
    const std::string file = input_file(wind_file);
    require_file(file, "Could not Find Meteorological File: ");
    read_tsd_series(file, 2, times, speeds, directions);
  } else if (ext == "xys") {
    const std::string speed_file = input_file(wind_file), direction_file = input_file(wind_path);
    require_curve_file(speed_file, speed_curve_place);
    require_curve_file(direction_file, direction_curve_place);
    read_xys_pair(speed_file, direction_file, times, speeds, directions);
  } else {
    // A name of no kind of wind file: nothing is read from it.
    DIAG_ERROR("No data in meteorological time series: " + named, wind_curve_place(), as_line(curve_pair_files()));
  }
  check_met_series(named, times);
  const std::string speed_file = ext == "txt" ? named : input_file(named);
  check_wind_speeds(speed_file, ext == "xys" ? input_file(wind_path) : speed_file, times, speeds, directions);
  nwind_curve = static_cast<int>(times.size());
  const float scale = std::pow(10.0f / anemometer_height, 1.0f / 7.0f) * wind_factor;
  check_scaled_wind_speeds(speed_file, times, speeds, scale, curve_scaling_cards(scale));
  met_wind_components(nwind_curve, scale, speeds, directions);
  wind_curve_times = std::move(times);
  wind_curve_useries = std::move(speeds);
  wind_curve_vseries = std::move(directions);
  wind_curve_hint = 1;
}

void PRESSURE_CURVE_READ() {
  using namespace MET_DATA;
  std::string dir, base, ext;
  SPLIT_PATH(pres_file, dir, base, ext);
  pres_file = input_file(pres_file);
  require_file(pres_file, "Could not find atmospheric pressure curve file: ");
  std::vector<float> times, values, unused;
  if (ext == "tsd") {
    read_tsd_series(pres_file, 1, times, values, unused);
  } else if (ext == "xys") {
    int n = 0;
    qel::Array1<float> t, v;
    READ_XYS_FILE(pres_file, n, t, v);
    times = to_vector(t, n);
    values = to_vector(v, n);
  } else {
    DIAG_ERROR("Invalid file format for pressure curve", pres_file);
  }
  check_met_series(pres_file, times);
  check_pressure_values(pres_file, times, values);
  npres_curve = static_cast<int>(times.size());
  pres_curve_times = std::move(times);
  pres_curve_values = std::move(values);
  pres_curve_hint = 1;
}

namespace {

// Where a station was placed, for its messages: the card and its line in
// its block.
std::string placed_by(const met_station_rec& st, const std::string& card_text) {
  return "  " + card_text + " on line " + std::to_string(st.position_line) + " of the card file, in the " +
         st.block_card + " block of line " + std::to_string(st.block_line);
}

// A grid without a map projection (LOCAL) has no latitude and longitude:
// the stations given by them keep their degrees as the grid's own
// coordinates. Where the stations' positions weigh their winds (two or
// more stations) that is said once, with each station as written and where
// it was placed.
void warn_latitudes_on_a_local_grid(const std::vector<int>& geographic) {
  const proj_rec& grid = GRID_DATA::grid_proj;
  if (MET_DATA::nmetsta < 2 || (grid.hsystem != 22 && grid.hdatum < 2)) return;
  std::vector<std::string> lines = {"Met stations given by latitude and longitude on a grid without a map projection"};
  for (int s : geographic) {
    const met_station_rec& st = MET_DATA::met_station(s);
    lines.push_back("  " + st.name + ":" + placed_by(st, st.position_card + " " + st.position_value).substr(1));
    lines.push_back("    taken as the grid's coordinates x " + qel::text::short_real(st.xsta) + ", y " +
                    qel::text::short_real(st.ysta) + " (m)");
  }
  lines.push_back("  The card file's HORIZONTAL_PROJECTION_BEGIN block gives the grid's projection; without one,");
  lines.push_back("  COORDINATES place a station in the grid's own coordinates");
  qel::warning_lines(lines);
}

// Positions of the stations given by latitude and longitude, in the grid's
// projected coordinates. Stations given by COORDINATES keep theirs.
void station_positions() {
  using namespace MET_DATA;
  if (met_proj.hsystem != 0) return;
  met_proj.hdatum = GRID_DATA::grid_proj.hdatum;
  std::vector<int> geographic;
  std::vector<float> lon, lat;
  for (int s = 1; s <= nmetsta; ++s) {
    const met_station_rec& st = met_station(s);
    // Given by COORDINATES, or not placed at all (said once the series are read).
    if (st.lon == -999.0f || st.lat == -999.0f) continue;
    geographic.push_back(s);
    lon.push_back(st.lon);
    lat.push_back(st.lat);
  }
  if (geographic.empty()) return;
  CONVERT_PROJECTION(met_proj, GRID_DATA::grid_proj, static_cast<int>(geographic.size()), lon.data(), lat.data());
  for (size_t k = 0; k < geographic.size(); ++k) {
    met_station(geographic[k]).xsta = lon[k];
    met_station(geographic[k]).ysta = lat[k];
  }
  warn_latitudes_on_a_local_grid(geographic);
}

// The series of one station, as speed and direction.
void station_series(met_station_rec& st) {
  std::string dir, base, ext;
  SPLIT_PATH(st.file, dir, base, ext);
  if (!base.empty()) {
    st.file = input_file(st.file);
    require_file(st.file, "Could not Find Meteorological File: ");
  }
  if (ext == "h5") {
    read_h5_series(st.file, st.path, st.times, st.usta, st.vsta);
  } else if (ext.empty()) {
    st.file = st.name;
    if (st.path.empty()) st.path = MET_DATA::wind_path;
    st.path = station_directory(st.path);
    READ_MET_STATION_FILE(st.file, st.path, FLOW_DATA::startjdate, end_day(), st.ntimes, st.times, st.usta,
                          st.vsta);
  } else if (ext == "tsd") {
    read_tsd_series(st.file, 2, st.times, st.usta, st.vsta);
  } else if (ext == "xys") {
    st.path = input_file(st.path);
    require_file(st.path, "Could not Find Meteorological File: ");
    read_xys_pair(st.file, st.path, st.times, st.usta, st.vsta);
  } else {
    // A file of no kind a station reads (a yearly station file named here,
    // buoyh2013.txt) gives no series.
    const std::string where = st.file_line > 0 ? "  " + st.file_card + " on line " + std::to_string(st.file_line) +
                                                     " of the card file, in the " + st.block_card + " block of line " +
                                                     std::to_string(st.block_line)
                                               : "  In the " + st.block_card + " block of line " +
                                                     std::to_string(st.block_line);
    DIAG_ERROR("No data in meteorological time series: " + st.file, where,
               "  A station's MET_FILE is an .h5 file (with WIND_PATH, its group), a .tsd file or an .xys file",
               "  Yearly station files <name>hYYYY.txt are found by the block's NAME <name> alone, in the",
               "  directory its WIND_PATH gives (the card file's without one)");
  }
  check_met_series(ext.empty() ? st.name : st.file, st.times);
  st.ntimes = static_cast<int>(st.times.size());
}

// A station a grid's wind is taken from may stand well off it (a tide
// gauge on the grid and the nearest airport's wind, 10 to 20 km off a 9 km
// grid). One farther than both 50 km and five times the grid's longer side
// cannot be meant for it: most likely positions in the grid's own metres
// where the map's were meant (COORDINATES are map coordinates, those of the
// grid's origin; 4,300 km off on a projected coast), or a latitude and
// longitude mistaken. Said for each such station, with its position as
// written; the run goes on. A lone station is the wind of every cell
// wherever it stands.
constexpr double far_off_least = 50000.0;  // m
constexpr double far_off_sides = 5.0;      // times the grid's longer side
void warn_stations_off_the_grid() {
  using namespace MET_DATA;
  if (nmetsta < 2 || GRID_DATA::ncells < 1) return;
  // The grid's extent: the box of its cells, each a square of its area
  // about its centre.
  const grid_world_centres centre = GRID_WORLD_CENTRES();
  double xmin = std::numeric_limits<double>::max(), ymin = xmin;
  double xmax = -xmin, ymax = -xmin;
  for (int i = 1; i <= GRID_DATA::ncells; ++i) {
    const double half = 0.5 * std::sqrt(static_cast<double>(GRID_DATA::areap(i)));
    xmin = std::min(xmin, static_cast<double>(centre.x(i)) - half);
    xmax = std::max(xmax, static_cast<double>(centre.x(i)) + half);
    ymin = std::min(ymin, static_cast<double>(centre.y(i)) - half);
    ymax = std::max(ymax, static_cast<double>(centre.y(i)) + half);
  }
  const double extent = std::max(xmax - xmin, ymax - ymin);
  const auto metres = [](double m) { return qel::text::rounded_real(m, 0); };
  for (int s = 1; s <= nmetsta; ++s) {
    const met_station_rec& st = met_station(s);
    const double x = st.xsta, y = st.ysta;
    const double dx = std::max({xmin - x, 0.0, x - xmax}), dy = std::max({ymin - y, 0.0, y - ymax});
    const double distance = std::sqrt(dx * dx + dy * dy);
    if (!(distance > std::max(far_off_least, far_off_sides * extent))) continue;
    const bool xy = st.position_card == "COORDINATES";
    const std::string given = st.position_card + (st.position_value.empty() ? "" : " " + st.position_value);
    DIAG_WARNING("Met station lies far off the grid: " + st.name, placed_by(st, given),
                 "  Distance from the grid: " + metres(distance) + " m; the grid spans " + metres(xmax - xmin) +
                     " m by " + metres(ymax - ymin) + " m",
                 xy ? "  COORDINATES are map coordinates, those of the grid's origin (GRID_ORIGIN_X, GRID_ORIGIN_Y)"
                    : "  Its latitude and longitude lie at " + metres(x) + ", " + metres(y) +
                          " in the grid's map coordinates");
  }
}

// Inverse-distance weights of the stations in every active cell, adding up
// to one. A cell at zero distance from stations takes those stations alone,
// in equal shares.
void station_weights() {
  using namespace MET_DATA;
  const int ncells = GRID_DATA::ncells;
  metsta_wgt.allocate(ncells, nmetsta);
  // A lone station weighs 1 everywhere (its weight over their sum), which a
  // far station's power of its distance, flushed to zero, would make 0 / 0.
  if (nmetsta == 1) {
    metsta_wgt.fill(1.0f);
    return;
  }
  const grid_world_centres centre = GRID_WORLD_CENTRES();
  for (int i = 1; i <= ncells; ++i) {
    float sum = 0.0f;
    int at_cell = 0;
    for (int s = 1; s <= nmetsta; ++s) {
      const float dx = met_station(s).xsta - centre.x(i);
      const float dy = met_station(s).ysta - centre.y(i);
      const float d = std::sqrt(dx * dx + dy * dy);
      if (d == 0.0f) ++at_cell;
      metsta_wgt(i, s) = d == 0.0f ? 0.0f : std::pow(d, -met_station(s).power);
      sum += metsta_wgt(i, s);
    }
    for (int s = 1; s <= nmetsta; ++s) {
      if (at_cell > 0) {
        const float dx = met_station(s).xsta - centre.x(i);
        const float dy = met_station(s).ysta - centre.y(i);
        metsta_wgt(i, s) = dx == 0.0f && dy == 0.0f ? 1.0f / static_cast<float>(at_cell) : 0.0f;
      } else {
        metsta_wgt(i, s) = metsta_wgt(i, s) / sum;
      }
    }
  }
}

}  // namespace

void MET_STATION_READ() {
  using namespace MET_DATA;
  station_positions();
  std::set<std::string> warned;
  for (int s = 1; s <= nmetsta; ++s) {
    met_station_rec& st = met_station(s);
    station_series(st);
    // Samples flagged missing in files other than the station text files
    // (those drop them as read) blow calm.
    for (int k = 0; k < st.ntimes; ++k)
      if (st.usta[k] < -90.0f || st.vsta[k] < -900.0f) st.usta[k] = 0.0f;
    check_wind_speeds(st.file, FILE_EXTENSION(st.file) == "xys" ? st.path : st.file, st.times, st.usta, st.vsta,
                      &warned);
    if (st.wind_factor != 1.0f)
      check_scaled_wind_speeds(st.file, st.times, st.usta, st.wind_factor, station_scaling_card(st));
    met_wind_components(st.ntimes, st.wind_factor, st.usta, st.vsta);
    if (st.smooth_iter >= 1 && st.smooth_width >= 2) {
      SMOOTH_SERIES(st.smooth_iter, st.smooth_width, st.ntimes, st.usta.data());
      SMOOTH_SERIES(st.smooth_iter, st.smooth_width, st.ntimes, st.vsta.data());
    }
    st.hint = 1;
  }
  for (int s = 1; s <= nmetsta; ++s) check_station_position(met_station(s));
  warn_stations_off_the_grid();
  station_weights();
}

namespace {

std::string two_decimals(double h) {
  char text[32];
  std::snprintf(text, sizeof text, "%.2f", h);
  return text;
}

// A series (hours from the start date) that does not cover the run: before
// its first time the wind holds its first value, past its last its last.
// Kept, but said once, naming the series and where it was given (`where`,
// `file`); `holds` says what holds ("The station", "The wind curve").
void warn_met_series_span(const std::string& what, const std::string& name, const std::vector<float>& times,
                          const std::string& where, const std::string& file, const std::string& holds) {
  if (times.empty()) return;
  const float start = FLOW_DATA::time_start_sec, end = FLOW_DATA::tstop;
  const OptText file_line = file.empty() ? OptText() : OptText(file);
  const std::string named = name.empty() ? std::string() : ": " + name;
  if (static_cast<double>(times.front()) * 3600.0 >
      static_cast<double>(start) + time_clock_allowance(start, FLOW_DATA::dt0))
    DIAG_WARNING(what + " starts after the run" + named, where, file_line,
                 "  First time:  " + two_decimals(times.front()) + " hrs",
                 "  Run starts:  " + two_decimals(start / 3600.0) + " hrs",
                 "  " + holds + " holds the first value of its series until then");
  if (static_cast<double>(times.back()) * 3600.0 < static_cast<double>(end) - time_clock_allowance(end, FLOW_DATA::dt0))
    DIAG_WARNING(what + " ends before the run" + named, where, file_line,
                 "  Last time:  " + two_decimals(times.back()) + " hrs",
                 "  Run ends:   " + two_decimals(end / 3600.0) + " hrs",
                 "  " + holds + " holds the last value of its series from then on");
}

}  // namespace

void METSTA_CHECK_START() {
  using namespace MET_DATA;
  metsta_starts_checked = true;
  for (int s = 1; s <= nmetsta; ++s) {
    const met_station_rec& st = met_station(s);
    warn_met_series_span("Met station series", st.name, st.times,
                         "  In the " + st.block_card + " block of line " + std::to_string(st.block_line),
                         st.file_line > 0 ? "  File: " + st.file : std::string(), "The station");
  }
}

void WIND_CURVE_CHECK_SPAN() {
  using namespace MET_DATA;
  wind_curve_span_checked = true;
  const std::string ext = FILE_EXTENSION(wind_file);
  const std::string file = ext == "txt" ? wind_file : input_file(wind_file);
  warn_met_series_span("Wind curve series", {}, wind_curve_times, wind_curve_place(), "  File: " + file,
                       "The wind curve");
}

void MET_INIT() {
  using namespace MET_DATA;
  const int nd = GRID_DATA::ncellsd;
  if (windpres_field_on || metsta_on) {
    // A file of wind stress carries no wind to take relative to the current.
    if (windpres_field_type == 7) wind_lagrangian = false;
    wind_u.allocate(nd);
    wind_v.allocate(nd);
    wind_u.fill(0.0f);
    wind_v.fill(0.0f);
    // The stress is formed only in the Eulerian frame; in the Lagrangian
    // frame the arrays stay zero for the output that reads them.
    tauwindx.allocate(nd);
    tauwindy.allocate(nd);
    tauwindx.fill(0.0f);
    tauwindy.fill(0.0f);
  }
  if (wind_lagrangian) {
    wind_coef.allocate(nd);
    wind_coef.fill(0.001f);
  }
  // The atmospheric pressure of every cell is the ambient pressure wherever
  // no pressure field sets it.
  if (wind_curve_on || pres_curve_on || windpres_field_on || pres_field_on || metsta_on) {
    pressatm.allocate(nd);
    pressatm.fill(patm_amb);
  }
  if (metsta_on) MET_STATION_READ();
  if (wind_curve_on) WIND_CURVE_READ();
  warn_station_wind_unused();
  if (pres_curve_on) PRESSURE_CURVE_READ();
  if (windpres_field_on || pres_field_on) WINDPRES_FIELD_INIT();
  if (wind_curve_on) WIND_CURVE_EVAL();
  if (pres_curve_on) PRESSURE_CURVE_EVAL();
  if (windpres_field_on || pres_field_on) WINDPRESFIELD_EVAL();
  if (metsta_on) METSTA_EVAL();
  // A stress file carries no wind.
  if (windpres_field_type == 7) OUTPUT_DATA::out_wind_vel = OUTPUT_DATA::out_wind_mag = false;
  // Rain and evaporation curves are named on their cards but never read.
  for (const std::string* file : {&rainevap_file, &rain_file, &evap_file})
    if (!file->empty())
      DIAG_WARNING("Rain and evaporation curves are not read: " + *file,
                   "  Only the constant precipitation and evaporation rates apply");
}
