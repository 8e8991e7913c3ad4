// Whole wave conditions on plane beaches, run through the program: results
// that must not depend on how the beach is cut into rows or on the number of
// threads.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <ostream>
#include <filesystem>
#include <functional>
#include <map>
#include <sstream>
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

namespace {

// A swell on a flat bed of 200 columns by 11 rows of 50 m under a wind along
// it: one JONSWAP record (gamma 3.3, spread cos^s about x, 25 frequencies from
// 0.04 to 0.5 Hz, 35 bins), wind along x; no diffraction, the wave model's
// own breaking, no nonlinear transfer, the XMDF output on `threads` threads.
qel::test::BeachCase swell_under_wind(float wind, float depth, float hs, float tp, float spreading, int threads) {
  qel::test::BeachCase b;
  b.ni = 200;
  b.nj = 11;
  b.dx = 50.0f;
  b.depth_offshore = b.depth_shore = depth;
  b.hs = hs;
  b.tp = tp;
  b.spreading = spreading;
  b.nfreq = 25;
  b.fmax = 0.5f;
  b.wind_speed = wind;
  b.options = "0 0 0 0 0 0 0 0 0 0 0.0 0.0 0.5 0.3 0 0 0 0 0 0 0 1 " + std::to_string(threads) + " 0 0\n";
  return b;
}

// The heights and the periods written along the middle row, and the largest
// team the wave model reports on the console under the team setting (0: no
// report).
struct MiddleRow {
  std::vector<float> height, period;
  int team = 0;
};

MiddleRow run_middle_row(const qel::test::BeachCase& b, const std::string& name,
                         const std::function<void(const TempDir&)>& edit = {}) {
  TempDir dir(name);
  qel::test::write_beach_case(dir.dir(), b);
  if (edit) edit(dir);
  const auto result = run_program(qel_program(), {"case.sim"}, "", dir.dir());
  EXPECT_EQ(result.exit_status, 0) << name << "\n" << result.output;
  MiddleRow row;
  const std::string label = "Largest Team of the Wave Model:";
  const auto at = result.output.find(label);
  if (at != std::string::npos) row.team = std::atoi(result.output.c_str() + at + label.size());
  const auto h = qel::test::read_wave_dataset(dir.file("spectra_out.h5"), "Height");
  const auto t = qel::test::read_wave_dataset(dir.file("spectra_out.h5"), "Period");
  if (h.steps.size() != 1 || t.steps.size() != 1) return row;
  const std::size_t first = static_cast<std::size_t>(b.nj / 2) * static_cast<std::size_t>(b.ni);
  for (std::size_t i = first; i < first + static_cast<std::size_t>(b.ni); ++i) {
    row.height.push_back(h.steps[0][i]);
    row.period.push_back(t.steps[0][i]);
  }
  return row;
}

}  // namespace

// A swell under a local wind along it keeps its energy while the wind sea
// grows on it. The row values of a column (the wave length and frequency of
// the breaking, the period of the sources) took the previous column's peak
// period, the period of its largest frequency bin: once the young wind sea's
// top bin outgrew the swell's peak, the row was held to the breaking limit of
// a 1.7 s sea (0.67 m in deep water) and lost 95 % of its energy, swell
// included, in 100 m of 20 m deep water, then grew back and fell again in a
// saw-tooth. Along the middle row the height now grows at every column, and
// ends near the swell's energy and that of the same wind grown from a calm
// start added; the written period stays the peak period; 1 and 4 threads
// write the same heights, on the team: the frequencies of a column share out
// among the four, as the wave model's console says (without the team setting
// the small column's frequencies may all run on one thread).
TEST(WaveBeachRuns, SwellUnderALocalWindGrowsAtEveryColumn) {
  const qel::test::TeamOnEveryGrid team;
  struct Case {
    std::string what;
    float wind, depth, hs, tp, spreading;
    float swell_period;  // the period of the record's largest prepared bin, as written
  };
  const std::vector<Case> cases = {
      {"6 m/s over 20 m", 6.0f, 20.0f, 0.5f, 8.0f, 20.0f, 7.856f},
      {"8 m/s over 20 m", 8.0f, 20.0f, 0.5f, 8.0f, 20.0f, 7.856f},
      {"10 m/s over 20 m", 10.0f, 20.0f, 0.5f, 8.0f, 20.0f, 7.856f},
      {"12 m/s over 20 m", 12.0f, 20.0f, 0.5f, 8.0f, 20.0f, 7.856f},
      {"10 m/s over 50 m", 10.0f, 50.0f, 0.5f, 8.0f, 20.0f, 7.856f},
      // Its frequencies kept (it stands near its limit): the largest bin is
      // 0.266 Hz (merged in threes it was 0.239 Hz, 4.178 s).
      {"Hs 0.3 m, Tp 4 s at 10 m/s", 10.0f, 20.0f, 0.3f, 4.0f, 4.0f, 3.761f},
  };
  std::map<std::string, float> calm_end;  // the wind sea grown from a calm start, by wind and depth
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    const MiddleRow row = run_middle_row(swell_under_wind(c.wind, c.depth, c.hs, c.tp, c.spreading, 1), "swell1");
    ASSERT_EQ(row.height.size(), 200u);
    int falls = 0, flat = 0;  // columns more than 2 % below the one before, columns not above it
    std::size_t first = 0;
    for (std::size_t i = 1; i < row.height.size(); ++i) {
      if (row.height[i] < 0.98f * row.height[i - 1]) ++falls;
      if (!(row.height[i] > row.height[i - 1])) {
        ++flat;
        if (first == 0) first = i + 1;
      }
    }
    EXPECT_EQ(falls, 0) << "the first at column " << first;
    EXPECT_EQ(flat, 0) << "the first at column " << first;
    EXPECT_NEAR(row.period[1], c.swell_period, 0.001f);

    const std::string key = std::to_string(c.wind) + " " + std::to_string(c.depth);
    if (calm_end.count(key) == 0) {
      const MiddleRow calm = run_middle_row(swell_under_wind(c.wind, c.depth, 0.0f, c.tp, c.spreading, 1), "calm");
      ASSERT_EQ(calm.height.size(), 200u);
      calm_end[key] = calm.height.back();
    }
    const float h0 = row.height.front(), hw = calm_end[key], h = row.height.back();
    const float ratio = h * h / (h0 * h0 + hw * hw);
    EXPECT_GT(ratio, 0.95f) << h << " m against " << h0 << " m of swell and " << hw << " m of wind sea";
    EXPECT_LT(ratio, 1.8f) << h << " m against " << h0 << " m of swell and " << hw << " m of wind sea";

    const MiddleRow four = run_middle_row(swell_under_wind(c.wind, c.depth, c.hs, c.tp, c.spreading, 4), "swell4");
    EXPECT_EQ(four.team, 4) << "the four threads never shared a column";
    EXPECT_TRUE(four.height == row.height);
    EXPECT_TRUE(four.period == row.period);
  }
}

