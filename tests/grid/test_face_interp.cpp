// Face weights and INTERP_SCAL_CELL2FACE: weights on Cartesian, telescoping
// and mesh faces, the option table over every wet/dry combination, the
// skewness corrections, and results independent of the thread count.
#include <gtest/gtest.h>

#include <omp.h>

#include <cmath>

#include <vector>

#include "FLOW_DATA.h"
#include "GRID_DATA.h"
#include "grid/face_interp.h"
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

TEST_F(FaceInterp, ResultsDoNotDependOnTheThreadCount) {
  qel::test::TempDir dir;
  qel::test::read_mesh(dir, qel::test::mesh_grid_text(30, 20, 5.0f));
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
    EXPECT_EQ(one.storage(), four.storage()) << iopt;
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
