// The meshes of the boundary-kind and subsystem tables: 11 x 4 nodes 100 m
// apart, 2 m deep, from (x0, y0). The quad mesh holds 10 x 3 squares numbered
// row by row from the south-west; the triangle mesh splits every square along
// its south-west/north-east diagonal (the south-east triangle first, the
// north-west one, which holds the west face, second); the mixed mesh keeps
// the squares of the even columns (the first column is 0) and splits the
// others alike. Each mesh knows its elements' areas and centroids and the
// elements along its west side; the node string "NS 1 12 23 -34" (string 1)
// runs along that side when asked for. The nodes may be moved off the
// lattice (NodeMove): the elements keep their numbers and corners, and the
// areas and centroids follow the moved nodes. Not part of the model.
#pragma once

#include <functional>
#include <sstream>
#include <string>
#include <vector>

#include "bnd_file_fixture.h"
#include "support/grid_fixtures.h"
#include "support/run_helpers.h"

namespace qel::test {

enum class MeshShape { quad, tri, mixed };

struct KindsMesh {
  std::string name;
  MeshShape shape = MeshShape::quad;
  bool node_string = false;
  std::string text;                  // the 2dm file
  std::vector<int> west;             // the elements on the west side, south to north
  std::vector<double> area, cx, cy;  // per element, from 1 at index 0

