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
#include "wave/wave_fixture.h"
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

namespace {

// Rows enough for the column solves of 35 bins to share out their sweeps.
const int gsr_parallel_rows = qel::wave::gsr_parallel_unknowns / 35 + qel::wave::gsr_block_rows;

// Every file a run wrote in its directory (not the inputs of the case), the
// diagnostic file without its clock lines.
std::map<std::string, std::string> written_files(const TempDir& dir) {
  std::map<std::string, std::string> files;
  for (const auto& entry : std::filesystem::directory_iterator(dir.path())) {
    const std::string name = entry.path().filename().string();
    if (name == "case.sim" || name == "options.std" || name == "depth.dat" || name == "spectra.eng" ||
        name == "wind.dat" || entry.path().extension() == ".h5")
      continue;
    const std::string text = read_file(entry.path().string());
    files[name] = name == "QEL_DIAG.txt" ? qel::test::without_clock_lines(text) : text;
  }
  // The fields of an XMDF output as their bits: its text prints a few digits,
  // and a fault of a parallel loop shows first in the last bits.
  for (const char* field : {"Height", "Period", "Direction", "Wave"}) {
    const auto d = qel::test::read_wave_dataset(dir.file("spectra_out.h5"), field);
    if (!d.found) continue;
    std::string& bits = files[std::string("XMDF ") + field];
    for (const auto& step : d.steps)
      bits.append(reinterpret_cast<const char*>(step.data()), step.size() * sizeof(float));
  }
  return files;
}

}  // namespace

// The thread count changes no file: with the frequencies in parallel, and
// with the frequencies in order (nonlinear transfer, a wind field), where the
// column solves share out their sweeps on a column long enough for it; the
// fields written as text and, to the last bit, as XMDF.
TEST(WaveBeachRuns, OneTwoAndFourThreadsWriteTheSameFiles) {
  const qel::test::TeamOnEveryGrid team;  // the loops of a small grid on the threads too
  struct Case {
    std::string what;
    int nonln;
    bool wind_field;
  };
  const std::vector<Case> cases = {{"frequencies in parallel", 0, false}, {"nonlinear transfer", 1, false},
                                    {"wind field", 0, true}};
  for (const auto& c : cases)
    for (int xmdf : {0, 1}) {
      SCOPED_TRACE(xmdf == 1 ? "XMDF fields" : "text fields");
      std::vector<std::map<std::string, std::string>> runs;
      for (int threads : {1, 2, 4}) {
        TempDir dir(c.what.substr(0, c.what.find(' ')) + std::to_string(xmdf) + std::to_string(threads));
        qel::test::BeachCase b = wind_sea_beach(gsr_parallel_rows);
        b.ni = 5;
        b.nfreq = 10;
        b.wind_speed = c.nonln == 1 ? 12.0f : 0.0f;
        b.options = "0 0 0 0 0 0 0 0 0 0 1.0 0.0 0.5 0.3 0 " + std::to_string(c.nonln) + " 0 0 0 0 0 " +
                    std::to_string(xmdf) + " " + std::to_string(threads) + " 0 0\n";
        qel::test::write_beach_case(dir.dir(), b);
        if (c.wind_field) {
          std::string wind = std::to_string(b.ni) + " " + std::to_string(b.nj) + "\n1\n";
          for (int j = 0; j < b.nj; ++j) {
            for (int i = 0; i < b.ni; ++i) wind += " 11.8 2.1";
            wind += "\n";
          }
          dir.write("wind.dat", wind);
        }
        const auto result = run_program(qel_program(), {"case.sim"}, "", dir.dir());
        ASSERT_EQ(result.exit_status, 0) << c.what << "\n" << result.output;
        if (c.wind_field) {
          EXPECT_NE(result.output.find("wind FILE FOUND"), std::string::npos) << result.output;
        }
        auto files = written_files(dir);
        // The console echoes the thread count; its heights must agree.
        std::string heights;
        for (double h : column_heights(result.output)) heights += std::to_string(h) + "\n";
        files["console heights"] = heights;
        runs.push_back(files);
      }
      EXPECT_GE(runs[0].size(), 3u) << c.what;  // the diagnostic file, the wave field and the heights
      if (xmdf == 1) {
        EXPECT_EQ(runs[0].count("XMDF Height"), 1u) << c.what;
      }
      for (std::size_t r = 1; r < runs.size(); ++r) {
        ASSERT_EQ(runs[r].size(), runs[0].size()) << c.what;
        for (const auto& [name, text] : runs[0]) EXPECT_TRUE(runs[r][name] == text) << c.what << ": " << name;
      }
    }
}
