// The structures in the start-up of a flow run: every kind as one-line cards
// and every kind as blocks (rubble mound from datasets) on a small Cartesian
// grid with an inactive cell, run by the qel program on one and four
// threads; the Forchheimer coefficients from the viscosity the flow set-up
// fixes, in process; and bad structure input ending the program.
#include <gtest/gtest.h>

#include <cmath>
#include <memory>
#include <sstream>
#include <string>
#include <vector>

#include "FLOW_DATA.h"
#include "GRID_DATA.h"
#include "RUN_DATA.h"
#include "SED_DATA.h"
#include "STEER_DATA.h"
#include "STRUCT_DATA.h"
#include "boundary/bnd_file_fixture.h"
#include "output/h5_read.h"
#include "run/flow_init.h"
#include "structures/structures.h"
#include "support/run_helpers.h"
#include "support/run_program.h"
#include "support/xmdf_fixture.h"

using qel::test::read_file;
namespace h5 = qel::test::h5;

namespace {

// A 5 x 4 channel of 10 m cells, 2 m deep, input cell 20 (the north-east
// corner) inactive; input cell f = i + 5 (j - 1). The structure datasets go
// into structures.h5 beside the card file.
std::string write_channel(const qel::test::TempDir& dir, const std::string& cards) {
  qel::test::GridFixture grid;
  grid.coords_i = {10.0f, 20.0f, 30.0f, 40.0f, 50.0f};
  grid.coords_j = {10.0f, 20.0f, 30.0f, 40.0f};
  grid.cell_types = std::vector<int>(20, 1);
  grid.cell_types[19] = 0;
  grid.depth = std::vector<float>(20, 2.0f);
  qel::test::write_grid_file(dir.file("channel_grid.h5"), grid);
  const std::string file = dir.file("structures.h5");
  auto dataset = [&](const std::string& name, std::vector<float> values) {
    qel::test::write_dataset(file, qel::test::scalar_dataset("Rubble/" + name, {0.0}, {std::move(values)}));
  };
  std::vector<float> mound(20, 0.0f);
  mound[2] = mound[3] = 1.0f;  // input cells 3 and 4
  mound[19] = 1.0f;            // the inactive cell is no rubble-mound cell
  dataset("Mound", mound);
  dataset("Diameter", std::vector<float>(20, 0.5f));
  dataset("Porosity", std::vector<float>(20, 0.4f));
  dir.write("channel.qelcards", "QEL_VERSION 1.0\n"
                                "HYDRO_TIMESTEP 60 sec\n"
                                "DURATION_RUN 0.05 hrs\n"
                                "BATHYMETRY_DATASET channel_grid.h5 MyGrid/Datasets/Depth\n"
                                "GRID_CELL_TYPES MyGrid/PROPERTIES/CellTypes\n"
                                "MANNINGS_N_CONSTANT 0.03\n" +
                                    cards + "END_PARAMETERS\n");
  return dir.file("channel.qelcards");
}

const char* one_line_cards =
    "TIDE_GATE 1 2 7 12 1.0 1.0 2 0.6 0.6 1.0 -1.5 1\n"
    "TIDE_GATE_OPERATION_SCHEDULE 1 3 0 12 2\n"
    "WEIR 1 1 9 1.0 2 1 0.6 0.6 -1.0 1\n"
    "CULVERT 1 1 15 2 0 1.0 1.0 -1.8 -1.8 30 0.5 0.5 0.5 0.5 0.04 0.02 0 90\n"
    "RUBBLE_MOUND 1 2 3 4 0.5 0.4 1\n";

const char* block_cards =
    "TIDE_GATE_BEGIN\n"
    "  NUMBER_TIDE_GATE 1\n"
    "  NUM_CELL_TIDE_GATE 2\n"
    "  CELLS 7 12\n"
    "  DISTRIBUTION_COEFFICIENT 1.0 1.0\n"
    "  ORIENTATION 2\n"
    "  FLOW_COEFFICIENT 0.6 0.6\n"
    "  OPEN_HEIGHT 1.0\n"
    "  BOTTOM_ELEVATION -1.5\n"
    "  METH 1\n"
    "  SCHEDULE_BEGIN\n"
    "    OPERATION_TYPE DESIGNATED\n"
    "    NUM_CONTROL_ELEMENT 2\n"
    "    DES_START_TIME 0.0\n"
    "    DES_OPEN_DURATION 1.0\n"
    "  SCHEDULE_END\n"
    "TIDE_GATE_END\n"
    "WEIR_BEGIN\n"
    "  NUMBER_WEIRS 1\n"
    "  NUM_CELL_WEIRS 1\n"
    "  CELLS 9\n"
    "  DISTRIBUTION_COEFFICIENT 1.0\n"
    "  ORIENTATION 2\n"
    "  TYPE 1\n"
    "  FLOW_COEFFICIENT 0.6 0.6\n"
    "  CREST_ELEVATION -1.0\n"
    "  METH 2\n"
    "WEIR_END\n"
    "CULVERT_BEGIN\n"
    "  NUMBER_CULVERTS 1\n"
    "  CELLS 1 15\n"
    "  TYPE CIRCULAR\n"
    "  RADIUS 0.5\n"
    "  HEIGHT 1.0\n"
    "  LENGTH 30\n"
    "  INVERT_ELEVATIONS -1.8 -1.8\n"
    "  OUTFLOW_ANGLES 0 90\n"
    "CULVERT_END\n"
    "RUBBLE_MOUND_BEGIN\n"
    "  RUBBLE_MOUND_DATASET structures.h5 Rubble/Mound\n"
    "  ROCK_DIAMETER_DATASET structures.h5 Rubble/Diameter\n"
    "  STRUCTURE_POROSITY_DATASET structures.h5 Rubble/Porosity\n"
    "  STRUCTURE_BASE_DEPTH_CONSTANT 1.0\n"
    "  FORCHHEIMER_COEFF_METHOD 1\n"
    "RUBBLE_MOUND_END\n";

const char* summary =
    "  Structures                    ON\n"
    "    Number of Tidal Gates:  1\n"
    "    Number of Weirs:  1\n"
    "    Number of Culverts:  1\n";


}  // namespace