namespace {

// A wind sea in deep water along a uniform fetch: a flat bed under a wind
// along x, one JONSWAP record (gamma 3.3, cos^s about x, `nfreq` frequencies
// from 0.04 Hz to `fmax`, 35 bins) or a calm start (hs 0), no diffraction,
// the wave model's own breaking, `nonln` the nonlinear transfer; the XMDF
// output on `threads` threads.
struct DeepSea {
  float wind, depth, hs, tp, spreading;
  int nonln;
  float dx = 50.0f;
  int ni = 200, nfreq = 25;
  float fmax = 0.5f;
  float direction = 0.0f;  // the sea's mean direction off the wind (toward +y), degrees
};

qel::test::BeachCase deep_sea(const DeepSea& s, int rows, int threads) {
  qel::test::BeachCase b = swell_under_wind(s.wind, s.depth, s.hs, s.tp, s.spreading, threads);
  b.ni = s.ni;
  b.nj = rows;
  b.dx = s.dx;
  b.nfreq = s.nfreq;
  b.fmax = s.fmax;
  b.direction = s.direction;
  b.options = "0 0 0 0 0 0 0 0 0 0 0.0 0.0 0.5 0.3 0 " + std::to_string(s.nonln) + " 0 0 0 0 0 1 " +
              std::to_string(threads) + " 0 0\n";
  return b;
}

MiddleRow run_deep_sea(const DeepSea& s, int rows, int threads, const std::string& name) {
  return run_middle_row(deep_sea(s, rows, threads), name);
}

// No column of a row more than 2 % below the one before, nor, unless the
// row may ebb, below the largest before it.
void expect_no_falls(const std::vector<float>& h, bool may_ebb = false) {
  if (h.empty()) return;
  float highest = h[0];
  for (std::size_t i = 1; i < h.size(); ++i) {
    EXPECT_GE(h[i], 0.98f * h[i - 1]) << "column " << i + 1;
    if (!may_ebb) {
      EXPECT_GE(h[i], 0.98f * highest) << "column " << i + 1 << " against the largest before it, " << highest << " m";
    }
    highest = std::max(highest, h[i]);
  }
}

// What a row's end is held against: nothing, the sea grown from calm under a
// weaker wind (not more than 2 % lower), the same sea in cells of 50 m
// (within 5 %), or the calm start of its wind and options (not lower).
enum class Against { nothing, weaker_wind, other_cells, calm_start };

struct DeepRow {
  const char* name;
  DeepSea sea;
  Against against;
  DeepSea other;
};

constexpr DeepSea calm(float wind, int nonln) { return {wind, 20.0f, 0.0f, 8.0f, 20.0f, nonln}; }

const DeepRow deep_rows[] = {
    {"calm_6", calm(6, 1), Against::nothing, {}},
    {"calm_8", calm(8, 1), Against::weaker_wind, calm(6, 1)},
    {"calm_10", calm(10, 1), Against::weaker_wind, calm(8, 1)},
    {"calm_12", calm(12, 1), Against::weaker_wind, calm(10, 1)},
    {"calm_10_cells_of_20_m", {10, 20, 0, 8, 20, 1, 20.0f, 500}, Against::other_cells, calm(10, 1)},
    {"calm_10_cells_of_100_m", {10, 20, 0, 8, 20, 1, 100.0f, 100}, Against::other_cells, calm(10, 1)},
    {"calm_10_over_50_m", {10, 50, 0, 8, 20, 1}, Against::nothing, {}},
    {"swell_10", {10, 20, 0.5f, 8, 20, 1}, Against::calm_start, calm(10, 1)},
    {"swell_12", {12, 20, 0.5f, 8, 20, 1}, Against::calm_start, calm(12, 1)},
    {"sea_of_4_s_10", {10, 20, 0.3f, 4, 4, 1}, Against::calm_start, calm(10, 1)},
    // Without the transfer: a 4 s sea under 15 m/s, and a near-calm sea of
    // 30 frequencies to 1 Hz under 10 m/s over 30 m in cells of 100 m.
    {"sea_of_4_s_15_without_transfer", {15, 20, 0.3f, 4, 4, 0}, Against::calm_start, calm(15, 0)},
    {"near_calm_10_without_transfer", {10, 30, 0.05f, 2, 4, 0, 100.0f, 200, 30, 1.0f}, Against::nothing, {}},
};

void PrintTo(const DeepRow& row, std::ostream* out) { *out << row.name; }

class DeepWaterWindSea : public ::testing::TestWithParam<DeepRow> {};

}  // namespace

