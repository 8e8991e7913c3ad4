// The Cartesian grid: active cells, ghost numbering and neighbours, and its
// reading from an XMDF grid file.
#include <gtest/gtest.h>

#include <limits>
#include <string>
#include <vector>

#include "GRID_DATA.h"
#include "grid/grid_defaults.h"
#include "grid/read_grid_cart.h"
#include "support/grid_fixtures.h"
#include "support/run_helpers.h"
#include "support/xmdf_fixture.h"

using namespace GRID_DATA;
using qel::test::DiagFileScope;
using qel::test::run_expecting_stop;

namespace {

struct Ghost {
  int number;   // ghost cell number
  int cell;     // active cell it serves
  int face;     // face of that cell
  float x, y;   // centre
};

// Checks every ghost: its number on its cell's face, its back link through
// the opposite face, its copied sizes and bed, its centre and four faces.
void expect_ghosts(const std::vector<Ghost>& ghosts) {
  const int opposite[5] = {0, 3, 4, 1, 2};
  ASSERT_EQ(ncellsd, ncells + static_cast<int>(ghosts.size()));
  for (const auto& g : ghosts) {
    SCOPED_TRACE("ghost " + std::to_string(g.number));
    EXPECT_EQ(cell2cell(g.face, g.cell), g.number);
    EXPECT_EQ(cell2cell(opposite[g.face], g.number), g.cell);
    for (int k = 1; k <= 4; ++k) {
      if (k != opposite[g.face]) {
        EXPECT_EQ(cell2cell(k, g.number), 0);
      }
      EXPECT_EQ(idirface(k, g.number), 0);
    }
    EXPECT_EQ(ncface(g.number), 4);
    EXPECT_EQ(dx(g.number), dx(g.cell));
    EXPECT_EQ(dy(g.number), dy(g.cell));
    EXPECT_EQ(zb(g.number), zb(g.cell));
    EXPECT_EQ(x(g.number), g.x);
    EXPECT_EQ(y(g.number), g.y);
    EXPECT_EQ(cell_i(g.number), 0);
  }
}

// Writes the grid file `file` from the fixture and names it, with the paths of
// its depth dataset and cell types, in a fresh grid module.
void use_grid_file(const std::string& file, const qel::test::GridFixture& grid) {
  qel::test::write_grid_file(file, grid);
  GRID_DEFAULTS();
  grid_file = file;
  bathy_path = "MyGrid/Datasets/Depth";
  celltypes_path = "MyGrid/PROPERTIES/CellTypes";
}

}  // namespace

TEST(GridCart, AllActiveGridNumbersCellsAndGhostsInOrder) {
  qel::test::grid_cart_all_active(false);
  EXPECT_EQ(nmaxfaces, 4);
  EXPECT_EQ(nmaxfdir, 2);
  EXPECT_EQ(ncellsfull, 6);
  EXPECT_EQ(ncells, 6);
  EXPECT_EQ(ncellsd, 6 + 2 * 3 + 2 * 2);
  // Column widths 10, 20, 30 with centres 5, 20, 45; rows 10 high.
  const float xc[4] = {0, 5, 20, 45};
  for (int n = 1; n <= 6; ++n) {
    const int i = (n - 1) % 3 + 1;
    const int j = (n - 1) / 3 + 1;
    EXPECT_EQ(cell_i(n), i);
    EXPECT_EQ(cell_j(n), j);
    EXPECT_EQ(act2full(n), n);
    EXPECT_EQ(full2act(n), n);
    EXPECT_EQ(dx(n), 10.0f * static_cast<float>(i));
    EXPECT_EQ(dy(n), 10.0f);
    EXPECT_EQ(x(n), xc[i]);
    EXPECT_EQ(y(n), 10.0f * static_cast<float>(j) - 5.0f);
    EXPECT_EQ(zb(n), -static_cast<float>(n));
    for (int k = 1; k <= 4; ++k) EXPECT_EQ(idirface(k, n), k);
  }
  // Neighbours of the south-west corner cell: north 4, east 2; its south and
  // west ghosts are the first two ghost cells.
  EXPECT_EQ(cell2cell(1, 1), 4);
  EXPECT_EQ(cell2cell(2, 1), 2);
  EXPECT_EQ(cell2cell(3, 1), ncells + 1);
  EXPECT_EQ(cell2cell(4, 1), ncells + 2);
  expect_ghosts({
      {7, 1, 3, 5, -5},    {8, 1, 4, -5, 5},   {9, 2, 3, 20, -5},  {10, 3, 2, 75, 5},
      {11, 3, 3, 45, -5},  {12, 4, 1, 5, 25},  {13, 4, 4, -5, 15}, {14, 5, 1, 20, 25},
      {15, 6, 1, 45, 25},  {16, 6, 2, 75, 15},
  });
  for (int k = 1; k <= 4; ++k)
    for (int c = 1; c <= ncellsd; ++c) EXPECT_EQ(zbk(k, c), 0.0f);
}

