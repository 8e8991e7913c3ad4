// The output of the qel program end to end: card files and grids written by
// the test, the program run as a child process, its files checked.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstring>
#include <filesystem>
#include <vector>
#include <string>

#include "h5_read.h"
#include "support/grid_fixtures.h"
#include "support/mesh_fixtures.h"
#include "support/run_helpers.h"
#include "support/run_program.h"
#include "support/xmdf_fixture.h"

using qel::test::qel_program;
using qel::test::run_program;
using qel::test::TempDir;

// The grid's debug text files follow the four output cards and lie beside
// the card file.
TEST(OutputProgram, GridDebugFilesFollowTheirCards) {
  const char* files[] = {"run_cell2cell.txt", "run_cell2node.txt", "run_node2cell.txt", "run_geo.txt"};
  for (const bool on : {true, false}) {
    TempDir dir;
    dir.write("mesh.2dm", qel::test::mesh_tri_quad_text());
    std::string cards = "GRID_FILE mesh.2dm\nHYDRO_TIMESTEP 600 sec\nDURATION_RUN 1 hrs\n";
    if (on) cards += "OUTPUT_CELL_TO_CELL ON\nCELL_TO_NODE_OUTPUT ON\nNODE_TO_CELL_OUTPUT ON\nGEO_CELLS_OUTPUT ON\n";
    dir.write("run.qelcards", cards + "END_PARAMETERS\n");
    const auto result = run_program(qel_program(), {dir.file("run.qelcards")}, "", dir.dir());
    EXPECT_EQ(result.exit_status, 0) << result.output;
    EXPECT_EQ(result.output.find("not found"), std::string::npos) << result.output;
    for (const char* name : files) EXPECT_EQ(std::filesystem::exists(dir.file(name)), on) << name;
  }
}

// A flow run file names no card file: the run stops before writing anything.
TEST(OutputProgram, FlowRunFileStopsAtStartUp) {
  TempDir dir;
  dir.write("bay.flp", "");
  const auto result = run_program(qel_program(), {dir.file("bay.flp")}, "", dir.dir());
  EXPECT_EQ(result.exit_status, 1) << result.output;
  EXPECT_NE(result.output.find(" ERROR: The flow run file " + dir.file("bay.flp") +
                               " names no card file\n   Start the flow run with its card file (.qelcards)\n"),
            std::string::npos)
      << result.output;
  EXPECT_EQ(std::distance(std::filesystem::directory_iterator(dir.path()), {}), 1) << "no file written";
}

namespace {

// The bundled example's grid and a card file beside it.
void bay_case(const TempDir& dir, const std::string& cards, const std::string& step = "600 sec",
              const std::string& duration = "1 hrs") {
  // The 6 x 4 bay of 100 m cells the output tests are written for.
  dir.write("bay.tel", qel::test::tel_grid_text(6, 4));
  dir.write("bay.qelcards",
            "HYDRO_TIMESTEP " + step + "\nDURATION_RUN " + duration + "\n" + cards + "END_PARAMETERS\n");
}

}  // namespace

