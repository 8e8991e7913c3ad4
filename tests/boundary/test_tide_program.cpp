// Tidal boundaries through the qel program on the bay of the example (its
// grid and its west mouth): forced by five constituents, the mouth level
// follows the tide predicted from the astronomical reference, whatever the
// start year (with or without a row of the yearly table) and wherever the
// start-date card stands; a constituent named twice is forced once; the
// boundaries that hold a level without saying so now warn.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <filesystem>
#include <string>
#include <vector>

#include "output/h5_read.h"
#include "support/run_helpers.h"
#include "support/run_program.h"
#include "tide_reference.h"

using qel::test::qel_program;
using qel::test::read_file;
using qel::test::run_program;
using qel::test::TempDir;
using namespace qel::test::tide_reference;

namespace {

namespace h5 = qel::test::h5;

constexpr int bay_cells = 320;
constexpr double run_hours = 6.0;

struct Start {
  int year, month, day, hour;
};

std::string date_card(const Start& s) {
  char text[64];
  std::snprintf(text, sizeof text, "STARTING_DATE_TIME %04d-%02d-%02d %02d:00:00\n", s.year, s.month, s.day, s.hour);
  return text;
}

// The example's grid and strings in `dir`, and a card file with `body` in the
// block of the west mouth (string 1), `before` before the block and `after`
// after it; levels written every quarter hour.
std::string write_bay(const TempDir& dir, const std::string& before, const std::string& body,
                      const std::string& after) {
  for (const char* name : {"bay.tel", "bay.bid"})
    std::filesystem::copy_file(std::string(QEL_SOURCE_DIR) + "/examples/bay/" + name, dir.file(name));
  dir.write("bay.qelcards", "QEL_VERSION 1.0\n" + before +
                                "HYDRO_TIMESTEP 300 sec\nDURATION_RUN 6 hrs\nDURATION_RAMP 1 hrs\n"
                                "AVERAGE_LATITUDE 30.5\nMANNINGS_N_CONSTANT 0.025\n"
                                "BOUNDARY_BEGIN\n  CELLSTRING bay.bid 1\n" +
                                body + "BOUNDARY_END\n" + after +
                                "TIME_LIST_1 1 0 6 0.25\nWSE_OUT_TIMES_LIST 1\nEND_PARAMETERS\n");
  return dir.file("bay.qelcards");
}

std::string tidal_body(const std::string& lines) {
  return "  WSE_BEGIN\n    WSE_CONSTITUENTS TIDAL\n  WSE_END\n  TIDAL_CONSTITUENTS_BEGIN\n" + lines +
         "  TIDAL_CONSTITUENTS_END\n";
}

const std::string five_lines =
    "    CONSTITUENT M2 0.5 40\n    CONSTITUENT O1 0.2 100\n    CONSTITUENT K1 0.15 250\n"
    "    CONSTITUENT N2 0.1 10\n    CONSTITUENT S2 0.12 70\n";
const std::vector<Given> five = {{Which::m2, 0.5, 40.0},
                                 {Which::o1, 0.2, 100.0},
                                 {Which::k1, 0.15, 250.0},
                                 {Which::n2, 0.1, 10.0},
                                 {Which::s2, 0.12, 70.0}};

// The mouth cells of the example: its west column.
std::vector<int> mouth() {
  std::vector<int> cells;
  for (int j = 0; j < 10; ++j) cells.push_back(1 + 32 * j);
  return cells;
}

// The largest miss of the mouth level against `expected(t)` over the written
// times once the ramp is over.
template <class F>
double largest_miss(const std::string& solution, F expected) {
  const auto times = h5::values<double>(solution, "/Simulation/Water_Elevation/Times");
  const auto levels = h5::values<float>(solution, "/Simulation/Water_Elevation/Values");
  EXPECT_EQ(levels.size(), times.size() * bay_cells);
  EXPECT_NEAR(times.back(), run_hours, 1e-9);
  double miss = 0.0;
  for (size_t k = 0; k < times.size(); ++k) {
    if (times[k] < 1.0) continue;
    for (int c : mouth())
      miss = std::max(miss, std::fabs(levels[k * bay_cells + static_cast<size_t>(c - 1)] - expected(times[k])));
  }
  return miss;
}

}  // namespace

