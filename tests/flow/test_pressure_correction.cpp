// The pressure-correction system, the momentum-interpolated face fluxes and
// the correction of velocities, fluxes, pressure and depth, on seeded states
// of the Cartesian, telescoping and mesh fixtures of closed domains.
#include <gtest/gtest.h>

#include <cmath>
#include <functional>
#include <string>
#include <vector>

#include "BND_DATA.h"
#include "boundary/bnd_lists.h"
#include "FLOW_DATA.h"
#include "GRID_DATA.h"
#include "INTERP_LIB.h"
#include "flow/pressure_correction.h"
#include "flow/momentum.h"
#include "support/flow_step_fixture.h"
#include "support/grid_fixtures.h"
#include "support/mesh_fixtures.h"
#include "support/run_helpers.h"

using namespace FLOW_DATA;
using GRID_DATA::cell2cell;
using GRID_DATA::face_back;
using GRID_DATA::ncells;
using GRID_DATA::ncface;

namespace {

// The three fixture kinds.
enum class Grid { cartesian, telescoping, mesh };

void make_grid(Grid g, const qel::test::TempDir& dir) {
  switch (g) {
    case Grid::cartesian: qel::test::grid_cart_all_active(); break;
    case Grid::telescoping: qel::test::grid_tel_transition(); break;
    case Grid::mesh: qel::test::read_mesh(dir, qel::test::mesh_grid_text(3, 2, 10.0f)); break;
  }
}

const char* name(Grid g) {
  return g == Grid::cartesian ? "cartesian" : g == Grid::telescoping ? "telescoping" : "mesh";
}

// A momentum system as the U and V solves leave it: diagonal-dominant face
// coefficients, the storage and friction sink, and a moving, tilted state.
void seed_momentum_state() {
  using namespace GRID_DATA;
  qel::test::set_level([](float xx, float yy) { return 0.3f + 0.002f * xx - 0.001f * yy; });
  for (int i = 1; i <= ncellsd; ++i) {
    u(i) = 0.1f + 0.01f * static_cast<float>(i % 3);
    v(i) = -0.05f + 0.02f * static_cast<float>(i % 2);
    dpx(i) = 9.81f * 0.002f;
    dpy(i) = -9.81f * 0.001f;
  }
  for (int i = 1; i <= ncells; ++i) {
    for (int k = 1; k <= ncface(i); ++k) acoef(k, i) = 0.5f + 0.1f * static_cast<float>(k);
    sp(i) = -areap(i) * h(i) / dt - 0.02f;
  }
}

float face_sum(const qel::Array2<float>& a, int i) {
  float s = 0.0f;
  for (int k = 1; k <= ncface(i); ++k) s += a(k, i);
  return s;
}

class PressureCorrectionTest : public ::testing::Test {
 protected:
  qel::test::TempDir dir;
  qel::ConsoleCapture console;
};

}  // namespace

TEST_F(PressureCorrectionTest, CoefficientsAreSymmetricAndFluxesAntisymmetric) {
  for (Grid g : {Grid::cartesian, Grid::telescoping, Grid::mesh}) {
    SCOPED_TRACE(name(g));
    make_grid(g, dir);
    qel::test::closed_domain(0.3f);
    seed_momentum_state();
    qel::test::keep_as_previous();
    // One dry cell in the middle of the wet ones.
    const int dry = 2;
    iwet(dry) = 0;
    COEFSOURCESINK_PP();
    for (int i = 1; i <= GRID_DATA::ncellsd; ++i) {
      if (i > ncells) continue;
      for (int k = 1; k <= ncface(i); ++k) {
        const int nb = cell2cell(k, i);
        const int b = face_back(k, i);
        EXPECT_EQ(flux(k, i), -flux(b, nb)) << i << " " << k;
        if (nb <= ncells) {
          EXPECT_EQ(acoef(k, i), acoef(b, nb)) << i << " " << k;
        }
        // Closed sides (dry ghosts) and the dry cell carry nothing.
        if (iwet(i) * iwet(nb) == 0) {
          EXPECT_EQ(acoef(k, i), 0.0f) << i << " " << k;
          EXPECT_EQ(flux(k, i), 0.0f) << i << " " << k;
        } else {
          EXPECT_GT(acoef(k, i), 0.0f) << i << " " << k;
        }
      }
    }
    EXPECT_EQ(dpcoef(dry), 0.0f);
    EXPECT_EQ(dpratio(dry), 0.0f);
    EXPECT_EQ(uhat(dry), 0.0f);
    EXPECT_EQ(vhat(dry), 0.0f);
  }
}

