// State Plane 1983: the zone-constant table, zone origins, round trips for
// every zone, an independent check against the GCTP projection package, and
// the zone-list rule with its console messages.
#include <gtest/gtest.h>

#include <cmath>
#include <set>
#include <string>
#include <utility>

#include "io/spcs83.h"
#include "base/platform.h"

extern "C" {
#include <gctp/proj.h>
}

namespace {

constexpr double kDeg = 57.29577951308232;

// Packed degrees-minutes-seconds (DDDMMMSSS.SS) of decimal degrees, as GCTP takes angles.
double packed_dms(double degrees) {
  const double sign = degrees < 0 ? -1.0 : 1.0;
  double a = std::fabs(degrees);
  const double d = std::floor(a);
  a = (a - d) * 60.0;
  const double m = std::floor(a);
  const double s = (a - m) * 60.0;
  return sign * (d * 1000000.0 + m * 1000.0 + s);
}

// GCTP: geographic degrees (east positive) to a Lambert or transverse
// Mercator grid on GRS 80 with the zone's constants; false when refused.
bool gctp_grid(const Spcs83Zone& z, double lon_east, double lat, double& easting, double& northing) {
  double in[2] = {lon_east, lat}, out[2] = {0.0, 0.0};
  double inparm[15] = {}, outparm[15] = {};
  long insys = 0, inzone = 0, inunit = 4, insph = 8, ipr = -1, jpr = -1;
  long outsys, outzone = 0, outunit = 2, outsph = 8, iflg = 0;
  if (z.type == 'T') {
    outsys = 9;
    outparm[2] = std::string(z.abbreviation) == "HI 5" ? 1.0 : 1.0 - 1.0 / z.p[3];
    outparm[4] = packed_dms(-z.p[0]);
    outparm[5] = packed_dms(z.p[2]);
    outparm[6] = z.p[1];
    outparm[7] = z.p[4];
  } else {
    outsys = 4;
    outparm[2] = packed_dms(z.p[3]);
    outparm[3] = packed_dms(z.p[4]);
    outparm[4] = packed_dms(-z.p[0]);
    outparm[5] = packed_dms(z.p[5]);
    outparm[6] = z.p[1];
    outparm[7] = z.p[2];
  }
  char none[] = "";
  gctp(in, &insys, &inzone, inparm, &inunit, &insph, &ipr, none, &jpr, none, out, &outsys, &outzone, outparm,
       &outunit, &outsph, none, none, &iflg);
  easting = out[0];
  northing = out[1];
  return iflg == 0;
}

// Origin of a zone's grid: (central meridian, latitude of origin) in degrees,
// and the false coordinates there.
struct Origin {
  double lon, lat, easting, northing;
};
Origin origin_of(const Spcs83Zone& z) {
  if (z.type == 'T') return {z.p[0], z.p[2], z.p[1], z.p[4]};
  return {z.p[0], z.p[5], z.p[1], z.p[2]};
}

// A point inside the zone: north of the origin and west of the central meridian.
void test_point(const Spcs83Zone& z, double& lon_west, double& lat) {
  if (z.type == 'O') {
    lon_west = 134.5;  // near Juneau
    lat = 58.3;
  } else if (z.type == 'L') {
    lon_west = z.p[0] + 1.2;
    lat = 0.5 * (z.p[3] + z.p[4]) + 0.3;
  } else {
    lon_west = z.p[0] + 0.9;
    lat = z.p[2] + 2.0;
  }
}

}  // namespace

