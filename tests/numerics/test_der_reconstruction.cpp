// Green-Gauss with cell reconstruction (method 2) on the telescoping
// transition, and the reconstruction variants of the evaluation.
#include <gtest/gtest.h>

#include <cmath>
#include <vector>

#include "DER_LIB.h"
#include "FLOW_DATA.h"
#include "GRID_DATA.h"
#include "grid/face_interp.h"
#include "numerics/der_fixture.h"
#include "numerics/der_grad.h"
#include "numerics/der_onecell.h"
#include "support/grid_fixtures.h"

using qel::test::field;
using qel::test::filled;

namespace {
float linear(float x, float y) { return 3.0f + 0.5f * x - 0.25f * y; }
}  // namespace

TEST(DerReconstruction, TermsOnlyAtTransitions) {
  qel::test::grid_tel_transition();
  qel::test::der_build(2);
  const der_op_rec& op = DER_LIB::der_op_all;
  ASSERT_EQ(op.method, 2);
  EXPECT_EQ(op.nrecx(5), 0);  // simple cell among equals: plain Green-Gauss
  EXPECT_EQ(op.nrecy(5), 0);
  // Cell 2 (10 x 10) against the 20 x 20 cell 1 across its west face: the
  // face point is the middle of cell 2's side, so cell 2's own offset along
  // the face is zero and the d/dx term holds cell 1 only, with the weight of
  // its side of the face.
  const int k = 4;  // faces of a cell of the fixture are in direction order
  ASSERT_EQ(GRID_DATA::cell2cell(k, 2), 1);
  const int kb = GRID_DATA::face_back(k, 2);
  const float f = INTERP_LIB::fintp(k, 2), a = GRID_DATA::areap(2);
  EXPECT_EQ(GRID_DATA::rpy(k, 2), 0.0f);
  ASSERT_EQ(op.nrecx(2), 1);
  EXPECT_EQ(op.irecx(1, 2), 1);
  EXPECT_NEAR(op.crecxy(1, 2), f * GRID_DATA::dsx(k, 2) * GRID_DATA::rpy(kb, 1) / a, 1e-7f);
}

// The lagged term: with zero gradients on entry the first call is plain
// Green-Gauss; a second call changes the joint cells only; repeated calls
// converge, on the grid's own face offsets, to the exact slope of a linear
// field at every cell, joint cells included (their terms cover every face,
// and a face towards a ghost keeps the cell's own side).
TEST(DerReconstruction, LaggedIterationConverges) {
  qel::test::grid_tel_transition();
  qel::test::der_build(2);
  const auto phi = field(linear);
  auto gx = filled(0.0f), gy = filled(0.0f);
  DER_GRAD_EVAL(DER_LIB::der_op_all, 0, phi, gx, gy);
  for (int i = 1; i <= GRID_DATA::ncells; ++i) {
    float sx, sy;
    DER_CELL_GRAD_SCAL(DER_LIB::der_op_all, i, phi, sx, sy);
    EXPECT_EQ(gx(i), sx) << i;
    EXPECT_EQ(gy(i), sy) << i;
  }
  const auto plain_x = gx, plain_y = gy;
  DER_GRAD_EVAL(DER_LIB::der_op_all, 0, phi, gx, gy);
  EXPECT_EQ(gx(5), plain_x(5));
  EXPECT_EQ(gy(5), plain_y(5));
  EXPECT_NE(gx(2), plain_x(2));  // west face to cell 1: its lagged d/dy enters
  for (int pass = 0; pass < 30; ++pass) DER_GRAD_EVAL(DER_LIB::der_op_all, 0, phi, gx, gy);
  for (int i = 1; i <= GRID_DATA::ncells; ++i) {
    EXPECT_NEAR(gx(i), 0.5f, 1e-5f) << "cell " << i;
    EXPECT_NEAR(gy(i), -0.25f, 1e-5f) << "cell " << i;
  }
}

TEST(DerReconstruction, ReconstructionVariants) {
  // No joint cells: the joint-cell variant has nothing to do.
  qel::test::grid_cart_all_active();
  qel::test::der_build(1);
  const auto p = field(linear);
  auto gx = filled(7.0f), gy = filled(8.0f);
  DER_GRAD_EVAL_RECON(DER_LIB::der_op_all, 5, p, gx, gy);
  EXPECT_EQ(gx.storage(), filled(7.0f).storage());
  EXPECT_EQ(gy.storage(), filled(8.0f).storage());

  // Telescoping, method 1: joint cells get the stencil sums, the simple cell
  // keeps its entry value, and no limiter runs.
  qel::test::grid_tel_transition();
  qel::test::der_build(1);
  const auto q = field([](float x, float y) { return x * x - y; });
  gx = filled(7.0f);
  gy = filled(8.0f);
  DER_GRAD_EVAL_RECON(DER_LIB::der_op_all, 5, q, gx, gy);
  for (int k = 1; k <= GRID_DATA::ncelljoint; ++k) {
    const int l = GRID_DATA::idcelljoint(k);
    float sx, sy;
    DER_CELL_GRAD_SCAL(DER_LIB::der_op_all, l, q, sx, sy);
    EXPECT_EQ(gx(l), sx) << l;
    EXPECT_EQ(gy(l), sy) << l;
  }
  EXPECT_EQ(gx(5), 7.0f);

  // The two-field variant is the two-field evaluation.
  qel::test::der_build(2, 1);
  const auto v = field([](float x, float y) { return std::sin(0.1f * x * y); });
  std::vector<qel::Array1<float>> a(4, filled(0.1f)), b(4, filled(0.1f));
  DER_GRADVEC_EVAL_RECON(DER_LIB::der_op_wet, 1, q, v, a[0], a[1], a[2], a[3]);
  DER_GRADVEC_EVAL(DER_LIB::der_op_wet, 1, q, v, b[0], b[1], b[2], b[3]);
  for (int j = 0; j < 4; ++j) EXPECT_EQ(a[j].storage(), b[j].storage()) << j;
}

// Drying refreshes the reconstruction terms as well: the dry cell has none,
// and its neighbour drops the face towards it; the all-cells operator keeps them.
TEST(DerReconstruction, WetDryRefreshOfTerms) {
  qel::test::grid_tel_transition();
  qel::test::der_build(2);
  ASSERT_GT(DER_LIB::der_op_wet.nrecx(2), 0);
  FLOW_DATA::iwet(1) = 0;
  DER_WETDRY_UPDATE();
  EXPECT_EQ(DER_LIB::der_op_wet.nrecx(1), 0);
  EXPECT_EQ(DER_LIB::der_op_wet.nrecy(1), 0);
  EXPECT_EQ(DER_LIB::der_op_wet.nrecx(2), 0);  // its only transition face led to cell 1
  EXPECT_GT(DER_LIB::der_op_all.nrecx(2), 0);
  FLOW_DATA::iwet(1) = 1;
  DER_WETDRY_UPDATE();
  EXPECT_EQ(DER_LIB::der_op_wet.nrecx(2), DER_LIB::der_op_all.nrecx(2));
}
