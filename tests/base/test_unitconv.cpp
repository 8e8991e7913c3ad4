// Unit conversion: every name of the unit table, the conversions, the degree
// sign in its three spellings, and the exact fatal messages.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <string>
#include <vector>

#include "base/messages.h"
#include "base/unitconv.h"
#include "support/run_helpers.h"

using qel::ConsoleCapture;
using qel::test::DiagFileScope;
using qel::test::run_expecting_stop;

namespace {

// Checks unit conversion layer by layer: a word is classified into a kind and an index within that
// kind, a pair of words yields a factor and an optional offset, and scalar or array values are
// converted in place. One test walks the long table of names and compares each with its expected
// kind and index; the others use chosen words for blanks, unknown units, degree signs, numeric
// results and fatal messages. The fatal tests run the call in a lambda that must stop with status
// 1, then inspect the captured console and, for exact texts, the diagnostic file.
struct NameCase {
  const char* name;
  int kind;
  int index;
};

// Every name of the table with the unit it names.
const std::vector<NameCase> kAllNames = {
    {"rad", 1, 1}, {"radian", 1, 1}, {"radians", 1, 1},
    {"deg", 1, 2}, {"\xBA", 1, 2}, {"degree", 1, 2}, {"degrees", 1, 2},
    {"s", 2, 1}, {"sec", 2, 1}, {"second", 2, 1}, {"seconds", 2, 1},
    {"min", 2, 2}, {"minute", 2, 2}, {"minutes", 2, 2},
    {"h", 2, 3}, {"hr", 2, 3}, {"hrs", 2, 3}, {"hour", 2, 3}, {"hours", 2, 3},
    {"d", 2, 4}, {"dy", 2, 4}, {"day", 2, 4}, {"days", 2, 4},
    {"w", 2, 5}, {"wk", 2, 5}, {"week", 2, 5}, {"weeks", 2, 5},
    {"y", 2, 6}, {"yr", 2, 6}, {"yrs", 2, 6}, {"year", 2, 6}, {"years", 2, 6},
    {"um", 3, 1}, {"micron", 3, 1}, {"microns", 3, 1},
    {"mm", 3, 2}, {"millimeter", 3, 2}, {"millimeters", 3, 2},
    {"cm", 3, 3}, {"centimeter", 3, 3}, {"centimeters", 3, 3},
    {"m", 3, 4}, {"meter", 3, 4}, {"meters", 3, 4},
    {"km", 3, 5}, {"kilometer", 3, 5}, {"kilometers", 3, 5},
    {"in", 3, 6}, {"inch", 3, 6}, {"inches", 3, 6},
    {"ft", 3, 7}, {"feet", 3, 7}, {"foot", 3, 7},
    {"yd", 3, 8}, {"yds", 3, 8}, {"yard", 3, 8}, {"yards", 3, 8},
    {"mmps", 4, 1}, {"mm/s", 4, 1}, {"mm/sec", 4, 1}, {"millimeter/second", 4, 1}, {"millimeters/second", 4, 1},
    {"cmps", 4, 2}, {"cm/s", 4, 2}, {"cm/sec", 4, 2}, {"centimeter/second", 4, 2}, {"centimeters/second", 4, 2},
    {"mps", 4, 3}, {"m/s", 4, 3}, {"m/sec", 4, 3}, {"meter/second", 4, 3}, {"meters/second", 4, 3},
    {"kph", 4, 4}, {"km/hr", 4, 4}, {"km/h", 4, 4}, {"kilometer/hour", 4, 4}, {"kilometers/hour", 4, 4},
    {"fps", 4, 5}, {"ftps", 4, 5}, {"ft/s", 4, 5}, {"ft/sec", 4, 5}, {"feet/sec", 4, 5}, {"feet/second", 4, 5},
    {"foot/second", 4, 5},
    {"knot", 4, 6}, {"knots", 4, 6},
    {"mph", 4, 7}, {"mile/hr", 4, 7}, {"mi/hr", 4, 7}, {"miles/hour", 4, 7}, {"mile/hour", 4, 7},
    {"m/min", 4, 8}, {"meter/minute", 4, 8}, {"meters/minute", 4, 8},
    {"m/hr", 4, 9}, {"m/hrs", 4, 9}, {"meter/hour", 4, 9}, {"meters/hour", 4, 9}, {"meters/hours", 4, 9},
    {"ft/min", 4, 10}, {"fpm", 4, 10}, {"feet/min", 4, 10}, {"foot/min", 4, 10},
    {"ft/hr", 4, 11}, {"ft/hour", 4, 11}, {"feet/hr", 4, 11}, {"feet/hour", 4, 11},
    {"mm/hr", 4, 12}, {"mm/h", 4, 12},  // rain and evaporation rates
    {"\xBA" "c", 5, 1}, {"c", 5, 1}, {"celcius", 5, 1}, {"cel", 5, 1}, {"centigrade", 5, 1}, {"cen", 5, 1},
    {"\xBA" "f", 5, 2}, {"f", 5, 2}, {"fahrenheit", 5, 2}, {"fah", 5, 2},
    {"\xBA" "k", 5, 3}, {"k", 5, 3}, {"kelvin", 5, 3}, {"kel", 5, 3},
    {"\xBA" "r", 5, 4}, {"r", 5, 4}, {"rankine", 5, 4}, {"ran", 5, 4},
    {"mg", 6, 1}, {"milligram", 6, 1}, {"cg", 6, 2}, {"centigram", 6, 2}, {"g", 6, 3}, {"gram", 6, 3},
    {"kg", 6, 4}, {"kilogram", 6, 4}, {"oz", 6, 5}, {"once", 6, 5}, {"lb", 6, 6}, {"pound", 6, 6},
    {"ton", 6, 7}, {"tonUS", 6, 8},  // the US ton is a unit of its own
    {"g/cm^3", 7, 1}, {"gram/cm^3", 7, 1}, {"gram/centimeter^3", 7, 1},
    {"g/m^3", 7, 2}, {"gram/meter^3", 7, 2},
    {"kg/m^3", 7, 3}, {"kilogram/meter^3", 7, 3},
    {"oz/gal", 7, 4}, {"oz/in^3", 7, 5}, {"lb/in^3", 7, 6}, {"lb/ft^3", 7, 7}, {"lb/yd^3", 7, 8},
    {"ton/yd^3", 7, 9},
    {"pa", 8, 1}, {"pascal", 8, 1}, {"pascals", 8, 1},
    {"hpa", 8, 2}, {"heptopascal", 8, 2}, {"heptopascals", 8, 2},
    {"kpa", 8, 3}, {"kilopascal", 8, 3}, {"kilopascals", 8, 3},
    {"kg/cm^2", 8, 4}, {"kg/m^2", 8, 5}, {"mb", 8, 6}, {"milibar", 8, 6}, {"mbar", 8, 6}, {"b", 8, 7}, {"bar", 8, 7},
    {"mmhg", 8, 8}, {"inhg", 8, 9},
    {"psf", 8, 10}, {"lb/ft^2", 8, 10}, {"lb/foot^2", 8, 10},
    {"psi", 8, 11}, {"lb/in^2", 8, 11}, {"lb/inch^2", 8, 11},
    {"atm", 8, 12},
    {"ppt", 9, 1}, {"g/kg", 9, 1}, {"ppm", 9, 2}, {"mg/kg", 9, 2}, {"kg/kg", 9, 3}, {"g/g", 9, 3}, {"%", 9, 4},
    {"m^3/s", 10, 1}, {"cu m/s", 10, 1}, {"m^3/sec", 10, 1}, {"meter^3/second", 10, 1}, {"meter^3/seconds", 10, 1},
    {"cmm", 10, 2}, {"m^3/min", 10, 2}, {"cu m/min", 10, 2}, {"m^3/minute", 10, 2}, {"meter^3/minute", 10, 2},
    {"meter^3/minutes", 10, 2},
    {"cmh", 10, 3}, {"m^3/hr", 10, 3}, {"cu m/hr", 10, 3}, {"m^3/hour", 10, 3}, {"meter^3/hour", 10, 3},
    {"meter^3/hours", 10, 3},
    {"cfs", 10, 4}, {"ft^3/s", 10, 4}, {"cu ft/s", 10, 4}, {"ft^3/sec", 10, 4}, {"feet^3/second", 10, 4},
    {"feet^3/seconds", 10, 4},
    {"cfm", 10, 5}, {"ft^3/min", 10, 5}, {"cu ft/min", 10, 5}, {"ft^3/minute", 10, 5}, {"feet^3/minute", 10, 5},
    {"feet^3/minutes", 10, 5},
    {"cfh", 10, 6}, {"ft^3/hr", 10, 6}, {"cu ft/hr", 10, 6}, {"ft^3/hour", 10, 6}, {"feet^3/hour", 10, 6},
    {"feet^3/hours", 10, 6},
};

// Changes only the bytes a to z, independent of locale, so the degree byte in front of a
// temperature letter passes through untouched.
std::string upper(std::string s) {
  for (auto& c : s)
    if (c >= 'a' && c <= 'z') c = static_cast<char>(c - 'a' + 'A');
  return s;
}

// UNITCONV overwrites its third argument, so the by-value parameter serves as the working copy and
// callers can pass literals.
float converted(const char* from, const char* to, float value) {
  UNITCONV(from, to, value);
  return value;
}

}  // namespace

