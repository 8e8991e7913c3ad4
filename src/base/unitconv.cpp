// unitconv.cpp - UNITCONV_LIB: the unit-name table, the sizes and zeros of
// the units, and the conversions built on them.
#include "base/unitconv.h"

#include <algorithm>
#include <array>
#include <cstddef>
#include <string>
#include <utility>

#include "base/messages.h"
#include "base/text_format.h"

namespace {

// ---- Sizes and zeros --------------------------------------------------------------
// One entry per unit, in the kind's base unit. Index 0 of each kind is unused
// so that the table reads with the units' own 1-based indices.
struct UnitDef {
  float size;
  float zero;
};

constexpr int kMaxUnits = 12;  // most units of one kind (velocity, pressure)
constexpr int kKinds = 10;     // kinds 1..10; kind 0 has no units

using KindTable = std::array<UnitDef, kMaxUnits + 1>;

// A cubic foot in cubic metres (0.3048^3).
constexpr float kCubicFoot = 0.028316847f;
// The pound in kilograms and the cubic inch in cubic metres (both exact).
constexpr double kPound = 0.45359237;
constexpr double kCubicInch = 0.0254 * 0.0254 * 0.0254;
// A density of `mass` kilograms per `cubic_inches` cubic inches, in kg/m^3.
constexpr float density(double mass, double cubic_inches) {
  return static_cast<float>(mass / (cubic_inches * kCubicInch));
}
// Degrees Fahrenheit and Rankine are 5/9 of a degree Celsius.
constexpr float kFiveNinths = 0.5555556f;

const std::array<KindTable, kKinds + 1>& unit_defs() {
  static const std::array<KindTable, kKinds + 1> defs = [] {
    std::array<KindTable, kKinds + 1> d{};
    // 1 angle (degree)
    d[1][1] = {57.29578f, 0.0f};  // radian
    d[1][2] = {1.0f, 0.0f};       // degree
    // 2 time (second)
    d[2][1] = {1.0f, 0.0f};
    d[2][2] = {60.0f, 0.0f};
    d[2][3] = {3600.0f, 0.0f};
    d[2][4] = {86400.0f, 0.0f};
    d[2][5] = {604800.0f, 0.0f};
    d[2][6] = {31536000.0f, 0.0f};  // year of 365 days
    // 3 length (metre)
    d[3][1] = {1.0e-6f, 0.0f};
    d[3][2] = {0.001f, 0.0f};
    d[3][3] = {0.01f, 0.0f};
    d[3][4] = {1.0f, 0.0f};
    d[3][5] = {1000.0f, 0.0f};
    d[3][6] = {0.0254f, 0.0f};
    d[3][7] = {0.3048f, 0.0f};
    d[3][8] = {0.9144f, 0.0f};
    // 4 velocity (metre per second)
    d[4][1] = {0.001f, 0.0f};
    d[4][2] = {0.01f, 0.0f};
    d[4][3] = {1.0f, 0.0f};
    d[4][4] = {1.0f / 3.6f, 0.0f};
    d[4][5] = {0.3048f, 0.0f};
    d[4][6] = {0.5144444f, 0.0f};  // knot: 1852 m per hour
    d[4][7] = {0.44704f, 0.0f};    // mile per hour
    d[4][8] = {1.0f / 60.0f, 0.0f};
    d[4][9] = {1.0f / 3600.0f, 0.0f};
    d[4][10] = {0.00508f, 0.0f};
    d[4][11] = {0.3048f / 3600.0f, 0.0f};
    d[4][12] = {0.001f / 3600.0f, 0.0f};  // millimetre per hour (rain)
    // 5 temperature (degree Celsius); the zero is the Celsius value of the
    // unit's own zero point.
    d[5][1] = {1.0f, 0.0f};                  // Celsius
    d[5][2] = {kFiveNinths, -17.77778f};     // Fahrenheit
    d[5][3] = {1.0f, -273.15f};              // Kelvin
    d[5][4] = {kFiveNinths, -273.15f};       // Rankine
    // 6 mass (kilogram)
    d[6][1] = {1.0e-6f, 0.0f};
    d[6][2] = {1.0e-5f, 0.0f};
    d[6][3] = {0.001f, 0.0f};
    d[6][4] = {1.0f, 0.0f};
    d[6][5] = {0.02834952f, 0.0f};  // ounce
    d[6][6] = {0.4535924f, 0.0f};   // pound
    d[6][7] = {1016.047f, 0.0f};    // long ton, 2240 lb
    d[6][8] = {907.18474f, 0.0f};   // US ton, 2000 lb
    // 7 density (kilogram per cubic metre)
    d[7][1] = {1000.0f, 0.0f};
    d[7][2] = {0.001f, 0.0f};
    d[7][3] = {1.0f, 0.0f};
    // The customary units from the exact pound and inch, each rounded once
    // to a float, so that any two of them convert by their exact ratio.
    d[7][4] = {density(kPound / 16.0, 231.0), 0.0f};         // ounce per US gallon
    d[7][5] = {density(kPound / 16.0, 1.0), 0.0f};           // ounce per cubic inch
    d[7][6] = {density(kPound, 1.0), 0.0f};                  // pound per cubic inch
    d[7][7] = {density(kPound, 1728.0), 0.0f};               // pound per cubic foot
    d[7][8] = {density(kPound, 27.0 * 1728.0), 0.0f};        // pound per cubic yard
    d[7][9] = {density(2240.0 * kPound, 27.0 * 1728.0), 0.0f};  // long ton per cubic yard
    // 8 pressure (pascal)
    d[8][1] = {1.0f, 0.0f};
    d[8][2] = {100.0f, 0.0f};
    d[8][3] = {1000.0f, 0.0f};
    d[8][4] = {98066.5f, 0.0f};
    d[8][5] = {9.80665f, 0.0f};
    d[8][6] = {100.0f, 0.0f};     // millibar
    d[8][7] = {100000.0f, 0.0f};  // bar
    d[8][8] = {133.322f, 0.0f};
    d[8][9] = {3386.39f, 0.0f};
    d[8][10] = {47.8803f, 0.0f};
    d[8][11] = {6894.76f, 0.0f};
    d[8][12] = {101325.0f, 0.0f};  // standard atmosphere
    // 9 ratio (part per thousand)
    d[9][1] = {1.0f, 0.0f};
    d[9][2] = {0.001f, 0.0f};
    d[9][3] = {1000.0f, 0.0f};
    d[9][4] = {10.0f, 0.0f};
    // 10 flow rate (cubic metre per second)
    d[10][1] = {1.0f, 0.0f};
    d[10][2] = {1.0f / 60.0f, 0.0f};
    d[10][3] = {1.0f / 3600.0f, 0.0f};
    d[10][4] = {kCubicFoot, 0.0f};
    d[10][5] = {kCubicFoot / 60.0f, 0.0f};
    d[10][6] = {kCubicFoot / 3600.0f, 0.0f};
    return d;
  }();
  return defs;
}

// ---- Unit-name table ---------------------------------------------------------------
// In the order in which names are tried. "\xBA" is the degree sign of the
// Windows Latin-1 code page.
struct UnitName {
  std::string_view name;
  int kind;
  int index;
};

constexpr UnitName kNames[] = {
    // angle
    {"rad", 1, 1}, {"radian", 1, 1}, {"radians", 1, 1},
    {"deg", 1, 2}, {"\xBA", 1, 2}, {"degree", 1, 2}, {"degrees", 1, 2},
    // time
    {"s", 2, 1}, {"sec", 2, 1}, {"second", 2, 1}, {"seconds", 2, 1},
    {"min", 2, 2}, {"minute", 2, 2}, {"minutes", 2, 2},
    {"h", 2, 3}, {"hr", 2, 3}, {"hrs", 2, 3}, {"hour", 2, 3}, {"hours", 2, 3},
    {"d", 2, 4}, {"dy", 2, 4}, {"day", 2, 4}, {"days", 2, 4},
    {"w", 2, 5}, {"wk", 2, 5}, {"week", 2, 5}, {"weeks", 2, 5},
    {"y", 2, 6}, {"yr", 2, 6}, {"yrs", 2, 6}, {"year", 2, 6}, {"years", 2, 6},
    // length
    {"um", 3, 1}, {"micron", 3, 1}, {"microns", 3, 1},
    {"mm", 3, 2}, {"millimeter", 3, 2}, {"millimeters", 3, 2},
    {"cm", 3, 3}, {"centimeter", 3, 3}, {"centimeters", 3, 3},
    {"m", 3, 4}, {"meter", 3, 4}, {"meters", 3, 4},
    {"km", 3, 5}, {"kilometer", 3, 5}, {"kilometers", 3, 5},
    {"in", 3, 6}, {"inch", 3, 6}, {"inches", 3, 6},
    {"ft", 3, 7}, {"feet", 3, 7}, {"foot", 3, 7},
    {"yd", 3, 8}, {"yds", 3, 8}, {"yard", 3, 8}, {"yards", 3, 8},
    // velocity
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
    {"mm/hr", 4, 12}, {"mm/h", 4, 12},
    // temperature
    {"\xBA" "c", 5, 1}, {"c", 5, 1}, {"celcius", 5, 1}, {"cel", 5, 1}, {"centigrade", 5, 1}, {"cen", 5, 1},
    {"\xBA" "f", 5, 2}, {"f", 5, 2}, {"fahrenheit", 5, 2}, {"fah", 5, 2},
    {"\xBA" "k", 5, 3}, {"k", 5, 3}, {"kelvin", 5, 3}, {"kel", 5, 3},
    {"\xBA" "r", 5, 4}, {"r", 5, 4}, {"rankine", 5, 4}, {"ran", 5, 4},
    // mass
    {"mg", 6, 1}, {"milligram", 6, 1},
    {"cg", 6, 2}, {"centigram", 6, 2},
    {"g", 6, 3}, {"gram", 6, 3},
    {"kg", 6, 4}, {"kilogram", 6, 4},
    {"oz", 6, 5}, {"once", 6, 5},
    {"lb", 6, 6}, {"pound", 6, 6},
    {"ton", 6, 7}, {"tonUS", 6, 8},
    // density
    {"g/cm^3", 7, 1}, {"gram/cm^3", 7, 1}, {"gram/centimeter^3", 7, 1},
    {"g/m^3", 7, 2}, {"gram/meter^3", 7, 2},
    {"kg/m^3", 7, 3}, {"kilogram/meter^3", 7, 3},
    {"oz/gal", 7, 4},
    {"oz/in^3", 7, 5},
    {"lb/in^3", 7, 6},
    {"lb/ft^3", 7, 7},
    {"lb/yd^3", 7, 8},
    {"ton/yd^3", 7, 9},
    // pressure
    {"pa", 8, 1}, {"pascal", 8, 1}, {"pascals", 8, 1},
    {"hpa", 8, 2}, {"heptopascal", 8, 2}, {"heptopascals", 8, 2},
    {"kpa", 8, 3}, {"kilopascal", 8, 3}, {"kilopascals", 8, 3},
    {"kg/cm^2", 8, 4},
    {"kg/m^2", 8, 5},
    {"mb", 8, 6}, {"milibar", 8, 6}, {"mbar", 8, 6},
    {"b", 8, 7}, {"bar", 8, 7},
    {"mmhg", 8, 8},
    {"inhg", 8, 9},
    {"psf", 8, 10}, {"lb/ft^2", 8, 10}, {"lb/foot^2", 8, 10},
    {"psi", 8, 11}, {"lb/in^2", 8, 11}, {"lb/inch^2", 8, 11},
    {"atm", 8, 12},
    // ratio
    {"ppt", 9, 1}, {"g/kg", 9, 1},
    {"ppm", 9, 2}, {"mg/kg", 9, 2},
    {"kg/kg", 9, 3}, {"g/g", 9, 3},
    {"%", 9, 4},
    // flow rate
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

// Letters A to Z into a to z; nothing else changes.
std::string lower_az(std::string_view text) {
  std::string out(text);
  for (auto& c : out)
    if (c >= 'A' && c <= 'Z') c = static_cast<char>(c - 'A' + 'a');
  return out;
}

// The comparison form of a word: trailing blanks removed, A-Z lowered, and
// the UTF-8 signs "º" (C2 BA) and "°" (C2 B0) read as the code-page byte 0xBA.
std::string comparison_form(std::string_view word) {
  std::string w = lower_az(qel::trim_right(word));
  std::string out;
  out.reserve(w.size());
  for (std::size_t i = 0; i < w.size(); ++i) {
    const auto c = static_cast<unsigned char>(w[i]);
    if (c == 0xC2 && i + 1 < w.size()) {
      const auto next = static_cast<unsigned char>(w[i + 1]);
      if (next == 0xBA || next == 0xB0) {
        out.push_back('\xBA');
        ++i;
        continue;
      }
    }
    out.push_back(w[i]);
  }
  return out;
}

// A free-form line (one blank, then the texts), built in a text of 100
// characters as the messages of this module are.
std::string free_form_line(std::string_view label, std::string_view word) {
  std::string line = qel::text::free_line({label, qel::trim_right(word)});
  if (line.size() > 100) line.resize(100);
  return line;
}

struct Classified {
  int index;
  int kind;
};

[[noreturn]] void unit_error(std::string_view place, const std::string& line) {
  if (place.empty()) DIAG_ERROR("Unit conversion error", line);
  DIAG_ERROR("Unit conversion error", line, free_form_line("   ", place));
}

[[noreturn]] void unit_error(std::string_view place, const std::string& line1, const std::string& line2,
                             const std::string& line3) {
  if (place.empty()) DIAG_ERROR("Unit conversion error", line1, line2, line3);
  DIAG_ERROR("Unit conversion error", line1, line2, line3, free_form_line("   ", place));
}

Classified classify_or_stop(std::string_view word, std::string_view label, std::string_view place) {
  int index = 0, kind = 0, status = 0;
  UNIT_CLASSIFY(word, index, kind, status);
  if (status == -1) unit_error(place, free_form_line(label, word));
  return {index, kind};
}

// The two units, known and of one kind.
std::pair<Classified, Classified> checked_pair(std::string_view from, std::string_view to, std::string_view place) {
  const Classified a = classify_or_stop(from, "   Unknown \"from\" unit type: ", place);
  const Classified b = classify_or_stop(to, "   Unknown \"to\" unit type: ", place);
  if (a.kind != b.kind) {
    unit_error(place, "   \"To\" and \"from\" units do not match ", free_form_line("   \"To\" Units: ", to),
               free_form_line("   \"From\" Units: ", from));
  }
  return {a, b};
}

}  // namespace

void UNIT_CLASSIFY(std::string_view word, int& index, int& kind, int& status) {
  status = 0;
  index = 0;
  kind = 0;
  const std::string w = comparison_form(word);
  if (w.empty() || w == "!" || w == "#") return;  // no unit
  for (const auto& entry : kNames) {
    if (lower_az(entry.name) == w) {
      kind = entry.kind;
      index = entry.index;
      return;
    }
  }
  status = -1;
}

void UNIT_CHECK(std::string_view from, std::string_view to, std::string_view place) { checked_pair(from, to, place); }

void UNIT_CONVERSION(std::string_view from, std::string_view to, float& factor, float& offset) {
  const auto [a, b] = checked_pair(from, to, {});
  if (a.kind == 0) {  // no unit on either side: the value stays as it is
    factor = 1.0f;
    offset = 0.0f;
    return;
  }
  const UnitDef& ua = unit_defs()[a.kind][a.index];
  const UnitDef& ub = unit_defs()[b.kind][b.index];
  factor = ua.size / ub.size;
  offset = (ua.zero - ub.zero) / ub.size;
}

void UNIT_CONVERSION(std::string_view from, std::string_view to, float& factor) {
  float offset = 0.0f;
  UNIT_CONVERSION(from, to, factor, offset);
}

void UNITCONV(std::string_view from, std::string_view to, float& value) {
  float factor = 1.0f, offset = 0.0f;
  UNIT_CONVERSION(from, to, factor, offset);
  value = value * factor + offset;
}

void UNITCONV_VEC(std::string_view from, std::string_view to, int n, float* values) {
  float factor = 1.0f, offset = 0.0f;
  UNIT_CONVERSION(from, to, factor, offset);
  if (n <= 0) return;
#pragma omp parallel for schedule(static) if (n > 5000)
  for (int i = 0; i < n; ++i) values[i] = values[i] * factor + offset;
}

namespace UNITCONV_LIB {

int unit_name_count() { return static_cast<int>(std::size(kNames)); }

}  // namespace UNITCONV_LIB
