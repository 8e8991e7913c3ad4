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
// Gives the minor semi-axis for the transverse Mercator forward direction; the inverse takes it
// from kAxisRatio instead.
constexpr double kInvFlattening = 298.257222101;
constexpr double kE2 = 0.006694380022900787;  // held as given, not derived
constexpr double kDegPerRad = 57.29577951308232;
constexpr double kAxisRatio = 0.9966471893188177;  // b / a for the transverse Mercator inverse

// Degrees and minutes of arc as decimal degrees.
constexpr double dm(double degrees, double minutes) { return degrees + minutes / 60.0; }

// Zone-constant table.
//
// Source of every row: the defining constants of the SPCS 83 zones as NGS
// publishes them in NOAA Manual NOS NGS 5 (Stem 1990, tables of the Lambert,
// transverse Mercator and oblique Mercator zone constants) and in the NGS
// SPCS 83 zone definitions: central meridian, standard parallels, latitude of
// origin, scale (1 part in D) and false easting/northing. The angles are
// published in degrees and minutes and are written so (dm), to the precision
// of a double: decimal degrees rounded to 7 places move points by up to 5 mm.
// Metres as published (Arizona 213360 = 700000 international feet, Colorado
// 914401.8289 / 304800.6096 and Connecticut 304800.6096 / 152400.3048 = US
// survey feet, North Carolina 609601.22, South Carolina 609600). The oblique azimuth of Alaska 1
// is atan(-3/4) in radians. Zone 5300 (American Samoa) has no SPCS 83
// constants (type N). Codes of the NAD27 system only (0407, 2501-2503, 2601,
// 2602, 3901, 3902) have no row. The table order is the fixed order of the
// system's zone list (the unselectable rows of code 0 are left out).
const Spcs83Zone kZones[] = {
    {101, 'T', "AL E", {dm(85, 50), 200000.0, dm(30, 30), 25000.0, 0.0, 0.0}},
    {102, 'T', "AL W", {dm(87, 30), 600000.0, dm(30, 0), 15000.0, 0.0, 0.0}},
    {5001, 'O', "AK 1", {dm(133, 40), 5000000.0, -5000000.0, -0.6435011087932844, dm(57, 0), 10000.0}},
    {5002, 'T', "AK 2", {dm(142, 0), 500000.0, dm(54, 0), 10000.0, 0.0, 0.0}},
    {5003, 'T', "AK 3", {dm(146, 0), 500000.0, dm(54, 0), 10000.0, 0.0, 0.0}},
    {5004, 'T', "AK 4", {dm(150, 0), 500000.0, dm(54, 0), 10000.0, 0.0, 0.0}},
    {5005, 'T', "AK 5", {dm(154, 0), 500000.0, dm(54, 0), 10000.0, 0.0, 0.0}},
    {5006, 'T', "AK 6", {dm(158, 0), 500000.0, dm(54, 0), 10000.0, 0.0, 0.0}},
    {5007, 'T', "AK 7", {dm(162, 0), 500000.0, dm(54, 0), 10000.0, 0.0, 0.0}},
    {5008, 'T', "AK 8", {dm(166, 0), 500000.0, dm(54, 0), 10000.0, 0.0, 0.0}},
    {5009, 'T', "AK 9", {dm(170, 0), 500000.0, dm(54, 0), 10000.0, 0.0, 0.0}},
    {5010, 'L', "AK10", {dm(176, 0), 1000000.0, 0.0, dm(51, 50), dm(53, 50), dm(51, 0)}},
    {201, 'T', "AZ E", {dm(110, 10), 213360.0, dm(31, 0), 10000.0, 0.0, 0.0}},
    {202, 'T', "AZ C", {dm(111, 55), 213360.0, dm(31, 0), 10000.0, 0.0, 0.0}},
    {203, 'T', "AZ W", {dm(113, 45), 213360.0, dm(31, 0), 15000.0, 0.0, 0.0}},
    {301, 'L', "AR N", {dm(92, 0), 400000.0, 0.0, dm(34, 56), dm(36, 14), dm(34, 20)}},
    {302, 'L', "AR S", {dm(92, 0), 400000.0, 400000.0, dm(33, 18), dm(34, 46), dm(32, 40)}},
    {401, 'L', "CA 1", {dm(122, 0), 2000000.0, 500000.0, dm(40, 0), dm(41, 40), dm(39, 20)}},
    {402, 'L', "CA 2", {dm(122, 0), 2000000.0, 500000.0, dm(38, 20), dm(39, 50), dm(37, 40)}},
    {403, 'L', "CA 3", {dm(120, 30), 2000000.0, 500000.0, dm(37, 4), dm(38, 26), dm(36, 30)}},
    {404, 'L', "CA 4", {dm(119, 0), 2000000.0, 500000.0, dm(36, 0), dm(37, 15), dm(35, 20)}},
    {405, 'L', "CA 5", {dm(118, 0), 2000000.0, 500000.0, dm(34, 2), dm(35, 28), dm(33, 30)}},
    {406, 'L', "CA 6", {dm(116, 15), 2000000.0, 500000.0, dm(32, 47), dm(33, 53), dm(32, 10)}},
    {501, 'L', "CO N", {dm(105, 30), 914401.8289, 304800.6096, dm(39, 43), dm(40, 47), dm(39, 20)}},
    {502, 'L', "CO C", {dm(105, 30), 914401.8289, 304800.6096, dm(38, 27), dm(39, 45), dm(37, 50)}},
    {503, 'L', "CO S", {dm(105, 30), 914401.8289, 304800.6096, dm(37, 14), dm(38, 26), dm(36, 40)}},
    {600, 'L', "CT  ", {dm(72, 45), 304800.6096, 152400.3048, dm(41, 12), dm(41, 52), dm(40, 50)}},
    {700, 'T', "DE  ", {dm(75, 25), 200000.0, dm(38, 0), 200000.0, 0.0, 0.0}},
    {901, 'T', "FL E", {dm(81, 0), 200000.0, dm(24, 20), 17000.0, 0.0, 0.0}},
    {902, 'T', "FL W", {dm(82, 0), 200000.0, dm(24, 20), 17000.0, 0.0, 0.0}},
    {903, 'L', "FL N", {dm(84, 30), 600000.0, 0.0, dm(29, 35), dm(30, 45), dm(29, 0)}},
    {1001, 'T', "GA E", {dm(82, 10), 200000.0, dm(30, 0), 10000.0, 0.0, 0.0}},
    {1002, 'T', "GA W", {dm(84, 10), 700000.0, dm(30, 0), 10000.0, 0.0, 0.0}},
    {5101, 'T', "HI 1", {dm(155, 30), 500000.0, dm(18, 50), 30000.0, 0.0, 0.0}},
    {5102, 'T', "HI 2", {dm(156, 40), 500000.0, dm(20, 20), 30000.0, 0.0, 0.0}},
    {5103, 'T', "HI 3", {dm(158, 0), 500000.0, dm(21, 10), 100000.0, 0.0, 0.0}},
    {5104, 'T', "HI 4", {dm(159, 30), 500000.0, dm(21, 50), 100000.0, 0.0, 0.0}},
    {5105, 'T', "HI 5", {dm(160, 10), 500000.0, dm(21, 40), 1.0, 0.0, 0.0}},
    {1101, 'T', "ID E", {dm(112, 10), 200000.0, dm(41, 40), 19000.0, 0.0, 0.0}},
    {1102, 'T', "ID C", {dm(114, 0), 500000.0, dm(41, 40), 19000.0, 0.0, 0.0}},
    {1103, 'T', "ID W", {dm(115, 45), 800000.0, dm(41, 40), 15000.0, 0.0, 0.0}},
    {1201, 'T', "IL E", {dm(88, 20), 300000.0, dm(36, 40), 40000.0, 0.0, 0.0}},
    {1202, 'T', "IL W", {dm(90, 10), 700000.0, dm(36, 40), 17000.0, 0.0, 0.0}},
    {1301, 'T', "IN E", {dm(85, 40), 100000.0, dm(37, 30), 30000.0, 250000.0, 0.0}},
    {1302, 'T', "IN W", {dm(87, 5), 900000.0, dm(37, 30), 30000.0, 250000.0, 0.0}},
    {1401, 'L', "IA N", {dm(93, 30), 1500000.0, 1000000.0, dm(42, 4), dm(43, 16), dm(41, 30)}},
    {1402, 'L', "IA S", {dm(93, 30), 500000.0, 0.0, dm(40, 37), dm(41, 47), dm(40, 0)}},
    {1501, 'L', "KS N", {dm(98, 0), 400000.0, 0.0, dm(38, 43), dm(39, 47), dm(38, 20)}},
    {1502, 'L', "KS S", {dm(98, 30), 400000.0, 400000.0, dm(37, 16), dm(38, 34), dm(36, 40)}},
    {1601, 'L', "KY N", {dm(84, 15), 500000.0, 0.0, dm(37, 58), dm(38, 58), dm(37, 30)}},
    {1602, 'L', "KY S", {dm(85, 45), 500000.0, 500000.0, dm(36, 44), dm(37, 56), dm(36, 20)}},
    {1701, 'L', "LA N", {dm(92, 30), 1000000.0, 0.0, dm(31, 10), dm(32, 40), dm(30, 30)}},
    {1702, 'L', "LA S", {dm(91, 20), 1000000.0, 0.0, dm(29, 18), dm(30, 42), dm(28, 30)}},
    {1703, 'L', "LASH", {dm(91, 20), 1000000.0, 0.0, dm(26, 10), dm(27, 50), dm(25, 30)}},
    {1801, 'T', "ME E", {dm(68, 30), 300000.0, dm(43, 40), 10000.0, 0.0, 0.0}},
    {1802, 'T', "ME W", {dm(70, 10), 900000.0, dm(42, 50), 30000.0, 0.0, 0.0}},
    {1900, 'L', "MD  ", {dm(77, 0), 400000.0, 0.0, dm(38, 18), dm(39, 27), dm(37, 40)}},
    {2001, 'L', "MA M", {dm(71, 30), 200000.0, 750000.0, dm(41, 43), dm(42, 41), dm(41, 0)}},
    {2002, 'L', "MA I", {dm(70, 30), 500000.0, 0.0, dm(41, 17), dm(41, 29), dm(41, 0)}},
    {2111, 'L', "MI N", {dm(87, 0), 8000000.0, 0.0, dm(45, 29), dm(47, 5), dm(44, 47)}},
    {2112, 'L', "MI C", {dm(84, 22), 6000000.0, 0.0, dm(44, 11), dm(45, 42), dm(43, 19)}},
    {2113, 'L', "MI S", {dm(84, 22), 4000000.0, 0.0, dm(42, 6), dm(43, 40), dm(41, 30)}},
    {2201, 'L', "MN N", {dm(93, 6), 800000.0, 100000.0, dm(47, 2), dm(48, 38), dm(46, 30)}},
    {2202, 'L', "MN C", {dm(94, 15), 800000.0, 100000.0, dm(45, 37), dm(47, 3), dm(45, 0)}},
    {2203, 'L', "MN S", {dm(94, 0), 800000.0, 100000.0, dm(43, 47), dm(45, 13), dm(43, 0)}},
    {2301, 'T', "MS E", {dm(88, 50), 300000.0, dm(29, 30), 20000.0, 0.0, 0.0}},
    {2302, 'T', "MS W", {dm(90, 20), 700000.0, dm(29, 30), 20000.0, 0.0, 0.0}},
    {2401, 'T', "MO E", {dm(90, 30), 250000.0, dm(35, 50), 15000.0, 0.0, 0.0}},
    {2402, 'T', "MO C", {dm(92, 30), 500000.0, dm(35, 50), 15000.0, 0.0, 0.0}},
    {2403, 'T', "MO W", {dm(94, 30), 850000.0, dm(36, 10), 17000.0, 0.0, 0.0}},
    {2500, 'L', "MT  ", {dm(109, 30), 600000.0, 0.0, dm(45, 0), dm(49, 0), dm(44, 15)}},
    {2600, 'L', "NE  ", {dm(100, 0), 500000.0, 0.0, dm(40, 0), dm(43, 0), dm(39, 50)}},
    {2701, 'T', "NV E", {dm(115, 35), 200000.0, dm(34, 45), 10000.0, 8000000.0, 0.0}},
    {2702, 'T', "NV C", {dm(116, 40), 500000.0, dm(34, 45), 10000.0, 6000000.0, 0.0}},
    {2703, 'T', "NV W", {dm(118, 35), 800000.0, dm(34, 45), 10000.0, 4000000.0, 0.0}},
    {2800, 'T', "NH  ", {dm(71, 40), 300000.0, dm(42, 30), 30000.0, 0.0, 0.0}},
    {2900, 'T', "NJ  ", {dm(74, 30), 150000.0, dm(38, 50), 10000.0, 0.0, 0.0}},
    {3001, 'T', "NM E", {dm(104, 20), 165000.0, dm(31, 0), 11000.0, 0.0, 0.0}},
    {3002, 'T', "NM C", {dm(106, 15), 500000.0, dm(31, 0), 10000.0, 0.0, 0.0}},
    {3003, 'T', "NM W", {dm(107, 50), 830000.0, dm(31, 0), 12000.0, 0.0, 0.0}},
    {3101, 'T', "NY E", {dm(74, 30), 150000.0, dm(38, 50), 10000.0, 0.0, 0.0}},
    {3102, 'T', "NY C", {dm(76, 35), 250000.0, dm(40, 0), 16000.0, 0.0, 0.0}},
    {3103, 'T', "NY W", {dm(78, 35), 350000.0, dm(40, 0), 16000.0, 0.0, 0.0}},
    {3104, 'L', "NY L", {dm(74, 0), 300000.0, 0.0, dm(40, 40), dm(41, 2), dm(40, 10)}},
    {3200, 'L', "NC  ", {dm(79, 0), 609601.22, 0.0, dm(34, 20), dm(36, 10), dm(33, 45)}},
    {3301, 'L', "ND N", {dm(100, 30), 600000.0, 0.0, dm(47, 26), dm(48, 44), dm(47, 0)}},
    {3302, 'L', "ND S", {dm(100, 30), 600000.0, 0.0, dm(46, 11), dm(47, 29), dm(45, 40)}},
    {3401, 'L', "OH N", {dm(82, 30), 600000.0, 0.0, dm(40, 26), dm(41, 42), dm(39, 40)}},
    {3402, 'L', "OH S", {dm(82, 30), 600000.0, 0.0, dm(38, 44), dm(40, 2), dm(38, 0)}},
    {3501, 'L', "OK N", {dm(98, 0), 600000.0, 0.0, dm(35, 34), dm(36, 46), dm(35, 0)}},
    {3502, 'L', "OK S", {dm(98, 0), 600000.0, 0.0, dm(33, 56), dm(35, 14), dm(33, 20)}},
    {3601, 'L', "OR N", {dm(120, 30), 2500000.0, 0.0, dm(44, 20), dm(46, 0), dm(43, 40)}},
    {3602, 'L', "OR S", {dm(120, 30), 1500000.0, 0.0, dm(42, 20), dm(44, 0), dm(41, 40)}},
    {3701, 'L', "PA N", {dm(77, 45), 600000.0, 0.0, dm(40, 53), dm(41, 57), dm(40, 10)}},
    {3702, 'L', "PA S", {dm(77, 45), 600000.0, 0.0, dm(39, 56), dm(40, 58), dm(39, 20)}},
    {3800, 'T', "RI  ", {dm(71, 30), 100000.0, dm(41, 5), 160000.0, 0.0, 0.0}},
    {3900, 'L', "SC  ", {dm(81, 0), 609600.0, 0.0, dm(32, 30), dm(34, 50), dm(31, 50)}},
    {4001, 'L', "SD N", {dm(100, 0), 600000.0, 0.0, dm(44, 25), dm(45, 41), dm(43, 50)}},
    {4002, 'L', "SD S", {dm(100, 20), 600000.0, 0.0, dm(42, 50), dm(44, 24), dm(42, 20)}},
    {4100, 'L', "TN  ", {dm(86, 0), 600000.0, 0.0, dm(35, 15), dm(36, 25), dm(34, 20)}},
    {4201, 'L', "TX N", {dm(101, 30), 200000.0, 1000000.0, dm(34, 39), dm(36, 11), dm(34, 0)}},
    {4202, 'L', "TXNC", {dm(98, 30), 600000.0, 2000000.0, dm(32, 8), dm(33, 58), dm(31, 40)}},
    {4203, 'L', "TX C", {dm(100, 20), 700000.0, 3000000.0, dm(30, 7), dm(31, 53), dm(29, 40)}},
    {4204, 'L', "TXSC", {dm(99, 0), 600000.0, 4000000.0, dm(28, 23), dm(30, 17), dm(27, 50)}},
    {4205, 'L', "TX S", {dm(98, 30), 300000.0, 5000000.0, dm(26, 10), dm(27, 50), dm(25, 40)}},
    {4301, 'L', "UT N", {dm(111, 30), 500000.0, 1000000.0, dm(40, 43), dm(41, 47), dm(40, 20)}},
    {4302, 'L', "UT C", {dm(111, 30), 500000.0, 2000000.0, dm(39, 1), dm(40, 39), dm(38, 20)}},
    {4303, 'L', "UT S", {dm(111, 30), 500000.0, 3000000.0, dm(37, 13), dm(38, 21), dm(36, 40)}},
    {4400, 'T', "VT  ", {dm(72, 30), 500000.0, dm(42, 30), 28000.0, 0.0, 0.0}},
    {4501, 'L', "VA N", {dm(78, 30), 3500000.0, 2000000.0, dm(38, 2), dm(39, 12), dm(37, 40)}},
    {4502, 'L', "VA S", {dm(78, 30), 3500000.0, 1000000.0, dm(36, 46), dm(37, 58), dm(36, 20)}},
    {4601, 'L', "WA N", {dm(120, 50), 500000.0, 0.0, dm(47, 30), dm(48, 44), dm(47, 0)}},
    {4602, 'L', "WA S", {dm(120, 30), 500000.0, 0.0, dm(45, 50), dm(47, 20), dm(45, 20)}},
    {4701, 'L', "WV N", {dm(79, 30), 600000.0, 0.0, dm(39, 0), dm(40, 15), dm(38, 30)}},
    {4702, 'L', "WV S", {dm(81, 0), 600000.0, 0.0, dm(37, 29), dm(38, 53), dm(37, 0)}},
    {4801, 'L', "WI N", {dm(90, 0), 600000.0, 0.0, dm(45, 34), dm(46, 46), dm(45, 10)}},
    {4802, 'L', "WI C", {dm(90, 0), 600000.0, 0.0, dm(44, 15), dm(45, 30), dm(43, 50)}},
    {4803, 'L', "WI S", {dm(90, 0), 600000.0, 0.0, dm(42, 44), dm(44, 4), dm(42, 0)}},
    {4901, 'T', "WY E", {dm(105, 10), 200000.0, dm(40, 30), 16000.0, 0.0, 0.0}},
    {4902, 'T', "WYEC", {dm(107, 20), 400000.0, dm(40, 30), 16000.0, 100000.0, 0.0}},
    {4903, 'T', "WYWC", {dm(108, 45), 600000.0, dm(40, 30), 16000.0, 0.0, 0.0}},
    {4904, 'T', "WY W", {dm(110, 5), 800000.0, dm(40, 30), 16000.0, 100000.0, 0.0}},
    {5200, 'L', "PRVI", {dm(66, 26), 200000.0, 200000.0, dm(18, 2), dm(18, 26), dm(17, 50)}},
    {5300, 'N', "AS  ", {0.0, 0.0, 0.0, 0.0, 0.0, 0.0}},
    {1600, 'L', "KY1Z", {dm(85, 45), 1500000.0, 1000000.0, dm(37, 5), dm(38, 40), dm(36, 20)}},
};

