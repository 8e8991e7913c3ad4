// Tidal constituent table and the astronomical nodal-factor routine: the
// published reference rows, the generated rows against the routine that made
// them, invariants over every row, independent checks of the nodal factors,
// solar arguments and speeds, the neutral years, and the routine's console
// lines and unknown names.
#include <gtest/gtest.h>

#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <vector>

#include "boundary/tidal_table.h"
#include "support/run_helpers.h"
#include "tide_reference.h"

using qel::ConsoleCapture;
using qel::test::DiagFileScope;
using qel::test::run_expecting_stop;
using namespace qel::test::tide_reference;

namespace {

// Difference of two angles in degrees, folded into [0, 180].
double angle_diff(double a, double b) {
  double d = std::fmod(std::fabs(a - b), 360.0);
  return d > 180.0 ? 360.0 - d : d;
}

// The published rows: f and V (degrees) for 1850, 2000 and 2050, in table order.
struct ReferenceRow {
  const char* name;
  float v[6];  // f 1850, V 1850, f 2000, V 2000, f 2050, V 2050
};
const ReferenceRow reference_rows[ntide_const] = {
    {"M2", {1.031f, 300.070f, 1.022f, 134.705f, 1.020f, 178.968f}},
    {"S2", {1.000f, 0.000f, 1.000f, 0.000f, 1.000f, 0.000f}},
    {"N2", {1.031f, 270.326f, 1.022f, 6.267f, 1.020f, 124.568f}},
    {"K1", {0.907f, 4.660f, 0.944f, 2.060f, 0.950f, 18.982f}},
    {"M4", {1.064f, 240.139f, 1.044f, 269.410f, 1.040f, 357.936f}},
    {"O1", {0.849f, 298.422f, 0.908f, 136.610f, 0.918f, 155.952f}},
    {"M6", {1.097f, 180.209f, 1.066f, 44.115f, 1.061f, 176.903f}},
    {"MK3", {0.936f, 304.729f, 0.964f, 136.765f, 0.969f, 197.949f}},
    {"S4", {1.000f, 0.000f, 1.000f, 0.000f, 1.000f, 0.000f}},
    {"MN4", {1.064f, 210.396f, 1.044f, 140.972f, 1.040f, 303.536f}},
    {"NU2", {1.031f, 271.074f, 1.022f, 39.604f, 1.020f, 50.516f}},
    {"S6", {1.000f, 0.000f, 1.000f, 0.000f, 1.000f, 0.000f}},
    {"MU2", {1.031f, 241.331f, 1.022f, 271.166f, 1.020f, 356.116f}},
    {"2N2", {1.031f, 240.582f, 1.022f, 237.828f, 1.020f, 70.168f}},
    {"OO1", {0.573f, 244.873f, 0.716f, 39.582f, 0.741f, 70.081f}},
    {"LDA2", {1.031f, 149.065f, 1.022f, 49.806f, 1.020f, 127.419f}},
    {"S1", {1.000f, 180.000f, 1.000f, 180.000f, 1.000f, 180.000f}},
    {"M1", {1.000f, 333.854f, 1.000f, 214.117f, 1.000f, 343.267f}},
    {"J1", {0.868f, 31.391f, 0.924f, 126.534f, 0.933f, 77.416f}},
    {"MM", {1.109f, 29.744f, 1.074f, 128.438f, 1.068f, 54.400f}},
    {"SSA", {1.000f, 200.596f, 1.000f, 199.945f, 1.000f, 201.699f}},
    {"SA", {1.000f, 280.298f, 1.000f, 279.973f, 1.000f, 280.850f}},
    {"MSF", {1.031f, 58.739f, 1.022f, 223.539f, 1.020f, 182.851f}},
    {"MF", {0.698f, 243.226f, 0.807f, 41.486f, 0.825f, 47.065f}},
    {"RHO1", {0.849f, 269.427f, 0.908f, 41.509f, 0.918f, 27.500f}},
    {"Q1", {0.849f, 268.678f, 0.908f, 8.171f, 0.918f, 101.552f}},
    {"T2", {1.000f, 0.063f, 1.000f, 2.967f, 1.000f, 2.950f}},
    {"R2", {1.000f, 179.937f, 1.000f, 177.033f, 1.000f, 177.050f}},
    {"2Q1", {0.849f, 238.934f, 0.908f, 239.733f, 0.918f, 47.152f}},
    {"P1", {1.000f, 349.702f, 1.000f, 350.027f, 1.000f, 349.150f}},
    {"2SM2", {1.031f, 59.930f, 1.022f, 225.295f, 1.020f, 181.032f}},
    {"M3", {1.048f, 270.104f, 1.033f, 22.058f, 1.030f, 268.452f}},
    {"L2", {1.000f, 150.370f, 1.000f, 77.357f, 1.000f, 64.924f}},
    {"2MK3", {0.965f, 235.480f, 0.985f, 267.350f, 0.988f, 338.954f}},
    {"K2", {0.788f, 190.159f, 0.855f, 184.777f, 0.867f, 217.369f}},
    {"M8", {1.132f, 120.279f, 1.090f, 178.820f, 1.082f, 355.871f}},
    {"MS4", {1.031f, 300.070f, 1.022f, 134.705f, 1.020f, 178.968f}},
};
constexpr int reference_years[3] = {1850, 2000, 2050};

struct Table {
  std::array<std::string, ntide_const> names;
  std::array<float, ntide_const> speed, f, v;
  std::array<int, ntide_const> species;
};

Table table_of(int year) {
  Table t;
  TIDAL_CONSTITUENT_TABLE(year, t.names, t.speed, t.species, t.f, t.v);
  return t;
}

// All 37 constituents from TIDE_FACTORS for 00:00 on 1 January, run length 0.
Table factors_of(int year) {
  Table t;
  TIDE_FACTORS(year, 1, 1, 0.0f, 0.0f, tide_factor_names(), t.speed, t.f, t.v);
  return t;
}

int index_of(const std::string& name) {
  const Table t = table_of(0);
  for (int k = 0; k < ntide_const; ++k)
    if (t.names[k] == name) return k;
  ADD_FAILURE() << name << " not in the table";
  return 0;
}

// A value as the generated file writes it: three decimals, 360.000 as 0.000.
float three_decimals(float value) {
  char buf[32];
  std::snprintf(buf, sizeof buf, "%.3f", static_cast<double>(value));
  float r = std::strtof(buf, nullptr);
  return r == 360.0f ? 0.0f : r;
}

}  // namespace

