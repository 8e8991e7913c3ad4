// Test helper: a jittered 2dm mesh of quads and triangles over a rectangle,
// its columns graded from coarse in the west to fine in the east. Not part
// of the model.
#pragma once

#include <cmath>
#include <functional>
#include <sstream>
#include <string>
#include <vector>

namespace qel::test {

// nx x ny columns over length x width m; the width of column i falls
// linearly from 4 to 1 (relative) from west to east; every inner node moved
// by up to a quarter of the local spacing in x and y (a fixed pseudo-random
// pattern of `seed`). Columns whose east edge lies within `quads` of the
// length are squares (or, with `quads_by_count`, the first `quads` of the
// columns), the others squares cut in two triangles, a share `flipped` of
// them along the other diagonal. The nodes take depth(x) at their column
// line's unjittered x.
// The areas are those of the nodes as the program holds them, in single
// precision: from the file's digits a 12 km mesh moves a node by up to a
// millimetre, its element's area by up to 1e-5, and a count of what the
// cells hold over areas of other digits closes no better than that.
struct JitteredMesh {
  std::string text;           // the 2dm file
  std::vector<int> west;      // the elements on the west side, south to north
  std::vector<int> north;     // the elements on the north side, west to east
  std::vector<double> lines;  // the column lines' unjittered x, west to east
  std::vector<double> area;   // of every element, m^2 (nodes in single precision)
  int elements() const { return static_cast<int>(area.size()); }
};

inline JitteredMesh jittered_mesh(int nx, int ny, double length, double width, double quads, double flipped,
                                  unsigned seed, const std::function<double(double)>& depth,
                                  bool quads_by_count = false) {
  std::vector<double> xs(static_cast<size_t>(nx) + 1, 0.0), weight(static_cast<size_t>(nx));
  double total = 0.0;
  for (int i = 0; i < nx; ++i) total += weight[i] = 4.0 - 3.0 * (i + 0.5) / nx;
  for (int i = 0; i < nx; ++i) xs[i + 1] = xs[i] + length * weight[i] / total;
  unsigned state = seed * 2654435761u + 12345u;
  const auto noise = [&] {  // -1..1
    state = state * 1664525u + 1013904223u;
    return ((state >> 8) & 0xFFFFFFu) / double(0x800000) - 1.0;
  };
  const auto node = [&](int i, int j) { return 1 + i + j * (nx + 1); };
  std::vector<double> x(static_cast<size_t>((nx + 1) * (ny + 1))), y(x.size());
  const double dy = width / ny;
  for (int j = 0; j <= ny; ++j)
    for (int i = 0; i <= nx; ++i) {
      const double hx = i < nx ? xs[i + 1] - xs[i] : xs[i] - xs[i - 1];
      x[node(i, j) - 1] = xs[i] + (i > 0 && i < nx ? 0.25 * hx * noise() : 0.0);
      y[node(i, j) - 1] = dy * j + (j > 0 && j < ny ? 0.25 * dy * noise() : 0.0);
    }
  // Twice the signed area of the polygon of nodes `n`, at the nodes in
  // single precision.
  const auto held = [](double v) { return double(static_cast<float>(v)); };
  const auto twice_area = [&](std::initializer_list<int> n) {
    const std::vector<int> c(n);
    double a = 0.0;
    for (size_t k = 0; k < c.size(); ++k) {
      const size_t l = (k + 1) % c.size();
      a += held(x[c[k] - 1]) * held(y[c[l] - 1]) - held(x[c[l] - 1]) * held(y[c[k] - 1]);
    }
    return a;
  };
  JitteredMesh m;
  std::ostringstream mesh;
  mesh << "MESH2D\n";
  int e = 0;
  for (int j = 0; j < ny; ++j)
    for (int i = 0; i < nx; ++i) {
      const int sw = node(i, j), se = node(i + 1, j), ne = node(i + 1, j + 1), nw = node(i, j + 1);
      int west_element = 0, north_element = 0;
      if (quads_by_count ? i < quads * nx : xs[i + 1] <= quads * length + 1e-6) {
        mesh << "E4Q " << ++e << ' ' << sw << ' ' << se << ' ' << ne << ' ' << nw << " 1\n";
        m.area.push_back(0.5 * twice_area({sw, se, ne, nw}));
        west_element = north_element = e;
      } else if (noise() > 1.0 - 2.0 * flipped) {
        mesh << "E3T " << ++e << ' ' << sw << ' ' << se << ' ' << nw << " 1\n";
        m.area.push_back(0.5 * twice_area({sw, se, nw}));
        west_element = e;
        mesh << "E3T " << ++e << ' ' << se << ' ' << ne << ' ' << nw << " 1\n";
        m.area.push_back(0.5 * twice_area({se, ne, nw}));
        north_element = e;
      } else {
        mesh << "E3T " << ++e << ' ' << sw << ' ' << se << ' ' << ne << " 1\n";
        m.area.push_back(0.5 * twice_area({sw, se, ne}));
        mesh << "E3T " << ++e << ' ' << sw << ' ' << ne << ' ' << nw << " 1\n";
        m.area.push_back(0.5 * twice_area({sw, ne, nw}));
        west_element = north_element = e;
      }
      if (i == 0) m.west.push_back(west_element);
      if (j == ny - 1) m.north.push_back(north_element);
    }
  m.lines = xs;
  mesh.precision(10);
  for (int j = 0; j <= ny; ++j)
    for (int i = 0; i <= nx; ++i)
      mesh << "ND " << node(i, j) << ' ' << x[node(i, j) - 1] << ' ' << y[node(i, j) - 1] << ' ' << depth(xs[i])
           << "\n";
  m.text = mesh.str();
  return m;
}

}  // namespace qel::test
