// Hot-start settings and writing: the cards and their summary, when a write
// falls due, the datasets of the file, its replacement, and through the
// program the failed write and the time never reached.
#include <gtest/gtest.h>

#include <filesystem>
#include <string>
#include <vector>

#include "FLOW_DATA.h"
#include "GRID_DATA.h"
#include "HOTSTART_DATA.h"
#include "SAL_DATA.h"
#include "SED_DATA.h"
#include "base/text_format.h"
#include "flow/flow.h"
#include "h5_read.h"
#include "output/hotstart.h"
#include "output_test_support.h"
#include "support/grid_fixtures.h"
#include "support/run_program.h"

using namespace HOTSTART_DATA;
namespace h5 = qel::test::h5;
using qel::test::DiagFileScope;
using qel::test::TempDir;

namespace {

class HotStart : public ::testing::Test {
 protected:
  void SetUp() override {
    qel::test::reset_other_modules();
    qel::test::fresh_output(diag.dir().dir());
    HOT_DEFAULT();
  }
  void TearDown() override {
    qel::test::reset_other_modules();
    HOT_DEFAULT();
  }
  std::string cards(const std::string& text) { return qel::test::run_cards(diag, text + "END_PARAMETERS\n"); }
  DiagFileScope diag;
};

}  // namespace

TEST_F(HotStart, InitialConditionFileNames) {
  const std::string here = diag.dir().dir();
  struct Case {
    std::string value;
    bool cold;
    std::string file;
  };
  const Case cases[] = {
      {"none", true, "NONE"},
      {"None", true, "NONE"},
      {"DEFAULT", true, "NONE"},
      {"default", true, "NONE"},
      // Only the whole names keep the cold start.
      {"Defaults.h5", false, here + "Defaults.h5"},
      {"Nonesuch.h5", false, here + "Nonesuch.h5"},
      {"run1.h5", false, here + "run1.h5"},
      {"/data/runs/run1.h5", false, "/data/runs/run1.h5"},
  };
  for (const Case& c : cases) {
    HOT_DEFAULT();
    cards("INITIAL_CONDITION_FILE " + c.value + "\n");
    EXPECT_EQ(cold_start, c.cold) << c.value;
    EXPECT_EQ(ic_file, c.file) << c.value;
  }
  HOT_DEFAULT();
  cards("INITIAL_STARTUP_FILE run2.h5\n");
  EXPECT_EQ(ic_file, here + "run2.h5");
}

TEST_F(HotStart, TimesAndOutputCards) {
  struct Case {
    std::string cards;
    float ic_time, hot_time, hot_interval;
    bool at_time, recurring;
  };
  const Case cases[] = {
      {"", -999.0f, 0.0f, 0.0f, false, false},
      {"INITIAL_CONDITION_TIME 30 min\n", 0.5f, 0.0f, 0.0f, false, false},
      {"INITIAL_CONDITION_TIME 2\n", 2.0f, 0.0f, 0.0f, false, false},
      {"HOT_START_TIME 90 min\n", -999.0f, 1.5f, 0.0f, true, false},
      // The interval is in hours; a unit word after it is not read.
      {"HOT_START_INTERVAL 6 min\n", -999.0f, 0.0f, 6.0f, false, true},
      {"AUTO_HOT_START_INTERVAL 3\nHOT_START_TIME 12\n", -999.0f, 12.0f, 3.0f, true, true},
      {"HOT_START_OUTPUT_INTERVAL 0\n", -999.0f, 0.0f, 0.0f, false, true},
      // The date in hours after the start date given before it.
      {"STARTING_DATE_TIME 2011-07-21 08:30:00\nINITIAL_CONDITION_DATE_TIME 2011-07-22 02:30:00\n", 18.0f, 0.0f,
       0.0f, false, false},
      {"STARTING_DATE_TIME 2011-07-21 08:30:00\nINITIAL_CONDITION_DATE_TIME 2011-07-21 08:30:00\n", 0.0f, 0.0f,
       0.0f, false, false},
  };
  for (const Case& c : cases) {
    HOT_DEFAULT();
    cards(c.cards);
    EXPECT_FLOAT_EQ(ic_time, c.ic_time) << c.cards;
    EXPECT_FLOAT_EQ(hot_time, c.hot_time) << c.cards;
    EXPECT_FLOAT_EQ(hot_interval, c.hot_interval) << c.cards;
    EXPECT_EQ(hot_at_time, c.at_time) << c.cards;
    EXPECT_EQ(hot_recurring, c.recurring) << c.cards;
    EXPECT_EQ(hot_out_on, c.at_time || c.recurring) << c.cards;
    EXPECT_TRUE(cold_start) << c.cards;
  }
}