TEST(StructProgram, EveryKindAsCardsAndAsBlocksOnOneAndFourThreads) {
  const qel::test::TeamOnEveryGrid team;  // the loops of a small grid on the threads too
  // The still channel runs three steps of 60 s with every kind of structure
  // in it: each step writes a record of zero flow for the through-flow gate
  // and for the weir (method 1 on the cards, method 2 in the block) into
  // their series files beside the card file, and a culvert line.
  struct Case {
    const char* cards;
    std::vector<std::string> series;
  };
  const Case cases[] = {
      {one_line_cards, {"channel_tide_gates_method1.txt", "channel_weirs_method1.txt"}},
      {block_cards, {"channel_tide_gates_method1.txt", "channel_weirs_method2.txt"}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.cards);
    std::string diag[2], series[2];
    int run = 0;
    for (const char* threads : {"1", "4"}) {
      qel::test::TempDir dir;
      const std::string card_file = write_channel(
          dir, std::string("STARTING_DATE_TIME 2011-07-21 00:00:00\nNUM_THREADS ") + threads + "\n" + c.cards);
      const auto result = qel::test::run_program(qel::test::qel_program(), {card_file});
      EXPECT_EQ(result.exit_status, 0) << result.output;
      EXPECT_NE(result.output.find(summary), std::string::npos) << result.output;
      EXPECT_EQ(result.output.find(" not found"), std::string::npos) << result.output;
      for (const std::string& name : c.series) series[run] += read_file(dir.file(name));
      diag[run++] = read_file(dir.file("QEL_DIAG.txt"));
    }
    EXPECT_NE(diag[0].find(summary), std::string::npos) << diag[0];
    EXPECT_EQ(diag[0].find("WARNING"), std::string::npos) << diag[0];
    EXPECT_NE(diag[0].find("  END OF SIMULATION"), std::string::npos);
    EXPECT_EQ(qel::test::without_clock_lines(diag[0]), qel::test::without_clock_lines(diag[1]));
    size_t culvert_lines = 0;
    for (size_t at = diag[0].find("\n   Culvert    1 Flow     0.00000 m^3/s\n"); at != std::string::npos;
         at = diag[0].find("\n   Culvert    1 Flow     0.00000 m^3/s\n", at + 1))
      ++culvert_lines;
    EXPECT_EQ(culvert_lines, 3u) << diag[0];
    // Three records in each file, at 1, 2 and 3 minutes.
    std::istringstream in(series[0]);
    std::vector<double> times;
    double t = 0, q = 0;
    while (in >> t >> q) {
      times.push_back(t);
      EXPECT_EQ(q, 0.0);
    }
    EXPECT_EQ(times.size(), 6u) << series[0];
    for (size_t n = 0; n < times.size(); ++n) EXPECT_NEAR(times[n], (n % 3 + 1) / 60.0, 1e-6);
    EXPECT_EQ(series[0], series[1]);
  }
}

TEST(StructProgram, BadStructureInputEndsTheProgram) {
  struct Case {
    std::string cards;
    std::string lines;
  };
  const std::vector<Case> cases = {
      {"TIDE_GATE_BEGIN\nNUMBER_TIDE_GATE 1\nNUM_CELL_TIDE_GATE 1\nCELLS 7\nORIENTATION 2\nOPEN_HEIGHT 1\n"
       "METH 2\nSCHEDULE_BEGIN\nOPERATION_TYPE SOMETIMES\nSCHEDULE_END\nTIDE_GATE_END\n",
       "\nERROR: Unknown operation type of tide gate 1: SOMETIMES\n  Card: OPERATION_TYPE\n"
       "  Line 15 of the card file, in the SCHEDULE_BEGIN block of line 14\n"
       "  Operation type is REGULAR, DESIGNATED, EBB or OPEN\n"},
      {"CULVERT 1 1 15 3 0 1.0 1.0 -1.8 -1.8 30 0.5 0.5 0.5 0.5 0.04 0.02 0 90\n",
       "\nERROR: Unknown type of culvert 1: 3\n  Card: CULVERT\n  Line 7 of the card file\n"
       "  Culvert type is 1 (circular) or 2 (box)\n"},
      {"WEIR 1 2 19 20 1.0 1.0 2 1 0.6 0.6 -1.0 1\n",
       "\nERROR: Problem mapping cell from full grid to active\n  Cell:           20\n"
       "  Check all cell references including cell strings and structures.\n  Structure: weir 1\n"},
      // Coefficients that would pump water uphill.
      {"WEIR 1 1 9 1.0 2 1 -0.6 0.6 -1.0 1\n",
       "\nERROR: Invalid forward flow coefficient of weir 1: -0.6\n  Card: WEIR\n  Line 7 of the card file\n"
       "  The forward flow coefficient must not be negative\n"},
      {"TIDE_GATE 1 1 9 -1.0 2 0.6 0.6 1.0 -1.5 1\nTIDE_GATE_OPERATION_SCHEDULE 4 0\n",
       "\nERROR: Invalid distribution coefficient of tide gate 1: -1\n  Card: TIDE_GATE\n  Line 7 of the card file\n"
       "  The distribution coefficient must not be negative\n"},
      {"CULVERT 1 1 15 2 0 1.0 1.0 -1.8 -1.8 30 0.5 0.5 0.5 0.5 -0.04 0.02 0 90\n",
       "\nERROR: Invalid Darcy friction factor of culvert 1: -0.04\n  Card: CULVERT\n  Line 7 of the card file\n"
       "  The Darcy friction factor must not be negative\n"},
      // Structures without two sides: a weir on the west edge, a gate facing
      // the inactive cell 20, a culvert from a cell to itself.
      {"WEIR 1 1 6 1.0 2 1 0.6 0.6 -1.0 1\n",
       "\nERROR: Structure cell without two sides: weir 1, cell 6\n  Card: WEIR on line 7 of the card file\n"
       "  No active cell across its west face\n"
       "  A tide gate or weir cell lies between active cells on its back and forward sides\n"},
      {"TIDE_GATE 1 1 19 1.0 2 0.6 0.6 1.0 -1.5 1\nTIDE_GATE_OPERATION_SCHEDULE 4 0\n",
       "\nERROR: Structure cell without two sides: tide gate 1, cell 19\n  Card: TIDE_GATE on line 7 of the card file\n"
       "  No active cell across its east face\n"
       "  A tide gate or weir cell lies between active cells on its back and forward sides\n"},
      {"CULVERT 1 14 14 2 0 1.0 1.0 -1.8 -1.8 30 0.5 0.5 0.5 0.5 0.04 0.02 0 90\n",
       "\nERROR: Culvert with both ends in one cell: culvert 1, cell 14\n  Card: CULVERT on line 7 of the card file\n"
       "  A culvert joins two different cells\n"},
      // Two through-flow structures side by side: each faces a cell that is
      // always dry, and together they would block the channel.
      {"WEIR 2 1 2 8 9 1.0 1.0 2 1 0.6 0.6 -1.0 1 2 1 0.6 0.6 -1.0 1\n",
       "\nERROR: Structure cell without two sides: weir 1, cell 8\n  Card: WEIR on line 7 of the card file\n"
       "  Across its east face lies cell 9 of weir 2, a through-flow structure cell, which is always dry\n"
       "  A tide gate or weir cell lies between active cells on its back and forward sides\n"},
      {"TIDE_GATE 1 1 9 1.0 2 0.6 0.6 1.0 -1.5 1\nTIDE_GATE_OPERATION_SCHEDULE 4 0\n"
       "WEIR 1 1 8 1.0 2 1 0.6 0.6 -1.0 1\n",
       "\nERROR: Structure cell without two sides: tide gate 1, cell 9\n  Card: TIDE_GATE on line 7 of the card file\n"
       "  Across its west face lies cell 8 of weir 1, a through-flow structure cell, which is always dry\n"
       "  A tide gate or weir cell lies between active cells on its back and forward sides\n"},
      // A designated schedule of an odd count: a start without its duration.
      {"TIDE_GATE 1 1 7 1.0 2 0.6 0.6 1.0 -1.5 1\nTIDE_GATE_OPERATION_SCHEDULE 2 3 0.0 1.0 5.0\n",
       "\nERROR: Invalid schedule of tide gate 1: 3 values\n  Card: TIDE_GATE_OPERATION_SCHEDULE\n"
       "  Line 8 of the card file\n"
       "  A schedule of designated times gives pairs of a start time and an open duration\n"},
      {"TIDE_GATE_BEGIN\nNUMBER_TIDE_GATE 1\nNUM_CELL_TIDE_GATE 1\nCELLS 7\nORIENTATION 2\nOPEN_HEIGHT 1\n"
       "METH 1\nSCHEDULE_BEGIN\nOPERATION_TYPE DESIGNATED\nNUM_CONTROL_ELEMENT 1\nDES_START_TIME 0.0\n"
       "SCHEDULE_END\nTIDE_GATE_END\n",
       "\nERROR: Invalid schedule of tide gate 1: 1 values\n  Card: SCHEDULE_BEGIN\n  Line 14 of the card file\n"
       "  A schedule of designated times gives pairs of a start time and an open duration\n"},
  };
  for (const Case& c : cases) {
    qel::test::TempDir dir;
    const auto result = qel::test::run_program(qel::test::qel_program(), {write_channel(dir, c.cards)});
    EXPECT_EQ(result.exit_status, 1) << result.output;
    EXPECT_NE(result.output.find(c.lines + "   Press any key to continue.\n"), std::string::npos) << result.output;
    EXPECT_NE(read_file(dir.file("QEL_DIAG.txt")).find(c.lines), std::string::npos);
    // Nothing written beside the inputs but the diagnostic file.
    EXPECT_EQ(qel::test::files_in(dir.path()),
              (std::vector<std::string>{"QEL_DIAG.txt", "channel.qelcards", "channel_grid.h5", "structures.h5"}));
  }
}