// Under a steady wind over a uniform fetch of deep water a wind sea grows at
// every column, with or without the nonlinear transfer; the breaking limit
// caps it whatever the cell size, and a swell under it keeps its energy. The
// breaking rate was taken from the previous column's height and jumped at the
// onset to some 0.15 f per second, which in deep water took 20 to 50 % of a
// steep young sea in one column, by the cell size; the sea fell well under
// the onset and grew back in a saw-tooth, and under the transfer ended lower
// under 12 m/s than under 10 (0.880 against 0.951 m), 1.412 m in cells of
// 20 m against 0.754 m in cells of 100 m, and a swell under it was stripped
// with it (0.720 m under 12 m/s). Along the middle row no column falls more
// than 2 % below the one before or the largest before it.
//
// The same row on one and on four threads, under the team setting, writes
// the same heights and periods to the last bit. With the transfer the
// frequencies run in order and only the solver's sweeps may share out, in
// blocks of 16 rows: the 11 rows of the case are one block, so there the
// threads are compared on 33 rows of the same sea. The wave model says on
// the console which team its columns had; the four-thread run must have had
// four.
TEST_P(DeepWaterWindSea, GrowsAtEveryColumnAndBreaksAtItsLimit) {
  const qel::test::TeamOnEveryGrid team;
  const DeepRow& c = GetParam();
  const MiddleRow one = run_deep_sea(c.sea, 11, 1, "one");
  ASSERT_EQ(one.height.size(), static_cast<std::size_t>(c.sea.ni));
  const auto& h = one.height;
  expect_no_falls(h);
  if (c.against != Against::nothing) {
    const MiddleRow other = run_deep_sea(c.other, 11, 1, "other");
    ASSERT_EQ(other.height.size(), static_cast<std::size_t>(c.other.ni));
    const float end = h.back(), other_end = other.height.back();
    switch (c.against) {
      case Against::weaker_wind: EXPECT_GE(end, 0.98f * other_end) << "under a weaker wind " << other_end << " m"; break;
      case Against::other_cells: EXPECT_NEAR(end, other_end, 0.05f * other_end) << "in cells of 50 m"; break;
      case Against::calm_start: EXPECT_GE(end, other_end) << "the calm start ends at " << other_end << " m"; break;
      case Against::nothing: break;
    }
  }
  const int rows = c.sea.nonln == 1 ? 33 : 11;
  const MiddleRow base = rows == 11 ? one : run_deep_sea(c.sea, rows, 1, "one_of_33");
  const MiddleRow four = run_deep_sea(c.sea, rows, 4, "four");
  EXPECT_EQ(four.team, 4) << "the four threads never shared a column";
  EXPECT_TRUE(four.height == base.height);
  EXPECT_TRUE(four.period == base.period);
}

INSTANTIATE_TEST_SUITE_P(WaveBeachRuns, DeepWaterWindSea, ::testing::ValuesIn(deep_rows),
                         [](const ::testing::TestParamInfo<DeepRow>& info) { return std::string(info.param.name); });

namespace {

// A wind sea raised from calm as a modeller writes it from a wind alone: the
// record of the spectrum file gives no peak frequency (0), so the prepared
// spectrum's peak is the seed the wave model lays above the wind-sea
// frequency, some 0.36 Hz.
// The record line of the spectrum file written in dir replaced.
void rewrite_record(const TempDir& dir, const std::string& record) {
  std::vector<std::string> lines;
  std::istringstream text(read_file(dir.file("spectra.eng")));
  for (std::string line; std::getline(text, line);) lines.push_back(line);
  ASSERT_GE(lines.size(), 3u);
  lines[2] = record;
  std::string out;
  for (const auto& line : lines) out += line + "\n";
  dir.write("spectra.eng", out);
}

MiddleRow run_wind_alone(const DeepSea& s, const std::string& name) {
  return run_middle_row(deep_sea(s, 11, 1), name, [&](const TempDir& dir) {
    rewrite_record(dir, "1 " + std::to_string(s.wind) + " 0 0 0");  // the record: wind along x, no peak
  });
}

// The height and the period `km` kilometres down the fetch (the column whose
// far side lies there).
std::size_t column_at_km(const MiddleRow& row, const DeepSea& s, float km) {
  const std::size_t i = static_cast<std::size_t>(std::lround(1000.0f * km / s.dx)) - 1;
  return std::min(i, row.height.size() - 1);
}
float at_km(const MiddleRow& row, const DeepSea& s, float km) { return row.height[column_at_km(row, s, km)]; }
float period_at_km(const MiddleRow& row, const DeepSea& s, float km) { return row.period[column_at_km(row, s, km)]; }

// Standing above the calm start of its wind at 20 km, a given sea's row is no
// younger and no steeper than the wind's own sea from calm: its period there
// not shorter than 0.9 of the calm start's, and the wind's part of its
// height, sqrt(H^2 - Hs^2), over 1.56 T^2 not above the calm start's
// steepest column.
void expect_no_younger_than_calm(const MiddleRow& row, const DeepSea& sea, const MiddleRow& calm_row,
                                 const DeepSea& calm_sea, const std::string& calm_name) {
  const float h = at_km(row, sea, 20.0f);
  if (!(h > at_km(calm_row, calm_sea, 20.0f))) return;
  const float t = period_at_km(row, sea, 20.0f);
  EXPECT_GE(t, 0.9f * period_at_km(calm_row, calm_sea, 20.0f)) << "the period at 20 km against " << calm_name;
  float steepest = 0.0f;
  for (std::size_t i = 0; i < calm_row.height.size(); ++i)
    steepest = std::max(steepest, calm_row.height[i] / (1.56f * calm_row.period[i] * calm_row.period[i]));
  const float wind_part = std::sqrt(std::max(h * h - sea.hs * sea.hs, 0.0f));
  EXPECT_LE(wind_part / (1.56f * t * t), steepest)
      << "the wind's part, " << wind_part << " m at " << t << " s, against " << calm_name << "'s steepest column";
}

}  // namespace

