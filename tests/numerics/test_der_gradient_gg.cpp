// Green-Gauss operators, gradient evaluation and the wet/dry refresh.
#include <gtest/gtest.h>

#include <cmath>
#include <string>
#include <vector>

#include "DER_LIB.h"
#include "FLOW_DATA.h"
#include "GRID_DATA.h"
#include "numerics/der_coef_gg.h"
#include "numerics/der_fixture.h"
#include "numerics/der_grad.h"
#include "numerics/der_settings.h"
#include "base/platform.h"
#include "support/grid_fixtures.h"
#include "support/run_helpers.h"

using qel::test::field;

namespace {

struct Member {
  int cell;
  float weight;
};

std::vector<Member> stencil_x(const der_op_rec& op, int i) {
  std::vector<Member> m;
  for (int j = 1; j <= op.nstenx(i); ++j) m.push_back({op.istenx(j, i), op.coefx(j, i)});
  return m;
}

std::vector<Member> stencil_y(const der_op_rec& op, int i) {
  std::vector<Member> m;
  for (int j = 1; j <= op.nsteny(i); ++j) m.push_back({op.isteny(j, i), op.coefy(j, i)});
  return m;
}

void expect_stencil(const std::vector<Member>& got, const std::vector<Member>& want, const std::string& what) {
  ASSERT_EQ(got.size(), want.size()) << what;
  for (size_t j = 0; j < got.size(); ++j) {
    EXPECT_EQ(got[j].cell, want[j].cell) << what << " slot " << j + 1;
    EXPECT_NEAR(got[j].weight, want[j].weight, 1e-7f) << what << " slot " << j + 1;
  }
}

// 3 x 3 Cartesian grid of 10 m x 20 m cells; cell 5 is the centre.
void grid_10_by_20() {
  qel::test::grid_cart(3, 3, {10.0f, 20.0f, 30.0f}, {20.0f, 40.0f, 60.0f}, std::vector<int>(9, 1),
                       std::vector<float>(9, 1.0f));
}

}  // namespace

TEST(DerGradientGG, CentreCellWeights) {
  grid_10_by_20();
  qel::test::der_build(1);
  using GRID_DATA::cell2cell;
  const int i = 5, n = cell2cell(1, i), e = cell2cell(2, i), s = cell2cell(3, i), w = cell2cell(4, i);
  for (const der_op_rec* op : {&DER_LIB::der_op_all, &DER_LIB::der_op_wet}) {
    expect_stencil(stencil_x(*op, i), {{e, 0.05f}, {w, -0.05f}}, "x");
    expect_stencil(stencil_y(*op, i), {{n, 0.025f}, {s, -0.025f}}, "y");
  }
  // Dry east neighbour: its face takes the cell's own value in the wet/dry
  // operator, while the all-cells operator uses it as if wet.
  FLOW_DATA::iwet(e) = 0;
  DER_WETDRY_UPDATE();
  expect_stencil(stencil_x(DER_LIB::der_op_wet, i), {{i, 0.05f}, {w, -0.05f}}, "x, east dry");
  expect_stencil(stencil_x(DER_LIB::der_op_all, i), {{e, 0.05f}, {w, -0.05f}}, "x, all cells");
  // A dry cell has no stencil in the wet/dry operator.
  EXPECT_EQ(DER_LIB::der_op_wet.nstenx(e), 0);
  EXPECT_EQ(DER_LIB::der_op_wet.nsteny(e), 0);
  EXPECT_GT(DER_LIB::der_op_all.nstenx(e), 0);
}

