// Starting qel runs from initial-condition and hot-start files: a file that
// cannot serve stops the run before any output file is touched; a run
// started from a hot-start file written mid-run ends bit for bit as the
// continuous run (fields and flow statistics, one and four threads), in a
// closed basin with a seiche, in a bay with a tide and between two basins
// joined by a culvert or a scheduled gate; a continuation in the same directory writes no time
// twice.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <functional>
#include <sstream>
#include <string>
#include <vector>

#include "base/text_format.h"
#include "boundary/bnd_file_fixture.h"
#include "h5_read.h"
#include "seiche_case.h"
#include "io/xmdf.h"
#include "support/full_disk.h"
#include "support/grid_fixtures.h"
#include "support/run_helpers.h"
#include "support/run_program.h"
#include "support/xmdf_fixture.h"

namespace h5 = qel::test::h5;
using qel::test::full_disk_usable;
using qel::test::read_file;
using qel::test::RunDir;
using qel::test::TempDir;

namespace {

constexpr int ni = qel::test::seiche_ni, nj = qel::test::seiche_nj;
using qel::test::ascii_level;
using qel::test::seiche_level;

const std::string seiche_output =
    "HYDRO_TIMESTEP 15 sec\nFLOW_STATISTICS 0 0.5 0.05\nTIME_LIST_1 1 0 1 0.125\nWSE_OUT_TIMES_LIST 1\n"
    "VEL_OUT_TIMES_LIST 1\n";

// The basin in `dir`, started from ic.dat unless the cards name a file.
void write_seiche(const RunDir& dir, const std::string& cards) { qel::test::write_seiche_case(dir, seiche_output, cards); }

// The bay of `columns` x `rows` cells open to the east with a tide of two
// constituents, from rest.
void write_tidal_bay_of(const RunDir& dir, int columns, int rows, const std::string& cards) {
  std::vector<int> mouth;
  for (int j = 1; j <= rows; ++j) mouth.push_back(columns * j);
  dir.write("bay.tel", qel::test::tel_grid_text(columns, rows));
  dir.write("bay.bid", qel::test::bid_text({mouth}));
  dir.write("bay.qelcards",
            "QEL_VERSION 1.0\nSTARTING_DATE_TIME 2011-07-21 00:00:00\nHYDRO_TIMESTEP 300 sec\n"
            "RAMP_DURATION 1.5 hrs\nMANNINGS_N_CONSTANT 0.025\nFLOW_STATISTICS 0 3 0.5\n"
            "TIME_LIST_1 1 0 3 0.5\nWSE_OUT_TIMES_LIST 1\nVEL_OUT_TIMES_LIST 1\n" +
                cards +
                "BOUNDARY_BEGIN\n  CELLSTRING bay.bid 1\n  WSE_BEGIN\n    WSE_CONSTITUENTS TIDAL\n  WSE_END\n"
                "  TIDAL_CONSTITUENTS_BEGIN\n    CONSTITUENT M2 0.3 40.0\n    CONSTITUENT K1 0.1 200.0\n"
                "  TIDAL_CONSTITUENTS_END\nBOUNDARY_END\nEND_PARAMETERS\n");
}

// The bay of 6 x 4 cells.
void write_tidal_bay(const RunDir& dir, const std::string& cards) { write_tidal_bay_of(dir, ni, nj, cards); }

qel::test::ProgramResult run(const RunDir& dir) { return qel::test::run_bay(dir); }

// The last `n` values of a dataset.
std::vector<float> last(const std::string& file, const std::string& dataset, size_t n) {
  const auto all = h5::values<float>(file, "/Simulation/" + dataset + "/Values");
  return std::vector<float>(all.end() - static_cast<std::ptrdiff_t>(n), all.end());
}

// Points per step of the solution file's level dataset.
size_t points(const std::string& file) { return h5::dims(file, "/Simulation/Water_Elevation/Values").back(); }

// The final level and current and every flow statistics dataset of the two
// runs are the same bit for bit.
void expect_same_results(const RunDir& a, const RunDir& b) {
  const size_t cells = points(a.file("bay_sol.h5"));
  EXPECT_EQ(last(a.file("bay_sol.h5"), "Water_Elevation", cells), last(b.file("bay_sol.h5"), "Water_Elevation", cells));
  EXPECT_EQ(last(a.file("bay_sol.h5"), "Current_Velocity", 2 * cells),
            last(b.file("bay_sol.h5"), "Current_Velocity", 2 * cells));
  const auto names = h5::children(a.file("bay_stat.h5"), "/Simulation");
  ASSERT_GE(names.size(), 19u);
  EXPECT_EQ(names, h5::children(b.file("bay_stat.h5"), "/Simulation"));
  for (const std::string& name : names) {
    EXPECT_EQ(h5::values<float>(a.file("bay_stat.h5"), "/Simulation/" + name + "/Values"),
              h5::values<float>(b.file("bay_stat.h5"), "/Simulation/" + name + "/Values"))
        << name;
  }
}

}  // namespace

namespace {

// The water balance lines (" Current", " Cumulative") and the salinity lines
// ("salmax(...)") of a run's diagnostic file.
std::vector<std::string> balance_lines(const std::string& diag) {
  std::vector<std::string> lines;
  for (const std::string& line : qel::test::lines_of(diag))
    if (line.rfind(" Current", 0) == 0 || line.rfind(" Cumulative", 0) == 0 ||
        line.find("salmax(") != std::string::npos)
      lines.push_back(line);
  return lines;
}

// The case written by `write` (with `cards` and the thread count) runs whole
// with `hot_start` and again in a fresh directory from its hot-start file,
// renamed; the continued run writes `times` and ends as the whole run, and
// its balance and salinity lines are those of the whole run's steps after
// the restart.
void continue_in_fresh_directory(const std::function<void(const RunDir&, const std::string&)>& write,
                                 const std::string& cards,
                                 const std::string& hot_start, const std::vector<double>& times) {
  const qel::test::TeamOnEveryGrid team;  // four threads run the loops of these small grids too
  for (const int threads : {1, 4}) {
    SCOPED_TRACE(threads);
    const std::string common = cards + "NUM_THREADS " + std::to_string(threads) + "\n";
    TempDir root;
    const RunDir whole(root, "whole"), second(root, "second");
    write(whole, common + hot_start);
    const auto first = run(whole);
    ASSERT_EQ(first.exit_status, 0) << first.output;
    ASSERT_TRUE(h5::exists(whole.file("Hot_Start.h5"), "/Restart/Flow"));
    write(second, common + "INITIAL_CONDITION_FILE restart.h5\n");
    std::filesystem::copy_file(whole.file("Hot_Start.h5"), second.file("restart.h5"));
    const auto continued = run(second);
    ASSERT_EQ(continued.exit_status, 0) << continued.output;
    EXPECT_NE(continued.output.find("   Hot Start Time:   " + qel::text::fmt_f(static_cast<float>(times[0]), 10, 3)),
              std::string::npos)
        << continued.output;
    EXPECT_EQ(continued.output.find("WARNING: Flow statistics"), std::string::npos) << continued.output;
    EXPECT_EQ(h5::values<double>(second.file("bay_sol.h5"), "/Simulation/Water_Elevation/Times"), times);
    // The water moved on after the restart.
    const auto start = h5::values<float>(second.file("bay_sol.h5"), "/Simulation/Water_Elevation/Values");
    const auto end = last(second.file("bay_sol.h5"), "Water_Elevation", points(second.file("bay_sol.h5")));
    float change = 0.0f;
    for (size_t k = 0; k < end.size(); ++k) change = std::max(change, std::fabs(end[k] - start[k]));
    EXPECT_GT(change, 1.0e-5f);
    expect_same_results(whole, second);
    const auto whole_lines = balance_lines(read_file(whole.file("QEL_DIAG.txt")));
    const auto continued_lines = balance_lines(read_file(second.file("QEL_DIAG.txt")));
    ASSERT_LE(continued_lines.size(), whole_lines.size());
    EXPECT_EQ(continued_lines, std::vector<std::string>(whole_lines.end() - static_cast<std::ptrdiff_t>(
                                                                             continued_lines.size()),
                                                         whole_lines.end()));
  }
}

}  // namespace

