// Slope limiters: the limiter functions, ratio, stencil-bound and face-bound
// limiting, the option dispatch and the two-field forms.
#include <gtest/gtest.h>

#include <cmath>
#include <vector>

#include "DER_LIB.h"
#include "GRID_DATA.h"
#include "numerics/der_fixture.h"
#include "numerics/der_grad.h"
#include "numerics/limiters.h"
#include "support/grid_fixtures.h"

using qel::test::field;
using qel::test::filled;

TEST(Limiters, Functions) {
  struct Case {
    LimiterFunction f;
    float r, want;
  } cases[] = {
      {PHI_MINMOD, 1.0f, 1.0f},       {PHI_MINMOD, -1.0f, 0.0f},     {PHI_MINMOD, 3.0f, 0.5f},
      {PHI_MINMOD, 0.5f, 2.0f / 3},   {PHI_VAN_LEER, 1.0f, 1.0f},    {PHI_VAN_LEER, 3.0f, 0.75f},
      {PHI_VAN_LEER, -2.0f, 0.0f},    {PHI_VAN_ALBADA, 1.0f, 1.0f},  {PHI_VAN_ALBADA, 3.0f, 0.6f},
      {PHI_VAN_ALBADA, 0.0f, 0.0f},   {PHI_MUSCL, 1.0f, 1.0f},       {PHI_MUSCL, 3.0f, 1.0f},
      {PHI_MUSCL, 0.2f, 0.8f / 1.2f}, {PHI_MUSCL, -0.5f, 0.0f},      {PHI_BJ, 0.5f, 0.5f},
      {PHI_BJ, 2.0f, 1.0f},           {PHI_BJ, -1.0f, 0.0f},         {PHI_BJV, 1.0f, 3.001f / 4.001f},
      {PHI_BJV, 0.0f, 0.001f / 2.001f}, {PHI_BJV, 2.0f, 1.0f},
  };
  for (const auto& c : cases) EXPECT_NEAR(c.f(c.r), c.want, 1e-6f) << "r = " << c.r;
}

// Options 1-4 on a uniform Cartesian grid: a linear field keeps its
// gradient; at a maximum along x the x gradient becomes 0; where the backward
// difference vanishes the component is left as it came.
TEST(Limiters, RatioLimiting) {
  qel::test::grid_cart_uniform(5, 3, 10.0f);  // column centres 5, 15, 25, 35, 45
  qel::test::der_build(1, 1);
  const auto linear = field([](float x, float y) { return 2.0f * x - y; });
  const auto peak = field([](float x, float) { return -(x - 25.0f) * (x - 25.0f); });
  const auto step = field([](float x, float) { return x > 30.0f ? 1.0f : 0.0f; });
  for (int option = 1; option <= 4; ++option) {
    auto gx = filled(0.0f), gy = filled(0.0f);
    DER_GRAD_EVAL(DER_LIB::der_op_all, option, linear, gx, gy);
    for (int i = 1; i <= GRID_DATA::ncells; ++i) {
      EXPECT_NEAR(gx(i), 2.0f, 1e-5f) << option << " cell " << i;
      EXPECT_NEAR(gy(i), -1.0f, 1e-5f) << option << " cell " << i;
    }
    gx.fill(0.7f);
    gy.fill(0.3f);
    DER_LIMIT(peak, option, gx, gy);
    for (int i = 1; i <= GRID_DATA::ncells; ++i) {
      if (GRID_DATA::cell_i(i) == 3) {
        EXPECT_EQ(gx(i), 0.0f) << option << " cell " << i;
      }
      EXPECT_EQ(gy(i), 0.3f) << option << " cell " << i;  // flat in y: backward difference 0
    }
    gx.fill(0.7f);
    DER_LIMIT(step, option, gx, gy);
    EXPECT_EQ(gx(3), 0.7f) << option;  // phi(3) = phi(W), whatever phi(E) is
  }
}

// Barth-Jespersen: a constant field allows no slope; an extrapolation that
// just reaches the largest neighbour value keeps it (BJ) or is scaled by
// 3.001/4.001 (BJV).
TEST(Limiters, StencilBoundLimiting) {
  qel::test::grid_cart_uniform(4, 3, 10.0f);
  qel::test::der_build(1, 5);
  const auto flat = filled(4.0f);
  const auto ramp = field([](float x, float) { return x; });
  struct Case {
    int option;
    const qel::Array1<float>* phi;
    float gin, want;
  } cases[] = {{5, &flat, 0.3f, 0.0f},
               {6, &flat, 0.3f, 0.3f * 0.001f / 2.001f},
               {5, &ramp, 2.0f, 2.0f},
               {6, &ramp, 2.0f, 2.0f * 3.001f / 4.001f}};
  for (const auto& c : cases) {
    auto gx = filled(c.gin), gy = filled(0.0f);
    DER_LIMIT(*c.phi, c.option, gx, gy);
    for (int i = 1; i <= GRID_DATA::ncells; ++i) EXPECT_NEAR(gx(i), c.want, 1e-6f) << c.option << " cell " << i;
  }
}

