// Geometry primitives: areas, point-in-figure tests with their tolerances and
// half-open sides, segment crossings, the face geometry of one polygon cell,
// and the corner weights with their console stop.
#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <cmath>
#include <string>
#include <vector>

#include "grid/geom_primitives.h"
#include "base/platform.h"
#include "support/run_helpers.h"

using qel::ConsoleCapture;
using qel::test::DiagFileScope;
using qel::test::run_expecting_stop;

namespace {

// The same figure far from the origin, as projected coordinates are: the
// shifted arithmetic must give the results of the figure at the origin.
constexpr float kX0 = 500000.0f;
constexpr float kY0 = 3000000.0f;

struct Figure {
  std::vector<float> x, y;
  Figure moved(float dx, float dy) const {
    Figure f = *this;
    for (auto& v : f.x) v += dx;
    for (auto& v : f.y) v += dy;
    return f;
  }
};

const Figure kUnitTriangle{{0, 1, 0}, {0, 0, 1}};
const Figure kUnitSquare{{0, 1, 1, 0}, {0, 0, 1, 1}};  // counter-clockwise

}  // namespace

// ---- Areas ----------------------------------------------------------------------------

TEST(GeomAreas, TrianglesQuadsAndPolygons) {
  const Figure tri_far = Figure{{0, 100, 0}, {0, 0, 100}}.moved(kX0, kY0);
  EXPECT_FLOAT_EQ(TRIANGLE_AREA(kUnitTriangle.x.data(), kUnitTriangle.y.data()), 0.5f);
  EXPECT_FLOAT_EQ(TRIANGLE_AREA(tri_far.x.data(), tri_far.y.data()), 5000.0f);
  EXPECT_FLOAT_EQ(QUAD_AREA(kUnitSquare.x.data(), kUnitSquare.y.data()), 1.0f);
  const Figure kite{{0, 2, 0, -1}, {-1, 0, 3, 0}};  // diagonals 3 and 4
  EXPECT_FLOAT_EQ(QUAD_AREA(kite.x.data(), kite.y.data()), 6.0f);
  const Figure pentagon{{0, 4, 4, 2, 0}, {0, 0, 3, 5, 3}};  // clockwise or not, area 12 + 4
  EXPECT_FLOAT_EQ(POLYGON_AREA(5, pentagon.x.data(), pentagon.y.data()), 16.0f);
  const Figure pent_far = pentagon.moved(kX0, kY0);
  EXPECT_FLOAT_EQ(POLYGON_AREA(5, pent_far.x.data(), pent_far.y.data()), 16.0f);
  EXPECT_EQ(POLYGON_AREA(0, pentagon.x.data(), pentagon.y.data()), 0.0f);
}

// ---- Point tests -------------------------------------------------------------------------

TEST(PointInTriangle, InsideOnSidesAndCornersOutsideAndDegenerate) {
  struct Case { float x, y; bool inside; };
  const Case cases[] = {{0.25f, 0.25f, true}, {0.5f, 0.5f, true},  // on the hypotenuse
                        {1.0f, 0.0f, true},   {0.0f, 0.0f, true},   // corners
                        {0.6f, 0.6f, false},  {-0.01f, 0.5f, false}};
  const Figure far = Figure{{0, 100, 0}, {0, 0, 100}}.moved(kX0, kY0);
  for (const auto& c : cases) {
    SCOPED_TRACE(testing::Message() << c.x << "," << c.y);
    EXPECT_EQ(POINT_IN_TRIANGLE(c.x, c.y, kUnitTriangle.x.data(), kUnitTriangle.y.data()), c.inside);
    EXPECT_EQ(POINT_IN_TRIANGLE(c.x, c.y, kUnitTriangle.x.data(), kUnitTriangle.y.data(), 0.5f), c.inside);
    EXPECT_EQ(POINT_IN_TRIANGLE(kX0 + 100 * c.x, kY0 + 100 * c.y, far.x.data(), far.y.data()), c.inside);
  }
  const Figure collinear{{0, 1, 2}, {0, 1, 2}};
  for (float p : {0.0f, 0.5f, 1.0f, 3.0f})
    EXPECT_FALSE(POINT_IN_TRIANGLE(p, p, collinear.x.data(), collinear.y.data())) << p;
}