TEST_F(HotStart, InitialConditionDateBeforeTheStartStops) {
  // A date a second before the start names no time of the run; one read
  // before any start date would be counted from day 0. Both stop, naming
  // the card, its value and line.
  struct Case {
    std::string cards, lines;
  };
  const Case cases[] = {
      {"STARTING_DATE_TIME 2011-07-21 08:30:00\nINITIAL_CONDITION_DATE_TIME 2011-07-21 08:29:59\n",
       "\nERROR: Initial condition date before the start of the run:\nINITIAL_CONDITION_DATE_TIME\n"
       "  Value: 2011-07-21 08:29:59\n  Line 2 of the card file\n  Start of the run: 2011-07-21 08:30:00\n"
       "  The continued run starts at this date: the start of the run or later\n"},
      {"INITIAL_CONDITION_DATE_TIME 2011-07-21 08:30:00\nSTARTING_DATE_TIME 2011-07-21 08:30:00\n",
       "\nERROR: Initial condition date read before any start date:\nINITIAL_CONDITION_DATE_TIME\n"
       "  Value: 2011-07-21 08:30:00\n  Line 1 of the card file\n"
       "  Move the STARTING_DATE_TIME (or STARTING_JDATE) card to a line before this one\n"},
  };
  for (const Case& c : cases) {
    FLOW_DATA::start_date_given = false;
    FLOW_DATA::startjdate = 0.0;
    const size_t mark = diag.text().size();
    EXPECT_EQ(qel::test::run_expecting_stop([&] { cards(c.cards); }), 1) << c.cards;
    EXPECT_EQ(diag.text().substr(mark).find(c.lines), 0u) << diag.text();
  }
  FLOW_DATA::start_date_given = false;
  FLOW_DATA::startjdate = 0.0;
}

TEST_F(HotStart, FileCardsAndSummary) {
  EXPECT_EQ(hot_file, diag.dir().dir() + "Hot_Start.h5");
  EXPECT_FALSE(hot_file_named);
  cards("HOT_START_FILE later.h5\nHOT_START_TIME 12\nHOT_START_INTERVAL 6\nINITIAL_CONDITION_FILE run1.h5\n");
  EXPECT_EQ(hot_file, diag.dir().dir() + "later.h5");
  EXPECT_TRUE(hot_file_named);
  qel::ConsoleCapture console;
  HOT_SUMMARY();
  const std::string lines =
      "\nHot Start\n"
      "  Hot Start Output Time:       12.00 hrs\n"
      "  Hot Start Recurring Interval:   6.00 hrs\n";
  EXPECT_EQ(console.text(), lines);
  EXPECT_NE(diag.text().find(lines), std::string::npos) << diag.text();

  HOT_DEFAULT();
  cards("HOT_START_OUTPUT_FILE /data/hot.h5\n");
  EXPECT_EQ(hot_file, "/data/hot.h5");
  qel::ConsoleCapture cold;
  HOT_SUMMARY();
  EXPECT_EQ(cold.text(), "\nCold Start\n");

  // An interval too wide for its field widens it: never asterisks.
  HOT_DEFAULT();
  cards("HOT_START_INTERVAL 1000\n");
  qel::ConsoleCapture wide;
  HOT_SUMMARY();
  EXPECT_EQ(wide.text(), "\nCold Start\n  Hot Start Recurring Interval:  1000.00 hrs\n");
}

