// Test helpers of the coupling: a wave grid set by hand into WAVE_FIELD_DATA
// (as the wave model's grid would give it), world coordinates in double
// precision, and the records of a framed cache file as byte strings.
#pragma once

#include <cmath>
#include <cstdint>
#include <fstream>
#include <string>
#include <vector>

#include "GRID_DATA.h"
#include "WAVE_FIELD_DATA.h"
#include "WAVE_MODEL_DATA.h"
#include "coupling/wave_fields.h"
#include "support/run_helpers.h"

namespace qel::test {

struct World {
  double x, y;
};

// A point (xl, yl) of a frame with origin (x0, y0) turned anticlockwise by
// angle degrees, in world coordinates.
inline World to_world(double x0, double y0, double angle, double xl, double yl) {
  const double t = angle * 3.14159265358979323846 / 180.0;
  return {x0 + xl * std::cos(t) - yl * std::sin(t), y0 + xl * std::sin(t) + yl * std::cos(t)};
}

// World centre of flow cell c (local centres, the grid's origin and angle);
// a mesh's centres are world coordinates already.
inline World flow_centre(int c) {
  if (GRID_DATA::igridtype == 2) return {GRID_DATA::x(c), GRID_DATA::y(c)};
  return to_world(GRID_DATA::xorigin, GRID_DATA::yorigin, GRID_DATA::grid_angle, GRID_DATA::x(c), GRID_DATA::y(c));
}

// World position of wave node (i, j): its column and row centres, measured
// from the wave grid's origin in double precision.
inline World wave_node(int i, int j) {
  double xc = 0.0, yc = 0.0;
  for (int k = 1; k <= i; ++k) xc += (k == i ? 0.5 : 1.0) * WAVE_FIELD_DATA::wdx(k);
  for (int k = 1; k <= j; ++k) yc += (k == j ? 0.5 : 1.0) * WAVE_FIELD_DATA::wdy(k);
  return to_world(WAVE_FIELD_DATA::wave_xorigin, WAVE_FIELD_DATA::wave_yorigin, WAVE_FIELD_DATA::wave_angle, xc, yc);
}

// The wave grid as the wave model's first run leaves it (origin, angle,
// column widths and row heights, depth 5 m in plane 1 of the forcing), taken
// over by PREPARE_WAVE_GRID: every coupling field allocated, the flow-grid
// fields at their start values. The flow grid must be in GRID_DATA already.
inline void set_wave_grid(float x0, float y0, float angle, const std::vector<float>& widths,
                          const std::vector<float>& heights) {
  namespace WM = WAVE_MODEL_DATA;
  WM::ni = static_cast<int>(widths.size());
  WM::nj = static_cast<int>(heights.size());
  WM::dxi.allocate(0, WM::ni + 1);
  WM::dyj.allocate(0, WM::nj + 1);
  for (int i = 1; i <= WM::ni; ++i) WM::dxi(i) = widths[static_cast<std::size_t>(i - 1)];
  for (int j = 1; j <= WM::nj; ++j) WM::dyj(j) = heights[static_cast<std::size_t>(j - 1)];
  WM::xorig = x0;
  WM::yorig = y0;
  WM::azimuth = angle;
  WM::wforce.allocate(WM::ni, WM::nj, 4);
  for (int i = 1; i <= WM::ni; ++i)
    for (int j = 1; j <= WM::nj; ++j) WM::wforce(i, j, 1) = 5.0f;
  PREPARE_WAVE_GRID();
}

// The records of a framed file (4-byte little-endian count, payload, count),
// and the file made again from records.
using Bytes = std::vector<unsigned char>;

inline std::uint32_t le32(const unsigned char* p) {
  return static_cast<std::uint32_t>(p[0]) | static_cast<std::uint32_t>(p[1]) << 8 |
         static_cast<std::uint32_t>(p[2]) << 16 | static_cast<std::uint32_t>(p[3]) << 24;
}

inline std::vector<Bytes> read_records(const std::string& name) {
  const std::string s = read_file(name);
  const Bytes b(s.begin(), s.end());
  std::vector<Bytes> records;
  std::size_t p = 0;
  while (p + 4 <= b.size()) {
    const std::uint32_t n = le32(&b[p]);
    if (p + 8 + n > b.size() || le32(&b[p + 4 + n]) != n) break;
    records.emplace_back(b.begin() + static_cast<long>(p + 4), b.begin() + static_cast<long>(p + 4 + n));
    p += 8 + n;
  }
  return records;
}

inline Bytes word_bytes(std::uint32_t w) {
  return {static_cast<unsigned char>(w), static_cast<unsigned char>(w >> 8), static_cast<unsigned char>(w >> 16),
          static_cast<unsigned char>(w >> 24)};
}

inline Bytes int_record(const std::vector<int>& values) {
  Bytes r;
  for (int v : values) {
    const Bytes w = word_bytes(static_cast<std::uint32_t>(v));
    r.insert(r.end(), w.begin(), w.end());
  }
  return r;
}

inline std::vector<int> record_ints(const Bytes& r) {
  std::vector<int> v;
  for (std::size_t p = 0; p + 4 <= r.size(); p += 4) v.push_back(static_cast<int>(le32(&r[p])));
  return v;
}

inline void write_records(const std::string& name, const std::vector<Bytes>& records) {
  std::string s;
  for (const auto& r : records) {
    const Bytes n = word_bytes(static_cast<std::uint32_t>(r.size()));
    s.append(n.begin(), n.end());
    s.append(r.begin(), r.end());
    s.append(n.begin(), n.end());
  }
  std::ofstream(name, std::ios::binary | std::ios::trunc) << s;
}

}  // namespace qel::test