TEST(StructProgram, ForchheimerCoefficientsTakeTheViscosityOfTheFlowSetUp) {
  qel::test::TempDir dir;
  write_channel(dir, "WATER_TEMPERATURE 25\nRUBBLE_MOUND 1 1 4 0.5 0.4 3\n");
  qel::ConsoleCapture console;
  qel::test::set_flow_run_files(dir.dir(), "channel");
  FLOW_INIT();
  // The default viscosity is replaced by that of water at 25 C.
  const float nu = FLOW_DATA::visc_kin;
  EXPECT_LT(nu, 1.0e-6f);
  EXPECT_FLOAT_EQ(STRUCT_DATA::rm_forcha(1), 360.0f * nu / (9.81f * 0.25f));
  EXPECT_FLOAT_EQ(STRUCT_DATA::rm_forchb(1), 1.0642201f / 0.5f);
  EXPECT_EQ(STRUCT_DATA::rm_cell(1), 4);
  RUN_DATA::diag_unit.close();
  STEER_DATA::run_mode = 3;
  STRUCT_DEFAULT();
}

TEST(StructProgram, SedimentSetUpRaisesTheHardBottomToTheGateSills) {
  // Gate 1 at input cells 7 and 12 with its bottom at -1.5 m; no hard-bottom
  // dataset, so every other cell keeps "none" (-999).
  qel::test::TempDir dir;
  write_channel(dir, "CALC_SEDIMENT_TRANSPORT ON\nSEDIMENT_GRAIN_SIZE 0.2\n" + std::string(one_line_cards));
  qel::ConsoleCapture console;
  qel::test::set_flow_run_files(dir.dir(), "channel");
  FLOW_INIT();
  for (int c = 1; c <= GRID_DATA::ncells; ++c) {
    const bool gate = c == STRUCT_DATA::tg_cell(1) || c == STRUCT_DATA::tg_cell(2);
    EXPECT_EQ(SED_DATA::hardzb(c), gate ? -1.5f : -999.0f) << c;
  }
  RUN_DATA::diag_unit.close();
  STEER_DATA::run_mode = 3;
  STRUCT_DEFAULT();
}

namespace {

// A grid of ni x nj square cells of `size` m, `depth` m deep, with the
// input cells in `land` inactive, its open-boundary strings in run.bid, and
// run.qelcards with `cards`.
void write_grid_case(const qel::test::TempDir& dir, int ni, int nj, float size, float depth,
                     const std::vector<int>& land, const std::vector<std::vector<int>>& strings,
                     const std::string& cards) {
  qel::test::GridFixture grid;
  grid.coords_i.clear();
  grid.coords_j.clear();
  for (int i = 1; i <= ni; ++i) grid.coords_i.push_back(size * static_cast<float>(i));
  for (int j = 1; j <= nj; ++j) grid.coords_j.push_back(size * static_cast<float>(j));
  grid.cell_types = std::vector<int>(static_cast<size_t>(ni * nj), 1);
  for (int f : land) grid.cell_types[static_cast<size_t>(f - 1)] = 0;
  grid.depth = std::vector<float>(static_cast<size_t>(ni * nj), depth);
  qel::test::write_grid_file(dir.file("run_grid.h5"), grid);
  if (!strings.empty()) dir.write("run.bid", qel::test::bid_text(strings));
  dir.write("run.qelcards", "QEL_VERSION 1.0\nBATHYMETRY_DATASET run_grid.h5 MyGrid/Datasets/Depth\n"
                            "GRID_CELL_TYPES MyGrid/PROPERTIES/CellTypes\nMANNINGS_N_CONSTANT 0.025\n" +
                                cards + "END_PARAMETERS\n");
}

size_t count_of(const std::string& text, const std::string& what) {
  size_t n = 0;
  for (size_t at = text.find(what); at != std::string::npos; at = text.find(what, at + 1)) ++n;
  return n;
}

// A 30 x 3 channel of 100 m cells, 3 m deep, with the open strings
// `strings` and `cards`, run on one and on four threads with the loops on
// the team, which write the same structure flow file `flow_file` and
// solution datasets: the flows and every dataset of each run, and the
// levels of the first.
struct ChannelRuns {
  std::string flows[2];
  std::vector<std::vector<float>> fields[2];
  std::vector<float> level;
  std::string hot_start;                  // the first run's hot-start file, when it wrote one
  std::unique_ptr<qel::test::TempDir> dir;  // the first run's directory, kept
};

void run_channel_on_one_and_four(const std::vector<std::vector<int>>& strings, const std::string& cards,
                                 const std::string& flow_file, ChannelRuns& out, bool four_threads = true) {
  qel::test::TeamOnEveryGrid team;  // both runs on the team, the second on four threads
  for (int run = 0; run < (four_threads ? 2 : 1); ++run) {
    const std::string threads = run == 0 ? "1" : "4";
    auto owned = std::make_unique<qel::test::TempDir>(threads);
    const qel::test::TempDir& dir = *owned;
    write_grid_case(dir, 30, 3, 100.0f, 3.0f, {}, strings, "NUM_THREADS " + threads + "\n" + cards);
    const auto result = qel::test::run_program(qel::test::qel_program(), {dir.file("run.qelcards")}, "", dir.dir());
    ASSERT_EQ(result.exit_status, 0) << result.output.substr(result.output.size() > 3000 ? result.output.size() - 3000 : 0);
    EXPECT_NE(read_file(dir.file("QEL_DIAG.txt")).find("Team Threshold (QEL_TEAM_MIN_CELLS):  0 cells"),
              std::string::npos);
    for (const std::string& name : h5::children(dir.file("run_sol.h5"), "/Simulation"))
      out.fields[run].push_back(h5::values<float>(dir.file("run_sol.h5"), "/Simulation/" + name + "/Values"));
    out.flows[run] = read_file(dir.file(flow_file));
    if (run == 0) {
      out.level = h5::values<float>(dir.file("run_sol.h5"), "/Simulation/Water_Elevation/Values");
      out.hot_start = dir.file("Hot_Start.h5");
      out.dir = std::move(owned);
    }
  }
  if (!four_threads) return;
  EXPECT_EQ(out.flows[0], out.flows[1]);
  EXPECT_EQ(out.fields[0], out.fields[1]);
}

}  // namespace