namespace {

// A flow state on the 3 x 2 grid with a distinct value in every cell.
class HotWrite : public HotStart {
 protected:
  void SetUp() override {
    HotStart::SetUp();
    qel::test::grid_cart_all_active();
    FLOW_DEFAULTS();
    ALLOCATE_FLOW_ARRAYS();
    using namespace FLOW_DATA;
    for (int i = 1; i <= GRID_DATA::ncells; ++i) {
      eta(i) = 0.1f * static_cast<float>(i);
      p(i) = 9.81f * eta(i);
      u(i) = 0.2f * static_cast<float>(i);
      v(i) = -0.05f * static_cast<float>(i);
    }
  }
  void TearDown() override {
    RELEASE_FLOW_ARRAYS();
    HotStart::TearDown();
  }
  void clock(float seconds) {
    FLOW_DATA::timesec = seconds;
    FLOW_DATA::timehrs = seconds / 3600.0f;
  }
  // Steps of dt from `start` up to `end` (s); the hours at which a file was written.
  std::vector<float> run(float start, float end, float step) {
    std::vector<float> written;
    FLOW_DATA::dt = step;
    for (float t = start + step; t <= end + 1.0f; t += step) {
      clock(t);
      const int before = hot_writes;
      qel::ConsoleCapture console;
      HOT_WRITE();
      if (hot_writes > before) written.push_back(t / 3600.0f);
    }
    return written;
  }
  std::string file() const { return diag.dir().file("Hot_Start.h5"); }
};

}  // namespace

TEST_F(HotWrite, WritesAtTheFirstStepReachingEachTime) {
  struct Case {
    std::string cards;
    float start, step;
    std::vector<float> written;  // hours
  };
  const float s700 = 700.0f / 3600.0f;
  const Case cases[] = {
      {"HOT_START_TIME 1\n", 0.0f, 600.0f, {1.0f}},
      // A time the clock does not hit: the first step after it.
      {"HOT_START_TIME 1\n", 0.0f, 700.0f, {6 * s700}},
      // The third hour is not reached by the last step (10500 s).
      {"HOT_START_INTERVAL 1\n", 0.0f, 700.0f, {6 * s700, 11 * s700}},
      // Both due in the same step: one write.
      {"HOT_START_TIME 1\nHOT_START_INTERVAL 1\n", 0.0f, 600.0f, {1.0f, 2.0f, 3.0f}},
      {"HOT_START_INTERVAL 0\n", 0.0f, 600.0f, {}},
      // A run started at 1.5 h: the earlier times are not written again.
      {"HOT_START_TIME 1\nHOT_START_INTERVAL 1\n", 5400.0f, 600.0f, {2.0f, 3.0f}},
  };
  for (const Case& c : cases) {
    HOT_DEFAULT();
    cards(c.cards);
    const std::vector<float> written = run(c.start, 3.0f * 3600.0f, c.step);
    ASSERT_EQ(written.size(), c.written.size()) << c.cards;
    for (size_t k = 0; k < written.size(); ++k) EXPECT_FLOAT_EQ(written[k], c.written[k]) << c.cards;
  }
  // The last write replaced the file: one step at its time.
  EXPECT_EQ(h5::values<double>(file(), "/Datasets/Water_Elevation/Times"), (std::vector<double>{3.0}));
  EXPECT_FALSE(std::filesystem::exists(file() + ".tmp"));
}

