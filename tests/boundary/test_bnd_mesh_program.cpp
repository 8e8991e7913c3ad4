// Cell strings, observation cells and structures on a 2dm mesh through the qel
// program: on a mesh element e is cell e, so a ".bid" cell string names
// elements. A 10 x 3 quad mesh, elements numbered row by row like the cells of
// the 10 x 3 telescoping grid beside it: the same strings get the same open
// faces on both, the refusals name the same cells, and nothing crashes.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <filesystem>
#include <sstream>
#include <string>
#include <vector>

#include "bnd_file_fixture.h"
#include "output/h5_read.h"
#include "support/grid_fixtures.h"
#include "support/mesh_fixtures.h"
#include "support/run_helpers.h"
#include "support/run_program.h"

namespace h5 = qel::test::h5;
using qel::test::files_in;
using qel::test::qel_program;
using qel::test::read_file;
using qel::test::run_program;
using qel::test::TempDir;

namespace {

constexpr int nx = 10, ny = 3;

// The quad mesh of 100 m squares, 2 m deep: element (i, j) is i + 10 (j - 1).
std::string quad_mesh_text() { return qel::test::mesh_quad_text(nx, ny, 100.0, [](double) { return 2.0; }); }

enum class Grid { mesh, tel };

// The grid, a boundary ID file of one string and run.qelcards: a constant
// level of 0.3 m on the string, `extra` cards after the boundary block.
void write_case(const TempDir& dir, Grid grid, const std::vector<int>& string, const std::string& extra = {}) {
  std::string grid_card;
  if (grid == Grid::mesh) {
    dir.write("mesh.2dm", quad_mesh_text());
    grid_card = "GRID_FILE mesh.2dm\n";
  } else {
    dir.write("run.tel", qel::test::tel_grid_text(nx, ny));
  }
  dir.write("run.bid", qel::test::bid_text({string}));
  dir.write("run.qelcards", "QEL_VERSION 1.0\n" + grid_card +
                                "HYDRO_TIMESTEP 300 sec\nDURATION_RUN 1 hrs\nDURATION_RAMP 0.25 hrs\n"
                                "MANNINGS_N_CONSTANT 0.025\nBOUNDARY_BEGIN\n  CELLSTRING run.bid 1\n"
                                "  WSE_BEGIN\n    WSE_CONSTANT 0.3\n  WSE_END\nBOUNDARY_END\n" +
                                extra + "END_PARAMETERS\n");
}

std::string text_of(const std::vector<int>& cells) {
  std::string t;
  for (int c : cells) t += (t.empty() ? "" : " ") + std::to_string(c);
  return t;
}

}  // namespace

// The west column of the mesh runs to its end and its three elements hold the
// given level (written by observation cells, themselves element numbers); a
// string round the south-west corner takes the five faces it takes on the
// telescoping grid of the same numbering.
TEST(MeshCellStrings, RunWithTheFacesOfTheSameStringOnTheGrid) {
  {
    TempDir dir;
    write_case(dir, Grid::mesh, {1, 11, 21},
               "TIME_SERIES_INCREMENT 600\nTIME_SERIES_OBS_CELLS_BEGIN\n1\n11\n21\n30\nELEV_OBS_CELLS_END\n");
    const auto result = run_program(qel_program(), {dir.file("run.qelcards")}, "", dir.dir());
    ASSERT_EQ(result.exit_status, 0) << result.output;
    const std::string diag = read_file(dir.file("QEL_DIAG.txt"));
    EXPECT_NE(diag.find("      Boundary Cells:                3\n"), std::string::npos) << diag;
    const auto lines = qel::test::lines_of(read_file(dir.file("run_eta.txt")));
    ASSERT_GE(lines.size(), 2u);
    EXPECT_EQ(lines.front(), "% time(hrs)         1        11        21        30");
    std::istringstream last(lines.back());
    float t = 0.0f, eta[4] = {};
    last >> t >> eta[0] >> eta[1] >> eta[2] >> eta[3];
    EXPECT_FLOAT_EQ(t, 1.0f);
    for (int k = 0; k < 3; ++k) EXPECT_NEAR(eta[k], 0.3f, 1e-4f) << "element " << (k == 0 ? 1 : 10 * k + 1);
    EXPECT_NEAR(eta[3], 0.3f, 0.05f) << "the far end fills towards the level";
  }
  for (Grid grid : {Grid::mesh, Grid::tel}) {
    SCOPED_TRACE(grid == Grid::mesh ? "mesh" : "telescoping grid");
    TempDir dir;
    write_case(dir, grid, {11, 1, 2, 3});
    const auto result = run_program(qel_program(), {dir.file("run.qelcards")}, "", dir.dir());
    ASSERT_EQ(result.exit_status, 0) << result.output;
    const std::string diag = read_file(dir.file("QEL_DIAG.txt"));
    EXPECT_NE(diag.find("      Boundary Cells:                5\n"), std::string::npos) << diag;
  }
}

