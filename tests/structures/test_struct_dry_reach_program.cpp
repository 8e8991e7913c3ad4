// Structures draining into a reach that is dry when the flow arrives, run
// by the qel program: a river over a weir, through an always-open gate and
// through a culvert out of a reservoir, each into a channel dry below it.
// A structure with a dry cell across it passes nothing, and no face of the
// dry structure cell wets the cell beyond: until the structure wetted its
// downstream cell, the river piled up behind it for ever, silently. A
// culvert's outlet is one cell, whose water spreads into the ditch only
// while the cells it wets are kept beside it.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <functional>
#include <map>
#include <optional>
#include <sstream>
#include <string>
#include <vector>

#include "flow/basin_program.h"
#include "output/h5_read.h"
#include "structures/struct_series.h"
#include "support/grid_fixtures.h"
#include "support/run_helpers.h"
#include "support/run_program.h"
#include "support/storm_bay.h"
#include "support/thread_summary.h"
#include "support/xmdf_fixture.h"

using namespace qel::test;

namespace {

// A channel 800 m long and 60 m wide: cells of 20 m (40 x 3), or on the
// `joint` grid cells of 10 m west of x = 380 m joined 1:2 to cells of 20 m.
// The bed flat at -1.2 m to x = 400 m, then falling to -3.2 m at the east
// end; a 50 m^3/s river on the west column, the level held at -2.6 m on the
// east one; Manning 0.025. The structure stands across the column at x =
// 390 m: a weir of method 1 (crest -1 m), a gate always open (sill -1.2 m,
// open 1 m; or a flap, open while the water west of it stands higher), or
// land 20 m high that a box culvert 10 m x 2 m, 40 m long,
// crosses from the cell at (375, 25) m to the one at (410, 30) m (inverts
// -1.2 and -1.3 m). At the start the level is -1 m west of x = 380 m and
// the bed's or -2.6 m east of it: the structure's column and the reach
// below it dry. All elevations are moved by `datum`; `one_cell_channels`
// adds ONE_CELL_WIDE_CHANNELS ON; with `middle_only` the weir or gate
// stands in the middle cell of its column alone, land 20 m high in the
// others.
struct Channel {
  std::string kind, grid;
  int levels = 2, threads = 1;
  double datum = 0.0;
  bool one_cell_channels = false;
  int step = 60;  // s
  bool middle_only = false;
};

std::vector<TelCell> channel_cells(bool joint) {
  std::vector<TelCell> cells;
  if (joint) {
    for (int j = 1; j <= 6; ++j)
      for (int i = 1; i <= 38; ++i) cells.push_back({10.0 * i - 5.0, 10.0 * j - 5.0, 10.0});
    for (int j = 1; j <= 3; ++j)
      for (int i = 1; i <= 21; ++i) cells.push_back({380.0 + 20.0 * i - 10.0, 20.0 * j - 10.0, 20.0});
  } else {
    for (int j = 1; j <= 3; ++j)
      for (int i = 1; i <= 40; ++i) cells.push_back({20.0 * i - 10.0, 20.0 * j - 10.0, 20.0});
  }
  return cells;
}

// The input cells (from 1) whose area holds the point, or whose centre
// lies on a line x = const.
int cell_holding(const std::vector<TelCell>& cells, double x, double y) {
  for (size_t k = 0; k < cells.size(); ++k)
    if (std::fabs(cells[k].x - x) < cells[k].size / 2 && std::fabs(cells[k].y - y) < cells[k].size / 2)
      return static_cast<int>(k) + 1;
  return 0;
}
std::vector<int> cells_where(const std::vector<TelCell>& cells, const std::function<bool(const TelCell&)>& at) {
  std::vector<int> ids;
  for (size_t k = 0; k < cells.size(); ++k)
    if (at(cells[k])) ids.push_back(static_cast<int>(k) + 1);
  return ids;
}
bool structure_column(const TelCell& c) { return std::fabs(c.x - 390.0) < 1.0; }
bool middle_row(const TelCell& c) { return std::fabs(c.y - 30.0) < 10.0; }

double channel_bed(const Channel& ch, const TelCell& c) {
  if ((ch.kind == "culvert" || (ch.middle_only && !middle_row(c))) && structure_column(c)) return 20.0;
  return c.x < 400.0 ? -1.2 : -1.2 - 2.0 * (c.x - 390.0) / 400.0;
}

std::string structure_card(const Channel& ch, const std::vector<TelCell>& cells) {
  const auto z = [&](double v) { return std::to_string(v + ch.datum); };
  std::string ids, shares;
  for (const int id : cells_where(cells, [&](const TelCell& c) {
         return structure_column(c) && (!ch.middle_only || middle_row(c));
       })) {
    ids += " " + std::to_string(id);
    shares += " 1.0";
  }
  const std::string count = ch.middle_only ? " 1" : " 3";
  if (ch.kind == "weir") return "WEIR 1" + count + ids + shares + " 2 1 0.6 0.6 " + z(-1.0) + " 1\n";
  if (ch.kind == "gate" || ch.kind == "flap")
    return "TIDE_GATE 1" + count + ids + shares + " 2 0.6 0.6 1.0 " + z(-1.2) + " 1\nTIDE_GATE_OPERATION_SCHEDULE " +
           (ch.kind == "gate" ? "4" : "3") + " 0\n";
  return "CULVERT 1 " + std::to_string(cell_holding(cells, 375, 25)) + " " + std::to_string(cell_holding(cells, 410, 30)) +
         " 2 0 10.0 2.0 " + z(-1.2) + " " + z(-1.3) + " 40 0.5 1.0 0.5 1.0 0.04 0.02 0 0\n" +
         (ch.one_cell_channels ? "ONE_CELL_WIDE_CHANNELS ON\n" : "");
}

void write_channel(const RunDir& dir, const Channel& ch) {
  const std::vector<TelCell> cells = channel_cells(ch.grid == "joint");
  std::string cards = "QEL_VERSION 1.0\nSTARTING_DATE_TIME 2011-07-21 00:00:00\n";
  if (ch.grid == "cartesian") {
    write_grid_file(dir.file("run_grid.h5"), uniform_grid(40, 3, 20.0f, 20.0f, [&](int i, int j) {
                      return static_cast<float>(-channel_bed(ch, cells[i - 1 + 40 * (j - 1)]) - ch.datum);
                    }));
    cards += "BATHYMETRY_DATASET run_grid.h5 MyGrid/Datasets/Depth\nGRID_CELL_TYPES MyGrid/PROPERTIES/CellTypes\n";
  } else {
    dir.write("run.tel", tel_grid_of_cells("Channel", cells, [&](const TelCell& c) {
                return -channel_bed(ch, c) - ch.datum;
              }));
    cards += "TELESCOPING run.tel\n";
  }
  std::ostringstream ic;
  ic.precision(10);
  ic << "DATASET\nOBJTYPE \"grid2d\"\nBEGSCL\nND " << cells.size() << "\nNC " << cells.size()
     << "\nNAME \"Water_Elevation\"\nTS 0 0.0\n";
  for (const TelCell& c : cells) ic << (c.x < 380.0 ? -1.0 : std::max(-2.6, channel_bed(ch, c))) + ch.datum << "\n";
  dir.write("ic.dat", ic.str() + "ENDDS\n");
  dir.write("run.bid", cell_strings_file({cells_where(cells, [](const TelCell& c) { return c.x - c.size / 2 < 1e-6; }),
                                          cells_where(cells, [](const TelCell& c) { return c.x + c.size / 2 > 800 - 1e-6; })}));
  cards += "INITIAL_CONDITION_FILE ic.dat\nAVERAGE_LATITUDE 30\nMANNINGS_N_CONSTANT 0.025\nWATER_BALANCE ON\n"
           "TEMPORAL_SCHEME " + std::string(ch.levels == 3 ? "THREE-LEVEL" : "TWO-LEVEL") +
           "\nHYDRO_TIMESTEP " + std::to_string(ch.step) +
           " sec\nDURATION_RUN 2 hrs\nDURATION_RAMP 0.5 hrs\nTIME_LIST_1 1 0 2 0.25\n"
           "WSE_OUT_TIMES_LIST 1\nVEL_OUT_TIMES_LIST 1\n"
           "BOUNDARY_BEGIN\n CELLSTRING run.bid 1\n FLUX_BEGIN\n  FLUX_VALUE 50 m^3/s\n FLUX_END\nBOUNDARY_END\n"
           "BOUNDARY_BEGIN\n CELLSTRING run.bid 2\n WSE_BEGIN\n  WSE_CONSTANT " + std::to_string(-2.6 + ch.datum) +
           "\n WSE_END\nBOUNDARY_END\n" + structure_card(ch, cells) + "NUM_THREADS " + std::to_string(ch.threads) + "\n";
  dir.write("run.qelcards", cards + "END_PARAMETERS\n");
}

// The flow the structure's law gives for the levels `up` and `dn` (m above
// the datum) of the cells beside it: the weir's drowned overflow and the
// gate's flow under its full opening over its `width` (m), the culvert's
// part-full barrel (critical flow, or the friction-limited flow where that
// is smaller over a submerged outlet).
double law_flow(const std::string& kind, double up, double dn, double width) {
  if (kind == "weir") {
    const double d = up + 1.0, s = std::exp(-8.5 * (up - dn) / d);
    return 0.6 * 3.132092 * std::sqrt(d) * d * (1.0 - s) * width;
  }
  if (kind == "gate" || kind == "flap") return 0.6 * 4.429447 * std::min(1.0, up + 1.2) * std::sqrt(up - dn) * width;
  const double y = std::max(0.6666 * (up + 1.2), dn + 1.3), area = 10.0 * y;
  const double critical = area * std::sqrt(9.81 * area / 10.0);
  const double radius = area / (2.0 * y + 10.0);
  const double k = area * std::sqrt(19.62 / (0.5 + 1.0 + 19.62 * 0.02 * 0.02 * 40.0 / std::pow(radius, 1.3333)));
  const double friction = k * std::sqrt(up - dn);
  return dn <= -1.3 || critical < friction ? critical : friction;
}

// Runs each row, and checks that the structure passes the river into the
// reach below it once its head stands over its crest, sill or inverts, the
// reach wetting from the cells its flow enters, and at 2 h passes it whole
// on its law; the water's books hold, with no warning; the Cartesian and
// telescoping files alike, one and four threads alike.
template <size_t N>
void expect_the_river_passed(const Channel (&rows)[N]) {
  TempDir root;
  // The fields of the Cartesian and one-thread runs, by the rest of the row.
  std::map<std::string, std::vector<std::vector<float>>> cartesian, one_thread;
  for (const Channel& ch : rows) {
    const std::string same = ch.kind + (ch.middle_only ? "_middle" : "") + (ch.one_cell_channels ? "_card_" : "_") +
                             std::to_string(ch.levels) + "_" + std::to_string(ch.step) + (ch.datum != 0.0 ? "_datum" : "");
    const std::string name = same + "_" + ch.grid + "_" + std::to_string(ch.threads);
    SCOPED_TRACE(name);
    RunDir dir(root, name);
    write_channel(dir, ch);
    // The team on every loop of this small grid for the runs compared
    // across thread counts.
    std::optional<TeamOnEveryGrid> team;
    if (ch.grid == "joint") team.emplace();
    const auto result = run_program(qel_program(), {dir.file("run.qelcards")}, "", dir.dir());
    ASSERT_EQ(result.exit_status, 0) << result.output;
    const std::string diag = read_file(dir.file("QEL_DIAG.txt"));
    ASSERT_TRUE(summary_reports_threads(diag, ch.threads));
    const size_t warned = diag.find("WARNING");
    EXPECT_EQ(warned, std::string::npos) << diag.substr(warned == std::string::npos ? 0 : warned, 300);
    EXPECT_LT(std::fabs(last_balance(diag).percent), 1e-5);

    const std::vector<double> q = structure_flows(dir, ch.kind, diag);
    ASSERT_FALSE(q.empty());
    EXPECT_NEAR(q.back(), 50.0, 1.0);
    // The levels beside the structure at 2 h: the mean of the cells whose
    // east side is x = 380 m and of those whose west side is x = 400 m
    // (beside the middle cell where the structure stands there alone; the
    // culvert's ends), on the law.
    const std::vector<TelCell> cells = channel_cells(ch.grid == "joint");
    const auto levels = h5::values<float>(dir.file("run_sol.h5"), "/Simulation/Water_Elevation/Values");
    const size_t last = levels.size() - cells.size();
    const auto mean_level = [&](const std::vector<int>& ids) {
      double sum = 0.0;
      for (const int id : ids) sum += levels[last + id - 1] - ch.datum;
      return sum / static_cast<double>(ids.size());
    };
    const bool culvert = ch.kind == "culvert";
    const auto beside = [&](double x, bool west) {
      return cells_where(cells, [&](const TelCell& c) {
        return std::fabs(c.x + (west ? 1 : -1) * c.size / 2 - x) < 1e-6 && (!ch.middle_only || middle_row(c));
      });
    };
    const double up = culvert ? mean_level({cell_holding(cells, 375, 25)}) : mean_level(beside(380.0, true));
    const double dn = culvert ? mean_level({cell_holding(cells, 410, 30)}) : mean_level(beside(400.0, false));
    EXPECT_GT(dn, -1.3);  // the reach below is wet
    EXPECT_NEAR(law_flow(ch.kind, up, dn, ch.middle_only ? 20.0 : 60.0), q.back(), 0.01 * q.back()) << up << " " << dn;

    const auto fields = solution_values(dir);
    if (ch.grid == "cartesian") cartesian[same] = fields;
    if (ch.grid == "telescoping" && cartesian.count(same) > 0) expect_same_values(cartesian[same], fields);
    if (ch.grid == "joint" && ch.threads == 1) one_thread[same] = fields;
    if (ch.threads == 4) {
      ASSERT_EQ(one_thread.count(same), 1u);
      expect_same_values(one_thread[same], fields);
    }
  }
}

}  // namespace

