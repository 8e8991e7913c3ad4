// Salinity on a mesh of triangles under a tide and a turning wind, through
// the qel program: what the water holds stays within what it held and what
// the boundary brings, and salt is neither made nor lost.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdio>
#include <sstream>
#include <string>
#include <vector>

#include "boundary/bnd_file_fixture.h"
#include "flow/basin_program.h"
#include "support/jittered_mesh.h"
#include "support/mesh_fixtures.h"
#include "support/tidal_mesh_case.h"

using namespace qel::test;

namespace {

// A strip of 20 x 4 squares of 100 m cut into triangles, its nodes 3 m deep
// at the west side and `east` m deep at the east (below 0 the east end dries
// at low water), at 20 ppt; the west string holds an M2 tide of 0.8 m and
// brings water of `inflow` ppt. The wind rises from 5 to 12 m/s from 250
// degrees in the first half hour, turning to 200 degrees, then eases to 10
// m/s turning to 180 degrees; dt 120 s, 6 h. Every output of the salinity
// (its nodes, every quarter hour) and the salinity lines of the steps.
struct TriangleRun {
  std::vector<std::vector<float>> written;
  std::vector<std::string> lines;
};

TriangleRun run_strip(double east, float inflow, const std::string& cards) {
  TempDir dir;
  dir.write("speed.xys", "XYS 1 3\n0 5\n0.5 12\n100 10\n");
  dir.write("direction.xys", "XYS 2 3\n0 250\n0.5 200\n100 180\n");
  write_tidal_mesh_case(dir, mesh_triangle_text(20, 4, 100.0, [=](double x) { return 3.0 + (east - 3.0) * x / 2000.0; }),
                        triangle_mesh_west(20, 4), inflow,
                        "HYDRO_TIMESTEP 120 sec\nDURATION_RUN 6\nCALC_SALINITY ON\nSALINITY_IC 20\n"
                        "WIND_SPEED_CURVE speed.xys\nWIND_DIRECTION_CURVE direction.xys\n"
                        "TIME_LIST_1 1 0 6 0.25\nWSE_OUT_TIMES_LIST 1\nSALT_OUT_TIMES_LIST 1\n" + cards);
  const auto result = run_program(qel_program(), {dir.file("run.qelcards")}, "", dir.dir());
  EXPECT_EQ(result.exit_status, 0) << result.output.substr(result.output.size() > 2000 ? result.output.size() - 2000 : 0);
  TriangleRun run;
  if (result.exit_status != 0) return run;
  run.written = dataset_steps(dir, "Salinity");
  for (const std::string& line : lines_of(result.output))
    if (line.rfind("   salavg=", 0) == 0) run.lines.push_back(line);
  return run;
}

}  // namespace

// The skewness correction moves each face value of a triangle along the
// face by the salinity gradient; unlimited, it reached past the values
// around the cell, and the salinity left its inputs under the wind:
// 19.97..30.20 ppt written (19.87..30.31 in the cells), 19.98..30.18
// without the drying, 19.97..30.29 with the Coriolis force and Falconer's
// viscosity. The gradient is now limited on mesh cells: under two levels
// every written value stays within 20..30 ppt. (Under three levels the time
// term may carry a salinity a little past them; docs/numerical-behaviour.md says so.) Salt is
// kept: water brought in at 20 ppt leaves every value 20.
TEST(SalTriangleProgram, TwoLevelSalinityStaysWithinItsInputsUnderWind) {
  struct Case {
    const char* name;
    double east;
    std::string cards;
  };
  const Case cases[] = {{"east end drying", -0.5, ""},
                        {"east end 1 m deep", 1.0, ""},
                        {"Coriolis and Falconer's viscosity", -0.5, "AVERAGE_LATITUDE 40\nTURBULENCE_MODEL FALCONER\n"}};
  for (const Case& c : cases)
    for (const char* scheme : {"TWO-LEVEL", "THREE-LEVEL"}) {
      SCOPED_TRACE(std::string(c.name) + ", " + scheme);
      const std::string cards = c.cards + "TEMPORAL_SCHEME " + scheme + "\n";
      const TriangleRun run = run_strip(c.east, 30.0f, cards);
      ASSERT_GE(run.written.size(), 25u);
      ASSERT_GE(run.lines.size(), 180u);
      const auto [low, high] = written_wet_range(run.written);
      EXPECT_GT(high, 25.0f) << "the inflow reached the strip";
      if (std::string(scheme) == "TWO-LEVEL") {
        EXPECT_GE(low, 20.0f - 1e-4f);
        EXPECT_LE(high, 30.0f + 1e-4f);
        // The cells' own extremes, as the steps print them (three decimals).
        float cell_low = 1e9f, cell_high = -1e9f;
        for (const std::string& line : run.lines) {
          int at_max = 0, at_min = 0;
          float mean = 0.0f, largest = 0.0f, smallest = 0.0f;
          ASSERT_EQ(std::sscanf(line.c_str(), "   salavg=%f, salmax(%d)=%f, salmin(%d)=%f", &mean, &at_max, &largest,
                                &at_min, &smallest),
                    5)
              << line;
          cell_low = std::min(cell_low, smallest);
          cell_high = std::max(cell_high, largest);
        }
        EXPECT_GE(cell_low, 20.0f);
        EXPECT_LE(cell_high, 30.0f);
      }
      const TriangleRun uniform = run_strip(c.east, 20.0f, cards);
      ASSERT_GE(uniform.written.size(), 25u);
      for (const auto& step : uniform.written)
        for (const float s : step)
          if (written_wet(s)) {
            ASSERT_NEAR(s, 20.0f, 2e-6f);
          }
    }
}

