// Salinity on a mesh of triangles under a tide and a turning wind, through
// the qel program: what the water holds stays within what it held and what
// the boundary brings, and salt is neither made nor lost.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdio>
#include <string>
#include <vector>

#include "flow/basin_program.h"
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
// term may carry a salinity a little past them; the README says so.) Salt is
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
      float low = 1e9f, high = -1e9f;
      for (const auto& step : run.written)
        for (const float s : step)
          if (written_wet(s)) {
            low = std::min(low, s);
            high = std::max(high, s);
          }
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
          if (written_wet(s)) ASSERT_NEAR(s, 20.0f, 2e-6f);
    }
}
