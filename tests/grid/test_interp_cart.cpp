// Interpolation between the flow grid and a Cartesian grid: the records the
// builders make on small grids (rotated and shifted, and at the exact edges
// of their tests), the appliers' masks and outside options, and the equality
// of serial and parallel appliers.
#include <gtest/gtest.h>
#include <omp.h>

#include <cmath>
#include <random>
#include <string>
#include <vector>

#include "BND_DATA.h"
#include "GRID_DATA.h"
#include "grid/interp_cart.h"
#include "base/platform.h"
#include "support/grid_fixtures.h"

namespace G = GRID_DATA;
using qel::Array1;
using qel::Array2;
using qel::Array3;

namespace {

// Number of the cell (active, or ghost when `ghost`) centred at (x, y) in local coordinates.
int cell_at(float x, float y, bool ghost = false) {
  const int lo = ghost ? G::ncells + 1 : 1, hi = ghost ? G::ncellsd : G::ncells;
  for (int c = lo; c <= hi; ++c)
    if (std::fabs(G::x(c) - x) < 1e-3f && std::fabs(G::y(c) - y) < 1e-3f) return c;
  return -99;
}

Array1<float> arr(const std::vector<float>& v) {
  Array1<float> a(static_cast<int>(v.size()));
  for (int k = 1; k <= a.size(); ++k) a(k) = v[static_cast<std::size_t>(k - 1)];
  return a;
}

// One string of open-boundary cells.
void set_open_boundary(const std::vector<int>& cells) {
  BND_DATA::n_open_bnd = 1;
  BND_DATA::open_bnd.allocate(1);
  open_bnd_rec& rec = BND_DATA::open_bnd(1);
  rec.kind = 3;
  rec.nbcells = static_cast<int>(cells.size());
  rec.cells.allocate(rec.nbcells);
  rec.faces.allocate(rec.nbcells);
  for (int k = 1; k <= rec.nbcells; ++k) rec.cells(k) = cells[static_cast<std::size_t>(k - 1)];
}

struct Tel2Cart {
  Array3<int> ind;
  Array3<float> w;
};

// TEL2CART_COEF on the grid in GRID_DATA, the flow grid placed at
// (xorigin, yorigin, angle), the Cartesian grid at (x0, y0, thetac).
Tel2Cart tel2cart(float xorigin, float yorigin, float angle, float x0, float y0, float thetac,
                  const std::vector<float>& xc, const std::vector<float>& yc, float D, int ncellsd) {
  Tel2Cart r;
  const int ni = static_cast<int>(xc.size()), nj = static_cast<int>(yc.size());
  r.ind.allocate(0, 4, 1, ni, 1, nj);
  r.w.allocate(4, ni, nj);
  qel::ConsoleCapture console;
  TEL2CART_COEF(G::ncells, ncellsd, G::nmaxfaces, xorigin, yorigin, angle, G::x, G::y, G::dx, G::dy, G::cell2cell,
                G::idirface, G::ncface, ni, nj, x0, y0, thetac, arr(xc), arr(yc), D, BND_DATA::n_open_bnd,
                BND_DATA::open_bnd, r.ind, r.w);
  EXPECT_NE(console.text().find("  Percent complete: 100.00\n"), std::string::npos);
  return r;
}

struct Expect {
  int i, j, n;
  std::vector<int> cells;
  std::vector<float> w;
};

void check(const Tel2Cart& r, const Expect& e, float tol) {
  SCOPED_TRACE("node " + std::to_string(e.i) + "," + std::to_string(e.j));
  ASSERT_EQ(r.ind(0, e.i, e.j), e.n);
  for (int k = 1; k <= 4; ++k) {
    const std::size_t p = static_cast<std::size_t>(k - 1);
    EXPECT_EQ(r.ind(k, e.i, e.j), p < e.cells.size() ? e.cells[p] : 0) << "element " << k;
    EXPECT_NEAR(r.w(k, e.i, e.j), p < e.w.size() ? e.w[p] : 0.0f, tol) << "weight " << k;
  }
}

float taper(double d, double D) { return static_cast<float>(0.5 + 0.5 * std::cos(M_PI * std::min(d, D) / D)); }

class InterpCart : public ::testing::Test {
 protected:
  void TearDown() override {
    BND_DATA::n_open_bnd = 0;
    BND_DATA::open_bnd.deallocate();
  }
};

}  // namespace