TEST(TidalTable, ReferenceRowsAreThePublishedOnesAndTheRoutineReproducesThem) {
  ConsoleCapture console;
  const double arg_tolerance[3] = {0.001, 0.001, 0.02};
  for (int j = 0; j < 3; ++j) {
    const int year = reference_years[j];
    const Table stored = table_of(year);
    const Table computed = factors_of(year);
    for (int k = 0; k < ntide_const; ++k) {
      const ReferenceRow& ref = reference_rows[k];
      SCOPED_TRACE(std::string(ref.name) + " " + std::to_string(year));
      EXPECT_EQ(stored.names[k], ref.name);
      EXPECT_EQ(stored.f[k], ref.v[2 * j]);
      EXPECT_EQ(stored.v[k], ref.v[2 * j + 1]);
      EXPECT_EQ(three_decimals(computed.f[k]), ref.v[2 * j]);
      EXPECT_LE(angle_diff(computed.v[k], ref.v[2 * j + 1]), arg_tolerance[j]);
    }
  }
}

// The file of yearly rows is the routine's output: a row edited by hand, or a
// formula changed without making the file again, shows here.
TEST(TidalTable, GeneratedRowsEqualTheRoutineToThreeDecimals) {
  ConsoleCapture console;
  int compared = 0;
  for (int r = 0; r < ntide_years; ++r) {
    const int year = tide_first_year + r;
    if (year == 1850 || year == 2000 || year == 2050) continue;
    ASSERT_EQ(tidal_nodal_factor_rows[r][0], static_cast<float>(year));
    ASSERT_EQ(tidal_equilibrium_arg_rows[r][0], static_cast<float>(year));
    const Table computed = factors_of(year);
    for (int k = 0; k < ntide_const; ++k) {
      EXPECT_EQ(tidal_nodal_factor_rows[r][k + 1], three_decimals(computed.f[k])) << year << " " << k + 1;
      EXPECT_EQ(tidal_equilibrium_arg_rows[r][k + 1], three_decimals(computed.v[k])) << year << " " << k + 1;
    }
    ++compared;
  }
  EXPECT_EQ(compared, 198);
}

