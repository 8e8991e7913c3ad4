// XYS curves and TSD time series: layouts that must give the same numbers,
// the row counting and the reference date of a TSD header, and the stops on
// files that cannot be read.
#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <vector>

#include "io/curve_files.h"
#include "support/run_helpers.h"

using qel::ConsoleCapture;
using qel::test::DiagFileScope;
using qel::test::run_expecting_stop;

namespace {

std::vector<float> values_of(const qel::Array1<float>& a) { return {a.data(), a.data() + a.size()}; }

// Runs a read that must stop the run and returns the diagnostic file's text.
std::string stop_text(const DiagFileScope& diag, const std::function<void()>& body) {
  ConsoleCapture console;
  EXPECT_EQ(run_expecting_stop(body), 1);
  return diag.text();
}

struct Tsd {
  std::string word, name;
  int nval = -9, nrow = -9;
  double reftime = 0.0;
  qel::Array1<float> times;
  qel::Array2<float> values;
  void read(const std::string& file) { READ_TSD_FILE(file, word, name, nval, nrow, reftime, times, values); }
};

}  // namespace

TEST(XysFile, PairsInAnyLayoutGiveTheSameCurve) {
  DiagFileScope diag;
  const char* layouts[] = {
      "XYS 1 3 \"curve\"\n0 1.5\n10 2.5\n20 -3\n",  // one pair per line, extra header items ignored
      "XYS 1 3\n0 1.5 10 2.5 20 -3\n",             // all on one line
      "XYS,1,3\n0,\n1.5, 10\n2.5\n20 -3 99 99\n",  // split across lines, commas, a tail ignored
      "XYS 1 3\n\n0 1.5\n\n10 2.5 20 -3\n",       // blank lines passed over
  };
  for (const char* text : layouts) {
    diag.dir().write("c.xys", text);
    int n = 0;
    qel::Array1<float> x, y;
    READ_XYS_FILE(diag.dir().file("c.xys") + "   ", n, x, y);  // trailing blanks of the name ignored
    EXPECT_EQ(n, 3) << text;
    EXPECT_EQ(values_of(x), (std::vector<float>{0, 10, 20})) << text;
    EXPECT_EQ(values_of(y), (std::vector<float>{1.5f, 2.5f, -3})) << text;
  }
}

TEST(XysFile, NoPointsLeavesTheArraysUnallocated) {
  DiagFileScope diag;
  diag.dir().write("c.xys", "XYS 1 0\n");
  int n = -1;
  qel::Array1<float> x, y;
  READ_XYS_FILE(diag.dir().file("c.xys"), n, x, y);
  EXPECT_EQ(n, 0);
  EXPECT_FALSE(x.allocated());
  EXPECT_FALSE(y.allocated());
}

TEST(XysFile, UnreadableFilesStopTheRun) {
  struct Case {
    const char* text;  // nullptr: no file
    const char* message;
  } cases[] = {
      {nullptr, "ERROR:  Could not find file: "},
      {"", "ERROR: Problem reading header of XYS file:\n"},
      {"XYS 1 x\n0 1\n", "ERROR: Problem reading header of XYS file:\n"},
      {"XYS 1 3\n0 1\n10 2\n", "ERROR: Problem reading data in XYS file:\n"},   // fewer pairs than n
      {"XYS 1 2\n0 1\n10 abc\n", "ERROR: Problem reading data in XYS file:\n"},
      {"XYS 1 2000000000\n0 1\n", "ERROR: Problem reading data in XYS file:\n"},  // a count the file cannot back
  };
  for (const auto& c : cases) {
    DiagFileScope diag;
    const std::string file = diag.dir().file("c.xys");
    if (c.text) diag.dir().write("c.xys", c.text);
    int n = 0;
    qel::Array1<float> x, y;
    const std::string text = stop_text(diag, [&] { READ_XYS_FILE(file, n, x, y); });
    EXPECT_NE(text.find(c.message), std::string::npos) << text;
    EXPECT_NE(text.find(file), std::string::npos) << text;  // the file is named
  }
}

