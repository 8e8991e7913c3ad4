// The regression corpus of bad input: small cases, each of which once
// crashed the program, hung it or took all the memory, run through qel. Every
// case must end the run with exit status 1 and its message, from "ERROR: "
// on, on the console and in the diagnostic file.
//
// Adding a case: one row in the table below. Its card file is written as
// "run.qelcards" (END_PARAMETERS is added); text files are written beside it
// ("run.tel" is the grid a card file without grid cards reads); binary files
// are made by `make`. A '@' in a message line stands for the case's directory.
#include <gtest/gtest.h>

#include <functional>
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

// Two telescoping cells of 10 m, 1.5 and 2.5 m deep.
const std::string two_cells_tel =
    "two cells\n0 0 0 2\n1 5 5 10 10 0 0 2 0 0 0 0 0 1.5\n2 15 5 10 10 0 0 0 0 0 0 1 0 2.5\n";
const std::pair<std::string, std::string> tel_grid = {"run.tel", two_cells_tel};

// The Cartesian grid file "g.h5" and the cards that read it.
const std::string cartesian_cards =
    "GRID_FILE g.h5\nBATHYMETRY_DATASET g.h5 MyGrid/Datasets/Depth\nGRID_CELL_TYPES MyGrid/PROPERTIES/CellTypes\n";

// A Cartesian grid file of ni x nj cells of 10 m whose cell types (or depths)
// are a chunked dataset of which only `written_chunks` chunks of 1000 values
// were ever written: the rest reads back as fill values.
std::function<void(const qel::test::TempDir&)> unwritten_grid(int ni, int nj, bool types, int written_chunks) {
  return [=](const qel::test::TempDir& dir) {
    const std::string file = dir.file("g.h5");
    qel::test::write_grid_file(file, qel::test::uniform_grid(ni, nj, 10.0f, 10.0f, [](int, int) { return 2.0f; }));
    const unsigned long long n = static_cast<unsigned long long>(ni) * static_cast<unsigned long long>(nj);
    if (types) {
      qel::test::declare_unwritten_dataset(file, "MyGrid/PROPERTIES/CellTypes", true, {n}, 1000, written_chunks);
    } else {
      qel::test::declare_unwritten_dataset(file, "MyGrid/Datasets/Depth/Values", false, {1, n}, 1000,
                                           written_chunks);
    }
  };
}

// A huge Cartesian grid named by a small file: only its edges are stored.
std::function<void(const qel::test::TempDir&)> huge_unwritten_grid(int ni, int nj) {
  return [=](const qel::test::TempDir& dir) {
    const std::string file = dir.file("g.h5");
    qel::test::GridFixture g = qel::test::uniform_grid(ni, 1, 10.0f, 10.0f, [](int, int) { return 2.0f; });
    g.coords_j = g.coords_i;
    g.coords_j.resize(static_cast<size_t>(nj));
    qel::test::write_grid_file(file, g);
    const unsigned long long n = static_cast<unsigned long long>(ni) * static_cast<unsigned long long>(nj);
    qel::test::declare_unwritten_dataset(file, "MyGrid/PROPERTIES/CellTypes", true, {n}, 100000);
    qel::test::declare_unwritten_dataset(file, "MyGrid/Datasets/Depth/Values", false, {1, n}, 100000);
  };
}

struct Case {
  std::string name;
  std::string cards;                                       // the card file "run.qelcards"
  std::vector<std::pair<std::string, std::string>> files;  // further text files
  std::function<void(const qel::test::TempDir&)> make;     // further binary files
  std::vector<std::string> lines;                          // the message, from "ERROR: " on
  int memory_limit_mb = 0;                                 // the run's address space, when limited
};