TEST(UnitConv, EveryNameOfTheTableNamesItsUnitInAnyLetterCase) {
  // The two counts tie this list to the library's table: a name added on one side only fails here,
  // before the loop could overlook it.
  ASSERT_EQ(kAllNames.size(), 221u);
  EXPECT_EQ(UNITCONV_LIB::unit_name_count(), 221);
  for (const auto& c : kAllNames) {
    // Each name is tried as listed, in capitals and with five trailing blanks, so the lookup has
    // to ignore both letter case and padding.
    for (const std::string& word : {std::string(c.name), upper(c.name), std::string(c.name) + "     "}) {
      // No valid result is -9, so an output the routine forgets to set shows up as a failure.
      int index = -9, kind = -9, status = -9;
      UNIT_CLASSIFY(word, index, kind, status);
      EXPECT_EQ(status, 0) << word;
      EXPECT_EQ(kind, c.kind) << word;
      EXPECT_EQ(index, c.index) << word;
    }
  }
}

TEST(UnitConv, NoUnitAndUnknownWords) {
  struct Case {
    const char* word;
    int status;
  };
  // Kind and index are 0 in all these cases, so only the status tells "no unit" (0) from "unknown
  // word" (-1). The marks "!" and "#" count as no unit only when they stand alone: "!ft" is
  // unknown, not feet. The single byte B0 is not accepted as a degree sign either, although the
  // two-byte form C2 B0 is.
  for (const Case& c : {Case{"", 0}, Case{"          ", 0}, Case{"!", 0}, Case{"#", 0}, Case{"furlong", -1},
                        Case{"!ft", -1}, Case{"\xB0" "c", -1}}) {
    int index = -9, kind = -9, status = -9;
    UNIT_CLASSIFY(c.word, index, kind, status);
    EXPECT_EQ(status, c.status) << c.word;
    EXPECT_EQ(kind, 0) << c.word;
    EXPECT_EQ(index, 0) << c.word;
  }
}

