// spcs83.cpp - State Plane Coordinate System of 1983 conversions (GRS 80).
//
// The formulas are those of NOAA Manual NOS NGS 5, "State Plane Coordinate
// System of 1983" (J. E. Stem, 1990): the Lambert conformal conic with two
// standard parallels in its isometric-latitude form with three Newton steps
// on the inverse, the transverse Mercator series of that manual, and its
// Hotine oblique Mercator for Alaska zone 1.
#include "io/spcs83.h"

#include <cmath>
#include <string>

#include "base/platform.h"
#include "base/text_format.h"

namespace {

// GRS 80, as the State Plane conversions hold it.
constexpr double kA = 6378137.0;
constexpr double kInvFlattening = 298.257222101;
constexpr double kE2 = 0.006694380022900787;  // held as given, not derived
constexpr double kDegPerRad = 57.29577951308232;
constexpr double kAxisRatio = 0.9966471893188177;  // b / a for the transverse Mercator inverse

// Zone-constant table.
//
// Source of every row: the defining constants of the SPCS 83 zones as NGS
// publishes them in NOAA Manual NOS NGS 5 (Stem 1990, tables of the Lambert,
// transverse Mercator and oblique Mercator zone constants) and in the NGS
// SPCS 83 zone definitions: central meridian, standard parallels, latitude of
// origin, scale (1 part in D) and false easting/northing. Published in degrees
// and minutes; written here as decimal degrees rounded to 7 places, metres as
// published (Arizona 213360 = 700000 international feet, Colorado 914401.8289 /
// 304800.6096 and Connecticut 304800.6096 / 152400.3048 = US survey feet, North
// Carolina 609601.22, South Carolina 609600). The oblique azimuth of Alaska 1
// is atan(-3/4) in radians. Zone 5300 (American Samoa) has no SPCS 83
// constants (type N). Codes of the NAD27 system only (0407, 2501-2503, 2601,
// 2602, 3901, 3902) have no row. The table order is the fixed order of the
// system's zone list (the unselectable rows of code 0 are left out).
const Spcs83Zone kZones[] = {
    {101, 'T', "AL E", {85.8333333, 200000.0, 30.5000000, 25000.0, 0.0, 0.0}},
    {102, 'T', "AL W", {87.5000000, 600000.0, 30.0000000, 15000.0, 0.0, 0.0}},
    {5001, 'O', "AK 1", {133.6666667, 5000000.0, -5000000.0, -0.6435011087932844, 57.0000000, 10000.0}},
    {5002, 'T', "AK 2", {142.0000000, 500000.0, 54.0000000, 10000.0, 0.0, 0.0}},
    {5003, 'T', "AK 3", {146.0000000, 500000.0, 54.0000000, 10000.0, 0.0, 0.0}},
    {5004, 'T', "AK 4", {150.0000000, 500000.0, 54.0000000, 10000.0, 0.0, 0.0}},
    {5005, 'T', "AK 5", {154.0000000, 500000.0, 54.0000000, 10000.0, 0.0, 0.0}},
    {5006, 'T', "AK 6", {158.0000000, 500000.0, 54.0000000, 10000.0, 0.0, 0.0}},
    {5007, 'T', "AK 7", {162.0000000, 500000.0, 54.0000000, 10000.0, 0.0, 0.0}},
    {5008, 'T', "AK 8", {166.0000000, 500000.0, 54.0000000, 10000.0, 0.0, 0.0}},
    {5009, 'T', "AK 9", {170.0000000, 500000.0, 54.0000000, 10000.0, 0.0, 0.0}},
    {5010, 'L', "AK10", {176.0000000, 1000000.0, 0.0, 51.8333333, 53.8333333, 51.0000000}},
    {201, 'T', "AZ E", {110.1666667, 213360.0, 31.0000000, 10000.0, 0.0, 0.0}},
    {202, 'T', "AZ C", {111.9166667, 213360.0, 31.0000000, 10000.0, 0.0, 0.0}},
    {203, 'T', "AZ W", {113.7500000, 213360.0, 31.0000000, 15000.0, 0.0, 0.0}},
    {301, 'L', "AR N", {92.0000000, 400000.0, 0.0, 34.9333333, 36.2333333, 34.3333333}},
    {302, 'L', "AR S", {92.0000000, 400000.0, 400000.0, 33.3000000, 34.7666667, 32.6666667}},
    {401, 'L', "CA 1", {122.0000000, 2000000.0, 500000.0, 40.0000000, 41.6666667, 39.3333333}},
    {402, 'L', "CA 2", {122.0000000, 2000000.0, 500000.0, 38.3333333, 39.8333333, 37.6666667}},
    {403, 'L', "CA 3", {120.5000000, 2000000.0, 500000.0, 37.0666667, 38.4333333, 36.5000000}},
    {404, 'L', "CA 4", {119.0000000, 2000000.0, 500000.0, 36.0000000, 37.2500000, 35.3333333}},
    {405, 'L', "CA 5", {118.0000000, 2000000.0, 500000.0, 34.0333333, 35.4666667, 33.5000000}},
    {406, 'L', "CA 6", {116.2500000, 2000000.0, 500000.0, 32.7833333, 33.8833333, 32.1666667}},
    {501, 'L', "CO N", {105.5000000, 914401.8289, 304800.6096, 39.7166667, 40.7833333, 39.3333333}},
    {502, 'L', "CO C", {105.5000000, 914401.8289, 304800.6096, 38.4500000, 39.7500000, 37.8333333}},
    {503, 'L', "CO S", {105.5000000, 914401.8289, 304800.6096, 37.2333333, 38.4333333, 36.6666667}},
    {600, 'L', "CT  ", {72.7500000, 304800.6096, 152400.3048, 41.2000000, 41.8666667, 40.8333333}},
    {700, 'T', "DE  ", {75.4166667, 200000.0, 38.0000000, 200000.0, 0.0, 0.0}},
    {901, 'T', "FL E", {81.0000000, 200000.0, 24.3333333, 17000.0, 0.0, 0.0}},
    {902, 'T', "FL W", {82.0000000, 200000.0, 24.3333333, 17000.0, 0.0, 0.0}},
    {903, 'L', "FL N", {84.5000000, 600000.0, 0.0, 29.5833333, 30.7500000, 29.0000000}},
    {1001, 'T', "GA E", {82.1666667, 200000.0, 30.0000000, 10000.0, 0.0, 0.0}},
    {1002, 'T', "GA W", {84.1666667, 700000.0, 30.0000000, 10000.0, 0.0, 0.0}},
    {5101, 'T', "HI 1", {155.5000000, 500000.0, 18.8333333, 30000.0, 0.0, 0.0}},
    {5102, 'T', "HI 2", {156.6666667, 500000.0, 20.3333333, 30000.0, 0.0, 0.0}},
    {5103, 'T', "HI 3", {158.0000000, 500000.0, 21.1666667, 100000.0, 0.0, 0.0}},
    {5104, 'T', "HI 4", {159.5000000, 500000.0, 21.8333333, 100000.0, 0.0, 0.0}},
    {5105, 'T', "HI 5", {160.1666667, 500000.0, 21.6666667, 1.0, 0.0, 0.0}},
    {1101, 'T', "ID E", {112.1666667, 200000.0, 41.6666667, 19000.0, 0.0, 0.0}},
    {1102, 'T', "ID C", {114.0000000, 500000.0, 41.6666667, 19000.0, 0.0, 0.0}},
    {1103, 'T', "ID W", {115.7500000, 800000.0, 41.6666667, 15000.0, 0.0, 0.0}},
    {1201, 'T', "IL E", {88.3333333, 300000.0, 36.6666667, 40000.0, 0.0, 0.0}},
    {1202, 'T', "IL W", {90.1666667, 700000.0, 36.6666667, 17000.0, 0.0, 0.0}},
    {1301, 'T', "IN E", {85.6666667, 100000.0, 37.5000000, 30000.0, 250000.0, 0.0}},
    {1302, 'T', "IN W", {87.0833333, 900000.0, 37.5000000, 30000.0, 250000.0, 0.0}},
    {1401, 'L', "IA N", {93.5000000, 1500000.0, 1000000.0, 42.0666667, 43.2666667, 41.5000000}},
    {1402, 'L', "IA S", {93.5000000, 500000.0, 0.0, 40.6166667, 41.7833333, 40.0000000}},
    {1501, 'L', "KS N", {98.0000000, 400000.0, 0.0, 38.7166667, 39.7833333, 38.3333333}},
    {1502, 'L', "KS S", {98.5000000, 400000.0, 400000.0, 37.2666667, 38.5666667, 36.6666667}},
    {1601, 'L', "KY N", {84.2500000, 500000.0, 0.0, 37.9666667, 38.9666667, 37.5000000}},
    {1602, 'L', "KY S", {85.7500000, 500000.0, 500000.0, 36.7333333, 37.9333333, 36.3333333}},
    {1701, 'L', "LA N", {92.5000000, 1000000.0, 0.0, 31.1666667, 32.6666667, 30.5000000}},
    {1702, 'L', "LA S", {91.3333333, 1000000.0, 0.0, 29.3000000, 30.7000000, 28.5000000}},
    {1703, 'L', "LASH", {91.3333333, 1000000.0, 0.0, 26.1666667, 27.8333333, 25.5000000}},
    {1801, 'T', "ME E", {68.5000000, 300000.0, 43.6666667, 10000.0, 0.0, 0.0}},
    {1802, 'T', "ME W", {70.1666667, 900000.0, 42.8333333, 30000.0, 0.0, 0.0}},
    {1900, 'L', "MD  ", {77.0000000, 400000.0, 0.0, 38.3000000, 39.4500000, 37.6666667}},
    {2001, 'L', "MA M", {71.5000000, 200000.0, 750000.0, 41.7166667, 42.6833333, 41.0000000}},
    {2002, 'L', "MA I", {70.5000000, 500000.0, 0.0, 41.2833333, 41.4833333, 41.0000000}},
    {2111, 'L', "MI N", {87.0000000, 8000000.0, 0.0, 45.4833333, 47.0833333, 44.7833333}},
    {2112, 'L', "MI C", {84.3666667, 6000000.0, 0.0, 44.1833333, 45.7000000, 43.3166667}},
    {2113, 'L', "MI S", {84.3666667, 4000000.0, 0.0, 42.1000000, 43.6666667, 41.5000000}},
    {2201, 'L', "MN N", {93.1000000, 800000.0, 100000.0, 47.0333333, 48.6333333, 46.5000000}},
    {2202, 'L', "MN C", {94.2500000, 800000.0, 100000.0, 45.6166667, 47.0500000, 45.0000000}},
    {2203, 'L', "MN S", {94.0000000, 800000.0, 100000.0, 43.7833333, 45.2166667, 43.0000000}},
    {2301, 'T', "MS E", {88.8333333, 300000.0, 29.5000000, 20000.0, 0.0, 0.0}},
    {2302, 'T', "MS W", {90.3333333, 700000.0, 29.5000000, 20000.0, 0.0, 0.0}},
    {2401, 'T', "MO E", {90.5000000, 250000.0, 35.8333333, 15000.0, 0.0, 0.0}},
    {2402, 'T', "MO C", {92.5000000, 500000.0, 35.8333333, 15000.0, 0.0, 0.0}},
    {2403, 'T', "MO W", {94.5000000, 850000.0, 36.1666667, 17000.0, 0.0, 0.0}},
    {2500, 'L', "MT  ", {109.5000000, 600000.0, 0.0, 45.0000000, 49.0000000, 44.2500000}},
    {2600, 'L', "NE  ", {100.0000000, 500000.0, 0.0, 40.0000000, 43.0000000, 39.8333333}},
    {2701, 'T', "NV E", {115.5833333, 200000.0, 34.7500000, 10000.0, 8000000.0, 0.0}},
    {2702, 'T', "NV C", {116.6666667, 500000.0, 34.7500000, 10000.0, 6000000.0, 0.0}},
    {2703, 'T', "NV W", {118.5833333, 800000.0, 34.7500000, 10000.0, 4000000.0, 0.0}},
    {2800, 'T', "NH  ", {71.6666667, 300000.0, 42.5000000, 30000.0, 0.0, 0.0}},
    {2900, 'T', "NJ  ", {74.5000000, 150000.0, 38.8333333, 10000.0, 0.0, 0.0}},
    {3001, 'T', "NM E", {104.3333333, 165000.0, 31.0000000, 11000.0, 0.0, 0.0}},
    {3002, 'T', "NM C", {106.2500000, 500000.0, 31.0000000, 10000.0, 0.0, 0.0}},
    {3003, 'T', "NM W", {107.8333333, 830000.0, 31.0000000, 12000.0, 0.0, 0.0}},
    {3101, 'T', "NY E", {74.5000000, 150000.0, 38.8333333, 10000.0, 0.0, 0.0}},
    {3102, 'T', "NY C", {76.5833333, 250000.0, 40.0000000, 16000.0, 0.0, 0.0}},
    {3103, 'T', "NY W", {78.5833333, 350000.0, 40.0000000, 16000.0, 0.0, 0.0}},
    {3104, 'L', "NY L", {74.0000000, 300000.0, 0.0, 40.6666667, 41.0333333, 40.1666667}},
    {3200, 'L', "NC  ", {79.0000000, 609601.22, 0.0, 34.3333333, 36.1666667, 33.7500000}},
    {3301, 'L', "ND N", {100.5000000, 600000.0, 0.0, 47.4333333, 48.7333333, 47.0000000}},
    {3302, 'L', "ND S", {100.5000000, 600000.0, 0.0, 46.1833333, 47.4833333, 45.6666667}},
    {3401, 'L', "OH N", {82.5000000, 600000.0, 0.0, 40.4333333, 41.7000000, 39.6666667}},
    {3402, 'L', "OH S", {82.5000000, 600000.0, 0.0, 38.7333333, 40.0333333, 38.0000000}},
    {3501, 'L', "OK N", {98.0000000, 600000.0, 0.0, 35.5666667, 36.7666667, 35.0000000}},
    {3502, 'L', "OK S", {98.0000000, 600000.0, 0.0, 33.9333333, 35.2333333, 33.3333333}},
    {3601, 'L', "OR N", {120.5000000, 2500000.0, 0.0, 44.3333333, 46.0000000, 43.6666667}},
    {3602, 'L', "OR S", {120.5000000, 1500000.0, 0.0, 42.3333333, 44.0000000, 41.6666667}},
    {3701, 'L', "PA N", {77.7500000, 600000.0, 0.0, 40.8833333, 41.9500000, 40.1666667}},
    {3702, 'L', "PA S", {77.7500000, 600000.0, 0.0, 39.9333333, 40.9666667, 39.3333333}},
    {3800, 'T', "RI  ", {71.5000000, 100000.0, 41.0833333, 160000.0, 0.0, 0.0}},
    {3900, 'L', "SC  ", {81.0000000, 609600.0, 0.0, 32.5000000, 34.8333333, 31.8333333}},
    {4001, 'L', "SD N", {100.0000000, 600000.0, 0.0, 44.4166667, 45.6833333, 43.8333333}},
    {4002, 'L', "SD S", {100.3333333, 600000.0, 0.0, 42.8333333, 44.4000000, 42.3333333}},
    {4100, 'L', "TN  ", {86.0000000, 600000.0, 0.0, 35.2500000, 36.4166667, 34.3333333}},
    {4201, 'L', "TX N", {101.5000000, 200000.0, 1000000.0, 34.6500000, 36.1833333, 34.0000000}},
    {4202, 'L', "TXNC", {98.5000000, 600000.0, 2000000.0, 32.1333333, 33.9666667, 31.6666667}},
    {4203, 'L', "TX C", {100.3333333, 700000.0, 3000000.0, 30.1166667, 31.8833333, 29.6666667}},
    {4204, 'L', "TXSC", {99.0000000, 600000.0, 4000000.0, 28.3833333, 30.2833333, 27.8333333}},
    {4205, 'L', "TX S", {98.5000000, 300000.0, 5000000.0, 26.1666667, 27.8333333, 25.6666667}},
    {4301, 'L', "UT N", {111.5000000, 500000.0, 1000000.0, 40.7166667, 41.7833333, 40.3333333}},
    {4302, 'L', "UT C", {111.5000000, 500000.0, 2000000.0, 39.0166667, 40.6500000, 38.3333333}},
    {4303, 'L', "UT S", {111.5000000, 500000.0, 3000000.0, 37.2166667, 38.3500000, 36.6666667}},
    {4400, 'T', "VT  ", {72.5000000, 500000.0, 42.5000000, 28000.0, 0.0, 0.0}},
    {4501, 'L', "VA N", {78.5000000, 3500000.0, 2000000.0, 38.0333333, 39.2000000, 37.6666667}},
    {4502, 'L', "VA S", {78.5000000, 3500000.0, 1000000.0, 36.7666667, 37.9666667, 36.3333333}},
    {4601, 'L', "WA N", {120.8333333, 500000.0, 0.0, 47.5000000, 48.7333333, 47.0000000}},
    {4602, 'L', "WA S", {120.5000000, 500000.0, 0.0, 45.8333333, 47.3333333, 45.3333333}},
    {4701, 'L', "WV N", {79.5000000, 600000.0, 0.0, 39.0000000, 40.2500000, 38.5000000}},
    {4702, 'L', "WV S", {81.0000000, 600000.0, 0.0, 37.4833333, 38.8833333, 37.0000000}},
    {4801, 'L', "WI N", {90.0000000, 600000.0, 0.0, 45.5666667, 46.7666667, 45.1666667}},
    {4802, 'L', "WI C", {90.0000000, 600000.0, 0.0, 44.2500000, 45.5000000, 43.8333333}},
    {4803, 'L', "WI S", {90.0000000, 600000.0, 0.0, 42.7333333, 44.0666667, 42.0000000}},
    {4901, 'T', "WY E", {105.1666667, 200000.0, 40.5000000, 16000.0, 0.0, 0.0}},
    {4902, 'T', "WYEC", {107.3333333, 400000.0, 40.5000000, 16000.0, 100000.0, 0.0}},
    {4903, 'T', "WYWC", {108.7500000, 600000.0, 40.5000000, 16000.0, 0.0, 0.0}},
    {4904, 'T', "WY W", {110.0833333, 800000.0, 40.5000000, 16000.0, 100000.0, 0.0}},
    {5200, 'L', "PRVI", {66.4333333, 200000.0, 200000.0, 18.0333333, 18.4333333, 17.8333333}},
    {5300, 'N', "AS  ", {0.0, 0.0, 0.0, 0.0, 0.0, 0.0}},
    {1600, 'L', "KY1Z", {85.7500000, 1500000.0, 1000000.0, 37.0833333, 38.6666667, 36.3333333}},
};

double w_of(double phi) {
  const double s = std::sin(phi);
  return std::sqrt(1.0 - kE2 * s * s);
}

// Isometric latitude.
double q_of(double phi) {
  const double e = std::sqrt(kE2);
  const double s = std::sin(phi);
  return 0.5 * (std::log((1.0 + s) / (1.0 - s)) - e * std::log((1.0 + e * s) / (1.0 - e * s)));
}

// Conformal latitude chi to geodetic latitude.
double from_conformal(double chi) {
  const double e2 = kE2, e4 = e2 * e2, e6 = e4 * e2, e8 = e6 * e2;
  return chi + (e2 / 2.0 + 5.0 * e4 / 24.0 + e6 / 12.0 + 13.0 * e8 / 360.0) * std::sin(2.0 * chi) +
         (7.0 * e4 / 48.0 + 29.0 * e6 / 240.0 + 811.0 * e8 / 11520.0) * std::sin(4.0 * chi) +
         (7.0 * e6 / 120.0 + 81.0 * e8 / 1120.0) * std::sin(6.0 * chi) +
         (4279.0 * e8 / 161280.0) * std::sin(8.0 * chi);
}

TmConstants tm_constants(const Spcs83Zone& zone, double b) {
  TmConstants c{};
  c.cm = zone.p[0] / kDegPerRad;
  c.fe = zone.p[1];
  c.fn = zone.p[4];
  // Hawaii zone 5 is a secant-free zone: its scale is exactly 1.
  c.k0 = std::string(zone.abbreviation) == "HI 5" ? 1.0 : 1.0 - 1.0 / zone.p[3];
  const double n = (kA - b) / (kA + b);
  c.n = n;
  c.r = kA * (1.0 - n) * (1.0 - n * n) * (1.0 + 9.0 * n * n / 4.0 + 225.0 * std::pow(n, 4) / 64.0);
  c.u2 = -3.0 * n / 2.0 + 9.0 * std::pow(n, 3) / 16.0;
  c.u4 = 15.0 * n * n / 16.0 - 15.0 * std::pow(n, 4) / 32.0;
  c.u6 = -35.0 * std::pow(n, 3) / 48.0;
  const double phi0 = zone.p[2] / kDegPerRad;
  c.s0 = c.r * (phi0 + c.u2 * std::sin(2.0 * phi0) + c.u4 * std::sin(4.0 * phi0) + c.u6 * std::sin(6.0 * phi0));
  return c;
}

// Looks a code up for the zone-list rule; reports and returns nullptr when it
// cannot be used. `lead` is the first character of the console lines.
const Spcs83Zone* usable_zone(int code, char lead) {
  const Spcs83Zone* zone = spcs83_zone(code);
  if (zone == nullptr) {
    qel::console_write_line(std::string(1, lead) + "IMPROPER STATE ZONE CODE-" + qel::text::fmt_i(code, 4));
    return nullptr;
  }
  if (zone->type == 'N') {
    qel::console_write_line(std::string(1, lead) + "THE ZONE CONSTANTS ARE NOT " + "YET AVAILABLE FOR -" +
                            qel::text::fmt_i(code, 4));
    return nullptr;
  }
  return zone;
}

}  // namespace

