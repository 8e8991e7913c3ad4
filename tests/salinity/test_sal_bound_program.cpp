// Salinity held within its inputs where cells drain, dry and wet under rain
// and evaporation, through the qel program: a closed lagoon of triangles
// whose corners drain below their beds in a storm, and a bay whose flood
// wets dry land beside the sea under three levels. Counted from the restart
// block (a wet cell's salt is its depth times its salinity plus what it
// holds outside its water, a dry cell's the salt its held water keeps) and
// from the written datasets.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <functional>
#include <sstream>
#include <string>
#include <vector>

#include "boundary/bnd_file_fixture.h"
#include "flow/basin_program.h"
#include "support/storm_bay.h"
#include "support/veering_storm.h"
#include "support/grid_fixtures.h"
#include "support/mesh_fixtures.h"

using namespace qel::test;

namespace {

enum class Cells { triangles, quads, telescoping };

constexpr double lagoon_length = 3000.0;
// The saltiest value put in: the scatter point at x = 100 m, on land dry at the start.
const double top_salinity = std::round((35.0 - 10.0 * 100.0 / lagoon_length) * 100.0) / 100.0;  // 34.67 ppt
// The moving bed's allowance (docs/numerical-behaviour.md): about S dz_b / h, some 0.003 ppt at a
// morphological factor of 10.
constexpr double bed_allowance = 0.003;
// The round-off of a salinity held at its bound (its held salt and held water single precision).
constexpr double bound_round_off = 1e-4;

double lagoon_depth(double x) { return 1.2 * std::sin(pi * x / lagoon_length) - 0.3; }

// The closed lagoon 3 km x 600 m of 30 x 6 squares of 100 m (cut in two,
// or not, or a telescoping grid), 0.9 m deep in the middle and its ends
// 0.3 m above the datum; the level at the datum from an ASCII file; the
// salinity from six points (x 100, 1500, 2900 m; y 100, 500 m) at 35 - 10 x
// / 3 km ppt; rain 10 mm/h and evaporation 4 mm/h (unless `cards` says
// otherwise); latitude 28; a wind-and-pressure field of 9 x 5 nodes,
// hourly, a wind from the west veering 30 degrees an hour to 25 m/s and a
// low of 15 hPa passing east; van Rijn's load of 0.08 mm sand at a
// morphological factor of 10 with `sand`; two levels at 300 s unless
// `cards` says otherwise (a later card replaces an earlier); output every
// half hour; the restart block at the end (`hours`). The bed and the level
// all `datum` lower.
template <class Dir>
ProgramResult run_lagoon(const Dir& dir, Cells cells, double hours, bool sand, const std::string& cards,
                         bool on_team = false, double datum = 0.0) {
  dir.write("field.txt", veering_storm_field());
  std::ostringstream points;
  points << "x y salinity\n";
  for (const int x : {100, 1500, 2900})
    for (const int y : {100, 500}) points << x << ' ' << y << ' ' << std::round((35.0 - 10.0 * x / lagoon_length) * 100.0) / 100.0 << "\n";
  dir.write("points.txt", points.str());
  std::string grid;
  int written = 180;
  if (cells == Cells::telescoping) {
    dir.write("run.tel", tel_grid_text(30, 6, [=](int i) { return lagoon_depth(100.0 * i - 50.0) - datum; }));
    grid = "TELESCOPING run.tel\n";
  } else {
    const auto node_depth = [=](double x) { return lagoon_depth(x) - datum; };
    dir.write("mesh.2dm", cells == Cells::triangles ? mesh_triangle_text(30, 6, 100.0, node_depth)
                                                    : mesh_quad_text(30, 6, 100.0, node_depth));
    grid = "GRID_FILE mesh.2dm\n";
    written = 31 * 7;
  }
  std::ostringstream level;
  level << "DATASET\nOBJTYPE \"grid2d\"\nBEGSCL\nND " << written << "\nNC " << written
        << "\nNAME \"Water_Elevation\"\nTS 0 0.0\n";
  for (int c = 0; c < written; ++c) level << datum << "\n";
  dir.write("ic.dat", level.str() + "ENDDS\n");
  std::ostringstream hh;
  hh.precision(17);
  hh << hours;
  const std::string h = hh.str();
  const std::string all =
      "QEL_VERSION 1.0\nSTARTING_DATE_TIME 2011-07-21 00:00:00\n" + grid +
      "MANNINGS_N_CONSTANT 0.025\nAVERAGE_LATITUDE 28\nINITIAL_CONDITION_FILE ic.dat\n"
      "HYDRO_TIMESTEP 300 sec\nTEMPORAL_SCHEME TWO-LEVEL\nRAIN_VALUE 0.01 m/hr\nEVAPORATION_VALUE 0.004 m/hr\n"
      "DURATION_RUN " + h + " hrs\nDURATION_RAMP 1 hrs\nTIME_LIST_1 1 0 " + h + " 0.5\nWSE_OUT_TIMES_LIST 1\n"
      "SALT_OUT_TIMES_LIST 1\nHOT_START_TIME " + h + "\nCALC_SALINITY ON\nSALINITY_IC_ASCII points.txt\n" +
      veering_storm_cards +
      (sand ? "CALC_SEDIMENT_TRANSPORT ON\nTRANSPORT_FORMULA VAN_RIJN\nSED_TRAN_FORMULATION NET\n"
              "SEDIMENT_GRAIN_SIZE 0.08 mm\nMORPH_ACCEL_FACTOR 10\n"
            : "") +
      (on_team ? "NUM_THREADS 4\n" : "") + cards + "END_PARAMETERS\n";
  dir.write("run.qelcards", all);
  if (!on_team) return run_program(qel_program(), {dir.file("run.qelcards")}, "", dir.dir());
  const TeamOnEveryGrid team;
  return run_program(qel_program(), {dir.file("run.qelcards")}, "", dir.dir());
}

// The beds of the cells as the program forms them: a mesh cell's the mean
// of its nodes' (single precision, in node order), a grid cell's its own.
std::vector<double> lagoon_beds(Cells cells) {
  std::vector<double> bed;
  const auto at = [](int i) { return -static_cast<float>(lagoon_depth(100.0 * i)); };
  for (int j = 0; j < 6; ++j)
    for (int i = 0; i < 30; ++i) {
      if (cells == Cells::telescoping) {
        bed.push_back(-static_cast<float>(lagoon_depth(100.0 * (i + 1) - 50.0)));
      } else if (cells == Cells::quads) {
        bed.push_back(static_cast<float>((((at(i) + at(i + 1)) + at(i + 1)) + at(i)) / 4.0f));
      } else {  // the south-east triangle (nodes i, i + 1, i + 1), then the north-west one (i, i + 1, i)
        bed.push_back(static_cast<float>(((at(i) + at(i + 1)) + at(i + 1)) / 3.0f));
        bed.push_back(static_cast<float>(((at(i) + at(i + 1)) + at(i)) / 3.0f));
      }
    }
  return bed;
}

struct LagoonState {
  double salt = 0.0;
  double lowest = 1e30, highest = -1e30;  // every cell's salinity, held salt over held water included
  int cell_lowest = 0, cell_highest = 0;
  double outside = 0.0;  // the most salt a cell holds outside [0, S (its water)], ppt m
};

// The salt of the restart block (with the three-level share) and the range
// of every cell's salinity: a wet cell's (with what it holds outside its
// water over its water), a dry cell's held salt over its held depth, over
// the cells holding a millimetre of water or a deficit of one; and the most
// salt any cell holds beyond [0, `top`] times its water. The salt a
// cell holds is single precision: where a film of a fraction of a
// millimetre holds it, its last digits are a salinity of 1e-4 ppt.
LagoonState lagoon_state(const std::string& hot, Cells cells, bool sand, bool three_level, double datum,
                         double top = top_salinity + bed_allowance) {
  std::vector<double> bed = lagoon_beds(cells);
  for (double& b : bed) b += datum;
  if (sand) {
    const auto zb = h5::values<float>(hot, "/Restart/Sediment/zb");
    for (size_t c = 0; c < bed.size(); ++c) bed[c] = zb[c];
  }
  const double area = cells == Cells::triangles ? 5000.0 : 10000.0;
  LagoonState s;
  s.salt = restart_salt(hot, bed, area, three_level);
  const auto iwet = h5::values<int>(hot, "/Restart/Flow/iwet");
  const auto p = h5::values<float>(hot, "/Restart/Flow/p");
  const auto prem = h5::values<float>(hot, "/Restart/Flow/prem");
  const auto hdry = h5::values<float>(hot, "/Restart/Flow/hdry");
  const auto sal = h5::values<float>(hot, "/Restart/Salinity/sal");
  const auto rem = h5::values<float>(hot, "/Restart/Salinity/sal_rem");
  const auto held = h5::values<float>(hot, "/Restart/Salinity/sal_held");
  for (size_t c = 0; c < bed.size(); ++c) {
    const double water = iwet[c] == 1 ? (double(p[c]) + prem[c]) * level_per_pressure - bed[c] : double(hdry[c]);
    const double salt = (iwet[c] == 1 ? water * (double(sal[c]) + rem[c]) : 0.0) + held[c];
    const double ceiling = std::max(0.0, top * water);
    const double floor = std::min(0.0, top * water);
    s.outside = std::max({s.outside, salt - ceiling, floor - salt});
    if (std::fabs(water) < 1e-3) continue;
    const double salinity = salt / water;
    if (salinity < s.lowest) s.lowest = salinity, s.cell_lowest = static_cast<int>(c) + 1;
    if (salinity > s.highest) s.highest = salinity, s.cell_highest = static_cast<int>(c) + 1;
  }
  return s;
}

}  // namespace

