// Whole wave conditions on plane beaches, run through the program: results
// that must not depend on how the beach is cut into rows or on the number of
// threads.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <filesystem>
#include <map>
#include <string>
#include <vector>

#include "support/run_helpers.h"
#include "support/run_program.h"
#include "support/wave_cases.h"
#include "wave/march/column_solvers.h"

using qel::test::qel_program;
using qel::test::read_file;
using qel::test::run_program;
using qel::test::TempDir;

namespace {

// The "Average wave height" of every column, in the order the march writes them.
std::vector<double> column_heights(const std::string& output) {
  std::vector<double> h;
  const std::string label = "Average wave height = ";
  for (auto at = output.find(label); at != std::string::npos; at = output.find(label, at + 1))
    h.push_back(std::stod(output.substr(at + label.size())));
  return h;
}

// A wind sea on a plane beach of 60 columns of 10 m, 12 m to 4 m deep: a
// JONSWAP record (Hs 2 m, Tp 8 s) spread cos^20 about the beach normal, a
// 12 m/s wind along the march and the nonlinear transfer on.
qel::test::BeachCase wind_sea_beach(int rows) {
  qel::test::BeachCase b;
  b.ni = 60;
  b.nj = rows;
  b.depth_offshore = 12.0f;
  b.depth_shore = 4.0f;
  b.hs = 2.0f;
  b.tp = 8.0f;
  b.spreading = 20.0f;
  b.nfreq = 25;
  b.fmin = 0.04f;
  b.fmax = 0.5f;
  b.wind_speed = 12.0f;
  b.options = "0 0 0 0 0 0 0 0 0 0 1.0 0.0 0.5 0.3 0 1\n";  // half plane, nonln = 1
  return b;
}

}  // namespace

// The wind input of a row must not grow with its place in the column: a beach
// uniform alongshore gives the same heights on 8 rows as on 40, and no solve
// of the column fails.
TEST(WaveBeachRuns, WindSeaWithNonlinearTransferDoesNotDependOnTheRowCount) {
  std::vector<std::vector<double>> heights;
  for (int rows : {8, 40}) {
    TempDir dir(std::to_string(rows));
    qel::test::write_beach_case(dir.dir(), wind_sea_beach(rows));
    const auto result = run_program(qel_program(), {"case.sim"}, "", dir.dir());
    ASSERT_EQ(result.exit_status, 0) << result.output;
    EXPECT_EQ(result.output.find("GSR TYPE 2"), std::string::npos) << rows << " rows";
    heights.push_back(column_heights(result.output));
    ASSERT_EQ(heights.back().size(), 60u) << result.output;
  }
  for (std::size_t c = 0; c < heights[0].size(); ++c)
    EXPECT_NEAR(heights[1][c], heights[0][c], 0.001 * heights[0][c]) << "column " << c + 1;
  // The wind grows the sea a little over 600 m; it does not double it.
  EXPECT_GT(heights[0][29], 1.9);
  EXPECT_LT(heights[0][29], 2.3);
}