// LCD on the telescoping transition, phi = x with its exact gradient. The
// joint cell 1 (20 x 20) reaches across its north faces exactly the values
// of its half-size north neighbours (change +-5 against difference +-5,
// r = 1): the threshold test passes them to the function, so BJV (option 8)
// scales by 3.001/4.001 and BJ (option 7) keeps 1. The simple cell 5 stays
// inside its face intervals and keeps its gradient under both.
TEST(Limiters, FaceBoundLimitingOnTelescopingGrid) {
  qel::test::grid_tel_transition();
  qel::test::der_build(2, 7);
  const auto ramp = field([](float x, float) { return x; });
  for (int option : {7, 8}) {
    auto gx = filled(1.0f), gy = filled(0.0f);
    DER_LIMIT(ramp, option, gx, gy);
    if (option == 8) {
      EXPECT_NEAR(gx(1), 3.001f / 4.001f, 1e-6f);
    } else {
      EXPECT_EQ(gx(1), 1.0f);
    }
    EXPECT_EQ(gx(5), 1.0f) << option;
  }
}

// The two-field forms equal the one-field forms on each component; options
// 7 and 8 limit one field but not two; 0, 9 and -1 limit nothing.
TEST(Limiters, TwoFieldFormsAndOptions) {
  qel::test::grid_tel_transition();
  qel::test::der_build(2, 1);
  const auto u = field([](float x, float y) { return std::sin(0.15f * x) + 0.01f * y * y; });
  const auto v = field([](float x, float y) { return -(x - 20.0f) * (x - 20.0f) + y; });
  const auto g0 = field([](float x, float y) { return 0.1f * x - 0.05f * y; });
  const auto g1 = field([](float x, float y) { return 0.2f - 0.01f * x; });
  for (int option = -1; option <= 9; ++option) {
    auto ux = g0, uy = g1, vx = g1, vy = g0;
    DER_LIMITVEC(u, v, option, ux, uy, vx, vy);
    auto sx = g0, sy = g1, tx = g1, ty = g0;
    if (option >= 1 && option <= 6) {
      DER_LIMIT(u, option, sx, sy);
      DER_LIMIT(v, option, tx, ty);
    }
    EXPECT_EQ(ux.storage(), sx.storage()) << option;
    EXPECT_EQ(uy.storage(), sy.storage()) << option;
    EXPECT_EQ(vx.storage(), tx.storage()) << option;
    EXPECT_EQ(vy.storage(), ty.storage()) << option;
    auto px = g0, py = g1;
    DER_LIMIT(u, option, px, py);
    if (option < 1 || option > 8) {
      EXPECT_EQ(px.storage(), g0.storage()) << option;
    } else {
      EXPECT_NE(px.storage(), g0.storage()) << option;
    }
  }
}

// The two-field LCD form (no caller) takes the interval test at joint cells
// too: the face changes of cell 1 that stay inside their neighbour intervals
// leave its gradient alone, where the one-field form scales it by BJV(1).
// Each field is limited on its own.
TEST(Limiters, TwoFieldFaceBoundUsesIntervalTestEverywhere) {
  qel::test::grid_tel_transition();
  qel::test::der_build(2, 8);
  const auto ramp = field([](float x, float) { return x; });
  const auto flat = filled(3.0f);
  auto ux = filled(1.0f), uy = filled(0.0f), vx = filled(1.0f), vy = filled(0.0f);
  LCDLIMVEC(PHI_BJV, ramp, flat, ux, uy, vx, vy);
  EXPECT_EQ(ux(1), 1.0f);
  EXPECT_EQ(ux(5), 1.0f);
  // A flat field allows no slope: BJV(0) = 0.001 / 2.001 at a joint and a simple cell.
  EXPECT_NEAR(vx(1), 0.001f / 2.001f, 1e-7f);
  EXPECT_NEAR(vx(5), 0.001f / 2.001f, 1e-7f);
  auto sx = filled(1.0f), sy = filled(0.0f);
  LCDLIM(PHI_BJV, ramp, sx, sy);
  EXPECT_NEAR(sx(1), 3.001f / 4.001f, 1e-6f);
}
