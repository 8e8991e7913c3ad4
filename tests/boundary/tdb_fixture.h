// Synthetic tidal databases written by the tests: LeProvost/FES grid files
// (one per constituent) and ADCIRC-format databases (a triangle grid and its
// constituent file), from functions of the grid point.
#pragma once

#include <array>
#include <cmath>
#include <cstdio>
#include <functional>
#include <string>
#include <utility>
#include <vector>

namespace qel::test {

// A number written with enough digits to read back as the same float.
inline std::string num(double v) {
  char b[40];
  std::snprintf(b, sizeof b, "%.9g", v);
  return b;
}

// One LeProvost/FES grid file: amplitude (cm) and phase (deg) at grid point
// (i, j), lon0 + dlon (i - 1), lat0 + dlat (j - 1). Rows are written in
// blocks of 30 columns, each record over four lines with one extra value
// after the 30th (which the reader must pass over). fes2004 writes the header
// longitudes 360 further east, as those files hold them, and two lines after
// each row. Columns beyond the last full block of 30 are not written.
struct TideGridFile {
  float lon0 = 0.0f, lat0 = 0.0f, dlon = 1.0f, dlat = 1.0f;
  int nlon = 30, nlat = 2;
  float undef_amp = 999.0f, undef_pha = 999.0f;
  bool fes2004 = false;
  std::function<std::pair<float, float>(int i, int j)> value = [](int, int) { return std::make_pair(10.0f, 0.0f); };
};

inline std::string tide_grid_text(const TideGridFile& g) {
  const double shift = g.fes2004 ? 360.0 : 0.0;
  std::string t = num(g.lon0 + shift) + " " + num(g.lon0 + shift + g.dlon * (g.nlon - 1)) + "\n" + num(g.lat0) +
                  " " + num(g.lat0 + g.dlat * (g.nlat - 1)) + "\n" + num(g.dlon) + " " + num(g.dlat) + "\n" +
                  std::to_string(g.nlon) + " " + std::to_string(g.nlat) + "\n" + num(g.undef_amp) + " " +
                  num(g.undef_pha) + "\n";
  auto record = [&](int i0, int j, bool phase) {
    for (int i = i0; i < i0 + 30; ++i) {
      const auto v = g.value(i, j);
      t += num(phase ? v.second : v.first);
      const int n = i - i0 + 1;
      t += n == 30 ? " 0.0\n" : (n % 8 == 0 ? "\n" : " ");
    }
  };
  for (int j = 1; j <= g.nlat; ++j) {
    for (int b = 0; b < g.nlon / 30; ++b) {
      record(b * 30 + 1, j, false);
      record(b * 30 + 1, j, true);
    }
    if (g.fes2004) t += "skipped line one\nskipped line two\n";
  }
  return t;
}

// An ADCIRC-format database: nodes (x, y), triangles, and per node and
// constituent the (amplitude, phase) of level, u and v.
struct AdcircDatabase {
  std::vector<std::pair<float, float>> nodes;
  std::vector<std::array<int, 3>> elements;
  std::vector<std::string> names;     // constituent names
  std::vector<double> speeds;         // deg/h
  // (node, constituent, component 0 level / 1 u / 2 v) -> amplitude, phase
  std::function<std::pair<float, float>(int node, int c, int comp)> value = [](int, int, int) {
    return std::make_pair(1.0f, 0.0f);
  };
  std::vector<int> entries;  // node numbers of the entries of the constituent file (all nodes when empty)
};

// Nodes on a 3 x 3 lattice of 1 degree from (-76, 35), numbered row by row,
// eight triangles; the constituents named, M2 and K1 at their table speeds,
// others at 30 deg/h.
inline AdcircDatabase adcirc_lattice(const std::vector<std::string>& names) {
  AdcircDatabase d;
  for (int j = 0; j < 3; ++j)
    for (int i = 0; i < 3; ++i) d.nodes.push_back({-76.0f + i, 35.0f + j});
  for (int j = 0; j < 2; ++j)
    for (int i = 0; i < 2; ++i) {
      const int a = 1 + i + 3 * j;
      d.elements.push_back({a, a + 1, a + 4});
      d.elements.push_back({a, a + 4, a + 3});
    }
  d.names = names;
  for (const auto& n : names) d.speeds.push_back(n == "M2" ? 28.9841042 : n == "K1" ? 15.0410686 : 30.0);
  return d;
}

inline std::string adcirc_grid_text(const AdcircDatabase& d) {
  std::string t = "database grid\n" + std::to_string(d.elements.size()) + " " + std::to_string(d.nodes.size()) + "\n";
  for (size_t n = 0; n < d.nodes.size(); ++n)
    t += std::to_string(n + 1) + " " + num(d.nodes[n].first) + " " + num(d.nodes[n].second) + " 10.0\n";
  for (size_t e = 0; e < d.elements.size(); ++e)
    t += std::to_string(e + 1) + " 3 " + std::to_string(d.elements[e][0]) + " " + std::to_string(d.elements[e][1]) +
         " " + std::to_string(d.elements[e][2]) + "\n";
  return t;
}

inline std::string adcirc_tdb_text(const AdcircDatabase& d) {
  std::string t = std::to_string(d.names.size()) + "\n";
  // Frequency in rad/s: the speed in deg/h over 180/pi * 3600.
  for (size_t c = 0; c < d.names.size(); ++c)
    t += num(d.speeds[c] / (180.0 / M_PI * 3600.0)) + " 1.0 0.0 " + d.names[c] + "\n";
  std::vector<int> entries = d.entries;
  if (entries.empty())
    for (size_t n = 0; n < d.nodes.size(); ++n) entries.push_back(static_cast<int>(n) + 1);
  t += std::to_string(entries.size()) + "\n";
  for (int node : entries) {
    for (int comp = 0; comp < 3; ++comp) {
      if (comp == 0) t += std::to_string(node);
      for (size_t c = 0; c < d.names.size(); ++c) {
        const auto v = d.value(node, static_cast<int>(c) + 1, comp);
        t += (comp == 0 || c > 0 ? " " : "") + num(v.first) + " " + num(v.second);
      }
      t += "\n";
    }
  }
  return t;
}

}  // namespace qel::test