// The divisor that turns kA into the radius of curvature in the prime vertical, kA / w. It is 1 on
// the equator and falls to about 0.99665, the axis ratio, at the poles.
double w_of(double phi) {
  const double s = std::sin(phi);
  return std::sqrt(1.0 - kE2 * s * s);
}

// Isometric latitude.
double q_of(double phi) {
  // Takes radians and is odd in phi, with 0 on the equator. It grows without bound towards the
  // poles, where 1 - s or 1 + s becomes 0, so latitudes of exactly 90 degrees have no finite
  // value.
  const double e = std::sqrt(kE2);
  const double s = std::sin(phi);
  return 0.5 * (std::log((1.0 + s) / (1.0 - s)) - e * std::log((1.0 + e * s) / (1.0 - e * s)));
}

// Conformal latitude chi to geodetic latitude.
double from_conformal(double chi) {
  // A series in powers of e2 up to the fourth, so no iteration is needed. The correction vanishes
  // at the equator and at the poles and is largest near 45 degrees, where it adds about 0.0034
  // radian, or 0.19 degree.
  const double e2 = kE2, e4 = e2 * e2, e6 = e4 * e2, e8 = e6 * e2;
  return chi + (e2 / 2.0 + 5.0 * e4 / 24.0 + e6 / 12.0 + 13.0 * e8 / 360.0) * std::sin(2.0 * chi) +
         (7.0 * e4 / 48.0 + 29.0 * e6 / 240.0 + 811.0 * e8 / 11520.0) * std::sin(4.0 * chi) +
         (7.0 * e6 / 120.0 + 81.0 * e8 / 1120.0) * std::sin(6.0 * chi) +
         (4279.0 * e8 / 161280.0) * std::sin(8.0 * chi);
}

