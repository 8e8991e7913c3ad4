// Several size classes whose outer iteration stops at its cap: a tidal
// channel on a telescoping grid of 30 x 5 cells of 100 m, 4 m deep at the
// west falling to 2 m at the east, an M2 tide of 1.5 m on the west column,
// three classes with the bed change sped up by the morphologic factor. Many
// steps end their class iteration at SEDIMENT_MAX_ITERATIONS; the step still
// books in the bed what the water column gave up, so the sediment balance
// holds, and the end of the run says how many steps did not converge.
#include <gtest/gtest.h>

#include <cmath>
#include <sstream>
#include <string>
#include <vector>

#include "sediment_balance_text.h"
#include "support/grid_fixtures.h"
#include "support/mesh_fixtures.h"
#include "support/xmdf_fixture.h"
#include "support/run_helpers.h"
#include "support/run_program.h"

using qel::test::read_file;
using qel::test::TempDir;

namespace {

constexpr int ni = 30, nj = 5;

double channel_depth(double i) { return 4.0 - 2.0 * (i - 1) / (ni - 1); }

std::string channel_grid() { return qel::test::tel_grid_text(ni, nj, [](int i) { return channel_depth(i); }); }

std::string west_column() {
  std::string t = "1\n" + std::to_string(nj) + "\n";
  for (int j = 1; j <= nj; ++j) t += std::to_string(1 + ni * (j - 1)) + " ";
  return t + "\n";
}

// The same channel as a 2dm mesh of squares, its node depths running
// linearly between the cells' (a cell takes the mean of its corners), the
// tide on the node string along its west side.
std::string channel_mesh() {
  std::string text = qel::test::mesh_quad_text(ni, nj, 100.0, [](double x) { return channel_depth(x / 100.0 + 0.5); });
  text += "NS";
  for (int j = 0; j <= nj; ++j) text += " " + std::to_string((j == nj ? -1 : 1) * (1 + j * (ni + 1)));
  return text + "\n";
}

struct ChannelRun {
  int exit_status;
  std::string output, diag;
};

// The channel on the telescoping grid (or the mesh), with `cards`; the
// latitude of 30.5 degrees only when `latitude`.
ChannelRun run_channel(const std::string& cards, bool latitude = true, bool mesh = false) {
  TempDir dir;
  if (mesh) {
    dir.write("mesh.2dm", channel_mesh());
  } else {
    dir.write("run.tel", channel_grid());  // read in place of a grid file
    dir.write("run.bid", west_column());
  }
  dir.write("run.qelcards",
            std::string("QEL_VERSION 1.0\n") + (mesh ? "GRID_FILE mesh.2dm\n" : "") +
                "STARTING_DATE_TIME 2011-07-21 00:00:00\n"
                "DURATION_RUN 2 hrs\nRAMP_DURATION 0.5 hrs\n" + (latitude ? "AVERAGE_LATITUDE 30.5\n" : "") +
                "MANNINGS_N_CONSTANT 0.025\n"
                "CALC_SEDIMENT_TRANSPORT ON\nTRANSPORT_FORMULA VAN_RIJN\nMULTIPLE_GRAIN_SIZES 3 0.05 0.1 0.5\n"
                "SEDIMENT_SIZE_CLASS_FRACTIONS 3 0.3 0.4 0.3\nGLOBAL_SEDIMENT_BALANCE ON\n" +
                (cards.find("HYDRO_TIMESTEP") == std::string::npos ? "HYDRO_TIMESTEP 120 sec\n" : "") + cards +
                "BOUNDARY_BEGIN\n  " + (mesh ? "NODESTRING mesh.2dm 1" : "CELLSTRING run.bid 1") +
                "\n  WSE_BEGIN\n    WSE_CONSTITUENTS TIDAL\n  WSE_END\n"
                "  TIDAL_CONSTITUENTS_BEGIN\n    CONSTITUENT M2 1.5 0.0\n  TIDAL_CONSTITUENTS_END\n"
                "BOUNDARY_END\nEND_PARAMETERS\n");
  const auto result = qel::test::run_program(qel::test::qel_program(), {dir.file("run.qelcards")}, "", dir.dir());
  return {result.exit_status, result.output, read_file(dir.file("QEL_DIAG.txt"))};
}

// The steps whose class iteration ended past its cap of `cap`: the count on
// the line after each header of the iteration's summary.
int unconverged(const std::string& diag, int cap) {
  int n = 0;
  std::istringstream in(diag);
  for (std::string line; std::getline(in, line);) {
    if (line.rfind(" Sediment: iter", 0) != 0 || !std::getline(in, line)) continue;
    std::istringstream values(line);
    int iter = 0;
    if (values >> iter && iter > cap) ++n;
  }
  return n;
}

}  // namespace

