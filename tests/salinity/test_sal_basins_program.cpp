// Salt in moving water through the qel program, started from an XMDF
// initial-condition file holding the level and the salinity: a closed basin
// with a 35/5 ppt front and a set level step, and two basins (0.2 m and
// 35 ppt west, 0 m and 5 ppt east) joined by an open tide gate, a weir or a
// culvert. From the written solution datasets: the salt in the water (the
// sum of area x depth x salinity over the water cells, in double) is kept,
// no cell leaves 5..35 ppt, and one and four threads write the same levels
// and salinities, the loops on the team.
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

// Runs the case of `dir` with the loops on the team whatever the grid's size
// (QEL_TEAM_MIN_CELLS 0): these basins lie far below the size at which the
// loops leave one thread, so one and four threads would otherwise run the
// same serial loops and their comparison would prove nothing.
qel::test::ProgramResult run_on_team(const TempDir& dir) {
  const qel::test::TeamOnEveryGrid team;
  auto result = qel::test::run_program(qel::test::qel_program(), {dir.file("run.qelcards")}, "", dir.dir());
  EXPECT_NE(qel::test::read_file(dir.file("QEL_DIAG.txt")).find("Team Threshold (QEL_TEAM_MIN_CELLS):  0 cells"),
            std::string::npos);
  return result;
}

// The case on `threads` threads, its level and salinity from ic.h5: columns
// 1-5 at 0.2 m and 35 ppt, columns 6-11 at 0 m and 5 ppt, but column 6 at
// 35 ppt in the closed basin (the front one column east of the level
// step); water in column 6 only at `open_cells`, or throughout with
// `all_water`. Output
// every 0.05 h (nine steps) to `hours`; the run and the list go on a
// little past it (sums of steps in float may end just short of it).
// The console and the written times, levels and salinities of a run.
Outputs outputs_of(const TempDir& dir, const std::string& console) {
  Outputs out;
  out.console = console;
  out.times = h5::values<double>(dir.file("run_sol.h5"), "/Simulation/Salinity/Times");
  out.level = h5::values<float>(dir.file("run_sol.h5"), "/Simulation/Water_Elevation/Values");
  out.salinity = h5::values<float>(dir.file("run_sol.h5"), "/Simulation/Salinity/Values");
  return out;
}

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
  const auto result = run_on_team(dir);
  EXPECT_EQ(result.exit_status, 0) << result.output;
  EXPECT_NE(result.output.find("Read salinity concentrations: Datasets/Salinity"), std::string::npos)
      << result.output;
  return outputs_of(dir, result.output);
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
  const qel::test::TeamOnEveryGrid team;  // the loops of a small grid on the threads too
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
  const qel::test::TeamOnEveryGrid team;  // the loops of a small grid on the threads too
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
// its fields (8e-8). Through a gate, a weir or a culvert the basins come to
// rest with a cell of 5 ppt beside one of 35 ppt across the structure's
// side, which the little diffusion left at rest keeps exchanging with: an
// exchange below half the last digit of the saltier cell's salinity, which
// each cell keeps below its last digit rather than rounding it away on one
// side only (it was: 3.4e-6 and 3.9e-6 in 12 h, the culvert's basins
// 1.0e-5; now 8e-7 and 1.2e-6). The culvert's salt goes with the flow its
// ends' continuity passed: at level ends its flow formula keeps a flow that
// the level corrections cancel, and salt sent with that flow was made from
// nothing (2.4e-3).
TEST(SalBasinsProgram, SaltIsKeptOverTwelveHours) {
  struct Case {
    const char* name;
    std::vector<int> open_cells;
    bool all_water;
    std::string cards;
    double bound;
  };
  std::vector<Case> cases{{"closed basin", {}, true, "", 3e-7}};
  for (const qel::test::BasinStructure& c : qel::test::basin_structures)
    cases.push_back({c.name, c.open_cells, false, c.cards, 3e-6});
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    const Outputs one = run_case(c.open_cells, c.all_water, c.cards, 1, 12.0);
    ASSERT_EQ(one.times.size(), 241u);
    EXPECT_LT(drift(salt(one)), c.bound) << "relative drift of the salt";
    expect_in_range(one);
  }
}