// Rain beyond evaporation concentrates nothing, so no water of the lagoon may
// grow saltier than the water it starts with, nor fresher than rain. Its corner
// triangles drained below their beds in the storm: a deficit held the salt
// its faces carried away at its own salinity and took in whatever salinity
// refilled it, and that salt joined whole the few millimetres the cell held
// next (1009 ppt in a cell kept wet at 10.94 h, 95.4 ppt in cell 359 at 11 h,
// 76.4 ppt written at a node), while deficits that rain filled held their
// salt below nothing over water (down to -2022 ppt at 12 h). The salt
// outside a cell's bound goes to its neighbours within their room to it;
// that bound was the saltiest value anywhere at the start, 34.67 ppt of the
// scatter point on the dry land at the lagoon's west end, while the wet
// lagoon started at 30.006 ppt from its middle points, and the neighbours
// were filled up to it (30.58 ppt written at 3.5 h, 34.670 in element 173
// at the drying depth at 8.5 h and in cell 359 at 10.75 h without sand).
// Now every cell stays within the salinity wet at the start (written at 0
// h), the moving bed's allowance with sand, in the restart blocks at the
// end (and at 8.5 h on the first row) and in every dataset, on triangles,
// quads and a telescoping grid, under both schemes, at 120 to 600 s, with
// and without evaporation and sand, at the datum and 100 m below it. The
// salt counted from the restart blocks after the first step and at the end
// drifts by up to 4.7e-6 of itself (triangles 100 m below the datum; the
// build before, which broke the bound, by up to 2.3e-6 on these rows). That
// drift is the water's, and moves with the flow's forms at wetting edges:
// step by step the salt changes by the water the flow leaves unbalanced in
// each wet cell times the cell's salinity (the water balance's current line
// sums that water, some 1e-2 m^3 a step, while one cell draining below its
// bed holds up to 13 m^3 of it), and wanders with it by up to 1.1e-6 of
// itself within the 12 h, as much before the bound as after; the salt the
// bound moves between cells stays within 1e-10 of itself.
TEST(SalBoundProgram, LagoonUnderRainStaysWithinItsInputs) {
  struct Row {
    const char* name;
    Cells cells;
    bool sand;
    const char* cards;
    double datum = 0.0;
    double state_hours = 0.0;  // a restart block also read at this hour (0: none)
  };
  const Row rows[] = {
      {"triangles, two levels, 300 s", Cells::triangles, true, "", 0.0, 8.5},
      {"triangles, two levels, 600 s", Cells::triangles, true, "HYDRO_TIMESTEP 600 sec\n"},
      {"triangles, three levels, 120 s", Cells::triangles, true,
       "HYDRO_TIMESTEP 120 sec\nTEMPORAL_SCHEME THREE-LEVEL\n"},
      {"triangles, rain alone, no sand", Cells::triangles, false, "EVAPORATION_VALUE 0 m/hr\n"},
      {"triangles, no sand", Cells::triangles, false, ""},
      {"quads", Cells::quads, true, ""},
      {"telescoping grid", Cells::telescoping, true, ""},
      {"triangles 100 m below the datum", Cells::triangles, true, "", -100.0},
  };
  for (const Row& row : rows) {
    SCOPED_TRACE(row.name);
    const double step = std::string(row.cards).find("600") != std::string::npos   ? 600.0
                        : std::string(row.cards).find("120") != std::string::npos ? 120.0
                                                                                  : 300.0;
    TempDir first("first"), whole("whole");
    const auto a = run_lagoon(first, row.cells, step / 3600.0, row.sand, row.cards, false, row.datum);
    ASSERT_EQ(a.exit_status, 0) << a.output.substr(a.output.size() > 2000 ? a.output.size() - 2000 : 0);
    const auto b = run_lagoon(whole, row.cells, 12.0, row.sand, row.cards, false, row.datum);
    ASSERT_EQ(b.exit_status, 0) << b.output.substr(b.output.size() > 2000 ? b.output.size() - 2000 : 0);
    const auto level = levels(whole);
    const auto salinity = dataset_steps(whole, "Salinity");
    ASSERT_EQ(salinity.size(), 25u);
    // The saltiest water wet at the start, as written at 0 h.
    float wet_start = -1e30f;
    for (size_t c = 0; c < salinity[0].size(); ++c)
      if (written_wet(level[0][c])) wet_start = std::max(wet_start, salinity[0][c]);
    ASSERT_LT(wet_start, top_salinity - 1.0);
    const double top = wet_start + (row.sand ? bed_allowance : bound_round_off);
    const bool three_level = std::string(row.cards).find("THREE-LEVEL") != std::string::npos;
    const LagoonState start =
        lagoon_state(first.file("Hot_Start.h5"), row.cells, row.sand, three_level, row.datum, top);
    const LagoonState end = lagoon_state(whole.file("Hot_Start.h5"), row.cells, row.sand, three_level, row.datum, top);
    // To the round-off of the held salt moved between cells in single
    // precision (1e-7 ppt m, 1e-4 ppt over a millimetre).
    EXPECT_LT(end.outside, 1e-6);
    EXPECT_GE(end.lowest, -1e-4) << "cell " << end.cell_lowest;
    EXPECT_LE(end.highest, top) << "cell " << end.cell_highest;
    EXPECT_NEAR(end.salt, start.salt, 6e-6 * start.salt);
    float lowest = 1e30f, highest = -1e30f;
    for (size_t t = 0; t < salinity.size(); ++t)
      for (size_t c = 0; c < salinity[t].size(); ++c)
        if (written_wet(level[t][c])) {
          lowest = std::min(lowest, salinity[t][c]);
          highest = std::max(highest, salinity[t][c]);
        }
    EXPECT_GE(lowest, 0.0f);
    EXPECT_LE(highest, top);
    if (row.state_hours > 0.0) {
      TempDir part("part");
      const auto c = run_lagoon(part, row.cells, row.state_hours, row.sand, row.cards, false, row.datum);
      ASSERT_EQ(c.exit_status, 0) << c.output.substr(c.output.size() > 2000 ? c.output.size() - 2000 : 0);
      const LagoonState then =
          lagoon_state(part.file("Hot_Start.h5"), row.cells, row.sand, three_level, row.datum, top);
      EXPECT_LT(then.outside, 1e-6) << row.state_hours << " h";
      EXPECT_LE(then.highest, top) << "cell " << then.cell_highest << " at " << row.state_hours << " h";
    }
  }
}

