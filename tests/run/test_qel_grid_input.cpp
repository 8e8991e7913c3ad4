// The qel program on bad grid input and bad grid cards: every case ends the
// run with exit status 1 and its message, and nothing is written but the
// diagnostic file. And the telescoping grid file beside the card file, which
// replaces the grid the cards name, with a warning naming both.
#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <functional>
#include <limits>
#include <string>
#include <utility>
#include <vector>

#include "support/run_helpers.h"
#include "support/run_program.h"
#include "support/xmdf_fixture.h"

using qel::test::qel_program;
using qel::test::read_file;
using qel::test::run_program;

namespace {

// A valid row of two telescoping cells of 10 m.
const std::string two_cells_tel =
    "two cells\n0 0 0 2\n1 5 5 10 10 0 0 2 0 0 0 0 0 1.5\n2 15 5 10 10 0 0 0 0 0 0 1 0 2.5\n";

// The corners of a 10 m square, one node a line with its number, x, y and a last value of 1. The
// text ends with a newline and holds no elements, so a case puts its element lines in front of it;
// without any it serves as the mesh that has nodes but no cells.
const std::string mesh_nodes = "ND 1 0 0 1\nND 2 10 0 1\nND 3 10 10 1\nND 4 0 10 1\n";

// Names without their directory, sorted because a directory iterator promises no order and the
// caller compares whole lists.
std::vector<std::string> files_in(const std::filesystem::path& dir) {
  std::vector<std::string> names;
  for (const auto& e : std::filesystem::directory_iterator(dir)) names.push_back(e.path().filename().string());
  std::sort(names.begin(), names.end());
  return names;
}

// The Cartesian grid file "g.h5" (3 x 2 cells) and the cards that read it.
const std::string cartesian_cards =
    "GRID_FILE g.h5\nBATHYMETRY_DATASET g.h5 MyGrid/Datasets/Depth\nGRID_CELL_TYPES MyGrid/PROPERTIES/CellTypes\n";

// One bad input and the message it must raise. The test loop writes the files, runs the program
// and compares both the message and the directory, so a field left out here shows up as a failed
// listing.
struct Case {
  std::string name;
  // Each card ends with its own newline, as the loop appends END_PARAMETERS straight after this
  // text.
  std::string cards;                                        // the card file "run.qelcards"
  std::vector<std::pair<std::string, std::string>> files;   // further text files
  // Left null when the case needs no grid file. A maker must write exactly "g.h5", the one name
  // the loop adds to the expected listing for it.
  std::function<void(const qel::test::TempDir&)> make;      // further binary files
  // The lines must follow one another in the output with nothing between them. The first '@' of a
  // line becomes the run's directory.
  std::vector<std::string> lines;                           // the message, from "ERROR: " on
};

}  // namespace