std::span<const Spcs83Zone> spcs83_zone_table() { return kZones; }

const Spcs83Zone* spcs83_zone(int code) {
  for (const Spcs83Zone& zone : kZones)
    if (zone.code == code) return &zone;
  return nullptr;
}

// ---- Lambert conformal conic ----

LambertConstants lambert_constants(const Spcs83Zone& zone) {
  LambertConstants c{};
  c.cm = zone.p[0] / kDegPerRad;
  c.fe = zone.p[1];
  c.fn = zone.p[2];
  const double phis = zone.p[3] / kDegPerRad;
  const double phin = zone.p[4] / kDegPerRad;
  const double phib = zone.p[5] / kDegPerRad;
  c.sinp0 = std::log(w_of(phin) * std::cos(phis) / (w_of(phis) * std::cos(phin))) / (q_of(phin) - q_of(phis));
  c.k = kA * std::cos(phis) * std::exp(q_of(phis) * c.sinp0) / (w_of(phis) * c.sinp0);
  c.rb = c.k / std::exp(q_of(phib) * c.sinp0);
  return c;
}

void LAMBERT_FORWARD(const LambertConstants& c, double lat, double lon, double& northing, double& easting,
                     double& convergence, double& scale) {
  const double theta = (c.cm - lon) * c.sinp0;
  const double r = c.k / std::exp(q_of(lat) * c.sinp0);
  northing = c.fn + c.rb - r * std::cos(theta);
  easting = c.fe + r * std::sin(theta);
  convergence = theta;
  scale = r * c.sinp0 * w_of(lat) / (kA * std::cos(lat));
}