// A linear field (ghosts included) gives its exact slope at every active
// cell of Cartesian grids, uniform or not; dry cells of the wet/dry operator
// get 0; entries above ncells keep their values; entry values do not matter.
TEST(DerGradientGG, LinearFieldExactSlope) {
  struct Case {
    const char* name;
    void (*grid)();
  } cases[] = {{"uniform", [] { qel::test::grid_cart_uniform(4, 3, 10.0f); }},
               {"uneven", [] { qel::test::grid_cart_all_active(); }},
               {"10x20", grid_10_by_20},
               {"inactive cell", [] { qel::test::grid_cart_inactive_cell(); }}};
  for (const auto& c : cases) {
    c.grid();
    qel::test::der_build(1);
    const auto phi = field([](float x, float y) { return 3.0f + 0.5f * x - 0.25f * y; });
    auto gx = qel::test::filled(99.0f), gy = qel::test::filled(-99.0f);
    DER_GRAD_EVAL(DER_LIB::der_op_all, 0, phi, gx, gy);
    for (int i = 1; i <= GRID_DATA::ncells; ++i) {
      EXPECT_NEAR(gx(i), 0.5f, 1e-5f) << c.name << " cell " << i;
      EXPECT_NEAR(gy(i), -0.25f, 1e-5f) << c.name << " cell " << i;
    }
    for (int i = GRID_DATA::ncells + 1; i <= GRID_DATA::ncellsd; ++i) {
      EXPECT_EQ(gx(i), 99.0f);
      EXPECT_EQ(gy(i), -99.0f);
    }
    FLOW_DATA::iwet(1) = 0;
    DER_WETDRY_UPDATE();
    DER_GRAD_EVAL(DER_LIB::der_op_wet, 0, phi, gx, gy);
    EXPECT_EQ(gx(1), 0.0f) << c.name;
    EXPECT_EQ(gy(1), 0.0f) << c.name;
    DER_GRAD_EVAL(DER_LIB::der_op_all, 0, phi, gx, gy);
    EXPECT_NEAR(gx(1), 0.5f, 1e-5f) << c.name;
  }
}

// The refresh lists exactly the cells whose flag changed since the stencils
// were built and their active face neighbours, in ascending order; the
// all-cells operator never changes.
TEST(DerGradientGG, WetDryRefreshListsChangedCellsAndNeighbours) {
  qel::test::grid_cart_uniform(4, 3, 10.0f);  // cells numbered along rows: 1..4, 5..8, 9..12
  qel::test::der_build(1);
  const auto all_before = DER_LIB::der_op_all.coefx.storage();

  DER_WETDRY_UPDATE();
  EXPECT_EQ(DER_LIB::ncellder, 0);

  FLOW_DATA::iwet(6) = 0;  // interior cell: neighbours 2, 5, 7, 10
  FLOW_DATA::iwet(4) = 0;  // corner cell: neighbours 3, 8 and two ghosts
  DER_WETDRY_UPDATE();
  const std::vector<int> want = {2, 3, 4, 5, 6, 7, 8, 10};
  ASSERT_EQ(DER_LIB::ncellder, static_cast<int>(want.size()));
  for (int j = 1; j <= DER_LIB::ncellder; ++j) EXPECT_EQ(DER_LIB::idcellder(j), want[j - 1]);
  EXPECT_EQ(DER_LIB::der_op_wet.nstenx(6), 0);
  EXPECT_EQ(DER_LIB::der_op_all.coefx.storage(), all_before);

  // The previous-step flags are restored (a repeated step) while the cell
  // stays dry: the stencils already follow the flags, nothing is redone.
  FLOW_DATA::iwet1 = FLOW_DATA::iwet;
  FLOW_DATA::iwet1(6) = 1;
  DER_WETDRY_UPDATE();
  EXPECT_EQ(DER_LIB::ncellder, 0);
  // The cell wets again without iwet1 ever having seen it dry: it is still
  // refreshed, because the comparison is with the flags the stencils were built with.
  FLOW_DATA::iwet(6) = 1;
  FLOW_DATA::iwet1 = FLOW_DATA::iwet;
  DER_WETDRY_UPDATE();
  EXPECT_EQ(DER_LIB::ncellder, 5);
  EXPECT_EQ(DER_LIB::der_op_wet.nstenx(6), 2);
}

// A ghost cell's flag changes on its own (an open-boundary ghost dries with
// its depth): the active cell facing it is redone, and its face then takes
// the cell's own value; flooding the ghost again restores the stencil.
TEST(DerGradientGG, WetDryRefreshFollowsGhostFlags) {
  qel::test::grid_cart_uniform(4, 3, 10.0f);
  qel::test::der_build(1);
  const int ghost = GRID_DATA::cell2cell(2, 8);  // east of the last cell of row 2
  ASSERT_GT(ghost, GRID_DATA::ncells);
  FLOW_DATA::iwet(ghost) = 0;
  DER_WETDRY_UPDATE();
  ASSERT_EQ(DER_LIB::ncellder, 1);
  EXPECT_EQ(DER_LIB::idcellder(1), 8);
  const der_op_rec& op = DER_LIB::der_op_wet;
  ASSERT_EQ(op.nstenx(8), 2);
  EXPECT_EQ(op.istenx(1, 8), 8);
  EXPECT_NEAR(op.coefx(1, 8), 0.05f, 1e-7f);
  EXPECT_EQ(op.istenx(2, 8), 7);
  FLOW_DATA::iwet(ghost) = 1;
  DER_WETDRY_UPDATE();
  ASSERT_EQ(DER_LIB::ncellder, 1);
  EXPECT_EQ(op.istenx(1, 8), ghost);
  DER_WETDRY_UPDATE();
  EXPECT_EQ(DER_LIB::ncellder, 0);
}