TEST_F(PressureCorrectionTest, SimplecCoefficientsAndPseudoVelocities) {
  qel::test::grid_cart_uniform(3, 3, 10.0f);
  qel::test::closed_domain(0.0f);
  // Cell 5 in the middle: sum of face coefficients 4 x 2 = 8, sink -2,
  // relaxation 0.8: dpcoef = 100 x 0.8/10 = 8, dpratio = 8 x 0.8/10 = 0.64.
  for (int i = 1; i <= ncells; ++i) {
    for (int k = 1; k <= ncface(i); ++k) acoef(k, i) = 2.0f;
    sp(i) = -2.0f;
  }
  u(5) = 0.3f;
  v(5) = -0.1f;
  dpx(5) = 0.05f;
  dpy(5) = 0.02f;
  COEFSOURCESINK_PP();
  EXPECT_FLOAT_EQ(dpcoef(5), 8.0f);
  EXPECT_FLOAT_EQ(dpratio(5), 0.64f);
  // uhat = u + dpcoef h dp/dx with h = 1 m.
  EXPECT_FLOAT_EQ(uhat(5), 0.3f + 8.0f * 0.05f);
  EXPECT_FLOAT_EQ(vhat(5), -0.1f + 8.0f * 0.02f);
  // Interior face: hf^2 ds dpcoef/(1 - dpratio)/dn = 1 x 10 x 8/0.36/10.
  EXPECT_NEAR(acoef(1, 5), 8.0f / 0.36f, 1e-4f);

  // A momentum diagonal of zero (sink equal to the coefficient sum) is
  // floored at 1e-6.
  for (int i = 1; i <= ncells; ++i) {
    for (int k = 1; k <= ncface(i); ++k) acoef(k, i) = 2.0f;
    sp(i) = face_sum(acoef, i);
  }
  COEFSOURCESINK_PP();
  EXPECT_FLOAT_EQ(dpcoef(5), 100.0f * 0.8f / 1e-6f);
  EXPECT_FLOAT_EQ(dpratio(5), 8.0f * 0.8f / 1e-6f);
  // 1 - dpratio far below zero: the denominator is floored, the coefficient stays finite and positive.
  EXPECT_TRUE(std::isfinite(acoef(1, 5)));
  EXPECT_GT(acoef(1, 5), 0.0f);
}

TEST_F(PressureCorrectionTest, UniformFlowBalancesInsideAndStopsAtWalls) {
  // 4 x 3 cells of 10 m, depth 1 m, level 0: hf = 1; a uniform pseudo-velocity
  // of 0.2 m/s east.
  qel::test::grid_cart_uniform(4, 3, 10.0f);
  for (bool skew : {false, true}) {
    SCOPED_TRACE(skew);
    qel::test::closed_domain(0.0f);
    skew_corr = skew;
    for (int i = 1; i <= ncells; ++i) {
      for (int k = 1; k <= ncface(i); ++k) acoef(k, i) = 1.0f;
      sp(i) = -3.0f;
      u(i) = 0.2f;
    }
    COEFSOURCESINK_PP();
    for (int i = 1; i <= ncells; ++i) {
      float out = 0.0f;
      for (int k = 1; k <= ncface(i); ++k) {
        const int nb = cell2cell(k, i);
        const float expected = nb > ncells ? 0.0f : 10.0f * 1.0f * 0.2f * GRID_DATA::fnx(k, i);
        EXPECT_NEAR(flux(k, i), expected, 1e-6f) << i << " " << k;
        out += flux(k, i);
      }
      // Level unchanged: the source is minus the net outflow, 0 where inflow
      // and outflow match (the cells away from the east and west walls).
      EXPECT_NEAR(su(i), -out, 1e-5f) << i;
      const int col = GRID_DATA::cell_i(i);
      if (col == 2 || col == 3) {
        EXPECT_NEAR(su(i), 0.0f, 1e-5f) << i;
      }
    }
  }
}

