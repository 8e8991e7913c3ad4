// Salt in moving water through the qel program, started from an XMDF
// initial-condition file holding the level and the salinity: a closed basin
// with a 35/5 ppt front and a set level step, and two basins (0.2 m and
// 35 ppt west, 0 m and 5 ppt east) joined by an open tide gate, a weir or a
// culvert. From the written solution datasets: the salt in the water (the
// sum of area x depth x salinity over the water cells, in double) is kept,
// no cell leaves 5..35 ppt, and one and four threads write the same levels
// and salinities.
#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <cmath>
#include <string>
#include <vector>

#include "output/h5_read.h"
#include "support/basin_fixture.h"
#include "support/run_helpers.h"
#include "support/run_program.h"
#include "support/xmdf_fixture.h"

namespace h5 = qel::test::h5;
using qel::test::TempDir;

namespace {

constexpr int ni = qel::test::basin_ni, nj = qel::test::basin_nj, cells = ni * nj;
constexpr double cell_area = static_cast<double>(qel::test::basin_cell) * qel::test::basin_cell;
constexpr double bed_depth = 2.0;  // every cell of the basins, m

struct Outputs {
  std::vector<double> times;
  std::vector<float> level, salinity;  // (time, input cell), the cell fastest
  std::string console;
};

// Column of input cell f (1-based).
int column(int f) { return (f - 1) % ni + 1; }

// The case on `threads` threads, its level and salinity from ic.h5: columns
// 1-5 at 0.2 m and 35 ppt, columns 6-11 at 0 m and 5 ppt, but column 6 at
// 35 ppt in the closed basin (the front one column east of the level
// step); water in column 6 only at `open_cells`, or throughout with
// `all_water`. Output
// every 0.05 h (nine steps) to `hours`; the run and the list go on a
// little past it (sums of steps in float may end just short of it).
Outputs run_case(const std::vector<int>& open_cells, bool all_water, const std::string& structure, int threads,
                 double hours) {
  TempDir dir("basins_" + std::to_string(threads));
  std::vector<float> level, salinity;
  for (int f = 1; f <= cells; ++f) {
    level.push_back(column(f) <= 5 ? 0.2f : 0.0f);
    salinity.push_back(column(f) <= (all_water ? 6 : 5) ? 35.0f : 5.0f);
  }
  qel::test::write_dataset(dir.file("ic.h5"), qel::test::scalar_dataset("Datasets/Water_Elevation", {0.0}, {level}));
  auto sal_ic = qel::test::scalar_dataset("Datasets/Salinity", {0.0}, {salinity});
  sal_ic.units = "ppt";
  qel::test::write_dataset(dir.file("ic.h5"), sal_ic);
  qel::test::write_basins(dir, open_cells,
                          "DURATION_RUN " + std::to_string(hours + 0.01) +
                              "\nCALC_SALINITY ON\nINITIAL_CONDITION_FILE ic.h5\nTIME_LIST_1 1 0 " +
                              std::to_string(hours + 0.01) +
                              " 0.05\nWSE_OUT_TIMES_LIST 1\nSALT_OUT_TIMES_LIST 1\nNUM_THREADS " +
                              std::to_string(threads) + "\n" + structure,
                          all_water);
  const auto result = qel::test::run_program(qel::test::qel_program(), {dir.file("run.qelcards")}, "", dir.dir());
  EXPECT_EQ(result.exit_status, 0) << result.output;
  EXPECT_NE(result.output.find("Read salinity concentrations: Datasets/Salinity"), std::string::npos)
      << result.output;
  Outputs out;
  out.console = result.output;
  out.times = h5::values<double>(dir.file("run_sol.h5"), "/Simulation/Salinity/Times");
  out.level = h5::values<float>(dir.file("run_sol.h5"), "/Simulation/Water_Elevation/Values");
  out.salinity = h5::values<float>(dir.file("run_sol.h5"), "/Simulation/Salinity/Values");
  return out;
}

// Output k holds a wet cell: dry cells, land and the gate or weir cell
// (which takes no part in the transport) hold the null value -999.
bool wet(const Outputs& out, size_t k) { return out.level[k] != -999.0f && out.salinity[k] != -999.0f; }

// The salt at each output time; every cell of the basins (all but column 6) is wet at every output.
std::vector<double> salt(const Outputs& out) {
  std::vector<double> totals;
  for (size_t t = 0; t < out.times.size(); ++t) {
    double s = 0.0;
    for (int f = 1; f <= cells; ++f) {
      const size_t k = t * cells + static_cast<size_t>(f - 1);
      if (column(f) != 6) {
        EXPECT_TRUE(wet(out, k)) << "time " << out.times[t] << " cell " << f;
      }
      if (wet(out, k)) s += cell_area * (out.level[k] + bed_depth) * out.salinity[k];
    }
    totals.push_back(s);
  }
  return totals;
}

// The largest relative change of the salt from the start.
double drift(const std::vector<double>& totals) {
  double worst = 0.0;
  for (size_t t = 1; t < totals.size(); ++t) worst = std::max(worst, std::fabs(totals[t] / totals[0] - 1.0));
  return worst;
}

void expect_in_range(const Outputs& out) {
  for (size_t t = 0; t < out.times.size(); ++t)
    for (int f = 1; f <= cells; ++f)
      if (wet(out, t * cells + static_cast<size_t>(f - 1))) {
        const float s = out.salinity[t * cells + static_cast<size_t>(f - 1)];
        EXPECT_GE(s, 5.0f - 1e-4f) << "time " << out.times[t] << " cell " << f;
        EXPECT_LE(s, 35.0f + 1e-4f) << "time " << out.times[t] << " cell " << f;
      }
}

// Every salinity solve of the run has a finite residual and stops by the
// tolerance before its 30 sweeps: a sweep line counting 31 marks a step that
// never met it.
void expect_sweeps_converge(const Outputs& out) {
  EXPECT_EQ(out.console.find("NaN"), std::string::npos);
  EXPECT_EQ(out.console.find("\n             31  "), std::string::npos);
  EXPECT_NE(out.console.find("Salinity: itersal  ResidueSal"), std::string::npos);
}

// The salinity of input cell (i, j) at the last output.
float final_salinity(const Outputs& out, int i, int j) {
  return out.salinity[(out.times.size() - 1) * cells + static_cast<size_t>((j - 1) * ni + i - 1)];
}

}  // namespace