// Shared by both directions, which differ only in how they obtain the minor semi-axis b. A type T
// row holds central meridian, false easting, latitude of origin, scale denominator D and false
// northing, in that order; the sixth value is unused. D = 25000 gives a scale of 0.99996, while
// the 1.0 in the row of Hawaii zone 5 would give 0, hence its special case below.
TmConstants tm_constants(const Spcs83Zone& zone, double b) {
  TmConstants c{};
  c.cm = zone.p[0] / kDegPerRad;
  c.fe = zone.p[1];
  c.fn = zone.p[4];
  // Hawaii zone 5 is a secant-free zone: its scale is exactly 1.
  c.k0 = std::string(zone.abbreviation) == "HI 5" ? 1.0 : 1.0 - 1.0 / zone.p[3];
  // The third flattening, about 0.00168 for this ellipsoid. It is small enough for the series
  // below to stop at its fourth power.
  const double n = (kA - b) / (kA + b);
  c.n = n;
  // Radius of the sphere whose meridian is as long as the ellipsoid's; multiplied by a rectifying
  // latitude in radians it gives an arc length in metres.
  c.r = kA * (1.0 - n) * (1.0 - n * n) * (1.0 + 9.0 * n * n / 4.0 + 225.0 * std::pow(n, 4) / 64.0);
  c.u2 = -3.0 * n / 2.0 + 9.0 * std::pow(n, 3) / 16.0;
  c.u4 = 15.0 * n * n / 16.0 - 15.0 * std::pow(n, 4) / 32.0;
  c.u6 = -35.0 * std::pow(n, 3) / 48.0;
  const double phi0 = zone.p[2] / kDegPerRad;
  // Meridian arc from the equator to the latitude of origin. TM_FORWARD evaluates the same series
  // for the point, so the two cancel at the origin and the northing there is exactly the false
  // northing. Keep both expressions in step.
  c.s0 = c.r * (phi0 + c.u2 * std::sin(2.0 * phi0) + c.u4 * std::sin(4.0 * phi0) + c.u6 * std::sin(6.0 * phi0));
  return c;
}

