// Projection records and CONVERT_PROJECTION: the default record, the zone
// names, the branch table on each datum (GCTP for NAD27, the model's own
// conversions for NAD83), its fatal messages, and the sign, zone and
// hemisphere rules.
#include <gtest/gtest.h>

#include <cmath>
#include <string>
#include <vector>

#include "GRID_DATA.h"
#include "io/projection.h"
#include "io/utm.h"
#include "base/platform.h"
#include "support/run_helpers.h"

namespace {

using qel::test::DiagFileScope;
using qel::test::run_expecting_stop;

proj_rec record(int datum, int system, int zone, int units) {
  proj_rec r;
  r.hdatum = datum;
  r.hsystem = system;
  r.hzone = zone;
  r.hunits = units;
  return r;
}

class ConvertProjection : public ::testing::Test {
 protected:
  void SetUp() override {
    auto& names = GRID_DATA::proj_names;
    const char* list[] = {"GEOGRAPHIC", "UTM", "STATE_PLANE", "ALBERS_CONICAL_EQUAL-AREA", "LAMBERT_CONFORMAL_CONIC"};
    names.allocate(0, 22);
    for (int i = 0; i <= 22; ++i) names(i) = i < 5 ? list[i] : "OTHER";
    names(22) = "LOCAL";
    saved_avg_lat_ = GRID_DATA::avg_lat;
  }
  void TearDown() override { GRID_DATA::avg_lat = saved_avg_lat_; }
  float saved_avg_lat_ = 0.0f;
  DiagFileScope diag_;
};

}  // namespace

TEST(ProjectionRecord, DefaultIsLocalInMetresAndKeepsTheZone) {
  proj_rec r = record(1, 1, 17, 4);
  r.vdatum = 7;
  r.vunits = 1;
  r.voffset = 2.5f;
  DEFAULT_PROJECTION(r);
  EXPECT_EQ(r.hdatum, 2);
  EXPECT_EQ(r.hsystem, 22);
  EXPECT_EQ(r.hzone, 17);
  EXPECT_EQ(r.hunits, 2);
  EXPECT_EQ(r.vdatum, 9);
  EXPECT_EQ(r.vunits, 2);
  EXPECT_EQ(r.voffset, 0.0f);
  SET_PROJECTION(r, 3);
  EXPECT_EQ(r.hdatum + r.hsystem + r.hunits + r.vdatum + r.vunits, 15);
  EXPECT_EQ(r.hzone, 17);
  EXPECT_EQ(r.voffset, 3.0f);
}

TEST(StatePlaneZoneCode, MatchesNamesWithUnderscoresAndAnyCase) {
  struct Case {
    const char* name;
    const char* code;  // "" : no match, the code text stays "keep"
  };
  const Case cases[] = {
      {"new_york_long_island_zone", "3104"},
      {"alaska_zone_10", "5010"},
      {"Alaska Zone 1", "5001"},
      {"South Carolina", "3900"},
      {"SOUTH_CAROLINA_NORTH_ZONE_(NAD27)", "3901"},
      {"FLORIDA_EAST_ZONE      ", "0901"},
      {"florida_east_zone__", "0901"},
      {"Wyoming_West_Zone", "4904"},
      {" FLORIDA EAST ZONE", ""},    // a leading blank matters
      {"FLORIDA EAST", ""},
      {"KENTUCKY SINGLE ZONE", ""},  // known to the conversions, not to the names
      {"", ""},
  };
  for (const Case& c : cases) {
    std::string code = "keep";
    STATE_PLANE_ZONE_CODE(c.name, code);
    EXPECT_EQ(code, *c.code ? c.code : "keep") << c.name;
  }
}

TEST_F(ConvertProjection, DifferentDatumsStop) {
  std::vector<float> x{1.0f}, y{2.0f};
  EXPECT_EQ(run_expecting_stop([&] { CONVERT_PROJECTION(record(0, 0, 0, 4), record(1, 0, 0, 4), 1, x.data(), y.data()); }),
            1);
  EXPECT_NE(diag_.text().find("Cannot convert between different Horizontal Projections"), std::string::npos);
}