TEST_F(PressureCorrectionTest, SkewedFluxesEqualPlainOnesWithoutJointOrPolygonCells) {
  qel::test::grid_cart_all_active();
  qel::test::closed_domain(0.3f);
  seed_momentum_state();
  qel::test::keep_as_previous();
  skew_corr = false;
  COEFSOURCESINK_PP();
  const qel::Array2<float> flux_plain = flux;
  const qel::Array1<float> su_plain = su;
  seed_momentum_state();
  skew_corr = true;
  COEFSOURCESINK_PP();
  for (int i = 1; i <= ncells; ++i) {
    EXPECT_NEAR(su(i), su_plain(i), 1e-5f * std::fabs(su_plain(i)) + 1e-6f) << i;
    for (int k = 1; k <= ncface(i); ++k) EXPECT_NEAR(flux(k, i), flux_plain(k, i), 1e-6f) << i << " " << k;
  }
}

TEST_F(PressureCorrectionTest, LevelTiltedAlongJointFacesDrivesNoFluxAcrossThem) {
  // Telescoping fixture: cell 1 (20 x 20 m) meets cells 2 and 3 (10 x 10 m)
  // on its east side; the face centres lie 5 m off the line through the
  // centres. A level rising northward at rest pushes nothing east, but the
  // plain pressure difference of the two centres sees a drop of 5 m x slope.
  qel::test::grid_tel_transition();
  for (bool skew : {true, false}) {
    SCOPED_TRACE(skew);
    qel::test::closed_domain(0.0f);
    skew_corr = skew;
    qel::test::set_level([](float, float yy) { return 0.5f + 0.01f * yy; });
    auto momentum = [] {
      for (int i = 1; i <= ncells; ++i) {
        for (int k = 1; k <= ncface(i); ++k) acoef(k, i) = 1.0f;
        sp(i) = -3.0f;
        dpx(i) = 0.0f;
        dpy(i) = 9.81f * 0.01f;
      }
    };
    // At rest the momentum solves leave u = 0 and v = -dpcoef h dp/dy (the
    // pressure push alone), so that uhat = vhat = 0.
    momentum();
    COEFSOURCESINK_PP();
    for (int i = 1; i <= ncells; ++i) v(i) = -dpcoef(i) * h(i) * dpy(i);
    momentum();
    COEFSOURCESINK_PP();
    for (int i = 1; i <= ncells; ++i) EXPECT_NEAR(vhat(i), 0.0f, 1e-6f) << i;
    for (int nb : {2, 3}) {
      int k = 0;
      for (int m = 1; m <= ncface(1); ++m)
        if (cell2cell(m, 1) == nb) k = m;
      ASSERT_GT(k, 0);
      if (skew) {
        EXPECT_NEAR(flux(k, 1), 0.0f, 1e-4f) << nb;
      } else {
        EXPECT_GT(std::fabs(flux(k, 1)), 1e-2f) << nb;
      }
    }
  }
}