TEST_F(HotWrite, FlowDatasets) {
  cards("HOT_START_TIME 0.5\n");
  clock(1800.0f);
  FLOW_DATA::dt = 600.0f;
  qel::ConsoleCapture console;
  HOT_WRITE();
  EXPECT_EQ(console.text(), "\n" + qel::text::free_line({"Writing Hotstart File at: ", 0.5f, " hrs"}) + "\n");
  EXPECT_EQ(h5::children(file(), "/Datasets"),
            (std::vector<std::string>{"Current_Velocity", "Water_Elevation", "Water_Pressure"}));
  const auto level = h5::values<float>(file(), "/Datasets/Water_Elevation/Values");
  const auto velocity = h5::values<float>(file(), "/Datasets/Current_Velocity/Values");
  ASSERT_EQ(level.size(), 6u);
  for (int i = 1; i <= 6; ++i) {
    const size_t point = static_cast<size_t>(GRID_DATA::act2full(i) - 1);
    EXPECT_FLOAT_EQ(level[point], 0.1f * static_cast<float>(i));
    EXPECT_FLOAT_EQ(velocity[2 * point], 0.2f * static_cast<float>(i));
  }
  EXPECT_EQ(h5::attr_string(file(), "/Datasets/Water_Pressure", "DatasetUnits"), "m^2/s^2");
  EXPECT_EQ(h5::values<double>(file(), "/Datasets/Current_Velocity/Times"), (std::vector<double>{0.5}));
}

TEST_F(HotWrite, BedAndSalinityDatasets) {
  const int nd = GRID_DATA::ncellsd;
  GRID_DATA::zb.fill(-4.5f);
  SAL_DATA::sal.allocate(nd);
  SAL_DATA::sal.fill(31.0f);
  struct Case {
    int nsed, nlay;
    bool salinity;
    std::vector<std::string> names;
  };
  const Case cases[] = {
      {1, 1, false, {"Concentration", "Current_Velocity", "Depth", "Water_Elevation", "Water_Pressure"}},
      {2,
       2,
       true,
       {"Concentration_1", "Concentration_2", "Current_Velocity", "Depth", "Fraction_1(1)", "Fraction_1(2)",
        "Fraction_2(1)", "Fraction_2(2)", "Salinity", "Thickness_(1)", "Thickness_(2)", "Water_Elevation",
        "Water_Pressure"}},
  };
  for (const Case& c : cases) {
    SED_DATA::sed_on = true;
    SED_DATA::nsed = c.nsed;
    SED_DATA::nlay = c.nlay;
    SAL_DATA::calc_salinity = c.salinity;
    SED_DATA::Ctk.allocate(nd, c.nsed);
    SED_DATA::db.allocate(nd, c.nlay);
    SED_DATA::pbk.allocate(nd, c.nsed, c.nlay);
    for (int n = 1; n <= c.nsed; ++n)
      for (int i = 1; i <= nd; ++i) {
        SED_DATA::Ctk(i, n) = 0.01f * static_cast<float>(n);
        for (int k = 1; k <= c.nlay; ++k) SED_DATA::pbk(i, n, k) = 0.1f * static_cast<float>(n + 10 * k);
      }
    for (int k = 1; k <= c.nlay; ++k)
      for (int i = 1; i <= nd; ++i) SED_DATA::db(i, k) = 0.5f * static_cast<float>(k);
    clock(3600.0f);
    HOT_WRITE_NOW();
    EXPECT_EQ(h5::children(file(), "/Datasets"), c.names) << c.nsed;
    EXPECT_FLOAT_EQ(h5::values<float>(file(), "/Datasets/Depth/Values")[0], 4.5f) << "positive downward";
    if (c.nsed == 2) {
      EXPECT_FLOAT_EQ(h5::values<float>(file(), "/Datasets/Fraction_2(1)/Values")[0], 1.2f);
      EXPECT_FLOAT_EQ(h5::values<float>(file(), "/Datasets/Thickness_(2)/Values")[0], 1.0f);
      EXPECT_FLOAT_EQ(h5::values<float>(file(), "/Datasets/Concentration_2/Values")[0], 0.02f);
      EXPECT_FLOAT_EQ(h5::values<float>(file(), "/Datasets/Salinity/Values")[0], 31.0f);
    }
  }
  // With sediment transport off, nothing of the bed.
  SED_DATA::sed_on = false;
  SAL_DATA::calc_salinity = false;
  HOT_WRITE_NOW();
  EXPECT_EQ(h5::children(file(), "/Datasets"),
            (std::vector<std::string>{"Current_Velocity", "Water_Elevation", "Water_Pressure"}));
}

