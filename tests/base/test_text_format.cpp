// Formatted output: field formatters and the format-statement interpreter,
// checked against the texts a Fortran processor writes.
#include <gtest/gtest.h>

#include <cmath>
#include <cstdio>
#include <limits>
#include <random>
#include <vector>

#include "base/text_format.h"

namespace qel::text {
namespace {

// The formatter calls run while a table of these is being built, so an exception in one of them
// ends the test before any comparison. The comparisons themselves use EXPECT, so one wrong text
// does not hide the rows after it.
struct FieldCase {
  std::string got;
  std::string expected;
  const char* what;
};

// The width counts the sign: -12345 needs six columns and just fills I6, while -123456 needs seven
// and turns the whole field into asterisks. The third argument is a minimum number of digits,
// reached with zeros: 7 becomes 007 and is then set to the right of five columns. A width of 0
// takes as many columns as the number needs.
TEST(TextFormat, IntegerFields) {
  // The most negative value is written as a subtraction because 9223372036854775808 does not fit
  // in a long long, so it cannot be a literal with a minus before it. Its 19 digits and the sign
  // fill the 20 columns exactly.
  const FieldCase cases[] = {
      {fmt_i(42, 5), "   42", "I5"},
      {fmt_i(-42, 5), "  -42", "I5 negative"},
      {fmt_i(1234567, 6), "******", "I6 overflow"},
      {fmt_i(-12345, 6), "-12345", "I6 exactly full with sign"},
      {fmt_i(-123456, 6), "******", "I6 sign overflows"},
      {fmt_i(7, 5, 3), "  007", "I5.3"},
      {fmt_i(-7, 5, 3), " -007", "I5.3 negative"},
      {fmt_i(0, 4, 0), "    ", "I4.0 of zero is blank"},
      {fmt_i(2026, 0), "2026", "I0"},
      {fmt_i(-9223372036854775807LL - 1, 20), "-9223372036854775808", "most negative"},
  };
  for (const auto& c : cases) EXPECT_EQ(c.got, c.expected) << c.what;
}

// A value that fits gives the same text as the plain formatters. One that does not fit is written
// in full after one blank instead of as asterisks, so it stays apart from the field before it:
// 12345.678 needs nine columns in F8.3 and comes out ten characters long. Dropping the leading
// zero is tried before widening.
TEST(TextFormat, WideFieldsKeepTheirWidthUntilTheValueDoesNotFit) {
  const double nan = std::numeric_limits<double>::quiet_NaN();
  const FieldCase cases[] = {
      {wide::fmt_f(330.0, 8, 3), " 330.000", "fits: F8.3"},
      {wide::fmt_f(0.5, 4, 3), ".500", "fits without its zero"},
      {wide::fmt_f(12345.678, 8, 3), " 12345.678", "one digit too many"},
      {wide::fmt_f(1.0e10, 8, 2), " 10000000000.00", "far too large"},
      {wide::fmt_f(-123.456, 6, 2), " -123.46", "the sign overflows"},
      {wide::fmt_f(nan, 2, 1), " NaN", "NaN in a narrow field"},
      {wide::fmt_i(42, 5), "   42", "fits: I5"},
      {wide::fmt_i(1234567, 6), " 1234567", "I6 overflow"},
      {wide::fmt_i(-123456, 6), " -123456", "I6 sign overflows"},
  };
  for (const auto& c : cases) EXPECT_EQ(c.got, c.expected) << c.what;
}

// A figure of a message to so many places, its trailing zeros dropped: no
// float noise ("0.0970052108 hrs", "x = 666.666687"), no exponent for a
// large coordinate, no minus sign on a value that rounds to nothing.
TEST(TextFormat, RoundedRealsForMessages) {
  // The casts to float bring in the noise that the rounding must remove: the first value is near
  // 0.0970052, becomes 0.0970 at four places and then loses its last zero. Unlike fmt_f, a
  // negative value that rounds to zero loses its sign here.
  const FieldCase cases[] = {
      {rounded_real(static_cast<float>(349.21875 / 3600.0), 4), "0.097", "hours of a step"},
      {rounded_real(51102.0f / 3600.0f, 4), "14.195", "zeros dropped"},
      {rounded_real(2000.0f / 3.0f, 2), "666.67", "a centroid"},
      {rounded_real(1.0, 4), "1", "a whole number"},
      {rounded_real(4123456.704, 2), "4123456.7", "a UTM northing"},
      {rounded_real(-0.00001, 2), "0", "rounds to nothing"},
      {rounded_real(-2.5, 2), "-2.5", "negative"},
  };
  for (const auto& c : cases) EXPECT_EQ(c.got, c.expected) << c.what;
}

// Rounding looks at the exact binary value, and only a true tie goes away from zero. 2.25 is exact
// in binary and gives 2.3, but 0.15 is stored slightly below the tie and gives 0.1. The zero
// before the point is given up only when the field is otherwise one column short.
TEST(TextFormat, FixedFields) {
  // The sign follows the value before rounding: -0.0001 keeps its minus although the digits are
  // all zero, while -0.0 is not less than zero and prints without one. Width is judged after
  // rounding, so 9.96 with one decimal becomes 10.0 and no longer fits three columns.
  const FieldCase cases[] = {
      {fmt_f(330.0, 8, 3), " 330.000", "F8.3"},
      {fmt_f(0.5, 5, 3), "0.500", "F5.3 keeps the zero"},
      {fmt_f(0.5, 4, 3), ".500", "F4.3 drops the zero to fit"},
      {fmt_f(-0.5, 5, 3), "-.500", "F5.3 negative drops the zero"},
      {fmt_f(-0.5, 6, 3), "-0.500", "F6.3 negative"},
      {fmt_f(0.05, 5, 1), "  0.1", "0.05 is above the tie in binary"},
      {fmt_f(0.15, 5, 1), "  0.1", "0.15 is below the tie in binary"},
      {fmt_f(2.25, 5, 1), "  2.3", "exact tie rounds away from zero"},
      {fmt_f(-2.25, 5, 1), " -2.3", "negative exact tie"},
      {fmt_f(0.125, 5, 2), " 0.13", "exact tie"},
      {fmt_f(9.96, 4, 1), "10.0", "rounds up to an extra digit"},
      {fmt_f(9.96, 3, 1), "***", "extra digit overflows"},
      {fmt_f(-9.96, 5, 1), "-10.0", "negative extra digit"},
      {fmt_f(-0.0001, 6, 3), "-0.000", "negative value rounding to zero keeps its sign"},
      {fmt_f(-0.0, 6, 3), " 0.000", "negative zero prints unsigned"},
      {fmt_f(0.0, 6, 3), " 0.000", "zero"},
      {fmt_f(0.4, 3, 0), " 0.", "F3.0 of 0.4"},
      {fmt_f(2.5, 3, 0), " 3.", "F3.0 tie"},
      {fmt_f(1.0e10, 8, 2), "********", "too large"},
      {fmt_f(1.0e300, 6, 1), "******", "huge"},
      {fmt_f(static_cast<double>(0.1f), 12, 10), "0.1000000015", "float value printed exactly"},
      {fmt_f(123.456, 0, 2), "123.46", "F0.2"},
      {fmt_f(0.999999999, 6, 3), " 1.000", "carry into the integer part"},
      {fmt_f(std::nan(""), 6, 2), "   NaN", "NaN"},
      {fmt_f(-std::numeric_limits<double>::infinity(), 10, 2), " -Infinity", "-Inf wide"},
      {fmt_f(std::numeric_limits<double>::infinity(), 5, 2), "  Inf", "Inf narrow"},
      {fmt_f(1.0, 2, 2), "**", "F2.2 of 1"},
  };
  for (const auto& c : cases) EXPECT_EQ(c.got, c.expected) << c.what;
}

// The fourth argument is the scale factor and the fifth the number of exponent digits. A scale of
// 2 with four decimals puts two digits before the point and three after it, so 12345.678 gives
// 12.346E+03. A scale of -1 puts one zero after the point and leaves three significant digits,
// 0.0123E+06.
TEST(TextFormat, ExponentFields) {
  // Without a given exponent width, an exponent of three digits takes the place of the E:
  // 1.234e100 is 0.1234 times ten to the 101 and ends in +101. A given width that is too small
  // yields asterisks instead. The G rows in F form end in four blanks, where the exponent would
  // stand.
  const FieldCase cases[] = {
      {fmt_e(0.6666667, 12, 4), "  0.6667E+00", "E12.4"},
      {fmt_e(0.6666667, 12, 4, 1), "  6.6667E-01", "1PE12.4"},
      {fmt_e(-0.6666667, 10, 4), "-.6667E+00", "E10.4 negative drops the zero"},
      {fmt_e(0.0, 12, 4), "  0.0000E+00", "E12.4 zero"},
      {fmt_e(0.0, 12, 4, 1), "  0.0000E+00", "1PE12.4 zero"},
      {fmt_e(1.234e100, 10, 4), "0.1234+101", "three-digit exponent drops the E"},
      {fmt_e(1.234e-100, 10, 4), "0.1234E-99", "exponent -99"},
      {fmt_e(1.0e-300, 12, 4), "  0.1000-299", "three-digit negative exponent"},
      {fmt_e(1.5e10, 10, 4, 0, 1), "**********", "exponent beyond E1"},
      {fmt_e(9.99995, 12, 4), "  0.1000E+02", "rounding carries into the exponent"},
      {fmt_e(12345.678, 12, 4, 2), "  12.346E+03", "2PE12.4"},
      {fmt_e(12345.678, 12, 4, -1), "  0.0123E+06", "-1PE12.4"},
      {fmt_e(1.5, 12, 4, 0, 3), " 0.1500E+001", "E12.4E3"},
      {fmt_e(1.5, 6, 4), "******", "too narrow"},
      {fmt_es(0.6666667, 12, 4), "  6.6667E-01", "ES12.4"},
      {fmt_es(-123456.0, 11, 3), " -1.235E+05", "ES11.3 negative"},
      {fmt_es(0.0, 9, 2), " 0.00E+00", "ES9.2 zero"},
      {fmt_g(3.14159, 12, 4), "   3.142    ", "G12.4 in F form"},
      {fmt_g(31415.9, 12, 4), "  0.3142E+05", "G12.4 in E form"},
      {fmt_g(0.0, 12, 4), "   0.000    ", "G12.4 zero"},
  };
  for (const auto& c : cases) EXPECT_EQ(c.got, c.expected) << c.what;
}

// A text longer than its field keeps its leftmost characters, and a shorter one is padded on the
// left, so the two cases cut and fill at opposite ends.
TEST(TextFormat, TextAndLogicalFields) {
  EXPECT_EQ(fmt_a("abc"), "abc");
  EXPECT_EQ(fmt_a("abcdef", 4), "abcd");
  EXPECT_EQ(fmt_a("ab", 5), "   ab");
  EXPECT_EQ(fmt_x(3), "   ");
  EXPECT_EQ(fmt_l(true, 3), "  T");
}

struct FormatCase {
  const char* fmt;
  std::vector<Value> values;
  // One element for each record, so a slash or a reversion adds elements. A format that writes
  // nothing still yields one empty record, as the row (1X,I3) without values shows.
  std::vector<std::string> expected;
};

TEST(TextFormat, FormatStatements) {
  // Position edits only move the column: TL2 steps back so that XY overwrites cd, and a trailing
  // 5X leaves no blanks. Reversion goes back to the last group together with its repeat count.
  // When that group holds no data edit, as in (I2,(' x')), the value left over could not be used
  // up by repeating it, so output has to end there.
  const FormatCase cases[] = {
      {"(F8.3)", {330.0}, {" 330.000"}},
      {"(I6)", {1234567}, {"******"}},
      {"(E12.4)", {0.6666667}, {"  0.6667E+00"}},
      {"(1PE12.4)", {0.6666667}, {"  6.6667E-01"}},
      {"(1P,E12.4)", {0.6666667f}, {"  6.6667E-01"}},
      {"(1PE10.2,F8.3)", {1.5, 1.5}, {"  1.50E+00  15.000"}},  // scale persists into F
      {"(1PE10.2,0PF8.3)", {1.5, 1.5}, {"  1.50E+00   1.500"}},
      {"(A,I5,A)", {"n =", 42, " cells"}, {"n =   42 cells"}},
      {"(3(I5,2X),A)", {1, 2, 3, "end"}, {"    1      2      3  end"}},
      {"(1X,A,T10,I3)", {"ab", 7}, {" ab        7"}},
      {"(A,TL2,A)", {"abcd", "XY"}, {"abXY"}},
      {"(A,TR2,A)", {"ab", "cd"}, {"ab  cd"}},
      {"('x = ',F5.2,' m')", {1.5}, {"x =  1.50 m"}},
      {"(\"it\"\"s\",A)", {"!"}, {"it\"s!"}},
      {"('a',/,'b')", {}, {"a", "b"}},
      {"('a',2/'b')", {}, {"a", "", "b"}},
      {"(I3,5X)", {1}, {"  1"}},                      // trailing X adds nothing
      {"(I3,' end')", {1}, {"  1 end"}},              // literal after the last value is written
      {"(I3,:,' end')", {1}, {"  1"}},                // colon stops there
      {"(I3,' and ',I3)", {1}, {"  1 and "}},         // stops at the data edit without a value
      {"(2I3)", {1, 2, 3, 4, 5}, {"  1  2", "  3  4", "  5"}},
      {"(A,(I3))", {"v", 1, 2, 3}, {"v  1", "  2", "  3"}},  // reverts at the last group
      {"(A,2(I2,I2),A)", {"v", 1, 2, 3, 4, "e", 5}, {"v 1 2 3 4e", " 5"}},
      {"(I5.3,1X,F6.2)", {7, 3}, {"  007   3.00"}},    // an integer value through F
      {"(F6.2)", {"text"}, {"******"}},              // a value the descriptor cannot write
      {"(L3,A3)", {true, "ab"}, {"  T ab"}},
      {"i2, 1x, a", {5, "z"}, {" 5 z"}},            // without outer parentheses, lower case
      {"(1X,I3)", {}, {""}},
      {"(I2,(' x'))", {1, 2}, {" 1 x"}},             // nothing to revert to: the rest is not written
  };
  // Comparing whole vectors checks the number of records as well as their texts.
  for (const auto& c : cases) EXPECT_EQ(format(c.fmt, c.values), c.expected) << c.fmt;
}

TEST(TextFormat, ReversionGivesRecordsOf16_16_3) {
  std::vector<Value> values(35);
  // Multiples of one half are exact in binary, so three decimals show them without rounding. The
  // 33rd value, 16.5, is the first of the third record, after two records of sixteen.
  for (int i = 1; i <= 35; ++i) values[static_cast<size_t>(i - 1)] = i * 0.5f;
  const auto records = format("(16F7.3)", values);
  // A fatal check, because the lines below index the records.
  ASSERT_EQ(records.size(), 3u);
  EXPECT_EQ(records[0].size(), 16u * 7u);
  EXPECT_EQ(records[1].size(), 16u * 7u);
  EXPECT_EQ(records[2], " 16.500 17.000 17.500");
  EXPECT_EQ(records[0].substr(0, 14), "  0.500  1.000");
  // There is no inner group here, so reversion restarts at the opening parenthesis and repeats the
  // 1X: the third record begins with one more blank than before.
  const auto with_blank = format("(1X,16F7.3)", values);
  EXPECT_EQ(with_blank[2], "  16.500 17.000 17.500");
}

TEST(TextFormat, MalformedFormatsThrow) {
  // In order: a missing decimal count, an unknown letter, an open quote, an open inner group, an
  // open outer parenthesis and a repeat count of zero. Outer parentheses may be left out
  // altogether, but not just the closing one.
  for (const char* bad : {"(F8)", "(Q5)", "('abc)", "(2(I3)", "(I5", "(0I3)"})
    EXPECT_THROW(format(bad, {1}), std::invalid_argument) << bad;
}

TEST(TextFormat, FreeFormLines) {
  EXPECT_EQ(free_line({"Time step:", 5}), " Time step:           5");
  EXPECT_EQ(free_line({"  Press any key to continue."}), "   Press any key to continue.");
  // A float takes 15 columns in either form. Values such as 1.0 and 3.14 use the F form and leave
  // the four exponent columns blank; 0.05, 1.0e7 and zero use the E form.
  EXPECT_EQ(free_field(3.14159274f), "   3.141593    ");
  EXPECT_EQ(free_field(1.0f), "   1.000000    ");
  EXPECT_EQ(free_field(0.05f), "  5.0000001E-02");
  EXPECT_EQ(free_field(1.0e7f), "  1.0000000E+07");
  EXPECT_EQ(free_field(0.0f), "  0.0000000E+00");
  EXPECT_EQ(free_field(-2.5f), "  -2.500000    ");
  EXPECT_EQ(free_field(1.0), "   1.00000000000000     ");
  EXPECT_EQ(free_field(true), " T");
  EXPECT_EQ(free_field(12345678901LL).size(), 22u);
  // Here the padding of the fields is gone and one blank stands before each item; an empty list
  // still gives a single blank.
  EXPECT_EQ(list_line({1, 2.5f, "x", -3}), " 1 2.500000 x -3");
  EXPECT_EQ(list_line({}), " ");
}

}  // namespace
}  // namespace qel::text

