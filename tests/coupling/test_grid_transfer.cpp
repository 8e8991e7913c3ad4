// Fields through the coupling's transfers between a turned flow grid and a
// turned wave grid with unequal cells: constants come back, linear fields in
// world coordinates are reproduced wherever the builders interpolate, and
// points outside the other grid follow the extrapolation modes.
//
// Expected values come from the world positions of cells and wave nodes in
// double precision; the coefficient records are read only to learn which
// rule placed a point (count and weights).
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <fstream>
#include <functional>
#include <sstream>
#include <string>
#include <vector>

#include "BND_DATA.h"
#include "FLOW_DATA.h"
#include "GRID_DATA.h"
#include "STEER_DATA.h"
#include "WAVE_FIELD_DATA.h"
#include "base/platform.h"
#include "coupling/interp_coefficients.h"
#include "support/grid_fixtures.h"
#include "support/mesh_fixtures.h"
#include "coupling/coupling_fixture.h"

namespace {

using namespace WAVE_FIELD_DATA;
using qel::test::World;

constexpr double kPi = 3.14159265358979323846;

// The linear field a + b X + c Y and the length of its gradient.
struct Linear {
  double a = 40.0, b = 0.3, c = -0.2;
  double at(World p) const { return a + b * p.x + c * p.y; }
  double slope() const { return std::hypot(b, c); }
};

double distance(World p, World q) { return std::hypot(p.x - q.x, p.y - q.y); }

double taper(double d, double D) { return D <= 0.0 ? 0.0 : 0.5 + 0.5 * std::cos(kPi * std::min(d, D) / D); }

// The flow grids of the tests, each turned 30 degrees and moved away from the
// origin (the mesh keeps its own world coordinates).
enum class Flow { tel, cart, mesh };

class GridTransfer : public ::testing::TestWithParam<Flow> {
 protected:
  void SetUp() override {
    switch (GetParam()) {
      case Flow::tel:  // 2:1 refinement, one land cell
        qel::test::grid_tel_transition();
        break;
      case Flow::cart:  // unequal columns and rows, one land cell (column 3, row 2)
        qel::test::grid_cart(6, 4, {4, 10, 15, 23, 28, 36}, {5, 9, 16, 20},
                             {1, 1, 1, 1, 1, 1, 1, 1, 0, 1, 1, 1, 1, 1, 1, 1, 1, 1, 1, 1, 1, 1, 1, 1},
                             std::vector<float>(24, 2.0f));
        break;
      case Flow::mesh:
        qel::test::read_mesh(dir, qel::test::mesh_grid_text(5, 4, 8.0f));
        break;
    }
    if (GetParam() != Flow::mesh) {
      GRID_DATA::xorigin = 500.0f;
      GRID_DATA::yorigin = 300.0f;
      GRID_DATA::grid_angle = 30.0f;
    }
    RUN_DATA::flow_path = dir.dir();
    FLOW_DATA::iwet.allocate(GRID_DATA::ncellsd);
    FLOW_DATA::iwet.fill(1);
    BND_DATA::n_open_bnd = 0;
    BND_DATA::open_bnd.deallocate();
    STEER_DATA::f2w_extrap_mode = STEER_DATA::w2f_extrap_mode = 1;
    STEER_DATA::f2w_extrap_dist = 9.0f;
    STEER_DATA::w2f_extrap_dist = 7.0f;
    // The wave grid runs at 10 degrees with unequal columns and rows, placed
    // so that its node (5, 4) falls just off the centre of one flow cell,
    // inside the builders' coincidence rule.
    const std::vector<float> widths = {3, 2.5f, 4, 3.5f, 2, 3, 4.5f, 3, 2.5f, 4, 3, 3.5f, 2, 4, 3};
    const std::vector<float> heights = {2.5f, 3, 3.5f, 2, 4, 3, 2.5f, 3.5f, 3, 4, 3};
    int near_cell = 0;
    World offset{0.0, 0.0};
    switch (GetParam()) {
      case Flow::tel: near_cell = 1, offset = {0.1, -0.15}; break;      // 20 m cell: within 0.2 m
      case Flow::cart: near_cell = 16, offset = {0.03, -0.02}; break;   // 8 x 4 m cell: within 0.08, 0.04 m
      case Flow::mesh: near_cell = 1, offset = {0.2, -0.15}; break;     // within a tenth of sqrt(32 m^2)
    }
    const World centre = qel::test::flow_centre(near_cell);
    const double node_x = 3 + 2.5 + 4 + 3.5 + 1, node_y = 2.5 + 3 + 3.5 + 1;  // node (5, 4) in the wave frame
    const World from_origin = qel::test::to_world(0.0, 0.0, 10.0, node_x, node_y);
    qel::test::set_wave_grid(static_cast<float>(centre.x + offset.x - from_origin.x),
                             static_cast<float>(centre.y + offset.y - from_origin.y), 10.0f, widths, heights);
    f2w_file = dir.file("Intpcoef_flwav.bin");
    w2f_file = dir.file("Intpcoef_wavfl.bin");
  }