TEST(TsdFile, ReadsHeaderRowsAndReferenceDate) {
  DiagFileScope diag;
  // ncol 3: two values per row; a row may run on over lines and numbers past
  // its values on its last line are ignored.
  diag.dir().write("s.tsd",
                   "TIME_SERIES\n"
                   "FLOW \"Upstream, north\" 3 3 \"01/01/2000 12:00:00\"\n"
                   "0.0 1.0 10.0\n"
                   "3600 2.0\n"
                   "   20.0 777\n"
                   "7200,3.0,30.0\n");
  Tsd s;
  s.read(diag.dir().file("s.tsd"));
  EXPECT_EQ(s.word, "FLOW");
  EXPECT_EQ(s.name, "Upstream, north");
  EXPECT_EQ(s.nval, 2);
  EXPECT_EQ(s.nrow, 3);
  EXPECT_EQ(s.reftime, 36526.5);
  EXPECT_EQ(values_of(s.times), (std::vector<float>{0, 3600, 7200}));
  ASSERT_EQ(s.values.size(1), 3);
  ASSERT_EQ(s.values.size(2), 2);
  const float expected[3][2] = {{1, 10}, {2, 20}, {3, 30}};
  for (int r = 1; r <= 3; ++r)
    for (int j = 1; j <= 2; ++j) EXPECT_EQ(s.values(r, j), expected[r - 1][j - 1]) << r << "," << j;
}

TEST(TsdFile, ReferenceDateFields) {
  struct Case {
    const char* date;
    double day;
  } cases[] = {
      {"01/01/2000 12:00:00", 36526.5},
      {" 1/ 1/2000 12:00:00", 36526.5},                      // blanks inside a field are ignored
      {"03-15-2010T06:30:36", 40252.0 + (6 * 3600 + 30 * 60 + 36) / 86400.0},  // separators not looked at
      {"12/31/1899 00:00:00", 1.0},
  };
  for (const auto& c : cases) {
    DiagFileScope diag;
    diag.dir().write("s.tsd", std::string("W N 2 1 \"") + c.date + "\"\n0 1\n");
    Tsd s;
    s.read(diag.dir().file("s.tsd"));
    EXPECT_NEAR(s.reftime, c.day, 1e-9) << c.date;
  }
}

TEST(TsdFile, ReferenceDateOffTheCalendarStops) {
  // The day-number formulas would take each of these as a neighbouring day
  // (30 February as 1 March, 24:00 as the next midnight): the header's date
  // is held to the calendar as a date card is, and the stop names the file,
  // the header's line and the date as written.
  for (const char* date : {"02/30/2012 00:00:00", "04/31/2011 00:00:00", "02/29/2013 00:00:00", "07/21/2011 24:00:00",
                           "07/21/0000 00:00:00", "07/21/2011 12:60:00"}) {
    DiagFileScope diag;
    const std::string file = diag.dir().file("s.tsd");
    const std::string header = std::string("WIND buoy 3 1 \"") + date + "\"";
    diag.dir().write("s.tsd", "TIME_SERIES\n" + header + "\n0 5 270\n");
    Tsd s;
    EXPECT_EQ(stop_text(diag, [&] { s.read(file); }),
              "\nERROR: Invalid reference date in TSD file:\n" + file + "\n  Line 2: " + header + "\n  Date: \"" + date +
                  "\"\n  Not a date of the calendar: month 01 to 12, a day of its month, hour 00 to 23, year from 1\n")
        << date;
  }
  DiagFileScope diag;
  diag.dir().write("s.tsd", "WIND buoy 3 1 \"02/29/2012 23:59:59\"\n0 5 270\n");
  Tsd s;
  s.read(diag.dir().file("s.tsd"));
  EXPECT_EQ(s.reftime, 40968.0 + 86399.0 / 86400.0);
}