TEST(PointInQuadAndPolygonByAreas, InsideOutsideAndZeroArea) {
  const float* x = kUnitSquare.x.data();
  const float* y = kUnitSquare.y.data();
  EXPECT_TRUE(POINT_IN_QUAD(0.5f, 0.5f, x, y));
  EXPECT_TRUE(POINT_IN_QUAD(1.0f, 0.3f, x, y));
  EXPECT_FALSE(POINT_IN_QUAD(1.2f, 0.5f, x, y));
  const Figure flat{{0, 1, 2, 3}, {0, 0, 0, 0}};
  EXPECT_FALSE(POINT_IN_QUAD(1.0f, 0.0f, flat.x.data(), flat.y.data()));  // zero area: strict test

  EXPECT_TRUE(POINT_IN_POLYGON_AREAS(0.5f, 0.5f, 4, x, y));
  EXPECT_TRUE(POINT_IN_POLYGON_AREAS(0.0f, 0.5f, 4, x, y));
  EXPECT_FALSE(POINT_IN_POLYGON_AREAS(1.5f, 0.5f, 4, x, y));
  EXPECT_FALSE(POINT_IN_POLYGON_AREAS(0.5f, 0.5f, 0, x, y));
  const Figure pentagon{{0, 4, 4, 2, 0}, {0, 0, 3, 5, 3}};
  EXPECT_TRUE(POINT_IN_POLYGON_AREAS(2.0f, 4.0f, 5, pentagon.x.data(), pentagon.y.data()));
  EXPECT_FALSE(POINT_IN_POLYGON_AREAS(3.5f, 4.5f, 5, pentagon.x.data(), pentagon.y.data()));
}

TEST(PointInPolygon, UnitSquareInEveryCornerOrderWithHalfOpenSides) {
  std::array<int, 4> order = {0, 1, 2, 3};
  struct Case { float x, y; bool inside; };
  const Case cases[] = {{0.5f, 0.5f, true},  {1.5f, 0.5f, false}, {0.5f, 0.0f, true},  // bottom side
                        {0.5f, 1.0f, false},  // top side
                        {-0.5f, 0.5f, false}, {0.5f, -0.1f, false}};
  do {
    std::vector<float> x(4), y(4);
    for (int k = 0; k < 4; ++k) {
      x[k] = kUnitSquare.x[order[k]];
      y[k] = kUnitSquare.y[order[k]];
    }
    const std::vector<float> x_before = x, y_before = y;
    for (const auto& c : cases) {
      SCOPED_TRACE(testing::Message() << "order " << order[0] << order[1] << order[2] << order[3] << " point "
                                      << c.x << "," << c.y);
      EXPECT_EQ(POINT_IN_POLYGON(c.x, c.y, 6, 4, x.data(), y.data()), c.inside);
    }
    EXPECT_EQ(x, x_before);  // the caller's corners are not reordered
    EXPECT_EQ(y, y_before);
  } while (std::next_permutation(order.begin(), order.end()));
  EXPECT_FALSE(POINT_IN_POLYGON(0.5f, 0.5f, 4, 0, kUnitSquare.x.data(), kUnitSquare.y.data()));
}

TEST(OrderPolygon, ClockwiseFromDueSouth) {
  std::vector<float> x = {1, 0, 1, 0};
  std::vector<float> y = {1, 0, 0, 1};
  ORDER_POLYGON(4, x.data(), y.data());
  EXPECT_EQ(x, (std::vector<float>{0, 0, 1, 1}));
  EXPECT_EQ(y, (std::vector<float>{0, 1, 1, 0}));
}

// ---- Segment crossing -----------------------------------------------------------------------

