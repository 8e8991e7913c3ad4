// A basin filled through a flux string and then left at rest, through the
// qel program under both time schemes, on a Cartesian and a telescoping grid
// and on quad and triangle meshes: the water its levels hold at rest is the
// water the string delivered, the balance books that, and a hot start
// written after the first step continues as the whole run.
#include <gtest/gtest.h>

#include <cmath>
#include <filesystem>
#include <functional>
#include <string>
#include <vector>

#include "bnd_file_fixture.h"
#include "flow/basin_program.h"
#include "mesh_kinds_fixture.h"
#include "support/thread_summary.h"

using namespace qel::test;

namespace {

// How the basin is filled: 10 x 3 cells (or squares) of 100 m, 2 m deep,
// closed but for the west side, whose string takes the flux of an xys curve
// (dt 300 s, the forcing ramped in over 0.25 h); the basin is at rest at
// the end of the run.
struct Fill {
  const char* name;
  std::string curve;  // fill.xys
  std::string units;  // of the flux
  double flux_hours;  // the flux flows until then, the basin is still from rest_hours
  double rest_hours;
  std::function<double(double)> rate;  // m^3/s into the basin at a time in hours
};

std::vector<Fill> fills() {
  return {{"20 m^3/s for 2 h", "XYS 1 4\n0 20\n2 20\n2.01 0\n100 0\n", "m^3/s/boundary", 2.0, 6.0,
           [](double t) { return t <= 2.0 + 1e-9 ? 20.0 : 0.0; }},
          // Into each of the three cells for 3 h, out of it for 3 h.
          {"20 m^3/s a cell, reversing at 3 h", "XYS 1 6\n0 20\n3 20\n3.01 -20\n6 -20\n6.01 0\n100 0\n",
           "m^3/s/cell", 6.0, 9.0, [](double t) { return t <= 3.0 + 1e-9 ? 60.0 : t <= 6.0 + 1e-9 ? -60.0 : 0.0; }}};
}

std::string fill_cards(const Fill& f) {
  return "WATER_BALANCE ON\nBOUNDARY_BEGIN\n  CELLSTRING run.bid 1\n  FLUX_BEGIN\n    FLUX_CURVE fill.xys\n"
         "    FLUX_UNITS " + f.units + "\n  FLUX_END\nBOUNDARY_END\n";
}

// What the string delivered by `hours`: each step of 300 s brings the flux
// at its end, times the ramp there (half a cosine over the first 0.25 h).
double delivered(const Fill& f, double hours) {
  double v = 0.0;
  for (int n = 1; n * 300.0 <= hours * 3600.0 + 1e-6; ++n) {
    const double t = n * 300.0;
    const double ramp = 0.5 - 0.5 * std::cos(3.14159265358979323846 * std::min(t, 900.0) / 900.0);
    v += f.rate(t / 3600.0) * ramp * 300.0;
  }
  return v;
}

// One of the four layouts of the basin: writes the grid or mesh, the west
// string run.bid and run.qelcards with `cards`; knows the area of each
// element or cell in the order of the datasets.
struct Layout {
  std::string name;
  std::function<void(const TempDir& dir, const std::string& cards)> write;
  std::vector<double> area;
};

std::vector<Layout> layouts() {
  std::vector<Layout> all;
  const std::vector<double> squares(30, 1.0e4);
  all.push_back({"Cartesian grid",
                 [](const TempDir& dir, const std::string& cards) {
                   write_grid_file(dir.file("run_grid.h5"),
                                   uniform_grid(10, 3, 100.0f, 100.0f, [](int, int) { return 2.0f; }));
                   dir.write("run.bid", bid_text({{1, 11, 21}}));
                   dir.write("run.qelcards",
                             "QEL_VERSION 1.0\nBATHYMETRY_DATASET run_grid.h5 MyGrid/Datasets/Depth\n"
                             "GRID_CELL_TYPES MyGrid/PROPERTIES/CellTypes\nHYDRO_TIMESTEP 300 sec\n"
                             "DURATION_RAMP 0.25 hrs\nMANNINGS_N_CONSTANT 0.025\n" +
                                 cards + "END_PARAMETERS\n");
                 },
                 squares});
  all.push_back({"telescoping grid", [](const TempDir& dir, const std::string& cards) { write_grid_case(dir, cards); },
                 squares});
  for (const MeshShape shape : {MeshShape::quad, MeshShape::tri}) {
    const KindsMesh m = kinds_mesh(shape);
    all.push_back({m.name, [m](const TempDir& dir, const std::string& cards) { write_kinds_case(dir, m, cards); },
                   m.area});
  }
  return all;
}

ProgramResult run_fill(const TempDir& dir, const Layout& layout, const Fill& fill, const std::string& cards) {
  dir.write("fill.xys", fill.curve);
  layout.write(dir, cards + fill_cards(fill));
  return run_program(qel_program(), {dir.file("run.qelcards")}, "", dir.dir());
}

// The water above the start level the levels of the restart block hold
// (each the level with the remainder below its last digit).
double volume_above_start(const TempDir& dir, const Layout& layout) {
  const std::string hot = dir.file("Hot_Start.h5");
  const auto p = h5::values<float>(hot, "/Restart/Flow/p");
  const auto prem = h5::values<float>(hot, "/Restart/Flow/prem");
  EXPECT_GE(p.size(), layout.area.size());
  double v = 0.0;
  for (size_t c = 0; c < layout.area.size() && c < p.size(); ++c)
    v += layout.area[c] * (double(p[c]) + prem[c]) * level_per_pressure;
  return v;
}

std::string tail(const std::string& text) { return text.substr(text.size() > 2000 ? text.size() - 2000 : 0); }

}  // namespace

