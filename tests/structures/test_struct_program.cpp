// The structures in the start-up of a flow run: every kind as one-line cards
// and every kind as blocks (rubble mound from datasets) on a small Cartesian
// grid with an inactive cell, run by the qel program on one and four
// threads; the Forchheimer coefficients from the viscosity the flow set-up
// fixes, in process; and bad structure input ending the program.
#include <gtest/gtest.h>

#include <sstream>
#include <string>
#include <vector>

#include "FLOW_DATA.h"
#include "GRID_DATA.h"
#include "RUN_DATA.h"
#include "SED_DATA.h"
#include "STEER_DATA.h"
#include "STRUCT_DATA.h"
#include "run/flow_init.h"
#include "structures/structures.h"
#include "support/run_helpers.h"
#include "support/run_program.h"
#include "support/xmdf_fixture.h"

using qel::test::read_file;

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
  };
  for (const Case& c : cases) {
    qel::test::TempDir dir;
    const auto result = qel::test::run_program(qel::test::qel_program(), {write_channel(dir, c.cards)});
    EXPECT_EQ(result.exit_status, 1) << result.output;
    EXPECT_NE(result.output.find(c.lines + "   Press any key to continue.\n"), std::string::npos) << result.output;
    EXPECT_NE(read_file(dir.file("QEL_DIAG.txt")).find(c.lines), std::string::npos);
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
