// The telescoping grid: sides settled from their two neighbour places, full
// and half-size ghosts, face numbering, and the reading of the grid file.
#include <gtest/gtest.h>

#include <filesystem>
#include <string>
#include <vector>

#include "GRID_DATA.h"
#include "grid/grid_defaults.h"
#include "grid/read_grid_tel.h"
#include "support/grid_fixtures.h"
#include "support/run_helpers.h"
#include "support/run_program.h"

using namespace GRID_DATA;
using qel::TelCell;
using qel::test::DiagFileScope;
using qel::test::run_expecting_stop;

namespace {

TelCell tel_cell(float x, float y, float size, std::array<int, 8> nb, float depth) {
  TelCell c;
  c.x = x;
  c.y = y;
  c.dx = size;
  c.dy = size;
  c.nb = nb;
  c.depth = depth;
  return c;
}

void build(const std::vector<TelCell>& cells) {
  GRID_DEFAULTS();
  qel::build_grid_tel(cells, "test.tel");
}

}  // namespace

TEST(GridTel, TransitionFixtureNumbering) {
  qel::test::grid_tel_transition(false);
  EXPECT_EQ(nmaxfaces, 6);
  EXPECT_EQ(nmaxfdir, 4);
  EXPECT_EQ(ncellsfull, 6);
  EXPECT_EQ(ncells, 5);
  EXPECT_EQ(ncellsd, 17);
  const int active_of[7] = {0, 1, 2, 3, 4, 0, 5};
  for (int f = 0; f <= 6; ++f) EXPECT_EQ(full2act(f), active_of[f]) << f;
  EXPECT_EQ(act2full(5), 6);
  EXPECT_EQ(zb(4), -3.0f);

  // Cell 1: N to 4, N half ghost 6, E to 2, E to 3, S ghost 7, W ghost 8.
  ASSERT_EQ(ncface(1), 6);
  const int to[6] = {4, 6, 2, 3, 7, 8};
  const int dir[6] = {1, 1, 2, 2, 3, 4};
  for (int k = 1; k <= 6; ++k) {
    EXPECT_EQ(cell2cell(k, 1), to[k - 1]) << k;
    EXPECT_EQ(idirface(k, 1), dir[k - 1]) << k;
  }
  struct Ghost {
    int number, cell, back_face;
    float x, y, size;
  };
  const std::vector<Ghost> ghosts = {
      {6, 1, 3, 15, 25, 10},   {7, 1, 1, 10, -10, 20}, {8, 1, 2, -10, 10, 20}, {9, 2, 3, 25, 25, 10},
      {10, 3, 4, 35, 5, 10},   {11, 3, 1, 25, -5, 10}, {12, 4, 3, 5, 35, 10},  {13, 4, 4, 15, 25, 10},
      {14, 4, 2, -5, 25, 10},  {15, 5, 3, 35, 25, 10}, {16, 5, 4, 45, 15, 10}, {17, 5, 1, 35, 5, 10},
  };
  for (const auto& g : ghosts) {
    SCOPED_TRACE("ghost " + std::to_string(g.number));
    EXPECT_EQ(cell2cell(g.back_face, g.number), g.cell);
    EXPECT_EQ(ncface(g.number), 4);
    EXPECT_EQ(x(g.number), g.x);
    EXPECT_EQ(y(g.number), g.y);
    EXPECT_EQ(dx(g.number), g.size);
    EXPECT_EQ(dy(g.number), g.size);
    EXPECT_EQ(zb(g.number), zb(g.cell));
    for (int k = 1; k <= 6; ++k) EXPECT_EQ(idirface(k, g.number), 0);
  }
}