TEST(GridCart, InactiveCellGivesEachSideItsOwnGhost) {
  qel::test::grid_cart_inactive_cell(false);
  EXPECT_EQ(ncells, 5);
  EXPECT_EQ(full2act(2), 0);
  const int active_of[7] = {0, 1, 0, 2, 3, 4, 5};
  for (int f = 1; f <= 6; ++f) EXPECT_EQ(full2act(f), active_of[f]);
  for (int n = 1; n <= 5; ++n) EXPECT_EQ(full2act(act2full(n)), n);
  expect_ghosts({
      {6, 1, 2, 15, 5},    // east of input 1, where the inactive cell is
      {7, 1, 3, 5, -5},    {8, 1, 4, -5, 5},   {9, 2, 2, 75, 5},   {10, 2, 3, 45, -5},
      {11, 2, 4, 15, 5},   // west of input 3, also where the inactive cell is
      {12, 3, 1, 5, 25},   {13, 3, 4, -5, 15}, {14, 4, 1, 20, 25},
      {15, 4, 3, 20, 5},   // south of input 5, the inactive cell again
      {16, 5, 1, 45, 25},  {17, 5, 2, 75, 15},
  });
}

TEST(GridCart, CellTypesOfOneOrMoreAreActive) {
  qel::test::grid_cart(3, 2, {1, 2, 3}, {1, 2}, {1, 2, 5, 0, -1, 1}, std::vector<float>(6, 3.5f), false);
  EXPECT_EQ(ncells, 4);
  EXPECT_EQ(full2act(3), 3);
  EXPECT_EQ(full2act(4), 0);
  EXPECT_EQ(full2act(5), 0);
  EXPECT_EQ(full2act(6), 4);
  EXPECT_EQ(zb(1), -3.5f);
  EXPECT_EQ(zb(cell2cell(4, 1)), -3.5f);
}

TEST(GridCart, IsolatedActiveCellStops) {
  DiagFileScope diag;
  qel::ConsoleCapture console;
  std::vector<int> types(9, 0);
  types[4] = 1;  // only the middle cell of 3 x 3
  GRID_DATA::grid_file = "cart.h5";
  EXPECT_EQ(run_expecting_stop([&] {
              qel::test::grid_cart(3, 3, {1, 2, 3}, {1, 2, 3}, types, std::vector<float>(9, 1.0f), false);
            }),
            1);
  EXPECT_EQ(diag.text(), "\nERROR: Invalid ocean cell at:\ni=     2 j=     2\n  File: cart.h5\n");
}

TEST(GridCart, SizesThatDoNotMultiplyUpStop) {
  DiagFileScope diag;
  qel::ConsoleCapture console;
  EXPECT_EQ(run_expecting_stop([] {
              qel::test::grid_cart(3, 2, {1, 2, 3}, {1, 2}, std::vector<int>(5, 1), std::vector<float>(5, 1.0f),
                                   false);
            }),
            1);
  EXPECT_EQ(diag.text(), "\nERROR: Grid structure is not understood by this code\n");
}

// Grids with nothing to compute on stop, naming the grid file.
TEST(GridCart, GridWithoutActiveCellsStops) {
  struct Case {
    int ni, nj;
    std::vector<float> ci, cj;
    std::vector<int> types;
  };
  const std::vector<Case> cases = {{0, 0, {}, {}, {}}, {2, 1, {1, 2}, {1}, {0, -1}}};
  for (const auto& c : cases) {
    DiagFileScope diag;
    qel::ConsoleCapture console;
    GRID_DEFAULTS();
    grid_file = "g.h5";
    EXPECT_EQ(run_expecting_stop([&] {
                qel::build_grid_cart(c.ni, c.nj, c.types, c.ci, c.cj, std::vector<float>(c.types.size(), 1.0f));
              }),
              1);
    EXPECT_EQ(diag.text(), "\nERROR: Grid has no active cells\n  File: g.h5\n");
  }
}

