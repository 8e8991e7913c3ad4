// Structures beside flats, run by the qel program: a through-flow weir or
// tide gate whose crest lies below the bed of the flat beside it, and a
// culvert out of a flat, draw out of that flat no more water than it holds.
// A reservoir over a flat beside the structure, on a Cartesian grid, on a
// telescoping grid of the same cells and on one whose structure cell joins
// two finer cells, under both schemes; the storm bay of the sediment
// storm runs with a weir across its channel; and the bay without the storm
// with a tide gate on a schedule across it. One and four threads alike.
#include <gtest/gtest.h>

#include <cmath>
#include <map>
#include <sstream>
#include <string>
#include <vector>

#include "boundary/bnd_file_fixture.h"
#include "flow/basin_program.h"
#include "output/h5_read.h"
#include "sediment/sediment_balance_text.h"
#include "structures/struct_series.h"
#include "support/grid_fixtures.h"
#include "support/run_helpers.h"
#include "support/run_program.h"
#include "support/storm_bay.h"
#include "support/storm_sand.h"
#include "support/thread_summary.h"

using namespace qel::test;

namespace {

const char* const below_the_bed = "Wet cell more than the drying depth below its bed";

// The reservoir over the flats, cells of 100 m, beds in m above the datum:
// a reservoir 2 m deep (x < 300 m) and a flat 0.4 m above the datum (x 300
// to 400 m) both at 0.6 m; east of the structure a basin 2 m deep, its
// level held at -0.8 m on its east column. The structure cell stands 0.3 m
// below the datum (under a crest or gate bottom at -0.5 m it keeps that
// bed), 0.7 m below the flat; beside it, land 3 m above the datum.
// `plain`: 7 x 3 cells, the structure the middle cell of column 5, flats
// over all of column 4. `joint`: 4 x 4 cells of 100 m to x = 400 m joined
// to cells of 200 m, the structure the one at (500, 300) m, whose west side
// is a flat cell (350, 250) and a reservoir cell (350, 350) that reaches it
// across the flats' end.
struct Reservoir {
  std::vector<TelCell> cells;  // in input order
  std::vector<int> east;       // the held string
  int structure = 0, flat = 0, across = 0;  // input cells: the structure's, the flat beside it, the basin's beyond
  bool joint = false;
  // In the structure's column.
  bool beside(size_t k) const { return std::fabs(cells[k].x - cells[structure - 1].x) < 1.0; }
  double bed(size_t k) const {
    const TelCell& c = cells[k];
    if (c.x < 300.0) return -2.0;
    if (c.x < 400.0) return joint && c.y > 300.0 ? -2.0 : 0.4;
    if (beside(k)) return static_cast<int>(k) + 1 == structure ? -0.3 : 3.0;
    return -2.0;
  }
  double level(size_t k) const { return cells[k].x < 400.0 ? 0.6 : beside(k) ? std::max(0.6, bed(k)) : -0.8; }
};

int cell_at(const std::vector<TelCell>& cells, double x, double y) {
  for (size_t k = 0; k < cells.size(); ++k)
    if (std::fabs(cells[k].x - x) < 1.0 && std::fabs(cells[k].y - y) < 1.0) return static_cast<int>(k) + 1;
  return 0;
}

Reservoir reservoir(bool joint) {
  Reservoir r;
  r.joint = joint;
  if (!joint) {
    for (int j = 1; j <= 3; ++j)
      for (int i = 1; i <= 7; ++i) r.cells.push_back({100.0 * i - 50.0, 100.0 * j - 50.0, 100.0});
    r.structure = cell_at(r.cells, 450, 150);
    r.flat = cell_at(r.cells, 350, 150);
    r.across = cell_at(r.cells, 550, 150);
    r.east = {7, 14, 21};
    return r;
  }
  for (int j = 1; j <= 4; ++j)
    for (int i = 1; i <= 4; ++i) r.cells.push_back({100.0 * i - 50.0, 100.0 * j - 50.0, 100.0});
  for (int j = 1; j <= 2; ++j)
    for (int i = 1; i <= 3; ++i) r.cells.push_back({200.0 * i + 300.0, 200.0 * j - 100.0, 200.0});
  r.structure = cell_at(r.cells, 500, 300);
  r.flat = cell_at(r.cells, 350, 250);
  r.across = cell_at(r.cells, 700, 300);
  r.east = {cell_at(r.cells, 900, 100), cell_at(r.cells, 900, 300)};
  return r;
}

// The structure's card: a weir (crest -0.5 m) or a gate (bottom -0.5 m,
// open 1 m, always open) facing east in the structure cell, or a box
// culvert 2 m x 1 m, 30 m long, from the flat beside it to the basin cell
// beyond (inverts 0.3 and -1 m).
std::string structure_cards(const std::string& kind, const Reservoir& r) {
  const std::string s = std::to_string(r.structure);
  if (kind == "weir") return "WEIR 1 1 " + s + " 1.0 2 1 0.6 0.6 -0.5 1\n";
  if (kind == "gate") return "TIDE_GATE 1 1 " + s + " 1.0 2 0.6 0.6 1.0 -0.5 1\nTIDE_GATE_OPERATION_SCHEDULE 4 0\n";
  return "CULVERT 1 " + std::to_string(r.flat) + " " + std::to_string(r.across) +
         " 2 0 2.0 1.0 0.3 -1.0 30 0.5 1.0 0.5 1.0 0.04 0.02 0 0\n";
}

std::string level_dataset(const Reservoir& r) {
  std::ostringstream text;
  text << "DATASET\nOBJTYPE \"grid2d\"\nBEGSCL\nND " << r.cells.size() << "\nNC " << r.cells.size()
       << "\nNAME \"Water_Elevation\"\nTS 0 0.0\n";
  for (size_t k = 0; k < r.cells.size(); ++k) text << r.level(k) << "\n";
  return text.str() + "ENDDS\n";
}

// Writes the run into `dir`: the grid (`cartesian`: the XMDF grid of the
// plain cells; otherwise a telescoping file), the level at the start, the
// held string and the cards, two or three levels at `dt` s for half an hour.
void write_reservoir(const RunDir& dir, const Reservoir& r, bool cartesian, const std::string& kind, int levels,
                     int dt, int threads) {
  std::string cards = "QEL_VERSION 1.0\nSTARTING_DATE_TIME 2011-07-21 00:00:00\n";
  if (cartesian) {
    write_grid_file(dir.file("run_grid.h5"), uniform_grid(7, 3, 100.0f, 100.0f, [&](int i, int j) {
                      return static_cast<float>(-r.bed(static_cast<size_t>(i - 1 + 7 * (j - 1))));
                    }));
    cards += "BATHYMETRY_DATASET run_grid.h5 MyGrid/Datasets/Depth\nGRID_CELL_TYPES MyGrid/PROPERTIES/CellTypes\n";
  } else {
    dir.write("run.tel", tel_grid_of_cells("Reservoir", r.cells, [&](const TelCell& c) {
                return -r.bed(static_cast<size_t>(cell_at(r.cells, c.x, c.y) - 1));
              }));
    cards += "TELESCOPING run.tel\n";
  }
  dir.write("ic.dat", level_dataset(r));
  dir.write("run.bid", cell_strings_file({r.east}));
  cards += "INITIAL_CONDITION_FILE ic.dat\nMANNINGS_N_CONSTANT 0.025\nWATER_BALANCE ON\nTEMPORAL_SCHEME " +
           std::string(levels == 3 ? "THREE-LEVEL" : "TWO-LEVEL") + "\nHYDRO_TIMESTEP " + std::to_string(dt) +
           " sec\nDURATION_RUN 0.5 hrs\nTIME_LIST_1 1 0 0.5 0.25\nWSE_OUT_TIMES_LIST 1\nVEL_OUT_TIMES_LIST 1\n"
           "HOT_START_TIME 0.5\nBOUNDARY_BEGIN\n CELLSTRING run.bid 1\n WSE_BEGIN\n  WSE_CONSTANT -0.8\n WSE_END\n"
           "BOUNDARY_END\n" +
           structure_cards(kind, r) + "NUM_THREADS " + std::to_string(threads) + "\n";
  dir.write("run.qelcards", cards + "END_PARAMETERS\n");
}

// The water the reservoir and the flat hold (x < 400 m), m^3: at the start,
// and from the restart block at the end (a wet cell its level over its bed,
// a dry one the depth it holds).
double west_water_at_start(const Reservoir& r) {
  double v = 0.0;
  for (size_t k = 0; k < r.cells.size(); ++k)
    if (r.cells[k].x < 400.0) v += r.cells[k].size * r.cells[k].size * (r.level(k) - r.bed(k));
  return v;
}

double west_water_at_end(const Reservoir& r, const std::string& hot) {
  const auto iwet = h5::values<int>(hot, "/Restart/Flow/iwet");
  const auto p = h5::values<float>(hot, "/Restart/Flow/p");
  const auto prem = h5::values<float>(hot, "/Restart/Flow/prem");
  const auto hdry = h5::values<float>(hot, "/Restart/Flow/hdry");
  double v = 0.0;
  for (size_t k = 0; k < r.cells.size(); ++k) {
    if (r.cells[k].x >= 400.0) continue;
    const double depth = iwet.at(k) == 1 ? (double(p.at(k)) + prem.at(k)) * level_per_pressure - r.bed(k) : hdry.at(k);
    v += r.cells[k].size * r.cells[k].size * depth;
  }
  return v;
}

// No cell stood more than the drying depth below its bed (water made), and
// the water's books held within 5e-6 % at every step.
void expect_no_water_made(const std::string& diag) {
  const size_t at = diag.find(below_the_bed);
  EXPECT_EQ(at, std::string::npos) << diag.substr(at == std::string::npos ? 0 : at, 200);
  double most = 0.0;
  for (const auto& w : labelled_lines(diag, " Cumulative Water Percent Mass Error:"))
    most = std::max(most, std::fabs(w.at(0)));
  EXPECT_LT(most, 5e-6);
}

}  // namespace

