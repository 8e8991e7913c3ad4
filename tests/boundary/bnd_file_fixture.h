// Files of the boundary tests: ".bid" texts, XMDF cell strings and XMDF
// series groups written at test time, and the face of a Cartesian cell in a
// given direction.
#pragma once

#include <gtest/gtest.h>

#include <sstream>
#include <string>
#include <utility>
#include <vector>

#include "GRID_DATA.h"
#include "io/xmdf.h"

namespace qel::test {

inline constexpr int north = 1, east = 2, south = 3, west = 4;

// The face of cell c that points in direction dir.
inline int face_of(int c, int dir) {
  for (int k = 1; k <= GRID_DATA::ncface(c); ++k)
    if (GRID_DATA::idirface(k, c) == dir) return k;
  ADD_FAILURE() << "cell " << c << " has no face " << dir;
  return 0;
}

// A ".bid" text of the given strings (entries four to a line).
inline std::string bid_text(const std::vector<std::vector<int>>& strings) {
  std::string t = std::to_string(strings.size()) + "\n";
  for (const auto& s : strings) {
    t += std::to_string(s.size()) + "\n";
    for (size_t k = 0; k < s.size(); ++k) t += std::to_string(s[k]) + (k % 4 == 3 ? "\n" : " ");
    t += "\n";
  }
  return t;
}

// A telescoping grid file of ni x nj square cells of 100 m, numbered row by
// row from the south-west; the depth grows eastwards, 2 m + 0.25 m a column.
inline std::string tel_grid_text(int ni, int nj) {
  std::ostringstream s;
  s << "Boundary test grid\n0.0 0.0 0.0 " << ni * nj << "\n";
  for (int j = 1; j <= nj; ++j)
    for (int i = 1; i <= ni; ++i) {
      const int id = i + ni * (j - 1);
      const int n = j < nj ? id + ni : 0, e = i < ni ? id + 1 : 0, so = j > 1 ? id - ni : 0, w = i > 1 ? id - 1 : 0;
      s << id << ' ' << 100 * i - 50 << ".0 " << 100 * j - 50 << ".0 100.0 100.0 " << n << " 0 " << e << " 0 " << so
        << " 0 " << w << " 0 " << 2.0 + 0.25 * (i - 1) << "\n";
    }
  return s.str();
}

// An XMDF group: its "Cells" (a cell string, when given), "Times" (when
// given) and float properties, "Sub/Name" in a subgroup.
struct XmdfGroupFixture {
  std::string group = "Series";
  std::vector<int> cells;
  std::vector<float> times;
  std::vector<std::pair<std::string, std::vector<float>>> properties;
};

// Writes the groups into a new file (replacing it).
inline void write_xmdf_groups(const std::string& file, const std::vector<XmdfGroupFixture>& groups) {
  hid_t fid = -1;
  ASSERT_GE(xmdf::create_file(file, true, fid), 0);
  for (const auto& g : groups) {
    hid_t gid = -1;
    ASSERT_GE(xmdf::create_group(fid, g.group, gid), 0);
    if (!g.cells.empty()) {
      ASSERT_GE(xmdf::write_property_int(gid, "Cells", static_cast<int>(g.cells.size()), g.cells.data()), 0);
    }
    if (!g.times.empty()) {
      ASSERT_GE(xmdf::write_property_float(gid, "Times", static_cast<int>(g.times.size()), g.times.data()), 0);
    }
    for (const auto& [name, values] : g.properties) {
      const size_t slash = name.find('/');
      hid_t target = gid, sub = -1;
      if (slash != std::string::npos) {
        if (xmdf::open_group(gid, name.substr(0, slash), sub) < 0) {
          ASSERT_GE(xmdf::create_group(gid, name.substr(0, slash), sub), 0);
        }
        target = sub;
      }
      const std::string leaf = slash == std::string::npos ? name : name.substr(slash + 1);
      ASSERT_GE(xmdf::write_property_float(target, leaf, static_cast<int>(values.size()), values.data()), 0);
      if (sub >= 0) xmdf::close_group(sub);
    }
    xmdf::close_group(gid);
  }
  xmdf::close_file(fid);
}

}  // namespace qel::test