// A wind sea held to its breaking limit keeps growing with the fetch and the
// wind: the limit is one of steepness on the sea's own period, which
// lengthens as the sea grows. Calm starts over 20 km:
// - The march's height limit weighed the input spectrum's peak frequency,
//   here the seed above the wind-sea frequency: every sea stopped at 2.325 m
//   (0.88 / k at 0.36 Hz in deep water) whatever the wind, 15 and 20 m/s over
//   20 m alike from 10 km on; it now weighs the sea's own period where its
//   limit is higher.
// - Over 5 m the sea's limit is set by steepness too (k h >= pi/2), but the
//   kernel as written took its rate from the previous column: 19 falls, to
//   0.50 of the column before, under 15 m/s in cells of 100 m.
// - Frequencies to 1 Hz in cells of 100 m, with and without the transfer,
//   and 250 m cells under 25 m/s: a wind gain near a bin's losses and
//   outflow left the diagonal near nothing and threw the sea into its top
//   bins, which the whitecapping then cut back (with the transfer under
//   15 m/s 5 falls, to 0.38 of the column before; without it under 20 m/s
//   4, to 0.27; in the cells of 250 m 4, to 0.44), and a larger gain turned
//   the diagonal negative, where the column kept no growth at all.
// - Frequencies to 1 Hz with the transfer, 10 and 15 m/s: the 22 frequencies
//   of a calm start were merged in threes around the peak of the sea laid
//   from each wind, so each wind had its own bins, some 40 % apart, and
//   their placement decided the held sea more than the wind: 15 m/s ended at
//   1.457 m, below 10 m/s's 1.478 m. A sea laid from the wind now keeps its
//   frequencies.
// - Over 10 m to 1 Hz in cells of 100 m with the transfer, 20 m/s: a side
//   lobe of the young sea 40 degrees off the wind held 1 % more than the
//   lobe about the wind, took the row's peak direction and nearly halved the
//   next column's wind input (0.746 to 0.726 m at 1.1 km).
// - A sea given in the input under a wind grows as a calm start does: a
//   0.5 m, 4 s sea over 20 m had its frequencies merged in threes, and held at
//   its limit it lengthened its period only as the next lower merged bin
//   grew, while the incident height damped the wind's input everywhere and
//   nothing lay below its peak for the wind to grow: at 20 km it stood at
//   2.26 m under 20 m/s and 2.41 m under 25 m/s, against 2.63 and 3.01 m from
//   calm.
// - A storm sea of 2 m, 7 s given under 20 and 25 m/s, to 1 Hz with the
//   transfer: the row was held as one sea at the limit of its energy period,
//   which the young wind sea over the 7 s sea shortened the more, the
//   stronger the wind; 25 m/s stood at 3.43 m from 3.7 km on, below 20 m/s
//   (3.46 m at 5 km, 3.57 m at 20 km). The wind's young sea over a given
//   sea, what the row holds beyond the given sea's incident energy of each
//   frequency, is now held to its own steepness.
// - Seas given in the input and solved again on their own frequencies (a row
//   came near its limit on the merged ones): the wind's input on their rows
//   was damped by the incident height until a row stood near its limit, and
//   a 1 m, 10 s swell under 20 m/s (to 0.5 Hz, no transfer) stood below the
//   same swell under 15 m/s, merged to the end, from the first column to
//   4.2 km (1.110 against 1.140 m at 1.9 km); a 1 m, 5 s sea to 1 Hz with
//   the transfer was held at the limit of its energy period, which the tail
//   a stronger wind fills shortens: 20 m/s stood at 1.93 m from 4 km on,
//   39 mm below 15 m/s at 6 km; and a 2 m, 7 s sea over 50 m under 25 m/s
//   fell below 20 m/s from 14 km on (55 mm at 15 km). These rows are cut to
//   the fetch where they failed, and each stronger wind stands at least as
//   high as the weaker one at every column from the first kilometre on
//   (ties within 5 mm).
// - A 1 m, 10 s swell given 60 degrees off a wind of 20 m/s (over 20 m in
//   cells of 100 m, to 0.5 Hz without the transfer) held the wind's sea
//   back: the wind's input of the whole row was weighed by the row's peak
//   direction, the swell's (cos^10 of half of 60 degrees, 0.24), and damped
//   by the incident height, the swell's 1 m (0.8 + 3 tanh(1) against
//   0.8 + 3 tanh(0.21) from calm), so the row stood at 0.97 to 0.98 m from
//   2 to 20 km, 0.51 of its calm start at 10 km. The wind's input is now
//   weighed by the direction of the wind's own sea in the row, and damped by
//   the given sea's height as it runs with the wind.
// - A 1.5 m, 5 s sea given under 25 and 30 m/s over 8 m (cells of 100 m, to
//   0.5 Hz with the transfer): the row held as one sea weighed the period of
//   its peak, which the stronger wind's young sea pulls up the more, so
//   30 m/s was held at 2.446 m from 2 to 5 km, 0.123 m below 25 m/s at
//   3.7 km. A row of a given sea now weighs its peak no higher than the
//   given sea's peak. Over 8 m it stands at its limit from some 10 km on
//   (3.06 m, the depth's), so these rows end at 10 km.
// - A 0.5 m, 8 s swell given 75 degrees off 30 and 35 m/s (over 50 m in
//   cells of 100 m, to 0.5 Hz without the transfer): the direction of the
//   wind's own sea was that of the largest of what the row held beyond the
//   given sea, and 35 m/s feeds the swell's own bins the more; that put the
//   wind's sea 60 to 75 degrees off the wind, the weight held the young sea
//   back, and 35 m/s stood at 0.88 to 0.90 m from 1 to 5 km, 1 m below
//   30 m/s at 5 km. The wind's own sea is now read in the bins where the
//   row holds more than twice the given sea, nearest the wind.
// - A 1 m, 5 s sea given 75 degrees off 10 m/s over 8 m: its whitecapping
//   was damped by the height of the wind's sea alone, the wind feeds little
//   of a sea that crosses it, and the row fell by 2.9 % in its first column
//   of 50 m (before the wind's sea ruled the row it stood at 0.67 of its
//   calm start at 10 km). The given sea's own energy in a bin now whitecaps
//   as damped by its incident height, in the measure it crosses the wind.
// - A 1 m, 14 s swell given 60 degrees off 10 m/s (over 20 m in cells of
//   100 m, to 1 Hz with the transfer) was marched on merged frequencies to
//   the end: held as one sea, to the limit of the swell's period, the wind's
//   young sea over it grew unheld to a peak of 2 s, and the row stood 0.32 m
//   above the same swell under 15 m/s, solved again on its own frequencies,
//   at 5.9 km. Over a sea given across the wind the young sea on merged
//   frequencies now says when the row stands near its limit.
// - A 1.5 m, 5 s sea given under 30 and 35 m/s (over 20 m, to 1 Hz without
//   the transfer): the row held as one sea weighed the peak of the whole
//   row, which under 35 m/s the young sea held above the given sea's peak,
//   so the row stood at the limit of that peak (2.90 m) for 3 km while
//   30 m/s's peak fell below it and its row grew on, 71 mm above 35 m/s at
//   6.3 km. The row's peak is now read up to the given sea's peak.
// - A 2 m, 7 s storm sea given over 8 m under 10 and 15 m/s (to 1 Hz
//   without the transfer): under 15 m/s, solved again on its own
//   frequencies, the wind's sea ruled the row and damped its whitecapping
//   by its own small height alone, and the storm sea fell from 2.23 m at
//   5 km to 2.17 m at 17.5 km, 36 mm below 10 m/s, marched merged to the end
//   and damped by the incident height. The given sea's own energy now
//   whitecaps as damped by its own height. These rows end at 19 km.
// - The young sea over a sea given along the wind now says when the row
//   stands near its limit too (SeaGivenNearTheWind below). So does the
//   storm sea's over 8 m under 10 m/s, which is then solved again on its
//   own frequencies and stands highest near 5 km, as it did 5 degrees off
//   the wind: the bed takes more of the storm sea than the wind adds beyond
//   it.
// Along the middle row no column falls more than 2 % below the one before or
// the largest before it, each row over 20 km ends higher at 20 km than at
// 10 km, the stronger wind is higher at 2, 5, 10 and 20 km, a given sea is
// not more than 5 % below the calm start of its wind at 10 and 20 km, and
// where it stands above it at 20 km it is no younger and no steeper than the
// calm start's sea.
TEST(WaveBeachRuns, WindSeaHeldToItsLimitGrowsWithFetchAndWind) {
  struct Row {
    std::string what;
    DeepSea sea;
    int weaker = -1;  // the row of the weaker wind
    int calm = -1;    // for a sea given in the input, the calm start of its wind (-1: none)
    int below = -1;   // the row of the weaker wind, held at every column from the first kilometre
    int grid_rows = 11;
    // A given sea across the wind whitecaps until the wind's sea outgrows
    // it, and a storm sea over 8 m loses energy to the bed as the wind's sea
    // over it grows (with no wind the 2 m, 7 s sea falls from 1.99 to 1.76 m
    // over 20 km): held against the column before only, not against the
    // largest.
    bool ebbs = false;
  };
  const DeepSea given{20, 20, 0.5f, 4, 4, 1, 50.0f, 400};  // a young sea of 0.5 m, 4 s, cos^4, 20 m/s
  DeepSea given_25 = given;
  given_25.wind = 25;
  const DeepSea storm{20, 20, 2.0f, 7, 4, 1, 50.0f, 400, 30, 1.0f};  // a storm sea of 2 m, 7 s, 20 m/s, to 1 Hz
  DeepSea storm_25 = storm;
  storm_25.wind = 25;
  const DeepSea swell{15, 20, 1.0f, 10, 20, 0, 50.0f, 260};  // a swell of 1 m, 10 s, cos^20, 13 km
  DeepSea swell_20 = swell;
  swell_20.wind = 20;
  const DeepSea sea{15, 20, 1.0f, 5, 4, 1, 50.0f, 120, 30, 1.0f};  // a sea of 1 m, 5 s, to 1 Hz, 6 km
  DeepSea sea_20 = sea;
  sea_20.wind = 20;
  const DeepSea deep_storm{20, 50, 2.0f, 7, 4, 1, 50.0f, 300, 30, 1.0f};  // the storm sea over 50 m, 15 km
  DeepSea deep_storm_25 = deep_storm;
  deep_storm_25.wind = 25;
  // A swell of 1 m, 10 s, cos^20, 60 degrees off 20 m/s, in cells of 100 m.
  const DeepSea crossing{20, 20, 1.0f, 10, 20, 0, 100.0f, 200, 25, 0.5f, 60.0f};
  const DeepSea shelf{25, 8, 1.5f, 5, 4, 1, 100.0f, 100};  // a sea of 1.5 m, 5 s over 8 m, 10 km
  DeepSea shelf_30 = shelf;
  shelf_30.wind = 30;
  // A swell of 0.5 m, 8 s, cos^20, 75 degrees off 30 m/s over 50 m, in cells of 100 m.
  const DeepSea wide{30, 50, 0.5f, 8, 20, 0, 100.0f, 200, 25, 0.5f, 75.0f};
  DeepSea wide_35 = wide;
  wide_35.wind = 35;
  const DeepSea across{10, 8, 1.0f, 5, 4, 0, 50.0f, 200, 25, 0.5f, 75.0f};  // a sea of 1 m, 5 s, 75 degrees off
  // A swell of 1 m, 14 s, cos^20, 60 degrees off 10 m/s over 20 m, to 1 Hz with the transfer, in cells of 100 m.
  const DeepSea long_swell{10, 20, 1.0f, 14, 20, 1, 100.0f, 200, 30, 1.0f, 60.0f};
  DeepSea long_swell_15 = long_swell;
  long_swell_15.wind = 15;
  const DeepSea open_sea{30, 20, 1.5f, 5, 4, 0, 100.0f, 200, 30, 1.0f};  // a sea of 1.5 m, 5 s, to 1 Hz
  DeepSea open_sea_35 = open_sea;
  open_sea_35.wind = 35;
  const DeepSea storm_shelf{10, 8, 2.0f, 7, 4, 0, 100.0f, 190, 30, 1.0f};  // a storm sea of 2 m, 7 s over 8 m, 19 km
  DeepSea storm_shelf_15 = storm_shelf;
  storm_shelf_15.wind = 15;
  const std::vector<Row> rows = {
      {"15 m/s over 20 m", {15, 20, 0, 8, 20, 1, 50.0f, 400}},
      {"20 m/s over 20 m", {20, 20, 0, 8, 20, 1, 50.0f, 400}, 0},
      {"15 m/s over 5 m in cells of 100 m", {15, 5, 0, 8, 20, 1, 100.0f, 200}},
      {"10 m/s to 1 Hz in cells of 100 m", {10, 20, 0, 8, 20, 1, 100.0f, 200, 30, 1.0f}},
      {"15 m/s to 1 Hz in cells of 100 m", {15, 20, 0, 8, 20, 1, 100.0f, 200, 30, 1.0f}, 3},
      {"20 m/s to 1 Hz in cells of 100 m without the transfer", {20, 20, 0, 8, 20, 0, 100.0f, 200, 30, 1.0f}},
      {"20 m/s over 10 m to 1 Hz in cells of 100 m", {20, 10, 0, 8, 20, 1, 100.0f, 200, 30, 1.0f}},
      {"25 m/s in cells of 250 m", {25, 20, 0, 8, 20, 1, 250.0f, 80}},
      {"25 m/s over 20 m", {25, 20, 0, 8, 20, 1, 50.0f, 400}, 1},
      {"a 0.5 m, 4 s sea given under 20 m/s over 20 m", given, -1, 1},
      {"the same sea under 25 m/s", given_25, 9, 8},
      {"a 2 m, 7 s sea given under 20 m/s over 20 m to 1 Hz", storm},
      {"the same sea under 25 m/s", storm_25, 11},
      {"a 1 m, 10 s swell given under 15 m/s over 20 m", swell, -1, -1, -1, 5},
      {"the same swell under 20 m/s", swell_20, -1, -1, 13, 5},
      {"a 1 m, 5 s sea given under 15 m/s over 20 m to 1 Hz", sea, -1, -1, -1, 5},
      {"the same sea under 20 m/s", sea_20, -1, -1, 15, 5},
      {"a 2 m, 7 s sea given under 20 m/s over 50 m to 1 Hz", deep_storm, -1, -1, -1, 5},
      {"the same sea under 25 m/s", deep_storm_25, -1, -1, 17, 5},
      {"20 m/s over 20 m in cells of 100 m without the transfer", {20, 20, 0, 8, 20, 0, 100.0f, 200}},
      {"a 1 m, 10 s swell given 60 degrees off 20 m/s over 20 m in cells of 100 m", crossing, -1, 19},
      {"a 1.5 m, 5 s sea given under 25 m/s over 8 m in cells of 100 m", shelf},
      {"the same sea under 30 m/s", shelf_30, -1, -1, 21},
      {"35 m/s over 50 m in cells of 100 m without the transfer", {35, 50, 0, 8, 20, 0, 100.0f, 200}},
      {"a 0.5 m, 8 s swell given 75 degrees off 30 m/s over 50 m in cells of 100 m", wide},
      {"the same swell under 35 m/s", wide_35, -1, 23, 24},
      {"10 m/s over 8 m without the transfer", {10, 8, 0, 8, 20, 0, 50.0f, 200}},
      {"a 1 m, 5 s sea given 75 degrees off 10 m/s over 8 m", across, -1, 26, -1, 11, true},
      {"a 1 m, 14 s swell given 60 degrees off 10 m/s over 20 m to 1 Hz in cells of 100 m", long_swell},
      {"the same swell under 15 m/s", long_swell_15, -1, -1, 28},
      {"a 1.5 m, 5 s sea given under 30 m/s over 20 m to 1 Hz without the transfer in cells of 100 m", open_sea},
      {"the same sea under 35 m/s", open_sea_35, -1, -1, 30},
      {"a 2 m, 7 s sea given under 10 m/s over 8 m to 1 Hz without the transfer in cells of 100 m", storm_shelf, -1,
       -1, -1, 11, true},
      {"the same sea under 15 m/s", storm_shelf_15, -1, -1, 32},
  };
  std::vector<MiddleRow> runs;
  for (const auto& c : rows) {
    SCOPED_TRACE(c.what);
    runs.push_back(c.sea.hs > 0.0f ? run_deep_sea(c.sea, c.grid_rows, 1, "given") : run_wind_alone(c.sea, "fetch"));
    const auto& h = runs.back().height;
    ASSERT_EQ(h.size(), static_cast<std::size_t>(c.sea.ni));
    expect_no_falls(h, c.ebbs);
    if (c.sea.ni * c.sea.dx >= 20000.0f) {
      EXPECT_GT(at_km(runs.back(), c.sea, 20.0f), 1.01f * at_km(runs.back(), c.sea, 10.0f));
    }
    if (c.below >= 0) {
      const auto& weaker = runs[static_cast<std::size_t>(c.below)].height;
      ASSERT_EQ(weaker.size(), h.size());
      std::size_t worst = static_cast<std::size_t>(std::lround(1000.0f / c.sea.dx)) - 1;
      for (std::size_t i = worst; i < h.size(); ++i)
        if (h[i] - weaker[i] < h[worst] - weaker[worst]) worst = i;
      EXPECT_GE(h[worst], weaker[worst] - 0.005f)
          << "column " << worst + 1 << " against " << rows[c.below].what << ", " << weaker[worst] << " m";
    }
    if (c.calm >= 0) {
      const MiddleRow& calm_row = runs[static_cast<std::size_t>(c.calm)];
      const DeepSea& calm_sea = rows[static_cast<std::size_t>(c.calm)].sea;
      for (float km : {10.0f, 20.0f})
        EXPECT_GE(at_km(runs.back(), c.sea, km), 0.95f * at_km(calm_row, calm_sea, km))
            << "at " << km << " km against " << rows[c.calm].what;
      if (c.sea.ni * c.sea.dx >= 20000.0f)
        expect_no_younger_than_calm(runs.back(), c.sea, calm_row, calm_sea, rows[c.calm].what);
    }
    if (c.weaker < 0) continue;
    for (float km : {2.0f, 5.0f, 10.0f, 20.0f}) {
      EXPECT_GT(at_km(runs.back(), c.sea, km), 1.01f * at_km(runs[c.weaker], rows[c.weaker].sea, km))
          << "at " << km << " km against " << rows[c.weaker].what;
    }
  }
}