TEST(UnitConv, DegreeSignInCodePageAndUtf8Forms) {
  struct Case {
    const char* word;
    int kind;
    int index;
  };
  // BA is the one-byte form, while C2 BA and C2 B0 are the UTF-8 encodings of U+00BA and U+00B0.
  // The literals are split before the unit letter because C is also a hex digit and would
  // otherwise be read as part of the escape.
  for (const Case& c : {Case{"\xBA", 1, 2}, Case{"\xC2\xBA", 1, 2}, Case{"\xC2\xB0", 1, 2},
                        Case{"\xBA" "C", 5, 1}, Case{"\xC2\xBA" "C", 5, 1}, Case{"\xC2\xB0" "C", 5, 1},
                        Case{"\xC2\xB0" "f", 5, 2}, Case{"\xC2\xB0" "K", 5, 3}, Case{"\xC2\xBA" "R", 5, 4}}) {
    int index = 0, kind = 0, status = 0;
    UNIT_CLASSIFY(c.word, index, kind, status);
    EXPECT_EQ(status, 0) << c.word;
    EXPECT_EQ(kind, c.kind) << c.word;
    EXPECT_EQ(index, c.index) << c.word;
  }
  // The two words may spell the sign differently: (212 - 32) / 1.8 = 100.
  EXPECT_NEAR(converted("\xC2\xB0" "F", "\xBA" "c", 212.0f), 100.0f, 1e-4f);
}

