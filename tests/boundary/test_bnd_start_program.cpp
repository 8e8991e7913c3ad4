// Boundary strings and directions checked at start-up, through the qel
// program: cell strings on a telescoping basin whose end cells lie at the
// joint hold a constant level as a plain string does; a string ending on an
// interior cell or naming cells that do not touch stops naming them; a flux
// direction that leaves the domain stops; a parent grid name derived from the
// parent card file says so when it is not found. A stop writes nothing but
// the diagnostic file.
#include <gtest/gtest.h>

#include <cmath>
#include <cstdio>
#include <filesystem>
#include <sstream>
#include <string>
#include <vector>

#include "bnd_file_fixture.h"
#include "output/h5_read.h"
#include "support/run_helpers.h"
#include "support/run_program.h"

using qel::test::qel_program;
using qel::test::read_file;
using qel::test::run_program;
using qel::test::TempDir;

namespace {

namespace h5 = qel::test::h5;

// A 20 km x 1 km basin, 2 m deep: the west half in 20 x 2 cells of 500 m
// (1-20 the south row), the east half in 40 x 4 cells of 250 m (41-80 the
// south row). Cells 20 and 40 are the joint cells.
std::string basin_tel_text() {
  std::ostringstream s;
  s << "Two-level basin\n0.0 0.0 0.0 200\n";
  auto coarse = [](int c, int r) { return 1 + c + 20 * r; };
  auto fine = [](int c, int r) { return 41 + c + 40 * r; };
  auto line = [&](int id, double x, double y, double size, std::vector<int> nb) {
    s << id << ' ' << x << ' ' << y << ' ' << size << ' ' << size;
    for (int n : nb) s << ' ' << n;
    s << " 2.0\n";
  };
  for (int r = 0; r < 2; ++r)
    for (int c = 0; c < 20; ++c)
      line(coarse(c, r), 500.0 * c + 250.0, 500.0 * r + 250.0, 500.0,
           {r < 1 ? coarse(c, r + 1) : 0, 0, c < 19 ? coarse(c + 1, r) : fine(0, 2 * r),
            c < 19 ? 0 : fine(0, 2 * r + 1), r > 0 ? coarse(c, r - 1) : 0, 0, c > 0 ? coarse(c - 1, r) : 0, 0});
  for (int r = 0; r < 4; ++r)
    for (int c = 0; c < 40; ++c)
      line(fine(c, r), 10000.0 + 250.0 * c + 125.0, 250.0 * r + 125.0, 250.0,
           {r < 3 ? fine(c, r + 1) : 0, 0, c < 39 ? fine(c + 1, r) : 0, 0, r > 0 ? fine(c, r - 1) : 0, 0,
            c > 0 ? fine(c - 1, r) : coarse(19, r / 2), 0});
  return s.str();
}

// A card file `run.qelcards` in `dir` for the grid `run.tel` and `run.bid`
// (written by the caller) with `boundary` in a block on string 1, `extra`
// cards above the block and `after` below it.
std::string run_cards(const TempDir& dir, const std::string& boundary, const std::string& extra = "",
                      const std::string& hours = "1", const std::string& after = "") {
  dir.write("run.qelcards",
            "QEL_VERSION 1.0\nSTARTING_DATE_TIME 2026-01-01 00:00:00\nHYDRO_TIMESTEP 300 sec\nDURATION_RUN " + hours +
                " hrs\nDURATION_RAMP 0.5 hrs\nMANNINGS_N_CONSTANT 0.025\n" + extra +
                "BOUNDARY_BEGIN\n  CELLSTRING run.bid 1\n" + boundary + "BOUNDARY_END\n" + after + "TIME_LIST_1 1 0 " + hours +
                " " + (hours == "1" ? "0.5" : "1.5") + "\nWSE_OUT_TIMES_LIST 1\nEND_PARAMETERS\n");
  return dir.file("run.qelcards");
}

const std::string zero_level = "  WSE_BEGIN\n    WSE_CONSTANT 0.0\n  WSE_END\n";

// A run that stops at start-up: exit status 1, its lines in the diagnostic
// file, no other file written beside the inputs.
void expect_start_up_stop(const TempDir& dir, const std::string& cards, const std::string& lines,
                          const std::vector<std::string>& inputs) {
  const auto result = run_program(qel_program(), {cards}, "", dir.dir());
  EXPECT_EQ(result.exit_status, 1) << result.output;
  EXPECT_NE(read_file(dir.file("QEL_DIAG.txt")).find(lines), std::string::npos)
      << read_file(dir.file("QEL_DIAG.txt"));
  for (const auto& entry : std::filesystem::directory_iterator(dir.dir())) {
    const std::string name = entry.path().filename().string();
    bool known = name == "QEL_DIAG.txt";
    for (const auto& input : inputs) known = known || name == input;
    EXPECT_TRUE(known) << name << " written";
  }
}

}  // namespace

