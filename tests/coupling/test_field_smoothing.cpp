// Jacobi smoothing on the wave grid and on the flow grid: hand-worked passes
// on small fields.
#include <gtest/gtest.h>

#include <vector>

#include "FLOW_DATA.h"
#include "GRID_DATA.h"
#include "WAVE_FIELD_DATA.h"
#include "coupling/field_smoothing.h"
#include "support/grid_fixtures.h"

namespace {

using qel::Array1;
using qel::Array2;

// A wave-grid field given row by row, top row (j = nj) first, as it is drawn.
Array2<float> wave_field(int ni, int nj, const std::vector<float>& rows_top_down) {
  Array2<float> f(ni, nj);
  for (int j = nj; j >= 1; --j)
    for (int i = 1; i <= ni; ++i) f(i, j) = rows_top_down[static_cast<std::size_t>((nj - j) * ni + i - 1)];
  return f;
}

void expect_field(const Array2<float>& f, const Array2<float>& expected) {
  for (int j = 1; j <= f.size(2); ++j)
    for (int i = 1; i <= f.size(1); ++i) EXPECT_FLOAT_EQ(f(i, j), expected(i, j)) << "(" << i << ", " << j << ")";
}

class WaveGridSmoothing : public ::testing::Test {
 protected:
  void SetUp() override { set_grid(5, 5); }
  void set_grid(int ni, int nj) {
    WAVE_FIELD_DATA::ni = ni;
    WAVE_FIELD_DATA::nj = nj;
    WAVE_FIELD_DATA::wtotdepth.allocate(ni, nj);
    WAVE_FIELD_DATA::wtotdepth.fill(3.0f);
    FLOW_DATA::drydep = 0.05f;
  }
};

// The spike spreads a sixth of itself to each neighbour. An in-place sweep
// would already see the new 2 at (3, 3) when it reaches (3, 4) and give it
// 1/3 instead of 1.
TEST_F(WaveGridSmoothing, SpikeAfterOnePlainPass) {
  auto f = wave_field(5, 5, {0, 0, 0, 0, 0,  //
                             0, 0, 0, 0, 0,  //
                             0, 0, 6, 0, 0,  //
                             0, 0, 0, 0, 0,  //
                             0, 0, 0, 0, 0});
  SMOOTH_WAVEGRID_SCAL(f, 1, 0);
  expect_field(f, wave_field(5, 5, {0, 0, 0, 0, 0,  //
                                    0, 0, 1, 0, 0,  //
                                    0, 1, 2, 1, 0,  //
                                    0, 0, 1, 0, 0,  //
                                    0, 0, 0, 0, 0}));
}

// On the edge the missing neighbour is the point itself: weight 3/6 on a
// side, 4/6 in a corner.
TEST_F(WaveGridSmoothing, EdgeAndCornerWeights) {
  auto f = wave_field(5, 5, {6, 0, 0, 0, 0,  //
                             0, 0, 0, 0, 0,  //
                             0, 0, 0, 0, 6,  //
                             0, 0, 0, 0, 0,  //
                             0, 0, 0, 0, 0});
  SMOOTH_WAVEGRID_SCAL(f, 1, 0);
  expect_field(f, wave_field(5, 5, {4, 1, 0, 0, 0,  //
                                    1, 0, 0, 0, 1,  //
                                    0, 0, 0, 1, 3,  //
                                    0, 0, 0, 0, 1,  //
                                    0, 0, 0, 0, 0}));
}

TEST_F(WaveGridSmoothing, ConstantStaysConstantInBothModesAndManyPasses) {
  set_grid(4, 3);
  for (int mode : {0, 1}) {
    Array2<float> f(4, 3);
    f.fill(2.5f);
    // Dry points in mode 1 keep their value; a constant field stays constant.
    WAVE_FIELD_DATA::wtotdepth(2, 2) = 0.0f;
    WAVE_FIELD_DATA::wtotdepth(4, 1) = 0.05f;
    SMOOTH_WAVEGRID_SCAL(f, 7, mode);
    Array2<float> expected(4, 3);
    expected.fill(2.5f);
    expect_field(f, expected);
  }
}

// Mode 1: a dry neighbour stands in as a copy of the point, in both grid
// directions; dry points (wtotdepth <= drydep) keep their values.
TEST_F(WaveGridSmoothing, DepthMaskedPass) {
  set_grid(3, 3);
  WAVE_FIELD_DATA::wtotdepth = wave_field(3, 3, {3, 3, 3,  //
                                                 0.05f, 3, 0.01f,  //
                                                 3, 3, 3});
  auto f = wave_field(3, 3, {0, 6, 0,  //
                             9, 12, 9,  //
                             0, 0, 0});
  SMOOTH_WAVEGRID_SCAL(f, 1, 1);
  // Centre: 12/3 + (12 + 12)/6 for the dry east and west + (6 + 0)/6 = 9.
  // (2, 3): 6/3 + (0 + 0)/6 east, west + 6/6 itself north (edge) + 12/6 = 5.
  // (1, 3): 0/3 + (6 + 0)/6 east, itself west + 0/6 itself north + 0/6 for the dry (1, 2) = 1.
  expect_field(f, wave_field(3, 3, {1, 5, 1,  //
                                    9, 9, 9,  //
                                    0, 2, 0}));
}

TEST_F(WaveGridSmoothing, DepthMaskedEqualsPlainWhenAllWet) {
  auto a = wave_field(5, 5, {1, 2, 3, 4, 5,  //
                             2, 9, 1, 0, 3,  //
                             7, 1, 6, 2, 2,  //
                             0, 0, 4, 8, 1,  //
                             3, 5, 1, 1, 9});
  auto b = a;
  SMOOTH_WAVEGRID_SCAL(a, 3, 0);
  SMOOTH_WAVEGRID_SCAL(b, 3, 1);
  expect_field(a, b);
}

TEST_F(WaveGridSmoothing, NoPassesOrUnknownModeChangeNothing) {
  const auto start = wave_field(5, 5, {1, 2, 3, 4, 5,  //
                                       2, 9, 1, 0, 3,  //
                                       7, 1, 6, 2, 2,  //
                                       0, 0, 4, 8, 1,  //
                                       3, 5, 1, 1, 9});
  struct Case {
    int n, mode;
  } cases[] = {{0, 0}, {-2, 0}, {0, 1}, {3, 2}, {3, -1}};
  for (const auto& c : cases) {
    auto f = start;
    SMOOTH_WAVEGRID_SCAL(f, c.n, c.mode);
    expect_field(f, start);
  }
  auto fx = start, fy = start;
  SMOOTH_WAVEGRID_VEC(fx, fy, 0);
  expect_field(fx, start);
  expect_field(fy, start);
}

// Both components with the plain filter: each as its own scalar pass.
TEST_F(WaveGridSmoothing, VectorSmoothsEachComponent) {
  auto fx = wave_field(5, 5, {0, 0, 0, 0, 0,  //
                              0, 0, 0, 0, 0,  //
                              0, 0, 6, 0, 0,  //
                              0, 0, 0, 0, 0,  //
                              0, 0, 0, 0, 0});
  Array2<float> fy(5, 5);
  fy.fill(-4.0f);
  fy(5, 5) = 2.0f;
  auto sx = fx, sy = fy;
  SMOOTH_WAVEGRID_VEC(fx, fy, 2);
  SMOOTH_WAVEGRID_SCAL(sx, 2, 0);
  SMOOTH_WAVEGRID_SCAL(sy, 2, 0);
  expect_field(fx, sx);
  expect_field(fy, sy);
  EXPECT_FLOAT_EQ(fy(1, 1), -4.0f);
  EXPECT_FLOAT_EQ(fy(5, 5), -4.0f + 6.0f * (4.0f / 6.0f) * (4.0f / 6.0f) + 6.0f * 2.0f * (1.0f / 6.0f) * (1.0f / 6.0f));
}

// ---- Flow grid ----

// The active cell at column i, row j of a Cartesian fixture.
int cell_at(int i, int j) {
  for (int c = 1; c <= GRID_DATA::ncells; ++c)
    if (GRID_DATA::cell_i(c) == i && GRID_DATA::cell_j(c) == j) return c;
  return 0;
}

class FlowGridSmoothing : public ::testing::Test {
 protected:
  void SetUp() override {
    qel::test::grid_cart_uniform(4, 3, 10.0f);  // 4 columns, 3 rows
    FLOW_DATA::iwet.allocate(GRID_DATA::ncellsd);
    FLOW_DATA::iwet.fill(1);
    f.allocate(GRID_DATA::ncellsd);
    // Ghost cells hold a value that would show if they were counted.
    for (int c = GRID_DATA::ncells + 1; c <= GRID_DATA::ncellsd; ++c) f(c) = 100.0f;
  }
  Array1<float> f;
};

TEST_F(FlowGridSmoothing, MeanOfCellAndWetActiveNeighbours) {
  f(cell_at(2, 2)) = 6.0f;
  f(cell_at(1, 1)) = 3.0f;
  SMOOTH_FLOWGRID_SCAL(f, 1);
  EXPECT_FLOAT_EQ(f(cell_at(2, 2)), 6.0f / 5.0f);          // four active neighbours
  EXPECT_FLOAT_EQ(f(cell_at(1, 1)), 3.0f / 3.0f);          // corner: two neighbours, ghosts not counted
  EXPECT_FLOAT_EQ(f(cell_at(2, 1)), (6.0f + 3.0f) / 4.0f); // edge: three neighbours
  EXPECT_FLOAT_EQ(f(cell_at(3, 2)), 6.0f / 5.0f);
  EXPECT_FLOAT_EQ(f(cell_at(4, 3)), 0.0f);
  for (int c = GRID_DATA::ncells + 1; c <= GRID_DATA::ncellsd; ++c) EXPECT_EQ(f(c), 100.0f);
}

// Only neighbours with iwet = 1 count; the cell itself is averaged whenever
// its own flag is not 0; dry cells keep their values.
TEST_F(FlowGridSmoothing, WetDryFlags) {
  for (int i = 1; i <= 4; ++i)
    for (int j = 1; j <= 3; ++j) f(cell_at(i, j)) = static_cast<float>(10 * i + j);
  const int centre = cell_at(2, 2), dry = cell_at(2, 3), flagged2 = cell_at(3, 2);
  FLOW_DATA::iwet(dry) = 0;
  FLOW_DATA::iwet(flagged2) = 2;
  // A wet cell among dry neighbours keeps its value.
  const int lonely = cell_at(4, 1);
  FLOW_DATA::iwet(cell_at(3, 1)) = 0;
  FLOW_DATA::iwet(cell_at(4, 2)) = 0;
  SMOOTH_FLOWGRID_SCAL(f, 1);
  // (2, 2): itself 22, west 12, south 21; north dry, east flagged 2.
  EXPECT_FLOAT_EQ(f(centre), (22.0f + 12.0f + 21.0f) / 3.0f);
  EXPECT_FLOAT_EQ(f(dry), 23.0f);
  // (3, 2) is smoothed though its flag is 2: itself 32, west 22, north 33; east (4, 2) and south (3, 1) dry.
  EXPECT_FLOAT_EQ(f(flagged2), (32.0f + 22.0f + 33.0f) / 3.0f);
  EXPECT_FLOAT_EQ(f(lonely), 41.0f);
}

TEST_F(FlowGridSmoothing, ConstantStaysAndNoPassChangesNothing) {
  for (int c = 1; c <= GRID_DATA::ncells; ++c) f(c) = 0.75f;
  FLOW_DATA::iwet(cell_at(2, 2)) = 0;
  SMOOTH_FLOWGRID_SCAL(f, 5);
  for (int c = 1; c <= GRID_DATA::ncells; ++c) EXPECT_FLOAT_EQ(f(c), 0.75f);
  f(cell_at(1, 1)) = 9.0f;
  const auto before = f;
  SMOOTH_FLOWGRID_SCAL(f, 0);
  for (int c = 1; c <= GRID_DATA::ncellsd; ++c) EXPECT_EQ(f(c), before(c));
}

// The vector routine: both components over one neighbour set; two passes are
// the scalar routine twice on each.
TEST_F(FlowGridSmoothing, VectorTwoPasses) {
  Array1<float> fy(GRID_DATA::ncellsd);
  for (int c = 1; c <= GRID_DATA::ncells; ++c) {
    f(c) = static_cast<float>(c * c % 7);
    fy(c) = -static_cast<float>(c % 5);
  }
  FLOW_DATA::iwet(cell_at(3, 3)) = 0;
  auto sx = f, sy = fy;
  SMOOTH_FLOWGRID_VEC(f, fy, 2);
  SMOOTH_FLOWGRID_SCAL(sx, 1);
  SMOOTH_FLOWGRID_SCAL(sx, 1);
  SMOOTH_FLOWGRID_SCAL(sy, 2);
  for (int c = 1; c <= GRID_DATA::ncellsd; ++c) {
    EXPECT_EQ(f(c), sx(c));
    EXPECT_EQ(fy(c), sy(c));
  }
}

// A telescoping cell with six faces averages over its three active
// neighbours (one north, two east), the ghosts not counted.
TEST(FlowGridSmoothingTel, SixFacedCell) {
  qel::test::grid_tel_transition();
  FLOW_DATA::iwet.allocate(GRID_DATA::ncellsd);
  FLOW_DATA::iwet.fill(1);
  Array1<float> f(GRID_DATA::ncellsd);
  f.fill(50.0f);
  f(1) = 4.0f;
  f(2) = 1.0f;
  f(3) = 2.0f;
  f(4) = 5.0f;
  f(5) = 7.0f;
  ASSERT_EQ(GRID_DATA::ncface(1), 6);
  SMOOTH_FLOWGRID_SCAL(f, 1);
  EXPECT_FLOAT_EQ(f(1), (4.0f + 5.0f + 1.0f + 2.0f) / 4.0f);
}

}  // namespace