// Looks a code up for the zone-list rule; reports and returns nullptr when it
// cannot be used. `lead` is the first character of the console lines.
const Spcs83Zone* usable_zone(int code, char lead) {
  // The table pointer it returns needs no release. On nullptr the converting drivers skip the code
  // and go on with the next one.
  const Spcs83Zone* zone = spcs83_zone(code);
  if (zone == nullptr) {
    qel::console_write_line(std::string(1, lead) + "IMPROPER STATE ZONE CODE-" + qel::text::fmt_i(code, 4));
    return nullptr;
  }
  // Such a row has to stop here: the drivers treat each type other than L and T as oblique
  // Mercator, and its zero constants would lead to divisions by zero.
  if (zone->type == 'N') {
    qel::console_write_line(std::string(1, lead) + "THE ZONE CONSTANTS ARE NOT " + "YET AVAILABLE FOR -" +
                            qel::text::fmt_i(code, 4));
    return nullptr;
  }
  return zone;
}

}  // namespace

// A view of the static table, not a copy. It includes the row of type N, so a caller that computes
// with the rows has to look at the type first.
std::span<const Spcs83Zone> spcs83_zone_table() { return kZones; }

// A linear search, because the rows are not in order of code: 5001 follows 102 and 1600 comes
// last. The pointer refers to the static table and stays valid for the whole run.
const Spcs83Zone* spcs83_zone(int code) {
  for (const Spcs83Zone& zone : kZones)
    if (zone.code == code) return &zone;
  return nullptr;
}

