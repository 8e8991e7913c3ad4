// The qel program end to end: run from the command line and from the
// prompts, with the console input closed so that no run can wait forever.
#include <gtest/gtest.h>

#include <filesystem>

#include "support/run_helpers.h"
#include "support/run_program.h"

using qel::test::qel_program;
using qel::test::read_file;
using qel::test::run_program;

namespace {

// The bundled example, copied into a fresh directory.
std::string copy_example(const qel::test::TempDir& dir) {
  for (const char* name : {"bay.qelcards", "bay.tel"}) {
    std::filesystem::copy_file(std::string(QEL_SOURCE_DIR) + "/examples/bay/" + name, dir.file(name));
  }
  return dir.file("bay.qelcards");
}

}  // namespace

TEST(QelProgram, ExampleRunsFromTheCommandLine) {
  qel::test::TempDir dir;
  const auto result = run_program(qel_program(), {copy_example(dir)});
  EXPECT_EQ(result.exit_status, 0) << result.output;
  const std::string diag = read_file(dir.file("QEL_DIAG.txt"));
  EXPECT_EQ(diag.rfind("\n " + std::string(58, '*') + "\n", 0), 0u) << "the banner starts the diagnostic file";
  EXPECT_NE(diag.find("  START OF SIMULATION "), std::string::npos);
  EXPECT_NE(diag.find("  END OF SIMULATION "), std::string::npos);
  EXPECT_NE(diag.find("  - Computational Speed: "), std::string::npos);
  EXPECT_NE(result.output.find(" Reading QEL-Flow Card File: bay.qelcards\n"), std::string::npos);
  EXPECT_NE(result.output.find(" Reading Grid\n"), std::string::npos);
  EXPECT_NE(result.output.find(" Initializing Modules\n"), std::string::npos);
}

TEST(QelProgram, ExampleRunsFromThePrompts) {
  qel::test::TempDir dir;
  const std::string cards = copy_example(dir);
  const auto result = run_program(qel_program(), {}, cards + "\n0\n");
  EXPECT_EQ(result.exit_status, 0) << result.output;
  EXPECT_NE(result.output.find(" Type name of QEL-Flow Card File or \n"), std::string::npos);
  EXPECT_NE(result.output.find(" or type 0 for none and Press <RETURN>\n"), std::string::npos);
}

TEST(QelProgram, ClosedConsoleInputEndsTheRunWithFailure) {
  qel::test::TempDir dir;
  // No arguments and nothing to read: the prompt gets no file name.
  const auto at_prompt = run_program(qel_program(), {}, "", dir.dir());
  EXPECT_EQ(at_prompt.exit_status, 1) << at_prompt.output;
  EXPECT_NE(at_prompt.output.find(" File not found:\n"), std::string::npos);

  const auto missing = run_program(qel_program(), {dir.file("missing.qelcards")});
  EXPECT_EQ(missing.exit_status, 1);
  EXPECT_NE(missing.output.find(" ERROR: " + dir.file("missing.qelcards") + " does not exist\n"), std::string::npos);
}

TEST(QelProgram, FatalErrorInTheCardsEndsWithStatusOne) {
  qel::test::TempDir dir;
  dir.write("bad.qelcards", "QEL_VERSION abc\n");
  const auto result = run_program(qel_program(), {dir.file("bad.qelcards")});
  EXPECT_EQ(result.exit_status, 1) << result.output;
  const std::string lines = "\nERROR: Could not read value of card:\nQEL_VERSION\n";
  EXPECT_NE(result.output.find(lines + "   Press any key to continue.\n"), std::string::npos);
  EXPECT_NE(read_file(dir.file("QEL_DIAG.txt")).find(lines), std::string::npos);
}

TEST(QelProgram, WaveOnlyRunHasNoSpeedLine) {
  qel::test::TempDir dir;
  // An empty simulation file: the wave model takes its default file names in
  // the working directory.
  dir.write("waves.sim", "");
  dir.write("options.std", "1\n");
  dir.write("dep.in", "2 2 10.\n3 3\n3 3\n");
  dir.write("spec.in", "1 3\n0.1\n");
  const auto result = run_program(qel_program(), {dir.file("waves.sim")}, "", dir.dir());
  EXPECT_EQ(result.exit_status, 0) << result.output;
  const std::string diag = read_file(dir.file("QEL_DIAG.txt"));
  EXPECT_NE(diag.find("  START OF SIMULATION "), std::string::npos);
  EXPECT_NE(diag.find("  - CPU time:   "), std::string::npos);
  EXPECT_EQ(diag.find("Computational Speed"), std::string::npos);
  EXPECT_EQ(result.output.find("Reading QEL-Flow Card File"), std::string::npos);
}

TEST(QelProgram, PromptsPassOverBlankLinesAndStopWhenTheInputEnds) {
  qel::test::TempDir dir;
  const std::string cards = copy_example(dir);
  dir.write("waves.sim", "");
  // A coupled run asks for the interval; the input ends before it is given.
  const auto result = run_program(qel_program(), {}, "\n" + cards + "\n\n" + dir.file("waves.sim") + "\n\n", dir.dir());
  EXPECT_EQ(result.exit_status, 1) << result.output;
  EXPECT_NE(result.output.find(" Type the steering interval\n"), std::string::npos) << result.output;
  EXPECT_NE(result.output.find("ERROR: Could not read the answer: the console input has ended\n"), std::string::npos);
  EXPECT_FALSE(std::filesystem::exists(dir.file("QEL_DIAG.txt"))) << "no banner before the run files are known";
}