// The seiche started from an ASCII file, its hot start written at mid-run.
TEST(HotStartRestart, SeicheContinuesBitForBit) {
  continue_in_fresh_directory(write_seiche, "DURATION_RUN 0.5 hrs\nINITIAL_CONDITION_FILE ic.dat\n",
                              "HOT_START_TIME 0.25\n", {0.25, 0.375, 0.5});
}

// The seiche carrying a salt front (35 ppt in the west half, 5 ppt in the
// east), with salinity statistics: the hot start falls on a sample time of
// both windows, so the continuation samples at its start the residual of the
// salinity solve of the step before.
TEST(HotStartRestart, SeicheWithSaltContinuesBitForBitAtASampleTime) {
  const auto write = [](const RunDir& dir, const std::string& cards) {
    write_seiche(dir, "CALC_SALINITY ON\nSALINITY_STATISTICS 0 0.5 0.05\n" + cards);
    std::vector<float> salinity;
    for (int j = 1; j <= nj; ++j)
      for (int i = 1; i <= ni; ++i) salinity.push_back(i <= ni / 2 ? 35.0f : 5.0f);
    qel::test::write_dataset(dir.file("ic.h5"), qel::test::scalar_dataset("Datasets/Water_Elevation", {0.0},
                                                                          {seiche_level()}));
    qel::test::write_dataset(dir.file("ic.h5"), qel::test::scalar_dataset("Datasets/Salinity", {0.0}, {salinity}));
  };
  continue_in_fresh_directory(write, "DURATION_RUN 0.5 hrs\nINITIAL_CONDITION_FILE ic.h5\n", "HOT_START_TIME 0.25\n",
                              {0.25, 0.375, 0.5});
}

// The tidal bay from rest, written at 1 h, inside the ramp: the boundary's
// start level goes along.
TEST(HotStartRestart, TidalBayContinuesBitForBit) {
  continue_in_fresh_directory(write_tidal_bay, "DURATION_RUN 3 hrs\n", "HOT_START_TIME 1\n",
                              {1.0, 1.5, 2.0, 2.5, 3.0});
}

namespace {

// A channel mesh of 20 x 4 squares of 100 m (the odd columns split into two
// triangles along the rising diagonal when `mixed`), its nodes 3 m deep at
// the west and 0.5 m above the datum at the east, so that the east end dries
// and wets with the tide: M2 of 0.8 m on the west side, ramp 0.5 h, Manning
// 0.025, steps of 120 s for 6 h, the level and current every hour, flow
// statistics. With `salt` the water of the channel starts at 30 ppt and the
// tide brings 10 ppt (an XMDF cell string carries the series), rain falls
// and a wind blows from the west.
void write_drying_mesh(const RunDir& dir, bool mixed, bool salt, const std::string& cards) {
  constexpr int nx = 20, ny = 4;
  const auto node = [](int i, int j) { return 1 + i + j * (nx + 1); };
  std::ostringstream mesh;
  mesh << "MESH2D\n";
  int e = 0;
  std::vector<int> west;
  for (int j = 0; j < ny; ++j)
    for (int i = 0; i < nx; ++i) {
      const int a = node(i, j), b = node(i + 1, j), c = node(i + 1, j + 1), d = node(i, j + 1);
      if (mixed && i % 2 == 1) {
        mesh << "E3T " << ++e << ' ' << a << ' ' << b << ' ' << c << " 1\n";
        mesh << "E3T " << ++e << ' ' << a << ' ' << c << ' ' << d << " 1\n";
      } else {
        mesh << "E4Q " << ++e << ' ' << a << ' ' << b << ' ' << c << ' ' << d << " 1\n";
        if (i == 0) west.push_back(e);
      }
    }
  for (int j = 0; j <= ny; ++j)
    for (int i = 0; i <= nx; ++i)
      mesh << "ND " << node(i, j) << ' ' << 100 * i << ' ' << 100 * j << ' ' << 3.0 - 3.5 * i / nx << "\n";
  dir.write("mesh.2dm", mesh.str());
  std::string string_card = "CELLSTRING run.bid 1";
  std::string more;
  if (salt) {
    // The salinity of the tide is a series of the string's group.
    qel::test::write_xmdf_groups(dir.file("strings.h5"),
                                 {{"Tide", west, {}, {{"Sal_Times", {0.0f, 10.0f}}, {"Salinity", {10.0f, 10.0f}}}}});
    string_card = "CELLSTRING strings.h5 Tide";
    dir.write("speed.xys", "XYS 1 2\n0 10\n100 10\n");
    dir.write("direction.xys", "XYS 2 2\n0 270\n100 270\n");
    more = "CALC_SALINITY ON\nSALINITY_IC_CONSTANT 30\nSALT_OUT_TIMES_LIST 1\nRAIN_VALUE 0.01 m/hr\n"
           "WIND_SPEED_CURVE speed.xys\nWIND_DIRECTION_CURVE direction.xys\n";
  } else {
    dir.write("run.bid", qel::test::bid_text({west}));
  }
  dir.write("bay.qelcards",
            "QEL_VERSION 1.0\nGRID_FILE mesh.2dm\nSTARTING_DATE_TIME 2011-07-21 00:00:00\nHYDRO_TIMESTEP 120 sec\n"
            "RAMP_DURATION 0.5 hrs\nMANNINGS_N_CONSTANT 0.025\nDURATION_RUN 6 hrs\nTIME_LIST_1 1 0 6 1\n"
            "WSE_OUT_TIMES_LIST 1\nVEL_OUT_TIMES_LIST 1\nWATER_BALANCE ON\nFLOW_STATISTICS 0 6 0.5\n" +
                more + cards + "BOUNDARY_BEGIN\n  " + string_card +
                "\n  WSE_BEGIN\n    WSE_CONSTITUENTS TIDAL\n  WSE_END\n  TIDAL_CONSTITUENTS_BEGIN\n"
                "    CONSTITUENT M2 0.8 0.0\n  TIDAL_CONSTITUENTS_END\nBOUNDARY_END\nEND_PARAMETERS\n");
}

}  // namespace

