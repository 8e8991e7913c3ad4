// Time and calendar library: day numbers both ways (before day 0 too), the
// double fractional day numbers, day of year, ramp, integer dates, and the
// exact date and duration texts.
#include <gtest/gtest.h>

#include <array>
#include <cmath>
#include <iomanip>
#include <utility>
#include <filesystem>
#include <string>

#include "base/time_lib.h"
#include "support/run_helpers.h"

using qel::ConsoleCapture;
using qel::test::DiagFileScope;
using qel::test::run_expecting_stop;

// Day 0 is 30 December 1899 and earlier dates count down from it. One table serves both
// directions, so each row also shows that the two conversions undo each other.
TEST(TimeLib, DayNumbersOfDatesAndBack) {
  // Most rows sit beside a leap day or a century. 1 March 1900 is 61, that is 2 for 1 January plus
  // 31 and 28 days; in 2100 the number goes from 73109 on 28 February straight to 73110 on 1
  // March.
  struct Case {
    int year, month, day, jdn;
  };
  // Checked against an independent proleptic Gregorian calendar.
  const Case cases[] = {
      {1899, 12, 30, 0},      {1899, 12, 29, -1},     {1900, 1, 1, 2},      {1900, 3, 1, 61},
      {1970, 1, 1, 25569},    {2000, 1, 1, 36526},    {2000, 2, 29, 36585}, {2000, 3, 1, 36586},
      {2011, 7, 21, 40745},   {2100, 2, 28, 73109},   {2100, 3, 1, 73110},  {1899, 3, 1, -304},
      {1899, 2, 28, -305},    {1899, 1, 1, -363},     {1800, 1, 1, -36522}, {1600, 3, 1, -109511},
      {1582, 10, 15, -115858}, {1, 1, 1, -693593},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(time_cal2jdn(c.year, c.month, c.day), c.jdn) << c.year << "-" << c.month << "-" << c.day;
    int y = 0, m = 0, d = 0;
    time_jdn2cal(c.jdn, y, m, d);
    EXPECT_EQ(y, c.year) << c.jdn;
    EXPECT_EQ(m, c.month) << c.jdn;
    EXPECT_EQ(d, c.day) << c.jdn;
  }
  // 1900 and 2100 are not leap years, 2000 is: 29 February of a common year
  // is 1 March; day 0 and day 32 of a month are the neighbouring dates.
  EXPECT_EQ(time_cal2jdn(1900, 2, 29), 61);
  EXPECT_EQ(time_cal2jdn(2100, 2, 29), 73110);
  // Days outside the month are counted on, not refused, so a caller who needs a real date has to
  // check it with time_calendar_date.
  EXPECT_EQ(time_cal2jdn(2000, 3, 0), 36585);
  EXPECT_EQ(time_cal2jdn(1999, 12, 32), 36526);
}

