// storm_bay.h - a bay under a storm for the program tests: a bay 3 km x 800
// m open to the sea on the west, with a shelf, a meandering channel, flats
// that dry at low water and irregular shores, its meshes, and an hourly
// wind-and-pressure field veering over it with a low passing.
#pragma once

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <initializer_list>
#include <sstream>
#include <string>
#include <vector>

namespace qel::test {

// The centre of the bay's meandering channel at x.
inline double bay_channel(double x) {
  const double pi = 3.14159265358979323846;
  return 400.0 + 120.0 * std::sin(2.0 * pi * (x - 900.0) / 1700.0);
}

// The bed below the datum at (x, y): a shelf from 9 to 3 m over the first
// 900 m; a channel 220 m wide from 3 to 1.2 m; flats from 0.6 m deep at its
// edge (0.1 m by 2.8 km) to 0.7 m above the datum at irregular north and
// south shores; land 1.6 m above the datum beyond them and east of 2.8 km.
inline double bay_depth(double x, double y) {
  if (x < 900.0) return 9.0 - 6.0 * x / 900.0;
  const double off = std::fabs(y - bay_channel(x));
  if (off < 110.0) return 3.0 - 1.8 * (x - 900.0) / 2100.0;
  if (x > 2800.0) return -1.6;
  const bool north = y > bay_channel(x);
  double shore;
  if ((north && x < 800.0) || (!north && x < 1000.0)) {
    shore = north ? 1e9 : -1e9;
  } else if (north) {
    shore = 710.0 - 60.0 * std::sin(x / 210.0) - 45.0 * std::sin(x / 83.0 + 1.0) - 90.0 * (x - 800.0) / 2200.0;
  } else {
    shore = 70.0 + 55.0 * std::sin(x / 270.0 + 0.5) + 40.0 * std::sin(x / 120.0) + 0.03 * (x - 1000.0);
  }
  const double width = std::fabs(shore - bay_channel(x)) - 110.0;
  if ((north ? y > shore : y < shore) || width <= 1e-6) return -1.6;
  const double edge = x < 2200.0 ? 0.6 : 0.6 - 0.5 * (x - 2200.0) / 600.0;
  double h = edge + (-0.7 - edge) * (off - 110.0) / width;
  if (x < 1000.0) {  // blended into the shelf's 3 m over 100 m
    const double w = (x - 900.0) / 100.0;
    h = (1.0 - w) * 3.0 + w * h;
  }
  return h;
}

// Hourly wind and pressure on 9 x 6 nodes every 500 x 400 m from (-500,
// 1300) for `hours` hours: at hour k from 270 - 30k degrees, `speed` min(1,
// k/2 + 0.2) (0.6 + 0.4 sin^2(k/5)) m/s, and a low of `low` Pa crossing
// along y = 400 m eastward at 300 m an hour from x = `low_from`, with a
// cyclonic wind of `cyclone` speed exp(-r^2/8e6) min(1, r/1500) about it.
// By default the storm field: 15 hours of 25 m/s, a low of 15 hPa from x =
// 0, no cyclonic wind.
inline std::string bay_storm_field(int hours = 15, double speed = 25.0, double low = 1500.0, double low_from = 0.0,
                                   double cyclone = 0.0) {
  const double pi = 3.14159265358979323846;
  std::ostringstream text;
  char line[96];
  for (int k = 0; k < hours; ++k)
    for (int i = 0; i < 6; ++i)
      for (int j = 0; j < 9; ++j) {
        const double x = -500.0 + 500.0 * j, y = 1300.0 - 400.0 * i;
        const double a = (270.0 - 30.0 * k) * pi / 180.0;
        const double s = speed * std::min(1.0, k / 2.0 + 0.2) * (0.6 + 0.4 * std::pow(std::sin(k / 5.0), 2));
        const double dx = x - (low_from + 300.0 * k), dy = y - 400.0, r2 = dx * dx + dy * dy, r = std::sqrt(r2);
        double u = -s * std::sin(a), v = -s * std::cos(a);
        if (cyclone != 0.0 && r > 0.0) {
          const double w = cyclone * speed * std::exp(-r2 / 8e6) * std::min(1.0, r / 1500.0);
          u -= w * dy / r;
          v += w * dx / r;
        }
        std::snprintf(line, sizeof line, "%.4f %.4f %.2f\n", u, v, 101300.0 - low * std::exp(-r2 / 4e6));
        text << line;
      }
  return text.str();
}

// Its cards, for field.txt.
inline const char* bay_storm_cards =
    "WIND_PRESSURE_SINGLE_FILE field.txt\nWIND_PRESSURE_GRID_PARAM 6 9 1300 -500 400 500\n"
    "WIND_PRESSURE_TIME_INCREMENT 1 hrs\n";

// The bay as a 2dm mesh of 30 x 8 squares of 100 m.
struct Bay {
  std::string mesh;
  std::vector<int> west, east;  // the elements of the sea's and the river's strings
  std::vector<float> bed;       // of every element, as the program takes it: the mean of its nodes'
  std::vector<double> area;     // of every element, m^2 (unjittered)
};

// How the squares of the bay are cut: in bands of five columns of quads and
// five of squares cut south-west to north-east from the west (`mixed`); all
// cut south-west to north-east (`sw_ne`); cut alternately (`alternate`), the
// squares whose column and row, counted from 0 at the south-west corner, sum
// to an odd number north-west to south-east, the others south-west to
// north-east; not cut (`quads`); cut south-west to north-east with every
// inner node moved by up to a quarter of the side in x and y, a fixed
// pseudo-random pattern, its depth that of where it lies (`jittered`).
enum class Cut { mixed, sw_ne, alternate, quads, jittered };

// The bay on squares cut as `cut` says, its nodes `datum` m lower. The sea's
// string: the elements with a side on the west edge; the river's: those with
// a side on the east edge whose centroid lies within 110 m of the channel.
inline Bay bay_mesh(Cut cut, double datum = 0.0) {
  constexpr int nx = 30, ny = 8;
  constexpr double size = 100.0;
  Bay b;
  const auto node = [&](int i, int j) { return 1 + i + j * (nx + 1); };
  std::vector<double> x((nx + 1) * (ny + 1)), y(x.size());
  unsigned state = 7u * 2654435761u + 12345u;
  const auto noise = [&] {  // -1..1
    state = state * 1664525u + 1013904223u;
    return ((state >> 8) & 0xFFFFFFu) / double(0x800000) - 1.0;
  };
  for (int j = 0; j <= ny; ++j)
    for (int i = 0; i <= nx; ++i) {
      const bool jitter = cut == Cut::jittered;
      x[node(i, j) - 1] = size * i + (jitter && i > 0 && i < nx ? 0.25 * size * noise() : 0.0);
      y[node(i, j) - 1] = size * j + (jitter && j > 0 && j < ny ? 0.25 * size * noise() : 0.0);
    }
  std::vector<float> z(x.size());
  std::ostringstream nodes;
  char line[128];
  for (int j = 0; j <= ny; ++j)
    for (int i = 0; i <= nx; ++i) {
      const int n = node(i, j);
      std::snprintf(line, sizeof line, "%.4f", bay_depth(x[n - 1], y[n - 1]) - datum);
      z[n - 1] = -std::strtof(line, nullptr);
      if (cut == Cut::jittered) {
        char at[64];
        std::snprintf(at, sizeof at, "%.4f %.4f", x[n - 1], y[n - 1]);
        nodes << "ND " << n << ' ' << at << ' ' << line << '\n';
      } else {
        nodes << "ND " << n << ' ' << size * i << ".0 " << size * j << ".0 " << line << '\n';
      }
    }
  std::ostringstream mesh;
  mesh << "MESH2D\n";
  int e = 0;
  auto element = [&](std::initializer_list<int> corners) {
    mesh << (corners.size() == 4 ? "E4Q " : "E3T ") << ++e;
    float sum = 0.0f;
    int on_west = 0, on_east = 0;
    double cy = 0.0;
    for (int c : corners) {
      mesh << ' ' << c;
      sum += z[c - 1];
      on_west += x[c - 1] == 0.0;
      on_east += x[c - 1] == size * nx;
      cy += y[c - 1] / static_cast<double>(corners.size());
    }
    mesh << " 1\n";
    b.bed.push_back(sum / static_cast<float>(corners.size()));
    b.area.push_back(corners.size() == 4 ? size * size : 0.5 * size * size);
    if (on_west >= 2) b.west.push_back(e);
    if (on_east >= 2 && std::fabs(cy - bay_channel(size * nx)) < 110.0) b.east.push_back(e);
  };
  for (int j = 0; j < ny; ++j)
    for (int i = 0; i < nx; ++i) {
      const int a = node(i, j), r = node(i + 1, j), c = node(i + 1, j + 1), d = node(i, j + 1);
      if (cut == Cut::quads || (cut == Cut::mixed && (i / 5) % 2 == 0)) {
        element({a, r, c, d});
      } else if (cut == Cut::alternate && (i + j) % 2 == 1) {
        element({a, r, d});
        element({r, c, d});
      } else {
        element({a, r, c});
        element({a, c, d});
      }
    }
  b.mesh = mesh.str() + nodes.str();
  return b;
}

// A ".bid" text of cell strings: their count, then each string's length
// and its cells on one line.
inline std::string cell_strings_file(const std::vector<std::vector<int>>& strings) {
  std::ostringstream text;
  text << strings.size() << '\n';
  for (const auto& s : strings) {
    text << s.size() << '\n';
    for (size_t k = 0; k < s.size(); ++k) text << (k ? " " : "") << s[k];
    text << '\n';
  }
  return text.str();
}

}  // namespace qel::test
