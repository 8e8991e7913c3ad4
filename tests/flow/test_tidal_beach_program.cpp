// Runs of the qel program on a tidal beach of a 2dm mesh: a sea level
// string on its west side, the beach rising through the tide's reach, with
// and without rain, quads and triangles, at the datum and far below it. What
// the water balance says of the water the run kept.
#include <gtest/gtest.h>

#include <cmath>
#include <sstream>
#include <string>
#include <vector>

#include "flow/basin_program.h"
#include "support/mesh_fixtures.h"

using namespace qel::test;

namespace {

// 20 x 3 elements of 25 m (each square split along its south-west/north-east
// diagonal for triangles), the bed from 1 m deep at the west side to 1.4 m
// above the datum at the east, everything `datum` m from 0 (the mesh's
// depths positive down); the node string along the west side.
std::string tidal_beach_mesh(bool triangles, double datum) {
  constexpr int nx = 20, ny = 3;
  constexpr double size = 25.0;
  const auto depth = [=](double x) { return 1.0 - 0.12 * (x / size) - datum; };
  std::ostringstream s;
  s << (triangles ? mesh_triangle_text(nx, ny, size, depth) : mesh_quad_text(nx, ny, size, depth)) << "NS";
  auto node = [](int i, int j) { return 1 + i + j * (nx + 1); };
  for (int j = 0; j < ny; ++j) s << ' ' << node(0, j);
  s << " -" << node(0, ny) << "\n";
  return s.str();
}

// The cards of the beach: an M2 tide of 0.8 m on the string, dt 60 s, the
// balance on; `extra` adds to them.
std::string tidal_beach_cards(const std::string& scheme, double datum, bool rain, const std::string& extra) {
  std::ostringstream s;
  s << "QEL_VERSION 1.0\nGRID_FILE mesh.2dm\nSTARTING_DATE_TIME 2011-07-21 00:00:00\nHYDRO_TIMESTEP 60 sec\n"
       "DURATION_RAMP 0.5 hrs\nMANNINGS_N_CONSTANT 0.025\nTEMPORAL_SCHEME "
    << scheme << "\nWATER_BALANCE ON\n"
    << (rain ? "RAIN_VALUE 0.01\n" : "") << extra
    << "BOUNDARY_BEGIN\n  NODESTRING mesh.2dm 1\n  WSE_BEGIN\n    WSE_CONSTITUENTS TIDAL\n    WSE_OFFSET "
    << datum
    << "\n  WSE_END\n  TIDAL_CONSTITUENTS_BEGIN\n    CONSTITUENT M2 0.8 0.0\n  TIDAL_CONSTITUENTS_END\nBOUNDARY_END\n"
       "END_PARAMETERS\n";
  return s.str();
}

template <class Dir>
ProgramResult run_tidal_beach(const Dir& dir, bool triangles, const std::string& scheme, double datum, bool rain,
                              const std::string& extra) {
  dir.write("mesh.2dm", tidal_beach_mesh(triangles, datum));
  dir.write("run.qelcards", tidal_beach_cards(scheme, datum, rain, extra));
  return run_program(qel_program(), {dir.file("run.qelcards")}, "", dir.dir());
}

}  // namespace

// Twelve hours of the tide on the beach keep the water to the round-off of
// the balance's own sums. The water crossing the sea string kept the flux
// its prediction gave it while the correction of the outer iteration moved
// the boundary cell's level; at a step accepted at the iteration cap the
// correction is far from 0, and that water was lost: 1.9e-3 % on quads
// with rain, up to 1.6e-2 % on triangles (whose faces at the string also
// booked in the cell's source a skewness part that no face passed on).
TEST(TidalBeachProgram, TideAndRainOnAMeshBeachKeepTheirWater) {
  for (const bool triangles : {false, true})
    for (const char* scheme : {"TWO-LEVEL", "THREE-LEVEL"})
      for (const double datum : {0.0, -100.0})
        for (const bool rain : {false, true}) {
          SCOPED_TRACE(std::string(triangles ? "triangles " : "quads ") + scheme + " at " + std::to_string(datum) +
                       (rain ? " with rain" : ""));
          TempDir dir;
          const auto result = run_tidal_beach(dir, triangles, scheme, datum, rain, "DURATION_RUN 12 hrs\n");
          ASSERT_EQ(result.exit_status, 0) << result.output.substr(result.output.size() > 2000 ? result.output.size() - 2000 : 0);
          const BalanceReport balance = last_balance(read_file(dir.file("QEL_DIAG.txt")));
          ASSERT_FALSE(std::isnan(balance.percent));
          EXPECT_LT(std::fabs(balance.percent), 1e-4);
        }
}

// The first hour of the rainy beach on triangles, its loops run on the team,
// give the same datasets on one thread and on four.
TEST(TidalBeachProgram, RainyMeshBeachIsTheSameOnOneAndFourThreads) {
  TeamOnEveryGrid team;
  std::vector<std::vector<float>> values[2];
  for (const int threads : {1, 4}) {
    TempDir dir(std::to_string(threads));
    const auto result = run_tidal_beach(dir, true, "TWO-LEVEL", 0.0, true,
                                        "DURATION_RUN 1 hrs\nTIME_LIST_1 1 0 1 0.25\nWSE_OUT_TIMES_LIST 1\n"
                                        "VEL_OUT_TIMES_LIST 1\nNUM_THREADS " +
                                            std::to_string(threads) + "\n");
    ASSERT_EQ(result.exit_status, 0) << result.output.substr(result.output.size() > 2000 ? result.output.size() - 2000 : 0);
    EXPECT_NE(read_file(dir.file("QEL_DIAG.txt")).find("QEL_TEAM_MIN_CELLS"), std::string::npos);
    values[threads == 1 ? 0 : 1] = solution_values(dir);
  }
  expect_same_values(values[0], values[1]);
}