TEST(UnitConv, ConvertedValues) {
  struct Case {
    const char* from;
    const char* to;
    float value;
    float expected;
  };
  // Several rows pin down easily confused units: "ton" is the long ton of 2240 lb (1016.047 kg),
  // while "tonus" in any letter case is 2000 lb. A year counts as 365 days. The last two rows pair
  // words that both mean no unit, and the value must come back unchanged.
  const Case cases[] = {
      {"ft", "m", 10.0f, 3.048f},          {"FT", "m", 10.0f, 3.048f},
      {"Feet", "m", 10.0f, 3.048f},        {"FOOT", "m", 10.0f, 3.048f},
      {"F", "C", 68.0f, 20.0f},            {"K", "C", 293.15f, 20.0f},
      {"C", "F", 0.0f, 32.0f},             {"C", "F", 100.0f, 212.0f},
      {"F", "K", 32.0f, 273.15f},          {"R", "F", 459.67f, 0.0f},
      {"knots", "m/s", 1.0f, 0.5144444f},  {"m/hr", "ft/min", 1.0f, 0.0546807f},
      {"ppm", "ppt", 35.0f, 0.035f},       {"%", "ppt", 3.5f, 35.0f},
      {"cm", "mm", 1.0f, 10.0f},           {"in", "ft", 1.0f, 0.0833333f},
      {"psf", "Pa", 1.0f, 47.8803f},       {"psi", "Pa", 1.0f, 6894.76f},
      {"lb/yd^3", "kg/m^3", 1.0f, 0.593276f},
      {"rad", "deg", 1.0f, 57.29578f},     {"deg", "rad", 180.0f, 3.1415927f},
      {"days", "hrs", 2.0f, 48.0f},        {"yr", "d", 1.0f, 365.0f},
      {"mb", "Pa", 1013.0f, 101300.0f},    {"kph", "m/s", 36.0f, 10.0f},
      {"ton", "kg", 1.0f, 1016.047f},      {"ton", "lb", 1.0f, 2240.0f},
      {"TONUS", "kg", 1.0f, 907.18474f},   {"tonus", "lb", 1.0f, 2000.0f},
      {"ton/yd^3", "kg/m^3", 1.0f, 1328.94f},
      {"cfs", "m^3/s", 1.0f, 0.028316847f}, {"cfm", "cfs", 60.0f, 1.0f},
      {"cfh", "cu m/hr", 1.0f, 0.028316847f}, {"cmm", "cmh", 1.0f, 60.0f},
      {"cu m/s", "cfs", 1.0f, 35.314667f},
      {"", "!", 7.5f, 7.5f},               {"#", "   ", -2.0f, -2.0f},
  };
  // The tolerance scales with the largest of 1, the expected result and the input. The input
  // matters when an offset cancels most of it: 293.15 K to 20 C loses digits at the size of 293,
  // so about 5.9e-4 is allowed instead of 4e-5.
  for (const Case& c : cases)
    EXPECT_NEAR(converted(c.from, c.to, c.value), c.expected,
                2e-6f * std::max({1.0f, std::abs(c.expected), std::abs(c.value)}))
        << c.from << " -> " << c.to;
}