// A mesh whose east end dries and wets with the tide, continued from a hot
// start at 3 h in a fresh directory, ends as the whole run at 6 h: the face
// bed elevations of a mesh depend on the wet and dry cells of the time they
// were made (the run's start), which the restart keeps. The quad mesh, and
// the mixed mesh with salt, rain and wind, the one under two time levels,
// the other under three, each on 1 and 4 threads. Without the faces' beds in
// the restart the level differed by 1.7e-4 m and the current by 5.9e-3 m/s
// at 6 h.
TEST(HotStartRestart, DryingMeshContinuesBitForBit) {
  for (const bool mixed : {false, true}) {
    const char* scheme = mixed ? "THREE-LEVEL" : "TWO-LEVEL";
    SCOPED_TRACE(std::string(mixed ? "mixed mesh with salt, " : "quad mesh, ") + scheme);
    continue_in_fresh_directory(
        [&](const RunDir& dir, const std::string& cards) { write_drying_mesh(dir, mixed, mixed, cards); },
        std::string("TEMPORAL_SCHEME ") + scheme + "\n", "HOT_START_TIME 3\n", {3.0, 4.0, 5.0, 6.0});
  }
}

namespace {

// Two closed basins of 5 x 3 cells of 20 m, 2 m deep, on either side of a
// land column, joined by `structure` (a culvert from the middle of the west
// basin to the middle of the east one, or a gate in the land column's middle
// cell, then water); the west basin 0.2 m higher at the start (ASCII
// initial-condition file).
void write_basins(const RunDir& dir, const std::string& structure, const std::string& cards) {
  constexpr int columns = 11, rows = 3;
  const bool gate = structure.rfind("TIDE_GATE", 0) == 0 || structure.rfind("WEIR", 0) == 0;
  qel::test::GridFixture grid;
  grid.coords_i.clear();
  grid.coords_j.clear();
  for (int i = 1; i <= columns; ++i) grid.coords_i.push_back(20.0f * static_cast<float>(i));
  for (int j = 1; j <= rows; ++j) grid.coords_j.push_back(20.0f * static_cast<float>(j));
  grid.cell_types = std::vector<int>(columns * rows, 1);
  for (int j = 1; j <= rows; ++j)
    if (!(gate && j == 2)) grid.cell_types[5 + columns * (j - 1)] = 0;
  grid.depth = std::vector<float>(columns * rows, 2.0f);
  qel::test::write_grid_file(dir.file("bay_grid.h5"), grid);
  std::vector<float> level;
  for (int j = 1; j <= rows; ++j)
    for (int i = 1; i <= columns; ++i) level.push_back(i < 6 ? 0.2f : 0.0f);
  dir.write("ic.dat", ascii_level(level));
  dir.write("bay.qelcards",
            "BATHYMETRY_DATASET bay_grid.h5 MyGrid/Datasets/Depth\nGRID_CELL_TYPES MyGrid/PROPERTIES/CellTypes\n"
            "HYDRO_TIMESTEP 20\nMANNINGS_N_CONSTANT 0.02\nDURATION_RUN 0.2\nINITIAL_CONDITION_FILE ic.dat\n"
            "TIME_LIST_1 1 0 1 0.1\nWSE_OUT_TIMES_LIST 1\nVEL_OUT_TIMES_LIST 1\nFLOW_STATISTICS 0 0.2 0.05\n" +
                structure + cards + "END_PARAMETERS\n");
}

// The basins joined by `structure`, continued from a hot start at 0.1 h.
void structure_continues(const std::string& structure, const std::string& cards = "") {
  continue_in_fresh_directory(
      [&](const RunDir& dir, const std::string& cards) { write_basins(dir, structure, cards); }, cards,
      "HOT_START_TIME 0.1\n", {static_cast<double>(0.1f), static_cast<double>(0.2f)});
}

}  // namespace

// The culvert's flow, averaged with the step before, is carried across the
// restart.
TEST(HotStartRestart, CulvertBetweenBasinsContinuesBitForBit) {
  structure_continues("CULVERT 1 14 20 2 0 1.0 1.0 -1.8 -1.8 100 0.5 1.0 0.5 1.0 0.04 0.02 0 180\n");
}

// Rain on the basins and their structure: a culvert through the land column,
// a through-flow weir in its middle cell.
TEST(HotStartRestart, StructuresUnderRainContinueBitForBit) {
  const char* structures[] = {
      "CULVERT 1 14 20 2 0 1.0 1.0 -1.8 -1.8 100 0.5 1.0 0.5 1.0 0.04 0.02 0 180\n",
      "CULVERT 1 14 20 2 0 1.0 1.0 -0.5 -0.5 100 0.5 1.0 0.5 1.0 0.04 0.02 0 180\n",
      "WEIR 1 1 17 1.0 2 1 0.6 0.6 -0.40 1\n",
  };
  for (const char* scheme : {"TWO-LEVEL", "THREE-LEVEL"})
    for (const char* structure : structures) {
      SCOPED_TRACE(std::string(structure) + scheme);
      structure_continues(structure, std::string("RAIN_VALUE 0.02 m/hr\nTEMPORAL_SCHEME ") + scheme + "\n");
    }
}

// A gate on a regular schedule takes its state from the clock.
TEST(HotStartRestart, ScheduledGateBetweenBasinsContinuesBitForBit) {
  structure_continues("TIDE_GATE 1 1 17 1.0 2 0.6 0.6 0.05 -0.5 1\nTIDE_GATE_OPERATION_SCHEDULE 1 3 0 0.105 0.035\n");
}