  void build() {
    FLOW_TO_WAVE_COEFFICIENTS();
    WAVE_TO_FLOW_COEFFICIENTS();
  }

  // The builder's rule per wave node of a mesh, from its "Poly2cart.xyz"
  // (1 coincident, 2 triangle, 3 polygon, 4 extrapolated), i outer, j inner.
  std::vector<int> mesh_rules() const {
    std::ifstream in(dir.file("Poly2cart.xyz"));
    std::vector<int> rules;
    double x, y;
    int r;
    while (in >> x >> y >> r) rules.push_back(r);
    return rules;
  }

  qel::test::TempDir dir;
  qel::test::DiagFileScope diag;
  qel::ConsoleCapture console;
};

// Flow to wave: what a wave node must get from a flow field F, by the rule
// that placed it. Counts every rule met.
struct RuleCounts {
  int coincident = 0, rectangle = 0, triangle = 0, polygon = 0, outside = 0, strip = 0;
};

TEST_P(GridTransfer, ConstantComesBackBothWays) {
  build();
  qel::Array1<float> f(GRID_DATA::ncellsd);
  f.fill(7.25f);
  qel::Array2<float> w(ni, nj);
  w.fill(123.0f);
  TO_WAVE_GRID_SCALAR(f, w, 1);
  int reached = 0;
  for (int i = 1; i <= ni; ++i)
    for (int j = 1; j <= nj; ++j) {
      const int n = f2w_cells(0, i, j);
      if (n < 0) {
        EXPECT_EQ(w(i, j), 123.0f);
        continue;
      }
      const bool listed = n >= 1 && (n > 1 || f2w_weights(1, i, j) > 1e-6f);
      if (!listed) continue;  // outside: the taper (see the modes test)
      ++reached;
      EXPECT_NEAR(w(i, j), 7.25f, 7.25f * 3e-7f) << i << "," << j;
    }
  EXPECT_GE(reached, 5);

  qel::Array2<float> g(ni, nj);
  g.fill(7.25f);
  qel::Array1<float> out(GRID_DATA::ncellsd);
  TO_FLOW_GRID_SCALAR(g, out);
  for (int c = 1; c <= GRID_DATA::ncellsd; ++c) {
    const int a = w2f_cells(1, c), b = w2f_cells(2, c);
    if (a >= 1) {
      EXPECT_NEAR(out(c), 7.25f, 7.25f * 3e-7f) << c;
    } else {
      // Outside the wave nodes: the nearest node's value, tapered.
      const double d = distance(qel::test::flow_centre(c), qel::test::wave_node(-a, -b));
      EXPECT_NEAR(out(c), 7.25 * taper(d, 7.0), 2e-4) << c;
    }
  }
}

TEST_P(GridTransfer, LinearFieldReproducedWhereTheBuildersInterpolate) {
  build();
  const Linear lin;
  const double tol = 5e-4;  // single-precision world coordinates of a few hundred metres
  qel::Array1<float> f(GRID_DATA::ncellsd);
  for (int c = 1; c <= GRID_DATA::ncellsd; ++c) f(c) = static_cast<float>(lin.at(qel::test::flow_centre(c)));
  qel::Array2<float> w(ni, nj);
  w.fill(-1.0f);
  TO_WAVE_GRID_SCALAR(f, w, 1);
  const std::vector<int> rules = GetParam() == Flow::mesh ? mesh_rules() : std::vector<int>{};
  if (GetParam() == Flow::mesh) {
    ASSERT_EQ(rules.size(), static_cast<std::size_t>(ni * nj));
  }
  RuleCounts seen;
  for (int i = 1; i <= ni; ++i)
    for (int j = 1; j <= nj; ++j) {
      const World p = qel::test::wave_node(i, j);
      const int n = f2w_cells(0, i, j);
      const int rule = rules.empty() ? 0 : rules[static_cast<std::size_t>((i - 1) * nj + j - 1)];
      // A node over a cell between its centre and a closed side (or land)
      // takes the field on the line of the outermost centres: its weights
      // interpolate at that point, moved from the node across the side by
      // less than half the cell.
      if (GetParam() != Flow::mesh && (n == 1 || n == 3 || n == 4)) {
        World q{0.0, 0.0};
        double wsum = 0.0, half = 0.0;
        for (int k = 1; k <= n; ++k) {
          const int c = f2w_cells(k, i, j);
          const World x = qel::test::flow_centre(c);
          const double wk = f2w_weights(k, i, j);
          q.x += wk * x.x;
          q.y += wk * x.y;
          wsum += wk;
          half = std::max(half, 0.5 * std::hypot(GRID_DATA::dx(c), GRID_DATA::dy(c)));
        }
        q.x /= wsum;
        q.y /= wsum;
        const int c = f2w_cells(1, i, j);
        if (distance(p, q) > 0.01 * std::hypot(GRID_DATA::dx(c), GRID_DATA::dy(c)) + 1e-3) {
          ++seen.strip;
          EXPECT_LE(distance(p, q), half + 1e-3);
          EXPECT_NEAR(w(i, j), lin.at(q), tol) << "node " << i << "," << j << " n=" << n;
          continue;
        }
      }
      if (GetParam() == Flow::mesh ? rule == 2 : (n == 3 || n == 4)) {
        (n == 4 ? seen.rectangle : seen.triangle)++;
        EXPECT_NEAR(w(i, j), lin.at(p), tol) << "node " << i << "," << j << " n=" << n;
      } else if (GetParam() == Flow::mesh ? rule == 1 : n == 1) {
        // On a cell centre (to 1% of the cell's sides, or a tenth of the
        // smallest cell's side on a mesh): that cell's value.
        ++seen.coincident;
        const int c = f2w_cells(1, i, j);
        EXPECT_EQ(w(i, j), f(c));
        const double snap = GetParam() == Flow::mesh ? 0.1 * std::sqrt(GRID_DATA::areamin) * std::sqrt(2.0)
                                                     : 0.01 * std::hypot(GRID_DATA::dx(c), GRID_DATA::dy(c));
        EXPECT_LE(distance(p, qel::test::flow_centre(c)), snap + 1e-3);
        EXPECT_NEAR(w(i, j), lin.at(p), lin.slope() * snap + tol);
      } else if (rule == 3) {
        ++seen.polygon;  // inverse-distance weights: between the values of the polygon's cells
        double lo = 1e30, hi = -1e30;
        for (int k = 1; k <= n; ++k) {
          lo = std::min(lo, static_cast<double>(f(f2w_cells(k, i, j))));
          hi = std::max(hi, static_cast<double>(f(f2w_cells(k, i, j))));
        }
        EXPECT_GE(w(i, j), lo - tol);
        EXPECT_LE(w(i, j), hi + tol);
      } else {
        ++seen.outside;
      }
    }
  EXPECT_GE(seen.coincident, 1);
  EXPECT_GT(seen.triangle, 0);
  EXPECT_GT(seen.outside, 0);
  if (GetParam() == Flow::cart) {
    EXPECT_GT(seen.rectangle, 0);
  }
  if (GetParam() != Flow::mesh) {
    EXPECT_GT(seen.strip, 0);
  }

  // Wave to flow: bilinear in the wave cell that holds the centre; a centre
  // within half a node's cell of a node outside their hull takes the node's
  // value.
  qel::Array2<float> g(ni, nj);
  for (int i = 1; i <= ni; ++i)
    for (int j = 1; j <= nj; ++j) g(i, j) = static_cast<float>(lin.at(qel::test::wave_node(i, j)));
  qel::Array1<float> out(GRID_DATA::ncellsd);
  TO_FLOW_GRID_SCALAR(g, out);
  int bilinear = 0;
  for (int c = 1; c <= GRID_DATA::ncellsd; ++c) {
    const int a = w2f_cells(1, c), b = w2f_cells(2, c);
    const World p = qel::test::flow_centre(c);
    if (a < 1) continue;
    const bool on_node = w2f_weights(1, c) == 1.0f && w2f_weights(2, c) == 0.0f && w2f_weights(3, c) == 0.0f &&
                         w2f_weights(4, c) == 0.0f;
    if (on_node) {
      EXPECT_EQ(out(c), g(a, b));
      EXPECT_NEAR(out(c), lin.at(p), lin.slope() * 0.5 * std::hypot(wdx(a), wdy(b)) + tol) << c;
    } else {
      ++bilinear;
      EXPECT_NEAR(out(c), lin.at(p), tol) << "cell " << c;
    }
  }
  EXPECT_GT(bilinear, 3);
}

// Wave nodes outside the flow grid near an open boundary take the nearest
// boundary cell's value by the extrapolation mode; elsewhere outside they keep
// what they had. A dry nearest cell gives the fill value in every mode that
// writes. (On a mesh an outside node always takes the nearest cell's value.)
class GridTransferOutside : public GridTransfer {};

TEST_P(GridTransferOutside, ExtrapolationModes) {
  // Every active cell on the open boundary: all outside nodes extrapolate.
  BND_DATA::n_open_bnd = 1;
  BND_DATA::open_bnd.allocate(1);
  auto& rec = BND_DATA::open_bnd(1);
  rec.kind = 3;
  rec.nbcells = GRID_DATA::ncells;
  rec.cells.allocate(GRID_DATA::ncells);
  rec.faces.allocate(GRID_DATA::ncells);
  for (int c = 1; c <= GRID_DATA::ncells; ++c) rec.cells(c) = c;
  build();
  // The nearest cell of the first outside node is dry.
  int dry = 0;
  for (int i = 1; i <= ni && dry == 0; ++i)
    for (int j = 1; j <= nj && dry == 0; ++j)
      if (f2w_cells(0, i, j) == 0) dry = f2w_cells(1, i, j);
  ASSERT_GT(dry, 0);
  FLOW_DATA::iwet(dry) = 0;
  qel::Array1<float> f(GRID_DATA::ncellsd);
  for (int c = 1; c <= GRID_DATA::ncellsd; ++c) f(c) = 10.0f + static_cast<float>(c);
  const float old = 4.0f;
  struct Case {
    int mode;
    std::function<double(double w, double F)> value;  // expected from the taper w and the source value F
  } cases[] = {
      {0, [&](double, double) { return old; }},
      {1, [&](double w, double F) { return w * F; }},
      {2, [&](double w, double F) { return (1 - w) * old + w * F; }},
      {3, [&](double, double F) { return F; }},
  };
  for (const auto& cs : cases) {
    qel::Array2<float> w(ni, nj);
    w.fill(old);
    TO_WAVE_GRID_SCALAR(f, w, cs.mode);
    int outside = 0, dry_source = 0;
    for (int i = 1; i <= ni; ++i)
      for (int j = 1; j <= nj; ++j) {
        if (f2w_cells(0, i, j) != 0) continue;
        ++outside;
        const int c = f2w_cells(1, i, j);
        const double wt = taper(distance(qel::test::wave_node(i, j), qel::test::flow_centre(c)), 9.0);
        if (c == dry && cs.mode > 0) {
          ++dry_source;
          EXPECT_EQ(w(i, j), -999.0f);
          continue;
        }
        EXPECT_NEAR(w(i, j), cs.value(wt, f(c)), 2e-4 * f(c)) << "mode " << cs.mode << " node " << i << "," << j;
      }
    EXPECT_GT(outside, 20);
    if (cs.mode > 0) {
      EXPECT_GT(dry_source, 0);
    }
  }
}

std::string flow_name(const ::testing::TestParamInfo<Flow>& info) {
  switch (info.param) {
    case Flow::tel: return "Telescoping";
    case Flow::cart: return "Cartesian";
    default: return "Mesh";
  }
}

INSTANTIATE_TEST_SUITE_P(Grids, GridTransfer, ::testing::Values(Flow::tel, Flow::cart, Flow::mesh), flow_name);
INSTANTIATE_TEST_SUITE_P(Grids, GridTransferOutside, ::testing::Values(Flow::tel, Flow::cart), flow_name);

// A vector goes both ways component by component, unturned: the same as two
// scalars.
TEST(GridTransferVector, ComponentsAsScalars) {
  qel::test::TempDir dir;
  qel::test::DiagFileScope diag;
  qel::ConsoleCapture console;
  qel::test::grid_cart_uniform(5, 4, 6.0f);
  FLOW_DATA::iwet.allocate(GRID_DATA::ncellsd);
  FLOW_DATA::iwet.fill(1);
  FLOW_DATA::iwet(3) = 0;
  BND_DATA::n_open_bnd = 0;
  STEER_DATA::f2w_extrap_mode = STEER_DATA::w2f_extrap_mode = 2;
  qel::test::set_wave_grid(-4.0f, -3.0f, 15.0f, {4, 5, 3, 6, 4, 5, 4}, {3, 4, 5, 4, 3, 5});
  f2w_file = dir.file("a.bin");
  w2f_file = dir.file("b.bin");
  FLOW_TO_WAVE_COEFFICIENTS();
  WAVE_TO_FLOW_COEFFICIENTS();
  qel::Array1<float> fx(GRID_DATA::ncellsd), fy(GRID_DATA::ncellsd);
  for (int c = 1; c <= GRID_DATA::ncellsd; ++c) {
    fx(c) = static_cast<float>(c % 7) - 3.0f;
    fy(c) = 0.5f * static_cast<float>(c % 5);
  }
  for (int mode = 0; mode <= 3; ++mode) {
    qel::Array2<float> wx(ni, nj), wy(ni, nj), sx(ni, nj), sy(ni, nj);
    wx.fill(1.0f);
    wy.fill(2.0f);
    sx.fill(1.0f);
    sy.fill(2.0f);
    TO_WAVE_GRID_VECTOR(fx, fy, wx, wy, mode);
    TO_WAVE_GRID_SCALAR(fx, sx, mode);
    TO_WAVE_GRID_SCALAR(fy, sy, mode);
    EXPECT_EQ(wx.storage(), sx.storage()) << mode;
    EXPECT_EQ(wy.storage(), sy.storage()) << mode;
  }
  qel::Array2<float> gx(ni, nj), gy(ni, nj);
  for (int i = 1; i <= ni; ++i)
    for (int j = 1; j <= nj; ++j) {
      gx(i, j) = static_cast<float>(i * j);
      gy(i, j) = static_cast<float>(i - 2 * j);
    }
  qel::Array1<float> ox(GRID_DATA::ncellsd), oy(GRID_DATA::ncellsd), px(GRID_DATA::ncellsd), py(GRID_DATA::ncellsd);
  TO_FLOW_GRID_VECTOR(gx, gy, ox, oy);
  TO_FLOW_GRID_SCALAR(gx, px);
  TO_FLOW_GRID_SCALAR(gy, py);
  EXPECT_EQ(ox.storage(), px.storage());
  EXPECT_EQ(oy.storage(), py.storage());
}

// A wave-to-flow record whose corner weights sum to 1e-6 or less gives the
// fill value.
TEST(GridTransferFill, NoWeightGivesFill) {
  qel::test::grid_cart_uniform(2, 2, 10.0f);
  qel::test::set_wave_grid(0.0f, 0.0f, 0.0f, {10, 10}, {10, 10});
  w2f_cells.fill(1);
  w2f_weights.fill(0.0f);
  w2f_weights(1, 2) = 0.5e-6f;
  w2f_weights(3, 2) = 0.5e-6f;
  w2f_weights(1, 3) = 1.0f;
  qel::Array2<float> g(2, 2);
  g.fill(3.0f);
  qel::Array1<float> out(GRID_DATA::ncellsd);
  TO_FLOW_GRID_SCALAR(g, out);
  EXPECT_EQ(out(1), -999.0f);
  EXPECT_EQ(out(2), -999.0f);
  EXPECT_EQ(out(3), 3.0f);
}

}  // namespace
