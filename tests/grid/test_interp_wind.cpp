// Wind grid lookup: the cell and corner weights of flow cell centres in a
// curvilinear grid, the windowed search, the area tolerance at the grid's
// edge, and the nearest-corner fallback with its warning.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "grid/interp_wind.h"
#include "base/platform.h"
#include "base/text_format.h"
#include "support/run_helpers.h"

using qel::Array1;
using qel::Array2;
using qel::Array3;

namespace {

// Rectangular grid: node (i, j) at (100 + 10 (i - 1), 5 (j - 1)), 4 x 3 nodes.
struct WindGrid {
  int ni, nj;
  Array2<float> xw, yw;
  WindGrid(int ni_, int nj_) : ni(ni_), nj(nj_), xw(ni_, nj_), yw(ni_, nj_) {
    for (int i = 1; i <= ni; ++i)
      for (int j = 1; j <= nj; ++j) {
        xw(i, j) = 100.0f + 10.0f * static_cast<float>(i - 1);
        yw(i, j) = 5.0f * static_cast<float>(j - 1);
      }
  }
};

struct Lookup {
  Array2<int> ind;
  Array3<float> w;
  std::string console;
};

Lookup lookup(const WindGrid& g, const std::vector<float>& x, const std::vector<float>& y) {
  const int n = static_cast<int>(x.size());
  Lookup r{Array2<int>(2, n), Array3<float>(2, 2, n), {}};
  Array1<float> xt(n), yt(n);
  for (int t = 1; t <= n; ++t) {
    xt(t) = x[static_cast<std::size_t>(t - 1)];
    yt(t) = y[static_cast<std::size_t>(t - 1)];
  }
  qel::ConsoleCapture console;
  WIND_GRID_LOOKUP(g.ni, g.nj, g.xw, g.yw, n, n, xt, yt, r.ind, r.w);
  r.console = console.text();
  return r;
}

void expect_entry(const Lookup& r, int t, int i, int j, float w11, float w21, float w12, float w22) {
  SCOPED_TRACE("target " + std::to_string(t));
  EXPECT_EQ(r.ind(1, t), i);
  EXPECT_EQ(r.ind(2, t), j);
  EXPECT_NEAR(r.w(1, 1, t), w11, 1e-5f);
  EXPECT_NEAR(r.w(2, 1, t), w21, 1e-5f);
  EXPECT_NEAR(r.w(1, 2, t), w12, 1e-5f);
  EXPECT_NEAR(r.w(2, 2, t), w22, 1e-5f);
}

}  // namespace

TEST(InterpWind, RectangularCellsGiveBilinearWeights) {
  qel::test::DiagFileScope diag;
  const WindGrid g(4, 3);
  // (112, 3): cell (2, 1) at 0.2 of its width and 0.6 of its height.
  const Lookup r = lookup(g, {112.0f, 127.5f}, {3.0f, 6.0f});
  expect_entry(r, 1, 2, 1, 0.8f * 0.4f, 0.2f * 0.4f, 0.8f * 0.6f, 0.2f * 0.6f);
  expect_entry(r, 2, 3, 2, 0.25f * 0.8f, 0.75f * 0.8f, 0.25f * 0.2f, 0.75f * 0.2f);
  EXPECT_EQ(r.console, "");
}

TEST(InterpWind, SharedEdgeGoesToTheFirstCellOfTheCurrentWindow) {
  qel::test::DiagFileScope diag;
  const WindGrid g(4, 3);
  // First target on the edge x = 110 between cells (1, 1) and (2, 1): the
  // whole grid is scanned, (1, 1) comes first. After a hit in cell (3, 2) the
  // window is cells 2..3 by 1..2, so the same point falls to cell (2, 1).
  const Lookup r = lookup(g, {110.0f, 125.0f, 110.0f}, {2.5f, 7.5f, 2.5f});
  expect_entry(r, 1, 1, 1, 0.0f, 0.5f, 0.0f, 0.5f);
  EXPECT_EQ(r.ind(1, 2), 3);
  EXPECT_EQ(r.ind(2, 2), 2);
  expect_entry(r, 3, 2, 1, 0.5f, 0.0f, 0.5f, 0.0f);
}

