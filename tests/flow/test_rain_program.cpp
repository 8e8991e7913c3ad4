// Rain and evaporation under both time schemes, run by the qel program: the
// water held (counted from the restart block, with the share the three-level
// time term carries) changes by what fell less what evaporated, the balance books that change, and the volume residual a
// modeller sees does not count the rain as an error.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <filesystem>
#include <string>
#include <vector>

#include "flow/basin_program.h"

using namespace qel::test;

namespace {

// An all-dry plain of 10 x 3 cells of 100 m, its bed 1 m above the datum.
Basin dry_plain() {
  return Basin{10, 3, 100.0f, 100.0f, [](int, int) { return -1.0f; }, [](int, int) { return -2.0; }};
}

// A flat basin of 10 x 3 cells of 100 m, 0.12 to 0.30 m deep from west to
// east, which evaporation empties.
Basin shallow_flat() {
  return Basin{10, 3, 100.0f, 100.0f, [](int i, int) { return 0.12f + 0.02f * static_cast<float>(i - 1); },
               [](int, int) { return 0.0; }};
}

}  // namespace

// The three-level time term read each step's rain in the last level change
// and extrapolated a third of it again, step after step: the basin stored
// 1.5 times the rain (114.88 of 76.80 m^3) and an evaporating flat lost all
// its water while the balance booked two thirds of it. Under both schemes,
// at the datum and far below it, on wetting shores and on dry land, the
// water held changes by what the balance books as fallen less evaporated,
// the balance's storage is that change, and rain alone is that which fell.
TEST(RainProgram, BothSchemesStoreWhatFellLessWhatEvaporated) {
  struct Case {
    const char* name;
    Basin basin;
    std::string cards;
    double rate;  // m/hr, rain less evaporation
    double hours;
  };
  const std::string basin_cards = "HYDRO_TIMESTEP 10\nMANNINGS_N_CONSTANT 0.025\n";
  const std::string beach_cards = "HYDRO_TIMESTEP 30\nMANNINGS_N_CONSTANT 0.02\n";
  const Case cases[] = {
      {"basin, 1 mm/h", datum_basin(0.0), basin_cards + "RAIN_VALUE 0.001 m/hr\n", 0.001, 0.5},
      {"basin at -100 m, 1 mm/h", datum_basin(-100.0), basin_cards + "RAIN_VALUE 0.001 m/hr\n", 0.001, 0.5},
      {"basin at -100 m, 36 mm/h", datum_basin(-100.0), basin_cards + "RAIN_VALUE 0.036 m/hr\n", 0.036, 0.5},
      {"beach, 36 mm/h", beach(), beach_cards + "RAIN_VALUE 0.036 m/hr\n", 0.036, 1.0},
      {"beach, evaporation 36 mm/h", beach(), beach_cards + "EVAPORATION_VALUE 0.036 m/hr\n", -0.036, 2.0},
      {"dry plain, 50 mm/h", dry_plain(), beach_cards + "RAIN_VALUE 0.05 m/hr\n", 0.05, 2.0},
  };
  for (const char* scheme : {"TWO-LEVEL", "THREE-LEVEL"}) {
    for (const Case& c : cases) {
      SCOPED_TRACE(std::string(c.name) + ", " + scheme);
      const Basin& b = c.basin;
      TempDir dir;
      const std::string hours = std::to_string(c.hours);
      const auto result = run_basin(dir, b,
                                    c.cards + "TEMPORAL_SCHEME " + scheme + "\nDURATION_RUN " + hours +
                                        "\nWATER_BALANCE ON\nTIME_LIST_1 1 0 " + hours + " " + hours +
                                        "\nWSE_OUT_TIMES_LIST 1\nHOT_START_TIME " + hours + "\n");
      ASSERT_EQ(result.exit_status, 0) << result.output.substr(result.output.size() > 2000 ? result.output.size() - 2000 : 0);
      const double fell = c.rate * b.area() * b.cells() * c.hours;
      const std::string hot = dir.file("Hot_Start.h5");
      const bool three_level = std::string(scheme) == "THREE-LEVEL";
      const double change = held_water(b, hot) + (three_level ? three_level_share(b, hot) : 0.0) - starting_water(b);
      const auto balance = last_balance(read_file(dir.file("QEL_DIAG.txt")));
      ASSERT_EQ(balance.cumulative.size(), 5u);
      const double storage = balance.cumulative[0], evaporated = balance.cumulative[2];
      const double precipitation = balance.cumulative[3];
      // The balance prints four digits.
      const double printed = 6e-4 * std::fabs(fell);
      EXPECT_NEAR(storage, change, printed);
      EXPECT_NEAR(change, precipitation + evaporated, printed);
      EXPECT_LT(std::fabs(balance.percent), 1e-3);
      if (c.rate > 0.0) {
        EXPECT_NEAR(change, fell, 1e-5 * fell);
      } else {
        // Evaporation takes only the water there is.
        EXPECT_LE(evaporated, 0.0);
        EXPECT_GE(change, fell - printed);
      }
    }
  }
}

