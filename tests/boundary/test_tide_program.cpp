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
// constituent (holds its offset), a level series that ends before the run
// (holds its last value).
TEST(TideProgram, HeldLevelsAreWarnedAbout) {
  const struct {
    const char* what;
    std::string before, body;
    std::string warning;
  } cases[] = {
      {"no start date", "", tidal_body(five_lines),
       "WARNING: No starting date given for the tidal boundaries\n"
       "  The tidal constituents are forced without nodal corrections\n"},
      {"no constituent", date_card({2026, 3, 15, 6}), "  WSE_BEGIN\n    WSE_CONSTITUENTS TIDAL\n  WSE_END\n",
       "WARNING: Tidal boundary without constituents\n  Boundary block on line 8 of the card file\n"
       "  The boundary holds its water level offset\n"},
      {"short series", "", "  WSE_BEGIN\n    WSE_CURVE level.xys\n  WSE_END\n",
       "WARNING: Water level series ends before the run\n  File: level.xys\n  Last time: 0.25 hrs\n"
       "  Run ends:  6.00 hrs\n  The boundary holds the last value of the series from then on\n"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    TempDir dir;
    dir.write("level.xys", "XYS 1 2\n0 0.1\n0.25 0.2\n");
    const auto result = run_program(qel_program(), {write_bay(dir, c.before, c.body, "")}, "", dir.dir());
    ASSERT_EQ(result.exit_status, 0) << result.output;
    const std::string diag = read_file(dir.file("QEL_DIAG.txt"));
    const size_t at = diag.find(c.warning);
    ASSERT_NE(at, std::string::npos) << diag;
    EXPECT_EQ(diag.find(c.warning, at + 1), std::string::npos) << "written twice";
  }
  // The boundary of no constituent holds the bay at rest.
  TempDir dir;
  const std::string cards =
      write_bay(dir, "", "  WSE_BEGIN\n    WSE_CONSTITUENTS TIDAL\n    WSE_OFFSET 0.1\n  WSE_END\n", "");
  ASSERT_EQ(run_program(qel_program(), {cards}, "", dir.dir()).exit_status, 0);
  EXPECT_LT(largest_miss(dir.file("bay_sol.h5"), [](double) { return 0.1; }), 1e-3);
}