// ---- Lambert conformal conic ----

LambertConstants lambert_constants(const Spcs83Zone& zone) {
  // A type L row holds central meridian, false easting, false northing, southern and northern
  // standard parallel, and latitude of origin. The false northing is the third value here but the
  // fifth in a type T row, so the rows cannot be read alike.
  LambertConstants c{};
  c.cm = zone.p[0] / kDegPerRad;
  c.fe = zone.p[1];
  c.fn = zone.p[2];
  const double phis = zone.p[3] / kDegPerRad;
  const double phin = zone.p[4] / kDegPerRad;
  const double phib = zone.p[5] / kDegPerRad;
  // The cone constant, the ratio of an angle on the map to the longitude difference. It follows
  // from requiring true scale on both parallels. The two must differ, since equal parallels would
  // make this 0 / 0.
  c.sinp0 = std::log(w_of(phin) * std::cos(phis) / (w_of(phis) * std::cos(phin))) / (q_of(phin) - q_of(phis));
  // Map radius of the equator, where q is 0. It is set so that the radius at the southern parallel
  // gives a scale of exactly 1 there; the choice of sinp0 does the same for the northern one.
  c.k = kA * std::cos(phis) * std::exp(q_of(phis) * c.sinp0) / (w_of(phis) * c.sinp0);
  // Map radius of the latitude of origin, from which both directions count northings.
  c.rb = c.k / std::exp(q_of(phib) * c.sinp0);
  return c;
}