TEST_F(InterpCart, TaperIsOneAtTheSourceHalfAtHalfDistanceZeroBeyond) {
  using qel::interp::extrap_taper;
  EXPECT_FLOAT_EQ(extrap_taper(0.0f, 20.0f), 1.0f);
  EXPECT_NEAR(extrap_taper(10.0f, 20.0f), 0.5f, 1e-6f);
  EXPECT_NEAR(extrap_taper(20.0f, 20.0f), 0.0f, 1e-7f);
  EXPECT_NEAR(extrap_taper(1e20f, 20.0f), 0.0f, 1e-7f);
  EXPECT_EQ(extrap_taper(1.0f, 0.0f), 0.0f);  // no extrapolation distance: nothing carried outside
}

// Flow grid 4 x 3 of 10 m cells (centres 5..35 by 5..25), turned by 30 degrees
// about (1000, 2000); the Cartesian grid turned the same and shifted by
// (-10, -20) in the turned axes, so its node (xc, yc) lies at the local flow
// point (xc - 10, yc - 20). The west column is an open boundary.
TEST_F(InterpCart, FlowToCartesianRecordOnTurnedShiftedGrids) {
  qel::test::grid_cart_uniform(4, 3, 10.0f);
  set_open_boundary({cell_at(5, 5), cell_at(5, 15), cell_at(5, 25)});
  const float ang = 30.0f * 0.017453292f;
  const float x0 = 1000.0f + (-10.0f) * std::cos(ang) - (-20.0f) * std::sin(ang);
  const float y0 = 2000.0f + (-10.0f) * std::sin(ang) + (-20.0f) * std::cos(ang);
  // Local x: -3 (west of the grid), 12, 15.04 (on the centre column), 50 (east); local y: 8, 15.05.
  const Tel2Cart r = tel2cart(1000.0f, 2000.0f, 30.0f, x0, y0, 30.0f, {7.0f, 22.0f, 25.04f, 60.0f},
                              {28.0f, 35.05f}, 20.0f, G::ncellsd);
  const float tol = 2e-4f;
  const std::vector<Expect> table = {
      // West: nearest cells on the open boundary, n = 0 with the taper.
      {1, 1, 0, {cell_at(5, 5)}, {taper(std::sqrt(64.0 + 9.0), 20.0)}},
      {1, 2, 0, {cell_at(5, 15)}, {taper(8.0, 20.0)}},
      // Rectangles of four centres: bilinear, corner cell, east, north-east, north.
      {2, 1, 4, {cell_at(5, 5), cell_at(15, 5), cell_at(15, 15), cell_at(5, 15)}, {0.21f, 0.49f, 0.21f, 0.09f}},
      {2, 2, 4, {cell_at(5, 15), cell_at(15, 15), cell_at(15, 25), cell_at(5, 25)},
       {0.3f * 0.995f, 0.7f * 0.995f, 0.7f * 0.005f, 0.3f * 0.005f}},
      // Within 1 % of a cell's size of its centre in x and y.
      {3, 2, 1, {cell_at(15, 15)}, {1.0f}},
      // East, a closed side: the nearest ghost cell, n = -1.
      {4, 1, -1, {cell_at(45, 5, true)}, {taper(std::sqrt(25.0 + 9.0), 20.0)}},
      {4, 2, -1, {cell_at(45, 15, true)}, {taper(5.0, 20.0)}},
  };
  for (const Expect& e : table) check(r, e, tol);
  // Node (3, 1) at (15.04, 8) is in the rectangle of corner cell (2, 1).
  EXPECT_EQ(r.ind(0, 3, 1), 4);
  EXPECT_EQ(r.ind(1, 3, 1), cell_at(15, 5));
}