namespace qel::text {
namespace {

// Away from exact ties the fields must show the digits printf gives (printf
// rounds the exact binary value correctly); a table of random values over many
// magnitudes checks the digit rounding and carries of F, ES and E.
TEST(TextFormat, DigitsAgreeWithCorrectlyRoundedPrintf) {
  // The fixed seed makes a failing value come up again on the next run with the same standard
  // library.
  std::mt19937_64 gen(12345);
  std::uniform_real_distribution<double> mantissa(-10.0, 10.0);
  std::uniform_int_distribution<int> exponent(-8, 12), digits(0, 7);
  // The longest text is the one with d + 60 decimals: a sign, about 13 digits, the point and 67
  // decimals, well below 128.
  char buf[128];
  for (int n = 0; n < 20000; ++n) {
    const double v = mantissa(gen) * std::pow(10.0, exponent(gen));
    const int d = digits(gen);
    // Skip exact ties (printf rounds them to even, the fields away from zero).
    std::snprintf(buf, sizeof buf, "%.*f", d + 60, v);
    const std::string exact = buf;
    // The digits that rounding to d places drops: for 2.25 and d = 1 this is a 5 followed by
    // zeros.
    const std::string beyond = exact.substr(exact.find('.') + 1 + static_cast<size_t>(d));
    // A 5 with nothing but zeros after it is a tie, where the two rounding rules differ by design.
    if (beyond[0] == '5' && beyond.find_first_not_of('0', 1) == std::string::npos) continue;
    std::snprintf(buf, sizeof buf, "%#.*f", d, v);  // '#': the point also when d is 0
    // Width 0 gives no padding, so the text can be compared with printf directly, including the
    // zero before the point and the minus of a value that rounds to zero.
    EXPECT_EQ(fmt_f(v, 0, d), buf) << v << " F0." << d;
    std::snprintf(buf, sizeof buf, "%#.*E", d, v);
    EXPECT_EQ(fmt_es(v, 0, d), buf) << v << " ES0." << d;
  }
}

}  // namespace
}  // namespace qel::text