// The text outputs of a run through the program: the super file and its
// point set, the Tecplot files, the save-point and observation files. The
// save point's wrong cell is reported on the screen only.
TEST(OutputProgram, TextOutputsOfARun) {
  TempDir dir;
  bay_case(dir,
           "GLOBAL_SUPER_FILES ON\nGLOBAL_TECPLOT_FILES ON\nSAVE_POINT Mouth 1 250 150 HYDRO\n"
           "TIME_SERIES_OBS_CELLS_BEGIN\n3\n5\nELEV_OBS_CELLS_END\n");
  const auto result = run_program(qel_program(), {dir.file("bay.qelcards")}, "", dir.dir());
  ASSERT_EQ(result.exit_status, 0) << result.output;
  const std::string warning =
      " WARNING: Specifie cell ID for Save Point may be incorrect\n"
      "  Specified Cell ID:            1\n"
      "  Calculated Cell ID:            9\n";
  EXPECT_NE(result.output.find(warning), std::string::npos) << result.output;
  EXPECT_EQ(qel::test::read_file(dir.file("QEL_DIAG.txt")).find("Specifie"), std::string::npos);

  const std::string prefix = dir.file("bay");
  EXPECT_EQ(qel::test::read_file(prefix + "_sol.sup"), "SUPER\nSCAT2D\t\"" + prefix + ".xy\"\n");
  const std::string xy = qel::test::read_file(prefix + ".xy");
  const std::string set_header = "SCAT2D\nBEGSET\nNAME  \"bay\"\nID 17255\nDELEV 0.0\nIXY     24\n";
  EXPECT_EQ(xy.substr(0, set_header.size()), set_header);
  EXPECT_NE(xy.find("\n24 550.0000 350.0000\n"), std::string::npos);
  // The first pass writes the snapshot and the first history zone.
  for (const char* name : {"_tecplot.dat", "_tecplot.his"})
    EXPECT_EQ(qel::test::read_file(prefix + name).substr(0, 24), " title= \"QEL2D Results\"\n") << name;
  EXPECT_NE(qel::test::read_file(prefix + "_tecplot.his").find(" zone t=\""), std::string::npos);
  EXPECT_EQ(qel::test::read_file(prefix + ".spx").substr(0, 28), "QEL_FLOW_SAVE_PTS_FILENAMES\n");
  const std::string sp = qel::test::read_file(prefix + "_eta.sp");
  EXPECT_EQ(sp.substr(0, 23), "SAVE_POINT_OUTPUT   eta");
  EXPECT_NE(sp.find("XY_BEGIN\n      250.0000     150.0000\nXY_END\n"), std::string::npos) << sp;
  EXPECT_EQ(qel::test::read_file(prefix + "_u.txt").substr(0, 32), "% time(hrs)         3         5\n");
}

// A run with a time list writes the water-level and velocity groups at the
// listed times: into the one solution file without QEL_VERSION 3.8, into a
// file per group with it; with default switches, exactly these datasets.
TEST(OutputProgram, SolutionFilesOfARunByInputVersion) {
  namespace h5 = qel::test::h5;
  for (const bool per_group : {false, true}) {
    TempDir dir;
    bay_case(dir, std::string(per_group ? "QEL_VERSION 3.8\n" : "") +
                      "TIME_LIST_1 1 0 1 0.25\nWSE_OUT_TIMES_LIST 1\nVEL_OUT_TIMES_LIST 1\n");
    const auto result = run_program(qel_program(), {dir.file("bay.qelcards")}, "", dir.dir());
    ASSERT_EQ(result.exit_status, 0) << result.output;
    // Steps of 600 s (1/6 h): 0.25 and 0.75 h lie between two steps and are
    // written at the step after each, with that step's time.
    const std::vector<double> times = {0.0, static_cast<double>(1200.0f / 3600.0f), 0.5,
                                       static_cast<double>(3000.0f / 3600.0f), 1.0};
    const std::string wse = dir.file(per_group ? "bay_wse.h5" : "bay_sol.h5");
    const std::string vel = dir.file(per_group ? "bay_vel.h5" : "bay_sol.h5");
    if (per_group) {
      EXPECT_EQ(h5::children(wse, "/Simulation"), (std::vector<std::string>{"Water_Elevation"}));
      EXPECT_EQ(h5::children(vel, "/Simulation"), (std::vector<std::string>{"Current_Magnitude", "Current_Velocity"}));
      EXPECT_FALSE(std::filesystem::exists(dir.file("bay_sol.h5")));
    } else {
      EXPECT_EQ(h5::children(wse, "/Simulation"),
                (std::vector<std::string>{"Current_Magnitude", "Current_Velocity", "Water_Elevation"}));
    }
    EXPECT_EQ(h5::values<double>(wse, "/Simulation/Water_Elevation/Times"), times);
    EXPECT_EQ(h5::values<double>(vel, "/Simulation/Current_Velocity/Times"), times);
    EXPECT_EQ(h5::dims(vel, "/Simulation/Current_Velocity/Values"), (std::vector<hsize_t>{5, 24, 2}));
    // One progress line per listed time written.
    EXPECT_NE(result.output.find(" WRITING GLOBAL OUTPUT -     0.5000 hrs.\n"), std::string::npos);
  }
}

