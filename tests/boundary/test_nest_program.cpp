// Nested boundaries through the qel program: a child bay on a UTM grid nested
// in a parent run of this model (card file, Cartesian XMDF grid, XMDF
// solution) on its south side and in an ADCIRC run (grid, ".63", ".64") on
// its east side gets through start-up with the nested tables of the summary;
// a parent whose run has no solution file stops with exit status 1.
#include <gtest/gtest.h>

#include <string>

#include "bnd_file_fixture.h"
#include "parent_fixture.h"
#include "support/run_helpers.h"
#include "support/run_program.h"

using qel::test::qel_program;
using qel::test::read_file;
using qel::test::run_program;

namespace {

void write_child(const qel::test::TempDir& dir, const std::string& boundaries) {
  dir.write("run.tel", qel::test::tel_grid_text(8, 4));
  dir.write("run.bid", qel::test::bid_text({{2, 3, 4, 5, 6, 7}, {16, 24}}));
  dir.write("run.qelcards", "QEL_VERSION 1.0\nHYDRO_TIMESTEP 600 sec\nDURATION_RUN 1 hrs\n"
                            "STARTING_DATE_TIME 2010-01-01 00:00:00\n" +
                                qel::test::utm_block + boundaries + "END_PARAMETERS\n");
}

std::string nest(const std::string& string, const std::string& parent, bool velocity) {
  return "BOUNDARY_BEGIN\n  CELLSTRING run.bid " + string + "\n  WSE_BEGIN\n    WSE_NEST\n    WSE_OUTPUT ON\n" +
         "  WSE_END\n" + (velocity ? "  VEL_BEGIN\n    VEL_NEST\n  VEL_END\n" : "") + "  PARENT_BEGIN\n" + parent +
         qel::test::utm_block + "  PARENT_END\nBOUNDARY_END\n";
}

}  // namespace

TEST(NestProgram, ChildOfBothParentKindsStartsUp) {
  qel::test::TempDir dir;
  qel::test::ParentRun p;
  p.ni = 10;
  p.nj = 6;
  p.level = [](float x, float, double t) { return 0.1f + 0.0001f * x + 0.05f * static_cast<float>(t); };
  qel::test::write_parent_run(dir, p);
  qel::test::AdcircRun a;
  qel::test::write_adcirc_run(dir, a);
  write_child(dir, nest("1", "    CONTROL_FILE parent.qelcards\n", false) +
                       nest("2", "    GRID_FILE adc.grd\n    WSE_FILE adc.63\n    VEL_FILE adc.64\n"
                                 "    STARTING_DATE_TIME 2010-01-01 00:00:00\n",
                            true));
  const auto result = run_program(qel_program(), {dir.file("run.qelcards")});
  ASSERT_EQ(result.exit_status, 0) << result.output;
  const std::string diag = read_file(dir.file("QEL_DIAG.txt"));
  for (const char* line : {"    Nested Water Level Boundary:  1\n", "    Nested Water Level and Velocity Boundary:  1\n",
                           "        WSE Input: ", "        Vel Input: "})
    EXPECT_NE(diag.find(line), std::string::npos) << line << "\n" << diag;
  EXPECT_NE(result.output.find("Reading parent QEL grid control file:\n" + dir.file("parent.qelcards")),
            std::string::npos);
}

TEST(NestProgram, ParentWithoutSolutionStops) {
  qel::test::TempDir dir;
  qel::test::ParentRun p;
  qel::test::write_parent_run(dir, p);
  std::filesystem::remove(dir.file("parent_sol.h5"));
  write_child(dir, nest("1", "    CONTROL_FILE parent.qelcards\n", false));
  const auto result = run_program(qel_program(), {dir.file("run.qelcards")});
  EXPECT_EQ(result.exit_status, 1) << result.output;
  const std::string lines = "\nERROR: Could not find parent wse solution file:\n" + dir.file("parent_sol.h5") + "\n";
  EXPECT_NE(read_file(dir.file("QEL_DIAG.txt")).find(lines), std::string::npos);
}