TEST_F(ConvertProjection, CasesThatConvertNothing) {
  struct Case {
    proj_rec source, target;
    int n;
  };
  const Case cases[] = {
      {record(1, 1, 17, 2), record(1, 1, 17, 2), 1},   // same system, zone and units
      {record(1, 0, 5, 4), record(1, 0, 9, 4), 1},     // geographic: the zone is not part of it
      {record(2, 1, 17, 2), record(2, 2, 901, 1), 1},  // LOCAL datum, whatever the systems
      {record(1, 4, 0, 2), record(1, 0, 0, 4), 1},     // NAD83 from a system beyond State Plane
      {record(1, 1, 17, 2), record(1, 1, 17, 1), 0},   // n = 0: not even the pair test
      {record(1, 1, 17, 2), record(1, 1, 17, 1), -3},
      {record(0, 0, 0, 4), record(0, 1, 17, 2), 0},    // NAD27, n = 0
      {record(7, 0, 0, 4), record(7, 1, 17, 2), 1},    // an unknown datum code
  };
  for (const Case& c : cases) {
    std::vector<float> x{-81.5f}, y{30.25f};
    qel::ConsoleCapture console;
    CONVERT_PROJECTION(c.source, c.target, c.n, x.data(), y.data());
    EXPECT_EQ(x[0], -81.5f);
    EXPECT_EQ(y[0], 30.25f);
    EXPECT_EQ(console.text(), "");
  }
  EXPECT_EQ(diag_.text(), "");
}

TEST_F(ConvertProjection, UnsupportedNad83PairsStopNamingBothSystems) {
  struct Case {
    proj_rec source, target;
    const char* from;
    const char* to;
  };
  const Case cases[] = {
      {record(1, 1, 17, 2), record(1, 1, 17, 1), "UTM", "UTM"},  // metres to feet
      {record(1, 1, 17, 2), record(1, 1, 18, 2), "UTM", "UTM"},  // another zone is another projection
      {record(1, 2, 901, 2), record(1, 2, 902, 2), "STATE_PLANE", "STATE_PLANE"},
      {record(1, 1, 17, 2), record(1, 2, 901, 2), "UTM", "STATE_PLANE"},
      {record(1, 0, 0, 4), record(1, 22, 0, 2), "GEOGRAPHIC", "LOCAL"},
  };
  for (const Case& c : cases) {
    DiagFileScope diag;
    std::vector<float> x{500000.0f}, y{3000000.0f};
    EXPECT_EQ(run_expecting_stop([&] { CONVERT_PROJECTION(c.source, c.target, 1, x.data(), y.data()); }), 1);
    const std::string expected = std::string("ERROR: Cannot convert from\n") + c.from + "\n to\n" + c.to + "\n";
    EXPECT_NE(diag.text().find(expected), std::string::npos) << diag.text();
  }
}

TEST_F(ConvertProjection, Nad83GeographicAndUtmRoundTrip) {
  GRID_DATA::avg_lat = 30.0f;
  const proj_rec geo = record(1, 0, 0, 4), utm = record(1, 1, 17, 2);
  qel::Array1<float> x(3), y(3);
  x(1) = -81.0f; y(1) = 30.0f;
  x(2) = -82.25f; y(2) = 28.5f;
  x(3) = -80.0f; y(3) = 31.75f;
  CONVERT_PROJECTION(geo, utm, 3, x, y);
  // On the central meridian of zone 17 the easting is the false easting.
  EXPECT_NEAR(x(1), 500000.0f, 0.01f);
  double e = 0.0, n = 0.0;
  GEO_TO_UTM(-82.25, 28.5, e, n, UtmZone{17, 14}, -81.0 / 57.29577951308232, 3);  // band of 30 N
  EXPECT_EQ(x(2), static_cast<float>(e));
  EXPECT_EQ(y(2), static_cast<float>(n));
  CONVERT_PROJECTION(utm, geo, 3, x, y);
  EXPECT_NEAR(x(2), -82.25f, 2e-5f);
  EXPECT_NEAR(y(2), 28.5f, 2e-5f);
  EXPECT_NEAR(x(3), -80.0f, 2e-5f);
  EXPECT_NEAR(y(3), 31.75f, 2e-5f);
}

