// The matrix solver a modeller picks, run by the qel program on a shore that
// wets and dries: every solver of the card ends the run and keeps the water.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "flow/basin_program.h"

using namespace qel::test;

namespace {

// 12 x 3 cells of 100 m, the bed 1 m above the start level, rising 0.02 m
// per cell eastward, under 50 mm/h of rain for 1 h: the plain wets, the rain
// runs west, and the highest cells dry again.
Basin rainy_plain(double datum) {
  return Basin{12, 3, 100.0f, 100.0f,
               [=](int i, int) { return static_cast<float>(-(datum + 1.0 + 0.02 * (i - 0.5))); },
               [=](int, int) { return datum - 1.0; }};
}

}  // namespace

// With ICCG or ICCGSTAB the pressure is solved by conjugate gradients, which
// need a symmetric system; a dry cell's row (the mean of its neighbours, no
// storage) is not symmetric with its wet neighbours' rows (0 toward it).
// Once a cell of the plain dries (step 7, t = 210 s, at dt 30 s) the run
// goes on and keeps the water as every other solver does, under both
// schemes, at the datum and 100 m below it.
TEST(SolverChoiceProgram, ConjugateGradientSolversRunAShoreThatDries) {
  for (const char* solver : {"ICCG", "ICCGSTAB"})
    for (const char* scheme : {"TWO-LEVEL", "THREE-LEVEL"})
      for (const double datum : {0.0, -100.0}) {
        SCOPED_TRACE(std::string(solver) + ", " + scheme + ", datum " + std::to_string(datum));
        const Basin b = rainy_plain(datum);
        TempDir dir;
        const auto result =
            run_basin(dir, b,
                      std::string("HYDRO_TIMESTEP 30\nMANNINGS_N_CONSTANT 0.025\nRAIN_VALUE 0.05 m/hr\nDURATION_RUN 1\n"
                                  "WATER_BALANCE ON\nTIME_LIST_1 1 0 1 1\nWSE_OUT_TIMES_LIST 1\nHOT_START_TIME 1\n"
                                  "MATRIX_SOLVER ") +
                          solver + "\nTEMPORAL_SCHEME " + scheme + "\n");
        ASSERT_EQ(result.exit_status, 0) << result.output.substr(result.output.size() > 2000 ? result.output.size() - 2000 : 0);
        const double fell = 0.05 * b.area() * b.cells();
        const std::string hot = dir.file("Hot_Start.h5");
        const double share = std::string(scheme) == "THREE-LEVEL" ? three_level_share(b, hot) : 0.0;
        EXPECT_NEAR(held_water(b, hot) + share - starting_water(b), fell, 1e-5 * fell);
      }
}

// The plain's drying cells under ICCG: one thread and four on the team give
// the same datasets and restart pressures to the last bit.
TEST(SolverChoiceProgram, ConjugateGradientsOnADryingShoreAreTheSameOnOneAndFourThreads) {
  const TeamOnEveryGrid team;
  std::vector<float> level[2], pressure[2];
  for (const int threads : {1, 4}) {
    const Basin b = rainy_plain(0.0);
    TempDir dir(std::to_string(threads));
    const auto result = run_basin(dir, b,
                                  "HYDRO_TIMESTEP 30\nMANNINGS_N_CONSTANT 0.025\nRAIN_VALUE 0.05 m/hr\nDURATION_RUN 0.25\n"
                                  "TIME_LIST_1 1 0 0.25 0.25\nWSE_OUT_TIMES_LIST 1\nHOT_START_TIME 0.25\n"
                                  "MATRIX_SOLVER ICCG\nNUM_THREADS " +
                                      std::to_string(threads) + "\n");
    ASSERT_EQ(result.exit_status, 0) << result.output.substr(result.output.size() > 2000 ? result.output.size() - 2000 : 0);
    EXPECT_NE(read_file(dir.file("QEL_DIAG.txt")).find("QEL_TEAM_MIN_CELLS"), std::string::npos);
    const auto steps = dataset_steps(dir, "Water_Elevation");
    ASSERT_FALSE(steps.empty());
    level[threads == 1 ? 0 : 1] = steps.back();
    pressure[threads == 1 ? 0 : 1] = h5::values<float>(dir.file("Hot_Start.h5"), "/Restart/Flow/p");
  }
  EXPECT_EQ(level[0], level[1]);
  EXPECT_EQ(pressure[0], pressure[1]);
}
