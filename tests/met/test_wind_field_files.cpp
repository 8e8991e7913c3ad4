// The snapshot readers of the wind and pressure field files, on small files
// written here: header columns, row order, times from the calendar date,
// units, and the end, cut-short and invalid-file paths.
#include <gtest/gtest.h>

#include <cmath>
#include <string>
#include <vector>

#include "FLOW_DATA.h"
#include "base/platform.h"
#include "base/text_lines.h"
#include "met/wind_field.h"
#include "support/run_helpers.h"
#include "wind_field_fixture.h"

using qel::test::ow_header_line;
using qel::test::OwHeaderText;
using qel::test::run_expecting_stop;
using qel::test::set_run_start;
using qel::test::value_lines;

namespace {

// Each test writes a small text or binary file and calls a snapshot reader on it, mostly several
// times in a row. The LineFile keeps the read position from one call to the next, and the time and
// arrays are passed in again unchanged, so a test can check what a call that fails leaves behind.
class WindFileTest : public ::testing::Test {
 protected:
  // Header dates turn into hours relative to this start, so it has to be set before a reader runs:
  // with 00:00 on 1 September 2005, a header of 200509010100 is 1 h.
  void SetUp() override { set_run_start(2005, 9, 1); }
  // The start date is a global that outlives the fixture, so it is put back to 0 for the tests
  // that follow.
  void TearDown() override { FLOW_DATA::startjdate = 0.0; }

  // A file of `text` opened on `unit`, positioned after `skip` lines.
  void open(qel::text::LineFile& unit, const std::string& text, int skip = 0) {
    // The name is the same on each call, so a second open() within a test replaces the earlier
    // file's contents.
    dir.write("field.txt", text);
    // A failed ASSERT in a helper returns from the helper, not from the test that called it.
    ASSERT_TRUE(unit.open(dir.file("field.txt")));
    std::string line;
    // The fixed-column readers expect to start at a snapshot header, so those tests skip the
    // file's own title line here.
    for (int k = 0; k < skip; ++k) unit.read(line);
  }
  // Counts over all console output captured since the test began. An expected 1 after several
  // calls therefore means that the warning was not repeated.
  int count(const std::string& text) const { return qel::test::occurrences(console.text(), text); }

  qel::test::DiagFileScope diag;
  qel::test::TempDir dir;
  qel::ConsoleCapture console;
};

// 0.1 * (10 * row + column) + offset, row order.
std::vector<float> grid_values(int ny, int nx, float offset) {
  std::vector<float> v;
  // The digits give the position: with offset 50, row 2 and column 3 hold 52.3, so swapped rows
  // and columns show up. This works up to nine columns; row 1, column 11 would equal row 2, column
  // 1.
  for (int i = 1; i <= ny; ++i)
    for (int j = 1; j <= nx; ++j) v.push_back(offset + 0.1f * static_cast<float>(10 * i + j));
  return v;
}

}  // namespace

TEST(OwHeader, FieldsWithAndWithoutImpliedDecimals) {
  struct Case {
    std::string dx, dy, ysouth, xwest;
    float edx, edy, eys, exw;
  };
  // A field with a decimal point is taken as written. Without one, the last four digits are the
  // decimals: 2500 is 0.25, 100000 is 10 and -10000 is -1.
  const Case cases[] = {
      {"0.2500", "0.5", "10.000", "-100.0", 0.25f, 0.5f, 10.0f, -100.0f},
      {"2500", "  5000", "100000", "-10000", 0.25f, 0.5f, 10.0f, -1.0f},  // four implied decimals
      {"  .125", "1.", "-5.5", "262.5", 0.125f, 1.0f, -5.5f, 262.5f},
  };
  for (const Case& c : cases) {
    OwHeaderText t;
    // A three-digit and a one-digit count check that both widths are read from the same columns.
    t.ny = 105;
    t.nx = 7;
    t.dx = c.dx;
    t.dy = c.dy;
    t.ysouth = c.ysouth;
    t.xwest = c.xwest;
    t.date = "200509011530";
    ow_header h;
    ASSERT_TRUE(parse_ow_header(ow_header_line(t), h)) << ow_header_line(t);
    EXPECT_EQ(h.ny, 105);
    EXPECT_EQ(h.nx, 7);
    EXPECT_FLOAT_EQ(h.dx, c.edx);
    EXPECT_FLOAT_EQ(h.dy, c.edy);
    EXPECT_FLOAT_EQ(h.ysouth, c.eys);
    EXPECT_FLOAT_EQ(h.xwest, c.exw);
    EXPECT_EQ(h.year, 2005);
    EXPECT_EQ(h.month, 9);
    EXPECT_EQ(h.day, 1);
    EXPECT_EQ(h.hour, 15);
    EXPECT_EQ(h.minute, 30);
  }
  ow_header h;
  // The other fields keep their valid defaults, so the date alone makes the parse fail.
  OwHeaderText bad;
  bad.date = "2005091x0000";
  EXPECT_FALSE(parse_ow_header(ow_header_line(bad), h));
  bad.date = "200513010000";  // month 13
  EXPECT_FALSE(parse_ow_header(ow_header_line(bad), h));
  EXPECT_FALSE(parse_ow_header(ow_header_line(OwHeaderText{}).substr(0, 76), h));  // date cut off
}