TEST(InterpWind, PointJustBeyondTheEdgeWithinTheAreaToleranceTakesTheEdgeCell) {
  qel::test::DiagFileScope diag;
  const WindGrid g(4, 3);
  // 0.005 m west of the grid: the four triangles exceed the cell area by
  // 5 x 0.005 = 0.025 m^2 < 0.001 x 50.
  const Lookup r = lookup(g, {99.995f}, {2.5f});
  EXPECT_EQ(r.ind(1, 1), 1);
  EXPECT_EQ(r.ind(2, 1), 1);
  for (int a = 1; a <= 2; ++a)
    for (int b = 1; b <= 2; ++b) {
      EXPECT_GE(r.w(a, b, 1), 0.0f);
      EXPECT_LE(r.w(a, b, 1), 1.0f);
    }
  EXPECT_EQ(diag.text(), "");
}

TEST(InterpWind, PointOutsideTakesTheNearestCornerWithAWarning) {
  qel::test::DiagFileScope diag;
  const WindGrid g(4, 3);
  // (95, 12): the nearest node is (1, 3) on the last row, which is never
  // taken; of the cell corners (1, 2) at (100, 5) is nearest.
  const Lookup r = lookup(g, {112.0f, 95.0f, 113.0f}, {3.0f, 12.0f, 3.0f});
  expect_entry(r, 2, 1, 2, 1.0f, 0.0f, 0.0f, 0.0f);
  expect_entry(r, 3, 2, 1, 0.7f * 0.4f, 0.3f * 0.4f, 0.7f * 0.6f, 0.3f * 0.6f);
  const std::string cell_line = qel::text::free_line({"  Cell=", 2, ", x=", 95.0f, "m, y=", 12.0f, "m"});
  const std::string expected = "\nWARNING: No wind grid cell found for:\n" + cell_line + "\n  Using nearest neighbor\n\n";
  EXPECT_EQ(diag.text(), expected);
  EXPECT_NE(cell_line.find("  Cell=           2, x="), std::string::npos);
}

TEST(InterpWind, GridWithoutCellsWarnsAndLeavesTheEntries) {
  qel::test::DiagFileScope diag;
  const WindGrid g(1, 3);
  Array2<int> ind(2, 1);
  Array3<float> w(2, 2, 1);
  ind.fill(0);
  w.fill(0.0f);
  Array1<float> xt(1), yt(1);
  xt(1) = 100.0f;
  yt(1) = 2.0f;
  qel::ConsoleCapture console;
  WIND_GRID_LOOKUP(g.ni, g.nj, g.xw, g.yw, 1, 1, xt, yt, ind, w);
  EXPECT_EQ(ind(1, 1), 0);
  EXPECT_EQ(ind(2, 1), 0);
  EXPECT_NE(diag.text().find("  Using nearest neighbor"), std::string::npos);
}

TEST(InterpWind, TurnedQuadrilateralsHoldTheirPoints) {
  qel::test::DiagFileScope diag;
  // Nodes of a grid sheared and far from the origin: (i, j) at
  // (500000 + 10 (i - 1) + 4 (j - 1), 3000000 + 10 (j - 1)).
  WindGrid g(3, 3);
  for (int i = 1; i <= 3; ++i)
    for (int j = 1; j <= 3; ++j) {
      g.xw(i, j) = 500000.0f + 10.0f * (i - 1) + 4.0f * (j - 1);
      g.yw(i, j) = 3000000.0f + 10.0f * (j - 1);
    }
  // Centre of cell (2, 2): at half height the cell spans x 500016..500026.
  const Lookup r = lookup(g, {500021.0f}, {3000015.0f});
  expect_entry(r, 1, 2, 2, 0.25f, 0.25f, 0.25f, 0.25f);
}
