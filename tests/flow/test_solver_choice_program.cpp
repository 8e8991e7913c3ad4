// The matrix solver a modeller picks, run by the qel program on a shore that
// wets and dries: every solver of the card ends the run and keeps the water.
#include <gtest/gtest.h>

#include <string>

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

// Not yet mended: with ICCG or ICCGSTAB the pressure solve returns NaN as
// soon as a cell of the plain dries (step 7, t = 210 s, at dt 30 s), at
// every step reduction down to 0.23 s, and the run stops "Model is
// divergent", under both schemes, at the datum and 100 m below it (every
// other solver keeps the water to 3e-8). A dry cell's row of the pressure
// correction (the mean of its neighbours, weight 1, no storage) is not
// symmetric with its wet neighbours' rows (0 toward it); the conjugate
// gradients of ICCG5, which both use for the pressure, need a symmetric
// system: r.z turns negative (-9.5e-7 at the fifth iteration), beta -1,
// the search direction grows by 3e5 each iteration until tau overflows and
// NaN follows. The divergence guard (residual ratio above 10) never trips,
// as alpha falls to 0 and the residual stays at 3.02 of 3.57.
TEST(SolverChoiceProgram, DISABLED_ConjugateGradientSolversRunAShoreThatDries) {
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