namespace {

// Twelve hours of basins under a 12 m/s wind that turns from west to east
// between 5 and 7 h, on ni x nj square cells of `size` m, `depth` m deep,
// the input cells in `land` inactive; the initial salinity from ic.h5 (with
// the level 0 m) or, with `salinity` empty, from the cards. Output every
// hour.
struct WindBasin {
  const char* name;
  int ni, nj;
  float size, depth;
  std::vector<int> land;
  std::vector<float> salinity;
  std::string cards;
  int mound_cell = 0;     // input cell of a rubble mound (0: none), whose water
  float porosity = 1.0f;  // stands over this share of its area
};

Outputs run_wind_basin(const WindBasin& b, int threads) {
  TempDir dir(std::string(b.name).substr(0, 12) + "_" + std::to_string(threads));
  const int n = b.ni * b.nj;
  qel::test::GridFixture grid;
  grid.coords_i.clear();
  grid.coords_j.clear();
  for (int i = 1; i <= b.ni; ++i) grid.coords_i.push_back(b.size * static_cast<float>(i));
  for (int j = 1; j <= b.nj; ++j) grid.coords_j.push_back(b.size * static_cast<float>(j));
  grid.cell_types = std::vector<int>(static_cast<size_t>(n), 1);
  for (int f : b.land) grid.cell_types[static_cast<size_t>(f - 1)] = 0;
  grid.depth = std::vector<float>(static_cast<size_t>(n), b.depth);
  qel::test::write_grid_file(dir.file("run_grid.h5"), grid);
  std::string ic;
  if (!b.salinity.empty()) {
    qel::test::write_dataset(dir.file("ic.h5"), qel::test::scalar_dataset("Datasets/Water_Elevation", {0.0},
                                                                          {std::vector<float>(b.salinity.size())}));
    auto sal_ic = qel::test::scalar_dataset("Datasets/Salinity", {0.0}, {b.salinity});
    sal_ic.units = "ppt";
    qel::test::write_dataset(dir.file("ic.h5"), sal_ic);
    ic = "INITIAL_CONDITION_FILE ic.h5\n";
  }
  dir.write("speed.xys", "XYS 1 4\n0 12\n5 12\n7 12\n100 12\n");
  dir.write("direction.xys", "XYS 2 4\n0 270\n5 270\n7 90\n100 90\n");
  dir.write("points.txt", "x y salinity\n2250 750 35\n9750 1250 20\n17250 750 5\n");
  dir.write("run.qelcards",
            "BATHYMETRY_DATASET run_grid.h5 MyGrid/Datasets/Depth\nGRID_CELL_TYPES MyGrid/PROPERTIES/CellTypes\n"
            "MANNINGS_N_CONSTANT 0.025\nDURATION_RUN 12.01\nDURATION_RAMP 0.5 hrs\n"
            "WIND_SPEED_CURVE speed.xys\nWIND_DIRECTION_CURVE direction.xys\nCALC_SALINITY ON\n" +
                ic + "TIME_LIST_1 1 0 12.01 1\nWSE_OUT_TIMES_LIST 1\nSALT_OUT_TIMES_LIST 1\nNUM_THREADS " +
                std::to_string(threads) + "\n" + b.cards + "END_PARAMETERS\n");
  const auto result = run_on_team(dir);
  const size_t tail = result.output.size() > 3000 ? result.output.size() - 3000 : 0;
  EXPECT_EQ(result.exit_status, 0) << result.output.substr(tail);
  return outputs_of(dir, result.output);
}

// The largest relative change from the first output of the water and of the
// salt in it (area x depth, times the salinity) over the wet cells, a rubble
// mound's cell at its porosity's share of its area.
std::pair<double, double> water_and_salt_drift(const Outputs& out, const WindBasin& b) {
  const size_t n = static_cast<size_t>(b.ni * b.nj);
  std::vector<double> water, salt;
  for (size_t t = 0; t < out.times.size(); ++t) {
    double w = 0.0, s = 0.0;
    for (size_t f = 0; f < n; ++f) {
      const size_t k = t * n + f;
      if (out.level[k] == -999.0f || out.salinity[k] == -999.0f) continue;
      const double share = static_cast<int>(f) + 1 == b.mound_cell ? b.porosity : 1.0;
      const double v = share * b.size * b.size * (out.level[k] + b.depth);
      w += v;
      s += v * out.salinity[k];
    }
    water.push_back(w);
    salt.push_back(s);
  }
  return {drift(water), drift(salt)};
}

// A closed basin of ni x nj square cells of `size` m, `depth` m deep, at
// rest, its initial salinity from scatter points (x, y, ppt); the first
// output (0 h) of level and salinity, and the console.
struct ScatterBasin {
  int ni, nj;
  float size, depth;
  std::vector<std::array<float, 3>> points;
  std::string cards = {};  // more cards
};

Outputs run_scatter_basin(const ScatterBasin& b, int threads) {
  TempDir dir("scatter_" + std::to_string(b.ni) + "_" + std::to_string(threads));
  const auto grid = qel::test::uniform_grid(b.ni, b.nj, b.size, b.size, [&](int, int) { return b.depth; });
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
                std::to_string(threads) + "\n" + b.cards + "END_PARAMETERS\n");
  const auto result = run_on_team(dir);
  EXPECT_EQ(result.exit_status, 0) << result.output;
  return outputs_of(dir, result.output);
}

}  // namespace