TEST(TidalTable, InvariantsHoldInEveryRow) {
  const char* unit_factor[] = {"S2", "S4", "S6", "S1", "M1", "SSA", "SA", "T2", "R2", "P1", "L2"};
  const int m2 = index_of("M2"), k1 = index_of("K1"), n2 = index_of("N2"), oo1 = index_of("OO1");
  float fmin = 10.0f, fmax = 0.0f;
  int kmin = -1, kmax = -1;
  for (int year = 1850; year <= 2050; ++year) {
    const Table t = table_of(year);
    SCOPED_TRACE(year);
    for (const char* name : unit_factor) EXPECT_EQ(t.f[index_of(name)], 1.0f) << name;
    EXPECT_EQ(t.v[index_of("S2")], 0.0f);
    EXPECT_EQ(t.v[index_of("S4")], 0.0f);
    EXPECT_EQ(t.v[index_of("S6")], 0.0f);
    EXPECT_EQ(t.v[index_of("S1")], 180.0f);
    EXPECT_EQ(t.f[index_of("MS4")], t.f[m2]);
    for (int k = 0; k < ntide_const; ++k) {
      EXPECT_GE(t.v[k], 0.0f);
      EXPECT_LT(t.v[k], 360.0f);
      if (t.f[k] < fmin) fmin = t.f[k], kmin = k;
      if (t.f[k] > fmax) fmax = t.f[k], kmax = k;
    }
    // Compound constituents follow their parts.
    const double vm2 = t.v[m2], vk1 = t.v[k1];
    EXPECT_LE(angle_diff(t.v[index_of("M4")], 2 * vm2), 0.003);
    EXPECT_LE(angle_diff(t.v[index_of("M8")], 4 * vm2), 0.003);
    EXPECT_LE(angle_diff(t.v[index_of("MK3")], vm2 + vk1), 0.003);
    EXPECT_LE(angle_diff(t.v[index_of("2MK3")], 2 * vm2 - vk1), 0.003);
    EXPECT_LE(angle_diff(t.v[index_of("MN4")], vm2 + t.v[n2]), 0.003);
    EXPECT_NEAR(t.f[index_of("M4")], t.f[m2] * t.f[m2], 0.002);
    EXPECT_NEAR(t.f[index_of("2MK3")], t.f[m2] * t.f[m2] * t.f[k1], 0.002);
  }
  EXPECT_EQ(fmin, 0.485f);
  EXPECT_EQ(fmax, 1.780f);
  EXPECT_EQ(kmin, oo1);
  EXPECT_EQ(kmax, oo1);
}

// Every row against the independent reference at 00:00 on 1 January of its
// year: the nodal factors and the arguments of the main lunar constituents,
// and the solar arguments from the mean longitudes of the sun and its
// perigee (hour angle of the mean sun 180 degrees).
TEST(TidalTable, EveryRowAgreesWithTheAstronomicalReference) {
  const int m2 = index_of("M2"), n2 = index_of("N2"), k1 = index_of("K1"), o1 = index_of("O1");
  for (int year = 1850; year <= 2050; ++year) {
    SCOPED_TRACE(year);
    const Table t = table_of(year);
    const double jd = julian_date(year, 1, 1);
    const Reference r = reference_at(jd);
    EXPECT_NEAR(t.f[m2], r.f_m2, 0.0015);
    EXPECT_NEAR(t.f[k1], r.f_k1, 0.0015);
    EXPECT_NEAR(t.f[o1], r.f_o1, 0.0015);
    EXPECT_LE(angle_diff(t.v[m2], r.v_m2), 0.06);
    // N2 runs with 3 s where M2 runs with 2 s: the drift of the moon's mean
    // longitude (the reference takes no ephemeris-time correction) weighs
    // half as much again.
    EXPECT_LE(angle_diff(t.v[n2], r.v_n2), 0.065);
    EXPECT_LE(angle_diff(t.v[k1], r.v_k1), 0.06);
    EXPECT_LE(angle_diff(t.v[o1], r.v_o1), 0.06);
    const Astro a = astro_at(jd);
    EXPECT_LE(angle_diff(t.v[index_of("SA")], a.h), 0.002);
    EXPECT_LE(angle_diff(t.v[index_of("SSA")], 2 * a.h), 0.004);
    EXPECT_LE(angle_diff(t.v[index_of("P1")], 270 - a.h), 0.002);
    EXPECT_LE(angle_diff(t.v[index_of("T2")], a.p1 - a.h), 0.002);
    EXPECT_LE(angle_diff(t.v[index_of("R2")], 180 + a.h - a.p1), 0.002);
  }
}