// The code comes from where the crossing lies on each segment, end points
// included; a segment parallel to an axis is crossed as any other, and the
// same figure turned in the plane or moved far from the origin keeps its code.
TEST(SegmentIntersection, CrossingOutsideAndParallel) {
  struct Case {
    const char* what;
    std::array<float, 8> p;
    float xi, yi;
    int code;
    bool at_an_end;  // the crossing at an end point of a segment
  };
  const Case cases[] = {
      {"segments cross", {0, 0, 2, 2, 0, 2, 2, 0}, 1, 1, 0, false},
      {"lines cross beyond a segment", {0, 0, 2, 2, 3, 3, 4, 5}, 3, 3, 1, false},
      {"parallel", {0, 0, 2, 2, 0, 1, 2, 3}, 0, 0, -1, false},
      {"crossing at an end point of both", {0, 0, 2, 2, 2, 2, 3, 0}, 2, 2, 0, true},
      {"crossing at an end of the second segment", {0, 1, 4, 1, 2, 1, 3, 5}, 2, 1, 0, true},
      {"horizontal segment", {0, 1, 2, 1, 1, 0, 2, 2}, 1.5f, 1, 0, false},
      {"vertical segment", {1, 0, 1, 2, 0, 0, 2, 2}, 1, 1, 0, false},
      {"horizontal across vertical", {0, 1, 4, 1, 3, -1, 3, 5}, 3, 1, 0, false},
      {"horizontal ending short of a vertical", {0, 1, 2, 1, 3, -1, 3, 5}, 3, 1, 1, false},
      {"vertical beyond the end of a horizontal", {5, 0, 5, 2, 0, 1, 4, 1}, 5, 1, 1, false},
  };
  constexpr float turn = 0.5235988f;  // 30 degrees
  const float c = std::cos(turn), s = std::sin(turn);
  for (const auto& k : cases) {
    SCOPED_TRACE(k.what);
    float xi = -9, yi = -9;
    int code = -9;
    const auto& p = k.p;
    SEGMENT_INTERSECTION(p[0], p[1], p[2], p[3], p[4], p[5], p[6], p[7], xi, yi, code);
    EXPECT_EQ(code, k.code);
    EXPECT_FLOAT_EQ(xi, k.xi);
    EXPECT_FLOAT_EQ(yi, k.yi);
    if (k.code == -1) continue;
    // Turned 30 degrees about the origin (a crossing at an end point may
    // then fall a round-off beyond it: its point stays) ...
    std::array<float, 8> q{};
    for (int j = 0; j < 8; j += 2) {
      q[j] = c * p[j] - s * p[j + 1];
      q[j + 1] = s * p[j] + c * p[j + 1];
    }
    SEGMENT_INTERSECTION(q[0], q[1], q[2], q[3], q[4], q[5], q[6], q[7], xi, yi, code);
    if (!k.at_an_end) EXPECT_EQ(code, k.code) << "turned";
    EXPECT_NEAR(xi, c * k.xi - s * k.yi, 1e-5f) << "turned";
    EXPECT_NEAR(yi, s * k.xi + c * k.yi, 1e-5f) << "turned";
    // ... and moved to projected coordinates, 100 times larger.
    SEGMENT_INTERSECTION(kX0 + 100 * p[0], kY0 + 100 * p[1], kX0 + 100 * p[2], kY0 + 100 * p[3], kX0 + 100 * p[4],
                         kY0 + 100 * p[5], kX0 + 100 * p[6], kY0 + 100 * p[7], xi, yi, code);
    EXPECT_EQ(code, k.code) << "far";
    EXPECT_EQ(xi, kX0 + 100 * k.xi) << "far";
    EXPECT_EQ(yi, kY0 + 100 * k.yi) << "far";
  }
}

// ---- Polygon cell geometry ---------------------------------------------------------------------

namespace {

struct CellGeometry {
  float area = 0, xc = 0, yc = 0;
  std::vector<float> fnx, fny, ds, dsx, dsy, rx, ry, rnx, rny, rpx, rpy;
};

CellGeometry cell_geometry(const Figure& f) {
  const int n = static_cast<int>(f.x.size());
  const int capacity = n + 2;
  CellGeometry g;
  for (auto* v : {&g.fnx, &g.fny, &g.ds, &g.dsx, &g.dsy, &g.rx, &g.ry, &g.rnx, &g.rny, &g.rpx, &g.rpy})
    v->assign(static_cast<std::size_t>(capacity), -99.0f);
  POLYGON_CELL_GEOMETRY(capacity, n, f.x.data(), f.y.data(), g.area, g.xc, g.yc, g.fnx.data(), g.fny.data(),
                        g.ds.data(), g.dsx.data(), g.dsy.data(), g.rx.data(), g.ry.data(), g.rnx.data(),
                        g.rny.data(), g.rpx.data(), g.rpy.data());
  return g;
}

}  // namespace