// A run stopped at 0.375 h and continued in its own directory from its hot
// start at 0.25 h: the solution file holds each time once and ends as the
// continuous run; the statistics window open across both runs closes as in
// the continuous run.
TEST(HotStartRestart, ContinuationInTheSameDirectoryWritesNoTimeTwice) {
  TempDir root;
  const RunDir whole(root, "whole"), same(root, "same");
  write_seiche(whole, "DURATION_RUN 0.5 hrs\nINITIAL_CONDITION_FILE ic.dat\n");
  ASSERT_EQ(run(whole).exit_status, 0);

  write_seiche(same, "DURATION_RUN 0.375 hrs\nINITIAL_CONDITION_FILE ic.dat\nHOT_START_TIME 0.25\n");
  const auto first = run(same);
  ASSERT_EQ(first.exit_status, 0) << first.output;
  EXPECT_NE(first.output.find("WARNING: Flow statistics were not written"), std::string::npos);
  write_seiche(same, "DURATION_RUN 0.5 hrs\nINITIAL_CONDITION_FILE Hot_Start.h5\n");
  const auto second = run(same);
  ASSERT_EQ(second.exit_status, 0) << second.output;
  EXPECT_NE(second.output.find("   Last Output Time:      0.375 hours"), std::string::npos) << second.output;
  EXPECT_EQ(h5::values<double>(same.file("bay_sol.h5"), "/Simulation/Water_Elevation/Times"),
            (std::vector<double>{0.0, 0.125, 0.25, 0.375, 0.5}));
  EXPECT_EQ(h5::values<float>(same.file("bay_sol.h5"), "/Simulation/Water_Elevation/Values"),
            h5::values<float>(whole.file("bay_sol.h5"), "/Simulation/Water_Elevation/Values"));
  expect_same_results(whole, same);
}

