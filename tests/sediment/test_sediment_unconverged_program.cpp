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
#include "support/run_helpers.h"
#include "support/run_program.h"

using qel::test::read_file;
using qel::test::TempDir;

namespace {

constexpr int ni = 30, nj = 5;

std::string channel_grid() {
  return qel::test::tel_grid_text(ni, nj, [](int i) { return 4.0 - 2.0 * (i - 1) / (ni - 1); });
}

std::string west_column() {
  std::string t = "1\n" + std::to_string(nj) + "\n";
  for (int j = 1; j <= nj; ++j) t += std::to_string(1 + ni * (j - 1)) + " ";
  return t + "\n";
}

struct ChannelRun {
  int exit_status;
  std::string output, diag;
};

ChannelRun run_channel(const std::string& cards) {
  TempDir dir;
  dir.write("run.tel", channel_grid());
  dir.write("run.bid", west_column());
  dir.write("run.qelcards",
            "QEL_VERSION 1.0\nSTARTING_DATE_TIME 2011-07-21 00:00:00\nHYDRO_TIMESTEP 120 sec\n"
            "DURATION_RUN 2 hrs\nRAMP_DURATION 0.5 hrs\nAVERAGE_LATITUDE 30.5\nMANNINGS_N_CONSTANT 0.025\n"
            "CALC_SEDIMENT_TRANSPORT ON\nTRANSPORT_FORMULA VAN_RIJN\nMULTIPLE_GRAIN_SIZES 3 0.05 0.1 0.5\n"
            "SEDIMENT_SIZE_CLASS_FRACTIONS 3 0.3 0.4 0.3\nGLOBAL_SEDIMENT_BALANCE ON\n" +
                cards +
                "BOUNDARY_BEGIN\n  CELLSTRING run.bid 1\n  WSE_BEGIN\n    WSE_CONSTITUENTS TIDAL\n  WSE_END\n"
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
// the last pass kept their solves' residual. The warning at the end names
// the card and counts those steps.
TEST(SedimentUnconvergedProgram, StepsStoppedAtTheCapKeepTheSedimentAndAreCounted) {
  struct Case {
    const char* factor;
    double bound;  // %
  };
  for (const Case c : {Case{"1", 1e-4}, Case{"10", 1e-4}, Case{"50", 1e-4}}) {
    SCOPED_TRACE(c.factor);
    const ChannelRun run = run_channel(std::string("MORPH_ACCEL_FACTOR ") + c.factor + "\n");
    ASSERT_EQ(run.exit_status, 0) << run.output;
    const auto errors = qel::test::labelled_lines(run.diag, " Cumulative Sediment Percent Mass Error:");
    ASSERT_FALSE(errors.empty());
    ASSERT_EQ(errors.back().size(), 1u);
    EXPECT_LT(std::fabs(errors.back()[0]), c.bound);
    const int count = unconverged(run.diag, 20);
    if (std::string(c.factor) != "1") EXPECT_GT(count, 0);
    if (count == 0) {
      EXPECT_EQ(run.diag.find("SEDIMENT_MAX_ITERATIONS"), std::string::npos);
      continue;
    }
    const std::string warning = "WARNING: The sediment iteration reached SEDIMENT_MAX_ITERATIONS in " +
                                std::to_string(count) + " time steps\n";
    EXPECT_NE(run.diag.find(warning), std::string::npos) << run.diag.substr(run.diag.size() - 2000);
    EXPECT_NE(run.output.find(warning), std::string::npos);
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