void LAMBERT_INVERSE(const LambertConstants& c, double northing, double easting, double& lat, double& lon,
                     double& convergence, double& scale) {
  const double e = std::sqrt(kE2);
  const double de = easting - c.fe;
  const double dn = c.rb + c.fn - northing;
  const double theta = std::atan(de / dn);
  lon = c.cm - theta / c.sinp0;
  const double r = std::sqrt(de * de + dn * dn);
  const double q = std::log(c.k / r) / c.sinp0;
  const double e2q = std::exp(2.0 * q);
  double s = (e2q - 1.0) / (e2q + 1.0);
  for (int step = 0; step < 3; ++step) {
    const double f = 0.5 * (std::log((1.0 + s) / (1.0 - s)) - e * std::log((1.0 + e * s) / (1.0 - e * s)));
    s -= (f - q) / (1.0 / (1.0 - s * s) - kE2 / (1.0 - kE2 * s * s));
  }
  lat = std::asin(s);
  convergence = theta;
  scale = r * c.sinp0 * w_of(lat) / (kA * std::cos(lat));
}

// ---- Oblique Mercator ----

ObliqueConstants oblique_constants(const Spcs83Zone& zone) {
  ObliqueConstants c{};
  const double lonc = zone.p[0] / kDegPerRad;
  c.fe = zone.p[1];
  c.fn = zone.p[2];
  c.alpha = zone.p[3];
  const double phic = zone.p[4] / kDegPerRad;
  c.k0 = 1.0 - 1.0 / zone.p[5];
  const double ep2 = kE2 / (1.0 - kE2);
  const double cosc = std::cos(phic);
  const double wc = w_of(phic);
  c.b = std::sqrt(1.0 + ep2 * std::pow(cosc, 4));
  c.a = kA * c.b * std::sqrt(1.0 - kE2) / (wc * wc);
  const double d = c.b * std::sqrt(1.0 - kE2) / (cosc * wc);
  c.lne = std::log(d + std::sqrt(d * d - 1.0)) - c.b * q_of(phic);
  c.singam = std::sin(c.alpha) / d;
  c.cosgam = std::sqrt(1.0 - c.singam * c.singam);
  c.lon0 = lonc + std::asin(c.singam * std::sqrt(d * d - 1.0) / c.cosgam) / c.b;
  return c;
}