// ---- Through the program ----------------------------------------------------------------------------------

namespace {

void bay_case(const TempDir& dir, const std::string& cards) {
  // The 6 x 4 bay of 100 m cells the output tests are written for.
  dir.write("bay.tel", qel::test::tel_grid_text(6, 4));
  dir.write("bay.qelcards", "HYDRO_TIMESTEP 600 sec\nDURATION_RUN 1 hrs\n" + cards + "END_PARAMETERS\n");
}

}  // namespace

// A run writes its hot start at the end of its recurring interval; an
// earlier file of the default name is announced, then replaced.
TEST(HotStartProgram, RecurringWriteReplacesTheEarlierFile) {
  TempDir dir;
  bay_case(dir, "HOT_START_INTERVAL 0.5\n");
  dir.write("Hot_Start.h5", "an earlier file");
  const auto result = qel::test::run_program(qel::test::qel_program(), {dir.file("bay.qelcards")}, "", dir.dir());
  ASSERT_EQ(result.exit_status, 0) << result.output;
  EXPECT_NE(result.output.find("WARNING: The hot start file of an earlier run will be replaced:\n  " + dir.file("Hot_Start.h5")), std::string::npos)
      << result.output;
  EXPECT_NE(result.output.find(" Writing Hotstart File at:"), std::string::npos);
  EXPECT_EQ(h5::values<double>(dir.file("Hot_Start.h5"), "/Datasets/Water_Elevation/Times"),
            (std::vector<double>{1.0}));
}

// A write that fails stops the run naming the file and leaves the earlier
// file whole; a time the run never reaches is reported and touches nothing.
TEST(HotStartProgram, FailedWriteAndTimeNeverReached) {
  {
    TempDir dir;
    bay_case(dir, "HOT_START_FILE hot.h5\nHOT_START_TIME 0.5\n");
    dir.write("hot.h5", "an earlier file");
    std::filesystem::create_directory(dir.file("hot.h5.tmp"));
    std::filesystem::create_directory(dir.file("hot.h5.tmp/keep"));
    const auto result = qel::test::run_program(qel::test::qel_program(), {dir.file("bay.qelcards")}, "", dir.dir());
    EXPECT_EQ(result.exit_status, 1) << result.output;
    const size_t message = result.output.find("Could not write hot start file:");
    ASSERT_NE(message, std::string::npos) << result.output;
    EXPECT_NE(result.output.find(dir.file("hot.h5"), message), std::string::npos) << result.output;
    EXPECT_EQ(qel::test::read_file(dir.file("hot.h5")), "an earlier file");
  }
  {
    TempDir dir;
    bay_case(dir, "HOT_START_FILE hot.h5\nHOT_START_TIME 1.5\n");
    dir.write("hot.h5", "an earlier file");
    const auto result = qel::test::run_program(qel::test::qel_program(), {dir.file("bay.qelcards")}, "", dir.dir());
    ASSERT_EQ(result.exit_status, 0) << result.output;
    EXPECT_NE(qel::test::read_file(dir.file("QEL_DIAG.txt"))
                  .find("WARNING: Hot start file was not written: the run did not reach the hot start time\n"
                        "  File: " +
                        dir.file("hot.h5") + "\n  Time:     1.5000 hrs\n"),
              std::string::npos)
        << qel::test::read_file(dir.file("QEL_DIAG.txt"));
    EXPECT_EQ(qel::test::read_file(dir.file("hot.h5")), "an earlier file");
  }
}
