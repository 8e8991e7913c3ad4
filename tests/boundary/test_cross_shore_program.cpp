// Cross-shore strings in runs of the qel program: a bay on a telescoping grid
// (8 x 4 cells of 100 m, 2 m deep at the head, 0.25 m deeper a column) open
// to a level of 0 on the east, its south and north rows open as cross-shore
// strings, under an oblique wind. Water leaves through the strings where the
// string level lies below the cell's; every volume the step moves is booked
// as a face flux and the water balance closes as it does with walls. A hot
// start keeps the strings' velocities and continues the run bit for bit.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <filesystem>
#include <sstream>
#include <string>
#include <vector>

#include "bnd_file_fixture.h"
#include "flow/basin_program.h"
#include "support/grid_fixtures.h"
#include "support/run_helpers.h"
#include "support/run_program.h"
#include "output/h5_read.h"

using qel::test::qel_program;
using qel::test::read_file;
using qel::test::run_program;
using qel::test::TempDir;

namespace {

constexpr int ni = 8, nj = 4;

// String 1 the east column (the tide), 2 the south row and 3 the north row
// short of the east column.
std::string strings() {
  std::vector<int> mouth, south, north;
  for (int j = 1; j <= nj; ++j) mouth.push_back(ni * j);
  for (int i = 1; i < ni; ++i) south.push_back(i), north.push_back(i + ni * (nj - 1));
  return qel::test::bid_text({mouth, south, north});
}

// The bay in `dir`, with the strings open (`open`) or walls, a wind of
// 10 m/s from 300 degrees, and `cards`.
template <class Dir>
void write_bay(const Dir& dir, bool open, const std::string& cards) {
  dir.write("run.tel", qel::test::tel_grid_text(ni, nj));
  dir.write("run.bid", strings());
  dir.write("speed.xys", "XYS 1 2\n0 10\n100 10\n");
  dir.write("direction.xys", "XYS 2 2\n0 300\n100 300\n");
  dir.write("run.qelcards",
            "QEL_VERSION 1.0\nSTARTING_DATE_TIME 2011-07-21 00:00:00\nHYDRO_TIMESTEP 300 sec\n"
            "AVERAGE_LATITUDE 30.5\nMANNINGS_N_CONSTANT 0.025\nWATER_BALANCE ON\nRAMP_DURATION 0.5 hrs\n"
            "WIND_SPEED_CURVE speed.xys\nWIND_DIRECTION_CURVE direction.xys\n" +
                std::string(open ? "CROSS-SHORE_CELLSTRING run.bid 2\nCROSS-SHORE_CELLSTRING run.bid 3\n" : "") +
                cards +
                "BOUNDARY_BEGIN\n  CELLSTRING run.bid 1\n  WSE_BEGIN\n    WSE_CONSTANT 0.0\n  WSE_END\n"
                "BOUNDARY_END\nEND_PARAMETERS\n");
}

}  // namespace

// The water the tie of an outflow cell to the string level moves leaves
// through the boundary face: the cumulative balance closes to round-off,
// with the strings open as with walls.
TEST(CrossShoreProgram, WaterBalanceClosesWithOpenStrings) {
  for (const bool open : {false, true}) {
    TempDir dir;
    write_bay(dir, open, "DURATION_RUN 3 hrs\n");
    const auto result = run_program(qel_program(), {dir.file("run.qelcards")}, "", dir.dir());
    ASSERT_EQ(result.exit_status, 0) << result.output;
    const std::string diag = read_file(dir.file("QEL_DIAG.txt"));
    const auto balance = qel::test::last_balance(diag);
    ASSERT_EQ(balance.cumulative.size(), 5u) << diag;
    EXPECT_LT(std::fabs(balance.percent), 1e-4) << (open ? "open strings" : "walls");
  }
}