namespace {

// A sea given in the input a few degrees either side of the wind, under a
// weaker and a stronger wind, beside the calm starts of the same winds and
// cards: over a flat bed (20 m unless said) in 400 columns of 50 m, 30
// frequencies to 1 Hz, with the transfer unless said. A sea turned off the
// wind runs on 41 rows, so that its middle row lies 1 km from either side.
struct NearWindRow {
  const char* name;
  float hs, tp, spreading, direction;
  float weaker, stronger;  // the two winds, m/s
  float depth = 20.0f;
  int nonln = 1;
};

void PrintTo(const NearWindRow& row, std::ostream* out) { *out << row.name; }

DeepSea near_wind_sea(const NearWindRow& c, float wind, float direction) {
  DeepSea s{wind, c.depth, c.hs, c.tp, c.spreading, c.nonln, 50.0f, 400, 30, 1.0f};
  s.direction = direction;
  return s;
}

const NearWindRow near_wind_rows[] = {
    {"swell_1_m_14_s_along", 1.0f, 14, 20, 0.0f, 10, 15},
    {"swell_1_m_14_s_at_2_5_deg", 1.0f, 14, 20, 2.5f, 10, 15},
    {"swell_1_m_14_s_at_5_deg", 1.0f, 14, 20, 5.0f, 10, 15},
    {"swell_1_m_14_s_at_10_deg", 1.0f, 14, 20, 10.0f, 10, 15},
    {"sea_0_1_m_2_s_along", 0.1f, 2, 4, 0.0f, 20, 25},
    {"swell_0_5_m_8_s_along_50_m_without_transfer", 0.5f, 8, 20, 0.0f, 15, 20, 50.0f, 0},
    {"swell_0_5_m_8_s_at_5_deg_50_m_without_transfer", 0.5f, 8, 20, 5.0f, 15, 20, 50.0f, 0},
    {"swell_1_m_10_s_along_without_transfer", 1.0f, 10, 20, 0.0f, 15, 20, 20.0f, 0},
};

class SeaGivenNearTheWind : public ::testing::TestWithParam<NearWindRow> {};

}  // namespace