TEST(PolygonCellGeometry, UnitSquareInBothOrientations) {
  // Sides of the counter-clockwise square: bottom, right, top, left.
  const float nx[4] = {0, 1, 0, -1};
  const float ny[4] = {-1, 0, 1, 0};
  const Figure clockwise{{0, 0, 1, 1}, {0, 1, 1, 0}};  // sides: left, top, right, bottom
  const int cw_side[4] = {3, 2, 1, 0};                // ccw side k is cw side cw_side[k]
  const CellGeometry ccw = cell_geometry(kUnitSquare);
  const CellGeometry cw = cell_geometry(clockwise);
  for (const CellGeometry* g : {&ccw, &cw}) {
    EXPECT_FLOAT_EQ(g->area, 1.0f);
    EXPECT_FLOAT_EQ(g->xc, 0.5f);
    EXPECT_FLOAT_EQ(g->yc, 0.5f);
  }
  for (int k = 0; k < 4; ++k) {
    SCOPED_TRACE(k + 1);
    for (const auto& [g, s] : {std::pair{&ccw, k}, std::pair{&cw, cw_side[k]}}) {
      EXPECT_FLOAT_EQ(g->fnx[s], nx[k]);
      EXPECT_FLOAT_EQ(g->fny[s], ny[k]);
      EXPECT_FLOAT_EQ(g->ds[s], 1.0f);
      EXPECT_FLOAT_EQ(g->dsx[s], nx[k]);
      EXPECT_FLOAT_EQ(g->dsy[s], ny[k]);
      EXPECT_FLOAT_EQ(g->rx[s], 0.5f * nx[k]);  // centroid to midpoint: all normal
      EXPECT_FLOAT_EQ(g->ry[s], 0.5f * ny[k]);
      EXPECT_FLOAT_EQ(g->rnx[s], 0.5f * nx[k]);
      EXPECT_FLOAT_EQ(g->rny[s], 0.5f * ny[k]);
      EXPECT_FLOAT_EQ(g->rpx[s], 0.0f);
      EXPECT_FLOAT_EQ(g->rpy[s], 0.0f);
    }
  }
  EXPECT_EQ(ccw.fnx[4], -99.0f);  // nothing written beyond the n sides
}

TEST(PolygonCellGeometry, SkewedTriangleSplitsWhereTheNormalLeavesTheCell) {
  // Triangle (0,0), (10,0), (11,1): centroid (7, 1/3). For side 2, from (10,0)
  // to (11,1), the point level with its midpoint (10.5, 0.5) on the line through
  // the centroid lies outside; the segment toward it leaves the cell through
  // side 3 at (10 + 1/12, 11/12).
  const Figure tri{{0, 10, 11}, {0, 0, 1}};
  const CellGeometry g = cell_geometry(tri);
  EXPECT_FLOAT_EQ(g.area, 5.0f);
  EXPECT_NEAR(g.xc, 7.0f, 1e-5f);
  EXPECT_NEAR(g.yc, 1.0f / 3.0f, 1e-6f);
  const float h = 0.70710678f;
  EXPECT_NEAR(g.fnx[1], h, 1e-6f);
  EXPECT_NEAR(g.fny[1], -h, 1e-6f);
  EXPECT_NEAR(g.ds[1], 1.4142136f, 1e-6f);
  EXPECT_NEAR(g.rx[1], 3.5f, 1e-5f);
  EXPECT_NEAR(g.ry[1], 0.5f - 1.0f / 3.0f, 1e-5f);
  EXPECT_NEAR(g.rpx[1], 10.0f + 1.0f / 12.0f - 7.0f, 1e-5f);
  EXPECT_NEAR(g.rpy[1], 11.0f / 12.0f - 1.0f / 3.0f, 1e-5f);
  EXPECT_NEAR(g.rnx[1], 5.0f / 12.0f, 1e-5f);
  EXPECT_NEAR(g.rny[1], -5.0f / 12.0f, 1e-5f);
  // Every side: the two parts add up to r, and the normal part lies along the normal.
  for (int k = 0; k < 3; ++k) {
    SCOPED_TRACE(k + 1);
    EXPECT_NEAR(g.rnx[k] + g.rpx[k], g.rx[k], 1e-5f);
    EXPECT_NEAR(g.rny[k] + g.rpy[k], g.ry[k], 1e-5f);
    EXPECT_NEAR(g.rnx[k] * g.fny[k] - g.rny[k] * g.fnx[k], 0.0f, 1e-5f);
    EXPECT_GT(g.rx[k] * g.fnx[k] + g.ry[k] * g.fny[k], 0.0f);  // normal away from the centroid
  }
}