void OBLIQUE_FORWARD(const ObliqueConstants& c, double lat, double lon, double& northing, double& easting) {
  const double delta = c.b * (lon - c.lon0);
  const double s = c.b * q_of(lat) + c.lne;
  const double kab = c.k0 * c.a / c.b;
  const double u = kab * std::atan((std::sinh(s) * c.cosgam - std::sin(delta) * c.singam) / std::cos(delta));
  const double v = kab * 0.5 *
                   std::log((std::cosh(s) - std::sinh(s) * c.singam - std::sin(delta) * c.cosgam) /
                            (std::cosh(s) + std::sinh(s) * c.singam + std::sin(delta) * c.cosgam));
  northing = c.fn + u * std::cos(c.alpha) - v * std::sin(c.alpha);
  easting = c.fe + v * std::cos(c.alpha) + u * std::sin(c.alpha);
}

void OBLIQUE_INVERSE(const ObliqueConstants& c, double northing, double easting, double& lat, double& lon) {
  const double de = easting - c.fe;
  const double dn = northing - c.fn;
  const double kab = c.k0 * c.a / c.b;
  const double vp = (de * std::cos(c.alpha) - dn * std::sin(c.alpha)) / kab;
  const double up = (de * std::sin(c.alpha) + dn * std::cos(c.alpha)) / kab;
  const double s = 0.5 * std::log((std::cosh(vp) - std::sinh(vp) * c.singam + std::sin(up) * c.cosgam) /
                                  (std::cosh(vp) + std::sinh(vp) * c.singam - std::sin(up) * c.cosgam));
  const double x = std::exp((s - c.lne) / c.b);
  const double chi = 2.0 * std::atan((x - 1.0) / (x + 1.0));
  lat = from_conformal(chi);
  lon = c.lon0 - std::atan((std::sinh(vp) * c.cosgam + std::sin(up) * c.singam) / std::cos(up)) / c.b;
}