namespace {

// An estuary of 12 x 4 km on a jittered mesh: 50 x 20 columns whose width
// falls linearly from 4:1 in the west to 1:1 in the east, every inner node
// moved by up to a quarter of the local spacing (a fixed pseudo-random
// pattern of `seed`); squares in the west 40 %, squares cut in two
// triangles to the east (a fifth of them along the other diagonal); the
// bed 10 m deep in the west rising to 1 m in the east. The west elements
// hold an M2 tide of 0.5 m bringing 30 ppt, the north-edge elements of the
// columns centred between 8.4 and 9.36 km a river of 100 m^3/s at 0 ppt;
// 30 ppt at the start, a wind of 10 m/s from 225 degrees; 1 h. The
// salinity written at every output (its nodes) and the steps' lines.
TriangleRun run_jittered_estuary(unsigned seed, const std::string& cards) {
  const int nx = 50, ny = 20;
  const double length = 12000.0, width = 4000.0;
  const JitteredMesh mesh = jittered_mesh(nx, ny, length, width, 0.4, 0.2, seed,
                                          [=](double x) { return 10.0 - 9.0 * x / length; }, true);
  const std::vector<int>& west = mesh.west;
  std::vector<int> river;
  for (int i = 0; i < nx; ++i) {
    const double middle = 0.5 * (mesh.lines[i] + mesh.lines[i + 1]);
    if (middle >= 8400.0 && middle <= 9360.0) river.push_back(mesh.north[i]);
  }
  TempDir dir;
  dir.write("mesh.2dm", mesh.text);
  dir.write("speed.xys", "XYS 1 2\n0 10\n100 10\n");
  dir.write("direction.xys", "XYS 2 2\n0 225\n100 225\n");
  write_xmdf_groups(dir.file("strings.h5"),
                    {{"West", west, {}, {{"Sal_Times", {0.0f, 100.0f}}, {"Salinity", {30.0f, 30.0f}}}},
                     {"River", river, {}, {{"Sal_Times", {0.0f, 100.0f}}, {"Salinity", {0.0f, 0.0f}}}}});
  dir.write("run.qelcards",
            "QEL_VERSION 1.0\nGRID_FILE mesh.2dm\nSTARTING_DATE_TIME 2011-07-21 00:00:00\nDURATION_RAMP 0.5 hrs\n"
            "MANNINGS_N_CONSTANT 0.025\nWIND_SPEED_CURVE speed.xys\nWIND_DIRECTION_CURVE direction.xys\n"
            "CALC_SALINITY ON\nSALINITY_IC_CONSTANT 30\nDURATION_RUN 1\nTIME_LIST_1 1 0 1 0.25\n"
            "WSE_OUT_TIMES_LIST 1\nSALT_OUT_TIMES_LIST 1\n" + cards +
                "BOUNDARY_BEGIN\n  CELLSTRING strings.h5 West\n  WSE_BEGIN\n    WSE_CONSTITUENTS TIDAL\n  WSE_END\n"
                "  TIDAL_CONSTITUENTS_BEGIN\n    CONSTITUENT M2 0.5 0.0\n  TIDAL_CONSTITUENTS_END\nBOUNDARY_END\n"
                "BOUNDARY_BEGIN\n  CELLSTRING strings.h5 River\n  FLUX_BEGIN\n    FLUX_VALUE 100.0\n  FLUX_END\n"
                "BOUNDARY_END\nEND_PARAMETERS\n");
  const auto result = run_program(qel_program(), {dir.file("run.qelcards")}, "", dir.dir());
  EXPECT_EQ(result.exit_status, 0) << result.output.substr(result.output.size() > 2000 ? result.output.size() - 2000 : 0);
  TriangleRun run;
  if (result.exit_status != 0) return run;
  run.written = dataset_steps(dir, "Salinity");
  for (const std::string& line : lines_of(result.output))
    if (line.rfind("   salavg=", 0) == 0) run.lines.push_back(line);
  return run;
}

}  // namespace

