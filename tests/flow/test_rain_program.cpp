// Rain and evaporation under both time schemes, run by the qel program: the
// water held (counted from the restart block, with the share the three-level
// time term carries) changes by what fell less what evaporated, the balance books that change, and the volume residual a
// modeller sees does not count the rain as an error.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <string>
#include <vector>

#include "flow/basin_program.h"

using namespace qel::test;

namespace {

// An all-dry plain of 10 x 3 cells of 100 m, its bed 1 m above the datum.
Basin dry_plain() {
  return Basin{10, 3, 100.0f, 100.0f, [](int, int) { return -1.0f; }, [](int, int) { return -2.0; }};
}

// A flat basin of 10 x 3 cells of 100 m, 0.12 to 0.30 m deep from west to east.
Basin shallow_flat() {
  return Basin{10, 3, 100.0f, 100.0f, [](int i, int) { return 0.12f + 0.02f * static_cast<float>(i - 1); },
               [](int, int) { return 0.0; }};
}

// The water the three-level time term holds beyond the levels: tcoef3 times
// the last step's change of level that the flow made (the change less the
// rain the level took), over the cells wet at both levels. A cell that dries
// keeps this share in its held depth; a wet one carries it in its levels.
double three_level_share(const Basin& b, const std::string& hot_file) {
  const auto iwet = h5::values<int>(hot_file, "/Restart/Flow/iwet");
  const auto iwet1 = h5::values<int>(hot_file, "/Restart/Flow/iwet1");
  const auto p = h5::values<float>(hot_file, "/Restart/Flow/p");
  const auto p1 = h5::values<float>(hot_file, "/Restart/Flow/p1");
  const auto prem = h5::values<float>(hot_file, "/Restart/Flow/prem");
  const auto prem1 = h5::values<float>(hot_file, "/Restart/Flow/prem1");
  const double tcoef3 = h5::values<float>(hot_file, "/Restart/Clock/tcoef3").at(0);
  const double rain = h5::values<float>(hot_file, "/Restart/Clock/rain_depth").at(0);
  double share = 0.0;
  for (size_t c = 0; c < static_cast<size_t>(b.cells()); ++c)
    if (iwet[c] == 1 && iwet1[c] == 1)
      share += (((double(p[c]) - p1[c]) + (double(prem[c]) - prem1[c])) * level_per_pressure - rain);
  return tcoef3 * b.area() * share;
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