// Evaporation faster than a shallow flat holds water: a wet cell gives no
// more than the water above its bed. Its level went below the bed, the flat
// ended holding -149 m^3 of its 63,000 and the balance booked 561 m^3 more
// evaporation than the water lost. (Cells kept wet by a neighbour at their
// bed are drained below it and given back the difference as they dry, some
// 40 m^3 here, which the balance books as an error of 0.05 %.)
TEST(RainProgram, EvaporationTakesNoMoreThanTheWaterThere) {
  for (const char* scheme : {"TWO-LEVEL", "THREE-LEVEL"}) {
    SCOPED_TRACE(scheme);
    const Basin b = shallow_flat();
    TempDir dir;
    const auto result = run_basin(dir, b,
                                  std::string("HYDRO_TIMESTEP 30\nMANNINGS_N_CONSTANT 0.02\nEVAPORATION_VALUE 0.2 m/hr\n"
                                              "DURATION_RUN 1.5\nWATER_BALANCE ON\nTIME_LIST_1 1 0 1.5 1.5\n"
                                              "WSE_OUT_TIMES_LIST 1\nHOT_START_TIME 1.5\nTEMPORAL_SCHEME ") +
                                      scheme + "\n");
    ASSERT_EQ(result.exit_status, 0) << result.output.substr(result.output.size() > 2000 ? result.output.size() - 2000 : 0);
    const double start = starting_water(b), end = held_water(b, dir.file("Hot_Start.h5"));
    EXPECT_GE(end, -1e-6 * start);
    const auto balance = last_balance(read_file(dir.file("QEL_DIAG.txt")));
    ASSERT_EQ(balance.cumulative.size(), 5u);
    EXPECT_NEAR(balance.cumulative[2], end - start, 1e-3 * start);
  }
}

// The volume residual written for each cell books the rain where the level
// took it: it counted one step's rain in every cell (7.3e-3 % at 36 mm/h
// against 5.6e-7 % without rain), under both schemes.
TEST(RainProgram, VolumeResidualDoesNotCountTheRain) {
  for (const char* scheme : {"TWO-LEVEL", "THREE-LEVEL"}) {
    double largest[2] = {0.0, 0.0};
    for (const int rain : {0, 1}) {
      SCOPED_TRACE(std::string(scheme) + (rain ? ", rain" : ", dry weather"));
      TempDir dir;
      const auto result = run_basin(dir, datum_basin(0.0),
                                    std::string(rain ? "RAIN_VALUE 0.036 m/hr\n" : "") + "TEMPORAL_SCHEME " + scheme +
                                        "\nHYDRO_TIMESTEP 10\nDURATION_RUN 0.5\nMANNINGS_N_CONSTANT 0.025\n"
                                        "TIME_LIST_1 1 0 0.5 0.05\nWSE_OUT_TIMES_LIST 1\nVOL_RES_OUTPUT ON\n");
      ASSERT_EQ(result.exit_status, 0) << result.output.substr(result.output.size() > 2000 ? result.output.size() - 2000 : 0);
      for (const auto& step : dataset_steps(dir, "Vol_Per_Err"))
        for (const float r : step) largest[rain] = std::max(largest[rain], std::fabs(double(r)));
    }
    EXPECT_GT(largest[0], 0.0) << scheme;
    EXPECT_LE(largest[1], 2.0 * largest[0]) << scheme << ": " << largest[0] << " " << largest[1];
  }
}