// The north side of a 20 m cell at (0, 0) settled from its two places. File
// cells: 2 an active east neighbour (so the cell is never isolated), 3 an
// active small cell, 4 an inactive small cell.
TEST(GridTel, NorthSideFromItsTwoPlaces) {
  struct NorthFace {
    int to;            // active neighbour, or 0 for a ghost
    float x, y, size;  // ghost centre and size
  };
  struct Case {
    int n1, n2;
    std::vector<NorthFace> faces;
  };
  const std::vector<Case> cases = {
      {0, 0, {{0, 0, 20, 20}}},                  // no neighbour: one full ghost
      {3, 0, {{3, 0, 0, 0}}},                    // one active neighbour: no ghost
      {0, 3, {{3, 0, 0, 0}}},
      {3, 4, {{3, 0, 0, 0}, {0, 5, 15, 10}}},    // half ghost in the inactive half (N2)
      {4, 3, {{0, -5, 15, 10}, {3, 0, 0, 0}}},   // half ghost in N1
      {4, 0, {{0, 0, 20, 20}}},                  // inactive and empty: full ghost
      {0, 4, {{0, 0, 20, 20}}},
      {4, 4, {{0, 0, 20, 20}}},
      {3, 3, {{3, 0, 0, 0}, {3, 0, 0, 0}}},      // the same neighbour twice: two faces
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(std::to_string(c.n1) + "," + std::to_string(c.n2));
    build({
        tel_cell(0, 0, 20, {c.n1, c.n2, 2, 0, 0, 0, 0, 0}, 1.0f),
        tel_cell(20, 0, 20, {0, 0, 0, 0, 0, 0, 1, 0}, 1.0f),
        tel_cell(-5, 15, 10, {0, 0, 0, 0, 1, 0, 0, 0}, 1.0f),
        tel_cell(5, 15, 10, {0, 0, 0, 0, 1, 0, 0, 0}, -999.0f),
    });
    std::vector<int> north;
    for (int k = 1; k <= ncface(1); ++k)
      if (idirface(k, 1) == 1) north.push_back(cell2cell(k, 1));
    ASSERT_EQ(north.size(), c.faces.size());
    for (std::size_t f = 0; f < north.size(); ++f) {
      const auto& e = c.faces[f];
      if (e.to != 0) {
        EXPECT_EQ(north[f], e.to);
      } else {
        const int g = north[f];
        ASSERT_GT(g, ncells);
        EXPECT_EQ(cell2cell(3, g), 1);  // back through its south face
        EXPECT_EQ(x(g), e.x);
        EXPECT_EQ(y(g), e.y);
        EXPECT_EQ(dx(g), e.size);
        EXPECT_EQ(dy(g), e.size);
      }
    }
  }
}

TEST(GridTel, OnlyDepthMinus999IsInactive) {
  build({
      tel_cell(0, 0, 10, {0, 0, 2, 0, 0, 0, 0, 0}, -998.9f),
      tel_cell(10, 0, 10, {0, 0, 3, 0, 0, 0, 1, 0}, 2.0f),
      tel_cell(20, 0, 10, {0, 0, 0, 0, 0, 0, 2, 0}, -999.0f),
  });
  EXPECT_EQ(ncells, 2);
  EXPECT_EQ(full2act(1), 1);
  EXPECT_EQ(full2act(3), 0);
  EXPECT_EQ(zb(1), 998.9f);
}

// A cell whose first four faces are ghosts may still reach the grid through a
// later face: here its west side holds a half ghost (W1, beside an inactive
// cell) and an active small neighbour (W2), its fifth face.
TEST(GridTel, CellReachingTheGridOnlyThroughAFifthFaceIsValid) {
  build({
      tel_cell(0, 0, 20, {0, 0, 0, 0, 0, 0, 2, 3}, 1.0f),
      tel_cell(-15, -5, 10, {0, 0, 1, 0, 0, 0, 0, 0}, -999.0f),
      tel_cell(-15, 5, 10, {0, 0, 1, 0, 0, 0, 0, 0}, 1.0f),
  });
  ASSERT_EQ(ncface(1), 5);
  for (int k = 1; k <= 4; ++k) EXPECT_GT(cell2cell(k, 1), ncells);
  EXPECT_EQ(cell2cell(5, 1), 2);
}