TEST_F(PressureCorrectionTest, PolygonGhostFaceTakesTheCellDepthInItsPressureTerm) {
  qel::test::read_mesh(dir, qel::test::mesh_tri_quad_text());
  qel::test::closed_domain(0.0f);
  ASSERT_TRUE(skew_corr);
  // Cell 1 (the quad) with a wet ghost at a lower level across face 4, at rest.
  const int g = cell2cell(4, 1);
  ASSERT_GT(g, ncells);
  iwet(g) = 1;
  p(g) = p(1) - 0.5f;
  auto momentum = [] {
    for (int i = 1; i <= ncells; ++i) {
      for (int k = 1; k <= ncface(i); ++k) acoef(k, i) = 1.0f;
      sp(i) = -3.0f;
    }
  };
  momentum();
  COEFSOURCESINK_PP();
  const float f1 = flux(4, 1);
  EXPECT_GT(f1, 0.0f);  // outflow toward the lower ghost
  // The same with twice the cell depth and the face depth unchanged: the
  // flux doubles, the pressure term being dpcoef h_P (p_N - p_P)/dn.
  h(1) = 2.0f * h(1);
  momentum();
  COEFSOURCESINK_PP();
  EXPECT_NEAR(flux(4, 1), 2.0f * f1, 1e-5f * std::fabs(f1));
}

TEST_F(PressureCorrectionTest, RestingWaterHasNoSourceInEitherTimeScheme) {
  for (int scheme : {1, 2}) {
    SCOPED_TRACE(scheme);
    qel::test::grid_tel_transition();
    qel::test::closed_domain(0.4f);
    for (auto* a : {&u2, &v2, &p2, &h2}) a->allocate(GRID_DATA::ncellsd);
    flux2.allocate(GRID_DATA::nmaxfaces, GRID_DATA::ncellsd);  // at rest: no older flux
    qel::test::keep_as_previous();
    for (int i = 1; i <= GRID_DATA::ncellsd; ++i) {
      p2(i) = p1(i);
      h2(i) = h1(i);
    }
    tscheme = scheme;
    tcoef1 = 1.5f;
    tcoef2 = 2.0f;
    tcoef3 = 0.5f;
    FLOW_SRCSNK_STATIC();
    for (int i = 1; i <= ncells; ++i) {
      for (int k = 1; k <= ncface(i); ++k) acoef(k, i) = 1.0f;
      sp(i) = spuv0(i);
    }
    COEFSOURCESINK_PP();
    for (int i = 1; i <= ncells; ++i) EXPECT_NEAR(su(i), 0.0f, 1e-4f) << i;
  }
}

// ---- PVFC ----------------------------------------------------------------------

class PvfcTest : public ::testing::Test {
 protected:
  void SetUp() override {
    qel::test::grid_cart_uniform(4, 3, 10.0f);
    qel::test::closed_domain(0.0f);
    seed_momentum_state();
    COEFSOURCESINK_PP();
    pp.fill(0.0f);
  }
  qel::ConsoleCapture console;
};

TEST_F(PvfcTest, NoCorrectionChangesOnlyTheDepth) {
  const auto u0 = u, v0 = v, p0 = p;
  const auto flux0 = flux;
  for (int i = 1; i <= GRID_DATA::ncellsd; ++i) h(i) = 123.0f;
  PVFC();
  for (int i = 1; i <= ncells; ++i) {
    EXPECT_EQ(u(i), u0(i));
    EXPECT_EQ(v(i), v0(i));
    EXPECT_EQ(p(i), p0(i));
    EXPECT_FLOAT_EQ(h(i), std::max(mindep, p(i) * gravinv - GRID_DATA::zb(i))) << i;
    for (int k = 1; k <= GRID_DATA::nmaxfaces; ++k) EXPECT_EQ(flux(k, i), flux0(k, i));
  }
}

TEST_F(PvfcTest, RelaxedPressureDampedCorrectionAndDepthFloor) {
  pres_relax = 1.0f;
  pcorr_fac = 0.2f;
  const float p6 = p(6);
  pp(6) = 1.0f;
  // Cell 7 drained below its bed: the depth floor.
  p(7) = 9.81f * -3.0f;
  PVFC();
  EXPECT_FLOAT_EQ(p(6), p6 + 1.0f);
  EXPECT_FLOAT_EQ(pp(6), 0.2f);
  EXPECT_EQ(h(7), mindep);
}