// The console's line ranges over the cells written wet, as the datasets:
// over every wet cell it read 1009.2 and -316.2 ppt on the lagoon, cells
// kept wet while they fill to the drying depth and written dry. At the end
// of the run it equals the range of the last output over the cells the
// restart block holds wet at a level not written dry. The same run on four
// threads, the loops on the team, holds the same restart block.
TEST(SalBoundProgram, ConsoleLineRangesOverTheCellsWrittenWet) {
  TempDir one("one"), four("four");
  const auto a = run_lagoon(one, Cells::triangles, 12.0, true, "");
  ASSERT_EQ(a.exit_status, 0) << a.output.substr(a.output.size() > 2000 ? a.output.size() - 2000 : 0);
  const auto level = levels(one).back();
  const auto iwet = h5::values<int>(one.file("Hot_Start.h5"), "/Restart/Flow/iwet");
  const auto eta = h5::values<float>(one.file("Hot_Start.h5"), "/Restart/Flow/eta");
  const auto sal = h5::values<float>(one.file("Hot_Start.h5"), "/Restart/Salinity/sal");
  float lowest = 1e6f, highest = -1e6f;
  int wet = 0;
  for (size_t c = 0; c < 360; ++c)
    if (iwet[c] == 1 && eta[c] != -999.0f) {
      ++wet;
      lowest = std::min(lowest, sal[c]);
      highest = std::max(highest, sal[c]);
    }
  ASSERT_GT(wet, 0);
  const std::string diag = read_file(one.file("QEL_DIAG.txt"));
  const std::string last = diag.substr(diag.rfind("   salavg="));
  float mean = 0.0f, largest = 0.0f, least = 0.0f;
  int at_max = 0, at_min = 0;
  ASSERT_EQ(std::sscanf(last.c_str(), "   salavg=%f, salmax(%d)=%f, salmin(%d)=%f", &mean, &at_max, &largest, &at_min,
                        &least),
            5)
      << last.substr(0, 100);
  EXPECT_NEAR(largest, highest, 1e-3);
  EXPECT_NEAR(least, lowest, 1e-3);
  EXPECT_LE(largest, top_salinity + bed_allowance);

  const auto b = run_lagoon(four, Cells::triangles, 12.0, true, "", true);
  ASSERT_EQ(b.exit_status, 0) << b.output.substr(b.output.size() > 2000 ? b.output.size() - 2000 : 0);
  ASSERT_NE(read_file(four.file("QEL_DIAG.txt")).find("Team Threshold (QEL_TEAM_MIN_CELLS):  0 cells"),
            std::string::npos);
  for (const char* name : {"/Restart/Salinity/sal", "/Restart/Salinity/sal_held", "/Restart/Flow/p",
                           "/Restart/Sediment/Ctk"}) {
    SCOPED_TRACE(name);
    EXPECT_EQ(h5::values<float>(one.file("Hot_Start.h5"), name), h5::values<float>(four.file("Hot_Start.h5"), name));
  }
}

