// Cell-to-node and node-to-cell maps of a 2dm mesh.
#include <gtest/gtest.h>

#include <cmath>
#include <vector>

#include "FLOW_DATA.h"
#include "GRID_DATA.h"
#include "grid/face_interp.h"
#include "grid/node_maps.h"
#include "support/mesh_fixtures.h"
#include "support/run_helpers.h"

namespace {

using INTERP_LIB::cell2node_wt;

// The triangle/quad mesh: quad 1 (area 100), triangles 2 and 3 (area 50).
class NodeMaps : public ::testing::Test {
 protected:
  void SetUp() override {
    qel::test::read_mesh(dir, qel::test::mesh_tri_quad_text());
    INTERP_WEIGHTS_INIT();
    FLOW_DATA::iwet.allocate(GRID_DATA::ncellsd);
    FLOW_DATA::iwet.fill(1);
    FLOW_DATA::eta.allocate(GRID_DATA::ncellsd);
    FLOW_DATA::eta.fill(0.5f);
    src.allocate(GRID_DATA::ncellsd);
    src(1) = 10.0f;
    src(2) = 20.0f;
    src(3) = 40.0f;
    for (int g = 4; g <= GRID_DATA::ncellsd; ++g) src(g) = 1000.0f;  // ghosts never count
  }
  qel::test::DiagFileScope diag;
  qel::test::TempDir dir;
  qel::Array1<float> src;
};

TEST_F(NodeMaps, InverseAreaWeights) {
  // Node 2 lies on cells 1, 2, 3 and ghosts 5, 8: weights 1/100, 1/50, 1/50.
  const std::vector<float> expected{0.2f, 0.4f, 0.4f, 0.0f, 0.0f};
  ASSERT_EQ(GRID_DATA::nncell(2), 5);
  for (int m = 1; m <= 5; ++m) EXPECT_FLOAT_EQ(cell2node_wt(m, 2), expected[m - 1]) << m;
  for (int j = 1; j <= GRID_DATA::nnodes; ++j) {
    float sum = 0.0f;
    for (int m = 1; m <= GRID_DATA::nncell(j); ++m) sum += cell2node_wt(m, j);
    EXPECT_NEAR(sum, 1.0f, 1e-6) << j;
  }
}

TEST_F(NodeMaps, NodeValuesByWetness) {
  qel::Array1<float> dst(GRID_DATA::nnodes);
  CELL2NODE_SCAL(src, dst, 1);
  EXPECT_NEAR(dst(2), 26.0f, 1e-4);
  EXPECT_FLOAT_EQ(dst(1), 10.0f);
  // Triangle 3 wet by its flag, its level written dry (its water fell to
  // its film in the step), then dry: either way node 2 takes cells 1 and 2
  // renormalised (1/3, 2/3).
  FLOW_DATA::eta(3) = -999.0f;
  CELL2NODE_SCAL(src, dst, 0);
  EXPECT_NEAR(dst(2), 10.0f / 0.6f, 1e-4);
  FLOW_DATA::eta(3) = 0.5f;
  FLOW_DATA::iwet(3) = 0;
  CELL2NODE_SCAL(src, dst, 0);
  EXPECT_NEAR(dst(2), 10.0f / 0.6f, 1e-4);
  // Node 5 lies on cells 1 and 3 only; with both dry it has no value, except
  // with option 1, which ignores wetness.
  FLOW_DATA::iwet(1) = 0;
  CELL2NODE_SCAL(src, dst, 2);
  EXPECT_FLOAT_EQ(dst(5), -999.0f);
  CELL2NODE_SCAL(src, dst, 1);
  EXPECT_NEAR(dst(5), 30.0f, 1e-4);

  qel::Array1<float> srcy(GRID_DATA::ncellsd);
  for (int i = 1; i <= GRID_DATA::ncellsd; ++i) srcy(i) = -src(i);
  qel::Array2<float> vec(2, GRID_DATA::nnodes);
  CELL2NODE_VEC(src, srcy, vec, 0);
  EXPECT_FLOAT_EQ(vec(1, 5), -999.0f);
  EXPECT_FLOAT_EQ(vec(2, 5), -999.0f);
  EXPECT_FLOAT_EQ(vec(1, 2), 20.0f);  // only triangle 2 is wet around node 2
  EXPECT_FLOAT_EQ(vec(2, 2), -20.0f);
}

TEST_F(NodeMaps, CellValuesAreTheMeanOfTheirCorners) {
  qel::Array1<float> nodes(GRID_DATA::nnodes);
  for (int j = 1; j <= GRID_DATA::nnodes; ++j) nodes(j) = static_cast<float>(j * j);
  qel::Array1<float> cells(GRID_DATA::ncells);
  NODE2CELL_SCAL(nodes, cells);
  EXPECT_FLOAT_EQ(cells(1), (1 + 4 + 25 + 16) / 4.0f);
  EXPECT_FLOAT_EQ(cells(2), (4 + 9 + 36) / 3.0f);
  qel::Array2<float> vec(2, GRID_DATA::nnodes);
  for (int j = 1; j <= GRID_DATA::nnodes; ++j) {
    vec(1, j) = static_cast<float>(j);
    vec(2, j) = -2.0f * j;
  }
  qel::Array1<float> cu(GRID_DATA::ncells), cv(GRID_DATA::ncells);
  NODE2CELL_VEC(vec, cu, cv);
  EXPECT_FLOAT_EQ(cu(3), (2 + 6 + 5) / 3.0f);
  EXPECT_FLOAT_EQ(cv(3), -2.0f * (2 + 6 + 5) / 3.0f);
  qel::Array2<float> faces(GRID_DATA::nmaxfaces, GRID_DATA::ncells);
  NODE2FACE_SCAL(nodes, faces);
  EXPECT_FLOAT_EQ(faces(3, 2), (36 + 4) / 2.0f);  // the closing face 6-2 of triangle 2
}

// A node that no element uses has no active cell around it: zero weights
// rather than 0/0, and no value in the wet mean.
TEST(NodeMapsOrphan, NodeWithoutCells) {
  qel::test::DiagFileScope diag;
  qel::test::TempDir dir;
  qel::test::read_mesh(dir, "E3T 1 1 2 3\nE3T 2 2 5 3\nND 1 0 0 1\nND 2 1 0 1\nND 3 0 1 1\nND 4 5 5 1\nND 5 1 1 1\n");
  INTERP_WEIGHTS_INIT();
  FLOW_DATA::iwet.allocate(GRID_DATA::ncellsd);
  FLOW_DATA::iwet.fill(1);
  FLOW_DATA::eta.allocate(GRID_DATA::ncellsd);
  FLOW_DATA::eta.fill(0.5f);
  qel::Array1<float> src(GRID_DATA::ncellsd), dst(GRID_DATA::nnodes);
  src.fill(3.0f);
  CELL2NODE_SCAL(src, dst, 1);
  EXPECT_FLOAT_EQ(dst(1), 3.0f);
  EXPECT_FLOAT_EQ(dst(4), 0.0f);
  CELL2NODE_SCAL(src, dst, 0);
  EXPECT_FLOAT_EQ(dst(4), -999.0f);
}

// The unused alternatives: inverse distance and linear moments, each column
// summing to 1; the moment weights reproduce a linear field at the node.
TEST_F(NodeMaps, AlternativeWeights) {
  using namespace GRID_DATA;
  qel::Array2<float> w(nncellmax, nnodes);
  CELL2NODE_COEF_IDW(nnodes, nncell, nncellmax, node2cell, xnode, ynode, ncells, ncellsd, x, y, 2.0f, w);
  float sum = 0.0f;
  for (int m = 1; m <= nncell(2); ++m) sum += w(m, 2);
  EXPECT_NEAR(sum, 1.0f, 1e-6);
  CELL2NODE_COEF_MOM(nnodes, nncell, nncellmax, node2cell, xnode, ynode, ncells, ncellsd, x, y, w);
  float value = 0.0f;
  sum = 0.0f;
  for (int m = 1; m <= nncell(2); ++m) {
    const int c = node2cell(m, 2);
    if (c > ncells) continue;
    value += w(m, 2) * (2.0f * x(c) - 3.0f * y(c) + 1.0f);
    sum += w(m, 2);
  }
  EXPECT_NEAR(sum, 1.0f, 1e-5);
  EXPECT_NEAR(value, 2.0f * xnode(2) - 3.0f * ynode(2) + 1.0f, 1e-3);
}

}  // namespace