TEST_F(WindFileTest, SnapshotTimeFromTheHeaderDateAndTheRunStart) {
  // 06:00 on the first day is 6 h after a 00:00 start and 3 h after a 03:00
  // start; a date in the next month counts whole days.
  struct Case {
    int start_hour;
    std::string date;
    float hours;
  };
  // Third case: September has 30 days, so 1 October 12:45 is 720 + 12.75 = 732.75 h. The last case
  // lies 6 h before a 03:00 start and gives a negative time, which the reader accepts.
  const Case cases[] = {{0, "200509010600", 6.0f},
                        {3, "200509010600", 3.0f},
                        {0, "200510011245", 30.0f * 24.0f + 12.75f},
                        {3, "200508312100", -6.0f}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.date);
    set_run_start(2005, 9, 1, c.start_hour);
    OwHeaderText h;
    h.ny = 1;
    h.nx = 2;
    h.date = c.date;
    qel::text::LineFile unit;
    open(unit, "file header\n" + ow_header_line(h) + "\n1 2\n3 4\n", 1);
    qel::Array2<float> u(1, 2), v(1, 2);
    // Neither -1 nor 9 is an expected result here, so the checks below show that the reader set
    // both.
    float t = -1.0f;
    int status = 9;
    READ_OW_WIND(unit, 1, 2, t, u, v, status);
    EXPECT_EQ(status, 0);
    EXPECT_FLOAT_EQ(t, c.hours);
  }
}

TEST_F(WindFileTest, FixedColumnWindFillsRowsFromTheNorthAndEndsOnce) {
  // 3 rows x 4 columns: the first four values are row 1 (north), west to
  // east; the v block starts on the line after the last u value (the rest
  // of that line is ignored).
  const std::vector<float> u1 = grid_values(3, 4, 0.0f), v1 = grid_values(3, 4, 50.0f);
  const std::vector<float> u2 = grid_values(3, 4, 100.0f), v2 = grid_values(3, 4, 150.0f);
  OwHeaderText h;
  std::string text = "Oceanweather WIN/PRE Format\n" + ow_header_line(h) + "\n" + value_lines(u1);
  // The text ends in a newline, so inserting at size - 1 puts the extra words on the last u line.
  // A reader that went on taking values from that line would begin the v block with 999.
  text.insert(text.size() - 1, " 999 junk");  // after the last u value
  text += value_lines(v1);
  h.date = "200509010100";
  text += ow_header_line(h) + "\n" + value_lines(u2) + value_lines(v2);
  qel::text::LineFile unit;
  open(unit, text, 1);

  qel::Array2<float> u(3, 4), v(3, 4);
  float t = -1.0f;
  int status = 9;
  READ_OW_WIND(unit, 3, 4, t, u, v, status);
  ASSERT_EQ(status, 0);
  EXPECT_FLOAT_EQ(t, 0.0f);
  EXPECT_FLOAT_EQ(u(1, 1), 1.1f);
  EXPECT_FLOAT_EQ(u(1, 4), 1.4f);
  EXPECT_FLOAT_EQ(u(3, 2), 3.2f);
  // Offset 50 plus 2.3 for row 2, column 3: the v block starts at its own first value, and the
  // junk has not shifted it.
  EXPECT_FLOAT_EQ(v(2, 3), 52.3f);
  READ_OW_WIND(unit, 3, 4, t, u, v, status);
  ASSERT_EQ(status, 0);
  EXPECT_FLOAT_EQ(t, 1.0f);
  EXPECT_FLOAT_EQ(u(3, 4), 103.4f);
  EXPECT_FLOAT_EQ(v(1, 1), 151.1f);

  // The file ends after a complete snapshot: status -1 at the next call, one
  // warning, nothing changed, the file closed.
  READ_OW_WIND(unit, 3, 4, t, u, v, status);
  EXPECT_EQ(status, -1);
  EXPECT_FLOAT_EQ(t, 1.0f);
  EXPECT_FLOAT_EQ(u(3, 4), 103.4f);
  EXPECT_FALSE(unit.is_open());
  EXPECT_EQ(count("WARNING: End of Oceanweather Wind File Reached"), 1);
  EXPECT_NE(diag.text().find("WARNING: End of Oceanweather Wind File Reached"), std::string::npos);
}