// Latitude and longitude are in radians, with longitude positive to the west as in the zone rows.
// The point is placed in polar coordinates about the apex of the cone, at radius r and angle
// theta, and then shifted to the false origin.
void LAMBERT_FORWARD(const LambertConstants& c, double lat, double lon, double& northing, double& easting,
                     double& convergence, double& scale) {
  // Central meridian minus longitude, because west is positive: a point to the east has the
  // smaller longitude, a positive theta and so a larger easting.
  const double theta = (c.cm - lon) * c.sinp0;
  const double r = c.k / std::exp(q_of(lat) * c.sinp0);
  // At the origin theta is 0 and r equals rb, which leaves only the false values. For zone 405,
  // 118 degrees west and 33 degrees 30 minutes north give northing 500000 and easting 2000000.
  northing = c.fn + c.rb - r * std::cos(theta);
  easting = c.fe + r * std::sin(theta);
  convergence = theta;
  // Length of a parallel on the map over its length on the ellipsoid. It is 1 on the two standard
  // parallels, below 1 between them and above 1 outside.
  scale = r * c.sinp0 * w_of(lat) / (kA * std::cos(lat));
}

void LAMBERT_INVERSE(const LambertConstants& c, double northing, double easting, double& lat, double& lon,
                     double& convergence, double& scale) {
  const double e = std::sqrt(kE2);
  const double de = easting - c.fe;
  // Distance southward from the apex of the cone, not from the origin. It is positive for points
  // south of the apex, which is what allows the plain arctangent of de / dn below.
  const double dn = c.rb + c.fn - northing;
  const double theta = std::atan(de / dn);
  lon = c.cm - theta / c.sinp0;
  const double r = std::sqrt(de * de + dn * dn);
  // Solves r = k / exp(q * sinp0) from the forward direction for the isometric latitude q, which
  // is then turned into a latitude.
  const double q = std::log(c.k / r) / c.sinp0;
  const double e2q = std::exp(2.0 * q);
  // This is tanh(q), the exact sine of the latitude on a sphere. On the ellipsoid it is the sine
  // of the conformal latitude, close enough to start Newton's method.
  double s = (e2q - 1.0) / (e2q + 1.0);
  for (int step = 0; step < 3; ++step) {
    // The unknown is the sine of the latitude, so the loop needs no trigonometric calls. f is q_of
    // written in terms of s, and the divisor in the next line is its derivative. A change to q_of
    // has to be repeated here, or the inverse no longer undoes the forward conversion.
    const double f = 0.5 * (std::log((1.0 + s) / (1.0 - s)) - e * std::log((1.0 + e * s) / (1.0 - e * s)));
    s -= (f - q) / (1.0 / (1.0 - s * s) - kE2 / (1.0 - kE2 * s * s));
  }
  lat = std::asin(s);
  convergence = theta;
  scale = r * c.sinp0 * w_of(lat) / (kA * std::cos(lat));
}

// ---- Oblique Mercator ----

