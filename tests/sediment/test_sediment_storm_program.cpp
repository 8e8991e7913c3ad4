// The storm bay with sand through the qel program (tests/support/
// storm_sand.h): steps that end at the flow's outer-iteration cap and are
// kept keep the sediment.
#include <gtest/gtest.h>

#include <cmath>
#include <sstream>
#include <string>
#include <vector>

#include "sediment_balance_text.h"
#include "support/run_helpers.h"
#include "support/run_program.h"
#include "support/storm_sand.h"

using qel::test::read_file;
using qel::test::TempDir;

namespace {

// The balance of every step's sediment (m^3 of grains), in step order: the
// last number of the "Current" line under each sediment balance's header.
std::vector<double> step_balances(const std::string& diag) {
  std::vector<double> out;
  std::istringstream in(diag);
  for (std::string line; std::getline(in, line);) {
    if (line != " Sediment Balance Volumes, cu m") continue;
    std::string header, current;
    if (!std::getline(in, header) || !std::getline(in, current)) break;
    std::istringstream values(current.substr(current.find("Current") + 7));
    double v = 0.0, last = 0.0;
    while (values >> v) last = v;
    out.push_back(last);
  }
  return out;
}

}  // namespace

// The gale over the bay, sand of 0.1 mm by Exner's form at a morphologic
// factor of 10, two levels at 600 s, in steps kept at the flow's outer-
// iteration cap. The flow closes each cell's continuity only to its last
// correction, and such a step leaves it open cell by cell by cubic metres.
// On squares cut alternately, at 6.96 h a step of 150 s (pressure norm
// 7.8e-4): a cell on the flats by the east shore (2,933, 433 m), wet a few
// millimetres below its bed, holds a deficit; its row is held out of the
// class solves and its bed takes what its column's load balance leaves,
// and that balance took the cell's faces as if they had closed its
// continuity, 33 m^3 open: the bed took the load of that water as grains,
// 2.1e-2 m^3 made in one step, 1.7e-3 % of what moved in 7 h (the day's
// run 4.8e-4 %; steps at the card's step leave some 1e-7 m^3). On the
// jittered mesh, at 2.17 h a step of 600 s at the cap left 5,900 m^3 open
// over the mesh, 170 m^3 in a cell that wetted in it (1,569, 218 m), which
// took 905 m^3 through its faces and stored 735; its row took the open
// water into its sink only to half the sink, and 8.3e-3 m^3 of its load
// went unbooked, 1.5e-2 % in 2.5 h. Every wet row now books the water its
// faces leave unaccounted, whole, and every step closes.
TEST(SedimentStormProgram, StepsKeptAtTheFlowsCapKeepTheSediment) {
  struct Row {
    const char* grid;
    const char* hours;
  };
  for (const Row& row : {Row{"alternate", "7"}, Row{"jittered", "2.5"}}) {
    SCOPED_TRACE(row.grid);
    TempDir dir;
    qel::test::StormSand gale;
    gale.grid = row.grid;
    gale.hours = row.hours;
    qel::test::write_storm_sand(dir, gale);
    const auto result = qel::test::run_program(qel::test::qel_program(), {dir.file("run.qelcards")}, "", dir.dir());
    ASSERT_EQ(result.exit_status, 0) << result.output.substr(result.output.size() > 2000 ? result.output.size() - 2000 : 0);
    const std::string diag = read_file(dir.file("QEL_DIAG.txt"));
    EXPECT_EQ(diag.find("Step kept"), std::string::npos);
    const auto water = qel::test::labelled_lines(diag, " Cumulative Water Percent Mass Error:");
    ASSERT_FALSE(water.empty());
    EXPECT_LT(std::fabs(water.back().at(0)), 1e-5);
    const auto sediment = qel::test::labelled_lines(diag, " Cumulative Sediment Percent Mass Error:");
    ASSERT_FALSE(sediment.empty());
    EXPECT_LT(std::fabs(sediment.back().at(0)), 1e-4);
    const std::vector<double> steps = step_balances(diag);
    ASSERT_GT(steps.size(), 15u);
    for (size_t n = 0; n < steps.size(); ++n) EXPECT_LT(std::fabs(steps[n]), 1e-4) << "step " << n + 1;
  }
}