TEST(GridTel, IsolatedCellStopsWithItsWorldCoordinates) {
  DiagFileScope diag;
  qel::ConsoleCapture console;
  EXPECT_EQ(run_expecting_stop([] {
              GRID_DEFAULTS();
              xorigin = 100.0f;
              yorigin = 200.0f;
              qel::build_grid_tel({tel_cell(1, 2, 10, {0, 0, 0, 0, 0, 0, 0, 0}, 1.0f)}, "test.tel");
            }),
            1);
  EXPECT_EQ(diag.text(),
            "\nERROR: Invalid ocean cell\n  id=     1\n   Coordinates:    101.0000       202.0000\n  File: test.tel\n");
}

TEST(GridTel, InvalidNeighbourNumbersAndFaceCountsStop) {
  struct Case {
    std::vector<TelCell> cells;
    std::string line;
  };
  const std::vector<Case> cases = {
      {{tel_cell(0, 0, 10, {0, 0, 3, 0, 0, 0, 0, 0}, 1.0f), tel_cell(10, 0, 10, {0, 0, 0, 0, 0, 0, 1, 0}, 1.0f)},
       "  Cells in file:            2"},
      {{tel_cell(0, 0, 10, {0, 0, -1, 0, 0, 0, 0, 0}, 1.0f)}, "  Neighbor:           -1"},
      // Three sides split in two: seven faces.
      {{tel_cell(0, 0, 20, {2, 2, 2, 2, 2, 2, 0, 0}, 1.0f), tel_cell(10, 0, 10, {0, 0, 0, 0, 0, 0, 1, 0}, 1.0f)},
       "  Maximum faces:            6"},
      // A cell across its own side.
      {{tel_cell(0, 0, 10, {0, 0, 2, 0, 0, 0, 0, 1}, 1.0f), tel_cell(10, 0, 10, {0, 0, 0, 0, 0, 0, 1, 0}, 1.0f)},
       "  A cell cannot be its own neighbor"},
      // Sizes that are not positive.
      {{tel_cell(0, 0, 0, {0, 0, 2, 0, 0, 0, 0, 0}, 1.0f), tel_cell(10, 0, 10, {0, 0, 0, 0, 0, 0, 1, 0}, 1.0f)},
       "  Cell sizes must be positive"},
      {{tel_cell(0, 0, 10, {0, 0, 2, 0, 0, 0, 0, 0}, 1.0f), tel_cell(10, 0, -10, {0, 0, 0, 0, 0, 0, 1, 0}, 1.0f)},
       "  Cell:            2\n  Cell sizes:   -10.00000      -10.00000\n  Cell sizes must be positive"},
  };
  for (const auto& c : cases) {
    DiagFileScope diag;
    qel::ConsoleCapture console;
    EXPECT_EQ(run_expecting_stop([&] { build(c.cells); }), 1) << c.line;
    const std::string text = diag.text();
    EXPECT_NE(text.find("ERROR: Problem reading telescoping file\n  File: test.tel\n"), std::string::npos) << text;
    EXPECT_NE(text.find(c.line), std::string::npos) << text;
  }
}

// A grid that has nothing to compute on stops, naming its file.
TEST(GridTel, GridWithoutActiveCellsStops) {
  for (const std::string text : {"title\n0 0 0 0\n", "title\n0 0 0 1\n1 5 5 10 10 0 0 0 0 0 0 0 0 -999\n"}) {
    DiagFileScope diag;
    qel::ConsoleCapture console;
    diag.dir().write("empty.tel", text);
    GRID_DEFAULTS();
    tel_file = diag.dir().file("empty.tel");
    EXPECT_EQ(run_expecting_stop([] { READ_GRID_TEL(); }), 1) << text;
    EXPECT_EQ(diag.text(), "\nERROR: Grid has no active cells\n  File: " + diag.dir().file("empty.tel") + "\n");
  }
}

