// The start-up of a flow run with the real wet/dry pass, friction and eddy
// viscosity: a closed Cartesian basin with a dry shoreline, run in process
// (the state it leaves) and by the qel program (its diagnostic file, with
// one and four threads).
#include <gtest/gtest.h>

#include <cmath>
#include <sstream>
#include <string>
#include <vector>

#include "DER_LIB.h"
#include "FLOW_DATA.h"
#include "FRIC_DATA.h"
#include "GRID_DATA.h"
#include "RUN_DATA.h"
#include "STEER_DATA.h"
#include "run/flow_init.h"
#include "support/run_helpers.h"
#include "support/run_program.h"
#include "support/xmdf_fixture.h"

using qel::test::read_file;
using qel::test::without_clock_lines;

namespace {

// A 5 x 4 basin of 10 m cells: rows 1..3 water 1..3 m deep, row 4 a beach
// 0.5 m above the still water level. No open boundary.
void write_basin(const qel::test::TempDir& dir, const std::string& extra_cards) {
  qel::test::GridFixture grid;
  grid.coords_i = {10.0f, 20.0f, 30.0f, 40.0f, 50.0f};
  grid.coords_j = {10.0f, 20.0f, 30.0f, 40.0f};
  grid.cell_types = std::vector<int>(20, 1);
  grid.depth.clear();
  for (int j = 1; j <= 4; ++j)
    for (int i = 1; i <= 5; ++i) grid.depth.push_back(j == 4 ? -0.5f : static_cast<float>(4 - j));
  qel::test::write_grid_file(dir.file("basin_grid.h5"), grid);
  dir.write("basin.qelcards", "QEL_VERSION 1.0\n"
                              "HYDRO_TIMESTEP 60 sec\n"
                              "BATHYMETRY_DATASET basin_grid.h5 MyGrid/Datasets/Depth\n"
                              "GRID_CELL_TYPES MyGrid/PROPERTIES/CellTypes\n"
                              "MANNINGS_N_CONSTANT 0.03\n" +
                                  extra_cards + "END_PARAMETERS\n");
}

}  // namespace

TEST(FlowStartup, ClosedBasinDriesAndThenPondsWithFrictionAndViscosity) {
  qel::test::TempDir dir;
  write_basin(dir, "");
  qel::ConsoleCapture console;
  qel::test::set_flow_run_files(dir.dir(), "basin");
  FLOW_INIT();

  using namespace FLOW_DATA;
  // A basin with no open boundary is a pond: the first pass dried it, and the
  // start-up let it pond and wetted it again.
  EXPECT_TRUE(ponding_on);
  for (int i = 1; i <= GRID_DATA::ncells; ++i) {
    const bool beach = GRID_DATA::cell_j(i) == 4;
    EXPECT_EQ(iwet(i), beach ? 0 : 1) << "cell " << i;
    EXPECT_EQ(iwet1(i), iwet(i)) << "cell " << i;
    // The gradient operator of wet cells follows the last pass.
    EXPECT_EQ(DER_LIB::iwet_built(i), iwet(i)) << "cell " << i;
  }
  for (int g = GRID_DATA::ncells + 1; g <= GRID_DATA::ncellsd; ++g) EXPECT_EQ(iwet(g), 0) << "ghost " << g;
  // Friction from Manning's n 0.03 at each depth; still water: eddy
  // viscosity nu0 plus the bottom part of the shear-velocity floor.
  const int inner = 8;  // column 3 of row 2, 2 m deep, no dry neighbour
  EXPECT_NEAR(FRIC_DATA::cfrict(inner), 9.81 * 0.03 * 0.03 / std::pow(2.0, 0.3333), 1e-7);
  EXPECT_NEAR(vis(inner), 1.0e-6 + 0.0667 * std::sqrt(1e-15) * 2.0, 1e-12);
  // No face with a dry side carries eddy viscosity.
  for (int i = 1; i <= GRID_DATA::ncells; ++i)
    for (int k = 1; k <= GRID_DATA::ncface(i); ++k)
      if (iwet(i) * iwet(GRID_DATA::cell2cell(k, i)) == 0) {
        EXPECT_EQ(visk(k, i), 0.0f) << i << " " << k;
      }
  RUN_DATA::diag_unit.close();
  STEER_DATA::run_mode = 3;
}