// ---- Transverse Mercator ----

TmConstants tm_constants_flattening(const Spcs83Zone& zone) {
  return tm_constants(zone, kA * (1.0 - 1.0 / kInvFlattening));
}

TmConstants tm_constants_axis_ratio(const Spcs83Zone& zone) { return tm_constants(zone, kAxisRatio * kA); }

void TM_FORWARD(const TmConstants& c, double lat, double lon, double& northing, double& easting) {
  const double ep2 = kE2 / (1.0 - kE2);
  const double cosp = std::cos(lat);
  const double l = (lon - c.cm) * cosp;
  const double t = std::tan(lat), t2 = t * t, t4 = t2 * t2, t6 = t4 * t2;
  const double eta2 = ep2 * cosp * cosp, eta4 = eta2 * eta2;
  const double nu = kA / w_of(lat);
  const double s = c.r * (lat + c.u2 * std::sin(2.0 * lat) + c.u4 * std::sin(4.0 * lat) + c.u6 * std::sin(6.0 * lat));
  const double l2 = l * l, l4 = l2 * l2, l6 = l4 * l2;
  northing = c.fn + c.k0 * (s - c.s0) +
             c.k0 * nu * (t / 2.0) * l2 *
                 (1.0 + l2 * (5.0 - t2 + 9.0 * eta2 + 4.0 * eta4) / 12.0 +
                  l4 * (61.0 - 58.0 * t2 + t4 + 270.0 * eta2 - 330.0 * t2 * eta2) / 360.0);
  easting = c.fe - c.k0 * nu * l *
                       (1.0 + l2 * (1.0 - t2 + eta2) / 6.0 +
                        l4 * (5.0 - 18.0 * t2 + t4 + 14.0 * eta2 - 58.0 * t2 * eta2) / 120.0 +
                        l6 * (61.0 - 479.0 * t2 + 179.0 * t4 - t6) / 5040.0);
}