namespace {

// The 10 x 3 quads, of 500 m here, turned `degrees` about the south-west
// corner, the west side's two inner nodes first moved `bow` and 1.5 `bow` m
// west from the south (with a bow of 200 m, corners of 112 and 121 degrees
// at the ends of the side, the side's middle face leaning too), the nodes
// written with six digits as a plain writer gives them.
std::string turned_mesh_text(double degrees, double bow) {
  const double a = degrees * 3.14159265358979323846 / 180.0;
  std::ostringstream s;
  s << "MESH2D\n";
  for (int j = 0; j < ny; ++j)
    for (int i = 0; i < nx; ++i) {
      const int sw = 1 + i + j * (nx + 1);
      s << "E4Q " << 1 + i + j * nx << ' ' << sw << ' ' << sw + 1 << ' ' << sw + nx + 2 << ' ' << sw + nx + 1
        << " 1\n";
    }
  for (int j = 0; j <= ny; ++j)
    for (int i = 0; i <= nx; ++i) {
      const double x = 500.0 * i - (i == 0 && j > 0 && j < ny ? bow * (1.0 + 0.5 * (j - 1)) : 0.0), y = 500.0 * j;
      s << "ND " << 1 + i + j * (nx + 1) << ' ' << std::cos(a) * x - std::sin(a) * y << ' '
        << std::sin(a) * x + std::cos(a) * y << " 2\n";
    }
  return s.str();
}

}  // namespace

// The west column's string on 500 m quads turned 30 and 45 degrees in the
// plane gives its three west faces, as unturned, and the basin fills through
// them alike: every element's current after 15 min, turned back, is the
// unturned mesh's to 1e-4 of the fastest (0.51 m/s). With the west side bowed
// seaward (obtuse corners), turned or not, the string gives its three west
// faces too. The end cells took every open face within 90 degrees of their
// neighbour's: the coast of the obtuse south-west corner (4 faces), and of a
// right corner by the sign of the round-off a turn leaves (turned 30 degrees
// the south-west element opened its south coast too: 4 faces, the currents
// 0.2 m/s off the unturned).
TEST(MeshCellStrings, ATurnedOrBowedMeshOpensNoCoastAtTheStringsEnds) {
  const struct {
    double degrees, bow;
  } rows[] = {{0.0, 0.0}, {30.0, 0.0}, {45.0, 0.0}, {0.0, 200.0}, {30.0, 200.0}};
  std::vector<float> unturned_u, unturned_v;
  for (const auto& r : rows) {
    SCOPED_TRACE("turned " + std::to_string(r.degrees) + " degrees, bowed " + std::to_string(r.bow) + " m");
    TempDir dir;
    dir.write("mesh.2dm", turned_mesh_text(r.degrees, r.bow));
    dir.write("run.bid", qel::test::bid_text({{1, 11, 21}}));
    dir.write("run.qelcards", "QEL_VERSION 1.0\nGRID_FILE mesh.2dm\nHYDRO_TIMESTEP 60 sec\nDURATION_RUN 0.25 hrs\n"
                              "DURATION_RAMP 0.25 hrs\nMANNINGS_N_CONSTANT 0.025\nHOT_START_TIME 0.25\n"
                              "BOUNDARY_BEGIN\n  CELLSTRING run.bid 1\n  WSE_BEGIN\n    WSE_CONSTANT 0.3\n"
                              "  WSE_END\nBOUNDARY_END\nEND_PARAMETERS\n");
    const auto result = run_program(qel_program(), {dir.file("run.qelcards")}, "", dir.dir());
    ASSERT_EQ(result.exit_status, 0) << result.output;
    const std::string diag = read_file(dir.file("QEL_DIAG.txt"));
    EXPECT_NE(diag.find("      Boundary Cells:                3\n"), std::string::npos) << diag;
    if (r.bow != 0.0) continue;
    const auto u = h5::values<float>(dir.file("Hot_Start.h5"), "/Restart/Flow/u");
    const auto v = h5::values<float>(dir.file("Hot_Start.h5"), "/Restart/Flow/v");
    ASSERT_GE(u.size(), static_cast<size_t>(nx * ny));
    if (r.degrees == 0.0) {
      unturned_u.assign(u.begin(), u.begin() + nx * ny);
      unturned_v.assign(v.begin(), v.begin() + nx * ny);
      continue;
    }
    const double a = r.degrees * 3.14159265358979323846 / 180.0;
    double fastest = 0.0, apart = 0.0;
    for (size_t e = 0; e < unturned_u.size(); ++e) {
      const double back_u = std::cos(a) * u[e] + std::sin(a) * v[e], back_v = -std::sin(a) * u[e] + std::cos(a) * v[e];
      fastest = std::max(fastest, std::hypot(double(unturned_u[e]), double(unturned_v[e])));
      apart = std::max(apart, std::hypot(back_u - unturned_u[e], back_v - unturned_v[e]));
    }
    EXPECT_GT(fastest, 0.1);
    EXPECT_LT(apart, 1e-4 * fastest);
  }
}