TEST(UnitConv, FactorAndOffsetOfTemperaturePairs) {
  struct Case {
    const char* from;
    const char* to;
    float factor;
    float offset;
  };
  // The converted value is value * factor + offset, with the offset in the target unit. For F to C
  // it is -32 / 1.8 = -17.77778, and for F to K it is 273.15 - 17.77778 = 255.3722.
  for (const Case& c : {Case{"F", "C", 0.5555556f, -17.77778f}, Case{"C", "F", 1.8f, 32.0f},
                        Case{"F", "K", 0.5555556f, 255.3722f}, Case{"R", "F", 1.0f, -459.67f},
                        Case{"m", "ft", 3.2808399f, 0.0f}}) {
    // Starting the offset at 99 proves that a pair without one, such as m to ft, has it set to 0
    // and not merely left alone.
    float factor = 0.0f, offset = 99.0f;
    UNIT_CONVERSION(c.from, c.to, factor, offset);
    EXPECT_NEAR(factor, c.factor, 1e-6f) << c.from << " -> " << c.to;
    EXPECT_NEAR(offset, c.offset, 1e-3f) << c.from << " -> " << c.to;
  }
}

TEST(UnitConv, VectorFormMatchesScalarFormSerialAndParallel) {
  // The scalar form supplies the reference, and the vectors are compared for exact equality.
  // However the array form divides its work, each element must therefore round exactly as a single
  // call does. The lengths cover both sides of 5000 elements and one much larger array.
  for (int n : {5000, 5001, 20000}) {
    std::vector<float> values(n);
    // Steps of 0.25 from -100 are exact in a float over this whole range, so the inputs themselves
    // carry no rounding.
    for (int i = 0; i < n; ++i) values[i] = 0.25f * static_cast<float>(i) - 100.0f;
    std::vector<float> expected = values;
    for (auto& v : expected) UNITCONV("F", "C", v);
    UNITCONV_VEC("F", "C", n, values.data());
    EXPECT_EQ(values, expected) << n;
  }
  float untouched = 5.0f;
  // A zero or negative count must do nothing, which is why the address of a single float is enough
  // here.
  UNITCONV_VEC("ft", "m", 0, &untouched);
  UNITCONV_VEC("ft", "m", -3, &untouched);
  EXPECT_EQ(untouched, 5.0f);
}

TEST(UnitConv, UnknownFromUnitIsFatalAndReportedFirst) {
  DiagFileScope diag;
  ConsoleCapture console;
  // Both words are unknown, yet only the "from" unit is named, which fixes the order of the
  // checks. The padding after "furlong" must also be gone from the message.
  EXPECT_EQ(run_expecting_stop([] {
              float v = 1.0f;
              UNITCONV("furlong   ", "parsec", v);
            }),
            1);
  const std::string lines = "\nERROR: Unit conversion error\n    Unknown \"from\" unit type: furlong\n";
  // The console gets the same lines plus the key prompt; the diagnostic file must not contain the
  // prompt.
  EXPECT_EQ(console.text(), lines + "   Press any key to continue.\n");
  EXPECT_EQ(diag.text(), lines);
}

TEST(UnitConv, UnknownToUnitIsFatal) {
  DiagFileScope diag;
  ConsoleCapture console;
  // The source unit is valid here, so the check gets as far as the target. This also covers
  // UNIT_CONVERSION called without the offset argument, which has to stop in the same way.
  EXPECT_EQ(run_expecting_stop([] {
              float factor = 0.0f;
              UNIT_CONVERSION("m", "parsec    ", factor);
            }),
            1);
  const std::string lines = "\nERROR: Unit conversion error\n    Unknown \"to\" unit type: parsec\n";
  EXPECT_EQ(console.text(), lines + "   Press any key to continue.\n");
  EXPECT_EQ(diag.text(), lines);
}

TEST(UnitConv, UnitsOfDifferentKindsAreFatal) {
  DiagFileScope diag;
  ConsoleCapture console;
  // Both words are known, but cfs is kind 10 (flow rate) and m is kind 3 (length). The message
  // lists the target before the source, the reverse of the argument order, and drops the padding.
  EXPECT_EQ(run_expecting_stop([] {
              float v = 1.0f;
              UNITCONV("cfs       ", "m", v);
            }),
            1);
  const std::string lines =
      "\nERROR: Unit conversion error\n"
      "   \"To\" and \"from\" units do not match\n"
      "    \"To\" Units: m\n"
      "    \"From\" Units: cfs\n";
  EXPECT_EQ(console.text(), lines + "   Press any key to continue.\n");
  EXPECT_EQ(diag.text(), lines);
}