// The fraction counts forward from midnight before day 0 too: 18:00 on 29 December 1899 is -1 +
// 0.75 = -0.25. Near day 40000 a float moves in steps of 1/256 day, more than five minutes, which
// is why these numbers have to be double.
TEST(TimeLib, FractionalDayNumbersAreDoubleAndComeBackToTheSecond) {
  EXPECT_EQ(time_cal2jul(2000, 1, 1, 12, 0, 0), 36526.5);
  // 8.5/24 has no exact binary form, unlike the half and quarter days around it, so it gets a
  // tolerance; 1e-10 day is about nine microseconds.
  EXPECT_NEAR(time_cal2jul(2011, 7, 21, 8, 30, 0), 40745.0 + 8.5 / 24.0, 1e-10);
  EXPECT_EQ(time_cal2jul(1899, 12, 29, 18, 0, 0), -0.25);

  struct Case {
    double jul;
    int year, month, day, hour, minute, second;
  };
  // 1e-9 day is 86 microseconds, so the time has to be rounded to the nearest second before it is
  // split, with the carry reaching the date. Negative numbers need the day rounded down, not
  // toward zero: -1.5 is day -2 plus half a day, noon on 28 December.
  const Case cases[] = {
      {36526.5, 2000, 1, 1, 12, 0, 0},
      {36526.5 - 1e-9, 2000, 1, 1, 12, 0, 0},  // a hair below noon is noon
      {36526.0 - 1e-9, 2000, 1, 1, 0, 0, 0},   // a hair below midnight is the next day
      {time_cal2jul(2011, 7, 21, 8, 30, 0), 2011, 7, 21, 8, 30, 0},
      {time_cal2jul(2011, 7, 21, 23, 59, 59), 2011, 7, 21, 23, 59, 59},
      {-0.25, 1899, 12, 29, 18, 0, 0},
      {-1.5, 1899, 12, 28, 12, 0, 0},
  };
  for (const Case& c : cases) {
    int y, mo, d, h, mi, s;
    time_jul2cal(c.jul, y, mo, d, h, mi, s);
    EXPECT_EQ((std::array<int, 6>{y, mo, d, h, mi, s}),
              (std::array<int, 6>{c.year, c.month, c.day, c.hour, c.minute, c.second}))
        << std::setprecision(17) << c.jul;
  }
  // Every second of a day comes back unchanged.
  for (int s = 0; s < 86400; s += 7) {
    // The loop steps by seven seconds, which shares no factor with 60, so every value of the
    // seconds and minutes fields still turns up. A conversion that cut off instead of rounding
    // would come back one second short for some of them.
    int y, mo, d, h, mi, sec;
    time_jul2cal(time_cal2jul(2011, 7, 21, s / 3600, (s / 60) % 60, s % 60), y, mo, d, h, mi, sec);
    // Fatal checks, so that a broken conversion stops at the first bad second and does not report
    // thousands.
    ASSERT_EQ(h * 3600 + mi * 60 + sec, s);
    ASSERT_EQ(d, 21);
  }
}

TEST(TimeLib, ClockSecondsOfADateAndTime) {
  qel::DateTime v;
  v.year = 2000;
  v.month = 1;
  v.day = 2;
  v.utc_offset_minutes = -300;  // not used
  v.hour = 1;
  v.minute = 2;
  v.second = 3;
  v.millisecond = 250;
  // 2 January 2000 is day 36527, and 1:02:03.250 adds 3600 + 120 + 3.25 seconds. The offset of
  // -300 minutes must leave no trace in the sum.
  EXPECT_DOUBLE_EQ(time_datetime2sec(v), 36527.0 * 86400.0 + 3723.25);
  // Without an argument the function takes the current time. The check relies on the machine's
  // clock being set later than the start of 2020.
  const double now = time_datetime2sec();
  EXPECT_GT(now, time_cal2jdn(2020, 1, 1) * 86400.0);
  EXPECT_GE(time_cpu(), 0.0);
  const double w0 = time_wall();
  // Only the order of two successive readings is checked, as the wall time has no known starting
  // value here.
  EXPECT_GE(time_wall(), w0);
}

TEST(TimeLib, DayOfYearWithTheGregorianRule) {
  struct Case {
    int year, doy, month, day;
  };
  // Day 60 tells the two kinds of year apart: it is 29 February in 2012 and 2000, and 1 March in
  // 2013, 1900 and 2100. In a common year day 365 must still be 31 December.
  const Case cases[] = {
      {2013, 1, 1, 1},    {2013, 31, 1, 31},  {2013, 32, 2, 1},   {2013, 59, 2, 28},  {2013, 60, 3, 1},
      {2013, 365, 12, 31}, {2012, 60, 2, 29}, {2012, 366, 12, 31}, {2000, 60, 2, 29}, {1900, 60, 3, 1},
      {2100, 60, 3, 1},   {2100, 365, 12, 31},
  };
  for (const Case& c : cases) {
    int m = 0, d = 0;
    time_doy2cal(c.year, c.doy, m, d);
    EXPECT_EQ(m, c.month) << c.year << " " << c.doy;
    EXPECT_EQ(d, c.day) << c.year << " " << c.doy;
  }
}