// A sea given along the wind holds the wind's young sea over it to that
// sea's own limit, as a sea given across the wind does, and turned a few
// degrees off the wind it writes nearly the same row.
// - A 1 m, 14 s swell along 10 m/s was marched on merged frequencies to the
//   end: there it was held as one sea, to the limit of the swell's period,
//   which the young sea over it never nears, and the young sea grew unheld:
//   1.98 / 2.35 m at 10 / 20 km, with a period of 2.72 s at 20 km (the calm
//   start's 3.26 s), the wind's part of it, 2.13 m, as steep as 0.18 (the
//   calm start's steepest 0.08). The same swell 5 degrees off the wind,
//   whose largest bin is no longer the wind's, came near its limit, was
//   solved again on its own frequencies and stood at 1.76 / 2.11 m, 4.73 s:
//   a step of 11 % in 5 degrees. 2.5 degrees off, the swell's largest bin
//   still the wind's, it wrote the row along the wind.
// - A 0.1 m, 2 s sea under 25 m/s, the wind's sea all but alone, wrote the
//   period of a young sea of its height, 5.12 s at 20 km, where the calm
//   start of the same wind, which lays 0.32 m, writes its peak period,
//   6.60 s.
// - Without the transfer, a 0.5 m, 8 s swell along 20 m/s over 50 m grows in
//   its own band under the wind (it runs slower than the wind), and read as
//   the young sea's, that energy lengthened the period of the young sea's
//   limit: the young sea outgrew the calm start's, 2.87 against 2.17 m at
//   20 km, and peaked a frequency above it, 4.73 against 5.29 s. So did a
//   1 m, 10 s swell over 20 m.
// Along the middle row no column falls more than 2 % below the one before or
// the largest before it; the stronger wind stands at least as high as the
// weaker one at every column from the first kilometre on (ties within 5 mm);
// at 10 and 20 km the row is not more than 5 % below the calm start of its
// wind; where it stands above it at 20 km, its period there is not shorter
// than 0.9 of the calm start's, and the wind's part of its height,
// sqrt(H^2 - Hs^2), over 1.56 T^2 is no steeper than the calm start's
// steepest column; and a sea turned off the wind stands within 5 % of the
// same sea along it at 10 and 20 km.
TEST_P(SeaGivenNearTheWind, HoldsItsYoungSeaAsFromCalmWhateverItsTurn) {
  const NearWindRow& c = GetParam();
  const int rows = c.direction == 0.0f ? 11 : 41;
  std::vector<MiddleRow> given;
  for (float wind : {c.weaker, c.stronger}) {
    SCOPED_TRACE(std::to_string(static_cast<int>(wind)) + " m/s");
    const DeepSea s = near_wind_sea(c, wind, c.direction);
    given.push_back(run_deep_sea(s, rows, 1, "given"));
    const MiddleRow& row = given.back();
    ASSERT_EQ(row.height.size(), 400u);
    expect_no_falls(row.height);
    DeepSea calm_sea = s;
    calm_sea.hs = 0.0f;
    const MiddleRow calm_row = run_wind_alone(calm_sea, "calm");
    ASSERT_EQ(calm_row.height.size(), 400u);
    for (float km : {10.0f, 20.0f})
      EXPECT_GE(at_km(row, s, km), 0.95f * at_km(calm_row, calm_sea, km)) << "at " << km << " km against the calm start";
    expect_no_younger_than_calm(row, s, calm_row, calm_sea, "the calm start");
    if (c.direction != 0.0f) {
      const DeepSea along_sea = near_wind_sea(c, wind, 0.0f);
      const MiddleRow along = run_deep_sea(along_sea, 11, 1, "along");
      ASSERT_EQ(along.height.size(), 400u);
      for (float km : {10.0f, 20.0f})
        EXPECT_NEAR(at_km(row, s, km), at_km(along, along_sea, km), 0.05f * at_km(along, along_sea, km))
            << "at " << km << " km against the same sea along the wind";
    }
  }
  if (given.size() != 2) return;
  const auto &weaker = given[0].height, &stronger = given[1].height;
  std::size_t worst = 19;  // the column whose far side lies at 1 km
  for (std::size_t i = worst; i < stronger.size(); ++i)
    if (stronger[i] - weaker[i] < stronger[worst] - weaker[worst]) worst = i;
  EXPECT_GE(stronger[worst], weaker[worst] - 0.005f)
      << "column " << worst + 1 << " under " << c.stronger << " m/s against " << c.weaker << " m/s, " << weaker[worst]
      << " m";
}