namespace {

// The bay of 30 x 8 Cartesian cells of 100 m (its bed at the cells' centres,
// all `datum` lower, the level starting at it): at its west column an M2
// tide of 1 m and a K1 of 0.25 m (120 degrees) at 32 ppt, into the channel
// cells of its east column 15 m^3/s of river at 0 ppt, 20 ppt at the start;
// Manning's n 0.025, latitude 40, the storm's field, a ramp of 1 h; the
// levels and salinity written every half hour, the restart block at the
// end (`hours`).
template <class Dir>
ProgramResult run_salt_bay(const Dir& dir, double datum, const char* scheme, int dt, double hours) {
  const Basin b{30, 8, 100.0f, 100.0f,
                [datum](int i, int j) { return static_cast<float>(bay_depth(100.0 * i - 50.0, 100.0 * j - 50.0) - datum); },
                [datum](int, int) { return datum; }};
  std::vector<int> west, east;
  for (int j = 1; j <= 8; ++j) {
    west.push_back(1 + 30 * (j - 1));
    if (std::fabs(100.0 * j - 50.0 - bay_channel(3000.0)) < 110.0) east.push_back(30 * j);
  }
  write_xmdf_groups(dir.file("strings.h5"),
                    {{"West", west, {}, {{"Sal_Times", {0.0f, 100.0f}}, {"Salinity", {32.0f, 32.0f}}}},
                     {"East", east, {}, {{"Sal_Times", {0.0f, 100.0f}}, {"Salinity", {0.0f, 0.0f}}}}});
  dir.write("field.txt", bay_storm_field());
  char clock[160];
  std::snprintf(clock, sizeof clock,
                "HYDRO_TIMESTEP %d sec\nDURATION_RUN %g hrs\nTIME_LIST_1 1 0 %g 0.5\nHOT_START_TIME %g\n", dt, hours,
                hours, hours);
  std::ostringstream offset;
  offset << "    WSE_OFFSET " << datum << "\n";
  return run_basin(
      dir, b,
      "MANNINGS_N_CONSTANT 0.025\nAVERAGE_LATITUDE 40\nTEMPORAL_SCHEME " + std::string(scheme) + "\n" + clock +
          "DURATION_RAMP 1 hrs\nWSE_OUT_TIMES_LIST 1\nSALT_OUT_TIMES_LIST 1\nCALC_SALINITY ON\nSALINITY_IC 20\n" +
          bay_storm_cards +
          "BOUNDARY_BEGIN\n  CELLSTRING strings.h5 West\n  WSE_BEGIN\n    WSE_CONSTITUENTS TIDAL\n" +
          (datum != 0.0 ? offset.str() : std::string()) +
          "  WSE_END\n  TIDAL_CONSTITUENTS_BEGIN\n    CONSTITUENT M2 1.0 0.0\n    CONSTITUENT K1 0.250 120.0\n"
          "  TIDAL_CONSTITUENTS_END\nBOUNDARY_END\n"
          "BOUNDARY_BEGIN\n  CELLSTRING strings.h5 East\n  FLUX_BEGIN\n    FLUX_VALUE 15.0 m^3/s\n  FLUX_END\n"
          "BOUNDARY_END\n");
}

}  // namespace