// An always-open through-flow gate takes its flow through zero and back as
// the head across it reverses: a 30 x 3 channel of 100 m cells under an M2
// tide at its west end and a level of 0 m at its east end, the gate across
// column 15; and two basins joined by a gate in a dike under a wind that
// turns round. Each run ends normally without a step reduction, and one
// and four threads write the same gate flows and solution files at 300 s,
// the loops of these small grids on the team (QEL_TEAM_MIN_CELLS 0; the
// channel at 60 s, whose 780 steps would take the team most of a minute on
// a busy machine, runs on one thread for its recorded flows). At 60 s the
// flows are those recorded within 0.1 %, and at 300 s within 1.5 %: the
// step does not move them beyond its own error. (Recorded from the gate
// before its linear part and relaxation, which took 124 step reductions at
// the reversals, they differed by 5e-5 at most; they moved from 523.13 to
// 484.37 m^3/s at 4 h when the cells beside the gate kept their velocity
// at the end of a step instead of having it doubled, whose flows at 300 s
// had stood 4.9 % below those at 60 s.)
TEST(StructProgram, GateFlowPassesTheReversalsOfTheHead) {
  const std::string channel_gate =
      "STARTING_DATE_TIME 2011-07-21 00:00:00\nDURATION_RAMP 0.5 hrs\nAVERAGE_LATITUDE 30.5\n"
      "TIDE_GATE 1 3 15 45 75 1.0 1.0 1.0 2 0.6 0.6 1.0 -2.0 1\nTIDE_GATE_OPERATION_SCHEDULE 4 0\n"
      "BOUNDARY_BEGIN\n  CELLSTRING run.bid 1\n  WSE_BEGIN\n    WSE_CONSTITUENTS TIDAL\n  WSE_END\n"
      "  TIDAL_CONSTITUENTS_BEGIN\n    CONSTITUENT M2 0.5 0.0\n  TIDAL_CONSTITUENTS_END\nBOUNDARY_END\n"
      "BOUNDARY_BEGIN\n  CELLSTRING run.bid 2\n  WSE_BEGIN\n    WSE_CONSTANT 0.0\n  WSE_END\nBOUNDARY_END\n";
  struct Case {
    const char* name;
    int ni, nj;
    float size, depth;
    std::vector<int> land;
    std::vector<std::vector<int>> strings;
    std::string cards;
    std::vector<std::pair<std::string, std::string>> files;
    std::vector<std::pair<double, double>> recorded;  // hour, m^3/s
    double recorded_tolerance = 0.0;                  // relative
    bool threads_compared = true;
  };
  const std::vector<std::pair<double, double>> recorded_at_60 = {
      {4.0, 484.3697}, {5.0, 479.1006}, {6.0, 406.5079}, {7.0, 252.7311},
      {10.0, -442.8847}, {11.0, -452.1114}, {12.0, -406.7249}, {13.0, -289.9197}};
  std::vector<int> dike;
  for (int j = 1; j <= 3; ++j)
    if (j != 2) dike.push_back(21 + 41 * (j - 1));
  const Case cases[] = {
      {"channel at 300 s", 30, 3, 100.0f, 3.0f, {}, {{1, 31, 61}, {30, 60, 90}},
       "HYDRO_TIMESTEP 300 sec\nDURATION_RUN 13 hrs\n" + channel_gate, {}, recorded_at_60, 1.5e-2},
      {"channel at 60 s", 30, 3, 100.0f, 3.0f, {}, {{1, 31, 61}, {30, 60, 90}},
       "HYDRO_TIMESTEP 60 sec\nDURATION_RUN 13 hrs\n" + channel_gate, {},
       recorded_at_60, 1e-3,
       false},
      {"two basins under a turning wind", 41, 3, 500.0f, 5.0f, dike, {},
       "HYDRO_TIMESTEP 300 sec\nDURATION_RUN 12 hrs\nDURATION_RAMP 0.5 hrs\n"
       "TIDE_GATE 1 1 62 1.0 2 0.8 0.8 2.0 -3.0 1\nTIDE_GATE_OPERATION_SCHEDULE 4 0\n"
       "WIND_SPEED_CURVE speed.xys\nWIND_DIRECTION_CURVE direction.xys\n",
       {{"speed.xys", "XYS 1 4\n0 12\n5 12\n7 12\n100 12\n"},
        {"direction.xys", "XYS 2 4\n0 270\n5 270\n7 90\n100 90\n"}},
       {}},
  };
  const qel::test::TeamOnEveryGrid team;
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    std::string flows[2];
    std::vector<std::vector<float>> fields[2];
    int run = 0;
    for (const char* threads : {"1", "4"}) {
      if (!c.threads_compared && run == 1) break;
      qel::test::TempDir dir(threads);
      write_grid_case(dir, c.ni, c.nj, c.size, c.depth, c.land, c.strings,
                      std::string("NUM_THREADS ") + threads +
                          "\nTIME_LIST_1 1 0 13 0.5\nWSE_OUT_TIMES_LIST 1\nVEL_OUT_TIMES_LIST 1\n" + c.cards);
      for (const auto& [name, text] : c.files) dir.write(name, text);
      const auto result = qel::test::run_program(qel::test::qel_program(), {dir.file("run.qelcards")}, "", dir.dir());
      const size_t tail = result.output.size() > 3000 ? result.output.size() - 3000 : 0;
      EXPECT_EQ(result.exit_status, 0) << result.output.substr(tail);
      EXPECT_EQ(count_of(result.output, "Time Step Reduced"), 0u);
      EXPECT_NE(read_file(dir.file("QEL_DIAG.txt")).find("Team Threshold (QEL_TEAM_MIN_CELLS):  0 cells"),
                std::string::npos);
      for (const std::string& name : h5::children(dir.file("run_sol.h5"), "/Simulation"))
        fields[run].push_back(h5::values<float>(dir.file("run_sol.h5"), "/Simulation/" + name + "/Values"));
      flows[run++] = read_file(dir.file("run_tide_gates_method1.txt"));
    }
    EXPECT_GE(fields[0].size(), 2u);  // levels and velocities
    if (c.threads_compared) {
      EXPECT_EQ(flows[0], flows[1]);
      EXPECT_EQ(fields[0], fields[1]);
    }
    for (const auto& [hour, q] : c.recorded) {
      std::istringstream series(flows[0]);
      double t = 0, value = 0;
      bool found = false;
      while (!found && series >> t >> value) found = std::fabs(t - hour) < 1e-4;
      ASSERT_TRUE(found) << hour;
      EXPECT_NEAR(value, q, c.recorded_tolerance * std::fabs(q)) << hour;
    }
    // The gate's flow changed sign: it passed through zero.
    std::istringstream in(flows[0]);
    double t = 0, q = 0;
    bool positive = false, negative = false;
    while (in >> t >> q) {
      positive = positive || q > 1.0;
      negative = negative || q < -1.0;
    }
    EXPECT_TRUE(positive && negative) << flows[0].substr(0, 2000);
  }
}