TEST(GridTel, ReadsTheGridFile) {
  qel::test::TempDir dir;
  // Three cells in a row; identifiers are not cell numbers, line positions are.
  dir.write("row.tel",
            "telescoping grid\n"
            "0 0 0 3\n"
            "101, 5, 5, 10, 10, 0, 0, 2, 0, 0, 0, 0, 0, 1.5\n"
            "7 15 5 10 10 0 0 3 0 0 0 1 0 2.5\n"
            "55 25 5 10 10 0 0 0 0 0 0 2 0 -999\n");
  GRID_DEFAULTS();
  tel_file = dir.file("row.tel");
  READ_GRID_TEL();
  EXPECT_EQ(ncellsfull, 3);
  EXPECT_EQ(ncells, 2);
  EXPECT_EQ(ncellsd, 2 + 6);
  EXPECT_EQ(act2full(2), 2);
  EXPECT_EQ(zb(2), -2.5f);
  EXPECT_EQ(cell2cell(2, 1), 2);
  EXPECT_EQ(x(cell2cell(2, 2)), 25.0f);  // east ghost of cell 2 where the inactive cell is
}

TEST(GridTel, UnreadableFilesStop) {
  struct Case {
    std::string text, expected;
  };
  const std::vector<Case> cases = {
      {"title\n0 0 0 5\n1 5 5 10 10 0 0 0 0 0 0 0 0 1\n", "  Number of cells:            5"},
      {"title\n0 0 0 -1\n", "  Number of cells:           -1"},
      {"title\n0 0 0 2\n1 5 5 10 10 0 0 2 0 0 0 0 0 1\n2 15 5 x 10 0 0 0 0 0 0 1 0 1\n", "  Line:            4"},
      {"title\n", "  Line:            2"},
      // Reals that are not numbers, or overflow, are unreadable where they stand.
      {"title\n0 0 0 2\n1 5 5 10 10 0 0 2 0 0 0 0 0 1\n2 15 5 10 10 0 0 0 0 0 0 1 0 nan\n", "  Line:            4"},
      {"title\n0 0 0 2\n1 inf 5 10 10 0 0 2 0 0 0 0 0 1\n2 15 5 10 10 0 0 0 0 0 0 1 0 1\n", "  Line:            3"},
      {"title\n0 0 0 2\n1 5 5 1e39 10 0 0 2 0 0 0 0 0 1\n2 15 5 10 10 0 0 0 0 0 0 1 0 1\n", "  Line:            3"},
  };
  for (const auto& c : cases) {
    DiagFileScope diag;
    qel::ConsoleCapture console;
    diag.dir().write("bad.tel", c.text);
    GRID_DEFAULTS();
    tel_file = diag.dir().file("bad.tel");
    EXPECT_EQ(run_expecting_stop([] { READ_GRID_TEL(); }), 1) << c.expected;
    EXPECT_NE(diag.text().find(c.expected), std::string::npos) << diag.text();
  }
  DiagFileScope diag;
  qel::ConsoleCapture console;
  tel_file = diag.dir().file("missing.tel");
  EXPECT_EQ(run_expecting_stop([] { READ_GRID_TEL(); }), 1);
  EXPECT_NE(diag.text().find("Could not open telescoping grid file"), std::string::npos);
}