// A wave grid laid over the whole flow grid has its outer nodes between the
// outermost cell centres and the closed sides: they lie over those cells'
// water and take the values on the line of the outermost centres (moved onto
// it across the closed side), not the ghost cells' side, where a level is left
// as it was. Flow grid 4 x 3 of 10 m cells, all sides closed; level 1 m in
// every cell, the node's previous value 0.1 m.
TEST_F(InterpCart, NodesBetweenTheOutermostCentresAndAClosedSideTakeTheCellsBeside) {
  qel::test::grid_cart_uniform(4, 3, 10.0f);
  // Local x: 2.5 (west strip), 20 (between centres), 37.5 (east strip), 50 (outside);
  // local y: 2.5 (south strip), 15 (middle row), 27.5 (north strip).
  const Tel2Cart r =
      tel2cart(0.0f, 0.0f, 0.0f, 0.0f, 0.0f, 0.0f, {2.5f, 20.0f, 37.5f, 50.0f}, {2.5f, 15.0f, 27.5f}, 20.0f, G::ncellsd);
  const float tol = 1e-6f;
  const std::vector<Expect> table = {
      {1, 1, 1, {cell_at(5, 5)}, {1.0f}},  // a corner strip: the corner cell
      {1, 2, 1, {cell_at(5, 15)}, {1.0f}},
      {1, 3, 1, {cell_at(5, 25)}, {1.0f}},
      // South and north strips: linear along the outermost centres.
      {2, 1, 4, {cell_at(15, 5), cell_at(25, 5), cell_at(25, 15), cell_at(15, 15)}, {0.5f, 0.5f, 0.0f, 0.0f}},
      {2, 3, 4, {cell_at(15, 15), cell_at(25, 15), cell_at(25, 25), cell_at(15, 25)}, {0.0f, 0.0f, 0.5f, 0.5f}},
      {3, 2, 1, {cell_at(35, 15)}, {1.0f}},
      // Beyond the cells themselves: outside, the nearest ghost cell as before.
      {4, 2, -1, {cell_at(45, 15, true)}, {taper(5.0, 20.0)}},
  };
  for (const Expect& e : table) check(r, e, tol);

  Array1<float> p(G::ncellsd);
  Array1<int> mask(G::ncellsd);
  p.fill(9.81f);  // 1 m of level as pressure
  mask.fill(0);
  for (int c = 1; c <= G::ncells; ++c) mask(c) = 1;
  Array2<float> out(4, 3);
  out.fill(0.1f);
  INTERP_SCAL_TEL2CART(G::ncellsd, p, mask, 4, 3, r.ind, r.w, out, -999.0f, 3);
  for (int i = 1; i <= 3; ++i)
    for (int j = 1; j <= 3; ++j) EXPECT_FLOAT_EQ(out(i, j), 9.81f) << "node " << i << "," << j;
  EXPECT_EQ(out(4, 2), 0.1f);
}

// Exact edges of the tests, on unturned grids.
TEST_F(InterpCart, CoincidenceAtExactlyOnePercentOfTheCellSize) {
  qel::test::grid_cart_uniform(2, 2, 12.5f);  // centres 6.25, 18.75; 1 % of 12.5 is 0.125 exactly
  const Tel2Cart r = tel2cart(0, 0, 0, 0, 0, 0, {6.375f, 6.376f}, {6.375f}, 20.0f, G::ncellsd);
  check(r, {1, 1, 1, {cell_at(6.25f, 6.25f)}, {1.0f}}, 0.0f);
  EXPECT_EQ(r.ind(0, 2, 1), 4);  // a hair further: the rectangle
}

TEST_F(InterpCart, SharedRectangleEdgeGoesToTheLowerCornerCell) {
  qel::test::grid_cart_uniform(4, 3, 10.0f);
  const Tel2Cart r = tel2cart(0, 0, 0, 0, 0, 0, {15.0f}, {10.0f}, 20.0f, G::ncellsd);
  check(r, {1, 1, 4, {cell_at(5, 5), cell_at(15, 5), cell_at(15, 15), cell_at(5, 15)}, {0.0f, 0.5f, 0.5f, 0.0f}},
        0.0f);
}

// Grid 3 x 2 with input cell (2, 1) inactive: centres x 5, 20, 45 and y 5, 15.
// No rectangle of four active centres exists around (8, 12); the triangle of
// cell (1, 2) with its east and south neighbours holds it.
TEST_F(InterpCart, FaceTriangleWhereNoRectangleExists) {
  qel::test::grid_cart_inactive_cell();
  const Tel2Cart r = tel2cart(0, 0, 0, 0, 0, 0, {8.0f, 9.0f}, {12.0f, 10.0f}, 20.0f, G::ncellsd);
  check(r, {1, 1, 3, {cell_at(5, 15), cell_at(20, 15), cell_at(5, 5)}, {0.5f, 0.2f, 0.3f}}, 1e-5f);
  // (9, 10) lies in the box of cell (1, 1), which has no face triangle, and
  // on the edge of the box of (1, 2), whose triangle holds it.
  EXPECT_EQ(r.ind(0, 2, 2), 3);
  EXPECT_EQ(r.ind(1, 2, 2), cell_at(5, 15));
}