// Each structure passes the river into the reach below it. Before, each
// passed nothing from the first step to the last, and the level above it
// rose 2 m every quarter hour, to 12.88 m at 2 h. On the Cartesian grid and
// the same cells as a telescoping file, and across a 1:2 joint at the
// structure; two and three levels; 100 m below the datum; one and four
// threads alike; the culvert with one-cell channels kept.
TEST(StructDryReachProgram, StructuresPassTheRiverIntoAReachThatStartsDry) {
  const Channel rows[] = {
      {"weir", "cartesian", 2},    {"weir", "telescoping", 2},    {"weir", "telescoping", 3, 1, -100.0},
      {"weir", "joint", 3},        {"weir", "joint", 3, 4},       {"gate", "cartesian", 2},
      {"gate", "telescoping", 2},  {"gate", "telescoping", 3, 1, -100.0},
      {"gate", "joint", 3},        {"gate", "joint", 3, 4},       {"culvert", "cartesian", 2, 1, 0.0, true},
      {"culvert", "telescoping", 2, 1, 0.0, true}, {"culvert", "telescoping", 3, 1, -100.0, true},
      {"culvert", "joint", 3, 1, 0.0, true},     {"culvert", "joint", 3, 4, 0.0, true},   {"flap", "telescoping", 2},
  };
  expect_the_river_passed(rows);
}