// Status -2 means that the file ended inside a snapshot, -1 that it ended between two. Here the
// second u block is complete and only v is short, yet u must keep its old values too, so nothing
// may be handed over before both blocks are read.
TEST_F(WindFileTest, SnapshotCutShortKeepsTheLastCompleteOne) {
  OwHeaderText h;
  h.ny = 2;
  h.nx = 2;
  std::string text = "header\n" + ow_header_line(h) + "\n1 2 3 4\n5 6 7 8\n";
  h.date = "200509010600";
  text += ow_header_line(h) + "\n11 12 13 14\n15 16\n";  // v block cut short
  qel::text::LineFile unit;
  open(unit, text, 1);
  qel::Array2<float> u(2, 2), v(2, 2);
  float t = -1.0f;
  int status = 9;
  READ_OW_WIND(unit, 2, 2, t, u, v, status);
  ASSERT_EQ(status, 0);
  READ_OW_WIND(unit, 2, 2, t, u, v, status);
  EXPECT_EQ(status, -2);
  // The 06:00 header was read, but its time is dropped along with the incomplete values.
  EXPECT_FLOAT_EQ(t, 0.0f);
  for (int i = 1; i <= 2; ++i)
    for (int j = 1; j <= 2; ++j) {
      // The first snapshot holds u = 1 to 4 and v = 5 to 8 by rows: node (2, 1) gives 2 * 1 + 1 =
      // 3 for u and 7 for v.
      EXPECT_FLOAT_EQ(u(i, j), static_cast<float>(2 * (i - 1) + j));
      EXPECT_FLOAT_EQ(v(i, j), static_cast<float>(2 * (i - 1) + j + 4));
    }
  EXPECT_FALSE(unit.is_open());
  EXPECT_EQ(count("WARNING: Missing data in Oceanweather Wind File"), 1);
}

TEST_F(WindFileTest, FixedColumnPressureInMillibarBecomesPascal) {
  OwHeaderText h;
  h.ny = 1;
  h.nx = 3;
  std::string text = "header\n" + ow_header_line(h) + "\n1013.25 990.5 1020\n";
  qel::text::LineFile unit;
  open(unit, text, 1);
  qel::Array2<float> p(1, 3);
  float t = -1.0f;
  int status = 9;
  READ_OW_PRES(unit, 1, 3, t, p, status);
  ASSERT_EQ(status, 0);
  // One millibar is 100 Pa, so 1013.25 becomes 101325.
  EXPECT_FLOAT_EQ(p(1, 1), 101325.0f);
  EXPECT_FLOAT_EQ(p(1, 2), 99050.0f);
  EXPECT_FLOAT_EQ(p(1, 3), 102000.0f);
  READ_OW_PRES(unit, 1, 3, t, p, status);
  EXPECT_EQ(status, -1);
  EXPECT_EQ(count("WARNING: End of Oceanweather Pressure File Reached"), 1);

  h.date = "200509010300";
  // The header is valid but only two of the three values follow, so this is a snapshot cut short,
  // not a plain end of file.
  open(unit, "header\n" + ow_header_line(h) + "\n1000 1000\n", 1);
  READ_OW_PRES(unit, 1, 3, t, p, status);
  EXPECT_EQ(status, -2);
  // Still the value of the first file: neither the end of that file nor the short snapshot touched
  // the array.
  EXPECT_FLOAT_EQ(p(1, 1), 101325.0f);
  EXPECT_EQ(count("WARNING: Missing data in Oceanweather Pressure File"), 1);
}