// A quad with sides parallel to the y axis, skewed as the elements by the
// walls of a flaring basin are (corners (0,0), (200,-400), (200,-100),
// (0,100), centroid (350/3, -125)): the normals from the middles of both
// vertical sides leave it before they come level with the centroid, the east
// one through the bottom at (125, -250), the west one through the top at (50,
// 50), and each side's offsets split there. The same quad turned 30 degrees
// and moved to projected coordinates splits them alike: the split was found
// only where neither the normal's segment nor the side it leaves through lay
// parallel to an axis (unturned, s stood at the whole 250/3 and -350/3).
TEST(PolygonCellGeometry, SidesParallelToAnAxisSplitAsTurned) {
  const Figure quad{{0, 200, 200, 0}, {0, -400, -100, 100}};
  constexpr float turn = 0.5235988f;  // 30 degrees
  const float c = std::cos(turn), s = std::sin(turn);
  Figure turned = quad;
  for (size_t k = 0; k < 4; ++k) {
    turned.x[k] = c * quad.x[k] - s * quad.y[k];
    turned.y[k] = s * quad.x[k] + c * quad.y[k];
  }
  struct Expected {
    int side;
    float snx, sny, tx, ty;  // s = m - q and t = q - c, unturned
  };
  const Expected sides[] = {{1, 75.0f, 0.0f, 25.0f / 3.0f, -125.0f}, {3, -50.0f, 0.0f, -200.0f / 3.0f, 175.0f}};
  const struct {
    const char* what;
    Figure figure;
    float angle;
    float tolerance;
  } placements[] = {{"unturned", quad, 0.0f, 1e-3f},
                    // single precision holds x there to 1/32 m
                    {"far from the origin", quad.moved(kX0, kY0), 0.0f, 0.05f},
                    {"turned 30 degrees", turned, turn, 1e-2f}};
  for (const auto& p : placements) {
    SCOPED_TRACE(p.what);
    const CellGeometry g = cell_geometry(p.figure);
    const float pc = std::cos(p.angle), ps = std::sin(p.angle);
    for (const auto& e : sides) {
      SCOPED_TRACE(e.side + 1);
      const auto k = static_cast<size_t>(e.side);
      EXPECT_NEAR(g.rnx[k], pc * e.snx - ps * e.sny, p.tolerance);
      EXPECT_NEAR(g.rny[k], ps * e.snx + pc * e.sny, p.tolerance);
      EXPECT_NEAR(g.rpx[k], pc * e.tx - ps * e.ty, p.tolerance);
      EXPECT_NEAR(g.rpy[k], ps * e.tx + pc * e.ty, p.tolerance);
    }
  }
}

// ---- Corner weights ------------------------------------------------------------------------------