// At morphologic factors 1, 10 and 50 steps stop at the iteration cap; the
// cumulative sediment error closes to 1e-4 %. It was 0.019, 0.028 and 3.4 %
// when the bed change of such a step was read from other fractions than the
// class loads, and still 0.0025, 0.0048 and 0.46 % while the class loads of
// the last pass kept their solves' residual. Without the latitude, whose
// Coriolis force the channel had always been run with, the capped steps
// lost -0.711 % at a factor of 10 and -0.797 % at 50 (the bed change
// closed on the rows' exchange terms booked the residual the loads never
// took, 1.4 m^3 in 9 capped steps), -1.37 % under three levels, -0.198 % at
// steps of 60 s: such a step's bed change is now what its final loads took.
// The warning at the end counts those steps and names the card.
TEST(SedimentUnconvergedProgram, StepsStoppedAtTheCapKeepTheSedimentAndAreCounted) {
  struct Case {
    const char* factor;
    bool latitude;
    std::string cards;
    bool mesh;
  };
  const Case cases[] = {{"1", true, "", false},
                        {"10", true, "", false},
                        {"50", true, "", false},
                        {"1", false, "", false},
                        {"10", false, "", false},
                        {"50", false, "", false},
                        {"10", false, "TEMPORAL_SCHEME THREE-LEVEL\n", false},
                        {"50", false, "TEMPORAL_SCHEME THREE-LEVEL\n", false},
                        {"10", false, "HYDRO_TIMESTEP 60 sec\n", false},
                        {"10", false, "", true}};
  for (const Case& c : cases) {
    SCOPED_TRACE(std::string(c.factor) + (c.latitude ? ", latitude " : ", no latitude ") + c.cards +
                 (c.mesh ? "mesh" : "telescoping grid"));
    const ChannelRun run = run_channel(std::string("MORPH_ACCEL_FACTOR ") + c.factor + "\n" + c.cards, c.latitude, c.mesh);
    ASSERT_EQ(run.exit_status, 0) << run.output;
    const auto errors = qel::test::labelled_lines(run.diag, " Cumulative Sediment Percent Mass Error:");
    ASSERT_FALSE(errors.empty());
    ASSERT_EQ(errors.back().size(), 1u);
    EXPECT_LT(std::fabs(errors.back()[0]), 1e-4);
    const int count = unconverged(run.diag, 20);
    if (std::string(c.factor) == "50") EXPECT_GT(count, 0);
    if (count == 0) {
      EXPECT_EQ(run.diag.find("SEDIMENT_MAX_ITERATIONS"), std::string::npos);
      continue;
    }
    const std::string warning =
        "WARNING: The sediment iteration ended above its tolerance in " + std::to_string(count) + " time steps\n";
    EXPECT_NE(run.diag.find(warning), std::string::npos) << run.diag.substr(run.diag.size() - 2000);
    EXPECT_NE(run.output.find(warning), std::string::npos);
    EXPECT_NE(run.diag.find("  " + std::to_string(count) + " reached SEDIMENT_MAX_ITERATIONS (20)"), std::string::npos);
  }
}

// With room for every step to converge nothing is said.
TEST(SedimentUnconvergedProgram, ConvergedRunSaysNothing) {
  const ChannelRun run = run_channel("MORPH_ACCEL_FACTOR 10\nSEDIMENT_MAX_ITERATIONS 200\n");
  ASSERT_EQ(run.exit_status, 0) << run.output;
  EXPECT_EQ(unconverged(run.diag, 200), 0);
  EXPECT_EQ(run.diag.find("SEDIMENT_MAX_ITERATIONS"), std::string::npos);
  const auto errors = qel::test::labelled_lines(run.diag, " Cumulative Sediment Percent Mass Error:");
  ASSERT_FALSE(errors.empty());
  EXPECT_LT(std::fabs(errors.back()[0]), 1e-4);
}