// The bundled example leaves its solution file beside its card file.
TEST(OutputProgram, ExampleWritesItsSolution) {
  namespace h5 = qel::test::h5;
  TempDir dir;
  for (const char* name : {"bay.qelcards", "bay.tel", "bay.bid"})
    std::filesystem::copy_file(std::string(QEL_SOURCE_DIR) + "/examples/bay/" + name, dir.file(name));
  const auto result = run_program(qel_program(), {dir.file("bay.qelcards")}, "", dir.dir());
  ASSERT_EQ(result.exit_status, 0) << result.output;
  const std::string sol = dir.file("bay_sol.h5");
  EXPECT_EQ(h5::children(sol, "/Simulation"),
            (std::vector<std::string>{"Current_Magnitude", "Current_Velocity", "Water_Elevation"}));
  // Every half hour of the tidal day of 24.84 h.
  std::vector<double> times;
  for (int k = 0; k <= 49; ++k) times.push_back(0.5 * k);
  EXPECT_EQ(h5::values<double>(sol, "/Simulation/Water_Elevation/Times"), times);
}

// The statistics of a run through the program: the same on one thread and
// on four, value for value, every dataset with its two steps. A wind from
// the west stirs the bay, so that the statistics are those of a flow.
TEST(OutputProgram, StatisticsDoNotDependOnTheThreadCount) {
  const qel::test::TeamOnEveryGrid team;  // the loops of a small grid on the threads too
  namespace h5 = qel::test::h5;
  std::vector<std::vector<float>> values[2];
  std::vector<std::string> names;
  for (const int threads : {1, 4}) {
    TempDir dir;
    dir.write("speed.xys", "XYS 1 2\n0 12\n100 12\n");
    dir.write("direction.xys", "XYS 2 2\n0 270\n100 270\n");
    bay_case(dir, "NUM_THREADS " + std::to_string(threads) +
                      "\nGLOBAL_STATISTICS 0 1 0.5\nWIND_SPEED_CURVE speed.xys\nWIND_DIRECTION_CURVE direction.xys\n");
    const auto result = run_program(qel_program(), {dir.file("bay.qelcards")}, "", dir.dir());
    ASSERT_EQ(result.exit_status, 0) << result.output;
    EXPECT_NE(result.output.find("Writing Flow Statistics at:    1.00 hrs"), std::string::npos);
    const std::string file = dir.file("bay_stat.h5");
    names = h5::children(file, "/Simulation");
    for (const std::string& name : names) {
      values[threads == 1 ? 0 : 1].push_back(h5::values<float>(file, "/Simulation/" + name + "/Values"));
      EXPECT_EQ(h5::values<double>(file, "/Simulation/" + name + "/Times"), (std::vector<double>{0.0, 1.0}));
    }
  }
  EXPECT_EQ(names.size(), 28u);
  ASSERT_EQ(values[0].size(), values[1].size());
  // The wind moved the water.
  const auto current = std::find(names.begin(), names.end(), "Current_Max_Mag");
  ASSERT_NE(current, names.end());
  const auto& speeds = values[0][static_cast<size_t>(current - names.begin())];
  EXPECT_GT(*std::max_element(speeds.begin(), speeds.end()), 1.0e-5f);
  for (size_t k = 0; k < values[0].size(); ++k)
    EXPECT_EQ(std::memcmp(values[0][k].data(), values[1][k].data(), values[0][k].size() * sizeof(float)), 0)
        << names[k];
}

// A range list whose end is a whole count of increments from its start, as
// every 180 s step of a 1.2 h run is listed by (0, 1.2, 0.05), is written to
// its end.
TEST(OutputProgram, RangeListIsWrittenToItsEnd) {
  namespace h5 = qel::test::h5;
  TempDir dir;
  bay_case(dir, "TIME_LIST_1 1 0 1.2 0.05\nWSE_OUT_TIMES_LIST 1\n", "180 sec", "1.2 hrs");
  const auto result = run_program(qel_program(), {dir.file("bay.qelcards")}, "", dir.dir());
  ASSERT_EQ(result.exit_status, 0) << result.output;
  const auto times = h5::values<double>(dir.file("bay_sol.h5"), "/Simulation/Water_Elevation/Times");
  ASSERT_EQ(times.size(), 25u);
  EXPECT_NEAR(times.back(), 1.2, 1e-6);
}