TEST(SalBasinsProgram, ClosedBasinKeepsItsSaltWhileTheFrontSloshes) {
  const Outputs one = run_case({}, true, "", 1, 0.3);
  const Outputs four = run_case({}, true, "", 4, 0.3);
  EXPECT_EQ(one.level, four.level);
  EXPECT_EQ(one.salinity, four.salinity);
  ASSERT_EQ(one.times.size(), 7u);
  ASSERT_EQ(one.salinity.size(), one.times.size() * cells);
  // The file's fields are the first output.
  EXPECT_FLOAT_EQ(one.salinity[0], 35.0f);
  EXPECT_FLOAT_EQ(one.salinity[cells - 1], 5.0f);
  EXPECT_FLOAT_EQ(one.level[0], 0.2f);
  EXPECT_LT(drift(salt(one)), 1e-6) << "relative drift of the salt";
  expect_in_range(one);
  // The front moved: the cell east of it salted above 5.
  EXPECT_GT(final_salinity(one, 7, 2), 5.0f + 0.1f);
}

TEST(SalBasinsProgram, SaltPassesEachStructureAndIsKept) {
  for (const qel::test::BasinStructure& c : qel::test::basin_structures) {
    SCOPED_TRACE(c.name);
    const Outputs one = run_case(c.open_cells, false, c.cards, 1, 0.15);
    const Outputs four = run_case(c.open_cells, false, c.cards, 4, 0.15);
    EXPECT_EQ(one.level, four.level);
    EXPECT_EQ(one.salinity, four.salinity);
    ASSERT_EQ(one.times.size(), 4u);
    // The gate or weir cell takes no part in the transport and is written
    // as dry; the flow's small exchange of water with it is all the salt of
    // the wet cells may drift by.
    EXPECT_LT(drift(salt(one)), 5e-5) << "relative drift of the salt";
    expect_in_range(one);
    expect_sweeps_converge(one);
    // Water left the west basin and salt reached the east one.
    EXPECT_LT(one.level[3 * cells + 2 * ni + 0], 0.2f - 0.01f);
    EXPECT_GT(final_salinity(one, 7, 2), 5.0f + 0.01f);
  }
}

// Twelve hours: the salt of the closed basin stays within the round-off of
// its float fields (it settles by the first hour and does not drift, and a
// thousand times tighter sweep tolerance leaves it as it is), and through a
// gate or a weir it drifts by about 5e-7 an hour, whatever the tolerance.
// The culvert's salt goes with the flow its ends' continuity passed: at
// level ends its flow formula keeps a flow that the level corrections
// cancel, and salt sent with that flow was made from nothing (2.4e-3).
TEST(SalBasinsProgram, SaltIsKeptOverTwelveHours) {
  struct Case {
    const char* name;
    std::vector<int> open_cells;
    bool all_water;
    std::string cards;
    double bound;
  };
  std::vector<Case> cases{{"closed basin", {}, true, "", 1e-6}};
  for (const qel::test::BasinStructure& c : qel::test::basin_structures)
    cases.push_back({c.name, c.open_cells, false, c.cards, 2e-5});
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    const Outputs one = run_case(c.open_cells, c.all_water, c.cards, 1, 12.0);
    ASSERT_EQ(one.times.size(), 241u);
    EXPECT_LT(drift(salt(one)), c.bound) << "relative drift of the salt";
    expect_in_range(one);
  }
}