INSTANTIATE_TEST_SUITE_P(WaveBeachRuns, SeaGivenNearTheWind, ::testing::ValuesIn(near_wind_rows),
                         [](const ::testing::TestParamInfo<NearWindRow>& info) { return std::string(info.param.name); });

namespace {

// A sea raised from calm by a wind `angle` degrees off x, as a modeller
// writes it from the wind alone (the record `1 U angle 0 0`), over a flat bed
// of 20 m in ni x nj cells of 50 m: 30 frequencies from 0.04 to 1 Hz, 35
// bins, `nonln` the nonlinear transfer. The heights of the whole field, row
// by row (h[j * ni + i]).
std::vector<float> oblique_calm_start(int ni, int nj, float wind, float angle, int nonln) {
  qel::test::BeachCase b = deep_sea({wind, 20, 0, 8, 20, nonln, 50.0f, ni, 30, 1.0f}, nj, 1);
  b.wind_dir = angle;
  TempDir dir("oblique");
  qel::test::write_beach_case(dir.dir(), b);
  rewrite_record(dir, "1 " + std::to_string(wind) + " " + std::to_string(angle) + " 0 0");
  const auto result = run_program(qel_program(), {"case.sim"}, "", dir.dir());
  EXPECT_EQ(result.exit_status, 0) << result.output;
  const auto h = qel::test::read_wave_dataset(dir.file("spectra_out.h5"), "Height");
  return h.steps.size() == 1 ? h.steps[0] : std::vector<float>{};
}

}  // namespace