// A channel of 30 x 3 cells of 100 m, 3 m deep, its level held at 0.3 m in
// the west and -0.5 m in the east, with a three-cell through-flow weir across
// column 15: the cells along the crest are each other's lateral neighbours,
// which a weir may have, and the weir passes the channel's flow, by the
// drowned-weir law from the levels on its two sides; one and four threads
// (the loops on the team) write the same flows and fields. (Two such weirs
// side by side are refused: see BadStructureInputEndsTheProgram.)
TEST(StructProgram, AThreeCellWeirAcrossAChannelPassesItsFlow) {
  const std::string cards =
      "HYDRO_TIMESTEP 300 sec\nDURATION_RUN 3 hrs\nDURATION_RAMP 0.5 hrs\n"
      "WEIR 1 3 15 45 75 1.0 1.0 1.0 2 1 0.6 0.6 -1.0 1\n"
      "BOUNDARY_BEGIN\n  CELLSTRING run.bid 1\n  WSE_BEGIN\n    WSE_CONSTANT 0.3\n  WSE_END\nBOUNDARY_END\n"
      "BOUNDARY_BEGIN\n  CELLSTRING run.bid 2\n  WSE_BEGIN\n    WSE_CONSTANT -0.5\n  WSE_END\nBOUNDARY_END\n"
      "TIME_LIST_1 1 0 3 3\nWSE_OUT_TIMES_LIST 1\nVEL_OUT_TIMES_LIST 1\n";
  ChannelRuns runs;
  run_channel_on_one_and_four({{1, 31, 61}, {30, 60, 90}}, cards, "run_weirs_method1.txt", runs);
  if (HasFatalFailure()) return;
  const std::string& flows = runs.flows[0];
  const std::vector<float>& level = runs.level;
  // The last flow written, at 3 h, against the law from the levels of the
  // cells on the two sides of the crest at 3 h (the second output).
  std::istringstream series(flows);
  double t = 0, q = 0;
  while (series >> t >> q) {
  }
  EXPECT_NEAR(t, 3.0, 1e-4);
  ASSERT_EQ(level.size(), 180u);
  double law = 0.0;
  for (int j = 0; j < 3; ++j) {
    const double up = level[90 + 30 * j + 13], down = level[90 + 30 * j + 15];
    const double head = up + 1.0, drop = up - down;
    law += (1.0 - std::exp(-8.5 * drop / head)) * 0.6 * std::sqrt(9.81 * head) * head * 100.0;
  }
  EXPECT_NEAR(q, law, 0.01 * law);
  // Recorded before side-by-side structures were refused as 707.6; 699.70
  // since the cells beside the weir keep their velocity at the end of a step
  // instead of having it doubled.
  EXPECT_NEAR(q, 699.70, 0.001 * 699.70) << "the flow recorded";
}

namespace {

// The water of the wet active cells of a hot-start file's restart block, m^3:
// area x depth from the level with its remainder, (p + prem) / 9.81 - zb, on
// a grid of `size` m cells whose wet cells lie `depth` m deep.
double water_of_restart(const std::string& file, float size, float depth) {
  const auto p = h5::values<float>(file, "/Restart/Flow/p");
  const auto prem = h5::values<float>(file, "/Restart/Flow/prem");
  const auto iwet = h5::values<int>(file, "/Restart/Flow/iwet");
  double water = 0.0;
  for (size_t i = 0; i < iwet.size(); ++i)
    if (iwet[i] == 1) water += (double(p[i]) + double(prem[i])) / 9.81 + depth;
  return water * double(size) * size;
}

}  // namespace

// Two basins of 41 x 3 cells of 500 m, 5 m deep, joined by an open
// through-flow gate in a dike, under a wind that blows east for 5 h and then
// turns round: the water the gate takes from one side is the water the
// other side receives, so the basins together keep their water over 48 h
// to the round-off of single-precision flows (the same basins joined by a
// plain water cell instead of the gate drift by 1.2e-10; they lost 4.7e-7,
// one-signed, when each side's continuity took the flow linearised in its
// own level alone).
TEST(StructProgram, GateBasinsKeepTheirWaterUnderATurningWind) {
  std::vector<int> dike = {21, 21 + 82};
  const std::string cards =
      "HYDRO_TIMESTEP 60 sec\nDURATION_RUN 48 hrs\nDURATION_RAMP 0.5 hrs\n"
      "TIDE_GATE 1 1 62 1.0 2 0.8 0.8 2.0 -3.0 1\nTIDE_GATE_OPERATION_SCHEDULE 4 0\n"
      "WIND_SPEED_CURVE speed.xys\nWIND_DIRECTION_CURVE direction.xys\nHOT_START_TIME 48\n";
  qel::test::TempDir dir;
  write_grid_case(dir, 41, 3, 500.0f, 5.0f, dike, {}, cards);
  dir.write("speed.xys", "XYS 1 4\n0 12\n5 12\n7 12\n100 12\n");
  dir.write("direction.xys", "XYS 2 4\n0 270\n5 270\n7 90\n100 90\n");
  const auto result = qel::test::run_program(qel::test::qel_program(), {dir.file("run.qelcards")}, "", dir.dir());
  ASSERT_EQ(result.exit_status, 0) << result.output.substr(result.output.size() > 3000 ? result.output.size() - 3000 : 0);
  // At rest at 0 m at the start: every cell but the gate's is wet.
  const double start = 120.0 * 500.0 * 500.0 * 5.0;
  const double end = water_of_restart(dir.file("Hot_Start.h5"), 500.0f, 5.0f);
  const std::string flows = read_file(dir.file("run_tide_gates_method1.txt"));
  EXPECT_NE(flows.find(" -"), std::string::npos) << "the gate's flow reversed";
  EXPECT_LT(std::fabs(end / start - 1.0), 3e-10) << end / start - 1.0;
}