// The last valid day depends on the year, so 366 is refused for 2013 and for 2100. The capture and
// the diagnostic scope are made anew for each pair, so what is checked belongs to that pair alone.
TEST(TimeLib, DayOfYearOutOfRangeStopsOnTheConsoleOnly) {
  for (auto [year, doy] : {std::pair{2013, 0}, std::pair{2013, 366}, std::pair{2100, 366}, std::pair{2012, -5}}) {
    DiagFileScope diag;
    ConsoleCapture console;
    EXPECT_EQ(run_expecting_stop([&] {
                int m = 0, d = 0;
                time_doy2cal(year, doy, m, d);
              }),
              1)
        << year << " " << doy;
    // The whole console text is compared, so the spelling of the message and the prompt line are
    // part of the expected behaviour.
    EXPECT_EQ(console.text(), " ERROR: Invalid Julien Day\n   Press any key to continue.\n");
    EXPECT_FALSE(std::filesystem::exists(RUN_DATA::diag_file));
  }
}

TEST(TimeLib, CalendarDatesAndTimes) {
  struct Case {
    int year, month, day, hour, minute, second;
    bool calendar;
  };
  // The accepted years run from 1 to 9999, hours end at 23, and minutes and seconds at 59, so
  // neither 24:00 nor a leap second passes. The day is checked against the length of its month in
  // that year.
  const Case cases[] = {
      {2012, 2, 29, 23, 59, 59, true},  {2013, 2, 29, 0, 0, 0, false}, {2012, 2, 30, 0, 0, 0, false},
      {2011, 4, 31, 0, 0, 0, false},    {2011, 4, 30, 0, 0, 0, true},  {2000, 2, 29, 0, 0, 0, true},
      {1900, 2, 29, 0, 0, 0, false},    {2011, 7, 21, 24, 0, 0, false}, {2011, 7, 21, 8, 60, 0, false},
      {2011, 7, 21, 8, 0, 60, false},   {2011, 13, 1, 0, 0, 0, false}, {2011, 0, 1, 0, 0, 0, false},
      {2011, 1, 0, 0, 0, 0, false},     {0, 1, 1, 0, 0, 0, false},     {1, 1, 1, 0, 0, 0, true},
      {9999, 12, 31, 0, 0, 0, true},    {10000, 1, 1, 0, 0, 0, false}, {2011, 7, 21, -1, 0, 0, false},
  };
  for (const Case& c : cases)
    EXPECT_EQ(time_calendar_date(c.year, c.month, c.day, c.hour, c.minute, c.second), c.calendar)
        << c.year << "-" << c.month << "-" << c.day << " " << c.hour << ":" << c.minute << ":" << c.second;
}

TEST(TimeLib, TwoDigitYearAndDayOfYear) {
  struct Case {
    const char* value;
    int status, year, doy, month, day;
  };
  // Status 1 means the text could not be read, and all four results are then zero. Status 2 means
  // the day does not exist in that year: year and day of year are delivered, month and day are
  // zero. Only the first five characters count, so the x in 09032x does no harm.
  const Case cases[] = {
      {"12060", 0, 2012, 60, 2, 29}, {"13060", 0, 2013, 60, 3, 1},  {"85001", 0, 1985, 1, 1, 1},
      {"20100", 0, 2020, 100, 4, 9}, {"09032x", 0, 2009, 32, 2, 1}, {"12367", 2, 2012, 367, 0, 0},
      {"11000", 2, 2011, 0, 0, 0},   {"12o60", 1, 0, 0, 0, 0},      {"1206", 1, 0, 0, 0, 0},
      {"", 1, 0, 0, 0, 0},
  };
  for (const Case& c : cases) {
    int year = 0, doy = 0, month = 0, day = 0;
    EXPECT_EQ(time_yyddd2cal(c.value, year, doy, month, day), c.status) << c.value;
    EXPECT_EQ((std::array<int, 4>{year, doy, month, day}), (std::array<int, 4>{c.year, c.doy, c.month, c.day}))
        << c.value;
  }
}