// Telescoping grid with a 2:1 transition: cell 1 (10, 10) of 20 m has two
// east neighbours, 2 (25, 15) and 3 (25, 5), on consecutive faces; no
// rectangle of four active centres exists, the triangle of the three holds
// (20, 12).
TEST_F(InterpCart, FaceTriangleAcrossATelescopingTransition) {
  qel::test::grid_tel_transition();
  const Tel2Cart r = tel2cart(0, 0, 0, 0, 0, 0, {20.0f}, {12.0f}, 20.0f, G::ncellsd);
  check(r, {1, 1, 3, {cell_at(10, 10), cell_at(25, 15), cell_at(25, 5)}, {1.0f / 3.0f, 0.4f + 2.0f / 15.0f, 2.0f / 15.0f}},
        1e-5f);
}

TEST_F(InterpCart, OutsideWithoutGhostCellsGivesCellZeroAndWeightZero) {
  qel::test::grid_cart_uniform(4, 3, 10.0f);
  const Tel2Cart r = tel2cart(0, 0, 0, 0, 0, 0, {50.0f}, {15.0f}, 20.0f, G::ncells);
  check(r, {1, 1, -1, {0}, {0.0f}}, 0.0f);
}

// ---- Cartesian nodes to flow cells ----
// Cartesian nodes xc 0, 10, 20, 30 by yc 0, 10, 20, widths 10; targets given
// directly in the flow grid's local coordinates.
struct Cart2Tel {
  Array2<int> ind;
  Array2<float> w;
};

Cart2Tel cart2tel(float xorigin, float yorigin, float angle, float x0, float y0, float thetac,
                  const std::vector<float>& tx, const std::vector<float>& ty, float D) {
  Cart2Tel r;
  const int n = static_cast<int>(tx.size());
  r.ind.allocate(2, n);
  r.w.allocate(4, n);
  const std::vector<float> xc = {0, 10, 20, 30}, yc = {0, 10, 20}, dxc = {10, 10, 10, 10}, dyc = {10, 10, 10};
  qel::ConsoleCapture console;
  CART2TEL_COEF(4, 3, x0, y0, thetac, arr(xc), arr(yc), arr(dxc), arr(dyc), n, n, xorigin, yorigin, angle, arr(tx),
                arr(ty), D, r.ind, r.w);
  return r;
}

TEST_F(InterpCart, CartesianToFlowRecord) {
  struct Case {
    float x, y;
    int i, j;
    std::vector<float> w;
    bool unturned_only;  // on an exact edge or tie, which turning moves by round-off
  };
  const std::vector<Case> table = {
      {10.0005f, 0.0f, 2, 1, {1, 0, 0, 0}, false},                    // on a node
      {15.0f, 2.5f, 2, 1, {0.375f, 0.375f, 0.125f, 0.125f}, false},  // bilinear
      {33.0f, 4.0f, 4, 1, {1, 0, 0, 0}, false},                       // beyond the hull, within half a width
      {-20.0f, 4.0f, -1, -1, {taper(std::sqrt(416.0), 30.0), 0, 0, 0}, false},
      {10.0f, 5.0f, 1, 1, {0.0f, 0.5f, 0.5f, 0.0f}, true},  // shared edge: the first cell
      {25.0f, -6.0f, -4, -1, {taper(std::sqrt(61.0), 30.0), 0, 0, 0}, true},  // tie: column ni before row 1
      {15.0f, -8.0f, -2, -1, {taper(std::sqrt(89.0), 30.0), 0, 0, 0}, true},  // tie within row 1: lower i
  };
  std::vector<float> tx, ty;
  for (const Case& c : table) {
    tx.push_back(c.x);
    ty.push_back(c.y);
  }
  // Unturned, and both grids turned by 90 degrees about the same origin.
  for (const float angle : {0.0f, 90.0f}) {
    SCOPED_TRACE("angle " + std::to_string(angle));
    const Cart2Tel r = cart2tel(500.0f, 700.0f, angle, 500.0f, 700.0f, angle, tx, ty, 30.0f);
    for (std::size_t k = 0; k < table.size(); ++k) {
      if (angle != 0.0f && table[k].unturned_only) continue;
      const int c = static_cast<int>(k) + 1;
      EXPECT_EQ(r.ind(1, c), table[k].i) << "target " << c;
      EXPECT_EQ(r.ind(2, c), table[k].j) << "target " << c;
      for (int m = 1; m <= 4; ++m) EXPECT_NEAR(r.w(m, c), table[k].w[static_cast<std::size_t>(m - 1)], 2e-4f);
    }
  }
}