// Refused strings name their cells alike on the mesh and on the grid: cells
// that do not touch name both; an end cell beside a cell without any open
// face names that neighbour. Nothing but the diagnostic file is written.
TEST(MeshCellStrings, RefusalsNameTheCellsOnMeshAndGrid) {
  const struct {
    std::vector<int> string;
    std::string lines;
  } cases[] = {
      {{1, 30}, "ERROR: Cell string joins cells that share neither a face nor a corner\n"},
      {{1, 12}, "ERROR: Cell string ends on a cell without an open face along the string\n"},
      {{11, 12}, "ERROR: Cell string ends on a cell without an open face along the string\n"},
      {{1, 31}, "ERROR: Problem mapping cell from full grid to active\n  Cell:           31\n"},
  };
  const std::string tails[] = {"  Cells: 1 30\n", "  Cell: 12\n", "  Cell: 12\n",
                               "  Cells of the input grid:           30\n"};
  for (Grid grid : {Grid::mesh, Grid::tel}) {
    for (size_t k = 0; k < std::size(cases); ++k) {
      const auto& c = cases[k];
      SCOPED_TRACE((grid == Grid::mesh ? "mesh " : "grid ") + text_of(c.string));
      TempDir dir;
      write_case(dir, grid, c.string);
      const auto before = files_in(dir.path());
      const auto result = run_program(qel_program(), {dir.file("run.qelcards")}, "", dir.dir());
      EXPECT_EQ(result.exit_status, 1) << result.output;
      const std::string diag = read_file(dir.file("QEL_DIAG.txt"));
      EXPECT_NE(diag.find(c.lines), std::string::npos) << diag;
      EXPECT_NE(diag.find(tails[k]), std::string::npos) << diag;
      auto after = before;
      after.push_back("QEL_DIAG.txt");
      std::sort(after.begin(), after.end());
      EXPECT_EQ(files_in(dir.path()), after);
    }
  }
}

// Observation cells beyond the mesh's elements and structures on a mesh stop
// at start-up with their message, never with a crash.
TEST(MeshCellStrings, ObservationCellsAndStructuresStopCleanly) {
  const struct {
    std::string cards, lines;
  } cases[] = {
      {"TIME_SERIES_OBS_CELLS_BEGIN\n5\n31\nELEV_OBS_CELLS_END\n",
       "ERROR: Observation cell is not an active cell\n"},
      {"WEIR_BEGIN\n  NUMBER_WEIRS 1\n  NUM_CELL_WEIRS 1\n  CELLS 15\n  ORIENTATION 4\n  DISTRIBUTION_COEFFICIENT 1\n"
       "  FLOW_COEFFICIENT 0.6 0.6\n  CREST_ELEVATION 0.5\n  METH 2\n"
       "WEIR_END\n",
       "ERROR: Structures are not available on a 2dm mesh\n"},
      {"CULVERT_BEGIN\n  NUMBER_CULVERTS 1\n  CELLS 5 25\n  WIDTH 1\n  HEIGHT 1\n  LENGTH 10\n  SLOPE 0.01\n"
       "CULVERT_END\n",
       "ERROR: Structures are not available on a 2dm mesh\n"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.lines);
    TempDir dir;
    write_case(dir, Grid::mesh, {1, 11, 21}, c.cards);
    const auto result = run_program(qel_program(), {dir.file("run.qelcards")}, "", dir.dir());
    EXPECT_EQ(result.exit_status, 1) << result.output;
    EXPECT_NE(read_file(dir.file("QEL_DIAG.txt")).find(c.lines), std::string::npos) << result.output;
  }
}