TEST(DerGradientGG, OutlineThatDoesNotCloseStopsTheRun) {
  qel::test::DiagFileScope diag;
  qel::ConsoleCapture console;
  grid_10_by_20();
  GRID_DATA::dsx(2, 5) *= 1.5f;  // east face longer than the west face
  EXPECT_EQ(qel::test::run_expecting_stop([] { qel::test::der_build(1); }), 1);
  const std::string text = diag.text();
  EXPECT_NE(text.find("ERROR: Problem calculating gradient coefficients\n 5 "), std::string::npos) << text;
  EXPECT_NE(text.find("\n wcxt: "), std::string::npos) << text;
  EXPECT_NE(text.find("\n wcyt: "), std::string::npos) << text;
}

// Method 2 on the telescoping transition: identical bits with 1 and 4
// threads for one and two fields, limited and not.
TEST(DerGradientGG, ThreadCountDoesNotChangeResults) {
  qel::test::grid_tel_transition();
  qel::test::der_build(2, 5);
  const auto u = field([](float x, float y) { return std::sin(0.1f * x) + 0.02f * y * y; });
  const auto v = field([](float x, float y) { return std::cos(0.07f * y) * x; });
  auto run = [&](int threads, int option) {
    qel::test::ThreadScope scope(threads);
    std::vector<qel::Array1<float>> g(6, qel::test::filled(0.0f));
    for (int pass = 0; pass < 3; ++pass) {
      DER_GRAD_EVAL(DER_LIB::der_op_wet, option, u, g[0], g[1]);
      DER_GRADVEC_EVAL(DER_LIB::der_op_wet, option, u, v, g[2], g[3], g[4], g[5]);
    }
    return g;
  };
  for (int option : {0, 1, 5, 8}) {
    const auto one = run(1, option), four = run(4, option);
    for (size_t a = 0; a < one.size(); ++a) EXPECT_EQ(one[a].storage(), four[a].storage()) << option << " " << a;
  }
}

// Packing keeps weights above 1e-8 in working order (1e-8 itself is
// dropped); the zero-sum step then shifts every kept weight equally; a column
// that would overflow its capacity stops the run instead of being written.
TEST(DerGradientGG, PackingAndZeroSum) {
  qel::test::grid_cart_uniform(2, 2, 10.0f);
  qel::test::der_build(1);
  der_op_rec& op = DER_LIB::der_op_all;
  const float wx[5] = {0.0f, 0.5f, 1e-8f, -0.5f, 3e-8f};
  const float wy[5] = {-0.2f, 0.0f, 0.1f, 0.1f, 0.0f};
  const int mem[5] = {1, 11, 12, 13, 14};
  DER_COEF_PACK(4, wx, wy, mem, mem, op.nstenmax, op, 1);
  expect_stencil(stencil_x(op, 1), {{11, 0.5f}, {13, -0.5f}, {14, 3e-8f}}, "x");
  expect_stencil(stencil_y(op, 1), {{1, -0.2f}, {12, 0.1f}, {13, 0.1f}}, "y");
  DER_COEF_ZERO_SUM(op, 1);
  EXPECT_NEAR(op.coefx(1, 1) + op.coefx(2, 1) + op.coefx(3, 1), 0.0f, 1e-7f);
  EXPECT_NEAR(op.coefx(3, 1), 2e-8f, 1e-12f);  // the sum 3e-8 spread over three members

  qel::test::DiagFileScope diag;
  qel::ConsoleCapture console;
  EXPECT_EQ(qel::test::run_expecting_stop([&] { DER_COEF_PACK(4, wx, wy, mem, mem, 2, op, 1); }), 1);
  EXPECT_NE(diag.text().find("exceeds its capacity of 2"), std::string::npos) << diag.text();
}