  int elements() const { return static_cast<int>(area.size()); }
  // The boundary line of the west side: the cell string of run.bid or the node string of the mesh.
  std::string string_card() const { return node_string ? "NODESTRING mesh.2dm 1" : "CELLSTRING run.bid 1"; }
};

// How far node (i, j) of the lattice (i = 0 .. 10 east, j = 0 .. 3 north) is
// moved east and north, in m.
using NodeMove = std::function<std::pair<double, double>(int i, int j)>;

// The rows of nodes at y = 100 and 300 m moved `east` m: the squares lean
// east and west in turn. Moved 90 m, the triangles of the south and north
// rows of the split have angles of 20, 28 and 132 degrees (those of the
// middle row 48, 48 and 84); moved 50 m, 30, 34 and 117 degrees.
inline NodeMove odd_rows_moved(double east) {
  return [east](int, int j) { return std::make_pair(j % 2 == 1 ? east : 0.0, 0.0); };
}

// Every node moved by up to `reach` m east and north, by a fixed pattern.
inline NodeMove jittered(double reach) {
  return [reach](int i, int j) {
    auto unit = [](unsigned n) {  // a fixed sequence in [-1, 1]
      n = n * 2654435761u + 12345u;
      n ^= n >> 13;
      n *= 1274126177u;
      n ^= n >> 16;
      return static_cast<double>(n % 20001u) / 10000.0 - 1.0;
    };
    const unsigned k = static_cast<unsigned>(i + 11 * j);
    return std::make_pair(reach * unit(2 * k), reach * unit(2 * k + 1));
  };
}

inline KindsMesh kinds_mesh(MeshShape shape, bool node_string = false, double x0 = 0.0, double y0 = 0.0,
                            const NodeMove& move = nullptr) {
  constexpr int nx = 10, ny = 3;
  constexpr double h = 100.0;
  // The position of lattice node (i, j) before the mesh's origin is added.
  auto at = [&](int i, int j) {
    const auto d = move ? move(i, j) : std::make_pair(0.0, 0.0);
    return std::make_pair(h * i + d.first, h * j + d.second);
  };
  KindsMesh m;
  m.shape = shape;
  m.node_string = node_string;
  m.name = std::string(shape == MeshShape::quad  ? "quad"
                       : shape == MeshShape::tri ? "triangle"
                                                 : "mixed") +
           (node_string ? " mesh, node string" : " mesh");
  auto node = [](int i, int j) { return 1 + i + j * (nx + 1); };
  std::ostringstream s;
  s.precision(12);
  s << "MESH2D\n";
  auto element = [&](const std::vector<std::pair<int, int>>& corners) {
    const int e = m.elements() + 1;
    s << (corners.size() == 4 ? "E4Q " : "E3T ") << e;
    double a = 0.0, sx = 0.0, sy = 0.0;
    for (size_t k = 0; k < corners.size(); ++k) {
      s << ' ' << node(corners[k].first, corners[k].second);
      const auto p = at(corners[k].first, corners[k].second);
      const auto& c = corners[(k + 1) % corners.size()];
      const auto q = at(c.first, c.second);
      const double cross = p.first * q.second - q.first * p.second;
      a += cross;
      sx += (p.first + q.first) * cross;
      sy += (p.second + q.second) * cross;
    }
    s << " 1\n";
    m.area.push_back(a / 2.0);
    m.cx.push_back(x0 + sx / (3.0 * a));
    m.cy.push_back(y0 + sy / (3.0 * a));
    return e;
  };
  for (int j = 0; j < ny; ++j)
    for (int i = 0; i < nx; ++i) {
      const bool square = shape == MeshShape::quad || (shape == MeshShape::mixed && i % 2 == 0);
      int west_element = 0;
      if (square) {
        west_element = element({{i, j}, {i + 1, j}, {i + 1, j + 1}, {i, j + 1}});
      } else {
        element({{i, j}, {i + 1, j}, {i + 1, j + 1}});
        west_element = element({{i, j}, {i + 1, j + 1}, {i, j + 1}});
      }
      if (i == 0) m.west.push_back(west_element);
    }
  for (int j = 0; j <= ny; ++j)
    for (int i = 0; i <= nx; ++i) {
      const auto p = at(i, j);
      s << "ND " << node(i, j) << ' ' << x0 + p.first << ' ' << y0 + p.second << " 2\n";
    }
  if (node_string) s << "NS 1 12 23 -34\n";
  m.text = s.str();
  return m;
}

// The three meshes by cell string, and the quad mesh by node string.
inline std::vector<KindsMesh> kinds_meshes(double x0 = 0.0, double y0 = 0.0) {
  return {kinds_mesh(MeshShape::quad, false, x0, y0), kinds_mesh(MeshShape::tri, false, x0, y0),
          kinds_mesh(MeshShape::mixed, false, x0, y0), kinds_mesh(MeshShape::quad, true, x0, y0)};
}

// Writes dir/mesh.2dm, dir/run.bid (the west elements as string 1) and
// dir/run.qelcards: the common cards of the tables, then `cards`.
inline void write_kinds_case(const TempDir& dir, const KindsMesh& m, const std::string& cards) {
  dir.write("mesh.2dm", m.text);
  dir.write("run.bid", bid_text({m.west}));
  dir.write("run.qelcards",
            "QEL_VERSION 1.0\nGRID_FILE mesh.2dm\nHYDRO_TIMESTEP 300 sec\nDURATION_RAMP 0.25 hrs\n"
            "MANNINGS_N_CONSTANT 0.025\n" +
                cards + "END_PARAMETERS\n");
}

// The same on the telescoping 10 x 3 grid of the quad mesh's cells, 2 m
// deep: run.tel, run.bid (its west column as string 1) and run.qelcards.
inline void write_grid_case(const TempDir& dir, const std::string& cards) {
  dir.write("run.tel", tel_grid_text(10, 3, [](int) { return 2.0; }));
  dir.write("run.bid", bid_text({{1, 11, 21}}));
  dir.write("run.qelcards",
            "QEL_VERSION 1.0\nHYDRO_TIMESTEP 300 sec\nDURATION_RAMP 0.25 hrs\n"
            "MANNINGS_N_CONSTANT 0.025\n" +
                cards + "END_PARAMETERS\n");
}

// Observation cards writing the level of every element of `m` every
// `seconds` to dir/run_eta.txt.
inline std::string every_element_observed(const KindsMesh& m, int seconds) {
  std::string cards = "TIME_SERIES_INCREMENT " + std::to_string(seconds) + "\nTIME_SERIES_OBS_CELLS_BEGIN\n";
  for (int e = 1; e <= m.elements(); ++e) cards += std::to_string(e) + "\n";
  return cards + "ELEV_OBS_CELLS_END\n";
}

// The levels the observation cards wrote: their times in hours and, per
// record, the level of each element (from 1 at index 0).
struct WrittenLevels {
  std::vector<double> times;
  std::vector<std::vector<float>> values;
  float at(size_t record, int element) const { return values[record][static_cast<size_t>(element - 1)]; }
};

inline WrittenLevels written_levels(const std::string& file) {
  WrittenLevels w;
  for (const std::string& line : lines_of(read_file(file))) {
    if (line.empty() || line[0] == '%') continue;
    std::istringstream s(line);
    double t = 0.0;
    s >> t;
    std::vector<float> row;
    for (float v; s >> v;) row.push_back(v);
    w.times.push_back(t);
    w.values.push_back(row);
  }
  return w;
}

}  // namespace qel::test