// The ramp is half a cosine wave, 0.5 - 0.5 cos(pi t/T), held at 1 after T. At a quarter of the
// duration it has reached only about 0.146. The ends must be exact, while the points between allow
// for float rounding.
TEST(TimeLib, Ramp) {
  const float T = 3.0f;
  EXPECT_EQ(time_ramp(0.0f, T), 0.0f);
  EXPECT_NEAR(time_ramp(1.5f, T), 0.5f, 1e-7f);
  EXPECT_EQ(time_ramp(T, T), 1.0f);
  EXPECT_EQ(time_ramp(2.0f * T, T), 1.0f);
  EXPECT_NEAR(time_ramp(0.75f, T), 0.5f - 0.5f * std::cos(3.1415927f / 4.0f), 1e-7f);
}

TEST(TimeLib, IntegerDates) {
  struct Case {
    int value;
    int year, month, day, hour;
    bool year_only;
  };
  // Leading zeros are lost in an integer, so 4031012 stands for 04 03 10 12 and 31012 has no year
  // digits left, which gives 2000. Two-digit years up to 30 fall in the 2000s and from 31 in the
  // 1900s. Values below 9999 are taken as a bare year. Months and days are not checked, so 99
  // comes through.
  const Case cases[] = {
      {2011072112, 2011, 7, 21, 12, false}, {11072112, 2011, 7, 21, 12, false},
      {99123118, 1999, 12, 31, 18, false},  {31123118, 1931, 12, 31, 18, false},
      {30123118, 2030, 12, 31, 18, false},  {4031012, 2004, 3, 10, 12, false},
      {31012, 2000, 3, 10, 12, false},      {123118, 2000, 12, 31, 18, false},
      {201107211, 2011, 7, 21, 1, false},   // nine digits: the hour field holds one digit and a blank
      {2011, 2011, 0, 0, 0, true},          {-5, -5, 0, 0, 0, true},
      {9998, 9998, 0, 0, 0, true},
      {9999, 2000, 9, 99, 9, false},        // four digits read as month, day and a one-digit hour
      {99999, 2000, 99, 99, 9, false},
  };
  for (const Case& c : cases) {
    int y = -1, mo = -1, d = -1, h = -1, mi = -1, s = -1;
    // The flag starts as the opposite of the expected answer and the numbers start at -1, so a
    // result the function forgets to set shows up as a failure.
    bool flag = !c.year_only;
    time_int2cal(c.value, y, mo, d, h, mi, s, flag);
    EXPECT_EQ((std::array<int, 6>{y, mo, d, h, mi, s}), (std::array<int, 6>{c.year, c.month, c.day, c.hour, 0, 0}))
        << c.value;
    EXPECT_EQ(flag, c.year_only) << c.value;
  }
}

TEST(TimeLib, DateTexts) {
  // The length of the string passed in is the width of the field. Filling it with x shows that the
  // rest is overwritten with blanks.
  std::string text(30, 'x');
  time_cal2str(text, 2011, 7, 21, 14, 30, 15, 250);
  EXPECT_EQ(text, "  2011-07-21 14:30:15.250     ");
  time_cal2str(text, 2011, 7, 21, 14, 30, 15);
  EXPECT_EQ(text, "  2011-07-21 14:30:15         ");
  time_cal2str(text, 2011, 7, 21);
  EXPECT_EQ(text, "  2011-07-21                  ");
  // A number that does not fit its own places, or is negative, becomes asterisks in that place
  // only; the time after it is still written.
  time_cal2str(text, 10000, -1, 100, 5, 6, 7, 8);
  EXPECT_EQ(text, "  ****-**-** 05:06:07.008     ");

  // 25 characters are the least that a date with milliseconds needs: two blanks, ten for the date,
  // one blank and twelve for the time.
  std::string exact(25, ' ');
  time_cal2str(exact, 2011, 7, 21, 14, 30, 15, 250);
  EXPECT_EQ(exact, "  2011-07-21 14:30:15.250");

  // When the text does not fit, a warning cut to the length of the string replaces it, so no
  // partial date appears. A date alone needs 12 characters, one more than the 11 offered below.
  std::string short_text(20, ' ');
  time_cal2str(short_text, 2011, 7, 21, 14, 30, 15, 250);
  EXPECT_EQ(short_text, "WARNING: Could not c");
  std::string short_date(11, ' ');
  time_cal2str(short_date, 2011, 7, 21);
  EXPECT_EQ(short_date, "WARNING: Co");
  std::string long_text(70, ' ');
  time_cal2str(long_text, 2011, 7, 21);
  EXPECT_EQ(long_text, "  2011-07-21" + std::string(58, ' '));
}