TEST(TriangleWeights, BarycentricWeightsReproduceLinearFields) {
  float w[3];
  TRIANGLE_WEIGHTS(0.25f, 0.25f, kUnitTriangle.x.data(), kUnitTriangle.y.data(), w);
  EXPECT_FLOAT_EQ(w[0], 0.5f);
  EXPECT_FLOAT_EQ(w[1], 0.25f);
  EXPECT_FLOAT_EQ(w[2], 0.25f);
  TRIANGLE_WEIGHTS(0.0f, 1.0f, kUnitTriangle.x.data(), kUnitTriangle.y.data(), w);
  EXPECT_FLOAT_EQ(w[2], 1.0f);

  // A linear field f = 3 + 2x - y is reproduced, far from the origin too.
  const Figure tri = Figure{{0, 120, 30}, {0, 40, 90}}.moved(kX0, kY0);
  const float px = kX0 + 50, py = kY0 + 40;
  TRIANGLE_WEIGHTS(px, py, tri.x.data(), tri.y.data(), w);
  auto f = [](float x, float y) { return 3.0f + 2.0f * (x - kX0) - (y - kY0); };
  float value = 0;
  for (int k = 0; k < 3; ++k) value += w[k] * f(tri.x[k], tri.y[k]);
  EXPECT_NEAR(value, f(px, py), 1e-3f);
}

TEST(InverseDistanceWeights, CentreCornerAndUnusedCapacity) {
  float w4[4];
  QUAD_WEIGHTS(0.5f, 0.5f, kUnitSquare.x.data(), kUnitSquare.y.data(), w4);
  for (float v : w4) EXPECT_FLOAT_EQ(v, 0.25f);

  std::vector<float> w(6, -1.0f);
  POLYGON_WEIGHTS(1.0f, 1.0f, 6, 4, kUnitSquare.x.data(), kUnitSquare.y.data(), w.data());
  EXPECT_NEAR(w[2], 1.0f, 1e-5f);  // the corner on the point
  for (int k : {0, 1, 3}) {
    EXPECT_GT(w[k], 0.0f);
    EXPECT_LT(w[k], 1.5e-6f);
  }
  EXPECT_EQ(w[4], 0.0f);
  EXPECT_EQ(w[5], 0.0f);
  float sum = 0;
  for (float v : w) sum += v;
  EXPECT_NEAR(sum, 1.0f, 1e-6f);
}

// A figure with no extent in one direction has no normalised coordinates: the
// weights are not numbers, which stops the run on the console only.
TEST(CornerWeights, WeightsThatAreNotNumbersStopOnTheConsoleOnly) {
  DiagFileScope diag;
  {
    ConsoleCapture console("\n");
    const Figure line{{0, 1, 2}, {0, 1, 2}};
    float w[3];
    EXPECT_EQ(run_expecting_stop([&] { TRIANGLE_WEIGHTS(0.5f, 0.5f, line.x.data(), line.y.data(), w); }), 1);
    EXPECT_EQ(console.text(),
              " ERROR: Problem calculating interpolation coefficients\n"
              " w =             NaN            NaN            NaN\n"
              " sum = w(1:3) =             NaN\n"
              " xt(1:3) =   0.0000000E+00   1.000000       2.000000\n"
              " yt(1:3) =   0.0000000E+00   1.000000       2.000000\n"
              " xi =   0.5000000\n"
              " yi =   0.5000000\n"
              " d =   0.0000000E+00\n"
              "   Press any key to continue.\n");
  }
  {
    ConsoleCapture console("");
    const Figure flat{{0, 1, 1, 0}, {2, 2, 2, 2}};
    float w[4];
    EXPECT_EQ(run_expecting_stop([&] { QUAD_WEIGHTS(0.5f, 2.0f, flat.x.data(), flat.y.data(), w); }), 1);
    const std::string text = console.text();
    EXPECT_EQ(text.rfind(" ERROR: Problem calculating quadrilateral interpolation coefficients\n w(1:4) = ", 0), 0u);
    EXPECT_NE(text.find("\n wsum =             NaN\n xq(1:4) = "), std::string::npos);
    EXPECT_NE(text.find("\n xi =   0.5000000\n yi =    2.000000\n   Press any key to continue.\n"), std::string::npos);
  }
  {
    ConsoleCapture console("");
    const Figure flat{{3, 3, 3}, {0, 1, 2}};
    std::vector<float> w(5);
    EXPECT_EQ(run_expecting_stop([&] { POLYGON_WEIGHTS(3.0f, 1.0f, 5, 3, flat.x.data(), flat.y.data(), w.data()); }),
              1);
    const std::string text = console.text();
    EXPECT_EQ(text.rfind(" ERROR: Problem calculating polygon interpolation coefficients\n", 0), 0u);
    // All five entries of w are listed, the three corners of x and y.
    EXPECT_NE(text.find(" w(1:np) =             NaN            NaN            NaN  0.0000000E+00  0.0000000E+00\n"),
              std::string::npos);
    EXPECT_NE(text.find(" xp(1:np) =    3.000000       3.000000       3.000000\n"), std::string::npos);
    EXPECT_NE(text.find("   Press any key to continue.\n"), std::string::npos);
  }
  EXPECT_EQ(diag.text(), "");  // nothing in the diagnostic file
}