TEST_F(InterpCart, CurvilinearFlowGridVariantTakesWorldCentres) {
  const std::vector<float> xc = {0, 10}, yc = {0, 10}, d = {10, 10};
  Array2<int> ind(2, 2);
  Array2<float> w(4, 2);
  qel::ConsoleCapture console;
  // Cartesian grid at (100, 100), turned 90 degrees: node (xc, yc) at (100 - yc, 100 + xc).
  CART2TEL_COEF_CURV(2, 2, 100.0f, 100.0f, 90.0f, arr(xc), arr(yc), arr(d), arr(d), 2, 2, arr({97.5f, 300.0f}),
                     arr({105.0f, 103.0f}), 500.0f, ind, w);
  EXPECT_EQ(ind(1, 1), 1);
  EXPECT_EQ(ind(2, 1), 1);
  EXPECT_NEAR(w(1, 1), 0.375f, 1e-5f);  // local (5, 2.5)
  EXPECT_NEAR(w(2, 1), 0.375f, 1e-5f);
  EXPECT_EQ(ind(1, 2), -1);  // local (3, -200): nearest edge node (1, 1)
  EXPECT_EQ(ind(2, 2), -1);
  EXPECT_NEAR(w(1, 2), taper(std::sqrt(9.0 + 40000.0), 500.0), 1e-4f);
  EXPECT_EQ(console.text(), "");  // no last progress line in this variant
}

// Progress lines: the flow-to-Cartesian builder every 50000 nodes and at the
// end, the Cartesian-to-flow builder every 10000 targets and at the end, its
// variant for world centres every 2000 targets and not at the end.
TEST_F(InterpCart, ProgressLinesEveryFixedNumberOfTargets) {
  qel::test::grid_cart_uniform(4, 3, 10.0f);
  {
    // 500 x 200 nodes: lines at node 50000 and 100000, then the last one.
    std::vector<float> xc(500), yc(200);
    for (std::size_t k = 0; k < xc.size(); ++k) xc[k] = 0.1f * static_cast<float>(k);
    for (std::size_t k = 0; k < yc.size(); ++k) yc[k] = 0.1f * static_cast<float>(k);
    Array3<int> ind;
    ind.allocate(0, 4, 1, 500, 1, 200);
    Array3<float> w(4, 500, 200);
    qel::ConsoleCapture console;
    TEL2CART_COEF(G::ncells, G::ncellsd, G::nmaxfaces, 0.0f, 0.0f, 0.0f, G::x, G::y, G::dx, G::dy, G::cell2cell,
                  G::idirface, G::ncface, 500, 200, 0.0f, 0.0f, 0.0f, arr(xc), arr(yc), 20.0f, 0, BND_DATA::open_bnd,
                  ind, w);
    EXPECT_EQ(console.text(),
              "  Percent complete:  50.00\n  Percent complete: 100.00\n  Percent complete: 100.00\n");
  }
  const int n = 25000;
  std::vector<float> tx(n), ty(n);
  for (int c = 0; c < n; ++c) {
    tx[static_cast<std::size_t>(c)] = 0.001f * static_cast<float>(c);
    ty[static_cast<std::size_t>(c)] = 1.0f;
  }
  const std::vector<float> xc = {0, 10}, yc = {0, 10}, d = {10, 10};
  Array2<int> ind(2, n);
  Array2<float> w(4, n);
  {
    qel::ConsoleCapture console;
    CART2TEL_COEF(2, 2, 0.0f, 0.0f, 0.0f, arr(xc), arr(yc), arr(d), arr(d), n, n, 0.0f, 0.0f, 0.0f, arr(tx), arr(ty),
                  30.0f, ind, w);
    EXPECT_EQ(console.text(),
              "  Percent complete:  40.00\n  Percent complete:  80.00\n  Percent complete: 100.00\n");
  }
  {
    qel::ConsoleCapture console;
    CART2TEL_COEF_CURV(2, 2, 0.0f, 0.0f, 0.0f, arr(xc), arr(yc), arr(d), arr(d), 4000, 4000, arr(tx), arr(ty),
                       30.0f, ind, w);
    EXPECT_EQ(console.text(), "  Percent complete:  50.00\n  Percent complete: 100.00\n");
  }
}

// ---- Appliers ----