namespace {

// A closed basin of ni x nj square cells of `size` m, `depth` m deep, at
// rest, its initial salinity from scatter points (x, y, ppt); the first
// output (0 h) of level and salinity, and the console.
struct ScatterBasin {
  int ni, nj;
  float size, depth;
  std::vector<std::array<float, 3>> points;
};

Outputs run_scatter_basin(const ScatterBasin& b, int threads) {
  TempDir dir("scatter_" + std::to_string(b.ni) + "_" + std::to_string(threads));
  qel::test::GridFixture grid;
  grid.coords_i.clear();
  grid.coords_j.clear();
  for (int i = 1; i <= b.ni; ++i) grid.coords_i.push_back(b.size * static_cast<float>(i));
  for (int j = 1; j <= b.nj; ++j) grid.coords_j.push_back(b.size * static_cast<float>(j));
  grid.cell_types = std::vector<int>(static_cast<size_t>(b.ni * b.nj), 1);
  grid.depth = std::vector<float>(static_cast<size_t>(b.ni * b.nj), b.depth);
  qel::test::write_grid_file(dir.file("run_grid.h5"), grid);
  std::string points = "x y salinity\n";
  for (const auto& p : b.points)
    points += std::to_string(p[0]) + " " + std::to_string(p[1]) + " " + std::to_string(p[2]) + "\n";
  dir.write("points.txt", points);
  dir.write("run.qelcards",
            "BATHYMETRY_DATASET run_grid.h5 MyGrid/Datasets/Depth\nGRID_CELL_TYPES MyGrid/PROPERTIES/CellTypes\n"
            "HYDRO_TIMESTEP 300\nDURATION_RUN 0.1\nMANNINGS_N_CONSTANT 0.02\nCALC_SALINITY ON\n"
            "SALINITY_IC_ASCII points.txt\nTIME_LIST_1 1 0 0.1 0.1\nWSE_OUT_TIMES_LIST 1\nSALT_OUT_TIMES_LIST 1\n"
            "NUM_THREADS " +
                std::to_string(threads) + "\nEND_PARAMETERS\n");
  const auto result = qel::test::run_program(qel::test::qel_program(), {dir.file("run.qelcards")}, "", dir.dir());
  EXPECT_EQ(result.exit_status, 0) << result.output;
  Outputs out;
  out.console = result.output;
  out.times = h5::values<double>(dir.file("run_sol.h5"), "/Simulation/Salinity/Times");
  out.level = h5::values<float>(dir.file("run_sol.h5"), "/Simulation/Water_Elevation/Values");
  out.salinity = h5::values<float>(dir.file("run_sol.h5"), "/Simulation/Salinity/Values");
  return out;
}

}  // namespace

// The scatter points spread over a closed basin, every cell of which is
// water: nothing is left dry at 0 ppt by the set-up, a lone point fills the
// basin, three points hold their cells and the field stays between them;
// the basin stays at rest, the same on one and four threads.
TEST(SalBasinsProgram, ScatterInitialSalinityFillsAClosedBasin) {
  struct Case {
    ScatterBasin basin;
    std::vector<std::pair<int, float>> measured;  // input cell, its salinity
    float low, high;
  };
  const Case cases[] = {
      {{10, 10, 100.0f, 5.0f, {{{450.0f, 450.0f, 20.0f}}}}, {{45, 20.0f}}, 20.0f, 20.0f},
      {{40, 4, 500.0f, 5.0f, {{{2250.0f, 750.0f, 35.0f}}, {{9750.0f, 1250.0f, 20.0f}}, {{17250.0f, 750.0f, 5.0f}}}},
       {{5 + 40, 35.0f}, {20 + 80, 20.0f}, {35 + 40, 5.0f}},
       5.0f,
       35.0f},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.basin.ni);
    const int n = c.basin.ni * c.basin.nj;
    const Outputs one = run_scatter_basin(c.basin, 1);
    const Outputs four = run_scatter_basin(c.basin, 4);
    EXPECT_EQ(one.salinity, four.salinity);
    EXPECT_EQ(one.level, four.level);
    ASSERT_GE(one.times.size(), 1u);
    ASSERT_GE(one.salinity.size(), static_cast<size_t>(n));
    for (const auto& [cell, value] : c.measured) EXPECT_NEAR(one.salinity[cell - 1], value, 1e-4f) << cell;
    for (int f = 1; f <= n; ++f) {
      EXPECT_GE(one.salinity[f - 1], c.low - 1e-4f) << f;
      EXPECT_LE(one.salinity[f - 1], c.high + 1e-4f) << f;
      EXPECT_EQ(one.level[f - 1], 0.0f) << f;
    }
  }
}