TEST(UnitConv, NoUnitAgainstAUnitIsAMismatch) {
  DiagFileScope diag;
  ConsoleCapture console;
  // "!" classifies without error as kind 0, so the stop comes from comparing kinds and not from an
  // unknown name. Only when both sides are kind 0 does a value pass through, as "" to "!" does
  // among the converted values.
  EXPECT_EQ(run_expecting_stop([] {
              float v = 1.0f;
              UNITCONV("!", "m", v);
            }),
            1);
  EXPECT_NE(console.text().find("do not match"), std::string::npos);
}

TEST(Unitconv, DensityFactorsFromTheDefinitions) {
  // From the exact definitions: 1 lb = 0.45359237 kg, 1 oz = lb/16,
  // 1 in = 0.0254 m, 1 US gal = 231 in^3, 1 long ton = 2240 lb.
  const double lb = 0.45359237, oz = lb / 16.0, in3 = 0.0254 * 0.0254 * 0.0254;
  // A foot is 12 inches and a yard 3 feet, hence 12^3 = 1728 and 3^3 = 27. For lb/ft^3 this gives
  // 0.45359237 / 0.0283168 = 16.0185 kg/m^3.
  const double ft3 = 1728.0 * in3, yd3 = 27.0 * ft3, gal = 231.0 * in3;
  struct Case {
    const char* unit;
    double factor;
  } cases[] = {{"oz/gal", oz / gal},  {"oz/in^3", oz / in3}, {"lb/in^3", lb / in3},
               {"lb/ft^3", lb / ft3}, {"lb/yd^3", lb / yd3}, {"ton/yd^3", 2240.0 * lb / yd3}};
  for (const auto& c : cases) {
    // Density units have no offset, so converting 1 returns the factor itself.
    float value = 1.0f;
    UNITCONV(c.unit, "kg/m^3", value);
    EXPECT_NEAR(value, c.factor, 0.6e-5 * c.factor) << c.unit;  // six significant digits
  }
}

TEST(Unitconv, DensityUnitsAgreeWithEachOther) {
  // Conversions between two density units carry the exact ratio of their
  // definitions (16 oz to the pound, 1728 cubic inches to the cubic foot,
  // 231 to the US gallon, 27 cubic feet to the cubic yard, 2240 lb to the
  // long ton) to the precision of one float rounding of each unit.
  struct Case {
    const char *from, *to;
    // Ratios that cross both mass and volume combine the steps: oz/in^3 to lb/ft^3 is 1728 / 16 =
    // 108, and oz/gal to lb/ft^3 is 1728 / (16 * 231) = 1728 / 3696, about 0.4675.
    double ratio;
  } cases[] = {{"oz/in^3", "lb/in^3", 1.0 / 16.0},    {"lb/in^3", "lb/ft^3", 1728.0},
               {"oz/in^3", "lb/ft^3", 108.0},         {"oz/gal", "oz/in^3", 1.0 / 231.0},
               {"lb/ft^3", "lb/yd^3", 27.0},          {"ton/yd^3", "lb/yd^3", 2240.0},
               {"oz/gal", "lb/ft^3", 1728.0 / 3696.0}, {"g/cm^3", "kg/m^3", 1000.0}};
  for (const auto& c : cases) {
    float factor = 0.0f;
    UNIT_CONVERSION(c.from, c.to, factor);
    // This is thirty times tighter than the bound against kg/m^3 above. A float near 1 has a
    // spacing of about 1.2e-7, so only a few roundings fit; density factors kept to just six
    // digits could meet the other bound and still fail this one.
    EXPECT_NEAR(factor, c.ratio, 2.0e-7 * c.ratio) << c.from << " to " << c.to;
  }
}