namespace {

// The beach under 36 mm/h of rain, three levels, with salt and sediment,
// for `hours`, an output at its middle and end: its shore wets and dries as
// the rain runs off.
std::string rainy_beach_cards(const std::string& hours, const std::string& half) {
  return "HYDRO_TIMESTEP 30\nMANNINGS_N_CONSTANT 0.02\nTEMPORAL_SCHEME THREE-LEVEL\nRAIN_VALUE 0.036 m/hr\n"
         "CALC_SALINITY ON\nSALINITY_IC 20\nCALC_SEDIMENT_TRANSPORT ON\nTRANSPORT_FORMULA VAN_RIJN\n"
         "SEDIMENT_GRAIN_SIZE 0.15 mm\nGLOBAL_SEDIMENT_BALANCE ON\nWATER_BALANCE ON\nDURATION_RUN " + hours +
         "\nTIME_LIST_1 1 0 " + hours + " " + half +
         "\nWSE_OUT_TIMES_LIST 1\nSALT_OUT_TIMES_LIST 1\nSED_OUT_TIMES_LIST 1\nMORPH_OUT_TIMES_LIST 1\n";
}

// The lines of the last water and sediment balances of a diagnostic file.
std::string last_balances(const std::string& diag) {
  const size_t from = diag.rfind(" Water Balance Volumes");
  const std::string end = " Cumulative Sediment Percent Mass Error:";
  const size_t to = diag.find('\n', diag.find(end, from));
  return from == std::string::npos || to == std::string::npos ? std::string() : diag.substr(from, to - from);
}

std::vector<std::vector<float>> all_datasets(const std::string& file) {
  std::vector<std::vector<float>> values;
  for (const std::string& name : h5::children(file, "/Simulation"))
    values.push_back(h5::values<float>(file, "/Simulation/" + name + "/Values"));
  return values;
}

// The restart fields that carry rain, wetting and the held contents.
std::vector<std::vector<float>> restart_fields(const std::string& file) {
  std::vector<std::vector<float>> values;
  for (const char* name : {"/Restart/Flow/p", "/Restart/Flow/prem", "/Restart/Flow/p2", "/Restart/Flow/prem2",
                           "/Restart/Flow/hdry", "/Restart/Salinity/sal", "/Restart/Salinity/sal_rem",
                           "/Restart/Salinity/sal_held", "/Restart/Flow/hrain"})
    values.push_back(h5::values<float>(file, name));
  return values;
}

}  // namespace

// A run continued from its hot-start file, written mid-run while the rain
// runs off a drying shore, ends as the whole run: the older level with the
// previous step's rain, and the held salt and load, are in the restart
// state.
TEST(RainProgram, RainyThreeLevelBeachContinuesBitForBit) {
  TempDir root;
  const RunDir whole(root, "whole"), second(root, "second");
  const auto first = run_basin(whole, beach(), rainy_beach_cards("0.6", "0.3") + "HOT_START_TIME 0.3\n");
  ASSERT_EQ(first.exit_status, 0) << first.output.substr(first.output.size() > 2000 ? first.output.size() - 2000 : 0);
  std::filesystem::copy_file(whole.file("Hot_Start.h5"), second.file("restart.h5"));
  Basin from_file = beach();
  from_file.level = nullptr;
  const auto next = run_basin(second, from_file, rainy_beach_cards("0.6", "0.3") + "INITIAL_CONDITION_FILE restart.h5\n");
  ASSERT_EQ(next.exit_status, 0) << next.output.substr(next.output.size() > 2000 ? next.output.size() - 2000 : 0);
  expect_same_last_outputs(whole, second, {"Water_Elevation", "Salinity", "Concentration", "Morphology_Change"});
  const std::string balances = last_balances(read_file(whole.file("QEL_DIAG.txt")));
  EXPECT_FALSE(balances.empty());
  EXPECT_EQ(last_balances(read_file(second.file("QEL_DIAG.txt"))), balances);
}

// One thread and four on the team give the same datasets and restart state
// (its first twelve steps, in which the shore dries).
TEST(RainProgram, RainyThreeLevelBeachIsTheSameOnOneAndFourThreads) {
  TeamOnEveryGrid team;
  std::vector<std::vector<float>> datasets[2], restart[2];
  for (const int threads : {1, 4}) {
    TempDir dir(std::to_string(threads));
    const auto result =
        run_basin(dir, beach(), rainy_beach_cards("0.1", "0.05") + "HOT_START_TIME 0.1\nNUM_THREADS " +
                                    std::to_string(threads) + "\n");
    ASSERT_EQ(result.exit_status, 0) << result.output.substr(result.output.size() > 2000 ? result.output.size() - 2000 : 0);
    EXPECT_NE(read_file(dir.file("QEL_DIAG.txt")).find("QEL_TEAM_MIN_CELLS"), std::string::npos);
    datasets[threads == 1 ? 0 : 1] = all_datasets(dir.file("run_sol.h5"));
    restart[threads == 1 ? 0 : 1] = restart_fields(dir.file("Hot_Start.h5"));
  }
  ASSERT_GE(datasets[0].size(), 4u);
  EXPECT_EQ(datasets[0], datasets[1]);
  EXPECT_EQ(restart[0], restart[1]);
}