// The routine at moments that straddle the end of February of a century year
// that is not a leap year, a start in the nineteenth century and one today.
TEST(TideFactors, ArgumentsAgreeWithTheAstronomicalReferenceAcrossTheCalendar) {
  ConsoleCapture console;
  const std::vector<std::string> names = {"M2", "N2", "K1", "O1"};
  const struct {
    int year, month, day;
    float hour;
  } moments[] = {{1900, 2, 28, 0.0f}, {1900, 3, 1, 0.0f}, {1881, 3, 15, 6.0f}, {2026, 3, 15, 6.0f}};
  for (const auto& m : moments) {
    SCOPED_TRACE(std::to_string(m.year) + "-" + std::to_string(m.month) + "-" + std::to_string(m.day));
    std::array<float, 4> speed{}, f{}, v{};
    TIDE_FACTORS(m.year, m.month, m.day, m.hour, 0.0f, names, speed, f, v);
    const Reference r = reference_at(julian_date(m.year, m.month, m.day) + m.hour / 24.0);
    EXPECT_LE(angle_diff(v[0], r.v_m2), 0.05);
    EXPECT_LE(angle_diff(v[1], r.v_n2), 0.05);
    EXPECT_LE(angle_diff(v[2], r.v_k1), 0.05);
    EXPECT_LE(angle_diff(v[3], r.v_o1), 0.05);
    EXPECT_NEAR(f[0], r.f_m2, 0.0015);
  }
}

// Each speed is the rate of its argument: a combination of the rates of the
// hour angle of the mean sun (15 degrees per hour) and of the mean longitudes
// of the moon, the sun, the lunar perigee and the solar perigee.
TEST(TidalTable, SpeedsAreTheRatesOfTheAstronomicalArguments) {
  const double rate[5] = {15.0, 0.54901654, 0.04106864, 0.004641834, 1.961e-6};  // T, s, h, p, p1
  const struct {
    const char* name;
    int n[5];
    int species;
  } cases[ntide_const] = {
      {"M2", {2, -2, 2, 0, 0}, 2},   {"S2", {2, 0, 0, 0, 0}, 2},    {"N2", {2, -3, 2, 1, 0}, 2},
      {"K1", {1, 0, 1, 0, 0}, 1},    {"M4", {4, -4, 4, 0, 0}, 4},   {"O1", {1, -2, 1, 0, 0}, 1},
      {"M6", {6, -6, 6, 0, 0}, 6},   {"MK3", {3, -2, 3, 0, 0}, 3},  {"S4", {4, 0, 0, 0, 0}, 4},
      {"MN4", {4, -5, 4, 1, 0}, 4},  {"NU2", {2, -3, 4, -1, 0}, 2}, {"S6", {6, 0, 0, 0, 0}, 6},
      {"MU2", {2, -4, 4, 0, 0}, 2},  {"2N2", {2, -4, 2, 2, 0}, 2},  {"OO1", {1, 2, 1, 0, 0}, 1},
      {"LDA2", {2, -1, 0, 1, 0}, 2}, {"S1", {1, 0, 0, 0, 0}, 1},    {"M1", {1, -1, 1, 1, 0}, 1},
      {"J1", {1, 1, 1, -1, 0}, 1},   {"MM", {0, 1, 0, -1, 0}, 0},   {"SSA", {0, 0, 2, 0, 0}, 0},
      {"SA", {0, 0, 1, 0, 0}, 0},    {"MSF", {0, 2, -2, 0, 0}, 0},  {"MF", {0, 2, 0, 0, 0}, 0},
      {"RHO1", {1, -3, 3, -1, 0}, 1}, {"Q1", {1, -3, 1, 1, 0}, 1},  {"T2", {2, 0, -1, 0, 1}, 2},
      {"R2", {2, 0, 1, 0, -1}, 2},   {"2Q1", {1, -4, 1, 2, 0}, 1},  {"P1", {1, 0, -1, 0, 0}, 1},
      {"2SM2", {2, 2, -2, 0, 0}, 2}, {"M3", {3, -3, 3, 0, 0}, 3},   {"L2", {2, -1, 2, -1, 0}, 2},
      {"2MK3", {3, -4, 3, 0, 0}, 3}, {"K2", {2, 0, 2, 0, 0}, 2},    {"M8", {8, -8, 8, 0, 0}, 8},
      {"MS4", {4, -2, 2, 0, 0}, 4}};
  const Table t = table_of(2000);
  for (int k = 0; k < ntide_const; ++k) {
    SCOPED_TRACE(cases[k].name);
    double speed = 0.0;
    for (int j = 0; j < 5; ++j) speed += cases[k].n[j] * rate[j];
    EXPECT_EQ(t.names[k], cases[k].name);
    EXPECT_NEAR(t.speed[k], speed, 2e-5);
    EXPECT_EQ(t.species[k], cases[k].species);
  }
}

