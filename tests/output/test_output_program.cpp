// The output of the qel program end to end: card files and grids written by
// the test, the program run as a child process, its files checked.
#include <gtest/gtest.h>

#include <filesystem>
#include <string>

#include "support/mesh_fixtures.h"
#include "support/run_helpers.h"
#include "support/run_program.h"

using qel::test::qel_program;
using qel::test::run_program;
using qel::test::TempDir;

// The grid's debug text files follow the four output cards and lie beside
// the card file.
TEST(OutputProgram, GridDebugFilesFollowTheirCards) {
  const char* files[] = {"run_cell2cell.txt", "run_cell2node.txt", "run_node2cell.txt", "run_geo.txt"};
  for (const bool on : {true, false}) {
    TempDir dir;
    dir.write("mesh.2dm", qel::test::mesh_tri_quad_text());
    std::string cards = "GRID_FILE mesh.2dm\n";
    if (on) cards += "OUTPUT_CELL_TO_CELL ON\nCELL_TO_NODE_OUTPUT ON\nNODE_TO_CELL_OUTPUT ON\nGEO_CELLS_OUTPUT ON\n";
    dir.write("run.qelcards", cards + "END_PARAMETERS\n");
    const auto result = run_program(qel_program(), {dir.file("run.qelcards")}, "", dir.dir());
    EXPECT_EQ(result.exit_status, 0) << result.output;
    EXPECT_EQ(result.output.find("not found"), std::string::npos) << result.output;
    for (const char* name : files) EXPECT_EQ(std::filesystem::exists(dir.file(name)), on) << name;
  }
}

// A flow run file names no card file: the run stops before writing anything.
TEST(OutputProgram, FlowRunFileStopsAtStartUp) {
  TempDir dir;
  dir.write("bay.flp", "");
  const auto result = run_program(qel_program(), {dir.file("bay.flp")}, "", dir.dir());
  EXPECT_EQ(result.exit_status, 1) << result.output;
  EXPECT_NE(result.output.find(" ERROR: The flow run file " + dir.file("bay.flp") +
                               " names no card file\n   Start the flow run with its card file (.qelcards)\n"),
            std::string::npos)
      << result.output;
  EXPECT_EQ(std::distance(std::filesystem::directory_iterator(dir.path()), {}), 1) << "no file written";
}