// End cells at the joint take their own south faces: each string gets the
// open faces of its cells along the south side (a coarse cell one, a fine
// cell one; an end cell never the face of another side), runs without a step
// reduction, and the four strings bring the basin up to their level of 0.1 m
// as the plain one does (within the seiche left after 3 hours), where faces
// taken by number from a neighbour made the run diverge.
TEST(BoundaryStartProgram, StringsEndingAtATelescopingJointHoldTheLevel) {
  const struct {
    std::vector<int> cells;
    int faces;
  } cases[] = {{{16, 17, 18}, 3}, {{18, 19, 20}, 3}, {{19, 20, 41, 42}, 4}, {{18, 19, 20, 41, 42, 43}, 6}};
  for (const auto& c : cases) {
    const std::vector<int>& cells = c.cells;
    SCOPED_TRACE(cells.size() == 3 ? cells[0] : cells[0] * 100 + cells.size());
    TempDir dir;
    dir.write("run.tel", basin_tel_text());
    dir.write("run.bid", qel::test::bid_text({cells}));
    const auto result = run_program(
        qel_program(), {run_cards(dir, "  WSE_BEGIN\n    WSE_CONSTANT 0.1\n  WSE_END\n", "", "3")}, "", dir.dir());
    ASSERT_EQ(result.exit_status, 0) << result.output;
    EXPECT_EQ(result.output.find("Time Step Reduced"), std::string::npos) << result.output;
    char faces[64];
    std::snprintf(faces, sizeof faces, "      Boundary Cells:           %6d\n", c.faces);
    EXPECT_NE(read_file(dir.file("QEL_DIAG.txt")).find(faces), std::string::npos) << read_file(dir.file("QEL_DIAG.txt"));
    const auto levels = h5::values<float>(dir.file("run_sol.h5"), "/Simulation/Water_Elevation/Values");
    ASSERT_EQ(levels.size(), 3u * 200u);
    for (size_t k = 400; k < 600; ++k) EXPECT_LT(std::fabs(levels[k] - 0.1f), 0.03f) << "cell " << k - 399;
  }
}