// Under three levels the first step is taken on two; the second then read
// the start as its older level, and its time term (the sum tcoef1 h - tcoef3
// h_old, which the fluxes alone move) took half the first step's change of
// level a second time: at rest the basin held 138,750 m^3 where the string
// had delivered 138,000 (the level 0.4625 m for 0.4600), and the balance,
// booking 1.380e5, did not see it; a flux reversing at 3 h left it 2,250
// m^3 high. Two levels held 138,000.00. At rest each layout holds what was
// delivered under both schemes, and the balance's storage books it.
TEST(FillThenRestProgram, LevelsAtRestHoldTheWaterDelivered) {
  ASSERT_NEAR(delivered(fills()[0], 6.0), 138000.0, 1e-6);
  for (const Fill& fill : fills())
    for (const Layout& layout : layouts())
      for (const char* scheme : {"TWO-LEVEL", "THREE-LEVEL"}) {
        SCOPED_TRACE(std::string(fill.name) + ", " + layout.name + ", " + scheme);
        TempDir dir;
        const std::string hours = std::to_string(fill.rest_hours);
        const auto result = run_fill(dir, layout, fill,
                                     std::string("TEMPORAL_SCHEME ") + scheme + "\nDURATION_RUN " + hours +
                                         " hrs\nHOT_START_TIME " + hours + "\n");
        ASSERT_EQ(result.exit_status, 0) << tail(result.output);
        const double water = delivered(fill, fill.rest_hours), moved = delivered(fills()[0], 6.0);
        EXPECT_NEAR(volume_above_start(dir, layout), water, 1e-6 * moved);
        const BalanceReport balance = last_balance(read_file(dir.file("QEL_DIAG.txt")));
        ASSERT_EQ(balance.cumulative.size(), 5u);
        // The balance prints four digits.
        EXPECT_NEAR(balance.cumulative[0], water, 6e-4 * moved);
        EXPECT_NEAR(balance.cumulative[1], -water, 6e-4 * moved);
        EXPECT_LT(std::fabs(balance.percent), 1e-4);
      }
}

// A hot start written after the first step (the step on two levels that
// opens a three-level run) continues as the whole run, to the last bit.
TEST(FillThenRestProgram, HotStartAfterTheFirstStepContinuesBitForBit) {
  for (const Layout& layout : layouts())
    for (const char* scheme : {"TWO-LEVEL", "THREE-LEVEL"}) {
      SCOPED_TRACE(layout.name + ", " + scheme);
      const std::string cards = std::string("TEMPORAL_SCHEME ") + scheme +
                                "\nDURATION_RUN 1 hrs\nTIME_LIST_1 1 0 1 0.5\nWSE_OUT_TIMES_LIST 1\n"
                                "VEL_OUT_TIMES_LIST 1\n";
      TempDir whole("whole"), second("second");
      const auto first = run_fill(whole, layout, fills()[0], cards + "HOT_START_TIME 0.0833333\n");
      ASSERT_EQ(first.exit_status, 0) << tail(first.output);
      ASSERT_EQ(h5::values<int>(whole.file("Hot_Start.h5"), "/Restart/Clock/ntime").at(0), 1);
      std::filesystem::copy_file(whole.file("Hot_Start.h5"), second.file("restart.h5"));
      const auto next = run_fill(second, layout, fills()[0], cards + "INITIAL_CONDITION_FILE restart.h5\n");
      ASSERT_EQ(next.exit_status, 0) << tail(next.output);
      expect_same_last_outputs(whole, second, {"Water_Elevation", "Current_Velocity"});
    }
}

// The three-level fill, its loops run on the team, writes the same files on
// one thread and on four.
TEST(FillThenRestProgram, ThreeLevelFillIsTheSameOnOneAndFourThreads) {
  TeamOnEveryGrid team;
  for (const Layout& layout : layouts()) {
    SCOPED_TRACE(layout.name);
    std::vector<std::vector<float>> values[2];
    for (const int threads : {1, 4}) {
      TempDir dir(std::to_string(threads));
      const auto result = run_fill(dir, layout, fills()[0],
                                   "TEMPORAL_SCHEME THREE-LEVEL\nDURATION_RUN 3 hrs\nTIME_LIST_1 1 0 3 0.5\n"
                                   "WSE_OUT_TIMES_LIST 1\nVEL_OUT_TIMES_LIST 1\nNUM_THREADS " +
                                       std::to_string(threads) + "\n");
      ASSERT_EQ(result.exit_status, 0) << tail(result.output);
      EXPECT_TRUE(summary_reports_threads(read_file(dir.file("QEL_DIAG.txt")), threads));
      values[threads == 1 ? 0 : 1] = solution_values(dir);
    }
    expect_same_values(values[0], values[1]);
  }
}