// A steady wind over a flat bed only adds energy down the march, whatever its
// angle to the grid: the march runs along x up to 45 degrees and along y
// beyond.
// - Under a wind 45 degrees off x, to 1 Hz with the transfer, the bins of the
//   young sea that run steeply across the rows took a gain their
//   neighbouring rows handed back to them, and the column's solve multiplied
//   their action: rows doubled their energy from column to column and
//   collapsed (from the sixth column on, 77 cells more than 2 % below the
//   one before in the first case below, 52 above twice their column's
//   median); on the strip at 60 degrees, marched along y over 21 cells, 308
//   and 299.
// - Without the transfer the row's largest direction bin moved between a
//   lobe near the wind and the last bin, 40 degrees off it, and the wind's
//   input, weighed by the row's peak direction, moved with it: every row
//   fell by 5 % at the twelfth column (36 cells in the third case).
// Off five rows at either side and from the sixth cell on, no cell falls
// more than 2 % below the one before it along the march or stands above
// twice the median of its march column.
TEST(WaveBeachRuns, CalmStartUnderAnObliqueWindGrowsAlongTheMarch) {
  struct Case {
    const char* what;
    int ni, nj;
    float wind, angle;
    int nonln;
  };
  const Case cases[] = {
      {"45 degrees, 20 columns of 80 rows, 10 m/s", 20, 80, 10.0f, 45.0f, 1},
      {"60 degrees on the strip of 200 x 21 cells, 15 m/s", 200, 21, 15.0f, 60.0f, 1},
      {"45 degrees, 20 columns of 80 rows, 15 m/s without the transfer", 20, 80, 15.0f, 45.0f, 0},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    const std::vector<float> h = oblique_calm_start(c.ni, c.nj, c.wind, c.angle, c.nonln);
    ASSERT_EQ(h.size(), static_cast<std::size_t>(c.ni * c.nj));
    const bool along_x = c.angle <= 45.0f;
    const int length = along_x ? c.ni : c.nj, rows = along_x ? c.nj : c.ni;
    auto at = [&](int row, int step) {  // 0-based: the march's row and step
      return along_x ? h[static_cast<std::size_t>(row * c.ni + step)] : h[static_cast<std::size_t>(step * c.ni + row)];
    };
    int falls = 0, high = 0;
    for (int step = 5; step < length; ++step) {
      std::vector<float> column;
      for (int row = 5; row < rows - 5; ++row) column.push_back(at(row, step));
      std::nth_element(column.begin(), column.begin() + column.size() / 2, column.end());
      const float median = column[column.size() / 2];
      for (int row = 5; row < rows - 5; ++row) {
        if (at(row, step) < 0.98f * at(row, step - 1)) ++falls;
        if (at(row, step) > 2.0f * median) ++high;
      }
    }
    EXPECT_EQ(falls, 0) << "cells more than 2 % below the one before along the march";
    EXPECT_EQ(high, 0) << "cells above twice the median of their march column";
  }
}
