// Moving values and cell numbers between the input grid and the active cells.
#include <gtest/gtest.h>

#include <vector>

#include "FLOW_DATA.h"
#include "GRID_DATA.h"
#include "grid/cell_maps.h"
#include "support/grid_fixtures.h"
#include "support/run_helpers.h"

using qel::Array1;
using qel::Array2;
using qel::test::DiagFileScope;
using qel::test::run_expecting_stop;

namespace {

// Input cells 1..6 of the fixture, cell 2 inactive: active 1..5 = input 1, 3, 4, 5, 6.
void inactive_cell_grid() { qel::test::grid_cart_inactive_cell(false); }

Array1<float> input_values(std::vector<float> v) {
  Array1<float> a(static_cast<int>(v.size()));
  for (int i = 1; i <= a.size(); ++i) a(i) = v[static_cast<std::size_t>(i - 1)];
  return a;
}

}  // namespace

TEST(CellMaps, FullToActiveDropsInactiveCellsAndLeavesGhostsAlone) {
  inactive_cell_grid();
  ASSERT_EQ(GRID_DATA::ncells, 5);
  const Array1<float> src = input_values({10, 20, 30, 40, 50, 60});
  Array1<float> dst(GRID_DATA::ncellsd);
  dst.fill(-5.0f);
  FULL2ACT_SCAL(src, dst);
  const std::vector<float> expected_active = {10, 30, 40, 50, 60};
  for (int a = 1; a <= 5; ++a) EXPECT_EQ(dst(a), expected_active[static_cast<std::size_t>(a - 1)]) << a;
  for (int g = 6; g <= GRID_DATA::ncellsd; ++g) EXPECT_EQ(dst(g), -5.0f) << g;
}

TEST(CellMaps, FullToActiveVectorTakesAdjacentComponents) {
  inactive_cell_grid();
  Array2<float> src(2, 6);
  for (int f = 1; f <= 6; ++f) {
    src(1, f) = static_cast<float>(f);
    src(2, f) = static_cast<float>(-f);
  }
  Array1<float> u(GRID_DATA::ncellsd), v(GRID_DATA::ncellsd);
  FULL2ACT_VEC(src, u, v);
  const std::vector<int> input_of_active = {1, 3, 4, 5, 6};
  for (int a = 1; a <= 5; ++a) {
    const float f = static_cast<float>(input_of_active[static_cast<std::size_t>(a - 1)]);
    EXPECT_EQ(u(a), f);
    EXPECT_EQ(v(a), -f);
  }
}

TEST(CellMaps, ActiveToFullFillsInactiveAndDryCells) {
  inactive_cell_grid();
  const Array1<float> src = input_values({1, 3, 4, 5, 6});
  FLOW_DATA::iwet.allocate(GRID_DATA::ncellsd);
  FLOW_DATA::iwet.fill(1);
  FLOW_DATA::iwet(2) = 0;  // active 2 = input 3 is dry
  // Active 4 = input 5 is wet by its flag, but its water fell to its film
  // in the step and its level is written dry.
  FLOW_DATA::eta.allocate(GRID_DATA::ncellsd);
  FLOW_DATA::eta.fill(0.5f);
  FLOW_DATA::eta(4) = -999.0f;
  struct Case {
    int mode;
    std::vector<float> expected;
  };
  const std::vector<Case> cases = {
      {1, {1, -999, 3, 4, 5, 6}},        // every active cell, dry or wet
      {2, {1, -999, -999, 4, -999, 6}},  // cells written wet only
      {0, {1, -999, -999, 4, -999, 6}},  // any mode other than 1 is wet-only
  };
  for (const auto& c : cases) {
    Array1<float> dst(6);
    dst.fill(7.0f);
    ACT2FULL_SCAL(src, dst, c.mode);
    for (int f = 1; f <= 6; ++f)
      EXPECT_EQ(dst(f), c.expected[static_cast<std::size_t>(f - 1)]) << c.mode << " " << f;

    Array2<float> vec(2, 6);
    ACT2FULL_VEC(src, src, vec, c.mode);
    for (int f = 1; f <= 6; ++f) {
      EXPECT_EQ(vec(1, f), c.expected[static_cast<std::size_t>(f - 1)]);
      EXPECT_EQ(vec(2, f), c.expected[static_cast<std::size_t>(f - 1)]);
    }
  }
  FLOW_DATA::iwet.deallocate();
  FLOW_DATA::eta.deallocate();
}

TEST(CellMaps, EmptyInputGridTouchesNothing) {
  inactive_cell_grid();
  GRID_DATA::ncellsfull = 0;
  Array1<float> full(6), active(5);
  full.fill(3.0f);
  active.fill(4.0f);
  ACT2FULL_SCAL(active, full, 1);
  FULL2ACT_SCAL(full, active);
  for (int f = 1; f <= 6; ++f) EXPECT_EQ(full(f), 3.0f);
  for (int a = 1; a <= 5; ++a) EXPECT_EQ(active(a), 4.0f);
}

TEST(CellMaps, MapCellReplacesEveryEntryInOrder) {
  inactive_cell_grid();
  Array1<int> ids(4);
  ids(1) = 6;
  ids(2) = 1;
  ids(3) = 6;  // the same input cell twice maps both
  ids(4) = 4;
  GRID_MAP_CELL(4, ids);
  EXPECT_EQ(ids(1), 5);
  EXPECT_EQ(ids(2), 1);
  EXPECT_EQ(ids(3), 5);
  EXPECT_EQ(ids(4), 3);

  int none[1] = {2};
  GRID_MAP_CELL(0, none);  // n = 0 does nothing, even with an inactive cell in the list
  EXPECT_EQ(none[0], 2);
}

TEST(CellMaps, MapCellStopsAtAnInactiveCellAfterReplacingEarlierOnes) {
  inactive_cell_grid();
  DiagFileScope diag;
  qel::ConsoleCapture console;
  int ids[3] = {3, 2, 4};
  EXPECT_EQ(run_expecting_stop([&] { GRID_MAP_CELL(3, ids); }), 1);
  EXPECT_EQ(ids[0], 2);  // already replaced
  EXPECT_EQ(ids[1], 2);  // the failing entry keeps its input number
  EXPECT_EQ(ids[2], 4);  // not reached
  EXPECT_EQ(diag.text(),
            "\nERROR: Problem mapping cell from full grid to active\n"
            "  Cell:            2\n"
            "  Check all cell references including cell strings and structures.\n");
}

TEST(CellMaps, MapCellStopsOnCellsTheInputGridDoesNotHave) {
  inactive_cell_grid();
  for (int id : {0, 7, -3}) {
    DiagFileScope diag;
    qel::ConsoleCapture console;
    int ids[1] = {id};
    EXPECT_EQ(run_expecting_stop([&] { GRID_MAP_CELL(1, ids); }), 1) << id;
    const std::string text = diag.text();
    EXPECT_NE(text.find("Problem mapping cell from full grid to active"), std::string::npos);
    EXPECT_NE(text.find("  Cells of the input grid:            6"), std::string::npos) << text;
  }
}
