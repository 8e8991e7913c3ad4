// Builders from meshes, polygons of cell centres and triangle meshes: the
// passes of the polygon-mesh builder with its status file and progress lines,
// the early extrapolation of the grid-to-points builder, and the triangle
// builders' shared-edge rule.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <sstream>
#include <string>
#include <vector>

#include "GRID_DATA.h"
#include "RUN_DATA.h"
#include "grid/interp_cart.h"
#include "grid/interp_mesh.h"
#include "base/platform.h"
#include "base/text_format.h"
#include "support/grid_fixtures.h"
#include "support/mesh_fixtures.h"
#include "support/run_helpers.h"

namespace G = GRID_DATA;
using qel::Array1;
using qel::Array2;
using qel::Array3;

namespace {

Array1<float> arr(const std::vector<float>& v) {
  Array1<float> a(static_cast<int>(v.size()));
  for (int k = 1; k <= a.size(); ++k) a(k) = v[static_cast<std::size_t>(k - 1)];
  return a;
}

float taper(double d, double D) { return static_cast<float>(0.5 + 0.5 * std::cos(M_PI * std::min(d, D) / D)); }

// A mesh of 2 x 2 square cells of 10 m, filled by hand: cells 1 (5,5),
// 2 (15,5), 3 (5,15), 4 (15,15); faces counter-clockwise from the bottom edge;
// ghosts 5..12 behind the boundary edges; 3 x 3 mesh nodes, node 5 at the
// centre (10, 10) with cells 1, 2, 4, 3 around it.
struct QuadMesh {
  int ncells = 4, ncellsd = 12, nnodes = 9, nncellmax = 4;
  Array1<float> x{12}, y{12};
  Array1<int> ncface{12}, nncell{9};
  Array2<int> cell2cell{4, 12}, node2cell{4, 9};
  explicit QuadMesh(bool connected) {
    const float cx[4] = {5, 15, 5, 15}, cy[4] = {5, 5, 15, 15};
    for (int c = 1; c <= 4; ++c) {
      x(c) = cx[c - 1];
      y(c) = cy[c - 1];
      ncface(c) = 4;
    }
    for (int c = 5; c <= 12; ++c) {
      x(c) = 1000.0f;
      y(c) = 1000.0f;
      ncface(c) = 1;
    }
    const int nb[4][4] = {{5, 2, 3, 6}, {7, 8, 4, 1}, {1, 4, 9, 10}, {2, 11, 12, 3}};
    for (int c = 1; c <= 4; ++c)
      for (int k = 1; k <= 4; ++k) cell2cell(k, c) = connected ? nb[c - 1][k - 1] : 4 + 2 * c - (k % 2);
    const std::vector<std::vector<int>> around = {{1}, {1, 2}, {2}, {1, 3}, {1, 2, 4, 3}, {2, 4}, {3}, {3, 4}, {4}};
    for (int q = 1; q <= 9; ++q) {
      nncell(q) = static_cast<int>(around[static_cast<std::size_t>(q - 1)].size());
      for (int e = 1; e <= nncell(q); ++e) node2cell(e, q) = around[static_cast<std::size_t>(q - 1)][static_cast<std::size_t>(e - 1)];
    }
  }
};

struct PolyResult {
  Array3<int> ind;
  Array3<float> w;
  std::string console, file;
};

PolyResult poly2cart(const QuadMesh& m, const std::vector<float>& xc, const std::vector<float>& yc, float x0,
                     float y0, float theta) {
  qel::test::TempDir dir;
  RUN_DATA::flow_path = dir.dir();
  G::areamin = 100.0f;  // coincidence tolerance 0.1 * 10 = 1 m
  const int ni = static_cast<int>(xc.size()), nj = static_cast<int>(yc.size());
  PolyResult r;
  r.ind.allocate(0, m.nncellmax, 1, ni, 1, nj);
  r.w.allocate(m.nncellmax, ni, nj);
  {
    qel::ConsoleCapture console;
    POLY2CART_COEF(m.ncells, m.ncellsd, 4, m.x, m.y, m.ncface, m.cell2cell, m.nnodes, m.nncellmax, m.nncell,
                   m.node2cell, ni, nj, x0, y0, theta, arr(xc), arr(yc), 40.0f, r.ind, r.w);
    r.console = console.text();
  }
  r.file = qel::test::read_file(dir.file("Poly2cart.xyz"));
  RUN_DATA::flow_path.clear();
  return r;
}

}  // namespace