TEST_F(WindFileTest, WrongFixedColumnFilesStopTheRun) {
  struct Case {
    std::string second_header;
    std::string message;
  };
  OwHeaderText other_size;
  other_size.ny = 3;
  // The row count is set to match the 2 x 4 grid, so that these cases stop on the date and not on
  // the size check.
  OwHeaderText bad_date;
  bad_date.ny = 2;
  bad_date.date = "2005090100xx";
  // Dates off the calendar: 31 September, hour 24.
  OwHeaderText no_such_day = bad_date, no_such_hour = bad_date;
  no_such_day.date = "200509310000";
  no_such_hour.date = "200509012400";
  const Case cases[] = {
      {ow_header_line(other_size), "ERROR: Oceanweather Wind File: snapshot grid differs from the wind grid"},
      {ow_header_line(bad_date), "ERROR: Invalid format for Oceanweather Wind File"},
      {ow_header_line(no_such_day), "ERROR: Invalid format for Oceanweather Wind File"},
      {ow_header_line(no_such_hour), "ERROR: Invalid format for Oceanweather Wind File"},
      {"not a header at all", "ERROR: Invalid format for Oceanweather Wind File"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.second_header);
    OwHeaderText h;
    h.ny = 2;
    h.nx = 4;
    // The first snapshot is valid and is read without trouble; the bad header is met on the second
    // call, which shows that headers after the first are checked as well.
    const std::string text = "header\n" + ow_header_line(h) + "\n" + value_lines(grid_values(2, 4, 0.0f)) +
                             value_lines(grid_values(2, 4, 0.0f)) + c.second_header + "\n";
    qel::text::LineFile unit;
    open(unit, text, 1);
    qel::Array2<float> u(2, 4), v(2, 4);
    float t = -1.0f;
    int status = 9;
    READ_OW_WIND(unit, 2, 4, t, u, v, status);
    ASSERT_EQ(status, 0);
    EXPECT_EQ(run_expecting_stop([&] { READ_OW_WIND(unit, 2, 4, t, u, v, status); }), 1);
    EXPECT_NE(diag.text().find(c.message + "\n  File: " + dir.file("field.txt") + "\n"), std::string::npos)
        << diag.text();
  }
}

TEST_F(WindFileTest, FleetSpeedsAndDirectionsBecomeComponents) {
  // One row of three nodes: 10 m/s from the east, from the north, from the
  // south-west; the header's hour is in columns 9-10, the rest ignored.
  const std::string text = "2005090118 anything after column 10\n10 first value only\n10\n10\n90\n0\n225 x\n"
                           "2005090200\n1\n2\n3\n0\n0\n0\n";
  qel::text::LineFile unit;
  open(unit, text);
  qel::Array2<float> u(1, 3), v(1, 3);
  float t = -1.0f;
  int status = 9;
  READ_MET_FLEET(unit, 1, 3, t, u, v, status);
  ASSERT_EQ(status, 0);
  EXPECT_FLOAT_EQ(t, 18.0f);
  // A direction says where the wind comes from, clockwise from north: u = -W sin d and v = -W cos
  // d. For 90 degrees that is (-10, 0), for 0 degrees (0, -10), and for 225 degrees both
  // components are +7.07.
  EXPECT_NEAR(u(1, 1), -10.0f, 1e-5f);
  EXPECT_NEAR(v(1, 1), 0.0f, 1e-5f);
  EXPECT_NEAR(u(1, 2), 0.0f, 1e-5f);
  EXPECT_NEAR(v(1, 2), -10.0f, 1e-5f);
  EXPECT_NEAR(u(1, 3), 10.0f * std::sqrt(0.5f), 1e-4f);
  EXPECT_NEAR(v(1, 3), 10.0f * std::sqrt(0.5f), 1e-4f);
  READ_MET_FLEET(unit, 1, 3, t, u, v, status);
  ASSERT_EQ(status, 0);
  // 00:00 on 2 September is 24 h after the start. The third node has speed 3 and direction 0,
  // hence v = -3 below.
  EXPECT_FLOAT_EQ(t, 24.0f);
  EXPECT_NEAR(v(1, 3), -3.0f, 1e-6f);
  READ_MET_FLEET(unit, 1, 3, t, u, v, status);
  EXPECT_NE(status, 0);
  EXPECT_FLOAT_EQ(t, 24.0f);
  EXPECT_FALSE(unit.is_open());
  EXPECT_EQ(count("WARNING: End of Meteorologic Fleet File Reached"), 1);
}