// Input that no run can use as given, through the program: a fatal case ends
// with status 1 naming the card, leaving the directory as it was but for the
// diagnostic file; a warned case runs on and says what was done.
TEST(OutputProgram, BadOutputInputIsNamed) {
  struct Case {
    std::string cards;
    int exit_status;
    std::vector<std::string> lines;
  };
  const Case cases[] = {
      {"TIME_LIST_2 1 3 0 0.5\nWSE_OUT_TIMES_LIST 2\n", 1,
       {"ERROR: Output times end before they start in card:", "TIME_LIST_2", "  Row 1: start"}},
      {"TIME_SERIES_2 3 1 0.5 0.75\nWSE_OUT_TIMES_LIST 2\n", 0,
       {"WARNING: Output times out of order in card: TIME_SERIES_2\n"}},
      {"TIME_LIST_1 1 0 1 0.5\nWSE_OUT_TIMES_LIST 1\nEDDY_OUT_TIMES_LIST 3\n", 0,
       {"WARNING: EDDY_OUT_TIMES_LIST names time list 3, which no card defines\n"}},
      {"TIME_LIST_1 1 0 1 0.05\nWSE_OUT_TIMES_LIST 1\n", 0,
       {"WARNING: Output times of TIME_LIST_1 lie closer together than the time step\n",
        "WARNING: Output times of TIME_LIST_1 are not times of the model steps\n"}},
      {"TIME_SERIES_2 -2 1 2\nWSE_OUT_TIMES_LIST 2\n", 0,
       {"WARNING: WSE_OUT_TIMES_LIST names time list 2, which TIME_SERIES_2 leaves without times\n"
        "  Its datasets are not written\n"}},
      {"HOT_START_TIME -1\n", 1, {"ERROR: Value of card out of range:", "HOT_START_TIME"}},
      // A time beyond the run's end, whatever its size, asks for no file.
      {"HOT_START_TIME 2.5\n", 0,
       {"WARNING: HOT_START_TIME lies beyond the end of the run: no hot start file is written at it\n"
        "  HOT_START_TIME:    2.5000 hrs, end of the run:    1.0000 hrs\n"}},
      {"HOT_START_TIME 1e30\n", 0,
       {"WARNING: HOT_START_TIME lies beyond the end of the run", "HOT_START_TIME: 1000000015047466219876688855040.0000 hrs"}},
      {"HOT_START_INTERVAL -1\n", 1, {"ERROR: Value of card out of range:", "HOT_START_INTERVAL", "  Value: -1."}},
      {"AUTO_HOT_START_INTERVAL 0\n", 0,
       {"WARNING: AUTO_HOT_START_INTERVAL is 0: no hot start file is written at intervals\n",
        "  Hot Start Recurring Interval:   0.00 hrs\n"}},
      {"HOT_START_FILE nowhere/hot.h5\nHOT_START_TIME 0.5\n", 1,
       {"ERROR: Hot start file cannot be written:", "nowhere"}},
      {"SAVE_POINT P9 1 -50000 -50000 HYDRO\n", 0,
       {"WARNING: Save point lies outside the grid: \"P9\"\n", "  Distance to the nearest cell centre:"}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.cards);
    TempDir dir;
    bay_case(dir, c.cards);
    const auto result = run_program(qel_program(), {dir.file("bay.qelcards")}, "", dir.dir());
    EXPECT_EQ(result.exit_status, c.exit_status) << result.output;
    for (const std::string& line : c.lines) EXPECT_NE(result.output.find(line), std::string::npos) << result.output;
    if (c.exit_status == 1) {
      EXPECT_EQ(qel::test::files_in(dir.path()), (std::vector<std::string>{"QEL_DIAG.txt", "bay.qelcards", "bay.tel"}));
    }
  }
}