TEST_F(InterpCart, FlowToCartesianApplierMasksAndOutsideOptions) {
  // Four cells, values 10, 20, 30, 40; cell 2 dry.
  Array1<float> phi(4), v(4);
  Array1<int> mask(4);
  for (int c = 1; c <= 4; ++c) {
    phi(c) = 10.0f * c;
    v(c) = -phi(c);
    mask(c) = c == 2 ? 0 : 1;
  }
  Array3<int> ind;
  ind.allocate(0, 4, 1, 6, 1, 1);
  Array3<float> w(4, 6, 1);
  auto entry = [&](int i, int n, std::vector<int> cells, std::vector<float> wt) {
    ind(0, i, 1) = n;
    for (std::size_t k = 0; k < cells.size(); ++k) {
      ind(static_cast<int>(k) + 1, i, 1) = cells[k];
      w(static_cast<int>(k) + 1, i, 1) = wt[k];
    }
  };
  entry(1, 4, {1, 2, 3, 4}, {0.25f, 0.25f, 0.25f, 0.25f});  // dry cell left out: (10 + 30 + 40)/3
  entry(2, 1, {2}, {1.0f});                                  // only a dry source: fill
  entry(3, 3, {1, 3, 4}, {0.5f, 0.5f, 0.0f});
  entry(4, 0, {3}, {0.25f});   // outside near an open boundary
  entry(5, 0, {2}, {0.25f});   // outside, source dry
  entry(6, -1, {0}, {0.0f});   // outside elsewhere: always unchanged
  struct Case {
    int opt;
    float node4, node5;
  };
  const float prev = 100.0f, fill = -999.0f;
  const std::vector<Case> table = {
      {0, prev, prev}, {-1, prev, prev}, {1, 0.25f * 30.0f, fill}, {2, 0.75f * prev + 0.25f * 30.0f, fill},
      {3, 30.0f, fill}, {4, prev, fill},
  };
  for (const Case& c : table) {
    SCOPED_TRACE("option " + std::to_string(c.opt));
    Array2<float> out(6, 1), uo(6, 1), vo(6, 1);
    out.fill(prev);
    uo.fill(prev);
    vo.fill(prev);
    INTERP_SCAL_TEL2CART(4, phi, mask, 6, 1, ind, w, out, fill, c.opt);
    INTERP_VEC_TEL2CART(4, phi, v, mask, 6, 1, ind, w, uo, vo, fill, c.opt);
    EXPECT_FLOAT_EQ(out(1, 1), 80.0f / 3.0f);
    EXPECT_EQ(out(2, 1), fill);
    EXPECT_FLOAT_EQ(out(3, 1), 20.0f);
    EXPECT_FLOAT_EQ(out(4, 1), c.node4);
    EXPECT_FLOAT_EQ(out(5, 1), c.node5);
    EXPECT_EQ(out(6, 1), prev);
    // The vector form gives each component what the scalar form gives it.
    Array2<float> vs(6, 1);
    vs.fill(prev);
    INTERP_SCAL_TEL2CART(4, v, mask, 6, 1, ind, w, vs, fill, c.opt);
    EXPECT_EQ(uo.storage(), out.storage());
    EXPECT_EQ(vo.storage(), vs.storage());
  }
}

TEST_F(InterpCart, CartesianToFlowApplierClampsAtTheLastColumnAndTakesOutsideNodes) {
  Array2<float> phi(3, 2), v(3, 2);
  Array2<int> mask(3, 2);
  for (int i = 1; i <= 3; ++i)
    for (int j = 1; j <= 2; ++j) {
      phi(i, j) = 10.0f * i + j;
      v(i, j) = 2.0f * phi(i, j);
      mask(i, j) = 1;
    }
  mask(1, 2) = 0;
  Array2<int> ind(2, 4);
  Array2<float> w(4, 4);
  auto entry = [&](int c, int i, int j, std::vector<float> wt) {
    ind(1, c) = i;
    ind(2, c) = j;
    for (int k = 1; k <= 4; ++k) w(k, c) = wt[static_cast<std::size_t>(k - 1)];
  };
  entry(1, 3, 1, {0.5f, 0.2f, 0.2f, 0.1f});    // last column: (3,1), (3,1), (3,2), (3,2)
  entry(2, 1, 1, {0.4f, 0.2f, 0.2f, 0.2f});    // node (1, 2) masked out
  entry(3, -2, -1, {0.5f, 0.0f, 0.0f, 0.0f});  // outside: node (2, 1)
  entry(4, 2, -1, {1.0f, 0.0f, 0.0f, 0.0f});   // mixed signs: unchanged
  Array1<float> out(4), uo(4), vo(4);
  out.fill(7.0f);
  uo.fill(7.0f);
  vo.fill(7.0f);
  INTERP_SCAL_CART2TEL(3, 2, phi, mask, ind, w, 4, 4, out, -999.0f, 1);
  INTERP_VEC_CART2TEL(3, 2, phi, v, mask, ind, w, 4, 4, uo, vo, -999.0f, 1);
  EXPECT_FLOAT_EQ(out(1), 0.7f * 31.0f + 0.3f * 32.0f);
  EXPECT_FLOAT_EQ(out(2), (0.4f * 11.0f + 0.2f * 21.0f + 0.2f * 22.0f) / 0.8f);
  EXPECT_FLOAT_EQ(out(3), 0.5f * 21.0f);
  EXPECT_EQ(out(4), 7.0f);
  Array1<float> vs(4);
  vs.fill(7.0f);
  INTERP_SCAL_CART2TEL(3, 2, v, mask, ind, w, 4, 4, vs, -999.0f, 1);
  EXPECT_EQ(uo.storage(), out.storage());
  EXPECT_EQ(vo.storage(), vs.storage());
}