TEST(InterpMesh, PolygonMeshToCartesianPasses) {
  const QuadMesh mesh(true);
  // Nodes along y = 5 and one at (12, 8).
  const PolyResult r = poly2cart(mesh, {5.5f, 6.0f, 12.0f, 30.0f, 100.0f}, {5.0f, 8.0f}, 0.0f, 0.0f, 0.0f);
  struct Case {
    int i, j, n;
    std::vector<int> cells;
    std::vector<float> w;
  };
  const std::vector<Case> table = {
      {1, 1, 1, {1}, {1.0f}},                          // 0.5 m from the centre of cell 1
      {2, 1, 3, {1, 2, 3}, {0.9f, 0.1f, 0.0f}},        // 1 m exactly is not coincident: a triangle
      {3, 1, 3, {1, 2, 3}, {0.3f, 0.7f, 0.0f}},
      {3, 2, 3, {1, 2, 3}, {0.0f, 0.7f, 0.3f}},        // in a triangle, though also in node 5's polygon
      {4, 1, 1, {2}, {taper(15.0, 40.0)}},             // outside: nearest cell, n = 1 with the taper
      {5, 1, 1, {2}, {0.0f}},                          // beyond D: weight 0
  };
  for (const Case& c : table) {
    SCOPED_TRACE("node " + std::to_string(c.i) + "," + std::to_string(c.j));
    ASSERT_EQ(r.ind(0, c.i, c.j), c.n);
    for (int k = 1; k <= 4; ++k) {
      const std::size_t p = static_cast<std::size_t>(k - 1);
      EXPECT_EQ(r.ind(k, c.i, c.j), p < c.cells.size() ? c.cells[p] : 0);
      EXPECT_NEAR(r.w(k, c.i, c.j), p < c.w.size() ? c.w[p] : 0.0f, 1e-5f);
    }
  }
  // Applied: an extrapolated node takes its nearest cell's full value inside D
  // and the fill value beyond it.
  Array1<float> phi(12);
  Array1<int> mask(12);
  for (int c = 1; c <= 12; ++c) {
    phi(c) = 10.0f * c;
    mask(c) = 1;
  }
  Array2<float> out(5, 2);
  out.fill(0.0f);
  INTERP_SCAL_TEL2CART(12, phi, mask, 5, 2, r.ind, r.w, out, -999.0f, 1);
  EXPECT_FLOAT_EQ(out(4, 1), 20.0f);
  EXPECT_EQ(out(5, 1), -999.0f);
  // Header, no intermediate line (10 nodes), last line with the totals.
  const std::string last = qel::text::fmt_f(100.0, 7, 2) + qel::text::fmt_i(1, 10) + qel::text::fmt_i(5, 10) +
                           qel::text::fmt_i(0, 10) + qel::text::fmt_i(4, 10);
  EXPECT_EQ(r.console, std::string(" Percent   Matching  Interp.    Interp.   \n") +
                           " Complete   Points   Triangles  Polygons  Extrap.\n" + last + "\n");
  // Status file: i outside, j inside; world x, y and the status.
  std::istringstream in(r.file);
  std::vector<std::vector<float>> rows;
  for (std::string line; std::getline(in, line);) {
    std::istringstream ls(line);
    float a, b, s;
    ls >> a >> b >> s;
    rows.push_back({a, b, s});
  }
  ASSERT_EQ(rows.size(), 10u);
  EXPECT_EQ(rows[0], (std::vector<float>{5.5f, 5.0f, 1.0f}));
  EXPECT_EQ(rows[1], (std::vector<float>{5.5f, 8.0f, 2.0f}));
  EXPECT_EQ(rows[9], (std::vector<float>{100.0f, 8.0f, 4.0f}));
}