namespace {

// The series of a structure flow file: (hour, m^3/s) per step.
std::vector<std::pair<double, double>> flow_series(const std::string& text) {
  std::vector<std::pair<double, double>> rows;
  std::istringstream in(text);
  double t = 0, q = 0;
  while (in >> t >> q) rows.emplace_back(t, q);
  return rows;
}

}  // namespace

namespace {

// The water of the cells of the 30 x 3 channel of 100 m cells in columns
// first..last (m^3) in a hot-start file's restart block: a wet cell's level
// with its remainder over its bed, a dry cell the depth it holds; with
// what the three-level time term holds beyond the levels (tcoef3 times the
// last step's change over the cells wet at both levels, nothing after a
// step taken on two levels). `bed` is the bed of column `bed_column` (a
// structure's), -3 m elsewhere.
double channel_water(const std::string& file, int first, int last, int bed_column = 0, double bed = -3.0) {
  const auto p = h5::values<float>(file, "/Restart/Flow/p");
  const auto prem = h5::values<float>(file, "/Restart/Flow/prem");
  const auto p1 = h5::values<float>(file, "/Restart/Flow/p1");
  const auto prem1 = h5::values<float>(file, "/Restart/Flow/prem1");
  const auto hdry = h5::values<float>(file, "/Restart/Flow/hdry");
  const auto iwet = h5::values<int>(file, "/Restart/Flow/iwet");
  const auto iwet1 = h5::values<int>(file, "/Restart/Flow/iwet1");
  const bool shared = h5::values<int>(file, "/Restart/Clock/ndtsteps").at(0) != 1;
  const double tcoef3 = shared ? h5::values<float>(file, "/Restart/Clock/tcoef3").at(0) : 0.0;
  double water = 0.0;
  for (int j = 0; j < 3; ++j)
    for (int i = first; i <= last; ++i) {
      const size_t c = static_cast<size_t>(30 * j + i - 1);
      const double z = i == bed_column ? bed : -3.0;
      water += iwet[c] == 1 ? (double(p[c]) + double(prem[c])) / 9.81 - z : double(hdry[c]);
      if (iwet[c] == 1 && iwet1[c] == 1)
        water += tcoef3 * ((double(p[c]) - p1[c]) + (double(prem[c]) - prem1[c])) / 9.81;
    }
  return water * 1.0e4;
}

}  // namespace

