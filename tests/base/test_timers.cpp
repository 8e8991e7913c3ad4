// Stop-watches: accumulation over intervals, a repeated start, the 50-watch
// limit, the fatal stops and the report table.
#include <gtest/gtest.h>

#include <string>

#include "base/timers.h"
#include "support/run_helpers.h"

using qel::ConsoleCapture;
using qel::test::DiagFileScope;
using qel::test::run_expecting_stop;

namespace {

// Drives the stop-watch routines by name and by index against module-wide state, so the fixture
// releases, resets and initialises the watches before each test and releases them afterwards.
// Elapsed time is simulated: age() moves a watch's stored clock start back, and the next stop adds
// the lengthened interval to its total. Warnings are read from the captured console, and fatal
// messages and reports from the diagnostic file.
class Watches : public ::testing::Test {
 protected:
  void SetUp() override {
    watch_release();
    watch_defaults();
    watch_init();
  }
  void TearDown() override { watch_release(); }
  DiagFileScope diag;
  ConsoleCapture console;
};

// Pretends that `seconds` of clock time have passed since the watch started.
void age(int i, double seconds) { WATCH_DATA::watches(i).clock_start -= seconds; }

}  // namespace

TEST_F(Watches, IntervalsAddUpAndASecondStartKeepsTheFirst) {
  const int i = watch_start("flow");
  EXPECT_EQ(i, 1);
  age(i, 10.0);
  EXPECT_EQ(watch_start("flow"), 1);  // running: a warning, the first start stays
  EXPECT_EQ(console.text(), "\nWARNING: Trying to starts running watch:\nflow\n\n");
  const double first = watch_stop("flow");
  // The aged 10 s set the floor; the ceiling leaves up to one second for the real run time between
  // start and stop.
  EXPECT_GE(first, 10.0);
  EXPECT_LT(first, 11.0);
  EXPECT_EQ(watch_stop("flow"), first);  // not running: nothing added

  EXPECT_EQ(watch_start("flow"), 1);
  age(1, 5.0);
  // Stopping by index alone reaches the same watch, and the result is the running total (10 + 5
  // s), not the last interval.
  const double total = watch_stop(std::nullopt, 1);
  EXPECT_GE(total, 15.0);
  EXPECT_LT(total, 16.0);
  EXPECT_EQ(WATCH_DATA::watches(1).clock_total, total);
  EXPECT_GE(WATCH_DATA::watches(1).cpu_total, 0.0);
  // Asking for an unknown name registers it under the next free index.
  EXPECT_EQ(watch_index("sediment"), 2);
  EXPECT_EQ(watch_index("flow"), 1);
}

TEST_F(Watches, ReportTable) {
  watch_start("flow");
  watch_stop("flow");
  watch_index("a name longer than thirty characters");
  WATCH_DATA::watches(1).clock_total = 12.5;
  WATCH_DATA::watches(1).cpu_total = 3.25;
  // With four decimals this needs 11 characters, one more than the column holds, so the report
  // prints ten asterisks.
  WATCH_DATA::watches(2).clock_total = 123456.0;
  const std::string before = diag.text();
  watch_report();
  const std::string table =
      "\n"
      " Watch Name                    Clock Time (sec)   CPU Time (sec)\n"
      " flow                             12.5000          3.2500\n"
      " a name longer than thirty char**********          0.0000\n";
  EXPECT_EQ(diag.text().substr(before.size()), table);
}

TEST_F(Watches, FiftyWatchesFitAndTheFiftyFirstStops) {
  for (int k = 1; k <= 50; ++k) EXPECT_EQ(watch_index("w" + std::to_string(k)), k);
  // A full table still finds the names it holds.
  EXPECT_EQ(watch_index("w50"), 50);
  EXPECT_EQ(run_expecting_stop([] { watch_start("w51"); }), 1);
  EXPECT_NE(diag.text().find("ERROR:  Maximum size of watches          50exceeded\n"), std::string::npos)
      << diag.text();
}

TEST_F(Watches, FatalStops) {
  struct Case {
    std::optional<std::string_view> name;
    std::optional<int> index;
    const char* line;
  };
  // The order matters: "never" is reported as watch 1 because no earlier case has registered a
  // name.
  const Case cases[] = {
      {std::nullopt, std::nullopt, "ERROR: Call to watch_stop requires a watch name or index\n"},
      {std::nullopt, 51, "ERROR:  Invalid watch index:           51 >          50\n"},
      {"flow", 0, "ERROR:  Invalid watch index:            0 <           1\n"},
      {std::nullopt, 7, "ERROR:  Trying to stop inactive watch:            7\n"},
      {"never", std::nullopt, "ERROR:  Trying to stop inactive watch:            1\n"},
  };
  for (const Case& c : cases) {
    const std::size_t before = diag.text().size();
    EXPECT_EQ(run_expecting_stop([&] { watch_stop(c.name, c.index); }), 1) << c.line;
    EXPECT_EQ(diag.text().substr(before), std::string("\n") + c.line) << c.line;
  }
}

TEST_F(Watches, SummaryLine) {
  watch_summary();
  EXPECT_EQ(diag.text(), "Watches                         ON\n");
}