// The scatter points spread over a closed basin, every cell of which is
// water: nothing is left dry at 0 ppt by the set-up, a lone point fills the
// basin, three points hold their cells and the field stays between them;
// the basin stays at rest, the same on one and four threads.
TEST(SalBasinsProgram, ScatterInitialSalinityFillsAClosedBasin) {
  const qel::test::TeamOnEveryGrid team;  // the loops of a small grid on the threads too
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

// Smoothing sweeps that end above their tolerance leave the field of the
// last sweep, and the start-up says so, naming the residual and the card
// that gives more sweeps; a field that meets the tolerance is not warned of.
// (The sweeps solve their rows unrelaxed: six of them with the default
// solver, which ended short on the first basin while they were relaxed, now
// smooth it; six of the Gauss-Seidel solver's do not.)
TEST(SalBasinsProgram, ScatterSmoothingShortOfItsToleranceIsWarned) {
  const std::array<float, 3> p1 = {2250.0f, 750.0f, 35.0f}, p2 = {9750.0f, 1250.0f, 20.0f},
                             p3 = {17250.0f, 750.0f, 5.0f};
  const std::string warning = "WARNING: Salinity initial condition: the smoothing sweeps ended above their tolerance\n"
                              "   Sweeps:           6 (three times SALINITY_MAX_ITERATIONS)\n  Residual: ";
  const std::string advice = "tolerance: 1e-05\n"
                             "  The field of the last sweep is used; a larger SALINITY_MAX_ITERATIONS smooths it further\n";
  struct Case {
    ScatterBasin basin;
    bool warned;
  };
  const Case cases[] = {
      {{40, 4, 500.0f, 5.0f, {p1, p2, p3}, "SALINITY_MAX_ITERATIONS 2\nMATRIX_SOLVER GAUSS-SEIDEL\n"}, true},
      {{10, 10, 100.0f, 5.0f, {{{450.0f, 450.0f, 20.0f}}}}, false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.basin.ni);
    const Outputs out = run_scatter_basin(c.basin, 1);
    const size_t at = out.console.find(warning);
    EXPECT_EQ(at != std::string::npos, c.warned) << out.console;
    if (c.warned) {
      EXPECT_NE(out.console.find(advice, at), std::string::npos) << out.console;
    }
  }
}

// Salt carried through a weir, a gate and a culvert in a dike between two
// basins of 41 x 3 cells of 500 m (35 ppt west, 5 east) while a turning
// wind drives the water one way and then the other, and in a basin of
// 40 x 4 cells with an inert culvert, in both time schemes. The upstream
// side of a structure gives up the salinity its solve ends with; the
// receiving side must take that same salinity, not the one from before the
// step, or salt is made as fresher or saltier water reaches the structure
// (7.6e-5 through the weir, 9.3e-5 and 3.1e-5 through the gate at 300 and
// 60 s). The sweeps solve for the change of the salinity from differences
// and keep what lies below each cell's last digit, so the salt drifts by
// less than 6.5e-7 in 12 h (it was up to 6.1e-6, one-signed), the gate at
// 60 s with its water, which drifts by 5e-7; a flap, which passes the west
// basin's water east once the wind has turned, likewise. A rubble mound's
// cell holds its water, and the salt in it, over its porosity's share of its
// area: its salt's time term took the whole area, and the basins' salt,
// counted as their water, drifted by 1.0e-3 under either scheme (now 9e-9
// at most, as the water). One and four threads write the same fields for
// the weir.
TEST(SalBasinsProgram, SaltIsKeptThroughStructuresUnderATurningWind) {
  const qel::test::TeamOnEveryGrid team;  // the loops of a small grid on the threads too
  std::vector<int> dike;
  std::vector<float> split;
  for (int f = 1; f <= 41 * 3; ++f) {
    if ((f - 1) % 41 + 1 == 21 && f != 62) dike.push_back(f);
    split.push_back((f - 1) % 41 + 1 <= 20 ? 35.0f : 5.0f);
  }
  const std::string inert = "CULVERT 1 2 3 2 0 1.0 1.0 10 10 100 0.5 1.0 0.5 1.0 0.04 0.02 0 180\n";
  const std::string gate = "TIDE_GATE 1 1 62 1.0 2 0.8 0.8 2.0 -3.0 1\nTIDE_GATE_OPERATION_SCHEDULE 4 0\n";
  const std::string mound = "RUBBLE_MOUND 1 1 62 0.5 0.4 1\n";
  const WindBasin cases[] = {
      {"basin, two-level", 40, 4, 500.0f, 5.0f, {}, {}, "HYDRO_TIMESTEP 300\nSALINITY_IC_ASCII points.txt\n" + inert},
      {"basin, three-level", 40, 4, 500.0f, 5.0f, {}, {},
       "HYDRO_TIMESTEP 300\nTEMPORAL_SCHEME THREE-LEVEL\nSALINITY_IC_ASCII points.txt\n" + inert},
      {"weir in a dike", 41, 3, 500.0f, 5.0f, dike, split, "HYDRO_TIMESTEP 300\nWEIR 1 1 62 1.0 2 1 0.8 0.8 -3.5 1\n"},
      {"gate at 300 s", 41, 3, 500.0f, 5.0f, dike, split, "HYDRO_TIMESTEP 300\n" + gate},
      {"gate at 60 s", 41, 3, 500.0f, 5.0f, dike, split, "HYDRO_TIMESTEP 60\n" + gate},
      {"flap at 60 s", 41, 3, 500.0f, 5.0f, dike, split,
       "HYDRO_TIMESTEP 60\nTIDE_GATE 1 1 62 1.0 2 0.8 0.8 2.0 -3.0 1\nTIDE_GATE_OPERATION_SCHEDULE 3 0\n"},
      {"mound at 300 s", 41, 3, 500.0f, 5.0f, dike, split, "HYDRO_TIMESTEP 300\n" + mound, 62, 0.4f},
      {"mound at 60 s", 41, 3, 500.0f, 5.0f, dike, split, "HYDRO_TIMESTEP 60\n" + mound, 62, 0.4f},
      {"mound, three-level", 41, 3, 500.0f, 5.0f, dike, split,
       "HYDRO_TIMESTEP 300\nTEMPORAL_SCHEME THREE-LEVEL\n" + mound, 62, 0.4f},
      {"culvert", 41, 3, 500.0f, 5.0f, dike, split,
       "HYDRO_TIMESTEP 300\nCULVERT 1 43 81 2 0 2.0 2.0 -4.5 -4.5 1000 0.5 1.0 0.5 1.0 0.04 0.02 0 180\n"},
  };
  for (const WindBasin& b : cases) {
    SCOPED_TRACE(b.name);
    const Outputs one = run_wind_basin(b, 1);
    ASSERT_EQ(one.times.size(), 13u);
    ASSERT_EQ(one.salinity.size(), one.times.size() * static_cast<size_t>(b.ni * b.nj));
    const auto [water, salt] = water_and_salt_drift(one, b);
    EXPECT_LT(water, 1e-6) << "relative drift of the water";
    EXPECT_LT(salt, 1.5e-6) << "relative drift of the salt";
    for (size_t k = 0; k < one.salinity.size(); ++k) {
      if (one.salinity[k] == -999.0f) continue;
      EXPECT_GE(one.salinity[k], 5.0f - 1e-4f) << k;
      EXPECT_LE(one.salinity[k], 35.0f + 1e-4f) << k;
    }
    if (std::string(b.name) == "weir in a dike") {
      const Outputs four = run_wind_basin(b, 4);
      EXPECT_EQ(one.level, four.level);
      EXPECT_EQ(one.salinity, four.salinity);
    }
  }
}