// The reservoir drains over the structure into the basin. The flat beside
// the structure stands 0.2 m deep at the start; the reservoir beside it
// keeps it wet while its level stands over the flat's bed. The structure's
// flow was drawn from the head over its own crest or sill, 0.7 m below the
// flat's bed, whatever the flat held: at 300 s under two levels, on the
// Cartesian grid, the weir passed 103 m^3/s in the first (halved) step,
// and the flat stood 0.11 m below its bed at 0.063 h, 589 m^3 made (the
// gate 0.10 m, 483 m^3); across the joint, the weir 887 m^3, the gate 286.
// Now the structures take out of a cell no more than its continuity leaves
// it down to half the drying depth below its bed; across the joint each
// cell of the side the flow leaves gives its own share, and the reservoir
// cell beside the flat's end goes on passing its own. The culvert's end on
// the flat stands at its invert, 0.3 m, and the culvert stops at its invert
// plus the minimum depth: it made none before either. The same cells as a
// telescoping file give the Cartesian grid's runs to the last bit.
TEST(StructFlatsProgram, StructuresDrawNoMoreThanTheFlatBesideThemHolds) {
  const TeamOnEveryGrid team;
  TempDir root;
  std::map<std::string, std::vector<std::vector<float>>> cartesian;  // by structure, scheme and step
  struct Grid {
    const char* name;
    bool cartesian, joint;
  };
  const Grid grids[] = {{"cartesian", true, false}, {"telescoping", false, false}, {"joint", false, true}};
  for (const Grid& g : grids) {
    const Reservoir r = reservoir(g.joint);
    for (const std::string kind : {"weir", "gate", "culvert"}) {
      for (const int levels : {2, 3}) {
        for (const int dt : {150, 300}) {
          // One and four threads alike, at the longer step of each scheme.
          std::vector<std::vector<float>> fields[2];
          for (const int threads : {1, 4}) {
            if (threads == 4 && dt != 300) continue;
            const std::string name = std::string(g.name) + "_" + kind + "_" + std::to_string(levels) + "_" +
                                     std::to_string(dt) + "_" + std::to_string(threads);
            SCOPED_TRACE(name);
            RunDir dir(root, name);
            write_reservoir(dir, r, g.cartesian, kind, levels, dt, threads);
            const auto result = run_program(qel_program(), {dir.file("run.qelcards")}, "", dir.dir());
            ASSERT_EQ(result.exit_status, 0) << result.output;
            const std::string diag = read_file(dir.file("QEL_DIAG.txt"));
            ASSERT_TRUE(summary_reports_threads(diag, threads));
            const size_t at = diag.find(below_the_bed);
            EXPECT_EQ(at, std::string::npos) << diag.substr(at == std::string::npos ? 0 : at, 200);
            // The culvert's far end takes its correction as it stood
            // (STRUCT_BOUND_PP), some 1e-5 % of this small run's water
            // either way, as before.
            EXPECT_LT(std::fabs(last_balance(diag).percent), 5e-5);
            // The structure passed the reservoir's water east, and what
            // the reservoir and the flat gave is what it passed.
            std::vector<double> hours;
            const std::vector<double> q = structure_flows(dir, kind, diag, &hours);
            ASSERT_FALSE(q.empty());
            double most = 0.0;
            for (const double f : q) {
              EXPECT_GE(f, -1e-3);
              most = std::max(most, f);
            }
            EXPECT_GT(most, 0.5);
            if (kind != "culvert") {
              double passed = 0.0, t0 = 0.0;
              for (size_t n = 0; n < q.size(); ++n) {
                passed += q[n] * (hours[n] - t0) * 3600.0;
                t0 = hours[n];
              }
              const double given = west_water_at_start(r) - west_water_at_end(r, dir.file("Hot_Start.h5"));
              EXPECT_NEAR(given, passed, 1e-3 * passed);
            }
            fields[threads == 4] = solution_values(dir);
          }
          if (dt == 300) expect_same_values(fields[0], fields[1]);
          const std::string run = kind + std::to_string(levels) + std::to_string(dt);
          if (g.cartesian) cartesian[run] = fields[0];
          if (!g.cartesian && !g.joint) expect_same_values(cartesian[run], fields[0]);
        }
      }
    }
  }
}