TEST(QelGridInput, BadGridInputEndsTheRunWritingOnlyTheDiagnosticFile) {
  const float nan = std::numeric_limits<float>::quiet_NaN();
  // Builds a maker for a 3 x 2 grid file that differs from the fixture in three arrays only. The
  // returned lambda captures by copy, because it runs in the loop below, long after the parameters
  // of this call are gone.
  auto cart = [](std::vector<float> ci, std::vector<int> types, std::vector<float> depth) {
    return [=](const qel::test::TempDir& dir) {
      qel::test::GridFixture g;
      g.coords_i = ci;
      g.cell_types = types;
      g.depth = depth;
      qel::test::write_grid_file(dir.file("g.h5"), g);
    };
  };
  // One depth and one type for each of the 3 x 2 = 6 cells; a case spoils one array and takes the
  // others from here.
  const std::vector<float> depth = {1, 2, 3, 4, 5, 6};
  const std::vector<int> active(6, 1);
  // In the Cartesian arrays i runs fastest: the NaN at index 2 is cell i=3, j=1. Types {1, 0, 1,
  // 0, 1, 1} make the rows 1 0 1 and 0 1 1, so cell (1,1) has inactive cells to its east and north
  // and is the one reported, while (3,1) still touches (3,2). Coordinates {10, 10, 30} leave
  // column 2 a width of 10 - 10 = 0.
  const std::vector<Case> cases = {
      {"2dm element without area", "GRID_FILE mesh.2dm\n",
       {{"mesh.2dm", "MESH2D\nE3T 1 1 2 3\nE3T 2 1 3 3\n" + mesh_nodes}}, nullptr,
       {"Problem reading 2dm file", "  File: @mesh.2dm", "  Line:            3", "  Element:            2",
        "  Element has no area: its corners coincide or lie on one line"}},
      {"2dm node not a number", "GRID_FILE mesh.2dm\n",
       {{"mesh.2dm", "E3T 1 1 2 3\nND 1 0 0 1\nND 2 nan 0 1\nND 3 10 10 1\n"}}, nullptr,
       {"Problem reading 2dm file", "  File: @mesh.2dm", "  Line:            3"}},
      {"2dm without elements", "GRID_FILE mesh.2dm\n", {{"mesh.2dm", "MESH2D\n" + mesh_nodes}}, nullptr,
       {"Grid has no active cells", "  File: @mesh.2dm"}},
      {"2dm empty", "GRID_FILE mesh.2dm\n", {{"mesh.2dm", ""}}, nullptr,
       {"Grid has no active cells", "  File: @mesh.2dm"}},
      {"telescoping depth not a number", "",
       {{"run.tel", "two cells\n0 0 0 2\n1 5 5 10 10 0 0 2 0 0 0 0 0 nan\n2 15 5 10 10 0 0 0 0 0 0 1 0 2.5\n"}},
       nullptr, {"Problem reading telescoping file", "  File: @run.tel", "  Line:            3"}},
      {"telescoping width zero", "",
       {{"run.tel", "two cells\n0 0 0 2\n1 5 5 0 10 0 0 2 0 0 0 0 0 1\n2 15 5 10 10 0 0 0 0 0 0 1 0 2.5\n"}},
       nullptr,
       {"Problem reading telescoping file", "  File: @run.tel", "  Cell:            1",
        "  Cell sizes:   0.0000000E+00   10.00000", "  Cell sizes must be positive"}},
      {"telescoping cell its own neighbour", "",
       {{"run.tel", "two cells\n0 0 0 2\n1 5 5 10 10 0 0 2 0 0 0 1 0 1\n2 15 5 10 10 0 0 0 0 0 0 1 0 2.5\n"}},
       nullptr,
       {"Problem reading telescoping file", "  File: @run.tel", "  Cell:            1",
        "  Neighbor:            1", "  A cell cannot be its own neighbor"}},
      {"telescoping count zero", "", {{"run.tel", "empty\n0 0 0 0\n"}}, nullptr,
       {"Grid has no active cells", "  File: @run.tel"}},
      {"telescoping all inactive", "", {{"run.tel", "dry\n0 0 0 1\n1 5 5 10 10 0 0 0 0 0 0 0 0 -999\n"}}, nullptr,
       {"Grid has no active cells", "  File: @run.tel"}},
      {"Cartesian depth not a number", cartesian_cards, {}, cart({10, 20, 30}, active, {1, 2, nan, 4, 5, 6}),
       {"Problem reading grid file", "  File: @g.h5", "  Object: MyGrid/Datasets/Depth", "  Cell: i=     3 j=     1",
        "  Depth is not a number"}},
      {"Cartesian column without width", cartesian_cards, {}, cart({10, 10, 30}, active, depth),
       {"Problem reading grid file", "  File: @g.h5", "  Object: MyGrid/CoordsI", "  Column:           2   10.00000",
        "  Cell widths must be positive"}},
      {"Cartesian all inactive", cartesian_cards, {}, cart({10, 20, 30}, std::vector<int>(6, 0), depth),
       {"Grid has no active cells", "  File: @g.h5"}},
      {"telescoping neighbour that does not list the cell back", "",
       {{"run.tel", "2 x 2 cells, cell 4 not naming cell 3 its west neighbour\n0 0 0 4\n"
                    "1 5 5 10 10 3 0 2 0 0 0 0 0 1.5\n2 15 5 10 10 4 0 0 0 0 0 1 0 1.5\n"
                    "3 5 15 10 10 0 0 4 0 1 0 0 0 1.5\n4 15 15 10 10 0 0 0 0 2 0 0 0 1.5\n"}},
       nullptr,
       {"Problem is calculating backwards cell to cell connectivity", "  File: @run.tel", "  Cell:            3",
        "  Neighbor:            4"}},
      {"telescoping cell without a neighbour", "", {{"run.tel", "one\n0 0 0 1\n1 50 50 100 100 0 0 0 0 0 0 0 0 1.5\n"}},
       nullptr,
       {"Invalid ocean cell", "  id=     1", "   Coordinates:    50.00000       50.00000", "  File: @run.tel"}},
      {"Cartesian cell without a neighbour", cartesian_cards, {}, cart({10, 20, 30}, {1, 0, 1, 0, 1, 1}, depth),
       {"Invalid ocean cell at:", "i=     1 j=     1", "  File: @g.h5"}},
      {"Cartesian cell types not one per cell", cartesian_cards, {}, cart({10, 20, 30}, {1, 1, 1, 1, 1}, depth),
       {"Grid structure is not understood by this code", "  File: @g.h5", "  CoordsI: 3, CoordsJ: 2, CellTypes: 5"}},
      {"latitude out of range", "AVERAGE_LATITUDE 1000 deg\n", {{"run.tel", two_cells_tel}}, nullptr,
       {"Value of card out of range:", "AVERAGE_LATITUDE", "  Line 1 of the card file", "  Value: 1000.000", "  Range: -90.00000 to 90.00000"}},
      {"angle overflowing in its unit", "GRID_ANGLE 1e38 rad\n", {{"run.tel", two_cells_tel}}, nullptr,
       {"Could not read value of card:", "GRID_ANGLE"}},
      // A grid found nowhere: the stop names both files it looked for, the
      // card file naming no grid (a second card file of a worked case) or
      // naming a file that is not there.
      {"no grid beside the card file", "", {}, nullptr,
       {"Problem reading grid file", "  File: @run_grid.h5", "  No such file, nor the telescoping grid @run.tel",
        "  The card file names its grid with GRID_FILE or TELESCOPING"}},
      {"grid file named and missing", "GRID_FILE other.h5\n", {}, nullptr,
       {"Problem reading grid file", "  File: @other.h5", "  No such file, nor the telescoping grid @run.tel"}},
      {"telescoping file named and missing", "TELESCOPING other.tel\n", {}, nullptr,
       {"Problem reading grid file", "  File: @run_grid.h5", "  No such file, nor the telescoping grid @other.tel"}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    // A fresh directory for each case, so that no file of an earlier case can be found as a grid
    // or upset the listing.
    qel::test::TempDir dir;
    // The stem "run" matters: the program derives run.tel and run_grid.h5 from it, the names that
    // the cases and their messages use.
    dir.write("run.qelcards", c.cards + "END_PARAMETERS\n");
    // Collects every file put in the directory, to be compared with what is there after the run.
    std::vector<std::string> inputs = {"run.qelcards"};
    for (const auto& [name, text] : c.files) {
      dir.write(name, text);
      inputs.push_back(name);
    }
    if (c.make) {
      c.make(dir);
      inputs.push_back("g.h5");
    }
    const auto result = run_program(qel_program(), {dir.file("run.qelcards")}, "", dir.dir());
    EXPECT_EQ(result.exit_status, 1) << result.output;
    // The leading newline pins "ERROR: " to the start of a line.
    std::string expected = "\nERROR: ";
    // Taken by value, since the '@' is replaced in the copy and the case is const.
    for (std::string line : c.lines) {
      if (const auto at = line.find('@'); at != std::string::npos) line.replace(at, 1, dir.dir());
      expected += line + "\n";
    }
    // A search for the whole block, not line by line, so the order of the lines is checked too;
    // other text may stand before and after it.
    EXPECT_NE(read_file(dir.file("QEL_DIAG.txt")).find(expected), std::string::npos)
        << read_file(dir.file("QEL_DIAG.txt"));
    EXPECT_NE(result.output.find(expected), std::string::npos) << result.output;
    // The one file the run may add. Equality then fails both on an extra output file and on an
    // input that has vanished.
    inputs.push_back("QEL_DIAG.txt");
    std::sort(inputs.begin(), inputs.end());
    EXPECT_EQ(files_in(dir.path()), inputs);
  }
}

// A telescoping grid file named after the card file and lying beside it is
// read whatever grid the cards name; the modeller is warned, with both names,
// and the grid summary names the file actually read.
TEST(QelGridInput, TelescopingFileBesideTheCardFileReplacesTheNamedGrid) {
  struct Replaced {
    std::string name, cards;
    bool warned;
  };
  // For run.qelcards the program looks for run_grid.h5 unasked, so naming it replaces nothing and
  // gives no warning. Neither other.h5 nor run_grid.h5 is ever written here: the run must succeed
  // without them.
  const std::vector<Replaced> cases = {
      {"2dm mesh named", "GRID_FILE mesh.2dm\n", true},
      {"other XMDF grid named", "GRID_FILE other.h5\n", true},
      {"no grid named", "", false},
      {"the derived grid file named", "GRID_FILE run_grid.h5\n", false},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    qel::test::TempDir dir;
    dir.write("run.qelcards", c.cards + "HYDRO_TIMESTEP 60\nEND_PARAMETERS\n");
    dir.write("run.tel", two_cells_tel);
    // A valid mesh of one triangle, present in every case. Had it been read, the summary would
    // count one active cell instead of the two of run.tel.
    dir.write("mesh.2dm", "E3T 1 1 2 3\n" + mesh_nodes);
    const auto result = run_program(qel_program(), {dir.file("run.qelcards")}, "", dir.dir());
    EXPECT_EQ(result.exit_status, 0) << result.output;
    const std::string diag = read_file(dir.file("QEL_DIAG.txt"));
    // Cuts the file name out of the card: "GRID_FILE " is 10 characters and the newline 1, so
    // "GRID_FILE mesh.2dm\n" with 19 gives substr(10, 8), "mesh.2dm". Empty cards are kept apart
    // because substr(10) on an empty string throws.
    const std::string named = c.cards.empty() ? std::string() : dir.file(c.cards.substr(10, c.cards.size() - 11));
    const std::string warning = "\nWARNING: The telescoping grid file beside the card file replaces the grid file\n"
                                "  Grid read:          " + dir.file("run.tel") + "\n" +
                                "  Grid file of cards: " + named + "\n\n";
    // Compares two truth values, so a missing warning and an unwanted one both fail.
    EXPECT_EQ(diag.find(warning) != std::string::npos, c.warned) << diag;
    // The heading alone, for the cases without a warning: there the full text above would also be
    // absent if a warning came with other file names.
    EXPECT_EQ(diag.find("WARNING: The telescoping grid file") != std::string::npos, c.warned) << diag;
    EXPECT_NE(diag.find("  Grid File:                    run.tel\n"), std::string::npos) << diag;
    EXPECT_NE(diag.find("  Telescoping:                  ON\n"), std::string::npos) << diag;
    EXPECT_NE(diag.find("  Active cells:                      2\n"), std::string::npos) << diag;
  }
}