// Each unusable initial-condition file stops the run with status 1 and a
// message naming it, before the earlier run's output files are touched.
TEST(HotStartRestart, UnusableFilesStopBeforeAnyOutput) {
  TempDir root;
  const RunDir other(root, "other");
  // A hot-start file of a 4 x 6 basin: as many cells, other centres.
  other.write("bay.tel", qel::test::tel_grid_text(nj, ni));
  other.write("bay.qelcards", "HYDRO_TIMESTEP 600 sec\nDURATION_RUN 0.5 hrs\nHOT_START_TIME 0.5\nEND_PARAMETERS\n");
  ASSERT_EQ(run(other).exit_status, 0);
  // A hot-start file of this basin whose stored level has one value too few.
  const RunDir same(root, "same");
  write_seiche(same, "DURATION_RUN 0.25 hrs\nHOT_START_TIME 0.25\n");
  ASSERT_EQ(run(same).exit_status, 0);

  const std::vector<float> short_level(ni * nj - 1, 0.0f);
  struct Case {
    std::string name;              // the initial-condition file
    std::function<void(const RunDir&)> write;
    std::vector<std::string> lines;
  };
  // The hot-start file of this basin with the first value of one field of
  // its restart group replaced: a value a run cannot have reached.
  const auto mutated = [&](const std::string& name, const std::string& block, const std::string& field,
                           float value) {
    return Case{name,
                [=, &same](const RunDir& d) {
                  std::filesystem::copy_file(same.file("Hot_Start.h5"), d.file(name));
                  const std::string path = "/Restart/" + block + "/" + field;
                  std::vector<float> values = h5::values<float>(d.file(name), path);
                  values[0] = value;
                  hid_t file = -1, group = -1;
                  ASSERT_GE(xmdf::open_file(d.file(name), false, file), 0);
                  ASSERT_GE(xmdf::open_group(file, "Restart/" + block, group), 0);
                  ASSERT_GE(xmdf::write_property_float(group, field, static_cast<int>(values.size()), values.data()),
                            0);
                  xmdf::close_group(group);
                  xmdf::close_file(file);
                },
                {"ERROR: The restart state holds a value no run can use", "  File: ", "  Block: " + block,
                 "  Field: " + field + "\n"}};
  };
  const Case cases[] = {
      // The clock's hours off its seconds, a step beyond the input step, a
      // weighting outside 0..1, a level or a velocity no flow reaches.
      mutated("hours_huge.h5", "Clock", "timehrs", 1.0e30f),
      mutated("hours_ahead.h5", "Clock", "timehrs", 100.0f),
      mutated("hours_negative.h5", "Clock", "timehrs", -5.0f),
      mutated("step.h5", "Clock", "dt", 1.0e30f),
      mutated("weight.h5", "Clock", "impl_weight", 1.0e30f),
      mutated("weight_two.h5", "Clock", "impl_weight", 2.0f),
      mutated("level.h5", "Flow", "eta", 1.0e30f),
      mutated("pressure.h5", "Flow", "p1", -1.0e6f),
      mutated("current.h5", "Flow", "u", 2000.0f),
      mutated("current_earlier.h5", "Flow", "v1", -1500.0f),
      {"missing.h5", [](const RunDir&) {}, {"ERROR: Unable to find Initial Condition File:"}},
      {"short.h5",
       [&](const RunDir& d) {
         qel::test::write_dataset(d.file("short.h5"),
                                  qel::test::scalar_dataset("Datasets/Water_Elevation", {0.0}, {short_level}));
       },
       {"ERROR: Invalid initial conditions size", "  Size of dataset does not match grid.",
        "  Dataset: Datasets/Water_Elevation"}},
      {"short.dat",
       [&](const RunDir& d) {
         std::string text = "BEGVEC\nND 23\nNC 23\nNAME \"Current_Velocity\"\nTS 0 0.0\n";
         for (int k = 0; k < 23; ++k) text += "0 0\n";
         d.write("short.dat", text + "ENDDS\n");
       },
       {"ERROR: Invalid initial conditions size", "  Size of dataset does not match grid\n"}},
      {"other.h5",
       [&](const RunDir& d) { std::filesystem::copy_file(other.file("Hot_Start.h5"), d.file("other.h5")); },
       {"ERROR: Hot start file was written for another grid"}},
      {"empty.h5",
       [](const RunDir& d) {
         qel::test::write_dataset(d.file("empty.h5"),
                                  qel::test::scalar_dataset("Datasets/Salinity", {0.0},
                                                            {std::vector<float>(ni * nj, 30.0f)}));
       },
       {"ERROR: Initial condition file holds no water level, pressure or current velocity"}},
      {"misfit.h5",
       [&](const RunDir& d) {
         std::filesystem::copy_file(same.file("Hot_Start.h5"), d.file("misfit.h5"));
         hid_t file = -1, flow = -1;
         ASSERT_GE(xmdf::open_file(d.file("misfit.h5"), false, file), 0);
         ASSERT_GE(xmdf::open_group(file, "Restart/Flow", flow), 0);
         ASSERT_GE(xmdf::write_property_float(flow, "eta", 3, short_level.data()), 0);
         xmdf::close_group(flow);
         xmdf::close_file(file);
       },
       {"ERROR: The restart state does not fit this run:\neta\n", "  File: "}},
      {"notxmdf.h5", [](const RunDir& d) { d.write("notxmdf.h5", "not an XMDF file"); },
       {"ERROR: Could not open Initial Condition File:"}},
      // A restart group whose values no run can use: a negative step count,
      // a level that is not a number.
      {"badclock.h5",
       [&](const RunDir& d) {
         std::filesystem::copy_file(same.file("Hot_Start.h5"), d.file("badclock.h5"));
         hid_t file = -1, clock = -1;
         ASSERT_GE(xmdf::open_file(d.file("badclock.h5"), false, file), 0);
         ASSERT_GE(xmdf::open_group(file, "Restart/Clock", clock), 0);
         const int ntime = -1;
         ASSERT_GE(xmdf::write_property_int(clock, "ntime", 1, &ntime), 0);
         xmdf::close_group(clock);
         xmdf::close_file(file);
       },
       {"ERROR: The restart state holds a value no run can use", "  File: ", "  Block: Clock", "  Field: ntime"}},
      {"nanflow.h5",
       [&](const RunDir& d) {
         std::filesystem::copy_file(same.file("Hot_Start.h5"), d.file("nanflow.h5"));
         const size_t n = h5::dims(d.file("nanflow.h5"), "/Restart/Flow/eta")[0];
         hid_t file = -1, flow = -1;
         ASSERT_GE(xmdf::open_file(d.file("nanflow.h5"), false, file), 0);
         ASSERT_GE(xmdf::open_group(file, "Restart/Flow", flow), 0);
         const std::vector<float> nan(n, std::nanf(""));
         ASSERT_GE(xmdf::write_property_float(flow, "eta", static_cast<int>(n), nan.data()), 0);
         xmdf::close_group(flow);
         xmdf::close_file(file);
       },
       {"ERROR: The restart state holds a value no run can use", "  File: ", "  Block: Flow", "  Field: eta"}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    const RunDir dir(root, "case_" + c.name);
    write_seiche(dir, "DURATION_RUN 0.5 hrs\nHOT_START_TIME 0.25\nINITIAL_CONDITION_FILE " + c.name + "\n");
    dir.write("bay_sol.h5", "an earlier solution");
    dir.write("Hot_Start.h5", "an earlier hot start");
    c.write(dir);
    const auto result = run(dir);
    EXPECT_EQ(result.exit_status, 1) << result.output;
    size_t at = 0;
    for (const std::string& line : c.lines) {
      const size_t found = result.output.find(line, at);
      ASSERT_NE(found, std::string::npos) << line << "\n" << result.output;
      at = found;
    }
    EXPECT_NE(result.output.find(dir.file(c.name)), std::string::npos) << result.output;
    EXPECT_EQ(read_file(dir.file("bay_sol.h5")), "an earlier solution");
    EXPECT_EQ(read_file(dir.file("Hot_Start.h5")), "an earlier hot start");
    EXPECT_FALSE(std::filesystem::exists(dir.file("bay_stat.h5")));
    EXPECT_FALSE(std::filesystem::exists(dir.file("Hot_Start.h5.tmp")));
  }
}

namespace {

// Runs `dir`'s case with every write to the file ending in `file` failing
// with "No space left on device" once it would reach past byte `after`.
qel::test::ProgramResult run_on_full_disk(const RunDir& dir, const std::string& file, long long after) {
  const qel::test::FullDisk full(file, after);
  return run(dir);
}

}  // namespace

// A disk that fills up while a bay of 40 x 10 cells writes its solution
// file, its statistics file or its hot-start file. A step's values (one
// chunk of 1600 bytes, written when its dataset is flushed or closed) then
// outweigh what the file's structure adds, as in files of real size: the
// structure written at the file's close lands within blocks the file holds,
// and the close succeeds. The run stops with status 1 naming the file, every
// step the file lists reads back as the same step of a run on a normal disk,
// and a hot-start file written before is left as it was. The disk fills at
// half the solution file, less than a step's values short of the end of the
// statistics file (written whole at the run's end), and at half the
// hot-start file.
TEST(WriteFailures, FullDiskStopsTheRunAndKeepsWhatIsListed) {
  if (!full_disk_usable()) GTEST_SKIP() << "no preloaded full disk here";
  TempDir root;
  const std::string cards = "DURATION_RUN 3 hrs\nTIME_LIST_1 1 0 3 0.25\nHOT_START_TIME 2\n";
  const RunDir normal(root, "normal");
  write_tidal_bay_of(normal, 40, 10, cards);
  ASSERT_EQ(run(normal).exit_status, 0);
  struct Row {
    std::string file;
    long long (*full)(long long size);  // the byte the disk is full at, from the normal file's size
  };
  const Row rows[] = {{"bay_sol.h5", [](long long size) { return size / 2; }},
                      {"bay_stat.h5", [](long long size) { return size - 1000; }},
                      {"Hot_Start.h5", [](long long size) { return size / 2; }}};
  for (const Row& row : rows) {
    const std::string& file = row.file;
    SCOPED_TRACE(file);
    const RunDir dir(root, "full_" + file);
    write_tidal_bay_of(dir, 40, 10, cards);
    dir.write("Hot_Start.h5", "an earlier hot start");
    const bool hot = file == "Hot_Start.h5";
    const long long after = row.full(static_cast<long long>(std::filesystem::file_size(normal.file(file))));
    const auto result = run_on_full_disk(dir, hot ? "Hot_Start.h5.tmp" : file, after);
    EXPECT_EQ(result.exit_status, 1) << result.output;
    EXPECT_NE(result.output.find(dir.file(file)), std::string::npos) << result.output;
    if (hot) {
      EXPECT_EQ(read_file(dir.file("Hot_Start.h5")), "an earlier hot start");
      continue;
    }
    size_t shorter = 0;
    for (const std::string& name : h5::children(normal.file(file), "/Simulation")) {
      const std::string path = "/Simulation/" + name;
      if (!h5::exists(dir.file(file), path + "/Times")) {
        ++shorter;
        continue;
      }
      const auto times = h5::values<double>(dir.file(file), path + "/Times");
      const auto whole_times = h5::values<double>(normal.file(file), path + "/Times");
      ASSERT_LE(times.size(), whole_times.size()) << name;
      if (times.size() < whole_times.size()) ++shorter;
      EXPECT_EQ(times, std::vector<double>(whole_times.begin(), whole_times.begin() + times.size())) << name;
      const auto values = h5::values<float>(dir.file(file), path + "/Values");
      const auto whole_values = h5::values<float>(normal.file(file), path + "/Values");
      const size_t listed = whole_values.size() / whole_times.size() * times.size();
      ASSERT_GE(values.size(), listed) << name;
      EXPECT_EQ(std::vector<float>(values.begin(), values.begin() + listed),
                std::vector<float>(whole_values.begin(), whole_values.begin() + listed))
          << name;
    }
    EXPECT_GT(shorter, 0u);
  }
}

// The cell areas do not change: a run continued in its own directory leaves
// the one step of them the first run wrote, in the solution file and in the
// ASCII area file.
TEST(HotStartRestart, ContinuationWritesTheCellAreasOnce) {
  TempDir root;
  const RunDir same(root, "same");
  const std::string areas = "CELL_AREA_OUTPUT ON\nGLOBAL_SUPER_FILES ON\n";
  write_seiche(same, areas + "DURATION_RUN 0.375 hrs\nINITIAL_CONDITION_FILE ic.dat\nHOT_START_TIME 0.25\n");
  ASSERT_EQ(run(same).exit_status, 0);
  write_seiche(same, areas + "DURATION_RUN 0.5 hrs\nINITIAL_CONDITION_FILE Hot_Start.h5\n");
  const auto second = run(same);
  ASSERT_EQ(second.exit_status, 0) << second.output;
  EXPECT_EQ(h5::values<double>(same.file("bay_sol.h5"), "/Simulation/Cell_Area/Times"), (std::vector<double>{0.0}));
  const std::string text = read_file(same.file("bay_area.dat"));
  size_t steps = 0;
  for (size_t at = text.find("TS 0"); at != std::string::npos; at = text.find("TS 0", at + 1)) ++steps;
  EXPECT_EQ(steps, 1u) << text;
}

namespace {

// Adds `raise` to every value of the datasets at `paths` of an XMDF file.
void raise_datasets(const std::string& file, const std::vector<std::string>& paths, float raise) {
  const hid_t id = H5Fopen(file.c_str(), H5F_ACC_RDWR, H5P_DEFAULT);
  ASSERT_GE(id, 0);
  for (const std::string& path : paths) {
    const hid_t dset = H5Dopen2(id, (path + "/Values").c_str(), H5P_DEFAULT);
    ASSERT_GE(dset, 0) << path;
    std::vector<float> values(static_cast<size_t>(h5::dims(file, path + "/Values")[1]));
    ASSERT_GE(H5Dread(dset, H5T_NATIVE_FLOAT, H5S_ALL, H5S_ALL, H5P_DEFAULT, values.data()), 0);
    for (float& v : values) v += raise;
    ASSERT_GE(H5Dwrite(dset, H5T_NATIVE_FLOAT, H5S_ALL, H5S_ALL, H5P_DEFAULT, values.data()), 0);
    H5Dclose(dset);
  }
  H5Fclose(id);
}

}  // namespace

// A hot-start file whose level was raised by 0.5 m after it was written: the
// run starts from the raised level, with a warning naming the file and the
// dataset, and not from the restart state beside it.
TEST(HotStartRestart, EditedDatasetsOverrideTheRestartState) {
  TempDir root;
  const RunDir whole(root, "whole"), edited(root, "edited");
  write_tidal_bay(whole, "DURATION_RUN 2 hrs\nHOT_START_TIME 1\n");
  ASSERT_EQ(run(whole).exit_status, 0);
  std::filesystem::copy_file(whole.file("Hot_Start.h5"), edited.file("restart.h5"));
  raise_datasets(edited.file("restart.h5"), {"/Datasets/Water_Elevation", "/Datasets/Water_Pressure"}, 0.5f);
  write_tidal_bay(edited, "DURATION_RUN 2 hrs\nINITIAL_CONDITION_FILE restart.h5\n");
  const auto result = run(edited);
  ASSERT_EQ(result.exit_status, 0) << result.output;
  EXPECT_NE(result.output.find("WARNING: A dataset of the hot start file was changed after the file was written"),
            std::string::npos)
      << result.output;
  EXPECT_NE(result.output.find("  Dataset: Datasets/Water_Elevation"), std::string::npos) << result.output;
  EXPECT_NE(result.output.find(edited.file("restart.h5")), std::string::npos);
  // The first output, at the start time, is the raised level.
  const size_t cells = points(whole.file("bay_sol.h5"));
  const auto start = h5::values<float>(edited.file("bay_sol.h5"), "/Simulation/Water_Elevation/Values");
  const auto written = h5::values<float>(whole.file("Hot_Start.h5"), "/Datasets/Water_Elevation/Values");
  ASSERT_EQ(written.size(), cells);
  for (size_t k = 0; k < cells; ++k) EXPECT_NEAR(start[k], written[k] + 0.5f, 1e-5f) << k;
}

namespace {

// Sets reals of the restart group's Clock block of `file`.
void set_clock(const std::string& file, const std::vector<std::pair<std::string, float>>& values) {
  hid_t id = -1, clock = -1;
  ASSERT_GE(xmdf::open_file(file, false, id), 0);
  ASSERT_GE(xmdf::open_group(id, "Restart/Clock", clock), 0);
  for (const auto& [name, value] : values) ASSERT_GE(xmdf::write_property_float(clock, name, 1, &value), 0) << name;
  xmdf::close_group(clock);
  xmdf::close_file(id);
}

}  // namespace

// Continued with another weighting than the hot start was written with: the
// card's holds, with a warning giving both (a weighting not set shown as
// such), and the three-level run goes on with the card's time weights, bit
// for bit as from a file written with them. Two-level on both sides is no
// difference.
TEST(HotStartRestart, CardWeightingHoldsOverTheRestoredClock) {
  struct Case {
    std::string written, continued;  // IMPLICIT_WEIGHTING_FACTOR cards
    std::string warning;             // empty: none
  };
  const Case cases[] = {
      {"", "IMPLICIT_WEIGHTING_FACTOR 0\n", ""},
      {"", "IMPLICIT_WEIGHTING_FACTOR 0.5\n",
       "WARNING: IMPLICIT_WEIGHTING_FACTOR differs from the weighting the hot start file was written with\n"
       "  File: not set (two-level), card:      0.5000\n"},
      {"IMPLICIT_WEIGHTING_FACTOR 0.5\n", "IMPLICIT_WEIGHTING_FACTOR 0.8\n",
       "WARNING: IMPLICIT_WEIGHTING_FACTOR differs from the weighting the hot start file was written with\n"
       "  File:      0.5000, card:      0.8000\n"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.written + c.continued);
    TempDir root;
    const RunDir whole(root, "whole"), continued(root, "continued"), reference(root, "reference");
    write_tidal_bay(whole, "DURATION_RUN 2 hrs\nHOT_START_TIME 1\n" + c.written);
    ASSERT_EQ(run(whole).exit_status, 0);
    std::filesystem::copy_file(whole.file("Hot_Start.h5"), continued.file("restart.h5"));
    write_tidal_bay(continued, "DURATION_RUN 2 hrs\nINITIAL_CONDITION_FILE restart.h5\n" + c.continued);
    const auto result = run(continued);
    ASSERT_EQ(result.exit_status, 0) << result.output;
    if (c.warning.empty()) {
      EXPECT_EQ(result.output.find("IMPLICIT_WEIGHTING_FACTOR differs"), std::string::npos) << result.output;
      continue;
    }
    EXPECT_NE(result.output.find(c.warning), std::string::npos) << result.output;
    // The same file with the card's weighting and time weights in its clock.
    const float w = c.continued.find("0.8") != std::string::npos ? 0.8f : 0.5f;
    std::filesystem::copy_file(whole.file("Hot_Start.h5"), reference.file("restart.h5"));
    set_clock(reference.file("restart.h5"),
              {{"impl_weight", w}, {"tcoef1", 1.0f + 0.5f * w}, {"tcoef2", 1.0f + w}, {"tcoef3", 0.5f * w}});
    write_tidal_bay(reference, "DURATION_RUN 2 hrs\nINITIAL_CONDITION_FILE restart.h5\n" + c.continued);
    const auto from_reference = run(reference);
    ASSERT_EQ(from_reference.exit_status, 0) << from_reference.output;
    EXPECT_EQ(from_reference.output.find("IMPLICIT_WEIGHTING_FACTOR differs"), std::string::npos);
    for (const char* dataset : {"Water_Elevation", "Current_Velocity"})
      EXPECT_EQ(h5::values<float>(continued.file("bay_sol.h5"), std::string("/Simulation/") + dataset + "/Values"),
                h5::values<float>(reference.file("bay_sol.h5"), std::string("/Simulation/") + dataset + "/Values"))
          << dataset;
  }
}

// An initial-condition file without a restart group whose level marks two
// cells dry (-999, as the writers mark them): their pressure is the given
// water pressure where the file has one, else that of water standing at the
// bed (the basin's beds: -2 m in the first column, -2.25 m in the second).
TEST(HotStartRestart, NullLevelIsADryCellAtTheGivenPressureOrTheBed) {
  struct Case {
    bool with_pressure;
    float p1, p2;  // the pressure of the two dry cells at the start
  };
  const Case cases[] = {{true, 9.81f * -2.1f, 9.81f * -2.4f}, {false, 9.81f * -2.0f, 9.81f * -2.25f}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.with_pressure);
    TempDir root;
    const RunDir dir(root, "run");
    std::vector<float> level(ni * nj, 0.05f), pressure(ni * nj, 9.81f * 0.05f);
    level[0] = level[1] = -999.0f;
    pressure[0] = c.p1;
    pressure[1] = c.p2;
    qel::test::write_dataset(dir.file("ic.h5"), qel::test::scalar_dataset("Datasets/Water_Elevation", {0.0}, {level}));
    if (c.with_pressure)
      qel::test::write_dataset(dir.file("ic.h5"),
                               qel::test::scalar_dataset("Datasets/Water_Pressure", {0.0}, {pressure}));
    write_seiche(dir, "DURATION_RUN 0.125 hrs\nINITIAL_CONDITION_FILE ic.h5\nPRESSURE_OUTPUT ON\n");
    const auto result = run(dir);
    ASSERT_EQ(result.exit_status, 0) << result.output;
    const auto start = h5::values<float>(dir.file("bay_sol.h5"), "/Simulation/Pressure/Values");
    EXPECT_EQ(start[0], c.p1);
    EXPECT_EQ(start[1], c.p2);
    EXPECT_EQ(start[2], 9.81f * 0.05f);
    // Dry at the start: no level written there.
    const auto level_out = h5::values<float>(dir.file("bay_sol.h5"), "/Simulation/Water_Elevation/Values");
    EXPECT_EQ(level_out[0], -999.0f);
    EXPECT_EQ(level_out[1], -999.0f);
  }
}