TEST_F(WindFileTest, FleetFileCutShortOrInvalid) {
  qel::Array2<float> u(1, 2), v(1, 2);
  float t = -1.0f;
  int status = 9;
  qel::text::LineFile unit;
  open(unit, "2005090100\n4\n4\n0\n0\n2005090106\n5\n5\n90\n");  // second snapshot without its last direction
  READ_MET_FLEET(unit, 1, 2, t, u, v, status);
  ASSERT_EQ(status, 0);
  // A fleet snapshot cut short ends like a finished file: it gives the end-of-file warning, and
  // the time and components of the first snapshot stay.
  READ_MET_FLEET(unit, 1, 2, t, u, v, status);
  EXPECT_NE(status, 0);
  EXPECT_FLOAT_EQ(t, 0.0f);
  EXPECT_NEAR(v(1, 2), -4.0f, 1e-6f);
  EXPECT_EQ(count("WARNING: End of Meteorologic Fleet File Reached"), 1);

  // Unreadable, a speed that is no number, 31 April, 29 February 2005.
  for (const std::string bad : {"20050901xx\n1\n1\n0\n0\n", "2005090100\n1\nwind\n0\n0\n", "2005043100\n1\n1\n0\n0\n",
                                "2005022900\n1\n1\n0\n0\n"}) {
    SCOPED_TRACE(bad);
    // Each text has its header and all four value lines for two nodes, so the stop comes from the
    // content and not from an early end of file.
    open(unit, bad);
    EXPECT_EQ(run_expecting_stop([&] { READ_MET_FLEET(unit, 1, 2, t, u, v, status); }), 1);
    EXPECT_NE(diag.text().find("ERROR: Invalid format for Meteorologic Fleet File\n"), std::string::npos);
  }
}

TEST_F(WindFileTest, SingleFileSnapshotsAtTheTimeIncrementThenOnlyTime) {
  // Kind 6 layout: u v p per node line, extra values ignored; 1 x 2 nodes.
  qel::text::LineFile unit;
  open(unit, "1 2 100000 extra\n3 4 100100\n5 6 100200\n7 8 100300\n");
  qel::Array2<float> a(1, 2), b(1, 2), c(1, 2);
  // The file carries no times: each call adds the increment to t. Starting one increment early
  // puts the first snapshot at -3 + 3 = 0 h.
  float t = -3.0f;
  int status = 9;
  READ_MET_SINGLE(unit, 1, 2, t, a, b, c, 3.0f, status);
  ASSERT_EQ(status, 0);
  EXPECT_FLOAT_EQ(t, 0.0f);
  EXPECT_FLOAT_EQ(a(1, 2), 3.0f);
  EXPECT_FLOAT_EQ(c(1, 1), 100000.0f);
  READ_MET_SINGLE(unit, 1, 2, t, a, b, c, 3.0f, status);
  ASSERT_EQ(status, 0);
  EXPECT_FLOAT_EQ(t, 3.0f);
  EXPECT_FLOAT_EQ(b(1, 2), 8.0f);
  READ_MET_SINGLE(unit, 1, 2, t, a, b, c, 3.0f, status);
  EXPECT_NE(status, 0);
  // Unlike in the dated readers, the time moves on even when the end is met, while the arrays keep
  // the second snapshot.
  EXPECT_FLOAT_EQ(t, 6.0f);
  EXPECT_FLOAT_EQ(b(1, 2), 8.0f);
  // After its end a call only advances the time.
  READ_MET_SINGLE(unit, 1, 2, t, a, b, c, 3.0f, status);
  // The status is 0 again, so a caller that steps on past the end sees a failure once and then a
  // constant field.
  EXPECT_EQ(status, 0);
  EXPECT_FLOAT_EQ(t, 9.0f);
  EXPECT_FLOAT_EQ(a(1, 1), 5.0f);
  EXPECT_EQ(count("WARNING: End of Meteorologic Single File Reached"), 1);

  open(unit, "1 2 3\n4 5\n");  // a node line with two values
  EXPECT_EQ(run_expecting_stop([&] { READ_MET_SINGLE(unit, 1, 2, t, a, b, c, 3.0f, status); }), 1);
  EXPECT_NE(diag.text().find("ERROR: Invalid format for Meteorologic Single File\n  File: " + dir.file("field.txt") +
                             "\n  Line 2: 4 5\n"),
            std::string::npos)
      << diag.text();
}

