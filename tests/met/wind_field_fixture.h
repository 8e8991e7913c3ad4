// Test helpers of the wind and pressure field files: snapshot files written
// by the tests, and a run start date. Not part of the model.
#pragma once

#include <gtest/gtest.h>

#include <cstdint>
#include <cstdio>
#include <cstring>
#include <fstream>
#include <functional>
#include <sstream>
#include <string>
#include <vector>

#include "FLOW_DATA.h"
#include "base/platform.h"
#include "base/time_lib.h"
#include "support/run_helpers.h"

namespace qel::test {

// `text` right-aligned in columns first..last (1-based) of `line`.
inline void put_columns(std::string& line, int first, int last, const std::string& text) {
  const int width = last - first + 1;
  const std::string field = text.size() >= static_cast<size_t>(width)
                                ? text.substr(0, static_cast<size_t>(width))
                                : std::string(static_cast<size_t>(width) - text.size(), ' ') + text;
  line.replace(static_cast<size_t>(first - 1), static_cast<size_t>(width), field);
}

// The header line of a fixed-column snapshot: the six grid fields as
// written (right-aligned) and the date as "YYYYMMDDhhmm".
struct OwHeaderText {
  int ny = 3, nx = 4;
  std::string dx = "0.2500", dy = "0.2500", ysouth = "10.000", xwest = "-100.0";
  std::string date = "200509010000";
};

inline std::string ow_header_line(const OwHeaderText& h) {
  std::string line = "iLat=    iLong=    DX=      DY=      SWLat=      SWLon=        DT=            ";
  line.resize(80, ' ');
  put_columns(line, 6, 9, std::to_string(h.ny));
  put_columns(line, 16, 19, std::to_string(h.nx));
  put_columns(line, 23, 28, h.dx);
  put_columns(line, 32, 37, h.dy);
  put_columns(line, 44, 49, h.ysouth);
  put_columns(line, 58, 63, h.xwest);
  put_columns(line, 69, 80, h.date);
  return line;
}

// Values eight to a line, as the fixed-column files hold them.
inline std::string value_lines(const std::vector<float>& values) {
  std::ostringstream s;
  for (size_t k = 0; k < values.size(); ++k) {
    s << ' ' << values[k];
    if (k % 8 == 7 || k + 1 == values.size()) s << '\n';
  }
  return s.str();
}

// How many times `what` stands in `text`.
inline int occurrences(const std::string& text, const std::string& what) {
  int n = 0;
  for (size_t at = text.find(what); at != std::string::npos; at = text.find(what, at + 1)) ++n;
  return n;
}

// The run starts at `hour`:00 on the given day.
inline void set_run_start(int year, int month, int day, int hour = 0) {
  FLOW_DATA::startjdate = time_cal2jul(year, month, day, hour, 0, 0);
}

// A big-endian framed record of reals, as the daily global files hold them.
inline void put_be_record(std::string& out, const std::vector<float>& values) {
  auto word = [&out](std::uint32_t w) {
    for (int s = 24; s >= 0; s -= 8) out.push_back(static_cast<char>((w >> s) & 0xffu));
  };
  const std::uint32_t bytes = static_cast<std::uint32_t>(4 * values.size());
  word(bytes);
  for (float v : values) {
    std::uint32_t w;
    std::memcpy(&w, &v, 4);
    word(w);
  }
  word(bytes);
}

}  // namespace qel::test