// Continued with half the step the hot start was written with: the card's
// step holds, with a warning naming the card and both steps.
TEST(HotStartRestart, CardStepHoldsOverTheRestoredClock) {
  TempDir root;
  const RunDir whole(root, "whole"), halved(root, "halved");
  write_tidal_bay(whole, "DURATION_RUN 2 hrs\nHOT_START_TIME 1\n");
  ASSERT_EQ(run(whole).exit_status, 0);
  std::filesystem::copy_file(whole.file("Hot_Start.h5"), halved.file("restart.h5"));
  write_tidal_bay(halved, "DURATION_RUN 2 hrs\nINITIAL_CONDITION_FILE restart.h5\nHYDRO_TIMESTEP 150 sec\n");
  const auto result = run(halved);
  ASSERT_EQ(result.exit_status, 0) << result.output;
  EXPECT_NE(result.output.find("WARNING: HYDRO_TIMESTEP differs from the step the hot start file was written with\n"
                               "  File:    300.0000 sec, card:    150.0000 sec"),
            std::string::npos)
      << result.output;
  EXPECT_EQ(result.output.find("dt= 300.000"), std::string::npos) << result.output;
  EXPECT_NE(result.output.find("dt= 150.000"), std::string::npos) << result.output;
  EXPECT_EQ(h5::values<double>(halved.file("bay_sol.h5"), "/Simulation/Water_Elevation/Times"),
            (std::vector<double>{1.0, 1.5, 2.0}));
}