TEST_F(PvfcTest, VelocitiesAndFluxesFollowTheCorrection) {
  // pp rising linearly eastward: 0.1 per metre of x; its gradient in the
  // cells 6 and 7 (away from the walls) is exactly 0.1.
  for (int i = 1; i <= GRID_DATA::ncellsd; ++i) pp(i) = 0.1f * GRID_DATA::x(i);
  const auto u0 = u, v0 = v, h0 = h;
  const auto pp0 = pp;
  // A dry cell keeps its velocity; its faces keep their zero flux.
  iwet(12) = 0;
  for (int k = 1; k <= ncface(12); ++k) {
    flux(k, 12) = 0.0f;
    flux(face_back(k, 12), cell2cell(k, 12)) = 0.0f;
  }
  const auto flux_dry = flux;
  PVFC();
  for (int i : {6, 7}) {
    const float c = h0(i) * dpcoef(i) / (1.0f - dpratio(i));
    EXPECT_NEAR(dppx(i), 0.1f, 1e-5f);
    EXPECT_NEAR(u(i), u0(i) - c * 0.1f, 1e-5f) << i;
    EXPECT_NEAR(v(i), v0(i), 1e-5f) << i;
    for (int k = 1; k <= ncface(i); ++k) {
      const int nb = cell2cell(k, i);
      EXPECT_NEAR(flux(k, i), flux_dry(k, i) - acoef(k, i) * (pp0(nb) - pp0(i)), 1e-5f) << i << " " << k;
      EXPECT_EQ(flux(face_back(k, i), nb), -flux(k, i));
    }
  }
  EXPECT_EQ(u(12), u0(12));
  for (int k = 1; k <= ncface(12); ++k) EXPECT_EQ(flux(k, 12), 0.0f);
}

TEST_F(PvfcTest, ClosedSideGhostsTakeTheirCellsCorrectionAndPressure) {
  for (int i = 1; i <= ncells; ++i) pp(i) = 0.01f * static_cast<float>(i);
  for (int i = ncells + 1; i <= GRID_DATA::ncellsd; ++i) {
    pp(i) = 99.0f;
    p(i) = -99.0f;
  }
  const auto pp_in = pp;
  PVFC();
  ASSERT_GT(BND_DATA::nwallface, 0);
  for (int n = 1; n <= BND_DATA::nwallface; ++n) {
    const int c = BND_DATA::wallcell(n);
    const int g = cell2cell(BND_DATA::wallface(n), c);
    // The ghost had its cell's correction when the gradient was taken; the
    // damping then applied to both.
    EXPECT_FLOAT_EQ(pp(g), pcorr_fac * pp_in(c)) << g;
    EXPECT_EQ(p(g), p(c)) << g;
  }
}

TEST_F(PressureCorrectionTest, CellVelocityVariantCancelsAMatchingPressureGradient) {
  // The offered variant from the cell velocities adds the interpolated cell
  // gradient back: where the cells' gradient equals the face's own pressure
  // difference, the flux is the interpolated velocity alone.
  qel::test::grid_cart_uniform(4, 3, 10.0f);
  qel::test::closed_domain(0.0f);
  qel::test::set_level([](float xx, float) { return 0.2f + 0.001f * xx; });
  for (int i = 1; i <= ncells; ++i) {
    u(i) = 0.25f;
    v(i) = 0.0f;
    dpcoef(i) = 3.0f;
  }
  FLOW_IMP_FLUX_NOSKEW_RC();
  for (int i = 1; i <= ncells; ++i) {
    for (int k = 1; k <= ncface(i); ++k) {
      const int nb = cell2cell(k, i);
      if (nb > ncells || GRID_DATA::cell_i(i) == 1 || GRID_DATA::cell_i(i) == 4 ||
          GRID_DATA::cell_i(nb) == 1 || GRID_DATA::cell_i(nb) == 4)
        continue;  // the one-sided gradients at the walls differ
      EXPECT_NEAR(flux(k, i), GRID_DATA::ds(k, i) * hk(k, i) * 0.25f * GRID_DATA::fnx(k, i), 1e-5f) << i << " " << k;
    }
  }
}