// A still basin 1 m deep holding 199.9 kg/m^3 of fine sand under 0.05 m/h of
// evaporation: the water leaves, the load stays, and its concentration
// rises to the ceiling of 200 kg/m^3, where each class solve's answer is
// clipped back. The residual no longer falls, far above its tolerance, and
// the outer iteration counts such a step as settled; its bed change was
// the exchange of the clipped load, and the load clipped away was lost with
// no word. Those steps now close their bed change on what their loads took
// (the excess settles), keep the sediment, and are counted in the warning.
TEST(SedimentUnconvergedProgram, StepsStalledFarAboveTheToleranceKeepTheSedimentAndAreCounted) {
  TempDir dir;
  qel::test::GridFixture grid = qel::test::uniform_grid(6, 3, 100.0f, 100.0f, [](int, int) { return 1.0f; });
  qel::test::write_grid_file(dir.file("run_grid.h5"), grid);
  qel::test::write_dataset(dir.file("ic.h5"), qel::test::scalar_dataset("Datasets/Water_Elevation", {0.0},
                                                                         {std::vector<float>(18, 0.0f)}));
  qel::test::write_dataset(dir.file("ic.h5"), qel::test::scalar_dataset("Datasets/Concentration", {0.0},
                                                                         {std::vector<float>(18, 199.9f)}));
  dir.write("run.qelcards",
            "QEL_VERSION 1.0\nSTARTING_DATE_TIME 2011-07-21 00:00:00\nBATHYMETRY_DATASET run_grid.h5 MyGrid/Datasets/Depth\n"
            "GRID_CELL_TYPES MyGrid/PROPERTIES/CellTypes\nHYDRO_TIMESTEP 120 sec\nDURATION_RUN 1 hrs\nDURATION_RAMP 0\n"
            "MANNINGS_N_CONSTANT 0.025\nINITIAL_CONDITION_FILE ic.h5\nCALC_SEDIMENT_TRANSPORT ON\n"
            "SEDIMENT_GRAIN_SIZE 0.1 mm\nTOTAL_LOAD_CORR_FACTOR_CONSTANT 1\nGLOBAL_SEDIMENT_BALANCE ON\n"
            "EVAPORATION_VALUE 0.05 m/hr\nEND_PARAMETERS\n");
  const auto result = qel::test::run_program(qel::test::qel_program(), {dir.file("run.qelcards")}, "", dir.dir());
  ASSERT_EQ(result.exit_status, 0) << result.output.substr(result.output.size() > 2000 ? result.output.size() - 2000 : 0);
  const std::string diag = read_file(dir.file("QEL_DIAG.txt"));
  const auto errors = qel::test::labelled_lines(diag, " Cumulative Sediment Percent Mass Error:");
  ASSERT_EQ(errors.size(), 30u);
  EXPECT_LT(std::fabs(errors.back().at(0)), 1e-4);
  // The steps whose residual ended far above the tolerance of 1e-8.
  int stalled = 0;
  std::istringstream in(diag);
  for (std::string line; std::getline(in, line);) {
    if (line.rfind(" Sediment: iter", 0) != 0 || !std::getline(in, line)) continue;
    std::istringstream values(line);
    int iter = 0;
    double residual = 0.0;
    if (values >> iter >> residual && iter <= 20 && residual > 1e-6) ++stalled;
  }
  EXPECT_GT(stalled, 0);
  const std::string warning =
      "WARNING: The sediment iteration ended above its tolerance in " + std::to_string(stalled) + " time steps\n";
  EXPECT_NE(diag.find(warning), std::string::npos) << diag.substr(diag.size() > 2000 ? diag.size() - 2000 : 0);
  EXPECT_NE(result.output.find(warning), std::string::npos);
  EXPECT_NE(diag.find("  0 reached SEDIMENT_MAX_ITERATIONS (20), " + std::to_string(stalled) +
                      " stopped with their residual no longer falling\n"),
            std::string::npos);
}