TEST_F(ConvertProjection, SouthernUtmNorthingsFollowTheSignOfTheAverageLatitude) {
  const proj_rec geo = record(1, 0, 0, 4), utm = record(1, 1, 17, 2);
  double e = 0.0, n = 0.0;
  GEO_TO_UTM(-80.5, -2.0, e, n, UtmZone{17, 9}, -81.0 / 57.29577951308232, 3);  // southern band
  // An average latitude of -2 rounds to the equator band, yet the grid lies
  // south of the equator.
  GRID_DATA::avg_lat = -2.0f;
  std::vector<float> x{static_cast<float>(e)}, y{static_cast<float>(n)};
  CONVERT_PROJECTION(utm, geo, 1, x.data(), y.data());
  EXPECT_NEAR(y[0], -2.0f, 1e-4f);
  EXPECT_NEAR(x[0], -80.5f, 1e-4f);
  EXPECT_EQ(diag_.text(), "");
  // An average latitude of 0 (its default) is taken as north, with a warning.
  GRID_DATA::avg_lat = 0.0f;
  x = {static_cast<float>(e)};
  y = {static_cast<float>(n)};
  CONVERT_PROJECTION(utm, geo, 1, x.data(), y.data());
  EXPECT_GT(y[0], 80.0f);
  EXPECT_NE(diag_.text().find("WARNING: UTM coordinates are taken as northern hemisphere:"), std::string::npos);
}

TEST_F(ConvertProjection, Nad83StatePlaneRoundTripsIncludingEastOf180) {
  const proj_rec geo = record(1, 0, 0, 4);
  struct Case {
    int zone;
    float lon, lat;
  };
  const Case cases[] = {{901, -80.5f, 27.25f}, {3104, -73.25f, 40.75f}, {5010, -175.0f, 52.5f}, {5010, 179.5f, 52.0f}};
  for (const Case& c : cases) {
    const proj_rec sp = record(1, 2, c.zone, 2);
    std::vector<float> x{c.lon}, y{c.lat};
    CONVERT_PROJECTION(geo, sp, 1, x.data(), y.data());
    EXPECT_GT(x[0], 0.0f);
    CONVERT_PROJECTION(sp, geo, 1, x.data(), y.data());
    EXPECT_NEAR(x[0], c.lon, 1e-4f) << c.zone;
    EXPECT_NEAR(y[0], c.lat, 1e-4f) << c.zone;
  }
  // 179.5 E lies west of the zone's central meridian 176 W.
  std::vector<float> x{179.5f}, y{52.0f};
  CONVERT_PROJECTION(geo, record(1, 2, 5010, 2), 1, x.data(), y.data());
  EXPECT_LT(x[0], 1000000.0f);
}

TEST_F(ConvertProjection, RefusedPointsStopNamingThePoint) {
  struct Case {
    proj_rec source, target;
  };
  const Case cases[] = {
      {record(1, 0, 0, 4), record(1, 2, 5300, 2)},  // zone without constants
      {record(1, 2, 2501, 2), record(1, 0, 0, 4)},  // a NAD27-only zone code
      {record(1, 1, 0, 2), record(1, 0, 0, 4)},     // UTM zone 0, never given
      {record(1, 0, 0, 4), record(1, 1, 61, 2)},
      {record(1, 1, 62, 2), record(1, 0, 0, 4)},
  };
  for (const Case& c : cases) {
    DiagFileScope diag;
    qel::ConsoleCapture console;
    std::vector<float> x{-170.0f, 1.0f}, y{-14.0f, 2.0f};
    EXPECT_EQ(run_expecting_stop([&] { CONVERT_PROJECTION(c.source, c.target, 2, x.data(), y.data()); }), 1);
    EXPECT_NE(diag.text().find("ERROR: Cannot convert point 1 at"), std::string::npos) << diag.text();
  }
}