// The earlier run's last time stored a float ulp below the listed time, as a
// run killed between its output and its hot start can leave it, in every
// dataset or in one of them: the continuation in the same directory writes
// that listed time again in no dataset, and each keeps its own last time.
TEST(HotStartRestart, LastTimeAnUlpBelowTheListedTimeIsNotWrittenAgain) {
  const double below = static_cast<double>(std::nextafter(0.375f, 0.0f));
  const std::vector<std::string> all = {"Water_Elevation", "Current_Velocity", "Current_Magnitude"};
  const std::vector<std::vector<std::string>> edits = {all, {"Water_Elevation"}, {"Current_Velocity"}};
  for (const auto& edited : edits) {
    SCOPED_TRACE(edited.size() == 1 ? edited[0] : "all");
    TempDir root;
    const RunDir same(root, "same");
    write_seiche(same, "DURATION_RUN 0.375 hrs\nINITIAL_CONDITION_FILE ic.dat\nHOT_START_TIME 0.25\n");
    ASSERT_EQ(run(same).exit_status, 0);
    for (const std::string& dataset : edited) {
      const hid_t id = H5Fopen(same.file("bay_sol.h5").c_str(), H5F_ACC_RDWR, H5P_DEFAULT);
      ASSERT_GE(id, 0);
      const hid_t times = H5Dopen2(id, ("/Simulation/" + dataset + "/Times").c_str(), H5P_DEFAULT);
      ASSERT_GE(times, 0) << dataset;
      std::vector<double> t(4);
      ASSERT_GE(H5Dread(times, H5T_NATIVE_DOUBLE, H5S_ALL, H5S_ALL, H5P_DEFAULT, t.data()), 0);
      t.back() = below;
      ASSERT_GE(H5Dwrite(times, H5T_NATIVE_DOUBLE, H5S_ALL, H5S_ALL, H5P_DEFAULT, t.data()), 0);
      H5Dclose(times);
      H5Fclose(id);
    }
    write_seiche(same, "DURATION_RUN 0.5 hrs\nINITIAL_CONDITION_FILE Hot_Start.h5\n");
    const auto second = run(same);
    ASSERT_EQ(second.exit_status, 0) << second.output;
    for (const std::string& dataset : all) {
      const bool was_edited = std::find(edited.begin(), edited.end(), dataset) != edited.end();
      EXPECT_EQ(h5::values<double>(same.file("bay_sol.h5"), "/Simulation/" + dataset + "/Times"),
                (std::vector<double>{0.0, 0.125, 0.25, was_edited ? below : 0.375, 0.5}))
          << dataset;
    }
  }
}

