// Open boundaries through the qel program on one thread and on four, with the
// cell loops run on the team whatever the grid's size: the example bay driven
// by tidal constituents, by a flux through its west mouth, and nested in a
// parent run of itself. Each writes the same levels and currents at both
// thread counts, and the summary shows the thread count asked for and that the
// loops ran on the team.
#include <gtest/gtest.h>

#include <filesystem>
#include <string>
#include <vector>

#include "output/h5_read.h"
#include "support/run_helpers.h"
#include "support/run_program.h"
#include "support/thread_summary.h"

using qel::test::qel_program;
using qel::test::read_file;
using qel::test::run_program;
using qel::test::TempDir;

namespace {

namespace h5 = qel::test::h5;

const std::string tidal_block =
    "  WSE_BEGIN\n    WSE_CONSTITUENTS TIDAL\n  WSE_END\n  TIDAL_CONSTITUENTS_BEGIN\n    CONSTITUENT M2 0.45 0.0\n"
    "    CONSTITUENT K1 0.10 190.0\n  TIDAL_CONSTITUENTS_END\n";

// The bay in dir/<name>/ with `block` on its west mouth, from 06:00 for
// `hours`, levels and currents every half hour; `extra` cards above the
// boundary.
std::string write_bay(const TempDir& dir, const std::string& name, const std::string& block,
                      const std::string& hours, const std::string& extra) {
  std::filesystem::create_directories(dir.file(name));
  for (const char* file : {"bay.tel", "bay.bid"})
    std::filesystem::copy_file(std::string(QEL_SOURCE_DIR) + "/examples/bay/" + file,
                               dir.file(name + "/" + file), std::filesystem::copy_options::overwrite_existing);
  dir.write(name + "/bay.qelcards",
            "QEL_VERSION 1.0\nSTARTING_DATE_TIME 2026-03-15 06:00:00\nHYDRO_TIMESTEP 300 sec\nDURATION_RUN " + hours +
                " hrs\nDURATION_RAMP 0.5 hrs\nAVERAGE_LATITUDE 30.5\nTELESCOPING bay.tel\n" + extra +
                "BOUNDARY_BEGIN\n  CELLSTRING bay.bid 1\n" + block + "BOUNDARY_END\nTIME_LIST_1 1 0 " + hours +
                " 0.5\nWSE_OUT_TIMES_LIST 1\nVEL_OUT_TIMES_LIST 1\nEND_PARAMETERS\n");
  return dir.file(name + "/bay.qelcards");
}

}  // namespace

TEST(BoundaryThreadsProgram, TidalFluxAndNestedBaysAgreeOnOneAndFourThreads) {
  const qel::test::TeamOnEveryGrid team;
  TempDir dir;
  // The parent of the nested case: the tidal bay from 06:00 to 07:00.
  ASSERT_EQ(run_program(qel_program(), {write_bay(dir, "parent", tidal_block, "1", "")}, "", dir.file("parent"))
                .exit_status,
            0);
  const std::string nested = "  WSE_BEGIN\n    WSE_NEST\n  WSE_END\n  PARENT_BEGIN\n"
                             "    CONTROL_FILE ../parent/bay.qelcards\n    GRID_FILE ../parent/bay.tel\n  PARENT_END\n";
  const struct {
    const char* what;
    std::string block, extra;
  } cases[] = {
      {"tidal", tidal_block, ""},
      {"flux", "  FLUX_BEGIN\n    FLUX_VALUE 50 m^3/s\n  FLUX_END\n", ""},
      {"nested", nested, "GRID_ORIGIN_X 1000\n"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    std::vector<float> values[2];
    for (int n : {0, 1}) {
      const std::string name = std::string(c.what) + std::to_string(n);
      const std::string threads = "NUM_THREADS " + std::string(n == 0 ? "1" : "4") + "\n";
      const auto result =
          run_program(qel_program(), {write_bay(dir, name, c.block, "1", c.extra + threads)}, "", dir.file(name));
      ASSERT_EQ(result.exit_status, 0) << result.output;
      const std::string diag = read_file(dir.file(name + "/QEL_DIAG.txt"));
      EXPECT_NE(diag.find("Team Threshold (QEL_TEAM_MIN_CELLS)"), std::string::npos) << diag;
      EXPECT_EQ(diag.find("Cell Loops: 1\n"), std::string::npos) << diag;
      EXPECT_TRUE(qel::test::summary_reports_threads(diag, n == 0 ? 1 : 4));
      for (const char* path : {"/Simulation/Water_Elevation/Values", "/Simulation/Current_Velocity/Values"}) {
        const auto v = h5::values<float>(dir.file(name + "/bay_sol.h5"), path);
        values[n].insert(values[n].end(), v.begin(), v.end());
      }
    }
    ASSERT_EQ(values[0].size(), 3u * 3u * 320u);
    EXPECT_EQ(values[0], values[1]);
  }
}
