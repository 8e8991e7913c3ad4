// UTM and UPS: the zone rule, a published transverse Mercator example, the
// GCTP package as an independent reference, the hemisphere and polar
// decisions of the band, and the refusals with their console lines.
#include <gtest/gtest.h>

#include <cmath>
#include <string>
#include <tuple>

#include "io/utm.h"
#include "base/platform.h"

extern "C" {
#include <gctp/proj.h>
}

namespace {
constexpr double kDeg = 57.29577951308232;
}

// The zone is that of the longitude, the central meridian that of the zone
// (the exceptions around Norway and Svalbard move zone boundaries only), the
// band the nearest one on the latitude's side of the equator, of 84 N and of
// 80 S.
TEST(UtmZone, ZoneBandAndCentralMeridian) {
  struct Case {
    double lon, lat;
    int zone, band;
    double cm_deg;
  };
  const Case cases[] = {
      {3.0, 60.0, 31, 18, 3.0},  // Norway: the zone's own central meridian
      {2.9, 60.0, 31, 18, 3.0},
      {9.0, 75.0, 32, 19, 9.0},  // Svalbard
      {5.0, 75.0, 31, 19, 3.0},
      {35.0, 75.0, 36, 19, 33.0},
      {-177.0, 0.0, 1, 10, -177.0},
      {-81.0, 30.0, 17, 14, -81.0},
      {-81.0, 84.0, 17, 20, -81.0},    // 84 exactly is not polar, nor is its band
      {-81.0, 84.0001, 17, 21, 0.0},   // north of 84: UPS, central meridian 0
      {10.0, -80.0, 32, 0, 9.0},       // 80 S exactly is not polar
      {10.0, -80.0001, 32, -1, 0.0},   // south of it the band is polar too
      {10.0, -83.9, 32, -1, 0.0},
      {-60.0, -4.0, 21, 9, -57.0},     // (80 - 4) / 8 = 9.5 would round to the equator band
      {-60.0, -0.001, 21, 9, -57.0},
      {-60.0, -4.1, 21, 9, -57.0},
      {-60.0, 0.0, 21, 10, -57.0},
  };
  for (const Case& c : cases) {
    UtmZone z;
    double cm = 99.0;
    UTM_ZONE(c.lon, c.lat, z, cm);
    EXPECT_EQ(z.zone, c.zone) << c.lon << " " << c.lat;
    EXPECT_EQ(z.band, c.band) << c.lon << " " << c.lat;
    EXPECT_NEAR(cm * kDeg, c.cm_deg, 1e-12) << c.lon << " " << c.lat;
  }
}

TEST(UtmConvert, MatchesThePublishedClarke1866Example) {
  // USGS Professional Paper 1395, transverse Mercator on the Clarke 1866
  // ellipsoid: 40.5 N, 73.5 W, central meridian 75 W, k0 0.9996 gives
  // x = 127106.5 m, y = 4484124.4 m (before the false easting).
  double e = 0.0, n = 0.0;
  ASSERT_EQ(GEO_TO_UTM(-73.5, 40.5, e, n, UtmZone{18, 16}, -75.0 / kDeg, 1), 0);
  EXPECT_NEAR(e, 500000.0 + 127106.5, 0.05);
  EXPECT_NEAR(n, 4484124.4, 0.05);
  double lon = 0.0, lat = 0.0;
  ASSERT_EQ(UTM_TO_GEO(e, n, lon, lat, UtmZone{18, 15}, 1), 0);
  EXPECT_NEAR(lon, -73.5, 1e-8);
  EXPECT_NEAR(lat, 40.5, 1e-8);
}

TEST(UtmConvert, AgreesWithGctpUtmOnGrs80ToCentimetres) {
  // GCTP's UTM system (code 1) with the GRS 80 spheroid (code 8).
  const double points[][2] = {{-81.0, 30.0}, {-83.4, 27.2}, {-78.3, 45.9}, {-80.2, 0.5}, {-82.7, 70.0}, {-79.1, -33.0}};
  for (const auto& p : points) {
    UtmZone z;
    double cm = 0.0;
    UTM_ZONE(p[0], p[1], z, cm);
    double e = 0.0, n = 0.0;
    GEO_TO_UTM(p[0], p[1], e, n, z, cm, 3);

    double in[2] = {p[0], p[1]}, out[2] = {0.0, 0.0};
    double inparm[15] = {}, outparm[15] = {};
    long insys = 0, inzone = 0, inunit = 4, insph = 8, ipr = -1, jpr = -1;
    long outsys = 1, outzone = p[1] < 0 ? -17 : 17, outunit = 2, outsph = 8, iflg = 0;
    char none[] = "";
    gctp(in, &insys, &inzone, inparm, &inunit, &insph, &ipr, none, &jpr, none, out, &outsys, &outzone, outparm,
         &outunit, &outsph, none, none, &iflg);
    ASSERT_EQ(iflg, 0);
    EXPECT_NEAR(e, out[0], 0.01) << p[0] << " " << p[1];
    EXPECT_NEAR(n, out[1], 0.01) << p[0] << " " << p[1];

    double lon = 0.0, lat = 0.0;
    UTM_TO_GEO(e, n, lon, lat, z, 3);
    EXPECT_NEAR(lon, p[0], 1e-8);
    EXPECT_NEAR(lat, p[1], 1e-8);
  }
}