// A culvert's outlet is one cell, and so is that of a weir in the middle
// cell of a column of land: the ditch below, three cells wide and dry,
// fills from it without one-cell channels kept. Before, the narrow-cell
// sweeps dried each cell the outlet's water wetted, as a dead end, the
// outlet pooled to the reservoir's level and the structure passed nothing
// (the culvert's reservoir at 12.88 m at 2 h). The culvert on the
// Cartesian grid and the telescoping file, across the joint on one and
// four threads, 100 m below the datum, at 60 and 150 s.
TEST(StructDryReachProgram, OneCellOutletFillsADryDitchWithoutOneCellChannels) {
  const Channel rows[] = {
      {"culvert", "cartesian", 2}, {"culvert", "telescoping", 2},  {"culvert", "telescoping", 3, 1, -100.0},
      {"culvert", "joint", 3},     {"culvert", "joint", 3, 4},     {"culvert", "telescoping", 3, 1, 0.0, false, 150},
      {"weir", "telescoping", 2, 1, 0.0, false, 60, true},          {"weir", "joint", 3, 1, -100.0, false, 60, true},
  };
  expect_the_river_passed(rows);
}

// A resistance weir (method 2, crest -1 m) across column 16 of a channel of
// 30 x 3 cells of 100 m, flat bed -3 m, a 30 m^3/s river on the west
// column and the level held at -2 m on the east one, started from a level
// file: -0.5 m west of the weir, -2 m in its column and east of it. The
// water west of the weir stands over its crest: the weir's cells open at
// once. They opened at the file's level, 1 m below their bed, the books
// counting that deficit as the water they started with: after the first
// step each stood 0.68 m below its bed and was warned of as 6,336 m^3 of
// water made that no book held. Now they start dry (the file gave them no
// water) and open in the first step from that, as any dry cell the water
// reaches: no warning, the books kept, the weir wet and passing the river.
TEST(StructDryReachProgram, ResistanceWeirOpenedBelowItsCrestMakesNoWater) {
  TempDir root;
  std::vector<TelCell> cells;
  for (int j = 1; j <= 3; ++j)
    for (int i = 1; i <= 30; ++i) cells.push_back({100.0 * i - 50.0, 100.0 * j - 50.0, 100.0});
  for (const int levels : {2, 3}) {
    for (const int dt : {60, 300}) {
      const std::string name = std::to_string(levels) + "_" + std::to_string(dt);
      SCOPED_TRACE(name);
      RunDir dir(root, name);
      dir.write("run.tel", tel_grid_of_cells("Channel", cells, [](const TelCell&) { return 3.0; }));
      std::ostringstream ic;
      ic << "DATASET\nOBJTYPE \"grid2d\"\nBEGSCL\nND 90\nNC 90\nNAME \"Water_Elevation\"\nTS 0 0.0\n";
      for (const TelCell& c : cells) ic << (c.x < 1500.0 ? "-0.5\n" : "-2.0\n");
      dir.write("ic.dat", ic.str() + "ENDDS\n");
      dir.write("run.bid", cell_strings_file({{1, 31, 61}, {30, 60, 90}}));
      dir.write("run.qelcards",
                "QEL_VERSION 1.0\nSTARTING_DATE_TIME 2011-07-21 00:00:00\nTELESCOPING run.tel\n"
                "INITIAL_CONDITION_FILE ic.dat\nAVERAGE_LATITUDE 30\nMANNINGS_N_CONSTANT 0.025\nWATER_BALANCE ON\n"
                "TEMPORAL_SCHEME " + std::string(levels == 3 ? "THREE-LEVEL" : "TWO-LEVEL") + "\nHYDRO_TIMESTEP " +
                    std::to_string(dt) +
                    " sec\nDURATION_RUN 1 hrs\nDURATION_RAMP 0.5 hrs\nTIME_LIST_1 1 0 1 0.25\nWSE_OUT_TIMES_LIST 1\n"
                    "WEIR 1 3 16 46 76 1.0 1.0 1.0 2 1 0.6 0.6 -1.0 2\n"
                    "BOUNDARY_BEGIN\n CELLSTRING run.bid 1\n FLUX_BEGIN\n  FLUX_VALUE 30 m^3/s\n FLUX_END\nBOUNDARY_END\n"
                    "BOUNDARY_BEGIN\n CELLSTRING run.bid 2\n WSE_BEGIN\n  WSE_CONSTANT -2.0\n WSE_END\nBOUNDARY_END\n"
                    "END_PARAMETERS\n");
      const auto result = run_program(qel_program(), {dir.file("run.qelcards")}, "", dir.dir());
      ASSERT_EQ(result.exit_status, 0) << result.output;
      const std::string diag = read_file(dir.file("QEL_DIAG.txt"));
      const size_t warned = diag.find("WARNING");
      EXPECT_EQ(warned, std::string::npos) << diag.substr(warned == std::string::npos ? 0 : warned, 300);
      EXPECT_LT(std::fabs(last_balance(diag).percent), 1e-5);
      const auto levels_out = h5::values<float>(dir.file("run_sol.h5"), "/Simulation/Water_Elevation/Values");
      const size_t last = levels_out.size() - cells.size();
      for (const int c : {16, 46, 76}) {
        EXPECT_GT(levels_out[last + c - 1], -0.95f) << c;  // wet, over the crest
        EXPECT_LT(levels_out[last + c], levels_out[last + c - 2]) << c;  // falling eastward across it
      }
    }
  }
}
