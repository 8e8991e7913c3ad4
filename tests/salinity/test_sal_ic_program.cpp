// The salinity a run starts from when its initial-condition file holds the
// level only, through the qel program.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "flow/basin_program.h"

using namespace qel::test;

// The file's level is read and its missing salinity is warned. Given on its
// card, the salinity the summary reports as the initial one is the one the
// run starts from (it started from 0 under "Initial Salinity: 20.000");
// without the card the water is fresh.
TEST(SalIcProgram, LevelOnlyFileStartsFromTheSalinityOfTheCard) {
  struct Case {
    std::string card, warning;
    float salinity;
  };
  const Case cases[] = {
      {"SALINITY_IC 20\n", "   Setting salinity concentrations to SALINITY_IC: 20.000 ppt\n", 20.0f},
      {"", "   Setting salinity concentrations to zero\n", 0.0f},
  };
  const Basin b{6, 3, 100.0f, 100.0f, [](int, int) { return 2.0f; }};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.card);
    TempDir dir;
    write_dataset(dir.file("ic.h5"), scalar_dataset("Datasets/Water_Elevation", {0.0}, {std::vector<float>(18, 0.1f)}));
    const auto result = run_basin(dir, b,
                                  c.card + "INITIAL_CONDITION_FILE ic.h5\nCALC_SALINITY ON\nHYDRO_TIMESTEP 60\nDURATION_RUN 0.1\n"
                                           "MANNINGS_N_CONSTANT 0.025\nTIME_LIST_1 1 0 0.1 0.1\nSALT_OUT_TIMES_LIST 1\n");
    ASSERT_EQ(result.exit_status, 0) << result.output;
    const std::string diag = read_file(dir.file("QEL_DIAG.txt"));
    EXPECT_NE(diag.find("WARNING: Unable to find initial salinity concentrations\n" + c.warning), std::string::npos)
        << diag;
    for (const auto& step : dataset_steps(dir, "Salinity"))
      for (const float s : step) EXPECT_FLOAT_EQ(s, c.salinity);
  }
}