// A progress line every 5000 nodes shows the counts of the nodes visited
// before it (read back from the status file, in the same node order); the
// last line shows 100 and the totals.
TEST(InterpMesh, PolygonProgressLinesCountTheNodesBeforeThem) {
  const QuadMesh mesh(false);  // polygons but no triangles
  std::vector<float> xc(100), yc(100);
  for (std::size_t k = 0; k < 100; ++k) {
    xc[k] = -2.0f + 0.25f * static_cast<float>(k);
    yc[k] = -2.0f + 0.25f * static_cast<float>(k);
  }
  const PolyResult r = poly2cart(mesh, xc, yc, 0.0f, 0.0f, 0.0f);
  std::istringstream in(r.file);
  std::vector<int> status;
  for (std::string line; std::getline(in, line);) {
    std::istringstream ls(line);
    float a, b;
    int st;
    ls >> a >> b >> st;
    status.push_back(st);
  }
  ASSERT_EQ(status.size(), 10000u);
  auto line = [&](double percent, std::size_t visited) {
    int counts[4] = {0, 0, 0, 0};
    for (std::size_t k = 0; k < visited; ++k) ++counts[status[k] - 1];
    std::string text = qel::text::fmt_f(percent, 7, 2);
    for (int c : counts) text += qel::text::fmt_i(c, 10);
    return text + "\n";
  };
  const std::string expected = std::string(" Percent   Matching  Interp.    Interp.   \n") +
                               " Complete   Points   Triangles  Polygons  Extrap.\n" + line(50.0, 4999) +
                               line(100.0, 9999) + line(100.0, 10000);
  EXPECT_EQ(r.console, expected);
  EXPECT_NE(std::count(status.begin(), status.end(), 3), 0);  // the counts are not all of one kind
  EXPECT_NE(std::count(status.begin(), status.end(), 4), 0);
}

TEST(InterpMesh, PolygonOfCellsAroundANodeWhenNoTriangleHolds) {
  const QuadMesh mesh(false);  // no active face neighbours: no triangles
  // Cartesian grid at (20, 0) turned by 90 degrees: node (p, q) at (20 - q, p).
  const PolyResult r = poly2cart(mesh, {8.0f}, {8.0f}, 20.0f, 0.0f, 90.0f);  // world (12, 8)
  ASSERT_EQ(r.ind(0, 1, 1), 4);
  // Inverse distances in coordinates normalised over the polygon, corners in node2cell order.
  const double px = 0.7, py = 0.3;
  const double cx[4] = {0, 1, 1, 0}, cy[4] = {0, 0, 1, 1};
  double inv[4], sum = 0;
  for (int k = 0; k < 4; ++k) sum += inv[k] = 1.0 / std::hypot(cx[k] - px, cy[k] - py);
  const int cells[4] = {1, 2, 4, 3};
  for (int k = 1; k <= 4; ++k) {
    EXPECT_EQ(r.ind(k, 1, 1), cells[k - 1]);
    EXPECT_NEAR(r.w(k, 1, 1), inv[k - 1] / sum, 1e-4);
  }
  const std::string last = qel::text::fmt_f(100.0, 7, 2) + qel::text::fmt_i(0, 10) + qel::text::fmt_i(0, 10) +
                           qel::text::fmt_i(1, 10) + qel::text::fmt_i(0, 10) + "\n";
  EXPECT_TRUE(r.console.ends_with(last));  // one polygon node
}