// A flap gate lets water through one way only. A 30 x 3 channel of 100 m
// cells, 3 m deep, under an M2 tide at its west end and closed at its east
// end, with a gate across column 15 that opens by the levels (operation
// type 3): facing west it lets the ebb out of the basin east of it, facing
// east it lets the flood in. The flow it writes never has the closed sign,
// also in the step in which the levels turn; it opens and shuts at most
// twice a tidal cycle; it never shuts while the water it leaves behind
// stands higher on its open side (the levels written at the end of a step
// in which it shut: a shut gate opens again at the step after the levels
// turn, so the step before it opens may end with the open side higher);
// and the water behind it changes by the flow it wrote: at each half hour
// by the levels written, and over the run by the restart state, its levels
// with their remainders. (A gate that let water back for one step as it
// closed wrote -0.012 m^3/s then and took 0.7 m^3 the wrong way. A flood
// flap at 60 s opened and shut 22 times in 0.6 h, at 30 s 76 times: the
// cells beside it had their velocity across it doubled at the end of every
// step, which the next step took as its old velocity, and at short steps
// that drove a circulation through the gate, 6 cm of head from one row to
// the next; the flap shut while one row still passed 10 m^3/s forward, the
// water piled against it fell back, and it opened again.) A resistance
// (method 2) flap, a cell that holds water while it is open, keeps the same
// rules, its own water behind it with the basin's (it let 0.23 m^3/s back
// at 60 s as the flood turned, and opened and shut three times more). One
// and four threads (the loops on the team) write the same flows and fields.
TEST(StructProgram, FlapGateNeverLetsWaterBackAndKeepsTheWaterBehindIt) {
  struct Case {
    const char* name;
    int method;
    int orientation;  // 4: forward west, the ebb out; 2: forward east, the flood in
    int dt;           // s
    int hours;
    const char* scheme;
    bool four_threads;
    double end_tolerance;  // m^3, of the water behind against the flow written, over the run
  };
  const Case cases[] = {
      {"ebb flap at 300 s", 1, 4, 300, 13, "TWO-LEVEL", true, 1.0},
      {"flood flap at 60 s", 1, 2, 60, 26, "TWO-LEVEL", false, 0.1},
      {"flood flap at 30 s", 1, 2, 30, 26, "TWO-LEVEL", false, 0.1},
      {"flood flap at 60 s, three levels", 1, 2, 60, 26, "THREE-LEVEL", false, 0.1},
      {"resistance flood flap at 60 s", 2, 2, 60, 26, "TWO-LEVEL", false, 0.1},
      {"resistance flood flap at 300 s", 2, 2, 300, 26, "TWO-LEVEL", true, 0.1},
      {"resistance flood flap at 300 s, three levels", 2, 2, 300, 26, "THREE-LEVEL", false, 0.1},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    // The levels at every step; a restart block at the end.
    std::ostringstream step_hours;
    step_hours.precision(12);
    step_hours << c.dt / 3600.0;
    const std::string cards =
        "STARTING_DATE_TIME 2011-07-21 00:00:00\nDURATION_RAMP 0.5 hrs\nAVERAGE_LATITUDE 30.5\n"
        "TEMPORAL_SCHEME " + std::string(c.scheme) + "\nHYDRO_TIMESTEP " + std::to_string(c.dt) +
        " sec\nDURATION_RUN " + std::to_string(c.hours) + " hrs\nHOT_START_TIME " + std::to_string(c.hours) +
        "\nTIME_LIST_1 1 0 " + std::to_string(c.hours) + " " + step_hours.str() +
        "\nWSE_OUT_TIMES_LIST 1\nTIDE_GATE 1 3 15 45 75 1.0 1.0 1.0 " +
        std::to_string(c.orientation) + " 0.6 0.6 1.0 -2.0 " + std::to_string(c.method) +
        "\nTIDE_GATE_OPERATION_SCHEDULE 3 0\n"
        "BOUNDARY_BEGIN\n  CELLSTRING run.bid 1\n  WSE_BEGIN\n    WSE_CONSTITUENTS TIDAL\n  WSE_END\n"
        "  TIDAL_CONSTITUENTS_BEGIN\n    CONSTITUENT M2 0.5 0.0\n  TIDAL_CONSTITUENTS_END\nBOUNDARY_END\n";
    ChannelRuns runs;
    run_channel_on_one_and_four({{1, 31, 61}}, cards, "run_tide_gates_method" + std::to_string(c.method) + ".txt",
                                runs, c.four_threads);
    if (HasFatalFailure()) return;
    const auto series = flow_series(runs.flows[0]);
    const size_t steps = static_cast<size_t>(c.hours * 3600 / c.dt);
    ASSERT_EQ(series.size(), steps);
    ASSERT_EQ(runs.level.size(), (steps + 1) * 90u);
    // The gate's open side is its back side: east of it for the ebb flap
    // (column 16), west of it for the flood flap (column 14). Positive
    // flows leave the basin east of it for the ebb flap, enter it for the
    // flood flap.
    const int open_column = c.orientation == 4 ? 16 : 14, shut_column = c.orientation == 4 ? 14 : 16;
    const double into_basin = c.orientation == 4 ? -1.0 : 1.0;
    auto mean_of = [&](size_t out, int column) {
      double sum = 0.0;
      for (int j = 0; j < 3; ++j) sum += runs.level[out * 90 + 30 * j + column - 1];
      return sum / 3.0;
    };
    double largest = 0.0;
    std::vector<double> changes;  // hours
    for (size_t s = 0; s < steps; ++s) {
      const auto [t, q] = series[s];
      EXPECT_GE(q, 0.0) << t << " h";
      largest = std::max(largest, q);
      if (s > 0 && (q > 0.0) != (series[s - 1].second > 0.0)) {
        changes.push_back(t);
        if (q == 0.0) {
          EXPECT_LE(mean_of(s + 1, open_column) - mean_of(s + 1, shut_column), 1.0e-3) << "shut at " << t << " h";
        }
      }
    }
    EXPECT_GT(largest, 20.0) << "the tide passed";
    // Open and shut at most twice in each tidal cycle begun, each for a
    // quarter of an hour at least (the first ebb of a run begun at high
    // water lasts half an hour).
    const double cycle = 12.4206;
    EXPECT_LE(changes.size(), 2 * static_cast<size_t>(std::ceil(c.hours / cycle)));
    for (size_t k = 1; k < changes.size(); ++k) EXPECT_GE(changes[k] - changes[k - 1], 0.25) << changes[k] << " h";
    // The water behind the gate at each half hour against the start's and
    // the flow written at every step up to then: east of it, and the water
    // in a resistance gate's cells (2 m deep at the start), which its flow
    // enters across their back faces, while they hold water as a wet cell;
    // under three levels with what the time term holds beyond the levels,
    // half the last step's change.
    const double share = std::string(c.scheme) == "THREE-LEVEL" ? 0.5 : 0.0;
    const int first = c.method == 2 ? 15 : 16;
    auto wet = [&](size_t out) {
      return c.method == 1 || runs.level[out * 90 + 14] > -900.0f;
    };
    auto levels = [&](size_t out) {
      double v = 0.0;
      for (int j = 0; j < 3; ++j)
        for (int i = first; i <= 30; ++i)
          v += (double(runs.level[out * 90 + 30 * j + i - 1]) + (i == 15 ? 2.0 : 3.0)) * 1.0e4;
      return v;
    };
    auto behind = [&](size_t out) { return levels(out) + (out > 0 ? share * (levels(out) - levels(out - 1)) : 0.0); };
    // At rest at 0 m at the start. The first step is taken on two levels
    // and the history starts afresh after it, so the time term holds
    // nothing of that step's change beyond the levels.
    const double start = (first == 15 ? 3.0 * 2.0e4 : 0.0) + 45.0 * 3.0e4;
    double passed = 0.0;
    const size_t per_half_hour = static_cast<size_t>(1800 / c.dt);
    for (size_t s = 0; s < steps; ++s) {
      passed += series[s].second * c.dt;
      if ((s + 1) % per_half_hour == 0 && wet(s + 1) && wet(s)) {
        EXPECT_NEAR(behind(s + 1), start + into_basin * passed, 1.0) << series[s].first << " h";
      }
    }
    // Over the run.
    EXPECT_NEAR(channel_water(runs.hot_start, first, 30, 15, -2.0), start + into_basin * passed, c.end_tolerance);
  }
}