// Beside a river let in along the north edge of a jittered mesh, the
// skewness correction took each face value at a point along the face with
// a gradient limited only at the face's middle: on a jittered cell the two
// reach different values, and the inflow's neighbours overshot 30 ppt by
// 0.01 to 0.15 ppt (30.15 printed, two levels). The gradient is now
// limited at those points too: under two levels every written and printed
// value stays within 0..30 ppt; under three levels within 0.05 ppt here
// (how far the three-level time term carries a fast front past its input:
// ThreeLevelSalinityPassesTheBoundaryAsDocumented and
// docs/numerical-behaviour.md).
TEST(SalTriangleProgram, TwoLevelSalinityBesideARiverOnAJitteredMeshStaysWithinItsInputs) {
  for (const unsigned seed : {2u, 4u})
    for (const char* scheme : {"TWO-LEVEL", "THREE-LEVEL"}) {
      SCOPED_TRACE("seed " + std::to_string(seed) + ", " + scheme);
      const TriangleRun run =
          run_jittered_estuary(seed, "HYDRO_TIMESTEP 300\nTEMPORAL_SCHEME " + std::string(scheme) + "\n");
      ASSERT_EQ(run.written.size(), 5u);
      ASSERT_EQ(run.lines.size(), 12u);
      const bool two_level = std::string(scheme) == "TWO-LEVEL";
      const float over = two_level ? 1e-4f : 0.05f;
      const auto [low, high] = written_wet_range(run.written);
      EXPECT_LT(low, 29.0f) << "the river reached the estuary";
      EXPECT_GE(low, -1e-4f);
      EXPECT_LE(high, 30.0f + over);
      for (const std::string& line : run.lines) {
        int at_max = 0, at_min = 0;
        float mean = 0.0f, largest = 0.0f, smallest = 0.0f;
        ASSERT_EQ(std::sscanf(line.c_str(), "   salavg=%f, salmax(%d)=%f, salmin(%d)=%f", &mean, &at_max, &largest,
                              &at_min, &smallest),
                  5)
            << line;
        EXPECT_GE(smallest, 0.0f) << line;
        EXPECT_LE(largest, 30.0f + (two_level ? 0.0f : over)) << line;
      }
    }
}

// The three-level time term weighs the level before last negatively, so a
// cell a front crosses in a few steps passes the salinity its inflow brings
// (docs/numerical-behaviour.md gives the figures). Triangles of 5000 m^2 (40 x 10 cells of
// 100 m cut in two), 5 to 2 m deep over 4 km, at latitude 30, fresh at the
// start; the west string's M2 tide of 0.8 m brings 30 ppt after a ramp of
// 0.5 h; the first flood's front, 1.5 h. Two levels stay within 30 ppt at
// 300 s; three levels stay within at 60 s (no cell takes in more than about
// half its water in a step) and pass it by 0.85 ppt in the cells, 0.42 at the
// written nodes, at 300 s, where the boundary triangles take in about twice
// their water in a step. A bounded three-level step would fail the last row:
// docs/numerical-behaviour.md says what three levels do, and changes with it.
TEST(SalTriangleProgram, ThreeLevelSalinityPassesTheBoundaryAsDocumented) {
  struct Case {
    const char* scheme;
    int dt;
    float cells_above, cells_at_most, written_at_most;
  };
  for (const Case c : {Case{"TWO-LEVEL", 300, -1.0f, 30.0f, 30.0001f}, Case{"THREE-LEVEL", 60, -1.0f, 30.0f, 30.0001f},
                       Case{"THREE-LEVEL", 300, 30.5f, 31.0f, 30.6f}}) {
    SCOPED_TRACE(std::string(c.scheme) + " at " + std::to_string(c.dt) + " s");
    TempDir dir;
    write_tidal_mesh_case(dir, mesh_triangle_text(40, 10, 100.0, [](double x) { return 5.0 - 3.0 * x / 4000.0; }),
                          triangle_mesh_west(40, 10), 30.0f,
                          "AVERAGE_LATITUDE 30\nHYDRO_TIMESTEP " + std::to_string(c.dt) +
                              " sec\nDURATION_RUN 1.5\nTEMPORAL_SCHEME " + c.scheme +
                              "\nCALC_SALINITY ON\nSALINITY_IC 0\nTIME_LIST_1 1 0 1.5 0.5\nSALT_OUT_TIMES_LIST 1\n");
    const auto result = run_program(qel_program(), {dir.file("run.qelcards")}, "", dir.dir());
    ASSERT_EQ(result.exit_status, 0) << result.output.substr(result.output.size() > 2000 ? result.output.size() - 2000 : 0);
    float cells = -1e9f;
    int lines = 0;
    for (const std::string& line : lines_of(result.output)) {
      if (line.rfind("   salavg=", 0) != 0) continue;
      int at_max = 0, at_min = 0;
      float mean = 0.0f, largest = 0.0f, smallest = 0.0f;
      ASSERT_EQ(std::sscanf(line.c_str(), "   salavg=%f, salmax(%d)=%f, salmin(%d)=%f", &mean, &at_max, &largest,
                            &at_min, &smallest),
                5)
          << line;
      ++lines;
      cells = std::max(cells, largest);
      EXPECT_GE(smallest, 0.0f) << line;
    }
    EXPECT_EQ(lines, 5400 / c.dt);
    float written = -1e9f;
    for (const auto& step : dataset_steps(dir, "Salinity"))
      for (const float s : step)
        if (written_wet(s)) written = std::max(written, s);
    EXPECT_GT(cells, 29.0f) << "the front came in";
    EXPECT_GT(cells, c.cells_above);
    EXPECT_LE(cells, c.cells_at_most);
    EXPECT_LE(written, c.written_at_most);
  }
}