// A beach of 20 x 6 cells of 20 m, 4 m deep offshore (west, level 0) to
// 0.5 m above the datum at the shore, its south and north rows open as
// cross-shore strings from the second column, under an onshore oblique wind
// of 20 m/s at a step of 10 s: the shore dries, water leaves through the
// strings, and the cumulative balance closes to round-off (it missed 0.36 %
// when the ties' water was booked nowhere).
TEST(CrossShoreProgram, WaterBalanceClosesOnADryingBeach) {
  constexpr int bi = 20, bj = 6;
  std::ostringstream grid;
  grid << "Beach\n0.0 0.0 0.0 " << bi * bj << "\n";
  for (int j = 1; j <= bj; ++j)
    for (int i = 1; i <= bi; ++i) {
      const int id = i + bi * (j - 1);
      const int n = j < bj ? id + bi : 0, e = i < bi ? id + 1 : 0, so = j > 1 ? id - bi : 0, w = i > 1 ? id - 1 : 0;
      grid << id << ' ' << 20 * i - 10 << ' ' << 20 * j - 10 << " 20.0 20.0 " << n << " 0 " << e << " 0 " << so
           << " 0 " << w << " 0 " << 4.0 - 4.5 * (i - 1) / (bi - 1) << "\n";
    }
  std::vector<int> offshore, south, north;
  for (int j = 1; j <= bj; ++j) offshore.push_back(1 + bi * (j - 1));
  for (int i = 2; i <= bi; ++i) south.push_back(i), north.push_back(i + bi * (bj - 1));
  TempDir dir;
  dir.write("run.tel", grid.str());
  dir.write("run.bid", qel::test::bid_text({offshore, south, north}));
  dir.write("speed.xys", "XYS 1 2\n0 20\n100 20\n");
  dir.write("direction.xys", "XYS 2 2\n0 250\n100 250\n");
  dir.write("run.qelcards",
            "QEL_VERSION 1.0\nSTARTING_DATE_TIME 2011-07-21 00:00:00\nHYDRO_TIMESTEP 10 sec\nDURATION_RUN 0.5 hrs\n"
            "AVERAGE_LATITUDE 30.5\nMANNINGS_N_CONSTANT 0.025\nWATER_BALANCE ON\nRAMP_DURATION 0.1 hrs\n"
            "WIND_SPEED_CURVE speed.xys\nWIND_DIRECTION_CURVE direction.xys\n"
            "CROSS-SHORE_CELLSTRING run.bid 2\nCROSS-SHORE_CELLSTRING run.bid 3\n"
            "BOUNDARY_BEGIN\n  CELLSTRING run.bid 1\n  WSE_BEGIN\n    WSE_CONSTANT 0.0\n  WSE_END\n"
            "BOUNDARY_END\nEND_PARAMETERS\n");
  const auto result = run_program(qel_program(), {dir.file("run.qelcards")}, "", dir.dir());
  ASSERT_EQ(result.exit_status, 0) << result.output;
  EXPECT_EQ(result.output.find("Time Step Reduced"), std::string::npos);
  const auto balance = qel::test::last_balance(read_file(dir.file("QEL_DIAG.txt")));
  ASSERT_EQ(balance.cumulative.size(), 5u);
  EXPECT_LT(std::fabs(balance.percent), 1e-5);
}

// Written at 1 h and continued in a fresh directory, the run ends with the
// levels and currents of the whole run, on one thread and on four: the
// velocities through the strings, which start the next step's sweeps, are in
// the hot start.
TEST(CrossShoreProgram, HotStartContinuesBitForBit) {
  namespace h5 = qel::test::h5;
  const qel::test::TeamOnEveryGrid team;
  for (const char* threads : {"1", "4"}) {
    SCOPED_TRACE(threads);
    const std::string common = std::string("NUM_THREADS ") + threads +
                               "\nDURATION_RUN 2 hrs\nTIME_LIST_1 1 0 2 1\nWSE_OUT_TIMES_LIST 1\nVEL_OUT_TIMES_LIST 1\n";
    TempDir root;
    const qel::test::RunDir whole(root, "whole"), second(root, "second");
    write_bay(whole, true, common + "HOT_START_TIME 1\n");
    const auto first = run_program(qel_program(), {whole.file("run.qelcards")}, "", whole.dir());
    ASSERT_EQ(first.exit_status, 0) << first.output;
    std::filesystem::copy_file(whole.file("Hot_Start.h5"), second.file("restart.h5"));
    write_bay(second, true, common + "INITIAL_CONDITION_FILE restart.h5\n");
    const auto continued = run_program(qel_program(), {second.file("run.qelcards")}, "", second.dir());
    ASSERT_EQ(continued.exit_status, 0) << continued.output;
    for (const char* name : {"Water_Elevation", "Current_Velocity"}) {
      const std::string path = std::string("/Simulation/") + name + "/Values";
      const auto a = h5::values<float>(whole.file("run_sol.h5"), path);
      const auto b = h5::values<float>(second.file("run_sol.h5"), path);
      ASSERT_FALSE(a.empty()) << name;
      ASSERT_FALSE(b.empty()) << name;
      // The last output: a value per cell, a pair for the currents.
      const size_t n = static_cast<size_t>(ni * nj) * (std::string(name) == "Current_Velocity" ? 2 : 1);
      ASSERT_GE(a.size(), n);
      ASSERT_GE(b.size(), n);
      EXPECT_TRUE(std::equal(a.end() - static_cast<std::ptrdiff_t>(n), a.end(), b.end() - static_cast<std::ptrdiff_t>(n)))
          << name;
    }
  }
}