TEST(FlowStartup, ProgramRunsTheBasinAlikeOnOneAndFourThreads) {
  const qel::test::TeamOnEveryGrid team;  // the loops of a small grid on the threads too
  std::string diag[2];
  int run = 0;
  for (const char* threads : {"1", "4"}) {
    qel::test::TempDir dir;
    // A complete card file: no warning.
    write_basin(dir, std::string("DURATION_RUN 0\nSTARTING_DATE_TIME 2011-07-21 00:00:00\nNUM_THREADS ") + threads +
                         "\n");
    const auto result = qel::test::run_program(qel::test::qel_program(), {dir.file("basin.qelcards")});
    EXPECT_EQ(result.exit_status, 0) << result.output;
    diag[run++] = read_file(dir.file("QEL_DIAG.txt"));
  }
  EXPECT_NE(diag[0].find("  Bottom and Wall Friction\n    Constant Mannings N:        0.030 \n"), std::string::npos)
      << diag[0];
  EXPECT_EQ(diag[0].find("WARNING"), std::string::npos) << diag[0];
  const std::string one = qel::test::without_clock_lines(diag[0]);
  EXPECT_EQ(one, qel::test::without_clock_lines(diag[1]));
}

TEST(FlowStartup, FrictionFatalPathsEndTheProgramWithStatusOne) {
  struct Case {
    std::string name, cards, line;
  };
  const std::vector<Case> cases = {
      {"linear friction from a dataset", "MANNINGS_N_DATASET MyGrid/Datasets/N\nBED_FRICTION_COEF 4\n",
       "\nERROR: Linear bottom friction must be spatially constant\n"},
      {"roughness dataset not in the file", "ROUGHNESS_DATASET basin_grid.h5 MyGrid/Datasets/Ks\n",
       "MyGrid/Datasets/Ks"},
  };
  for (const auto& c : cases) {
    qel::test::TempDir dir;
    write_basin(dir, c.cards);
    const auto result = qel::test::run_program(qel::test::qel_program(), {dir.file("basin.qelcards")});
    EXPECT_EQ(result.exit_status, 1) << c.name << result.output;
    const std::string diag = read_file(dir.file("QEL_DIAG.txt"));
    EXPECT_NE(diag.find("ERROR: "), std::string::npos) << c.name << diag;
    EXPECT_NE(diag.find(c.line), std::string::npos) << c.name << diag;
  }
}

TEST(FlowStartup, QuasiThreeDimensionalAndVegetationCardsAreNotInTheRun) {
  qel::test::TempDir dir;
  write_basin(dir, "QUASI3D_MODE ON\nSTREAMWISE_PROFILE POWER\nINCLUDE_VEGETATION ON\nVEGETATION_HEIGHT 0.5\n");
  const auto result = qel::test::run_program(qel::test::qel_program(), {dir.file("basin.qelcards")});
  EXPECT_EQ(result.exit_status, 0) << result.output;
  const std::string diag = read_file(dir.file("QEL_DIAG.txt"));
  for (const char* word : {"QUASI3D_MODE", "STREAMWISE_PROFILE", "INCLUDE_VEGETATION", "VEGETATION_HEIGHT"}) {
    const std::string line = std::string(" ") + word + " not found\n";
    EXPECT_NE(diag.find(line), std::string::npos) << word << diag;
    EXPECT_NE(result.output.find(line), std::string::npos) << word;
  }
  EXPECT_NE(diag.find("  END OF SIMULATION"), std::string::npos) << "the run goes on";
  EXPECT_EQ(diag.find("Quasi-3D Mode"), std::string::npos);
  EXPECT_EQ(diag.find("Vegetation Flow Drag"), std::string::npos);
}