// The storm bay of the sediment storm runs on its telescoping grid (200 m
// cells over the shelf joined to 100 m ones), the tide at its mouth and 15
// m^3/s of river, the closed lagoon's storm over it (30 m/s, a low of 25
// hPa crossing with a cyclonic wind), rain of 10 and evaporation of 3
// mm/h, sand of 0.08 mm at a morphologic factor of 10, and a weir (east,
// crest -0.5 m) across the bay at x = 2,050 m, at 300 s, for 21 h. Under
// two levels, at 20 h the flat cell (1950, 150) m beside the weir's
// southern cell (bed 0.40 m, the weir cell's 0.03 m) was held wet by the
// rain standing on the land south of it while the weir drew 3.2 m^3/s out
// of it and its north face brought it 1.8: it stood 0.067 m below its bed,
// 161 m^3 made, and the water's books went from 2e-7 to 4.9e-3 % over the
// next hour (on the uniform grid the same, 156 m^3). Under three levels at
// 20.42 h, 474 m^3 made; bounded by the level alone, 81 m^3 still, the
// flat going on down by the time term's older share after the weir had
// drawn it down. Now no water is made, the books hold, the sand's too, and
// the weir passes the bay's water both ways.
TEST(StructFlatsProgram, WeirAcrossTheStormBayMakesNoWaterBesideIt) {
  for (const bool three : {false, true}) {
    SCOPED_TRACE(three ? "three levels" : "two levels");
    TempDir dir(three ? "three" : "two");
    StormSand bay;
    bay.grid = "telescoping";
    bay.dt = 300;
    bay.three_level = three;
    bay.hours = "21";
    write_storm_sand(dir, bay);
    dir.write("field.txt", bay_storm_field(23, 30.0, 2500.0, -3000.0, 0.3));
    std::string cards = read_file(dir.file("run.qelcards"));
    const auto replace = [&](const std::string& from, const std::string& to) {
      const size_t at = cards.find(from);
      ASSERT_NE(at, std::string::npos) << from;
      cards.replace(at, from.size(), to);
    };
    replace("SEDIMENT_GRAIN_SIZE 0.1 mm\n",
            "SEDIMENT_GRAIN_SIZE 0.08 mm\nRAIN_VALUE 0.010 m/hr\nEVAPORATION_VALUE 0.003 m/hr\n");
    // The fine cells at x = 2,050 m from y = 150 to 650 m (input cells
    // 16 + 22 (j - 1) + 13).
    replace("END_PARAMETERS\n",
            "WEIR 1 6 51 73 95 117 139 161 1.0 1.0 1.0 1.0 1.0 1.0 2 1 0.6 0.6 -0.5 1\nEND_PARAMETERS\n");
    dir.write("run.qelcards", cards);
    const auto result = run_program(qel_program(), {dir.file("run.qelcards")}, "", dir.dir());
    ASSERT_EQ(result.exit_status, 0) << result.output;
    const std::string diag = read_file(dir.file("QEL_DIAG.txt"));
    expect_no_water_made(diag);
    const auto sediment = labelled_lines(diag, " Cumulative Sediment Percent Mass Error:");
    ASSERT_FALSE(sediment.empty());
    EXPECT_LT(std::fabs(sediment.back().at(0)), 1e-5);
    std::istringstream series(read_file(dir.file("run_weirs_method1.txt")));
    double t, q, east = 0.0, west = 0.0;
    while (series >> t >> q) (q > 0.0 ? east : west) = std::max(q > 0.0 ? east : west, std::fabs(q));
    EXPECT_GT(east, 10.0);
    EXPECT_GT(west, 10.0);
  }
}