void TM_INVERSE(const TmConstants& c, double northing, double easting, double& lat, double& lon) {
  const double ep2 = kE2 / (1.0 - kE2);
  const double n = c.n, n2 = n * n, n3 = n2 * n, n4 = n3 * n;
  const double om = (northing - c.fn + c.k0 * c.s0) / (c.k0 * c.r);
  const double phif = om + (3.0 * n / 2.0 - 27.0 * n3 / 32.0) * std::sin(2.0 * om) +
                      (21.0 * n2 / 16.0 - 55.0 * n4 / 32.0) * std::sin(4.0 * om) +
                      (151.0 * n3 / 96.0) * std::sin(6.0 * om) + (1097.0 * n4 / 512.0) * std::sin(8.0 * om);
  const double cosf = std::cos(phif);
  const double nu = kA / w_of(phif);
  const double q = (easting - c.fe) / (c.k0 * nu);
  const double t = std::tan(phif), t2 = t * t, t4 = t2 * t2, t6 = t4 * t2;
  const double eta2 = ep2 * cosf * cosf, eta4 = eta2 * eta2;
  const double q2 = q * q, q4 = q2 * q2, q6 = q4 * q2;
  lat = phif - (t / 2.0) * (1.0 + eta2) * q2 *
                   (1.0 - q2 * (5.0 + 3.0 * t2 + eta2 - 9.0 * t2 * eta2 - 4.0 * eta4) / 12.0 +
                    q4 * (61.0 + 90.0 * t2 + 45.0 * t4 + 46.0 * eta2 - 252.0 * t2 * eta2 - 60.0 * t4 * eta2) / 360.0);
  lon = c.cm - (q / cosf) *
                   (1.0 - q2 * (1.0 + 2.0 * t2 + eta2) / 6.0 +
                    q4 * (5.0 + 28.0 * t2 + 24.0 * t4 + 6.0 * eta2 + 8.0 * t2 * eta2) / 120.0 -
                    q6 * (61.0 + 662.0 * t2 + 1320.0 * t4 + 720.0 * t6) / 5040.0);
}