ObliqueConstants oblique_constants(const Spcs83Zone& zone) {
  // The type O row holds the longitude of the centre, false easting, false northing, azimuth,
  // latitude of the centre and scale denominator. The azimuth is already in radians and must not
  // be divided by kDegPerRad like the other angles.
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
  // At least 1 for any latitude of the centre and exactly 1 on the equator, so the square roots of
  // d * d - 1 below have a real value.
  const double d = c.b * std::sqrt(1.0 - kE2) / (cosc * wc);
  // The logarithm is the inverse hyperbolic cosine of d. The forward conversion's s = b * q + lne
  // therefore satisfies cosh(s) = d at the centre.
  c.lne = std::log(d + std::sqrt(d * d - 1.0)) - c.b * q_of(phic);
  c.singam = std::sin(c.alpha) / d;
  c.cosgam = std::sqrt(1.0 - c.singam * c.singam);
  // Moves from the centre's longitude to the one where the skew axis has its zero point. With this
  // choice the centre falls exactly on the axis: its sin(delta) is -singam * sinh(s) / cosgam, the
  // terms in the logarithm of OBLIQUE_FORWARD cancel, and v is 0.
  c.lon0 = lonc + std::asin(c.singam * std::sqrt(d * d - 1.0) / c.cosgam) / c.b;
  return c;
}

// Radians in, west longitudes positive. u is the distance along the skew axis and v the distance
// across it; both are 0 where s and delta are 0, far south of the zone. That is why zone 5001
// carries a false northing of -5000000.
void OBLIQUE_FORWARD(const ObliqueConstants& c, double lat, double lon, double& northing, double& easting) {
  const double delta = c.b * (lon - c.lon0);
  const double s = c.b * q_of(lat) + c.lne;
  const double kab = c.k0 * c.a / c.b;
  // The plain arctangent holds while cos(delta) is positive, that is, while b times the longitude
  // difference from lon0 stays under 90 degrees.
  const double u = kab * std::atan((std::sinh(s) * c.cosgam - std::sin(delta) * c.singam) / std::cos(delta));
  const double v = kab * 0.5 *
                   std::log((std::cosh(s) - std::sinh(s) * c.singam - std::sin(delta) * c.cosgam) /
                            (std::cosh(s) + std::sinh(s) * c.singam + std::sin(delta) * c.cosgam));
  // Rotates the skew axes to north and east. For zone 5001 the azimuth has cosine 0.8 and sine
  // -0.6, so the northing is fn + 0.8 u + 0.6 v and the easting fe + 0.8 v - 0.6 u.
  northing = c.fn + u * std::cos(c.alpha) - v * std::sin(c.alpha);
  easting = c.fe + v * std::cos(c.alpha) + u * std::sin(c.alpha);
}

void OBLIQUE_INVERSE(const ObliqueConstants& c, double northing, double easting, double& lat, double& lon) {
  const double de = easting - c.fe;
  const double dn = northing - c.fn;
  const double kab = c.k0 * c.a / c.b;
  // Undoes the rotation with the transposed matrix. Dividing by kab, the same factor as in the
  // forward direction, leaves vp and up as pure numbers for the hyperbolic and circular functions.
  const double vp = (de * std::cos(c.alpha) - dn * std::sin(c.alpha)) / kab;
  const double up = (de * std::sin(c.alpha) + dn * std::cos(c.alpha)) / kab;
  const double s = 0.5 * std::log((std::cosh(vp) - std::sinh(vp) * c.singam + std::sin(up) * c.cosgam) /
                                  (std::cosh(vp) + std::sinh(vp) * c.singam - std::sin(up) * c.cosgam));
  // x is exp(q), with q the isometric latitude. The next line turns it into the conformal
  // latitude: x = 1 gives 0, the equator, and a growing x approaches 90 degrees.
  const double x = std::exp((s - c.lne) / c.b);
  const double chi = 2.0 * std::atan((x - 1.0) / (x + 1.0));
  lat = from_conformal(chi);
  // Subtracted because longitudes count westward: a point to the east of the axis has a positive
  // vp and needs a smaller longitude.
  lon = c.lon0 - std::atan((std::sinh(vp) * c.cosgam + std::sin(up) * c.singam) / std::cos(up)) / c.b;
}

// ---- Transverse Mercator ----

TmConstants tm_constants_flattening(const Spcs83Zone& zone) {
  // 1 - 1 / 298.257222101 is 0.99664718931882, the same as kAxisRatio to the digits shown, so both
  // directions work on practically the same ellipsoid. Changing only one of these constants would
  // spoil the round trip.
  return tm_constants(zone, kA * (1.0 - 1.0 / kInvFlattening));
}

TmConstants tm_constants_axis_ratio(const Spcs83Zone& zone) { return tm_constants(zone, kAxisRatio * kA); }