TEST_F(ConvertProjection, Nad27GoesThroughGctpPointByPoint) {
  // GCTP's spheroid 0 is Clarke 1866, the ellipsoid of NAD27: the model's own
  // UTM conversion on Clarke 1866 (datum code 1) is the reference.
  const proj_rec geo = record(0, 0, 0, 4), utm_m = record(0, 1, 17, 2), utm_ft = record(0, 1, 17, 1);
  std::vector<float> x{-81.0f, -82.5f}, y{30.0f, 28.0f};
  {
    qel::ConsoleCapture console;  // GCTP prints its parameters on the screen
    CONVERT_PROJECTION(geo, utm_m, 2, x.data(), y.data());
  }
  double e = 0.0, n = 0.0;
  GEO_TO_UTM(-82.5, 28.0, e, n, UtmZone{17, 14}, -81.0 / 57.29577951308232, 1);
  EXPECT_NEAR(x[1], e, 0.05);
  EXPECT_NEAR(y[1], n, 0.5);  // single precision at 3e6 m
  // Same system in other units: GCTP converts metres to US survey feet.
  const float metres = x[1];
  {
    qel::ConsoleCapture console;
    CONVERT_PROJECTION(utm_m, utm_ft, 2, x.data(), y.data());
  }
  EXPECT_NEAR(x[1], metres * 39.37f / 12.0f, 0.2f);  // float spacing 0.125 there
  // Another zone is another projection: GCTP converts between them.
  std::vector<float> u{500000.0f}, v{3320000.0f};
  {
    qel::ConsoleCapture console;
    CONVERT_PROJECTION(utm_m, record(0, 1, 18, 2), 1, u.data(), v.data());
  }
  EXPECT_LT(u[0], 0.0f);  // 81 W lies 6 degrees west of zone 18's central meridian
  // US_FEET (5) are US survey feet too; INTL_FEET (6) are 0.3048 m.
  std::vector<float> a{metres}, b{1000.0f};
  {
    qel::ConsoleCapture console;
    CONVERT_PROJECTION(utm_m, record(0, 1, 17, 5), 1, a.data(), b.data());
  }
  EXPECT_NEAR(a[0], metres * 39.37f / 12.0f, 0.2f);
  a = {metres};
  {
    qel::ConsoleCapture console;
    CONVERT_PROJECTION(utm_m, record(0, 1, 17, 6), 1, a.data(), b.data());
  }
  EXPECT_NEAR(a[0], metres / 0.3048f, 0.2f);
}

TEST_F(ConvertProjection, Nad27PointsThatGctpRefusesStop) {
  const proj_rec targets[] = {
      record(0, 1, 99, 2),  // no UTM zone 99
      record(0, 1, 17, 9),  // no unit code 9
      record(0, 2, 2501, 2),  // State Plane needs GCTP's zone parameter file, absent here
  };
  for (const proj_rec& target : targets) {
    DiagFileScope diag;
    std::vector<float> x{-81.0f}, y{30.0f};
    qel::ConsoleCapture console;
    EXPECT_EQ(run_expecting_stop([&] { CONVERT_PROJECTION(record(0, 0, 0, 4), target, 1, x.data(), y.data()); }), 1);
    EXPECT_NE(diag.text().find("ERROR: Cannot convert point 1 at"), std::string::npos) << diag.text();
    EXPECT_EQ(x[0], -81.0f);
  }
}

TEST_F(ConvertProjection, PointOutsideTheProjectionsReachStops) {
  // The south pole lies at infinity on the cone of a northern Lambert zone.
  std::vector<float> x{-73.0f, -74.0f}, y{40.5f, -90.0f};
  EXPECT_EQ(run_expecting_stop([&] {
              CONVERT_PROJECTION(record(1, 0, 0, 4), record(1, 2, 3104, 2), 2, x.data(), y.data());
            }),
            1);
  EXPECT_NE(diag_.text().find("ERROR: Cannot convert point 2 at"), std::string::npos) << diag_.text();
  EXPECT_EQ(y[1], -90.0f);
}