// Cell widths must be positive and the bed of an active cell a number; the
// message names the grid file, the object and the column, row or cell.
TEST(GridCart, DegenerateGridFileValuesStop) {
  const float nan = std::numeric_limits<float>::quiet_NaN();
  const float inf = std::numeric_limits<float>::infinity();
  struct Case {
    std::vector<float> ci, cj, depth;
    std::vector<int> types;
    std::string lines;
  };
  const std::vector<int> all(6, 1);
  const std::vector<float> d = {1, 2, 3, 4, 5, 6};
  const std::vector<Case> cases = {
      {{10, 10, 30}, {10, 20}, d, all,
       "  Object: MyGrid/CoordsI\n  Column:           2   10.00000\n  Cell widths must be positive\n"},
      {{0, 10, 30}, {10, 20}, d, all, "  Object: MyGrid/CoordsI\n  Column:           1  0.0000000E+00\n"},
      {{10, 20, 30}, {10, nan}, d, all, "  Object: MyGrid/CoordsJ\n  Row:           2            NaN\n"},
      {{10, 20, 30}, {-5, 20}, d, all, "  Object: MyGrid/CoordsJ\n  Row:           1  -5.000000\n"},
      {{10, 20, inf}, {10, 20}, d, all, "  Object: MyGrid/CoordsI\n  Column:           3       Infinity\n"},
      {{10, 20, 30}, {10, 20}, {1, 2, 3, 4, nan, 6}, all,
       "  Object: MyGrid/Datasets/Depth\n  Cell: i=     2 j=     2\n  Depth is not a number\n"},
      {{10, 20, 30}, {10, 20}, {1, 2, 3, 4, -inf, 6}, all, "  Cell: i=     2 j=     2\n"},
  };
  for (const auto& c : cases) {
    DiagFileScope diag;  // its directory also holds the grid file
    qel::ConsoleCapture console;
    qel::test::GridFixture g;
    g.coords_i = c.ci;
    g.coords_j = c.cj;
    g.depth = c.depth;
    g.cell_types = c.types;
    use_grid_file(diag.dir().file("g.h5"), g);
    EXPECT_EQ(run_expecting_stop([] { READ_GRID_CART(); }), 1) << c.lines;
    const std::string text = diag.text();
    EXPECT_EQ(text.find("\nERROR: Problem reading grid file\n  File: " + grid_file + "\n"), 0u) << text;
    EXPECT_NE(text.find(c.lines), std::string::npos) << text;
  }
  // An inactive cell's depth is not read into the grid: a fill value there is harmless.
  qel::test::TempDir dir;
  qel::test::GridFixture g;
  g.cell_types = {1, 0, 1, 1, 1, 1};
  g.depth = {1, nan, 3, 4, 5, 6};
  use_grid_file(dir.file("g.h5"), g);
  READ_GRID_CART();
  EXPECT_EQ(ncells, 5);
}

TEST(GridCart, ReadsTheGridFile) {
  qel::test::TempDir dir;
  qel::test::GridFixture fixture;
  fixture.cell_types = {1, 0, 1, 1, 1, 1};
  fixture.depth = {1, 2, 3, 4, 5, 6};
  qel::test::write_grid_file(dir.file("g.h5"), fixture);
  GRID_DEFAULTS();
  grid_file = dir.file("g.h5");
  bathy_path = "MyGrid/Datasets/Depth";
  celltypes_path = "MyGrid/PROPERTIES/CellTypes";
  READ_GRID_CART();
  EXPECT_EQ(ni, 3);
  EXPECT_EQ(nj, 2);
  EXPECT_EQ(ncellsfull, 6);
  EXPECT_EQ(ncells, 5);
  EXPECT_EQ(ncellsd, 17);
  EXPECT_EQ(zb(2), -3.0f);
  EXPECT_EQ(dx(2), 10.0f);
  EXPECT_EQ(x(2), 25.0f);
  EXPECT_EQ(cell2cell(4, 2), 11);  // its own west ghost beside the inactive cell
}

TEST(GridCart, UnreadableGridFileObjectsStopNamingThem) {
  struct Case {
    std::string file, bathy, types, object;
  };
  const std::vector<Case> cases = {
      {"missing.h5", "MyGrid/Datasets/Depth", "MyGrid/PROPERTIES/CellTypes", "missing.h5"},
      {"g.h5", "MyGrid/Datasets/Depth", "Other/PROPERTIES/CellTypes", "  Object: Other/PROPERTIES/"},
      {"g.h5", "MyGrid/Datasets/Nothing", "MyGrid/PROPERTIES/CellTypes", "  Object: MyGrid/Datasets/Nothing"},
  };
  for (const auto& c : cases) {
    DiagFileScope diag;  // its directory also holds the grid file
    qel::ConsoleCapture console;
    qel::test::write_grid_file(diag.dir().file("g.h5"), qel::test::GridFixture{});
    GRID_DEFAULTS();
    grid_file = diag.dir().file(c.file);
    bathy_path = c.bathy;
    celltypes_path = c.types;
    EXPECT_EQ(run_expecting_stop([] { READ_GRID_CART(); }), 1) << c.object;
    const std::string text = diag.text();
    EXPECT_NE(text.find("Problem reading grid file"), std::string::npos) << text;
    EXPECT_NE(text.find(c.object), std::string::npos) << text;
  }
}