TEST(TidalTable, YearsWithoutARowAreNeutralAndKeepNamesSpeedsAndSpecies) {
  const Table inside = table_of(2000);
  EXPECT_EQ(inside.f[0], 1.022f);
  EXPECT_EQ(inside.v[0], 134.705f);
  for (int year : {0, 1849, 2051, -2000}) {
    SCOPED_TRACE(year);
    const Table t = table_of(year);
    for (int k = 0; k < ntide_const; ++k) {
      EXPECT_EQ(t.f[k], 1.0f);
      EXPECT_EQ(t.v[k], 0.0f);
      EXPECT_EQ(t.names[k], inside.names[k]);
      EXPECT_EQ(t.speed[k], inside.speed[k]);
      EXPECT_EQ(t.species[k], inside.species[k]);
    }
  }
  EXPECT_EQ(table_of(1851).f[0], tidal_nodal_factor_rows[1][1]);
  EXPECT_EQ(table_of(2049).v[0], tidal_equilibrium_arg_rows[199][1]);
}

TEST(TideFactors, WritesItsTwoConsoleLinesAndTakesItsOwnSpellings) {
  ConsoleCapture console;
  const std::vector<std::string> names = {"LAMBDA2", "S1"};
  std::array<float, 2> speed{}, f{}, v{};
  TIDE_FACTORS(2013, 12, 31, 6.5f, 10.0f, names, speed, f, v);
  EXPECT_EQ(console.text(),
            " TIDAL FACTORS STARTING:  HR- 6.50,  DAY- 31,  MONTH- 12  YEAR- 2013\n"
            " FOR A RUN LASTING    10.00 DAYS\n");
  EXPECT_EQ(speed[0], 29.4556255f);
  EXPECT_EQ(f[1], 1.0f);
  // S1 is the hour angle of the mean sun: 15 * 6.5 + 180 degrees.
  EXPECT_NEAR(v[1], 277.5f, 1e-4);
}

// Nodal factors come from the middle of the run: a run of 18.6 years / 2
// straddles half a nodal cycle, so the factor of M2 moves to the other side
// of its mean.
TEST(TideFactors, NodalFactorsAreTakenAtTheMiddleOfTheRun) {
  ConsoleCapture console;
  const std::vector<std::string> names = {"M2"};
  std::array<float, 1> speed{}, f0{}, v0{}, f1{}, v1{};
  TIDE_FACTORS(2006, 1, 1, 0.0f, 0.0f, names, speed, f0, v0);
  TIDE_FACTORS(2006, 1, 1, 0.0f, 2.0f * 3398.0f, names, speed, f1, v1);
  // The middle: 3398 days (9.3 years) on.
  EXPECT_NEAR(f1[0], reference_at(julian_date(2006, 1, 1) + 3398.0).f_m2, 0.0015);
  EXPECT_LT(f0[0], 1.0f);
  EXPECT_GT(f1[0], 1.0f);
}

TEST(TideFactors, UnknownNameEndsTheRun) {
  for (const char* name : {"LDA2", "m2", "X9"}) {
    DiagFileScope diag;
    ConsoleCapture console;
    const std::vector<std::string> names = {"M2", name};
    std::array<float, 2> speed{}, f{}, v{};
    EXPECT_EQ(run_expecting_stop([&] { TIDE_FACTORS(2000, 1, 1, 0.0f, 0.0f, names, speed, f, v); }), 1) << name;
    EXPECT_NE(console.text().find("ERROR: Constituent not found"), std::string::npos);
    EXPECT_NE(diag.text().find("ERROR: Constituent not found"), std::string::npos);
  }
}