TEST_F(WindFileTest, DailyBinaryFileGivesThePairAtOrAfterTheHour) {
  // 2 x 3 grid; pair k (hours 0, 6, 12, 18) holds u = 10 k + node, v = -u.
  std::string bytes;
  // The tens give the pair and the units the node, so one value shows which record and which
  // position it came from: 26 is node 6 of the 12:00 pair.
  for (int k = 0; k < 4; ++k) {
    std::vector<float> u, v;
    for (int n = 1; n <= 6; ++n) {
      u.push_back(static_cast<float>(10 * k + n));
      v.push_back(-static_cast<float>(10 * k + n));
    }
    qel::test::put_be_record(bytes, u);
    qel::test::put_be_record(bytes, v);
  }
  dir.write("bsw_20050902.bin", bytes);
  const std::string pattern = dir.file("bsw_YYYYMMDD.bin");
  EXPECT_EQ(bsw_file_name(pattern, 2005, 9, 2), dir.file("bsw_20050902.bin"));
  qel::Array2<float> u(2, 3), v(2, 3);
  struct Case {
    float t;
    int pair;
  };
  // 24 h is 00:00 of 2 September; 31 h is 07:00 (the 12:00 pair); 47 h is
  // 23:00 (the last pair).
  for (const Case c : {Case{24.0f, 0}, Case{30.0f, 1}, Case{31.0f, 2}, Case{47.0f, 3}}) {
    SCOPED_TRACE(c.t);
    int status = 9;
    // The date in the name and the pair both follow from the time. 31 h is hour 7 of the second
    // day, and the first pair not before it is number 2, at 12:00; hour 23 has no later pair in
    // its file and takes number 3.
    READ_BSW_WIND(pattern, 2, 3, c.t, u, v, status);
    EXPECT_EQ(status, 0);
    EXPECT_FLOAT_EQ(u(1, 1), 10.0f * c.pair + 1.0f);
    EXPECT_FLOAT_EQ(u(2, 3), 10.0f * c.pair + 6.0f);
    // Node 2 is row 1, column 2, so the values run along a row first.
    EXPECT_FLOAT_EQ(v(1, 2), -(10.0f * c.pair + 2.0f));
  }
  EXPECT_NE(console.text().find(" Reading Blended Sea Winds File: " + dir.file("bsw_20050902.bin")),
            std::string::npos);

  int status = 9;
  EXPECT_EQ(run_expecting_stop([&] { READ_BSW_WIND(pattern, 2, 3, 0.0f, u, v, status); }), 1);  // no 1 September file
  EXPECT_NE(diag.text().find("ERROR: Could not find Blended Sea Winds File: " + dir.file("bsw_20050901.bin")),
            std::string::npos);
  dir.write("bsw_20050903.bin", bytes.substr(0, bytes.size() - 10));
  // 66 h is 18:00 on 3 September, which needs pair 3. Its v record is the last in the file and the
  // one that lost 10 bytes.
  EXPECT_EQ(run_expecting_stop([&] { READ_BSW_WIND(pattern, 2, 3, 66.0f, u, v, status); }), 1);  // short
  EXPECT_NE(diag.text().find("ERROR: Problem reading Blended Sea Winds File: " + dir.file("bsw_20050903.bin")),
            std::string::npos);
}