TEST(BoundaryStartProgram, StringsThatCannotBeOpenStop) {
  const struct {
    const char* what;
    bool bay;  // the example bay, else a 10 x 3 grid
    std::vector<int> cells;
    std::string lines;
  } cases[] = {
      {"end on an interior cell", true, {1, 33, 34},
       "ERROR: Cell string ends on a cell without an open face along the string\n  File: run.bid\n"
       "  String: 1\n  Cell: 34\n"},
      {"cells that do not touch", false, {1, 30},
       "ERROR: Cell string joins cells that share neither a face nor a corner\n  File: run.bid\n"
       "  String: 1\n  Cells: 1 30\n"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    TempDir dir;
    if (c.bay) {
      std::filesystem::copy_file(std::string(QEL_SOURCE_DIR) + "/examples/bay/bay.tel", dir.file("run.tel"));
    } else {
      dir.write("run.tel", qel::test::tel_grid_text(10, 3));
    }
    dir.write("run.bid", qel::test::bid_text({c.cells}));
    expect_start_up_stop(dir, run_cards(dir, zero_level), c.lines, {"run.tel", "run.bid", "run.qelcards"});
  }
}

// A flux whose direction enters through no face of the west mouth would drain
// the bay: the run stops; the same flux entering eastwards runs.
TEST(BoundaryStartProgram, FluxDirectionOutOfTheDomainStops) {
  const std::string flux = "  FLUX_BEGIN\n    FLUX_VALUE 50 m^3/s\n    INFLOW_DIRECTION ";
  TempDir dir;
  std::filesystem::copy_file(std::string(QEL_SOURCE_DIR) + "/examples/bay/bay.tel", dir.file("run.tel"));
  std::filesystem::copy_file(std::string(QEL_SOURCE_DIR) + "/examples/bay/bay.bid", dir.file("run.bid"));
  expect_start_up_stop(dir, run_cards(dir, flux + "270\n  FLUX_END\n"),
                       "ERROR: Flux boundary inflow direction points out of the domain\n"
                       "  Flux Boundary 1, defined on line 7 of the card file\n  Inflow direction: 270.0 deg\n"
                       "  File: run.bid\n  String: 1\n",
                       {"run.tel", "run.bid", "run.qelcards"});
  const auto result = run_program(qel_program(), {run_cards(dir, flux + "90\n  FLUX_END\n")}, "", dir.dir());
  EXPECT_EQ(result.exit_status, 0) << result.output;
  EXPECT_EQ(read_file(dir.file("QEL_DIAG.txt")).find("Problem distributing flow"), std::string::npos);
}

// Directions are the user's, whichever side of the boundary block the grid
// angle card stands: on the bay turned by GRID_ANGLE 90 the west mouth's
// inward normal is 180 in the card's frame, so only 180 enters (printed as
// given), and a refused direction is echoed as written.
TEST(BoundaryStartProgram, FluxDirectionDoesNotDependOnWhereTheGridAngleStands) {
  const std::string flux = "  FLUX_BEGIN\n    FLUX_VALUE 50 m^3/s\n    INFLOW_DIRECTION ";
  for (const bool above : {true, false}) {
    for (const char* given : {"0", "90", "180", "270", "-0"}) {
      SCOPED_TRACE(std::string(above ? "above " : "below ") + given);
      TempDir dir;
      std::filesystem::copy_file(std::string(QEL_SOURCE_DIR) + "/examples/bay/bay.tel", dir.file("run.tel"));
      std::filesystem::copy_file(std::string(QEL_SOURCE_DIR) + "/examples/bay/bay.bid", dir.file("run.bid"));
      const std::string angle = "GRID_ANGLE 90\n";
      const std::string cards =
          run_cards(dir, flux + given + "\n  FLUX_END\n", above ? angle : "", "1", above ? "" : angle);
      if (std::string(given) != "180") {
        const std::string echo = std::string(given) == "-0" ? "0" : given;
        expect_start_up_stop(dir, cards,
                             "ERROR: Flux boundary inflow direction points out of the domain\n"
                             "  Flux Boundary 1, defined on line " + std::string(above ? "8" : "7") +
                                 " of the card file\n  Inflow direction: " + echo + ".0 deg\n",
                             {"run.tel", "run.bid", "run.qelcards"});
        continue;
      }
      const auto result = run_program(qel_program(), {cards}, "", dir.dir());
      EXPECT_EQ(result.exit_status, 0) << result.output;
      EXPECT_NE(read_file(dir.file("QEL_DIAG.txt")).find("      Inflow Direction:          180.000 deg\n"),
                std::string::npos);
    }
  }
}

// A parent block naming only the parent card file: the grid name derived from
// it is not the telescoping grid the parent runs on, and the message says how
// to give it; given by GRID_FILE, the name is found.
TEST(BoundaryStartProgram, DerivedParentGridNameIsExplained) {
  TempDir dir;
  std::filesystem::create_directories(dir.file("parent"));
  std::filesystem::create_directories(dir.file("child"));
  dir.write("parent/parent.qelcards", "QEL_VERSION 1.0\nTELESCOPING bay.tel\nEND_PARAMETERS\n");
  std::filesystem::copy_file(std::string(QEL_SOURCE_DIR) + "/examples/bay/bay.tel", dir.file("parent/bay.tel"));
  std::filesystem::copy_file(std::string(QEL_SOURCE_DIR) + "/examples/bay/bay.tel", dir.file("child/run.tel"));
  std::filesystem::copy_file(std::string(QEL_SOURCE_DIR) + "/examples/bay/bay.bid", dir.file("child/run.bid"));
  const std::string nest = "  WSE_BEGIN\n    WSE_NEST\n  WSE_END\n  PARENT_BEGIN\n"
                           "    CONTROL_FILE ../parent/parent.qelcards\n";
  const std::string cards = dir.file("child/run.qelcards");
  dir.write("child/run.qelcards", "QEL_VERSION 1.0\nSTARTING_DATE_TIME 2026-01-01 00:00:00\nHYDRO_TIMESTEP 300 sec\n"
                                  "DURATION_RUN 1 hrs\nBOUNDARY_BEGIN\n  CELLSTRING run.bid 1\n" +
                                      nest + "  PARENT_END\nBOUNDARY_END\nEND_PARAMETERS\n");
  const auto result = run_program(qel_program(), {cards}, "", dir.file("child"));
  EXPECT_EQ(result.exit_status, 1) << result.output;
  const std::string lines =
      "ERROR: Could not find Parent Grid File:\n../parent/parent_grid.h5\n"
      "  The name was derived from the parent card file's name: ../parent/parent.qelcards\n"
      "  A parent grid of another name (a telescoping grid, say) is given by GRID_FILE in the PARENT block\n";
  EXPECT_NE(result.output.find(lines), std::string::npos) << result.output;
  // Named by GRID_FILE, the grid is found and the stop (if any) is not about it.
  dir.write("child/run.qelcards", "QEL_VERSION 1.0\nSTARTING_DATE_TIME 2026-01-01 00:00:00\nHYDRO_TIMESTEP 300 sec\n"
                                  "DURATION_RUN 1 hrs\nBOUNDARY_BEGIN\n  CELLSTRING run.bid 1\n" +
                                      nest + "    GRID_FILE ../parent/bay.tel\n  PARENT_END\nBOUNDARY_END\n"
                                             "END_PARAMETERS\n");
  const auto named = run_program(qel_program(), {cards}, "", dir.file("child"));
  EXPECT_EQ(named.output.find("Could not find Parent Grid File"), std::string::npos) << named.output;
}