const std::vector<Case>& corpus() {
  static const std::vector<Case> cases = {
      // Output time lists named by the salinity and meteorological cards.
      {"salinity list number at the largest integer", "SALT_OUT_TIMES_LIST 2147483647\n", {tel_grid}, nullptr,
       {"Invalid value for card:", "SALT_OUT_TIMES_LIST", "  Value must be a time list number from 0 to 4"}},
      {"salinity list number beyond the lists", "SALT_OUT_TIMES_LIST 5\n", {tel_grid}, nullptr,
       {"Invalid value for card:", "SALT_OUT_TIMES_LIST", "  Value must be a time list number from 0 to 4"}},
      {"wind list number negative", "WIND_OUT_TIMES_LIST -1\n", {tel_grid}, nullptr,
       {"Invalid value for card:", "WIND_OUT_TIMES_LIST", "  Value must be a time list number from 0 to 4"}},
      {"wind list number beyond the lists", "WIND_OUT_TIMES_LIST 7\n", {tel_grid}, nullptr,
       {"Invalid value for card:", "WIND_OUT_TIMES_LIST", "  Value must be a time list number from 0 to 4"}},

      // Counts that would size arrays beyond what the file holds.
      {"Cartesian grid of 10000 x 10000 cells never written", cartesian_cards, {},
       huge_unwritten_grid(10000, 10000),
       {"Problem reading grid file", "  File: @g.h5", "  Object: MyGrid/PROPERTIES/CellTypes",
        "  Cells: 100000000", "  The file holds no values for some of the cells"}},
      {"Cartesian cell types written in part", cartesian_cards, {}, unwritten_grid(100, 30, true, 2),
       {"Problem reading grid file", "  File: @g.h5", "  Object: MyGrid/PROPERTIES/CellTypes", "  Cells: 3000",
        "  The file holds no values for some of the cells"}},
      {"Cartesian depths written in part", cartesian_cards, {}, unwritten_grid(100, 30, false, 1),
       {"Problem reading grid file", "  File: @g.h5", "  Object: MyGrid/Datasets/Depth", "  Cells: 3000",
        "  The file holds no values for some of the cells"}},
      {"wind grid of 12 x 2147483647 nodes",
       "WIND_PRESSURE_SINGLE_FILE wind.txt\nWIND_PRESSURE_GRID_PARAM 12 2147483647 100 0 10 10\n",
       {tel_grid, {"wind.txt", "0 0 1013\n"}}, nullptr,
       {"Wind grid too large: 12 rows x 2147483647 columns", "  Card: WIND_PRESSURE_GRID_PARAM",
        "  A wind grid has at most 50000000 nodes"}},
      {"wind grid of 100000 x 100000 nodes",
       "WIND_PRESSURE_SINGLE_FILE wind.txt\nWIND_GRID_PARAMETERS 100000 100000 100 0 10 10\n",
       {tel_grid, {"wind.txt", "0 0 1013\n"}}, nullptr,
       {"Wind grid too large: 100000 rows x 100000 columns", "  Card: WIND_GRID_PARAMETERS",
        "  A wind grid has at most 50000000 nodes"}},
      // A list of a hundred million times, cut short by a slash, in an address
      // space of 600 MB: the memory runs out while the card is read.
      {"memory running out while a card is read", "TIME_SERIES_1 100000000 /\n", {tel_grid}, nullptr,
       {"Not enough memory", "  While reading card TIME_SERIES_1 on line 1 of the card file @run.qelcards"}, 600},
  };
  return cases;
}

}  // namespace

TEST(BadInputCorpus, EveryCaseEndsTheRunWithItsMessage) {
  for (const Case& c : corpus()) {
    SCOPED_TRACE(c.name);
#if defined(__SANITIZE_ADDRESS__)
    // The address sanitizer reserves far more address space than any limit.
    if (c.memory_limit_mb > 0) continue;
#endif
    qel::test::TempDir dir;
    dir.write("run.qelcards", c.cards + "END_PARAMETERS\n");
    for (const auto& [name, text] : c.files) dir.write(name, text);
    if (c.make) c.make(dir);
    std::string program = qel_program();
    std::vector<std::string> args = {dir.file("run.qelcards")};
    if (c.memory_limit_mb > 0) {
      args.insert(args.begin(), {"--as=" + std::to_string(c.memory_limit_mb * 1024LL * 1024LL), program});
      program = "/usr/bin/prlimit";
    }
    const auto result = run_program(program, args, "", dir.dir());
    EXPECT_EQ(result.exit_status, 1) << result.output;
    std::string expected = "\nERROR: ";
    for (std::string line : c.lines) {
      if (const auto at = line.find('@'); at != std::string::npos) line.replace(at, 1, dir.dir());
      expected += line + "\n";
    }
    EXPECT_NE(result.output.find(expected), std::string::npos) << result.output;
    EXPECT_NE(read_file(dir.file("QEL_DIAG.txt")).find(expected), std::string::npos)
        << read_file(dir.file("QEL_DIAG.txt"));
  }
}