// A record built on a grid of some size, applied with one and with four threads.
TEST_F(InterpCart, SerialAndParallelAppliersAgreeExactly) {
  qel::test::grid_cart_uniform(12, 9, 10.0f);
  set_open_boundary({cell_at(5, 5), cell_at(5, 15), cell_at(5, 25)});
  std::vector<float> xc, yc;
  for (int i = 0; i < 40; ++i) xc.push_back(-20.0f + 3.7f * i);
  for (int j = 0; j < 33; ++j) yc.push_back(-15.0f + 3.9f * j);
  const Tel2Cart r = tel2cart(300.0f, 400.0f, 20.0f, 290.0f, 395.0f, 35.0f, xc, yc, 25.0f, G::ncellsd);
  std::mt19937 gen(7);
  std::uniform_real_distribution<float> val(-3.0f, 3.0f);
  Array1<float> phi(G::ncellsd), v(G::ncellsd);
  Array1<int> mask(G::ncellsd);
  for (int c = 1; c <= G::ncellsd; ++c) {
    phi(c) = val(gen);
    v(c) = val(gen);
    mask(c) = c % 7 == 0 ? 0 : 1;
  }
  const int ni = static_cast<int>(xc.size()), nj = static_cast<int>(yc.size());
  const int saved = omp_get_max_threads();
  std::vector<Array2<float>> results;
  for (const int threads : {1, 4}) {
    omp_set_num_threads(threads);
    for (const int opt : {1, 2}) {
      Array2<float> out(ni, nj), uo(ni, nj), vo(ni, nj);
      out.fill(1.5f);
      uo.fill(1.5f);
      vo.fill(1.5f);
      INTERP_SCAL_TEL2CART(G::ncellsd, phi, mask, ni, nj, r.ind, r.w, out, -999.0f, opt);
      INTERP_VEC_TEL2CART(G::ncellsd, phi, v, mask, ni, nj, r.ind, r.w, uo, vo, -999.0f, opt);
      results.push_back(out);
      results.push_back(vo);
    }
  }
  omp_set_num_threads(saved);
  for (std::size_t k = 0; k < 4; ++k) EXPECT_EQ(results[k].storage(), results[k + 4].storage());

  // And the other direction: the same turned grids, flow cells as targets.
  Array2<float> nodes(ni, nj);
  Array2<int> nmask(ni, nj);
  for (int i = 1; i <= ni; ++i)
    for (int j = 1; j <= nj; ++j) {
      nodes(i, j) = val(gen);
      nmask(i, j) = (i + j) % 5 == 0 ? 0 : 1;
    }
  std::vector<float> dxc(xc.size(), 3.7f), dyc(yc.size(), 3.9f);
  Array2<int> ind(2, G::ncellsd);
  Array2<float> w(4, G::ncellsd);
  {
    qel::ConsoleCapture console;
    CART2TEL_COEF(ni, nj, 290.0f, 395.0f, 35.0f, arr(xc), arr(yc), arr(dxc), arr(dyc), G::ncellsd, G::ncellsd,
                  300.0f, 400.0f, 20.0f, G::x, G::y, 25.0f, ind, w);
  }
  std::vector<Array1<float>> cells;
  for (const int threads : {1, 4}) {
    omp_set_num_threads(threads);
    Array1<float> out(G::ncellsd);
    out.fill(2.5f);
    INTERP_SCAL_CART2TEL(ni, nj, nodes, nmask, ind, w, G::ncellsd, G::ncellsd, out, -999.0f, 2);
    cells.push_back(out);
  }
  omp_set_num_threads(saved);
  EXPECT_EQ(cells[0].storage(), cells[1].storage());
}

