// met_series.cpp - the wind and pressure series of the meteorological
// forcing as read from their files: the yearly station text files, the
// conversion of speed and direction to grid components, and the checks every
// series passes before the model uses it (not empty, times strictly
// increasing).
#include <algorithm>
#include <cmath>
#include <cstdio>
#include <filesystem>
#include <string>
#include <vector>

#include "GRID_DATA.h"
#include "base/input_bounds.h"
#include "base/messages.h"
#include "base/text_format.h"
#include "base/text_lines.h"
#include "base/text_list.h"
#include "base/time_lib.h"
#include "met/met.h"

namespace {

// One hour in days: the tolerance of the start and end of the run on the
// station records.
constexpr double one_hour = 0.041667;

// A station record flagged as missing: direction 999 or speed 99.
bool missing_record(float direction, float speed) {
  return std::fabs(direction - 999.0f) < 0.0001f || std::fabs(speed - 99.0f) < 0.0001f;
}

// True when the line holds nothing but blanks.
bool blank_line(std::string_view record) { return record.find_first_not_of(" \t") == std::string_view::npos; }

}  // namespace

std::string met_station_file_name(std::string_view directory, std::string_view stem, int year) {
  char digits[16];
  std::snprintf(digits, sizeof digits, "%04d", year);
  return std::string(directory) + std::string(stem) + "h" + digits + ".txt";
}

void READ_MET_STATION_FILE(std::string_view stem, std::string_view directory, double start, double end, int& n,
                           std::vector<float>& times, std::vector<float>& speeds, std::vector<float>& directions) {
  times.clear();
  speeds.clear();
  directions.clear();
  int year0 = 0, year1 = 0, month = 0, day = 0, hour = 0, minute = 0, second = 0;
  time_jul2cal(start, year0, month, day, hour, minute, second);
  time_jul2cal(end, year1, month, day, hour, minute, second);
  // Whether the last sample kept stands for a record at or before the start
  // (time 0): a later one of those replaces it.
  bool at_start = false;
  bool have_previous = false;
  double previous = 0.0;
  for (int year = year0; year <= year1; ++year) {
    const std::string name = met_station_file_name(directory, stem, year);
    if (!std::filesystem::exists(name)) DIAG_ERROR("Could not find Met Station File: " + name);
    qel::text::LineFile file;
    if (!file.open(name)) DIAG_ERROR("Could not find Met Station File: " + name);
    std::string skipped;
    file.read(skipped);
    file.read(skipped);
    for (;;) {
      // The record's line: the next one that is not blank.
      int line = file.line_number() + 1;
      while (line <= file.record_count() && blank_line(file.record(line))) ++line;
      qel::text::ListCursor cursor(file);
      int y = 0, mo = 0, d = 0, h = 0, mi = 0;
      float direction = 0.0f, speed = 0.0f, unused[6];
      const qel::text::ListStatus status = cursor.read_all(y, mo, d, h, mi, direction, speed, unused[0], unused[1],
                                                           unused[2], unused[3], unused[4], unused[5]);
      // A record is one line of at least 13 numbers: one short would take
      // the next line's first number for its last, and the records after it
      // would be read out of step (their dates unchecked).
      if ((status == qel::text::ListStatus::ok && file.line_number() > line) ||
          (status == qel::text::ListStatus::end_of_file && line <= file.record_count()))
        DIAG_ERROR("Record of a Met Station File is not whole: " + name,
                   "  Line " + std::to_string(line) + ": " + std::string(qel::trim_right(file.record(line))),
                   "  A record is one line of 13 numbers: year, month, day, hour, minute, direction (deg),",
                   "  speed (m/s) and six more, which are not used");
      if (status != qel::text::ListStatus::ok) break;
      // A record dated off the calendar (30 February, hour 24) would stand a
      // day away from where it belongs.
      if (!time_calendar_date(y, mo, d, h, mi, 0))
        DIAG_ERROR("Invalid date in Met Station File: " + name,
                   "  Line " + std::to_string(line) + ": " + std::string(qel::trim_right(file.record(line))),
                   "  Year, month, day, hour and minute of the calendar begin each record");
      if (missing_record(direction, speed)) continue;
      if (!qel::bounds::within(direction, qel::bounds::angle))
        wind_direction_out_of_range(name, "  Line " + std::to_string(line) + ": direction " +
                                              qel::text::short_real(direction));
      const double jday = time_cal2jul(y, mo, d, h, mi, 0);
      if (have_previous && jday <= previous)
        DIAG_ERROR("Times of a Met Station File do not increase: " + name,
                   "  Line " + std::to_string(line));
      have_previous = true;
      previous = jday;
      if (jday > end + one_hour) break;
      if (jday < start - one_hour) continue;
      const float t = static_cast<float>(std::max(0.0, (jday - start) * 24.0));
      const bool before_start = jday <= start;
      if (before_start && at_start) {
        times.back() = t;
        speeds.back() = speed;
        directions.back() = direction;
        continue;
      }
      at_start = before_start;
      times.push_back(t);
      speeds.push_back(speed);
      directions.push_back(direction);
    }
    file.close();
  }
  if (times.empty())
    DIAG_ERROR("No valid data found for Met Station: " + std::string(stem), " Remove station or replace with another");
  n = static_cast<int>(times.size());
}

void wind_direction_out_of_range(const std::string& file, const std::string& place) {
  const std::string limit = std::to_string(static_cast<long long>(qel::bounds::angle));
  DIAG_ERROR("Wind direction out of range", "  File: " + file, place, "  Range: -" + limit + " to " + limit + " deg");
}

void met_wind_components(int n, float scale, std::vector<float>& u, std::vector<float>& v) {
  constexpr float deg = 3.14159265f / 180.0f;
  for (int k = 0; k < n; ++k) {
    const float angle = (v[k] + 180.0f + GRID_DATA::grid_angle) * deg;
    const float w = u[k] * scale;
    u[k] = w * std::sin(angle);
    v[k] = w * std::cos(angle);
  }
}

void check_met_series(std::string_view file, const std::vector<float>& times) {
  if (times.empty()) DIAG_ERROR("No data in meteorological time series: " + std::string(file));
  for (size_t k = 1; k < times.size(); ++k)
    if (!(times[k] > times[k - 1]))
      DIAG_ERROR("Times of a meteorological time series do not increase: " + std::string(file),
                 "  Point " + std::to_string(k + 1));
}