// The table rows and the computed corrections alike: started in 1881 (a year
// whose row was a day off), in 2026, with the start card after the boundary
// block, in 2055 (no row: computed, with a warning) and with M2 named twice
// (forced once, with the values of its last line).
TEST(TideProgram, MouthFollowsThePredictedTide) {
  const Start y1881 = {1881, 3, 15, 6}, y2026 = {2026, 3, 15, 6}, y2055 = {2055, 3, 15, 6};
  const struct {
    const char* what;
    Start start;
    bool date_after;
    std::string lines;
    std::vector<Given> given;
    std::string warning;
  } cases[] = {
      {"1881", y1881, false, five_lines, five, ""},
      {"2026", y2026, false, five_lines, five, ""},
      {"start card after the block", y1881, true, five_lines, five, ""},
      {"year without a row", y2055, false, five_lines, five,
       "WARNING: The tidal table has no row for the starting year 2055\n"
       "  Nodal factors and equilibrium arguments are computed for 00:00 on 1 January 2055\n"},
      {"named twice", y2026, false, "    CONSTITUENT M2 0.5 10\n    CONSTITUENT M2 0.3 20\n",
       {{Which::m2, 0.3, 20.0}},
       "WARNING: Tidal constituent named twice: M2\n  on line 15 of the card file\n"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    TempDir dir;
    const std::string date = date_card(c.start);
    const std::string cards =
        write_bay(dir, c.date_after ? "" : date, tidal_body(c.lines), c.date_after ? date : "");
    const auto result = run_program(qel_program(), {cards}, "", dir.dir());
    ASSERT_EQ(result.exit_status, 0) << result.output;
    const Start s = c.start;
    const double miss = largest_miss(dir.file("bay_sol.h5"), [&](double t) {
      return predicted_level(c.given, s.year, s.month, s.day, s.hour, t);
    });
    EXPECT_LT(miss, 1e-3);
    const std::string diag = read_file(dir.file("QEL_DIAG.txt"));
    if (c.warning.empty()) {
      EXPECT_EQ(diag.find("WARNING"), std::string::npos) << diag;
    } else {
      EXPECT_NE(diag.find(c.warning), std::string::npos) << diag;
    }
  }
}

// Boundaries that hold a level run as before and say so once at start-up: no
// start date (constituents without nodal corrections), a tidal boundary of no
// constituent in the block form and in the old form (holds its offset), a
// level or flux series that ends before the run (holds its last value), a
// level series that starts after the run (holds its first value). A held
// series gives the solution of the series that holds the value itself.
TEST(TideProgram, HeldLevelsAreWarnedAbout) {
  const std::string old_form = "TIDAL_CELLSTRING bay.bid 1\nTIDAL_CONSTITUENTS_BEGIN\nTIDAL_CONSTITUENT_XX 0.1 20.0\n"
                               "TIDAL_CONSTITUENTS_END\n";
  const struct {
    const char* what;
    std::string before, body;
    std::string warning;
    std::string series = "XYS 1 2\n0 0.1\n0.25 0.2\n", held = "";  // level.xys, and its equivalent
  } cases[] = {
      {"no start date", "", tidal_body(five_lines),
       "WARNING: No starting date given for the tidal boundaries\n"
       "  The tidal constituents are forced without nodal corrections\n"},
      {"no constituent", date_card({2026, 3, 15, 6}), "  WSE_BEGIN\n    WSE_CONSTITUENTS TIDAL\n  WSE_END\n",
       "WARNING: Tidal boundary without constituents\n  Boundary defined on line 8 of the card file\n"
       "  The boundary holds its water level offset\n"},
      {"old form without a known constituent", "", "OLD",
       "WARNING: Tidal boundary without constituents\n  Boundary defined on line 7 of the card file\n"
       "  The boundary holds its water level offset\n"},
      {"short series", "", "  WSE_BEGIN\n    WSE_CURVE level.xys\n    TIME_INTERP_ORDER 1\n  WSE_END\n",
       "WARNING: Water level series ends before the run\n  File: level.xys\n  Last time: 0.25 hrs\n"
       "  Run ends:  6.00 hrs\n  The boundary holds the last value of the series from then on\n",
       "XYS 1 2\n0 0.1\n0.25 0.2\n", "XYS 1 3\n0 0.1\n0.25 0.2\n6 0.2\n"},
      {"late series", "", "  WSE_BEGIN\n    WSE_CURVE level.xys\n    TIME_INTERP_ORDER 1\n  WSE_END\n",
       "WARNING: Water level series starts after the run\n  File: level.xys\n  First time:  0.50 hrs\n"
       "  Run starts:  0.00 hrs\n  The boundary holds the first value of the series until then\n",
       "XYS 1 2\n0.5 0.1\n6 0.2\n", "XYS 1 3\n0 0.1\n0.5 0.1\n6 0.2\n"},
      {"short flux series", "", "  FLUX_BEGIN\n    FLUX_CURVE level.xys\n  FLUX_END\n",
       "WARNING: Flux series ends before the run\n  File: level.xys\n  Last time: 0.50 hrs\n"
       "  Run ends:  6.00 hrs\n  The boundary holds the last value of the series from then on\n",
       "XYS 1 2\n0 0\n0.5 0.5\n", "XYS 1 3\n0 0\n0.5 0.5\n6 0.5\n"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    std::vector<float> levels[2];
    for (int k = 0; k < (c.held.empty() ? 1 : 2); ++k) {
      TempDir dir(std::to_string(k));
      dir.write("level.xys", k == 0 ? c.series : c.held);
      std::string cards = write_bay(dir, c.before, c.body, "");
      if (c.body == "OLD") {
        std::string text = read_file(cards);
        text.replace(text.find("BOUNDARY_BEGIN"), text.find("BOUNDARY_END\n") + 13 - text.find("BOUNDARY_BEGIN"),
                     old_form);
        dir.write("bay.qelcards", text);
      }
      const auto result = run_program(qel_program(), {cards}, "", dir.dir());
      ASSERT_EQ(result.exit_status, 0) << result.output;
      levels[k] = h5::values<float>(dir.file("bay_sol.h5"), "/Simulation/Water_Elevation/Values");
      if (k == 1) continue;
      const std::string diag = read_file(dir.file("QEL_DIAG.txt"));
      const size_t at = diag.find(c.warning);
      ASSERT_NE(at, std::string::npos) << diag;
      EXPECT_EQ(diag.find(c.warning, at + 1), std::string::npos) << "written twice";
    }
    if (c.held.empty()) continue;
    ASSERT_EQ(levels[0].size(), levels[1].size());
    for (size_t k = 0; k < levels[0].size(); ++k)
      ASSERT_NEAR(levels[0][k], levels[1][k], 1e-5f) << "the held value is the series' own, at " << k;
  }
  // The boundary of no constituent holds the bay at rest.
  TempDir dir;
  const std::string cards =
      write_bay(dir, "", "  WSE_BEGIN\n    WSE_CONSTITUENTS TIDAL\n    WSE_OFFSET 0.1\n  WSE_END\n", "");
  ASSERT_EQ(run_program(qel_program(), {cards}, "", dir.dir()).exit_status, 0);
  EXPECT_LT(largest_miss(dir.file("bay_sol.h5"), [](double) { return 0.1; }), 1e-3);
}

// An incident direction is the user's, whichever side of the boundary block
// the grid angle card stands: the bay turned by GRID_ANGLE 90 and forced by M2
// from INCIDENT_ANGLE 0 writes the same levels in both orders and prints the
// direction as given.
TEST(TideProgram, IncidentDirectionDoesNotDependOnWhereTheGridAngleStands) {
  const std::string body = "  WSE_BEGIN\n    WSE_CONSTITUENTS TIDAL\n  WSE_END\n  TIDAL_CONSTITUENTS_BEGIN\n"
                           "    INCIDENT_ANGLE 0\n    CONSTITUENT M2 0.5 40\n  TIDAL_CONSTITUENTS_END\n";
  const std::string date = date_card({2026, 3, 15, 6});
  std::vector<float> levels[2];
  for (int k = 0; k < 2; ++k) {
    TempDir dir(std::to_string(k));
    const std::string angle = "GRID_ANGLE 90\n";
    const std::string cards = write_bay(dir, date + (k == 0 ? angle : ""), body, k == 1 ? angle : "");
    const auto result = run_program(qel_program(), {cards}, "", dir.dir());
    ASSERT_EQ(result.exit_status, 0) << result.output;
    EXPECT_NE(read_file(dir.file("QEL_DIAG.txt")).find("      Incident Direction:         0.000 deg\n"),
              std::string::npos)
        << read_file(dir.file("QEL_DIAG.txt"));
    levels[k] = h5::values<float>(dir.file("bay_sol.h5"), "/Simulation/Water_Elevation/Values");
  }
  ASSERT_EQ(levels[0].size(), 25u * bay_cells);
  EXPECT_EQ(levels[0], levels[1]);
}