TEST(Spcs83Table, HoldsEverySelectableZoneOnceWithThePublishedTellingRows) {
  const auto table = spcs83_zone_table();
  EXPECT_EQ(table.size(), 125u);  // 135 rows less the ten rows of code 0
  std::set<int> codes;
  for (const auto& z : table) {
    EXPECT_TRUE(codes.insert(z.code).second) << z.code;
    EXPECT_TRUE(z.type == 'T' || z.type == 'L' || z.type == 'O' || z.type == 'N') << z.code;
    if (z.type == 'N') {
      EXPECT_EQ(z.code, 5300);
    }
  }
  for (int nad27_only : {407, 2501, 2502, 2503, 2601, 2602, 3901, 3902}) EXPECT_EQ(spcs83_zone(nad27_only), nullptr);

  struct Row {
    int code;
    char type;
    double p[6];
  };
  const Row telling[] = {
      // Angles in degrees and minutes, to the precision of a double.
      {101, 'T', {85 + 50 / 60.0, 200000, 30.5, 25000, 0, 0}},
      {1301, 'T', {85 + 40 / 60.0, 100000, 37.5, 30000, 250000, 0}},
      {2701, 'T', {115 + 35 / 60.0, 200000, 34.75, 10000, 8000000, 0}},
      {5105, 'T', {160 + 10 / 60.0, 500000, 21 + 40 / 60.0, 1, 0, 0}},
      {5001, 'O', {133 + 40 / 60.0, 5000000, -5000000, -0.6435011087932844, 57, 10000}},
      {5010, 'L', {176, 1000000, 0, 51 + 50 / 60.0, 53 + 50 / 60.0, 51}},
      {501, 'L', {105.5, 914401.8289, 304800.6096, 39 + 43 / 60.0, 40 + 47 / 60.0, 39 + 20 / 60.0}},
      {1600, 'L', {85.75, 1500000, 1000000, 37 + 5 / 60.0, 38 + 40 / 60.0, 36 + 20 / 60.0}},
      {5200, 'L', {66 + 26 / 60.0, 200000, 200000, 18 + 2 / 60.0, 18 + 26 / 60.0, 17 + 50 / 60.0}},
  };
  for (const Row& r : telling) {
    const Spcs83Zone* z = spcs83_zone(r.code);
    ASSERT_NE(z, nullptr) << r.code;
    EXPECT_EQ(z->type, r.type) << r.code;
    for (int k = 0; k < 6; ++k) EXPECT_DOUBLE_EQ(z->p[k], r.p[k]) << r.code << " p" << k + 1;
  }
}

TEST(Spcs83Convert, EveryZoneOriginGivesItsFalseEastingAndNorthing) {
  for (const auto& z : spcs83_zone_table()) {
    if (z.type != 'T' && z.type != 'L') continue;
    const Origin o = origin_of(z);
    double northing = -1.0, easting = -1.0;
    ASSERT_EQ(GEO_TO_SPCS83(o.lon, o.lat, {z.code, 0, 0}, false, northing, easting), 1) << z.code;
    EXPECT_NEAR(easting, o.easting, 1e-6) << z.code;
    EXPECT_NEAR(northing, o.northing, 1e-6) << z.code;
    double lat = 0.0, lon = 0.0;
    ASSERT_EQ(SPCS83_TO_GEO(o.northing, o.easting, {z.code, 0, 0}, lat, lon), 1) << z.code;
    EXPECT_NEAR(lat * kDeg, o.lat, 1e-9) << z.code;
    EXPECT_NEAR(lon * kDeg, o.lon, 1e-9) << z.code;
  }
}

TEST(Spcs83Convert, EverySelectableZoneRoundTrips) {
  for (const auto& z : spcs83_zone_table()) {
    if (z.type == 'N') continue;
    double lon = 0.0, lat = 0.0;
    test_point(z, lon, lat);
    double northing = 0.0, easting = 0.0;
    ASSERT_EQ(GEO_TO_SPCS83(lon, lat, {z.code, 0, 0}, false, northing, easting), 1) << z.code;
    double lat2 = 0.0, lon2 = 0.0;
    ASSERT_EQ(SPCS83_TO_GEO(northing, easting, {z.code, 0, 0}, lat2, lon2), 1) << z.code;
    // 1e-9 degree is about 0.1 mm.
    EXPECT_NEAR(lat2 * kDeg, lat, 1e-9) << z.code;
    EXPECT_NEAR(lon2 * kDeg, lon, 1e-9) << z.code;
  }
}

TEST(Spcs83Convert, LambertAndTransverseMercatorZonesAgreeWithGctpToAMillimetre) {
  int checked = 0;
  for (const auto& z : spcs83_zone_table()) {
    if (z.type != 'T' && z.type != 'L') continue;
    double lon = 0.0, lat = 0.0;
    test_point(z, lon, lat);
    double northing = 0.0, easting = 0.0;
    GEO_TO_SPCS83(lon, lat, {z.code, 0, 0}, false, northing, easting);
    double ge = 0.0, gn = 0.0;
    ASSERT_TRUE(gctp_grid(z, -lon, lat, ge, gn)) << z.code;
    EXPECT_NEAR(easting, ge, 1e-3) << z.code;
    EXPECT_NEAR(northing, gn, 1e-3) << z.code;
    ++checked;
  }
  EXPECT_EQ(checked, 123);
}