// Angles are radians, west positive. The northing starts from the meridian arc and adds even
// powers of l; the easting uses odd powers. On the central meridian l is 0, which leaves fn + k0 *
// (s - s0) and the false easting. The series are expansions about that meridian and lose accuracy
// with distance from it.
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
  // The series is subtracted because l grows to the west while eastings grow to the east.
  easting = c.fe - c.k0 * nu * l *
                       (1.0 + l2 * (1.0 - t2 + eta2) / 6.0 +
                        l4 * (5.0 - 18.0 * t2 + t4 + 14.0 * eta2 - 58.0 * t2 * eta2) / 120.0 +
                        l6 * (61.0 - 479.0 * t2 + 179.0 * t4 - t6) / 5040.0);
}

void TM_INVERSE(const TmConstants& c, double northing, double easting, double& lat, double& lon) {
  const double ep2 = kE2 / (1.0 - kE2);
  const double n = c.n, n2 = n * n, n3 = n2 * n, n4 = n3 * n;
  // Adding k0 * s0 back makes the arc count from the equator again; divided by k0 * r it is the
  // rectifying latitude in radians.
  const double om = (northing - c.fn + c.k0 * c.s0) / (c.k0 * c.r);
  // Footpoint latitude: the latitude on the central meridian that has the point's northing. A
  // series in n gives it directly, without iteration, and the terms below correct it for the
  // distance from the meridian.
  const double phif = om + (3.0 * n / 2.0 - 27.0 * n3 / 32.0) * std::sin(2.0 * om) +
                      (21.0 * n2 / 16.0 - 55.0 * n4 / 32.0) * std::sin(4.0 * om) +
                      (151.0 * n3 / 96.0) * std::sin(6.0 * om) + (1097.0 * n4 / 512.0) * std::sin(8.0 * om);
  const double cosf = std::cos(phif);
  const double nu = kA / w_of(phif);
  // Distance from the central meridian in units of the scaled radius of curvature, positive to the
  // east, opposite in sign to l in TM_FORWARD.
  const double q = (easting - c.fe) / (c.k0 * nu);
  const double t = std::tan(phif), t2 = t * t, t4 = t2 * t2, t6 = t4 * t2;
  const double eta2 = ep2 * cosf * cosf, eta4 = eta2 * eta2;
  const double q2 = q * q, q4 = q2 * q2, q6 = q4 * q2;
  // Only even powers of q occur, so points equally far east and west of the meridian get the same
  // latitude. North of the equator the correction lowers the footpoint latitude.
  lat = phif - (t / 2.0) * (1.0 + eta2) * q2 *
                   (1.0 - q2 * (5.0 + 3.0 * t2 + eta2 - 9.0 * t2 * eta2 - 4.0 * eta4) / 12.0 +
                    q4 * (61.0 + 90.0 * t2 + 45.0 * t4 + 46.0 * eta2 - 252.0 * t2 * eta2 - 60.0 * t4 * eta2) / 360.0);
  // Odd powers of q, subtracted from the central meridian since west is positive. The division by
  // cosf rules out a footpoint at the pole.
  lon = c.cm - (q / cosf) *
                   (1.0 - q2 * (1.0 + 2.0 * t2 + eta2) / 6.0 +
                    q4 * (5.0 + 28.0 * t2 + 24.0 * t4 + 6.0 * eta2 + 8.0 * t2 * eta2) / 120.0 -
                    q6 * (61.0 + 662.0 * t2 + 1320.0 * t4 + 720.0 * t6) / 5040.0);
}

// ---- Drivers ----

int SPCS83_TO_GEO(double northing, double easting, const ZoneList& zones, double& latitude, double& longitude) {
  // Returns radians, with longitude positive to the west; the caller converts to degrees and to
  // its own sign. Each usable code writes the same two outputs, so with several codes the last
  // usable one stands. A result of 0 means that they were not touched.
  int converted = 0;
  for (int code : zones) {
    // A zero ends the list, and codes after it are ignored: {101, 0, 102} converts for zone 101
    // only.
    if (code == 0) break;
    const Spcs83Zone* zone = usable_zone(code, '0');
    if (zone == nullptr) continue;
    // The Lambert routines also deliver convergence and scale; the drivers drop both.
    double conv = 0.0, scale = 0.0;
    switch (zone->type) {
      case 'L':
        LAMBERT_INVERSE(lambert_constants(*zone), northing, easting, latitude, longitude, conv, scale);
        break;
      case 'T':
        TM_INVERSE(tm_constants_axis_ratio(*zone), northing, easting, latitude, longitude);
        break;
      // Only type O arrives here, because usable_zone has already turned away type N.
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
  // Input is in degrees. With `east` set, an east longitude counted from 0 to 360 becomes a west
  // one: 242 east is 118 west, or 2.0595 radians. Without it the value has to be west-positive
  // already, as in the zone rows.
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
        // The constants are derived again for each call, so nothing is carried over from one point
        // to the next.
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

// Applies the same test as the converting drivers without computing anything. It goes on after a
// bad code so that each one is reported, and a single bad code is enough for -1. A list that
// starts with 0 passes with status 0.
void SPCS83_ZONE_CHECK(const ZoneList& zones, int& status) {
  status = 0;
  for (int code : zones) {
    if (code == 0) break;
    if (usable_zone(code, '0') == nullptr) status = -1;
  }
}