TEST(TsdFile, CountsRowsWhenTheHeaderGivesNone) {
  // With or without the TIME_SERIES line, a row count below 1 takes every
  // non-blank line after the header as a row; the first row is not lost and a
  // line end (or blank lines) at the end of the file make no row.
  struct Case {
    const char* text;
  } cases[] = {
      {"TIME_SERIES\nWL \"Gauge\" 2 0 \"01/01/2000 00:00:00\"\n0 1\n1 2\n2 3\n"},
      {"TIME_SERIES\nWL \"Gauge\" 2 0 \"01/01/2000 00:00:00\"\n0 1\n1 2\n2 3\n\n  \n"},
      {"WL \"Gauge\" 2 -1 \"01/01/2000 00:00:00\"\n0 1\n1 2\n2 3\n"},
      {"TIME_SERIES\nWL \"Gauge\" 2 0 \"01/01/2000 00:00:00\"\n0 1\n\n1 2\n2 3\n"},
  };
  for (const auto& c : cases) {
    DiagFileScope diag;
    diag.dir().write("s.tsd", c.text);
    Tsd s;
    s.read(diag.dir().file("s.tsd"));
    EXPECT_EQ(s.nrow, 3) << c.text;
    EXPECT_EQ(values_of(s.times), (std::vector<float>{0, 1, 2})) << c.text;
    ASSERT_EQ(s.values.size(1), 3);
    EXPECT_EQ(s.values(1, 1), 1.0f);
    EXPECT_EQ(s.values(3, 1), 3.0f);
  }
}

TEST(TsdFile, UnreadableFilesStopTheRun) {
  struct Case {
    const char* text;  // nullptr: no file
    std::vector<std::string> lines;
  } cases[] = {
      {nullptr, {"ERROR:  Could not find file: "}},
      {"", {"ERROR: Problem reading file:\n"}},
      {"TIME_SERIES\nWL \"Gauge\" 2\n", {"ERROR: Problem reading header in TSD file:\n"}},
      // The keyword in lower case is not the TIME_SERIES line: it is read as the header.
      {"time_series\nWL \"Gauge\" 2 1 \"01/01/2000 00:00:00\"\n0 1\n", {"ERROR: Problem reading header in TSD file:\n"}},
      {"TIME_SERIES\nWL \"Gauge\" 1 1 \"01/01/2000 00:00:00\"\n0\n",
       {"ERROR: Invalid Number of Colums in TSD File:\n", "\n  Must be equal or greater than 2\n"}},
      // Fewer rows than the header gives: row 3 is line 5.
      {"TIME_SERIES\nWL \"Gauge\" 2 3 \"01/01/2000 00:00:00\"\n0 1\n1 2\n",
       {"ERROR: Problem reading data in TSD file:\n", "\n   at line           5\n"}},
      {"TIME_SERIES\nWL \"Gauge\" 3 2 \"01/01/2000 00:00:00\"\n0 1 2\n1 x 3\n",
       {"ERROR: Problem reading data in TSD file:\n", "\n   at line           4\n"}},
      // An unquoted date is cut at its first slash: no valid date is left.
      {"WL Gauge 2 1 01/01/2000 00:00:00\n0 1\n", {"ERROR: Invalid reference date in TSD file:\n", "  Date: \"01\""}},
      {"WL Gauge 2 1 \"13/01/2000 00:00:00\"\n0 1\n", {"ERROR: Invalid reference date in TSD file:\n"}},
      {"WL Gauge 2 1 \"01/01/20x0 00:00:00\"\n0 1\n", {"ERROR: Invalid reference date in TSD file:\n"}},
  };
  for (const auto& c : cases) {
    DiagFileScope diag;
    const std::string file = diag.dir().file("s.tsd");
    if (c.text) diag.dir().write("s.tsd", c.text);
    Tsd s;
    const std::string text = stop_text(diag, [&] { s.read(file); });
    for (const auto& line : c.lines) EXPECT_NE(text.find(line), std::string::npos) << line << "\n---\n" << text;
    EXPECT_NE(text.find(file), std::string::npos) << text;
  }
}
