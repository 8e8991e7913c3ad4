// Face weights and INTERP_SCAL_CELL2FACE: weights on Cartesian, telescoping
// and mesh faces, the option table over every wet/dry combination, the
// skewness corrections, and results independent of the thread count.
#include <gtest/gtest.h>

#include <omp.h>

#include <array>
#include <cmath>

#include <vector>

#include "FLOW_DATA.h"
#include "GRID_DATA.h"
#include "grid/face_interp.h"
#include "grid/geometry_cart.h"
#include "grid/grid_defaults.h"
#include "grid/read_grid_tel.h"
#include "support/grid_fixtures.h"
#include "support/mesh_fixtures.h"
#include "support/run_helpers.h"

namespace {

using INTERP_LIB::fintp;

void all_wet() {
  FLOW_DATA::iwet.allocate(GRID_DATA::ncellsd);
  FLOW_DATA::iwet.fill(1);
}

class FaceInterp : public ::testing::Test {
 protected:
  void TearDown() override {
    FLOW_DATA::skew_corr = true;
    omp_set_num_threads(4);
  }
  qel::test::DiagFileScope diag;
};

// The face of cells i and n: (k, i) and its back entry.
int face_towards(int i, int n) {
  for (int k = 1; k <= GRID_DATA::ncface(i); ++k)
    if (GRID_DATA::cell2cell(k, i) == n) return k;
  return 0;
}

TEST_F(FaceInterp, UniformGridWeighsHalfAndHalf) {
  qel::test::grid_cart_uniform(3, 3, 10.0f);
  FACE_WEIGHTS();
  using namespace GRID_DATA;
  qel::Array1<float> phi(ncellsd);
  for (int i = 1; i <= ncellsd; ++i) phi(i) = static_cast<float>(i * i);
  qel::Array2<float> phik(nmaxfaces, ncellsd);
  INTERP_SCAL_CELL2FACE(phi, 0, phik);
  for (int i = 1; i <= ncells; ++i)
    for (int k = 1; k <= ncface(i); ++k) {
      EXPECT_FLOAT_EQ(fintp(k, i), 0.5f);
      EXPECT_FLOAT_EQ(phik(k, i), 0.5f * (phi(i) + phi(cell2cell(k, i))));
    }
}

TEST_F(FaceInterp, TelescopingFaceWeighsBySize) {
  qel::test::grid_tel_transition();
  FACE_WEIGHTS();
  // Cell 1 (20 m) and its small east neighbour 2 (10 m).
  const int k = face_towards(1, 2);
  ASSERT_GT(k, 0);
  EXPECT_FLOAT_EQ(fintp(k, 1), 20.0f / 30.0f);
  EXPECT_FLOAT_EQ(fintp(GRID_DATA::face_back(k, 1), 2), 10.0f / 30.0f);
}

TEST_F(FaceInterp, MeshWeightsAreNormalDistances) {
  qel::test::TempDir dir;
  qel::test::read_mesh(dir, qel::test::mesh_tri_quad_text());
  FACE_WEIGHTS();
  using namespace GRID_DATA;
  for (int i = 1; i <= ncells; ++i)
    for (int k = 1; k <= ncface(i); ++k) {
      const int n = cell2cell(k, i);
      EXPECT_NEAR(fintp(k, i) + fintp(face_back(k, i), n), 1.0f, 1e-6);
      EXPECT_NEAR(fintp(k, i), std::hypot(rnx(k, i), rny(k, i)) / dn(k, i), 1e-6);
    }
  // Quad 1 (centre 5 m from its east side) and triangle 3 (3.33 m from it).
  EXPECT_NEAR(fintp(2, 1), 5.0f / (5.0f + 10.0f / 3.0f), 1e-6);
}

// Cells 1 (10 m wide) and 2 (20 m wide) of the 3 x 2 grid share the east face
// of cell 1: w = 10/30, so L = 2/3 phi(1) + 1/3 phi(2). With phi 3 and 6,
// L = 4 and the mean is 4.5. Gradients x: 0.1 in cell 1 and -0.2 in cell 2
// give the reconstructions 3 + 0.1*5 = 3.5 and 6 - 0.2*(-10) = 8, and the
// clamped blend 2/3*3.5 + 1/3*8 = 5.
TEST_F(FaceInterp, OptionTable) {
  qel::test::grid_cart_all_active();
  FACE_WEIGHTS();
  using namespace GRID_DATA;
  const int k = face_towards(1, 2);
  const int kb = face_back(k, 1);
  qel::Array1<float> phi(ncellsd), gx(ncellsd), gy(ncellsd);
  phi(1) = 3.0f;
  phi(2) = 6.0f;
  gx(1) = 0.1f;
  gx(2) = -0.2f;
  struct Case {
    int iopt;
    int wet1, wet2;
    float expected;
  };
  const std::vector<Case> cases = {
      {0, 1, 1, 4.0f},  {0, 1, 0, 4.0f},  {0, 0, 1, 4.0f},  {0, 0, 0, 4.0f},
      {1, 1, 1, 4.0f},  {1, 1, 0, 3.0f},  {1, 0, 1, 6.0f},  {1, 0, 0, 4.5f},
      {3, 1, 1, 4.0f},  {3, 1, 0, 0.0f},  {3, 0, 1, 0.0f},  {3, 0, 0, 0.0f},
      {2, 1, 1, 4.0f},  {2, 0, 0, 4.0f},  {-1, 1, 1, 5.0f}, {-1, 1, 0, 3.5f},
      {-1, 0, 1, 8.0f}, {-1, 0, 0, 4.5f}, {7, 1, 1, -1.0f},
  };
  for (const auto& c : cases) {
    all_wet();
    FLOW_DATA::iwet(1) = c.wet1;
    FLOW_DATA::iwet(2) = c.wet2;
    qel::Array2<float> phik(nmaxfaces, ncellsd);
    phik.fill(-1.0f);
    INTERP_SCAL_CELL2FACE(phi, c.iopt, phik, gx, gy);
    EXPECT_FLOAT_EQ(phik(k, 1), c.expected) << c.iopt << " " << c.wet1 << c.wet2;
    EXPECT_EQ(phik(kb, 2), phik(k, 1)) << "both entries of the face";
  }
  // Option -1 clamps the blend between the two cell values.
  all_wet();
  gx(1) = 1.0f;
  gx(2) = -1.0f;
  qel::Array2<float> phik(nmaxfaces, ncellsd);
  INTERP_SCAL_CELL2FACE(phi, -1, phik, gx, gy);
  EXPECT_FLOAT_EQ(phik(k, 1), 6.0f);
}

TEST_F(FaceInterp, OptionTwoTakesTheCellValueTowardsADryGhost) {
  qel::test::grid_cart_all_active();
  FACE_WEIGHTS();
  using namespace GRID_DATA;
  all_wet();
  qel::Array1<float> phi(ncellsd);
  phi.fill(2.0f);
  phi(1) = 1.0f;
  const int west = face_towards(1, cell2cell(4, 1));  // the west ghost of cell 1
  const int south = 3;
  FLOW_DATA::iwet(cell2cell(west, 1)) = 0;
  FLOW_DATA::iwet(1) = 0;  // the wetness of the cell itself is not asked
  qel::Array2<float> phik(nmaxfaces, ncellsd);
  INTERP_SCAL_CELL2FACE(phi, 2, phik);
  EXPECT_FLOAT_EQ(phik(west, 1), 1.0f);
  EXPECT_FLOAT_EQ(phik(south, 1), 1.5f);  // a wet ghost: the linear value
}

// On the telescoping transition the joint correction along a face is
// clipped to the nearer of the two cell values.
TEST_F(FaceInterp, JointCorrectionIsClamped) {
  qel::test::grid_tel_transition();
  FACE_WEIGHTS();
  using namespace GRID_DATA;
  all_wet();
  const int k = face_towards(1, 4);  // north face of the large cell to its small neighbour
  ASSERT_GT(k, 0);
  qel::Array1<float> phi(ncellsd), gx(ncellsd), gy(ncellsd);
  phi(1) = 1.0f;
  phi(4) = 2.0f;
  // The correction of a unit x gradient on this north face: the along-face
  // offsets of both sides, weighted; large enough to leave [1, 2] either way.
  const float w0 = fintp(k, 1);
  const float along = (1 - w0) * rpx(k, 1) + w0 * rpx(face_back(k, 1), 4);
  ASSERT_GT(std::fabs(along), 1.0f);
  qel::Array2<float> phik(nmaxfaces, ncellsd);
  for (float g : {1.0f, -1.0f}) {
    gx.fill(g);
    INTERP_SCAL_CELL2FACE(phi, 0, phik, gx, gy);
    EXPECT_FLOAT_EQ(phik(k, 1), g * along > 0 ? 2.0f : 1.0f) << g;
    EXPECT_EQ(phik(face_back(k, 1), 4), phik(k, 1));
  }
  // Without the switch (or without gradients) the value stays linear.
  FLOW_DATA::skew_corr = false;
  INTERP_SCAL_CELL2FACE(phi, 0, phik, gx, gy);
  const float w = fintp(k, 1);
  EXPECT_FLOAT_EQ(phik(k, 1), (1 - w) * 1.0f + w * 2.0f);
}

// The telescoping transition of the fixture with the large cell numbered
// last, so that the small cells own the transition faces:
//
//      +----+----+
//      | 3  | 4  |
//      +----+----+----+
//      |         | 1  |
//      |    5    +----+
//      |         | 2  |
//      +---------+----+
void grid_tel_transition_large_last() {
  auto cell = [](float x, float y, float size, std::array<int, 8> nb) {
    qel::TelCell c;
    c.x = x;
    c.y = y;
    c.dx = size;
    c.dy = size;
    c.nb = nb;
    c.depth = 1.0f;
    return c;
  };
  const std::vector<qel::TelCell> cells = {
      //     x      y     size   N1 N2 E1 E2 S1 S2 W1 W2
      cell(25.0f, 15.0f, 10.0f, {0, 0, 0, 0, 2, 0, 5, 0}),
      cell(25.0f, 5.0f, 10.0f, {1, 0, 0, 0, 0, 0, 5, 0}),
      cell(5.0f, 25.0f, 10.0f, {0, 0, 4, 0, 5, 0, 0, 0}),
      cell(15.0f, 25.0f, 10.0f, {0, 0, 0, 0, 5, 0, 3, 0}),
      cell(10.0f, 10.0f, 20.0f, {3, 4, 1, 2, 0, 0, 0, 0}),
  };
  GRID_DEFAULTS();
  GRID_DATA::igridtype = 1;
  qel::build_grid_tel(cells, "fixture.tel");
  GRID_GEOMETRY();
}

// A face between a small cell and its large neighbour lies on the small
// cell's whole side, and its face point is that side's midpoint. With the
// exact gradients of a linear field the joint correction must give the
// field's value there, whichever of the two cells owns the face; the linear
// value alone misses it by a sixth of the half-size offset times the gradient.
// (East faces take a field that rises mostly along x, north faces one that
// rises mostly along y, so that the exact value lies between the two cell
// values and the clamp does not act.)
TEST_F(FaceInterp, JointCorrectionIsExactForALinearFieldAtTheTransition) {
  for (const bool large_first : {true, false}) {
    if (large_first)
      qel::test::grid_tel_transition();
    else
      grid_tel_transition_large_last();
    FACE_WEIGHTS();
    using namespace GRID_DATA;
    all_wet();
    ASSERT_GT(ncelljoint, 0);
    int checked = 0;
    for (const bool across_x : {true, false}) {
      const float ax = across_x ? 0.03f : 0.01f;
      const float ay = across_x ? 0.01f : 0.03f;
      auto field = [&](float px, float py) { return 1.0f + ax * px + ay * py; };
      qel::Array1<float> phi(ncellsd), gx(ncellsd), gy(ncellsd);
      for (int i = 1; i <= ncellsd; ++i) phi(i) = field(x(i), y(i));
      gx.fill(ax);
      gy.fill(ay);
      qel::Array2<float> phik(nmaxfaces, ncellsd);
      INTERP_SCAL_CELL2FACE(phi, 0, phik, gx, gy);
      for (int i = 1; i <= ncells; ++i)
        for (int j = 1; j <= nface_own(i); ++j) {
          const int k = face_own(j, i);
          const int n = cell2cell(k, i);
          if (n > ncells || dx(n) == dx(i) || (std::fabs(fnx(k, i)) > 0.999f) != across_x) continue;
          // The small cell of the two and its face towards the large one.
          const bool small_is_i = dx(i) < dx(n);
          const int s = small_is_i ? i : n;
          const int ks = small_is_i ? k : face_back(k, i);
          const float expected = field(x(s) + rx(ks, s), y(s) + ry(ks, s));
          EXPECT_NEAR(phik(k, i), expected, 1e-5) << large_first << " cell " << i << " face " << k;
          EXPECT_EQ(phik(face_back(k, i), n), phik(k, i));
          const float w = fintp(k, i);
          EXPECT_GT(std::fabs((1 - w) * phi(i) + w * phi(n) - expected), 1e-2) << "the correction matters";
          ++checked;
        }
    }
    // Transition faces between active cells: east 1-2, 1-3 and north 1-4 in
    // the fixture (its other north neighbour is a ghost); two east and two
    // north in the reordered grid.
    EXPECT_EQ(checked, large_first ? 3 : 4) << large_first;
  }
}

// The polygon correction from one wet side adds the whole offset to the face
// midpoint: on the two triangles of a 6 m square the offset of triangle 1 to
// the diagonal is (-1, 1).
TEST_F(FaceInterp, PolygonCorrectionByWetness) {
  qel::test::TempDir dir;
  qel::test::read_mesh(dir, qel::test::mesh_two_triangles_text(6.0f));
  FACE_WEIGHTS();
  using namespace GRID_DATA;
  qel::Array1<float> phi(ncellsd), gx(ncellsd), gy(ncellsd);
  phi(1) = 1.0f;
  phi(2) = 3.0f;
  gx.fill(0.5f);
  struct Case {
    int wet1, wet2;
    float expected;
  };
  // F = 2 (w = 1/2); both wet: the along-face parts are 0 on the diagonal.
  for (const Case& c : std::vector<Case>{{1, 1, 2.0f}, {1, 0, 1.5f}, {0, 1, 2.5f}, {0, 0, 2.0f}}) {
    all_wet();
    FLOW_DATA::iwet(1) = c.wet1;
    FLOW_DATA::iwet(2) = c.wet2;
    qel::Array2<float> phik(nmaxfaces, ncellsd);
    INTERP_SCAL_CELL2FACE(phi, 0, phik, gx, gy);
    EXPECT_NEAR(phik(3, 1), c.expected, 1e-5) << c.wet1 << c.wet2;
    EXPECT_EQ(phik(1, 2), phik(3, 1));
  }
}

// The same on a mesh of squares and skewed triangles: with the exact
// gradients of a linear field, the polygon correction of two wet cells gives
// the field at the face midpoint (faces where that value lies outside the two
// cell values are clamped and left out).
TEST_F(FaceInterp, PolygonCorrectionIsExactForALinearFieldAtTheMidpoint) {
  qel::test::TempDir dir;
  qel::test::read_mesh(dir, qel::test::mesh_grid_text(4, 3, 10.0f));
  FACE_WEIGHTS();
  using namespace GRID_DATA;
  all_wet();
  auto field = [](float px, float py) { return 1.0f + 0.1f * px + 0.04f * py; };
  qel::Array1<float> phi(ncellsd), gx(ncellsd), gy(ncellsd);
  for (int i = 1; i <= ncellsd; ++i) phi(i) = field(x(i), y(i));
  gx.fill(0.1f);
  gy.fill(0.04f);
  qel::Array2<float> phik(nmaxfaces, ncellsd);
  INTERP_SCAL_CELL2FACE(phi, 0, phik, gx, gy);
  int skewed = 0;
  for (int i = 1; i <= ncells; ++i)
    for (int j = 1; j <= nface_own(i); ++j) {
      const int k = face_own(j, i);
      const int n = cell2cell(k, i);
      const float expected = field(x(i) + rx(k, i), y(i) + ry(k, i));
      if (n > ncells || expected <= std::min(phi(i), phi(n)) + 1e-3f || expected >= std::max(phi(i), phi(n)) - 1e-3f)
        continue;
      EXPECT_NEAR(phik(k, i), expected, 1e-4) << "cell " << i << " face " << k;
      if (std::hypot(rpx(k, i), rpy(k, i)) > 0.1f) ++skewed;
    }
  EXPECT_GT(skewed, 5);  // faces where the correction is not zero
}

// On a mesh (polygon correction) and on the telescoping transition (joint
// correction).
TEST_F(FaceInterp, ResultsDoNotDependOnTheThreadCount) {
  qel::test::TempDir dir;
  for (const bool mesh : {true, false}) {
    if (mesh)
      qel::test::read_mesh(dir, qel::test::mesh_grid_text(30, 20, 5.0f));
    else
      qel::test::grid_tel_transition();
    FACE_WEIGHTS();
    using namespace GRID_DATA;
    qel::Array1<float> phi(ncellsd), gx(ncellsd), gy(ncellsd);
    FLOW_DATA::iwet.allocate(ncellsd);
    for (int i = 1; i <= ncellsd; ++i) {
      phi(i) = std::sin(0.37f * i) * 3.0f;
      gx(i) = std::cos(0.11f * i);
      gy(i) = std::sin(0.23f * i);
      FLOW_DATA::iwet(i) = (i % 7 == 0) ? 0 : 1;
    }
    for (int iopt : {0, 1, 3, -1, 2}) {
      qel::Array2<float> one(nmaxfaces, ncellsd), four(nmaxfaces, ncellsd);
      omp_set_num_threads(1);
      INTERP_SCAL_CELL2FACE(phi, iopt, one, gx, gy);
      omp_set_num_threads(4);
      INTERP_SCAL_CELL2FACE(phi, iopt, four, gx, gy);
      EXPECT_EQ(one.storage(), four.storage()) << mesh << " " << iopt;
    }
  }
}

TEST_F(FaceInterp, OptionMinusOneWithoutGradientsIsRefused) {
  qel::test::grid_cart_uniform(2, 2, 1.0f);
  FACE_WEIGHTS();
  all_wet();
  qel::Array1<float> phi(GRID_DATA::ncellsd);
  qel::Array2<float> phik(GRID_DATA::nmaxfaces, GRID_DATA::ncellsd);
  qel::ConsoleCapture console;
  EXPECT_EQ(qel::test::run_expecting_stop([&] { INTERP_SCAL_CELL2FACE(phi, -1, phik); }), 1);
}

TEST(CosineTaper, EndsAndMiddle) {
  EXPECT_FLOAT_EQ(COSINE_TAPER(0.0f, 10.0f), 1.0f);
  EXPECT_NEAR(COSINE_TAPER(5.0f, 10.0f), 0.5f, 1e-6);
  EXPECT_NEAR(COSINE_TAPER(20.0f, 10.0f), 0.0f, 1e-6);
}

}  // namespace