// A cell whose size or place does not fit its neighbours stops, naming the
// cell that misfits more of them, the file and its line: across a face a
// neighbour's side is half to double the cell's, its centre half the two
// sizes away and within the cell's side. A stretched row reads.
TEST(GridTel, CellsThatDoNotFitTheirNeighboursStop) {
  // A row of three cells of 10 m (the middle one changed), and a cell of 20 m
  // with two of 10 m on its east side, one of them moved.
  auto row = [](float x2, float dx2, float dy2) {
    std::vector<TelCell> cells = {tel_cell(5, 5, 10, {0, 0, 2, 0, 0, 0, 0, 0}, 1.0f),
                                  tel_cell(x2, 5, 10, {0, 0, 3, 0, 0, 0, 1, 0}, 1.0f),
                                  tel_cell(25, 5, 10, {0, 0, 0, 0, 0, 0, 2, 0}, 1.0f)};
    cells[1].dx = dx2;
    cells[1].dy = dy2;
    cells[1].line = 4;
    return cells;
  };
  auto joint = [](float y3) {
    return std::vector<TelCell>{tel_cell(10, 10, 20, {0, 0, 2, 3, 0, 0, 0, 0}, 1.0f),
                                tel_cell(25, 15, 10, {0, 0, 0, 0, 3, 0, 1, 0}, 1.0f),
                                tel_cell(25, y3, 10, {2, 0, 0, 0, 0, 0, 1, 0}, 1.0f)};
  };
  struct Case {
    const char* what;
    std::vector<TelCell> cells;
    std::string lines;
  };
  const std::vector<Case> cases = {
      {"absurd height", row(15, 10, 2147483647.0f), "  Line:            4\n  Cell:            2\n"},
      {"triple size", row(15, 30, 30), "  Cell:            2\n"},
      {"moved along the row", row(18, 10, 10), "  Cell:            2\n"},
      {"moved off the joint side", joint(2), "  Cell:            3\n"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    DiagFileScope diag;
    qel::ConsoleCapture console;
    EXPECT_EQ(run_expecting_stop([&] { build(c.cells); }), 1);
    const std::string text = diag.text();
    EXPECT_NE(text.find("ERROR: Telescoping cell does not fit its neighbors\n  File: test.tel\n"), std::string::npos)
        << text;
    EXPECT_NE(text.find(c.lines), std::string::npos) << text;
  }
  // The same shapes in their places read, and a row stretched along itself.
  std::vector<TelCell> stretched = row(17.5f, 15, 10);
  stretched[2].x = 30.0f;
  for (const auto& cells : {row(15, 10, 10), joint(5), stretched}) {
    build(cells);
    EXPECT_EQ(ncells, 3);
  }
}

// The example bay with the height of cell 261 (line 263 of bay.tel) made
// absurd stops at the grid through the program, naming the cell, the file
// and the line, and writes nothing but the diagnostic file.
TEST(GridTelProgram, BayWithAnAbsurdCellStops) {
  qel::test::TempDir dir;
  std::string grid = qel::test::read_file(std::string(QEL_SOURCE_DIR) + "/examples/bay/bay.tel");
  const std::string line = "261 450.0 850.0 100.0 100.0 ";
  ASSERT_NE(grid.find(line), std::string::npos);
  grid.replace(grid.find(line), line.size(), "261 450.0 850.0 100.0 2147483647 ");
  dir.write("bay.tel", grid);
  std::filesystem::copy_file(std::string(QEL_SOURCE_DIR) + "/examples/bay/bay.bid", dir.file("bay.bid"));
  std::filesystem::copy_file(std::string(QEL_SOURCE_DIR) + "/examples/bay/bay.qelcards", dir.file("bay.qelcards"));
  const auto result = qel::test::run_program(qel::test::qel_program(), {dir.file("bay.qelcards")}, "", dir.dir());
  EXPECT_EQ(result.exit_status, 1) << result.output;
  const std::string diag = qel::test::read_file(dir.file("QEL_DIAG.txt"));
  EXPECT_NE(diag.find("ERROR: Telescoping cell does not fit its neighbors\n  File: " + dir.file("bay.tel") +
                      "\n  Line:          263\n  Cell:          261\n"),
            std::string::npos)
      << diag;
  EXPECT_EQ(qel::test::files_in(dir.path()),
            (std::vector<std::string>{"QEL_DIAG.txt", "bay.bid", "bay.qelcards", "bay.tel"}));
}