// Two runs from the same ASCII initial condition in one directory: the
// second begins the solution file afresh, so it holds one series.
TEST(HotStartRestart, RunNotContinuingAHotStartBeginsItsFilesAfresh) {
  TempDir root;
  const RunDir same(root, "same");
  write_seiche(same, "DURATION_RUN 0.25 hrs\nINITIAL_CONDITION_FILE ic.dat\n");
  for (int k = 0; k < 2; ++k) ASSERT_EQ(run(same).exit_status, 0);
  EXPECT_EQ(h5::values<double>(same.file("bay_sol.h5"), "/Simulation/Water_Elevation/Times"),
            (std::vector<double>{0.0, 0.125, 0.25}));
  EXPECT_FALSE(std::filesystem::exists(same.file("bay_sol.h5.new")));
}

// A disk full from the first write of a run's solution file: the run stops
// naming the file and saying the unfinished file was removed; an earlier
// run's file is left as it was, and without one no file is left.
TEST(WriteFailures, FailedFirstStepLeavesNoFile) {
  if (!full_disk_usable()) GTEST_SKIP() << "no preloaded full disk here";
  TempDir root;
  for (const bool earlier : {true, false}) {
    SCOPED_TRACE(earlier);
    const RunDir dir(root, earlier ? "earlier" : "none");
    write_seiche(dir, "DURATION_RUN 0.25 hrs\nINITIAL_CONDITION_FILE ic.dat\n");
    if (earlier) dir.write("bay_sol.h5", "an earlier solution");
    const auto result = run_on_full_disk(dir, "bay_sol.h5.new", 0);
    EXPECT_EQ(result.exit_status, 1) << result.output;
    EXPECT_NE(result.output.find(dir.file("bay_sol.h5")), std::string::npos) << result.output;
    EXPECT_NE(result.output.find("  The unfinished file was removed"), std::string::npos) << result.output;
    EXPECT_FALSE(std::filesystem::exists(dir.file("bay_sol.h5.new")));
    if (earlier) {
      EXPECT_EQ(read_file(dir.file("bay_sol.h5")), "an earlier solution");
    } else {
      EXPECT_FALSE(std::filesystem::exists(dir.file("bay_sol.h5")));
    }
  }
}

// A hot-start write that fails on a full disk removes its torn temporary
// file and leaves the earlier hot-start file as it was.
TEST(WriteFailures, FailedHotStartWriteLeavesNoTemporary) {
  if (!full_disk_usable()) GTEST_SKIP() << "no preloaded full disk here";
  TempDir root;
  const RunDir dir(root, "hot");
  write_seiche(dir, "DURATION_RUN 0.25 hrs\nINITIAL_CONDITION_FILE ic.dat\nHOT_START_TIME 0.125\n");
  dir.write("Hot_Start.h5", "an earlier hot start");
  const auto result = run_on_full_disk(dir, "Hot_Start.h5.tmp", 0);
  EXPECT_EQ(result.exit_status, 1) << result.output;
  EXPECT_FALSE(std::filesystem::exists(dir.file("Hot_Start.h5.tmp")));
  EXPECT_EQ(read_file(dir.file("Hot_Start.h5")), "an earlier hot start");
}

// The seiche with a list every 72 s over 15 s steps: each listed time is
// written once, at the first step at or after it and stamped no later than
// a step after it; the flow does not depend on the list, so the level at
// 0.5 h is the one of a run whose list falls on the steps.
TEST(OutputScheduleProgram, ListOffTheStepsLeavesTheFlowAlone) {
  TempDir root;
  const RunDir aligned(root, "aligned"), offset(root, "offset");
  write_seiche(aligned, "DURATION_RUN 0.5 hrs\nINITIAL_CONDITION_FILE ic.dat\n");
  write_seiche(offset, "DURATION_RUN 0.5 hrs\nINITIAL_CONDITION_FILE ic.dat\nTIME_LIST_1 1 0 0.5 0.02\n");
  ASSERT_EQ(run(aligned).exit_status, 0);
  const auto result = run(offset);
  ASSERT_EQ(result.exit_status, 0) << result.output;
  const auto stamps = h5::values<double>(offset.file("bay_sol.h5"), "/Simulation/Water_Elevation/Times");
  ASSERT_EQ(stamps.size(), 26u);
  for (size_t k = 0; k < stamps.size(); ++k) {
    const double listed = 0.02 * static_cast<double>(k);
    EXPECT_GE(stamps[k], listed - 1e-6) << k;
    EXPECT_LT(stamps[k], listed + 15.0 / 3600.0) << k;
  }
  const size_t cells = points(aligned.file("bay_sol.h5"));
  EXPECT_EQ(last(offset.file("bay_sol.h5"), "Water_Elevation", cells),
            last(aligned.file("bay_sol.h5"), "Water_Elevation", cells));
}
