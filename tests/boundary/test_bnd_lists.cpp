// The wall-face list and the ghost copy across open boundaries.
#include <gtest/gtest.h>

#include <utility>
#include <vector>

#include "BND_DATA.h"
#include "GRID_DATA.h"
#include "boundary/bnd_lists.h"
#include "support/card_fixtures.h"
#include "support/grid_fixtures.h"

namespace {

using Entries = std::vector<std::pair<int, int>>;
using qel::test::set_open_strings;

Entries wall_list() {
  Entries list;
  for (int m = 1; m <= BND_DATA::nwallface; ++m) list.emplace_back(BND_DATA::wallcell(m), BND_DATA::wallface(m));
  return list;
}

}  // namespace

TEST(WallFaceList, EveryGhostFaceIsAWallWithoutOpenBoundaries) {
  // 3 x 2 grid, cell (2, 1) inactive: cells 1, 2 in row 1, 3..5 in row 2.
  qel::test::grid_cart_inactive_cell();
  set_open_strings({});
  BND_WALL_LIST();
  // By cell, then by face (1 north, 2 east, 3 south, 4 west).
  const Entries expected = {{1, 2}, {1, 3}, {1, 4}, {2, 2}, {2, 3}, {2, 4}, {3, 1},
                            {3, 4}, {4, 1}, {4, 3}, {5, 1}, {5, 2}};
  EXPECT_EQ(wall_list(), expected);
  EXPECT_EQ(BND_DATA::nwall, 12) << "the other name of the count";
}

TEST(WallFaceList, OpenFacesAreNotWalls) {
  qel::test::grid_cart_inactive_cell();
  // West side of row 2 and the north faces of cells 3..5 open; everything
  // else closed.
  set_open_strings({{{3, 4}}, {{3, 1}, {4, 1}, {5, 1}}});
  BND_WALL_LIST();
  const Entries expected = {{1, 2}, {1, 3}, {1, 4}, {2, 2}, {2, 3}, {2, 4}, {4, 3}, {5, 2}};
  EXPECT_EQ(wall_list(), expected);

  // Every ghost behind an open boundary: an empty list.
  set_open_strings({{{1, 2}, {1, 3}, {1, 4}, {2, 2}, {2, 3}, {2, 4}},
                {{3, 1}, {3, 4}, {4, 1}, {4, 3}, {5, 1}, {5, 2}}});
  BND_WALL_LIST();
  EXPECT_EQ(BND_DATA::nwallface, 0);
  EXPECT_TRUE(BND_DATA::wallcell.allocated());
  EXPECT_EQ(BND_DATA::wallcell.size(), 0);
}

TEST(WallFaceList, GhostSharedWithAnOpenFaceIsOpenForBoth) {
  // Two cells in a row; cell 2's north face is made to lead to cell 1's
  // north ghost, which lies behind an open face of cell 1.
  qel::test::grid_cart_uniform(2, 1, 10.0f, false);
  const int ghost = GRID_DATA::cell2cell(1, 1);
  GRID_DATA::cell2cell(1, 2) = ghost;
  set_open_strings({{{1, 1}}});
  BND_WALL_LIST();
  for (const auto& [cell, face] : wall_list()) EXPECT_NE(GRID_DATA::cell2cell(face, cell), ghost);
  EXPECT_EQ(BND_DATA::nwallface, 4) << "six ghost faces, two of them open";
}

TEST(GhostCopy, OpenGhostsTakeTheirCellsValueAndNothingElseChanges) {
  qel::test::grid_cart_inactive_cell();
  set_open_strings({{{3, 4}}, {{4, 1}, {5, 1}}});
  qel::Array1<float> var(GRID_DATA::ncellsd);
  for (int i = 1; i <= GRID_DATA::ncellsd; ++i) var(i) = static_cast<float>(100 + i);
  qel::Array1<float> before = var;
  BND_GHOST_COPY(var);
  const std::vector<std::pair<int, int>> open = {{3, 4}, {4, 1}, {5, 1}};
  for (int i = 1; i <= GRID_DATA::ncellsd; ++i) {
    float expected = before(i);
    for (const auto& [c, f] : open)
      if (GRID_DATA::cell2cell(f, c) == i) expected = before(c);
    EXPECT_EQ(var(i), expected) << i;
  }
}