// ---- Points in a rotated curvilinear grid ---------------------------------------------------------

TEST(WindGridSearch, BilinearWeightsExpandingWindowAndMissedPoint) {
  DiagFileScope diag;
  ConsoleCapture console;
  // 6 x 3 nodes at 10 m by 20 m in grid coordinates; the grid is turned 30
  // degrees and its origin lies at (1000, 2000).
  const int ni = 6, nj = 3;
  qel::Array2<float> xg(ni, nj), yg(ni, nj);
  for (int j = 1; j <= nj; ++j)
    for (int i = 1; i <= ni; ++i) {
      xg(i, j) = 10.0f * (i - 1);
      yg(i, j) = 20.0f * (j - 1);
    }
  const float angle = 30.0f, x0 = 1000.0f, y0 = 2000.0f;
  const float c = std::cos(angle * 0.017453292f), s = std::sin(angle * 0.017453292f);
  // Targets given in grid coordinates, passed in world coordinates.
  const float local[4][2] = {{15, 30}, {12, 25}, {47, 5}, {100, 10}};
  std::vector<float> xp, yp;
  for (const auto& p : local) {
    xp.push_back(x0 + p[0] * c - p[1] * s);
    yp.push_back(y0 + p[0] * s + p[1] * c);
  }
  qel::Array2<int> ind(2, 4);
  qel::Array3<float> w(2, 2, 4);
  ind.fill(-5);
  w.fill(-5.0f);
  WIND_GRID_SEARCH(ni, nj, xg, yg, angle, x0, y0, 4, xp.data(), yp.data(), ind, w);

  struct Hit { int i, j; float w11, w21, w12, w22; };
  const Hit hits[3] = {{2, 2, 0.25f, 0.25f, 0.25f, 0.25f},  // cell centre
                       {2, 2, 0.6f, 0.15f, 0.2f, 0.05f},    // a = 0.2 along i, b = 0.25 along j
                       {5, 1, 0.225f, 0.525f, 0.075f, 0.175f}};  // a = 0.7, b = 0.25
  for (int t = 1; t <= 3; ++t) {
    SCOPED_TRACE(t);
    const Hit& h = hits[t - 1];
    EXPECT_EQ(ind(1, t), h.i);
    EXPECT_EQ(ind(2, t), h.j);
    EXPECT_NEAR(w(1, 1, t), h.w11, 1e-4f);
    EXPECT_NEAR(w(2, 1, t), h.w21, 1e-4f);
    EXPECT_NEAR(w(1, 2, t), h.w12, 1e-4f);
    EXPECT_NEAR(w(2, 2, t), h.w22, 1e-4f);
  }
  // The point beyond the grid keeps the caller's entries.
  EXPECT_EQ(ind(1, 4), -5);
  EXPECT_EQ(w(2, 2, 4), -5.0f);
  // Point 3 lies two cells beyond the window around point 2; point 4 lies in no cell.
  // The missed point is reported by number and grid coordinates (about 100, 10).
  const std::string expected =
      "   Expanding search:            1           4           1           2\n"
      "   Expanding search:            1           5           1           2\n"
      "   Expanding search:            3           5           1           2\n"
      "   Expanding search:            2           5           1           2\n"
      "   Expanding search:            1           5           1           2\n"
      "   No wind grid cell found for QEL cell i,x,y =            4   ";
  EXPECT_EQ(console.text().substr(0, expected.size()), expected);
  EXPECT_EQ(diag.text(), console.text());
}