// The bay of the storm runs on its telescoping grid, 100 m below the datum,
// without the storm: the tide (M2 1 m, K1 0.25 m) at its mouth bringing 30
// ppt, 15 m^3/s of fresh river, the equator, three levels at 600 s for 24
// h, and a tide gate (method 1, sill 1.5 m below the datum, open 1 m) across
// the bay at x = 2,050 m on a regular schedule, open 3 h of every 6 from
// 0.5 h. Shut from 3.5 h, it held the bay east of it at high water; at 6.5
// h it opened, but the flat west of its cell at y = 150 m stood dry, and
// that cell passed nothing. The bay drained through the other five, the
// flat cell (2350, 150) m fell 0.32 m in a step to 0.04 m over its bed,
// and the three-level history carried half that fall into the next step:
// at 6.583 h it stood 0.12 m below its bed, 697 m^3 made. Now the gate
// wets the dry flat it drains into, each of its cells passes the bay, and
// none is made.
TEST(StructFlatsProgram, ScheduledTideGateAcrossTheBayMakesNoWater) {
  TempDir dir("gate");
  const double datum = -100.0;
  std::vector<int> west, east;
  dir.write("run.tel", storm_sand_telescoping(datum, west, east));
  dir.write("ic.dat", storm_sand_level(static_cast<int>(storm_sand_telescoping_cells().size()), datum));
  write_xmdf_groups(dir.file("strings.h5"),
                    {{"West", west, {}, {{"Sal_Times", {0.0f, 100.0f}}, {"Salinity", {30.0f, 30.0f}}}},
                     {"East", east, {}, {{"Sal_Times", {0.0f, 100.0f}}, {"Salinity", {0.0f, 0.0f}}}}});
  dir.write("run.qelcards",
            "QEL_VERSION 1.0\nSTARTING_DATE_TIME 2011-07-21 00:00:00\nTELESCOPING run.tel\n"
            "INITIAL_CONDITION_FILE ic.dat\nMANNINGS_N_CONSTANT 0.025\nAVERAGE_LATITUDE 0\nWATER_BALANCE ON\n"
            "TEMPORAL_SCHEME THREE-LEVEL\nHYDRO_TIMESTEP 600 sec\nDURATION_RUN 24 hrs\nDURATION_RAMP 1 hrs\n"
            "TIME_LIST_1 1 0 24 1\nWSE_OUT_TIMES_LIST 1\n"
            "BOUNDARY_BEGIN\n  CELLSTRING strings.h5 West\n  WSE_BEGIN\n    WSE_CONSTITUENTS TIDAL\n"
            "    WSE_OFFSET -100\n  WSE_END\n  TIDAL_CONSTITUENTS_BEGIN\n    CONSTITUENT M2 1.0 0.0\n"
            "    CONSTITUENT K1 0.250 120.0\n  TIDAL_CONSTITUENTS_END\nBOUNDARY_END\n"
            "BOUNDARY_BEGIN\n  CELLSTRING strings.h5 East\n  FLUX_BEGIN\n    FLUX_VALUE 15.0 m^3/s\n  FLUX_END\n"
            "BOUNDARY_END\nCALC_SALINITY ON\nSALINITY_IC 30\n"
            "TIDE_GATE 1 6 51 73 95 117 139 161 1.0 1.0 1.0 1.0 1.0 1.0 2 0.6 0.6 1.0 -101.5 1\n"
            "TIDE_GATE_OPERATION_SCHEDULE 1 3 0.5 6 3\nEND_PARAMETERS\n");
  const auto result = run_program(qel_program(), {dir.file("run.qelcards")}, "", dir.dir());
  ASSERT_EQ(result.exit_status, 0) << result.output;
  expect_no_water_made(read_file(dir.file("QEL_DIAG.txt")));
  // The gate drains the bay held behind it at every opening.
  std::istringstream series(read_file(dir.file("run_tide_gates_method1.txt")));
  double t, q, west_flow = 0.0;
  while (series >> t >> q) west_flow = std::max(west_flow, -q);
  EXPECT_GT(west_flow, 100.0);
}
