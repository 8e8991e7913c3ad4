// Weighted least-squares and finite-difference operators; one-cell sums,
// curvature and the face-normal derivative.
#include <gtest/gtest.h>

#include <cmath>
#include <string>
#include <vector>

#include "DER_LIB.h"
#include "FLOW_DATA.h"
#include "GRID_DATA.h"
#include "numerics/der_fixture.h"
#include "numerics/der_coef_wls.h"
#include "numerics/der_grad.h"
#include "numerics/der_onecell.h"
#include "numerics/der_settings.h"
#include "base/platform.h"
#include "support/grid_fixtures.h"
#include "support/run_helpers.h"

using qel::test::field;
using qel::test::filled;

namespace {

// The members and weights of one stencil, as (cell, weight) pairs in slot order.
std::vector<std::pair<int, float>> members(const qel::Array1<int>& count, const qel::Array2<int>& cells,
                                           const qel::Array2<float>& weights, int i) {
  std::vector<std::pair<int, float>> m;
  for (int j = 1; j <= count(i); ++j) m.emplace_back(cells(j, i), weights(j, i));
  return m;
}

void expect_members(const std::vector<std::pair<int, float>>& got, const std::vector<std::pair<int, float>>& want,
                    const std::string& what) {
  ASSERT_EQ(got.size(), want.size()) << what;
  for (size_t j = 0; j < got.size(); ++j) {
    EXPECT_EQ(got[j].first, want[j].first) << what << " slot " << j + 1;
    EXPECT_NEAR(got[j].second, want[j].second, 1e-6f * std::fabs(want[j].second) + 1e-9f) << what << " slot " << j + 1;
  }
}

int centre_cell(int ni, int nj) { return (nj / 2) * ni + ni / 2 + 1; }

}  // namespace

// Least squares among four axis neighbours at distance h: +-1/(2h) for every
// power, also on coarse grids (the conditioning test is relative).
TEST(DerGradientAlt, LeastSquaresAxisNeighbours) {
  for (float h : {10.0f, 1000.0f}) {
    qel::test::grid_cart_uniform(3, 3, h);
    const int i = centre_cell(3, 3);
    using GRID_DATA::cell2cell;
    for (int power : {0, 1, 2}) {
      qel::test::all_wet();
      qel::test::der_fresh(6);
      DER_LIB::idw_power = power;
      DER_INIT();
      const der_op_rec& op = DER_LIB::der_op_all;
      const std::string what = "h " + std::to_string(h) + " p " + std::to_string(power);
      expect_members(members(op.nstenx, op.istenx, op.coefx, i),
                     {{cell2cell(2, i), 0.5f / h}, {cell2cell(4, i), -0.5f / h}}, what + " x");
      expect_members(members(op.nsteny, op.isteny, op.coefy, i),
                     {{cell2cell(1, i), 0.5f / h}, {cell2cell(3, i), -0.5f / h}}, what + " y");
    }
  }
}

// Least squares reproduces a linear field at every cell, on uneven Cartesian
// and on telescoping grids.
TEST(DerGradientAlt, LeastSquaresLinearField) {
  for (auto grid : {+[] { qel::test::grid_cart_all_active(); }, +[] { qel::test::grid_tel_transition(); }}) {
    grid();
    qel::test::der_build(6);
    const auto phi = field([](float x, float y) { return 1.0f - 0.3f * x + 0.7f * y; });
    auto gx = filled(0.0f), gy = filled(0.0f);
    DER_GRAD_EVAL(DER_LIB::der_op_wet, 0, phi, gx, gy);
    for (int i = 1; i <= GRID_DATA::ncells; ++i) {
      EXPECT_NEAR(gx(i), -0.3f, 1e-5f) << i;
      EXPECT_NEAR(gy(i), 0.7f, 1e-5f) << i;
    }
  }
}