// The flood under the storm wets the land beside the sea's channel, 0.68 m
// above the datum at (1,050, 50 m), from dry cells holding no water. Such a
// cell's row is held out of the sweeps and the salt its faces brought joins
// its new water after them; water that passed through it in the step made
// that 45.6 ppt, and the bound took what lies above the sea's 32 ppt to the
// cells around. Under three levels it took only a third of it: the salt it
// moved was counted on the cell's water while its salinity took it with the
// new level's weight of 1.5 in the time term. The cell held 36.5 ppt at
// 3.83 h and wrote 32.20 at 4 h. Now every wet cell, in the restart block
// at 4 h, in the console's line at every step and in every output, stays
// within the sea's 32 ppt, 100 m below the datum and at it, under both
// schemes.
TEST(SalBoundProgram, FloodWettingLandUnderThreeLevelsStaysWithinTheSea) {
  struct Row {
    const char* name;
    double datum;
    const char* scheme;
  };
  const Row rows[] = {{"three levels, 100 m below the datum", -100.0, "THREE-LEVEL"},
                      {"three levels at the datum", 0.0, "THREE-LEVEL"},
                      {"two levels", -100.0, "TWO-LEVEL"}};
  constexpr double sea = 32.0, round_off = 1e-3;  // the console prints three decimals
  for (const Row& row : rows) {
    SCOPED_TRACE(row.name);
    TempDir dir;
    const auto result = run_salt_bay(dir, row.datum, row.scheme, 600, 4.0);
    ASSERT_EQ(result.exit_status, 0) << result.output.substr(result.output.size() > 2000 ? result.output.size() - 2000 : 0);
    const auto level = levels(dir);
    const auto salinity = dataset_steps(dir, "Salinity");
    ASSERT_EQ(salinity.size(), 9u);
    const WrittenRange written = written_wet_range(salinity);
    EXPECT_GT(written.high, 31.0f) << "the sea came in";
    EXPECT_LE(written.high, sea + round_off);
    const std::string diag = read_file(dir.file("QEL_DIAG.txt"));
    int lines = 0;
    for (size_t at = diag.find("salmax("); at != std::string::npos; at = diag.find("salmax(", at + 1), ++lines) {
      int cell = 0;
      float highest = 0.0f;
      ASSERT_EQ(std::sscanf(diag.c_str() + at, "salmax(%d)=%f", &cell, &highest), 2) << diag.substr(at, 40);
      EXPECT_LE(highest, sea + round_off) << "cell " << cell << ", line " << lines + 1;
    }
    EXPECT_GE(lines, 24) << "one line a step";
    const auto iwet = h5::values<int>(dir.file("Hot_Start.h5"), "/Restart/Flow/iwet");
    const auto sal = h5::values<float>(dir.file("Hot_Start.h5"), "/Restart/Salinity/sal");
    for (size_t c = 0; c < 240; ++c) {
      if (iwet[c] == 1) {
        EXPECT_LE(sal[c], sea + round_off) << "cell " << c + 1;
      }
    }
  }
}