// The same builder on a mesh read from a 2dm file (one quadrilateral, two
// triangles), whose node lists also name ghost cells: every Cartesian node
// gets an entry of active cells whose weights sum to 1 inside the mesh.
TEST(InterpMesh, PolygonMeshBuilderOnAMeshReadFromFile) {
  qel::test::TempDir dir;
  qel::test::read_mesh(dir, qel::test::mesh_tri_quad_text());
  std::vector<float> xc, yc;
  for (int i = 0; i <= 8; ++i) xc.push_back(2.5f * i);
  for (int j = 0; j <= 4; ++j) yc.push_back(2.5f * j);
  const int ni = 9, nj = 5;
  Array3<int> ind;
  ind.allocate(0, G::nncellmax, 1, ni, 1, nj);
  Array3<float> w(G::nncellmax, ni, nj);
  RUN_DATA::flow_path = dir.dir();
  {
    qel::ConsoleCapture console;
    POLY2CART_COEF(G::ncells, G::ncellsd, G::nmaxfaces, G::x, G::y, G::ncface, G::cell2cell, G::nnodes, G::nncellmax,
                   G::nncell, G::node2cell, ni, nj, 0.0f, 0.0f, 0.0f, arr(xc), arr(yc), 5.0f, ind, w);
  }
  RUN_DATA::flow_path.clear();
  EXPECT_EQ(ind(0, 3, 3), 1);  // (5, 5): the centre of the quadrilateral
  EXPECT_EQ(ind(1, 3, 3), 1);
  for (int i = 1; i <= ni; ++i)
    for (int j = 1; j <= nj; ++j) {
      SCOPED_TRACE("node " + std::to_string(i) + "," + std::to_string(j));
      const int n = ind(0, i, j);
      ASSERT_GE(n, 1);
      float sum = 0.0f;
      for (int k = 1; k <= n; ++k) {
        EXPECT_GE(ind(k, i, j), 1);
        EXPECT_LE(ind(k, i, j), G::ncells);
        sum += w(k, i, j);
      }
      if (n > 1) {
        EXPECT_NEAR(sum, 1.0f, 1e-5f);
      }
    }
  const std::string file = qel::test::read_file(dir.file("Poly2cart.xyz"));
  EXPECT_EQ(std::count(file.begin(), file.end(), '\n'), ni * nj);
}

// Grid 3 x 2 with input cell (2, 1) inactive: centres x 5, 20, 45 and y 5, 15;
// active cells 1..5 are input cells 1, 3, 4, 5, 6. The grid lies at (1000, 500)
// turned by 90 degrees: local (p, q) is world (1000 - q, 500 + p).
TEST(InterpMesh, GridToPointsExtrapolatesAtOnceInABoxWithoutTriangles) {
  qel::test::grid_cart_inactive_cell();
  const std::vector<float> lx = {20.0005f, 8.0f, 9.0f, 60.0f}, ly = {15.0f, 12.0f, 10.0f, 10.0f};
  std::vector<float> px, py;
  for (std::size_t k = 0; k < lx.size(); ++k) {
    px.push_back(1000.0f - ly[k]);
    py.push_back(500.0f + lx[k]);
  }
  const int m = static_cast<int>(px.size());
  Array2<int> ind;
  ind.allocate(0, 4, 1, m);
  Array2<float> w(4, m);
  MESH2PTS_COEF(G::ncells, G::ncellsd, G::nmaxfaces, 1000.0f, 500.0f, 90.0f, G::x, G::y, G::dx, G::dy, G::cell2cell,
                G::idirface, G::ncface, m, arr(px), arr(py), 30.0f, ind, w);
  // On the centre of input cell 5 (active 4).
  EXPECT_EQ(ind(0, 1), 1);
  EXPECT_EQ(ind(1, 1), 4);
  // In the triangle of active cell 3 (5, 15) with 4 (20, 15) and 1 (5, 5).
  EXPECT_EQ(ind(0, 2), 3);
  EXPECT_EQ(ind(1, 2), 3);
  EXPECT_EQ(ind(2, 2), 4);
  EXPECT_EQ(ind(3, 2), 1);
  EXPECT_NEAR(w(1, 2), 0.5f, 1e-4f);
  EXPECT_NEAR(w(2, 2), 0.2f, 1e-4f);
  EXPECT_NEAR(w(3, 2), 0.3f, 1e-4f);
  EXPECT_EQ(w(4, 2), 0.0f);
  // (9, 10) is in the box of cell 1, which has no face triangle: extrapolated
  // from cell 1 at once, though cell 3, whose box holds it too, has a
  // triangle that holds it.
  EXPECT_EQ(ind(0, 3), 0);
  EXPECT_EQ(ind(1, 3), 1);
  EXPECT_NEAR(w(1, 3), taper(std::sqrt(16.0 + 25.0), 30.0), 1e-4f);
  // East of the grid, equally far from active cells 2 (45, 5) and 5 (45, 15): the lower number.
  EXPECT_EQ(ind(0, 4), 0);
  EXPECT_EQ(ind(1, 4), 2);
}