TEST(Spcs83Convert, Hawaii5HasScaleExactlyOneOnItsCentralMeridian) {
  // On the central meridian the grid distance north of the origin is k0 times
  // the meridian arc; a scale of 1 - 1/1 would give no distance at all.
  const Spcs83Zone* z = spcs83_zone(5105);
  const TmConstants c = tm_constants_flattening(*z);
  EXPECT_EQ(c.k0, 1.0);
  EXPECT_DOUBLE_EQ(tm_constants_flattening(*spcs83_zone(5104)).k0, 1.0 - 1.0 / 100000.0);
  double northing = 0.0, easting = 0.0;
  GEO_TO_SPCS83(z->p[0], z->p[2] + 1.0, {5105, 0, 0}, false, northing, easting);
  EXPECT_NEAR(northing, 110750.0, 100.0);  // one degree of meridian arc near 22 N
  EXPECT_DOUBLE_EQ(easting, 500000.0);
}

TEST(Spcs83Convert, EastFlagTakesTheLongitudeAsEastPositive) {
  double n1 = 0.0, e1 = 0.0, n2 = 0.0, e2 = 0.0;
  GEO_TO_SPCS83(81.3, 28.4, {901, 0, 0}, false, n1, e1);
  GEO_TO_SPCS83(360.0 - 81.3, 28.4, {901, 0, 0}, true, n2, e2);
  EXPECT_NEAR(n1, n2, 1e-6);
  EXPECT_NEAR(e1, e2, 1e-6);
}

TEST(Spcs83ZoneList, ZeroEndsTheListAndRejectedCodesLeaveTheOutputs) {
  struct Case {
    ZoneList zones;
    int converted;
    const char* inverse_console;  // what SPCS83_TO_GEO writes
    const char* forward_console;  // what GEO_TO_SPCS83 writes
  };
  const Case cases[] = {
      {{3104, 0, 9999}, 1, "", ""},
      {{5300, 0, 0}, 0, "0THE ZONE CONSTANTS ARE NOT YET AVAILABLE FOR -5300\n",
       " THE ZONE CONSTANTS ARE NOT YET AVAILABLE FOR -5300\n"},
      {{2501, 0, 0}, 0, "0IMPROPER STATE ZONE CODE-2501\n", " IMPROPER STATE ZONE CODE-2501\n"},
      {{2501, 3104, 0}, 1, "0IMPROPER STATE ZONE CODE-2501\n", " IMPROPER STATE ZONE CODE-2501\n"},
  };
  for (const Case& c : cases) {
    {
      qel::ConsoleCapture console;
      double lat = 7.0, lon = 8.0;
      EXPECT_EQ(SPCS83_TO_GEO(70000.0, 300000.0, c.zones, lat, lon), c.converted);
      if (c.converted == 0) {
        EXPECT_EQ(lat, 7.0);
        EXPECT_EQ(lon, 8.0);
      } else {
        EXPECT_NEAR(lat * kDeg, 40.8, 0.1);
      }
      EXPECT_EQ(console.text(), c.inverse_console);
    }
    {
      qel::ConsoleCapture console;
      double northing = 7.0, easting = 8.0;
      EXPECT_EQ(GEO_TO_SPCS83(73.5, 40.8, c.zones, false, northing, easting), c.converted);
      if (c.converted == 0) {
        EXPECT_EQ(northing, 7.0);
        EXPECT_EQ(easting, 8.0);
      }
      EXPECT_EQ(console.text(), c.forward_console);
    }
    int status = 5;
    {
      qel::ConsoleCapture console;
      SPCS83_ZONE_CHECK(c.zones, status);
    }
    EXPECT_EQ(status, c.zones[0] == 3104 ? 0 : -1);
  }
}

TEST(Spcs83Convert, AlaskaObliqueZoneCentreLiesOnTheSkewAxisAndPointsRoundTrip) {
  // The skew axis (v = 0) passes through the centre of the zone, so the
  // centre's offset from the false origin points along the azimuth atan(-3/4).
  double northing = 0.0, easting = 0.0;
  ASSERT_EQ(GEO_TO_SPCS83(133.6666667, 57.0, {5001, 0, 0}, false, northing, easting), 1);
  const double de = easting - 5000000.0, dn = northing + 5000000.0;
  EXPECT_NEAR(de / dn, -0.75, 1e-9);
  EXPECT_GT(dn, 5000000.0);  // the axis is measured from the equator of the aposphere
  for (const auto& [lon, lat] : {std::pair{134.4197, 58.3019}, std::pair{141.0, 60.0}, std::pair{130.0, 54.7}}) {
    GEO_TO_SPCS83(lon, lat, {5001, 0, 0}, false, northing, easting);
    double lat2 = 0.0, lon2 = 0.0;
    SPCS83_TO_GEO(northing, easting, {5001, 0, 0}, lat2, lon2);
    EXPECT_NEAR(lat2 * kDeg, lat, 1e-9);
    EXPECT_NEAR(lon2 * kDeg, lon, 1e-9);
  }
}