// A wet cell whose neighbours dried (all of them, or all but those on one
// line) has no least-squares fit: it takes a zero gradient, and the run goes
// on. A stencil that cannot be fitted with every neighbour wet is a fault of
// the grid and stops the run.
TEST(DerGradientAlt, LeastSquaresAfterDryingGivesZeroGradientAndOnlyABrokenStencilStops) {
  struct Case {
    std::string name;
    std::vector<int> dry_faces;  // faces of the centre cell whose neighbour dries
  };
  const std::vector<Case> cases = {{"every neighbour dry", {1, 2, 3, 4}}, {"only east and west wet", {1, 3}}};
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    qel::test::grid_cart_uniform(3, 3, 10.0f);
    qel::test::der_build(6);
    const int i = centre_cell(3, 3);
    for (int k : c.dry_faces) FLOW_DATA::iwet(GRID_DATA::cell2cell(k, i)) = 0;
    DER_WETDRY_UPDATE();
    EXPECT_EQ(DER_LIB::der_op_wet.nstenx(i), 0);
    EXPECT_EQ(DER_LIB::der_op_wet.nsteny(i), 0);
    const auto phi = field([](float x, float y) { return 2.0f * x - y; });
    auto gx = filled(5.0f), gy = filled(5.0f);
    DER_GRAD_EVAL(DER_LIB::der_op_wet, 0, phi, gx, gy);
    EXPECT_EQ(gx(i), 0.0f);
    EXPECT_EQ(gy(i), 0.0f);
  }
  // Every neighbour of the centre cell moved onto the cell's own row.
  qel::test::DiagFileScope diag;
  qel::ConsoleCapture console;
  qel::test::grid_cart_uniform(3, 3, 10.0f);
  qel::test::der_build(6);
  const int i = centre_cell(3, 3);
  for (int k = 1; k <= 4; ++k) GRID_DATA::y(GRID_DATA::cell2cell(k, i)) = GRID_DATA::y(i);
  DER_LIB::idcellder(1) = i;
  EXPECT_EQ(qel::test::run_expecting_stop([] { DER_COEF_WLS(DER_LIB::der_op_all, GRID_DATA::ncellsd, 1, DER_LIB::idcellder); }), 1);
  EXPECT_NE(diag.text().find("ERROR: Problem in Cell-based weighted least-squares method\n  Ill conditioned matrix\n"),
            std::string::npos)
      << diag.text();
}

// Finite differences on uneven spacing: centres -1, 0, 2 along x around the
// middle cell (hw = 1, he = 2).
TEST(DerGradientAlt, FiniteDifferenceWeights) {
  qel::test::grid_cart(3, 3, {1.0f, 2.0f, 5.0f}, {10.0f, 20.0f, 30.0f}, std::vector<int>(9, 1),
                       std::vector<float>(9, 1.0f));
  qel::test::der_build(8);
  using GRID_DATA::cell2cell;
  const int i = 5, e = cell2cell(2, i), w = cell2cell(4, i);
  const auto& op = DER_LIB::der_op_wet;
  expect_members(members(op.nstenx, op.istenx, op.coefx, i), {{i, 0.5f}, {e, 1.0f / 6}, {w, -2.0f / 3}}, "central");
  const auto ramp = field([](float x, float y) { return x + 2.0f * y; });
  float s;
  DER_STENCIL_SUMX(op, i, ramp, s);
  EXPECT_NEAR(s, 1.0f, 1e-6f);

  FLOW_DATA::iwet(e) = 0;  // one-sided backward
  DER_WETDRY_UPDATE();
  expect_members(members(op.nstenx, op.istenx, op.coefx, i), {{i, 1.0f}, {w, -1.0f}}, "backward");
  DER_STENCIL_SUMX(op, i, ramp, s);
  EXPECT_NEAR(s, 1.0f, 1e-6f);
  FLOW_DATA::iwet(w) = 0;  // nothing to difference with along x; y unaffected
  DER_WETDRY_UPDATE();
  EXPECT_EQ(op.nstenx(i), 0);
  DER_STENCIL_SUMY(op, i, ramp, s);
  EXPECT_NEAR(s, 2.0f, 1e-6f);
  // The all-cells operator keeps the central weights.
  const auto& all = DER_LIB::der_op_all;
  expect_members(members(all.nstenx, all.istenx, all.coefx, i), {{i, 0.5f}, {e, 1.0f / 6}, {w, -2.0f / 3}}, "all");
}