// A resistance (method 2) gate or weir directly behind a through-flow weir:
// the weir passes its flow into the cell of the second structure, which
// holds water like any cell of the channel. A closed 30 x 3 channel of 100 m
// cells, 3 m deep, the through-flow weir across column 15 and the second
// structure across column 16, under a wind that blows east for 5 h and then
// turns round: the run goes through, water passes the weir both ways, and
// the channel keeps its water to the round-off of the solves (the weir
// alone drifts by 2.3e-10 over the 12 h; behind it the gate by 2.2e-10, the
// weir by 1.07e-9, its resistance the solves' to settle). The second
// structure writes the flow that enters it, the weir's: across a back face
// to a through-flow cell, that cell's flow (it wrote 0 at every step, the
// face to the always dry weir cell carrying nothing of the channel's
// fluxes). Open to an M2 tide at the west end instead, the water behind
// the weir changes by the flow the second structure wrote, its own cells'
// water with it.
TEST(StructProgram, AResistanceStructureBehindAThroughFlowWeirKeepsTheWater) {
  struct Case {
    const char* name;
    std::string cards;
    std::string second_file;  // the second structure's flow file
    double bed;               // of the second structure's cells, m
    bool tide;                // open to the tide, else closed under the wind
    const char* scheme;
    double drift;  // closed: the water's relative change over the run within this
  };
  const std::string gate =
      "WEIR 1 3 15 45 75 1.0 1.0 1.0 2 1 0.6 0.6 -1.0 1\n"
      "TIDE_GATE 1 3 16 46 76 1.0 1.0 1.0 2 0.6 0.6 1.0 -3.0 2\nTIDE_GATE_OPERATION_SCHEDULE 4 0\n";
  const std::string weir =
      "WEIR 2 3 6 15 45 75 16 46 76 1.0 1.0 1.0 1.0 1.0 1.0 2 1 0.6 0.6 -1.0 1 2 1 0.6 0.6 -2.0 2\n";
  const Case cases[] = {
      {"gate behind the weir", gate, "run_tide_gates_method2.txt", -3.0, false, "TWO-LEVEL", 1e-9},
      {"weir behind the weir", weir, "run_weirs_method2.txt", -2.0, false, "TWO-LEVEL", 2e-9},
      {"gate behind the weir, three levels", gate, "run_tide_gates_method2.txt", -3.0, false, "THREE-LEVEL", 1e-9},
      {"gate behind the weir on the tide", gate, "run_tide_gates_method2.txt", -3.0, true, "TWO-LEVEL", 0.0},
      {"weir behind the weir on the tide", weir, "run_weirs_method2.txt", -2.0, true, "TWO-LEVEL", 0.0},
      {"gate behind the weir on the tide, three levels", gate, "run_tide_gates_method2.txt", -3.0, true,
       "THREE-LEVEL", 0.0},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    qel::test::TempDir dir;
    const std::string forcing =
        c.tide ? "DURATION_RUN 13 hrs\nHOT_START_TIME 13\nSTARTING_DATE_TIME 2011-07-21 00:00:00\n"
                 "AVERAGE_LATITUDE 30.5\nBOUNDARY_BEGIN\n  CELLSTRING run.bid 1\n  WSE_BEGIN\n"
                 "    WSE_CONSTITUENTS TIDAL\n  WSE_END\n  TIDAL_CONSTITUENTS_BEGIN\n    CONSTITUENT M2 0.5 0.0\n"
                 "  TIDAL_CONSTITUENTS_END\nBOUNDARY_END\n"
               : "DURATION_RUN 12 hrs\nHOT_START_TIME 12\nWIND_SPEED_CURVE speed.xys\n"
                 "WIND_DIRECTION_CURVE direction.xys\n";
    const std::vector<std::vector<int>> strings =
        c.tide ? std::vector<std::vector<int>>{{1, 31, 61}} : std::vector<std::vector<int>>{};
    write_grid_case(dir, 30, 3, 100.0f, 3.0f, {}, strings,
                    "HYDRO_TIMESTEP 300 sec\nDURATION_RAMP 0.5 hrs\nTEMPORAL_SCHEME " + std::string(c.scheme) + "\n" +
                        forcing + c.cards);
    dir.write("speed.xys", "XYS 1 4\n0 12\n5 12\n7 12\n100 12\n");
    dir.write("direction.xys", "XYS 2 4\n0 270\n5 270\n7 90\n100 90\n");
    const auto result = qel::test::run_program(qel::test::qel_program(), {dir.file("run.qelcards")}, "", dir.dir());
    ASSERT_EQ(result.exit_status, 0) << result.output.substr(result.output.size() > 3000 ? result.output.size() - 3000 : 0);
    const auto series = flow_series(read_file(dir.file("run_weirs_method1.txt")));
    const auto second = flow_series(read_file(dir.file(c.second_file)));
    ASSERT_EQ(second.size(), series.size());
    double most = 0.0, least = 0.0, passed = 0.0;
    for (size_t s = 0; s < series.size(); ++s) {
      const auto [t, q] = series[s];
      most = std::max(most, q);
      least = std::min(least, q);
      // What the weir passed into the second structure's cells, within the
      // solve's tolerance (the flow its side cells took across its back and
      // its forward faces).
      EXPECT_EQ(second[s].first, t);
      EXPECT_NEAR(second[s].second, q, 1e-5 * std::fabs(q) + 1e-4) << t << " h";
      passed += second[s].second * 300.0;
    }
    EXPECT_GT(most, 1.0) << "eastward over the weir";
    EXPECT_LT(least, -1.0) << "westward over the weir";
    const std::string file = dir.file("Hot_Start.h5");
    if (c.tide) {
      // The water east of the weir, from rest at 0 m. The first step of a
      // run is taken on two levels and the history starts afresh after it:
      // under three levels the time term holds nothing of its change beyond
      // the levels (counted as it was before, half the first step's 8.6 m^3/s
      // for 300 s, the count stood 1,286 m^3 off).
      const double start = (42 * 3.0 + 3 * (0.0 - c.bed)) * 100.0 * 100.0;
      EXPECT_NEAR(channel_water(file, 16, 30, 16, c.bed), start + passed, 0.1);
      continue;
    }
    // At rest at 0 m at the start: every cell wet but the weir's.
    const double start = (84 * 3.0 + 3 * (0.0 - c.bed)) * 100.0 * 100.0;
    const double end = channel_water(file, 1, 14) + channel_water(file, 16, 30, 16, c.bed);
    EXPECT_LT(std::fabs(end / start - 1.0), c.drift) << end / start - 1.0;
  }
}

// A hot start continues the gate and weir flow files as it continues the
// other series files: the records up to its start stay and its own follow,
// no time twice; a cold start writes them afresh. The flood flap channel at
// 60 s, run to 3.9 h writing a hot start there and continued to 5 h in the
// same folder from it, holds the 300 records of the run straight to 5 h
// under either scheme (its file held only the 66 written after the hot
// start: the 234 before were gone); a cold start to 5 h in that folder then
// writes the same 300 again.
TEST(StructProgram, AHotStartContinuesTheStructureFlowFiles) {
  for (const std::string scheme : {"TWO-LEVEL", "THREE-LEVEL"}) {
    SCOPED_TRACE(scheme);
    auto cards = [&](const std::string& hours, const std::string& more) {
      return "STARTING_DATE_TIME 2011-07-21 00:00:00\nDURATION_RAMP 0.5 hrs\nAVERAGE_LATITUDE 30.5\n"
             "HYDRO_TIMESTEP 60 sec\nTEMPORAL_SCHEME " + scheme + "\nDURATION_RUN " + hours + " hrs\n" + more +
             "TIDE_GATE 1 3 15 45 75 1.0 1.0 1.0 2 0.6 0.6 1.0 -2.0 1\nTIDE_GATE_OPERATION_SCHEDULE 3 0\n"
             "BOUNDARY_BEGIN\n  CELLSTRING run.bid 1\n  WSE_BEGIN\n    WSE_CONSTITUENTS TIDAL\n  WSE_END\n"
             "  TIDAL_CONSTITUENTS_BEGIN\n    CONSTITUENT M2 0.5 0.0\n  TIDAL_CONSTITUENTS_END\nBOUNDARY_END\n";
    };
    auto run = [&](const qel::test::TempDir& dir, const std::string& hours, const std::string& more) {
      write_grid_case(dir, 30, 3, 100.0f, 3.0f, {}, {{1, 31, 61}}, cards(hours, more));
      const auto result = qel::test::run_program(qel::test::qel_program(), {dir.file("run.qelcards")}, "", dir.dir());
      const size_t tail = result.output.size() > 3000 ? result.output.size() - 3000 : 0;
      EXPECT_EQ(result.exit_status, 0) << result.output.substr(tail);
      return read_file(dir.file("run_tide_gates_method1.txt"));
    };
    qel::test::TempDir straight("straight"), dir("continued");
    const std::string whole = run(straight, "5", "");
    ASSERT_EQ(flow_series(whole).size(), 300u);
    EXPECT_EQ(flow_series(run(dir, "3.9", "HOT_START_TIME 3.9\n")).size(), 234u);
    EXPECT_EQ(run(dir, "5", "INITIAL_CONDITION_FILE Hot_Start.h5\n"), whole);
    EXPECT_EQ(run(dir, "5", ""), whole);
  }
}
