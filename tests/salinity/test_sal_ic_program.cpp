// The salinity a run starts from when its initial-condition file holds the
// level only, through the qel program.
#include <gtest/gtest.h>

#include <string>
#include <utility>
#include <vector>

#include "flow/basin_program.h"

using namespace qel::test;

// The file's level is read and its missing salinity is warned. Given on its
// card, the salinity the summary reports as the initial one is the one the
// run starts from (it started from 0 under "Initial Salinity: 20.000");
// without the card the water is fresh.
TEST(SalIcProgram, LevelOnlyFileStartsFromTheSalinityOfTheCard) {
  struct Case {
    std::string card, warning;
    float salinity;
  };
  const Case cases[] = {
      {"SALINITY_IC 20\n", "   Setting salinity concentrations to SALINITY_IC: 20.000 ppt\n", 20.0f},
      {"", "   Setting salinity concentrations to zero\n", 0.0f},
  };
  const Basin b{6, 3, 100.0f, 100.0f, [](int, int) { return 2.0f; }};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.card);
    TempDir dir;
    write_dataset(dir.file("ic.h5"), scalar_dataset("Datasets/Water_Elevation", {0.0}, {std::vector<float>(18, 0.1f)}));
    const auto result = run_basin(dir, b,
                                  c.card + "INITIAL_CONDITION_FILE ic.h5\nCALC_SALINITY ON\nHYDRO_TIMESTEP 60\nDURATION_RUN 0.1\n"
                                           "MANNINGS_N_CONSTANT 0.025\nTIME_LIST_1 1 0 0.1 0.1\nSALT_OUT_TIMES_LIST 1\n");
    ASSERT_EQ(result.exit_status, 0) << result.output;
    const std::string diag = read_file(dir.file("QEL_DIAG.txt"));
    EXPECT_NE(diag.find("WARNING: Unable to find initial salinity concentrations\n" + c.warning), std::string::npos)
        << diag;
    for (const auto& step : dataset_steps(dir, "Salinity"))
      for (const float s : step) EXPECT_FLOAT_EQ(s, c.salinity);
  }
}

namespace {

// The storm basin: 24 x 8 cells of 100 m, closed, 5 m deep in the west
// rising to a flat shore 0.1 and 0.02 m deep in columns 19 and 20 and land
// up to 0.3 m in columns 21-24, its level at the datum; everything `datum`
// m from 0. Its salinity starts from three points along its middle.
Basin storm_basin(double datum) {
  return Basin{24, 8, 100.0f, 100.0f,
               [=](int i, int) {
                 return static_cast<float>((i <= 18 ? 5.0f - (i - 1) * 4.9f / 17.0f : 0.1f - (i - 19) * 0.08f) - datum);
               },
               [=](int, int) { return datum; }};
}

}  // namespace

// Before the first step the wet cells were those of a level at the datum:
// the initial-condition file's levels came later. 100 m below the datum the
// basin then held no dry cell, its walls' ghosts held the field at their
// inverse-distance values, and the middle row's columns 13-19 started at
// 24.70-22.45 ppt where at the datum they start at 25.49-25.69. The sweeps,
// relaxed as the transport's are, also ended above their tolerance after
// their 90 sweeps (residual 4.9e-4, 0.2 ppt short of the smooth field).
// Now the start is the same field at every datum, whether the level comes
// from a file or from the datum, it is the smooth field (each wet cell not
// holding a point the mean of its wet neighbours, the points' cells at
// their values, the shore's dry cells written dry), and no sweep falls
// short.
TEST(SalIcProgram, ScatterStartIsTheSameFieldAtEveryDatum) {
  struct Case {
    const char* name;
    double datum;
    bool level_file;
  };
  const Case cases[] = {{"at the datum", 0.0, false}, {"at the datum, its level from a file", 0.0, true},
                        {"100 m below the datum", -100.0, true}};
  std::vector<float> first;
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    Basin b = storm_basin(c.datum);
    if (!c.level_file) b.level = nullptr;
    TempDir dir;
    dir.write("points.txt", "x y salinity\n250 400 30\n1200 400 25\n2300 400 20\n");
    const auto result = run_basin(dir, b,
                                  "HYDRO_TIMESTEP 200\nDURATION_RUN 0.1\nMANNINGS_N_CONSTANT 0.025\nCALC_SALINITY ON\n"
                                  "SALINITY_IC_ASCII points.txt\nTIME_LIST_1 1 0 0.1 0.1\nSALT_OUT_TIMES_LIST 1\n");
    ASSERT_EQ(result.exit_status, 0) << result.output;
    EXPECT_EQ(read_file(dir.file("QEL_DIAG.txt")).find("smoothing sweeps ended above"), std::string::npos);
    const std::vector<float> start = dataset_steps(dir, "Salinity").at(0);
    ASSERT_EQ(start.size(), static_cast<size_t>(b.cells()));
    const auto wet = [&](int i, int j) {
      return i >= 1 && i <= b.ni && j >= 1 && j <= b.nj && start[b.at(i, j)] > -998.0f;
    };
    for (int j = 1; j <= b.nj; ++j)
      for (int i = 1; i <= b.ni; ++i) {
        EXPECT_EQ(wet(i, j), i <= 19) << i << " " << j;
        if (!wet(i, j)) continue;
        const float value = start[b.at(i, j)];
        if (j == 4 && (i == 3 || i == 12)) {
          EXPECT_NEAR(value, i == 3 ? 30.0f : 25.0f, 1e-4f);
          continue;
        }
        double sum = 0.0;
        int n = 0;
        for (const auto& [di, dj] : {std::pair{1, 0}, {-1, 0}, {0, 1}, {0, -1}})
          if (wet(i + di, j + dj)) {
            sum += start[b.at(i + di, j + dj)];
            ++n;
          }
        EXPECT_NEAR(value, sum / n, 1e-4) << i << " " << j;
      }
    if (first.empty()) {
      first = start;
    } else {
      for (size_t k = 0; k < start.size(); ++k) EXPECT_NEAR(start[k], first[k], 1e-3f) << k;
    }
  }
}