// Two triangles on the unit square split along the diagonal (0,0)-(1,1).
struct UnitSquare {
  Array1<float> xn = arr({0, 1, 1, 0}), yn = arr({0, 0, 1, 1});
  Array2<int> tri{3, 2};
  UnitSquare() {
    const int t[2][3] = {{1, 2, 3}, {1, 3, 4}};
    for (int e = 1; e <= 2; ++e)
      for (int k = 1; k <= 3; ++k) tri(k, e) = t[e - 1][k - 1];
  }
};

TEST(InterpMesh, TrianglesToPointsSharedEdgeGoesToTheLowerTriangle) {
  const UnitSquare sq;
  Array2<int> ind;
  ind.allocate(0, 3, 1, 3);
  Array2<float> w(3, 3);
  TRI2PTS_COEF(2, 4, sq.xn, sq.yn, sq.tri, 3, arr({0.5f, 0.25f, 2.0f}), arr({0.5f, 0.75f, 0.0f}), 4.0f, ind, w);
  const int n[3] = {3, 3, 0};
  const int nodes[3][3] = {{1, 2, 3}, {1, 3, 4}, {2, 0, 0}};
  const float wt[3][3] = {{0.5f, 0.0f, 0.5f}, {0.25f, 0.25f, 0.5f}, {taper(1.0, 4.0), 0, 0}};
  for (int t = 1; t <= 3; ++t) {
    SCOPED_TRACE("point " + std::to_string(t));
    EXPECT_EQ(ind(0, t), n[t - 1]);
    for (int k = 1; k <= 3; ++k) {
      EXPECT_EQ(ind(k, t), nodes[t - 1][k - 1]);
      EXPECT_NEAR(w(k, t), wt[t - 1][k - 1], 1e-5f);
    }
  }
}

TEST(InterpMesh, TrianglesToListedPointsOfATurnedFrame) {
  const UnitSquare sq;
  // Frame at (1, 0) turned 90 degrees: point (p, q) at world (1 - q, p).
  const Array1<float> px = arr({0.75f, 0.5f, 9.0f}), py = arr({0.75f, 0.5f, 9.0f});
  Array1<int> list(2);
  list(1) = 2;
  list(2) = 1;
  Array2<int> ind;
  ind.allocate(0, 4, 1, 2);
  Array2<float> w(4, 2);
  TRI2LIST_COEF(2, 4, sq.xn, sq.yn, sq.tri, 3, 1.0f, 0.0f, 90.0f, px, py, 4.0f, 2, list, ind, w);
  EXPECT_EQ(ind(0, 1), 3);  // point 2 at (0.5, 0.5): the lower triangle
  EXPECT_EQ(ind(1, 1), 1);
  EXPECT_EQ(ind(2, 1), 2);
  EXPECT_NEAR(w(1, 1), 0.5f, 1e-5f);
  EXPECT_EQ(ind(0, 2), 3);  // point 1 at (0.25, 0.75): triangle 2
  EXPECT_EQ(ind(3, 2), 4);
  EXPECT_NEAR(w(3, 2), 0.5f, 1e-5f);
  EXPECT_EQ(ind(4, 2), 0);
  EXPECT_EQ(w(4, 2), 0.0f);
}