// The band of the zone record decides the projection in both directions: a
// point just south of the equator has a northing just below 10000000 m in a
// southern band and a small negative one in a northern band; read back with
// the band it was made with it returns, with the other band it does not.
TEST(UtmConvert, TheBandDecidesTheHemisphereBothWays) {
  double south_e = 0.0, south_n = 0.0, north_e = 0.0, north_n = 0.0;
  GEO_TO_UTM(-81.0, -0.001, south_e, south_n, UtmZone{17, 9}, -81.0 / kDeg, 3);
  GEO_TO_UTM(-81.0, -0.001, north_e, north_n, UtmZone{17, 10}, -81.0 / kDeg, 3);
  EXPECT_LT(south_n, 10000000.0);
  EXPECT_GT(south_n, 10000000.0 - 200.0);
  EXPECT_LT(north_n, 0.0);
  EXPECT_GT(north_n, -200.0);
  EXPECT_NEAR(south_n - north_n, 10000000.0, 1e-6);
  double lon = 0.0, lat = 0.0;
  UTM_TO_GEO(south_e, south_n, lon, lat, UtmZone{17, 9}, 3);
  EXPECT_NEAR(lat, -0.001, 1e-9);
  UTM_TO_GEO(north_e, north_n, lon, lat, UtmZone{17, 10}, 3);
  EXPECT_NEAR(lat, -0.001, 1e-9);
  UTM_TO_GEO(south_e, south_n, lon, lat, UtmZone{17, 10}, 3);  // a southern northing read as northern
  EXPECT_GT(lat, 89.0);
}

TEST(UtmConvert, PolarPointsRoundTripThroughUps) {
  for (const auto& [lon, lat, band] : {std::tuple{30.0, 85.0, 21}, std::tuple{-120.0, 88.5, 21},
                                       std::tuple{30.0, -85.0, -1}, std::tuple{-150.0, -81.0, -1}}) {
    double e = 0.0, n = 0.0;
    GEO_TO_UTM(lon, lat, e, n, UtmZone{31, band}, 0.0, 3);
    EXPECT_NEAR(std::hypot(e - 2000000.0, n - 2000000.0), (90.0 - std::fabs(lat)) * 111400.0 * 0.994,
                0.01 * (90.0 - std::fabs(lat)) * 111400.0);
    double lon2 = 0.0, lat2 = 0.0;
    ASSERT_EQ(UTM_TO_GEO(e, n, lon2, lat2, UtmZone{31, band}, 3), 0);
    EXPECT_NEAR(lat2, lat, 1e-11);
    EXPECT_NEAR(lon2, lon, 1e-11);
  }
}

TEST(UtmConvert, RefusalsReportAndLeaveTheOutputs) {
  struct Case {
    UtmZone zone;
    int datum;
    const char* console;
  };
  const Case cases[] = {
      {{0, 14}, 3, " Invalid grid zone format:  0 14\n Unable to translate UTM to LL\n"},
      {{62, 14}, 3, " Invalid grid zone format:  62 14\n Unable to translate UTM to LL\n"},
      {{17, 14}, 4, " Unknown datum:  4\n"},
  };
  for (const Case& c : cases) {
    qel::ConsoleCapture console;
    double lon = 5.0, lat = 6.0;
    EXPECT_EQ(UTM_TO_GEO(500000.0, 3000000.0, lon, lat, c.zone, c.datum), -1);
    EXPECT_EQ(lon, 5.0);
    EXPECT_EQ(lat, 6.0);
    EXPECT_EQ(console.text(), c.console);
  }
  {
    qel::ConsoleCapture console;
    double lon = 0.0, lat = 0.0;
    EXPECT_EQ(UTM_TO_GEO(500000.0, 3000000.0, lon, lat, UtmZone{61, 14}, 3), 0);  // 61 passes the range test
    EXPECT_EQ(console.text(), "");
    double e = 1.0, n = 2.0;
    EXPECT_EQ(GEO_TO_UTM(-81.0, 30.0, e, n, UtmZone{}, 0.0, 0), -1);
    EXPECT_EQ(e, 1.0);
    EXPECT_EQ(console.text(), " Unknown datum:  0\n");
  }
  int status = 0;
  double cm = 0.0;
  {
    qel::ConsoleCapture console;
    UTM_ZONE_FROM_GRID(UtmZone{0, 10}, cm, status);
  }
  EXPECT_EQ(status, -1);
  UTM_ZONE_FROM_GRID(UtmZone{17, 14}, cm, status);
  EXPECT_EQ(status, 0);
  EXPECT_NEAR(cm * kDeg, -81.0, 1e-12);
  UTM_ZONE_FROM_GRID(UtmZone{17, 21}, cm, status);
  EXPECT_EQ(cm, 0.0);
}