// A save point that names its grid cell: the check compares grid numbers, on
// a grid whose inactive cells make them differ from the active numbers.
TEST(OutputProgram, SavePointCellIsCheckedInGridNumbers) {
  TempDir dir;
  qel::test::GridFixture grid;  // 3 x 2 cells; input cell 2 inactive
  grid.cell_types[1] = 0;
  qel::test::write_grid_file(dir.file("bay_grid.h5"), grid);
  const float x = grid.coords_i[2] - 5.0f, y = grid.coords_j[1] - 5.0f;  // in the last cell, input 6
  dir.write("bay.qelcards", "BATHYMETRY_DATASET bay_grid.h5 MyGrid/Datasets/Depth\n"
                            "GRID_CELL_TYPES MyGrid/PROPERTIES/CellTypes\nHYDRO_TIMESTEP 600 sec\n"
                            "DURATION_RUN 1 hrs\nSAVE_POINT P2 6 " +
                                std::to_string(x) + " " + std::to_string(y) + " HYDRO\nEND_PARAMETERS\n");
  const auto result = run_program(qel_program(), {dir.file("bay.qelcards")}, "", dir.dir());
  ASSERT_EQ(result.exit_status, 0) << result.output;
  EXPECT_EQ(result.output.find("Specifie cell ID"), std::string::npos) << result.output;
  EXPECT_NE(result.output.find("    Cell:                     " + std::string(6, ' ') + "6\n"), std::string::npos)
      << result.output;
}

// Statistics cards that no run can use end the run naming the card; a
// later card that leaves values out keeps the earlier card's hours.
TEST(OutputProgram, StatisticsWindowsNoRunCanUse) {
  struct Case {
    std::string cards;
    int exit_status;
    std::vector<std::string> lines;
  };
  const Case cases[] = {
      {"FLOW_STATISTICS 0 3 0.5\nHYDRO_STATISTICS 0 nan 0.5\n", 1, {"ERROR: Could not read value of card:", "HYDRO_STATISTICS"}},
      {"HYDRO_STATISTICS 3 1 0.5\n", 1, {"ERROR: Statistics window ends before it starts:", "HYDRO_STATISTICS"}},
      // Numbers too wide for their fields widen.
      {"HYDRO_STATISTICS 3.4e38 1 0.5\n", 1,
       {"ERROR: Statistics window ends before it starts:",
        "  Start: 339999995214436424907732413799364296704.0000 hrs, end:      1.0000 hrs\n"}},
      {"FLOW_STATISTICS 0 3 0.5\nHYDRO_STATISTICS 0.5\n", 0,
       {"  Ending at:                     3.00 hrs", "WARNING: Flow statistics were not written"}},
      // A negative end, or none, takes the global window; with no global
      // window to take, the window would never close.
      {"GLOBAL_STATISTICS 0 3 0.5\nFLOW_STATISTICS 1 -1 0.25\n", 0,
       {"  Starting at:                   0.00 hrs", "  Ending at:                     3.00 hrs"}},
      {"FLOW_STATISTICS 1 -1 0.25\nGLOBAL_STATISTICS 0 3 0.5\n", 0, {"  Ending at:                     3.00 hrs"}},
      {"FLOW_STATISTICS 0 -1 0.05\n", 1,
       {"ERROR: Statistics window ends before it starts:", "FLOW_STATISTICS", "  Value: 0 -1 0.05",
        "end:     -1.0000 hrs"}},
      {"HYDRO_STATISTICS 2\n", 1, {"ERROR: Statistics window ends before it starts:", "  Value: 2"}},
      {"GLOBAL_STATISTICS 0 -1 0.5\n", 1,
       {"ERROR: Statistics window ends before it starts:", "GLOBAL_STATISTICS", "  Value: 0 -1 0.5"}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.cards);
    TempDir dir;
    bay_case(dir, c.cards);
    const auto result = run_program(qel_program(), {dir.file("bay.qelcards")}, "", dir.dir());
    EXPECT_EQ(result.exit_status, c.exit_status) << result.output;
    for (const std::string& line : c.lines) EXPECT_NE(result.output.find(line), std::string::npos) << result.output;
  }
}
