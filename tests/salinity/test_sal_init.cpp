// The salinity set-up: a constant, an XMDF dataset, or scattered
// measurements spread by inverse distance and smoothed with the measured,
// boundary and dry cells held; the old levels and the boundary cells'
// starting salinity.
#include <gtest/gtest.h>

#include <cmath>
#include <string>
#include <vector>

#include "RUN_DATA.h"
#include "base/text_format.h"
#include "boundary/bnd_file_fixture.h"
#include "sal_state_fixture.h"
#include "support/card_fixtures.h"
#include "support/xmdf_fixture.h"

using namespace SAL_DATA;

namespace {

class SalInit : public qel::test::SalStateTest {
 protected:
  void TearDown() override {
    RUN_DATA::flow_path.clear();
    GRID_DATA::grid_angle = 0.0f;
    GRID_DATA::xorigin = GRID_DATA::yorigin = 0.0f;
    SalStateTest::TearDown();
  }
  // A flux boundary on the east side of cell c whose group carries a
  // constant series of `value` ppt.
  void east_boundary(int c, float value) {
    using namespace BND_DATA;
    const std::string file = diag.dir().file("strings.h5");
    qel::test::write_xmdf_groups(file, {{"East", {}, {}, {{"Sal_Times", {0.0f}}, {"Salinity", {value}}}}});
    n_flux_bnd = 1;
    flux_bnd.allocate(1);
    flux_bnd(1).string_type = 1;
    flux_bnd(1).bid_file = file;
    flux_bnd(1).bid_path = "East";
    flux_bnd(1).nbcells = 1;
    flux_bnd(1).cells.allocate(1);
    flux_bnd(1).faces.allocate(1);
    flux_bnd(1).cells(1) = c;
    flux_bnd(1).faces(1) = 2;
  }
  // Scattered points given in the grid's local frame, written in world
  // coordinates for a grid turned by `angle` degrees about (x0, y0).
  void write_points(const std::vector<std::vector<float>>& points, float angle, float x0, float y0) {
    GRID_DATA::grid_angle = angle;
    GRID_DATA::xorigin = x0;
    GRID_DATA::yorigin = y0;
    const double a = static_cast<double>(angle) * 0.017453292;
    std::string text = "x y salinity\n";
    for (const auto& p : points) {
      const double xw = x0 + std::cos(a) * p[0] - std::sin(a) * p[1];
      const double yw = y0 + std::sin(a) * p[0] + std::cos(a) * p[1];
      text += std::to_string(xw) + " " + std::to_string(yw) + " " + std::to_string(p[2]) + "\n";
    }
    diag.dir().write("pts.txt", text);
    RUN_DATA::flow_path = diag.dir().dir();
    sal_scat_file = "pts.txt";
    sal_ic_kind = 3;
  }
};

TEST_F(SalInit, ConstantEverywhereAndOldLevelsAsTheFlowKeepsThem) {
  struct Case {
    float weight;
    int scheme;
    bool second_level;
  };
  for (const Case c : {Case{0.0f, 0, false}, Case{0.5f, 0, true}, Case{0.5f, 1, false}}) {
    SCOPED_TRACE(c.weight);
    make_state(3, 2);
    east_boundary(3, 20.0f);
    FLOW_DATA::impl_weight = c.weight;
    FLOW_DATA::sol_scheme = c.scheme;
    sal_ic_value = 12.5f;
    SAL_INIT();
    for (int i = 1; i <= GRID_DATA::ncellsd; ++i) {
      EXPECT_EQ(sal(i), 12.5f);
      EXPECT_EQ(sal_old(i), 12.5f);
    }
    EXPECT_EQ(sal_old2.allocated(), c.second_level);
    if (c.second_level) {
      EXPECT_EQ(sal_old2(GRID_DATA::ncellsd), 12.5f);
    }
    ASSERT_EQ(nsal_bnd, 1);
    EXPECT_EQ(sal_bnd(1).cellval(1), 12.5f);
    EXPECT_EQ(sal_bnd(1).val, 0.0f);  // first set by the first step
    FLOW_DATA::sol_scheme = 0;
  }
}

TEST_F(SalInit, DatasetOnTheInputGrid) {
  make_state(3, 2);
  const std::string file = diag.dir().file("ic.h5");
  qel::test::write_dataset(file, qel::test::scalar_dataset("Grid/Datasets/Sal", {0.0, 1.0},
                                                           {{1, 2, 3, 4, 5, 6}, {9, 9, 9, 9, 9, 9}}));
  sal_ic_kind = 2;
  sal_ic_file = file;
  sal_ic_path = "Grid/Datasets/Sal";
  SAL_INIT();
  for (int i = 1; i <= GRID_DATA::ncells; ++i) EXPECT_EQ(sal(i), static_cast<float>(GRID_DATA::act2full(i))) << i;
}

// A turned grid, no sweeps: every cell, ghosts included, is the
// inverse-square-distance mean of the points; each point is found in its
// cell and listed.
TEST_F(SalInit, ScatterOnATurnedGridIsTheInverseDistanceMean) {
  make_state(4, 3);
  const std::vector<std::vector<float>> points = {{5, 5, 10}, {35, 25, 30}, {15, 15, 20}};
  write_points(points, 30.0f, 1000.0f, 500.0f);
  sal_maxiter = 0;
  SAL_INIT();
  ASSERT_EQ(nsal_scat, 3);
  const int cells[] = {1, 12, 6};
  for (int p = 1; p <= 3; ++p) {
    EXPECT_NEAR(sal_scatpts(1, p), points[p - 1][0], 1e-3f);
    EXPECT_NEAR(sal_scatpts(2, p), points[p - 1][1], 1e-3f);
    EXPECT_EQ(sal_scatpts(4, p), static_cast<float>(cells[p - 1]));
  }
  for (int i = 1; i <= GRID_DATA::ncellsd; ++i) {
    double sw = 0.0, swv = 0.0;
    for (const auto& p : points) {
      const double dx = GRID_DATA::x(i) - p[0], dy = GRID_DATA::y(i) - p[1];
      const double w = 1.0 / (dx * dx + dy * dy + 1e-15);
      sw += w;
      swv += w * p[2];
    }
    EXPECT_NEAR(sal(i), swv / sw, 1e-3) << i;
  }
  const std::string screen = console.text();
  EXPECT_NE(screen.find(qel::text::free_line({12, 4, 3}) + "\n"), std::string::npos) << screen;
  EXPECT_NE(screen.find(" Salinity Initial Condition\n           itersal  ResidueSal\n"), std::string::npos);
}

TEST_F(SalInit, PointOnASharedEdgeBelongsToTheLowerCellAndTheLaterPointInACellWins) {
  make_state(4, 3);
  // (10, 5) lies on the edge of cells 1 and 2; (22, 6) and (28, 4) both in cell 3.
  write_points({{10, 5, 10}, {22, 6, 14}, {28, 4, 18}, {35, 25, 30}}, 0.0f, 0.0f, 0.0f);
  sal_maxiter = 30;
  sal_tol = 1e-7f;
  SAL_INIT();
  EXPECT_EQ(sal_scatpts(4, 1), 1.0f);
  EXPECT_EQ(sal_scatpts(4, 2), 3.0f);
  EXPECT_EQ(sal_scatpts(4, 3), 3.0f);
  EXPECT_NEAR(sal(1), 10.0f, 1e-3f);
  EXPECT_NEAR(sal(3), 18.0f, 1e-3f);
  EXPECT_NEAR(sal(12), 30.0f, 1e-3f);
}

// The sweeps hold the measured cells, the boundary cell at its series value
// and the dry cell at 0; between them the field is the Laplace solution of
// the dsxy weights over the wet cells.
TEST_F(SalInit, SmoothingHoldsTheFixedCellsAndSolvesLaplaceBetween) {
  make_state(5, 4);
  east_boundary(10, 25.0f);  // cell (5, 2)
  qel::test::set_open_strings({{{10, 2}}});
  FLOW_DATA::iwet(17) = 0;  // cell (2, 4) dry
  write_points({{5, 5, 10}, {45, 35, 30}}, 0.0f, 0.0f, 0.0f);
  sal_maxiter = 100;
  sal_tol = 1e-7f;
  SAL_INIT();
  using namespace GRID_DATA;
  using FLOW_DATA::iwet;
  EXPECT_NEAR(sal(1), 10.0f, 1e-3f);
  EXPECT_NEAR(sal(20), 30.0f, 1e-3f);
  EXPECT_NEAR(sal(10), 25.0f, 1e-3f);
  EXPECT_EQ(sal(17), 0.0f);
  EXPECT_EQ(sal(across(10, 2)), sal(10));  // the ghost copy of the open side
  EXPECT_FLOAT_EQ(sal_bnd(1).val, 25.0f);
  EXPECT_FLOAT_EQ(sal_bnd(1).cellval(1), sal(10));
  for (int i = 1; i <= ncells; ++i) {
    if (i == 1 || i == 20 || i == 10 || i == 17) continue;
    double a = 0.0, s = 0.0;
    for (int k = 1; k <= ncface(i); ++k) {
      const int n = cell2cell(k, i);
      if (n > ncells || iwet(n) == 0) continue;
      a += dsxy(k, i);
      s += dsxy(k, i) * sal(n);
    }
    EXPECT_NEAR(sal(i), s / a, 1e-3) << i;
    EXPECT_GT(sal(i), 10.0f);
    EXPECT_LT(sal(i), 30.0f);
  }
  EXPECT_NE(console.text().find("     " + qel::text::fmt_i(5, 10) + "    "), std::string::npos);
}

}  // namespace