// ---- Drivers ----

int SPCS83_TO_GEO(double northing, double easting, const ZoneList& zones, double& latitude, double& longitude) {
  int converted = 0;
  for (int code : zones) {
    if (code == 0) break;
    const Spcs83Zone* zone = usable_zone(code, '0');
    if (zone == nullptr) continue;
    double conv = 0.0, scale = 0.0;
    switch (zone->type) {
      case 'L':
        LAMBERT_INVERSE(lambert_constants(*zone), northing, easting, latitude, longitude, conv, scale);
        break;
      case 'T':
        TM_INVERSE(tm_constants_axis_ratio(*zone), northing, easting, latitude, longitude);
        break;
      default:
        OBLIQUE_INVERSE(oblique_constants(*zone), northing, easting, latitude, longitude);
        break;
    }
    ++converted;
  }
  return converted;
}

int GEO_TO_SPCS83(double longitude, double latitude, const ZoneList& zones, bool east, double& northing,
                  double& easting) {
  const double lon = (east ? 360.0 - longitude : longitude) / kDegPerRad;
  const double lat = latitude / kDegPerRad;
  int converted = 0;
  for (int code : zones) {
    if (code == 0) break;
    const Spcs83Zone* zone = usable_zone(code, ' ');
    if (zone == nullptr) continue;
    double conv = 0.0, scale = 0.0;
    switch (zone->type) {
      case 'L':
        LAMBERT_FORWARD(lambert_constants(*zone), lat, lon, northing, easting, conv, scale);
        break;
      case 'T':
        TM_FORWARD(tm_constants_flattening(*zone), lat, lon, northing, easting);
        break;
      default:
        OBLIQUE_FORWARD(oblique_constants(*zone), lat, lon, northing, easting);
        break;
    }
    ++converted;
  }
  return converted;
}

void SPCS83_ZONE_CHECK(const ZoneList& zones, int& status) {
  status = 0;
  for (int code : zones) {
    if (code == 0) break;
    if (usable_zone(code, '0') == nullptr) status = -1;
  }
}