TEST(DerGradientAlt, FiniteDifferenceRefusesTelescopingGrids) {
  qel::test::DiagFileScope diag;
  qel::ConsoleCapture console;
  qel::test::grid_tel_transition();
  EXPECT_EQ(qel::test::run_expecting_stop([] { qel::test::der_build(8); }), 1);
  EXPECT_NE(diag.text().find("ERROR: Cannot use CBFD scheme for Telescoping or Unstructured Grids\n"),
            std::string::npos);
}

// One-cell sums equal the full evaluation; the second derivative of x^2 from
// its Green-Gauss gradient is 2 at cells two or more from the boundary; a dry
// cell gives 0.
TEST(DerGradientAlt, OneCellSumsAndCurvature) {
  qel::test::grid_cart_uniform(7, 5, 10.0f);
  qel::test::der_build(1);
  const auto& op = DER_LIB::der_op_wet;
  const auto sq = field([](float x, float y) { return x * x + 0.5f * y; });
  auto gx = filled(0.0f), gy = filled(0.0f);
  DER_GRAD_EVAL(op, 0, sq, gx, gy);
  for (int i = 1; i <= GRID_DATA::ncells; ++i) {
    float sx, sy, cx, cy;
    DER_STENCIL_SUMX(op, i, sq, sx);
    DER_STENCIL_SUMY(op, i, sq, sy);
    EXPECT_EQ(sx, gx(i));
    EXPECT_EQ(sy, gy(i));
    DER_CELL_GRAD(op, i, sq, sq, cx, cy);
    EXPECT_EQ(cx, gx(i));
    EXPECT_EQ(cy, gy(i));
  }
  auto ca = filled(-1.0f), cb = filled(-1.0f);
  CURVXY(op, gx, gy, ca, cb);
  for (int i = 1; i <= GRID_DATA::ncells; ++i) {
    // Ghost cells hold no gradient, so only cells whose stencil members are
    // all active see the exact second derivatives.
    const int col = GRID_DATA::cell_i(i), row = GRID_DATA::cell_j(i);
    if (col >= 3 && col <= 5) {
      EXPECT_NEAR(ca(i), 2.0f, 1e-4f) << i;
    }
    if (row >= 2 && row <= 4) {
      EXPECT_NEAR(cb(i), 0.0f, 1e-5f) << i;
    }
  }
  for (int i = GRID_DATA::ncells + 1; i <= GRID_DATA::ncellsd; ++i) EXPECT_EQ(ca(i), -1.0f);

  FLOW_DATA::iwet(17) = 0;
  DER_WETDRY_UPDATE();
  float s;
  DER_STENCIL_SUMX(op, 17, sq, s);
  EXPECT_EQ(s, 0.0f);
  CURVXY(op, gx, gy, ca, cb);
  EXPECT_EQ(ca(17), 0.0f);
  EXPECT_EQ(cb(17), 0.0f);
}

// Across a face to a ghost cell the face-normal derivative is the plain
// difference over the normal distance; between active cells the gradients
// move each value along its face offset (zero on a uniform grid).
TEST(DerGradientAlt, FaceNormalDerivative) {
  qel::test::grid_tel_transition();
  const auto f = field([](float x, float y) { return 2.0f * x + y; });
  const auto gx = field([](float x, float) { return 100.0f + x; });
  const auto gy = field([](float, float y) { return -50.0f + y; });
  using namespace GRID_DATA;
  for (int i = 1; i <= ncells; ++i)
    for (int k = 1; k <= ncface(i); ++k) {
      const int n = cell2cell(k, i);
      const float plain = (f(n) - f(i)) / dn(k, i);
      const float got = DER_FACE_NORMAL_GRAD(i, k, f, gx, gy);
      if (n > ncells) {
        EXPECT_EQ(got, plain) << i << " " << k;
      } else {
        const int m = face_back(k, i);
        const float shift = -rpx(k, i) * gx(i) - rpy(k, i) * gy(i) + rpx(m, n) * gx(n) + rpy(m, n) * gy(n);
        EXPECT_NEAR(got, plain + shift / dn(k, i), 1e-4f) << i << " " << k;
      }
    }
}