TEST_F(InterpCart, PointListBuilderUsesTheNearestActiveCellOutside) {
  qel::test::grid_cart_uniform(4, 3, 10.0f);
  // Points in a frame at (100, 0) turned 90 degrees: point (p, q) at world (100 - q, p).
  const Array1<float> xp = arr({15.0f, 12.0f, 15.0f}), yp = arr({95.0f, 92.0f, 50.0f});
  Array1<int> list(2);
  list(1) = 2;
  list(2) = 3;
  Array2<int> ind;
  ind.allocate(0, 4, 1, 2);
  Array2<float> w(4, 2);
  TEL2PTS_COEF(G::ncells, G::ncellsd, G::nmaxfaces, 0, 0, 0, G::x, G::y, G::dx, G::dy, G::cell2cell, G::idirface,
               G::ncface, 3, 3, 100.0f, 0.0f, 90.0f, xp, yp, 20.0f, 2, list, ind, w);
  // List entry 1: point 2 at world (8, 12): rectangle of corner cell (1, 1), unclamped bilinear.
  EXPECT_EQ(ind(0, 1), 4);
  EXPECT_EQ(ind(1, 1), cell_at(5, 5));
  EXPECT_NEAR(w(1, 1), 0.7f * 0.3f, 1e-5f);
  // List entry 2: point 3 at world (50, 15), east of the grid: nearest active cell, n = 0.
  EXPECT_EQ(ind(0, 2), 0);
  EXPECT_EQ(ind(1, 2), cell_at(35, 15));
  EXPECT_NEAR(w(1, 2), taper(15.0, 20.0), 1e-5f);
}

TEST_F(InterpCart, ClampedTwoAndThreePointInterpolators) {
  const float xa[2] = {1.0f, 3.0f}, ya[2] = {10.0f, 20.0f};
  EXPECT_EQ(interp_2pt(xa, ya, 0.0f), 10.0f);
  EXPECT_EQ(interp_2pt(xa, ya, 2.0f), 15.0f);
  EXPECT_EQ(interp_2pt(xa, ya, 9.0f), 20.0f);
  const float xb[3] = {0.0f, 1.0f, 2.0f}, yb[3] = {0.0f, 1.0f, 4.0f};  // y = x^2
  EXPECT_EQ(interp_3pt(xb, yb, -1.0f), 0.0f);
  EXPECT_FLOAT_EQ(interp_3pt(xb, yb, 1.5f), 2.25f);
  EXPECT_EQ(interp_3pt(xb, yb, 3.0f), 4.0f);
}

// The nearest-point searches: the two sums are told apart (to the last bit
// near coincident points, where the offset is not lost), and a later point
// replaces the kept one only when strictly nearer.
TEST(NearestPointSearch, SumOrderAndTies) {
  using qel::interp::search_distance;
  using qel::interp::SumOrder;
  const float ddx = 1.3e-9f, ddy = 3.171e-8f;
  const float offset = 1e-15f;
  EXPECT_EQ(search_distance(ddx, ddy, offset, SumOrder::dx_first), std::sqrt((offset + ddx * ddx) + ddy * ddy));
  EXPECT_EQ(search_distance(ddx, ddy, offset, SumOrder::dy_first), std::sqrt((offset + ddy * ddy) + ddx * ddx));
  EXPECT_NE(search_distance(ddx, ddy, offset, SumOrder::dx_first), search_distance(ddx, ddy, offset, SumOrder::dy_first));

  qel::interp::NearestPoint nearest;
  EXPECT_EQ(nearest.i, 0);
  EXPECT_EQ(nearest.dist, 1e20f);
  nearest.offer(2.0f, 3);
  nearest.offer(2.0f, 4);  // a tie keeps the first
  nearest.offer(5.0f, 5);
  EXPECT_EQ(nearest.i, 3);
  nearest.offer(1.0f, 6, 7);
  EXPECT_EQ(nearest.i, 6);
  EXPECT_EQ(nearest.j, 7);
  EXPECT_EQ(nearest.dist, 1.0f);
}