TEST_F(PvfcTest, FluxAndCrossShoreGhostsFollowTheirCells) {
  using namespace BND_DATA;
  // A flux boundary on the west side (cells 1, 5, 9) and a cross-shore
  // boundary on the east side (cells 4, 8, 12) of the 4 x 3 grid.
  auto side = [](std::initializer_list<int> cells, float nx, auto& rec) {
    rec.nbcells = static_cast<int>(cells.size());
    rec.cells.allocate(rec.nbcells);
    rec.faces.allocate(rec.nbcells);
    int j = 0;
    for (int c : cells) {
      ++j;
      rec.cells(j) = c;
      for (int k = 1; k <= ncface(c); ++k)
        if (cell2cell(k, c) > ncells && GRID_DATA::fnx(k, c) == nx) rec.faces(j) = k;
    }
  };
  n_flux_bnd = 1;
  flux_bnd.allocate(1);
  side({1, 5, 9}, -1.0f, flux_bnd(1));
  n_cs_bnd = 1;
  cs_bnd.allocate(1);
  side({4, 8, 12}, 1.0f, cs_bnd(1));
  for (auto* a : {&cs_bnd(1).flux0, &cs_bnd(1).tie_coef, &cs_bnd(1).solved_flux}) {
    a->allocate(3);
    a->fill(0.0f);
  }
  n_open_bnd = 2;
  open_bnd.allocate(2);
  for (int s = 1; s <= 2; ++s) {
    const bnd_string_rec& rec = s == 1 ? static_cast<const bnd_string_rec&>(flux_bnd(1)) : cs_bnd(1);
    open_bnd(s).kind = s == 1 ? bnd_kind_flux : bnd_kind_cross_shore;
    open_bnd(s).nbcells = rec.nbcells;
    open_bnd(s).cells = rec.cells;
    open_bnd(s).faces = rec.faces;
  }
  BND_WALL_LIST();
  // Water leaves through the east face of cell 4 and enters through that of cell 8.
  auto ghost = [](const bnd_string_rec& rec, int j) { return cell2cell(rec.faces(j), rec.cells(j)); };
  flux(cs_bnd(1).faces(1), 4) = 0.5f;
  flux(cs_bnd(1).faces(2), 8) = -0.5f;
  for (int i = 1; i <= ncells; ++i) pp(i) = 0.01f * static_cast<float>(i);
  for (int i = ncells + 1; i <= GRID_DATA::ncellsd; ++i) {
    pp(i) = 99.0f;
    p(i) = -99.0f;
    h(i) = 77.0f;
  }
  const auto pp_in = pp;
  PVFC();
  for (int j = 1; j <= 3; ++j) {
    const int c = flux_bnd(1).cells(j), g = ghost(flux_bnd(1), j);
    EXPECT_FLOAT_EQ(pp(g), pcorr_fac * pp_in(c)) << c;
    EXPECT_EQ(p(g), p(c)) << c;
    EXPECT_FLOAT_EQ(h(g), std::max(mindep, p(c) * gravinv - GRID_DATA::zb(g))) << c;
  }
  // Cross-shore: every ghost took its cell's correction; where the water
  // leaves (cell 4) the ghost keeps its own level, elsewhere it takes the cell's.
  const int g4 = ghost(cs_bnd(1), 1), g8 = ghost(cs_bnd(1), 2), g12 = ghost(cs_bnd(1), 3);
  EXPECT_FLOAT_EQ(pp(g4), pcorr_fac * pp_in(4));
  EXPECT_FLOAT_EQ(p(g4), -99.0f + pres_relax * pp_in(4));
  EXPECT_EQ(p(g8), p(8));
  EXPECT_EQ(p(g12), p(12));
  EXPECT_FLOAT_EQ(h(g8), std::max(mindep, p(8) * gravinv - GRID_DATA::zb(g8)));
  n_flux_bnd = n_cs_bnd = n_open_bnd = 0;
  BND_WALL_LIST();
}