TEST(TimeLib, DurationTexts) {
  struct Case {
    double seconds;
    const char* text;
  };
  // Larger units that are zero are left out, but once one is written the smaller ones follow even
  // when zero, as with 3600 s. The first row splits into 3 days (259200 s), 4 hours (14400 s), 12
  // minutes (720 s) and 5.25 s. A day count beyond 64 bits is written alone in exponent form.
  const Case cases[] = {
      {274325.25, "  3 days,  4 hrs, 12 min,   5.250 s"},
      {65.5, " 1 min,   5.500 s"},
      {0.0, "  0.000 s"},
      {3600.0, " 1 hrs,  0 min,   0.000 s"},
      {86400.0, "  1 days,  0 hrs,  0 min,   0.000 s"},
      {59.9996, " 60.000 s"},  // no carry into the minutes
      {0.0005, "  0.001 s"},   // half a millisecond rounds up
      // Fields too narrow widen; days count in 64 bits.
      {1000.0 * 86400.0 + 1.0, " 1000 days,  0 hrs,  0 min,   1.000 s"},
      {1.0e12 * 3600.0, " 41666666666 days, 16 hrs,  0 min,   0.000 s"},
      {3.6e33, " 4.16666667e+28 days"},  // nine digits where six would read back as another float
  };
  for (const Case& c : cases) {
    std::string text(64, '#');
    time_sec2str(c.seconds, text);
    const std::string expected = c.text;
    EXPECT_EQ(text, expected + std::string(64 - expected.size(), ' ')) << c.seconds;
  }
  std::string short_text(30, ' ');
  time_sec2str(274325.25, short_text);
  EXPECT_EQ(short_text, "WARNING: Could not convert tim");
  // Nine characters are just enough when only the seconds are written, so the length needed
  // depends on the value.
  std::string fits(9, ' ');
  time_sec2str(5.25, fits);
  EXPECT_EQ(fits, "  5.250 s");
}

TEST(TimeLib, DurationSplit) {
  long long d;
  int h, m, s, ms;
  // The days are a long long while the other parts are int; the array of long long widens them so
  // that all five compare at once.
  time_sec2dhms(274325.25, d, h, m, s, ms);
  EXPECT_EQ((std::array<long long, 5>{d, h, m, s, ms}), (std::array<long long, 5>{3, 4, 12, 5, 250}));
  time_sec2dhms(-1.25, d, h, m, s, ms);  // truncation toward zero, rounding away from it
  EXPECT_EQ((std::array<long long, 5>{d, h, m, s, ms}), (std::array<long long, 5>{0, 0, 0, -1, -250}));
  time_sec2dhms(3.0 * 86400.0 * 1000.0, d, h, m, s, ms);
  EXPECT_EQ((std::array<long long, 5>{d, h, m, s, ms}), (std::array<long long, 5>{3000, 0, 0, 0, 0}));
  // Beyond the 32-bit range of days.
  time_sec2dhms(3.0e5 * 86400.0 * 1.0e5, d, h, m, s, ms);
  // 3.0e5 times 1.0e5 days is 30000000000, about fourteen times the largest 32-bit integer.
  EXPECT_EQ(d, 30000000000LL);
}
