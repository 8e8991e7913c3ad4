// A sweep of the model's own projections against values computed here from
// the textbook formulas, independently of the model's series:
// - UTM: every zone 1-60, north and south, the zone-exception latitudes
//   around Norway and Svalbard, 84 N and the polar caps, each point taken to
//   grid coordinates and back exactly as the projection conversion does (the
//   zone record from the zone's central meridian and the grid's average
//   latitude);
// - State Plane 1983: every zone, with its defining constants in whole
//   minutes of arc.
// Every point must come back to within 1 mm and agree with the independent
// value to within 1 mm.
//
// Formula sources:
// - transverse Mercator: Krueger's series in the third flattening n to n^6,
//   as given by C. F. F. Karney, "Transverse Mercator with an accuracy of a
//   few nanometers", J. Geodesy 85 (2011) 475-485, eqs. (7)-(11) and (35);
//   exact to far below a millimetre over a UTM zone. (The model's UTM series,
//   after USGS Professional Paper 1395, keeps within 0.96 mm of it up to 3
//   degrees from the central meridian.)
// - Lambert conformal conic with two standard parallels, Hotine oblique
//   Mercator, and the polar stereographic projection: J. P. Snyder, "Map
//   Projections - A Working Manual", USGS Professional Paper 1395 (1987),
//   eqs. (15-1) to (15-11), (9-11) to (9-33) and (21-33) to (21-35).
#include <gtest/gtest.h>

#include <cmath>
#include <numbers>
#include <string>
#include <vector>

#include "GRID_DATA.h"
#include "grid/grid_defaults.h"
#include "io/projection.h"
#include "io/spcs83.h"
#include "io/utm.h"
#include "support/run_helpers.h"

namespace {

constexpr double kPi = std::numbers::pi;
constexpr double kRad = kPi / 180.0;
constexpr double kMillimetre = 1.0e-3;

// GRS 80: by its inverse flattening for State Plane, by its semi-minor axis
// 6356752.31425 m (the model's UTM datum code 3) for UTM.
constexpr double kA = 6378137.0;
constexpr double kF = 1.0 / 298.257222101;
const double kE2 = kF * (2.0 - kF);
const double kE = std::sqrt(kE2);
const double kFUtm = 1.0 - 6356752.31425 / kA;
const double kEUtm = std::sqrt(kFUtm * (2.0 - kFUtm));

// Distance on the ground (m) between two geographic points, locally.
double ground_distance(double lat1, double lon1, double lat2, double lon2) {
  const double dn = (lat2 - lat1) * kRad * kA;
  const double de = (lon2 - lon1) * kRad * kA * std::cos(lat1 * kRad);
  return std::hypot(dn, de);
}

// ---- Transverse Mercator after Krueger ----

struct Kruger {
  double big_a;     // rectifying radius
  double alpha[7];  // alpha_1..alpha_6
};

Kruger kruger_constants(double a, double f) {
  const double n = f / (2.0 - f), n2 = n * n, n3 = n2 * n, n4 = n3 * n, n5 = n4 * n, n6 = n5 * n;
  Kruger k{};
  k.big_a = a / (1.0 + n) * (1.0 + n2 / 4.0 + n4 / 64.0 + n6 / 256.0);
  k.alpha[1] = n / 2 - 2 * n2 / 3 + 5 * n3 / 16 + 41 * n4 / 180 - 127 * n5 / 288 + 7891 * n6 / 37800;
  k.alpha[2] = 13 * n2 / 48 - 3 * n3 / 5 + 557 * n4 / 1440 + 281 * n5 / 630 - 1983433 * n6 / 1935360;
  k.alpha[3] = 61 * n3 / 240 - 103 * n4 / 140 + 15061 * n5 / 26880 + 167603 * n6 / 181440;
  k.alpha[4] = 49561 * n4 / 161280 - 179 * n5 / 168 + 6601661 * n6 / 7257600;
  k.alpha[5] = 34729 * n5 / 80640 - 3418889 * n6 / 1995840;
  k.alpha[6] = 212378941 * n6 / 319334400;
  return k;
}

// Transverse Mercator coordinates (xi, eta) on the unit sphere scaled by the
// rectifying radius: easting = k0 A eta, northing = k0 A xi, from the equator
// on the central meridian. Latitude and longitude from the central meridian
// in radians.
void kruger_forward(const Kruger& k, double e, double lat, double dlon, double& xi, double& eta) {
  const double s = std::sin(lat);
  const double tau = std::sinh(std::atanh(s) - e * std::atanh(e * s));  // tan of the conformal latitude
  const double xi1 = std::atan2(tau, std::cos(dlon));
  const double eta1 = std::atanh(std::sin(dlon) / std::sqrt(1.0 + tau * tau));
  xi = xi1;
  eta = eta1;
  for (int j = 1; j <= 6; ++j) {
    xi += k.alpha[j] * std::sin(2 * j * xi1) * std::cosh(2 * j * eta1);
    eta += k.alpha[j] * std::cos(2 * j * xi1) * std::sinh(2 * j * eta1);
  }
}

// Isometric-latitude function t of Snyder (15-9).
double snyder_t(double lat, double e) {
  const double s = std::sin(lat);
  return std::tan(kPi / 4.0 - lat / 2.0) / std::pow((1.0 - e * s) / (1.0 + e * s), e / 2.0);
}

// ---- UTM ----

struct UtmCase {
  int zone;
  double lat, lon;  // the point
  double avg_lat;   // the grid's average latitude
};

// One point through the model as the projection conversion takes it, checked
// against the independent value and back.
void check_utm(const UtmCase& c) {
  static const Kruger k = kruger_constants(kA, kFUtm);
  SCOPED_TRACE("zone " + std::to_string(c.zone) + " at " + std::to_string(c.lat) + ", " + std::to_string(c.lon) +
               " (average latitude " + std::to_string(c.avg_lat) + ")");
  UtmZone zone;
  double cm = 0.0;
  UTM_ZONE(6.0 * (c.zone - 1) - 177.0, c.avg_lat, zone, cm);
  ASSERT_EQ(zone.zone, c.zone);
  double easting = 0.0, northing = 0.0;
  ASSERT_EQ(GEO_TO_UTM(c.lon, c.lat, easting, northing, zone, cm, 3), 0);

  const double cm_deg = 6.0 * c.zone - 183.0;  // the zone's own central meridian
  double xi = 0.0, eta = 0.0;
  kruger_forward(k, kEUtm, c.lat * kRad, (c.lon - cm_deg) * kRad, xi, eta);
  const double e_ref = 500000.0 + 0.9996 * k.big_a * eta;
  const double n_ref = 0.9996 * k.big_a * xi + (c.avg_lat < 0.0 ? 10000000.0 : 0.0);
  EXPECT_NEAR(easting, e_ref, kMillimetre);
  EXPECT_NEAR(northing, n_ref, kMillimetre);

  double lon = 0.0, lat = 0.0;
  ASSERT_EQ(UTM_TO_GEO(easting, northing, lon, lat, zone, 3), 0);
  EXPECT_LT(ground_distance(c.lat, c.lon, lat, lon), kMillimetre);
}

}  // namespace

// Every zone, both hemispheres, from the equator to the polar limits, across
// the zone: the latitudes of the exception areas (56-64 N in zones 31 and 32,
// 72-84 N in zones 31 to 37) use the zone's own central meridian like any
// other; the exceptions only move zone boundaries.
TEST(UtmSweep, EveryZoneRoundTripsAndAgreesWithKrugersSeries) {
  const double latitudes[] = {0.5, 23.0, 47.5, 57.0, 63.5, 73.0, 83.5, 84.0,
                              -0.5, -23.0, -47.5, -71.0, -79.5, -80.0};
  const double offsets[] = {-2.9, -1.3, 0.0, 2.2, 2.9};
  int points = 0;
  for (int zone = 1; zone <= 60; ++zone) {
    const double cm = 6.0 * zone - 183.0;
    for (double lat : latitudes)
      for (double offset : offsets) {
        check_utm({zone, lat, cm + offset, lat});
        ++points;
      }
  }
  EXPECT_EQ(points, 60 * 14 * 5);
}

// Points near the equator and near 84 N take the projection of the grid's
// average latitude in both directions: a grid north of the equator keeps
// northern (negative) northings for points just south of it, a southern one
// counts from 10000000 m also for points just north of it; a grid at 84 N
// exactly is transverse Mercator, also for points just north of 84.
TEST(UtmSweep, TheAverageLatitudeDecidesTheProjectionBothWays) {
  const UtmCase cases[] = {
      {17, -0.3, -80.0, 0.5},  {17, 0.3, -80.0, -0.5}, {17, -0.2, -81.5, -2.0}, {31, 84.3, 2.0, 84.0},
      {31, 83.7, 4.5, 84.0},   {33, 84.0, 13.0, 84.0}, {60, 84.0, 178.0, 84.0},
  };
  for (const UtmCase& c : cases) check_utm(c);
}

// The zone-exception areas that the earlier conversions got wrong: zone 31 at
// 60 N came back 29 km away, the Svalbard zones hundreds of km.
TEST(UtmSweep, ExceptionAreasUseTheZonesOwnCentralMeridian) {
  for (const UtmCase& c : {UtmCase{31, 60.0, 2.0, 60.0}, UtmCase{31, 60.0, 5.5, 60.0}, UtmCase{32, 58.0, 10.0, 58.0},
                           UtmCase{31, 78.0, 1.0, 78.0}, UtmCase{33, 78.0, 16.0, 78.0}, UtmCase{35, 80.0, 26.0, 80.0},
                           UtmCase{37, 76.0, 40.0, 76.0}}) {
    check_utm(c);
    UtmZone zone;
    double cm = 0.0;
    UTM_ZONE(6.0 * (c.zone - 1) - 177.0, c.avg_lat, zone, cm);
    EXPECT_NEAR(cm / kRad, 6.0 * c.zone - 183.0, 1e-12);
  }
}

// Beyond 84 N and 80 S: polar stereographic with k0 = 0.994 about the origin
// (2000000, 2000000), Snyder (21-33) to (21-35).
TEST(UtmSweep, PolarCapsRoundTripAndAgreeWithThePolarStereographic) {
  const double c = std::sqrt(std::pow(1.0 + kEUtm, 1.0 + kEUtm) * std::pow(1.0 - kEUtm, 1.0 - kEUtm));
  for (double avg : {85.0, -81.0})
    for (double lat_abs : {80.5, 84.5, 86.0, 89.5}) {
      const double lat = avg > 0 ? std::max(lat_abs, 84.2) : -lat_abs;
      for (double lon : {-179.0, -90.0, -3.0, 0.0, 45.0, 135.0, 179.5}) {
        SCOPED_TRACE(std::to_string(lat) + ", " + std::to_string(lon));
        UtmZone zone;
        double cm = 99.0;
        UTM_ZONE(3.0, avg, zone, cm);
        EXPECT_EQ(cm, 0.0);
        double e = 0.0, n = 0.0;
        ASSERT_EQ(GEO_TO_UTM(lon, lat, e, n, zone, cm, 3), 0);
        const double phi = std::fabs(lat) * kRad;
        const double rho = 2.0 * kA * 0.994 * snyder_t(phi, kEUtm) / c;
        const double sign = lat > 0 ? -1.0 : 1.0;
        EXPECT_NEAR(e, 2000000.0 + rho * std::sin(lon * kRad), kMillimetre);
        EXPECT_NEAR(n, 2000000.0 + sign * rho * std::cos(lon * kRad), kMillimetre);
        double lon2 = 0.0, lat2 = 0.0;
        ASSERT_EQ(UTM_TO_GEO(e, n, lon2, lat2, zone, 3), 0);
        EXPECT_LT(ground_distance(lat, lon, lat2, lon2), kMillimetre);
      }
    }
}

// The whole conversion at an average latitude of 84 N: single-precision
// coordinates come back to their own precision.
TEST(UtmSweep, ConversionAtEightyFourNorthRoundTrips) {
  qel::test::DiagFileScope diag;
  GRID_DEFAULTS();
  GRID_DATA::avg_lat = 84.0f;
  proj_rec geo, utm;
  DEFAULT_PROJECTION(geo);
  DEFAULT_PROJECTION(utm);
  geo.hdatum = utm.hdatum = 1;
  geo.hsystem = 0;
  geo.hunits = 4;
  utm.hsystem = 1;
  utm.hzone = 31;
  utm.hunits = 2;
  std::vector<float> x = {3.0f, 1.5f, 5.0f}, y = {84.0f, 83.8f, 84.2f};
  const std::vector<float> x0 = x, y0 = y;
  CONVERT_PROJECTION(geo, utm, 3, x.data(), y.data());
  CONVERT_PROJECTION(utm, geo, 3, x.data(), y.data());
  for (int i = 0; i < 3; ++i) {
    EXPECT_NEAR(x[i], x0[i], 1e-4f) << i;
    EXPECT_NEAR(y[i], y0[i], 1e-5f) << i;
  }
  GRID_DEFAULTS();
}

// ---- State Plane 1983 ----

namespace {

// A zone's defining angles are whole minutes of arc: the independent values
// take the table's angles to the nearest minute, so any rounding kept in the
// table shows as a difference.
double whole_minutes(double degrees) { return std::round(degrees * 60.0) / 60.0; }

// Lambert conformal conic, two standard parallels (Snyder 15-1 to 15-11).
// Longitudes positive west, as the zone table holds them.
void lambert_reference(const Spcs83Zone& z, double lat, double lon_west, double& northing, double& easting) {
  const double lam0 = whole_minutes(z.p[0]) * kRad;
  const double phi1 = whole_minutes(z.p[3]) * kRad, phi2 = whole_minutes(z.p[4]) * kRad;
  const double phi0 = whole_minutes(z.p[5]) * kRad;
  auto m = [](double phi) { return std::cos(phi) / std::sqrt(1.0 - kE2 * std::sin(phi) * std::sin(phi)); };
  const double n = (std::log(m(phi1)) - std::log(m(phi2))) /
                   (std::log(snyder_t(phi1, kE)) - std::log(snyder_t(phi2, kE)));
  const double big_f = m(phi1) / (n * std::pow(snyder_t(phi1, kE), n));
  const double rho = kA * big_f * std::pow(snyder_t(lat * kRad, kE), n);
  const double rho0 = kA * big_f * std::pow(snyder_t(phi0, kE), n);
  const double theta = n * (lam0 - lon_west * kRad);  // east of the central meridian is positive
  easting = z.p[1] + rho * std::sin(theta);
  northing = z.p[2] + rho0 - rho * std::cos(theta);
}

// Transverse Mercator (Krueger), from the latitude of origin.
void tm_reference(const Spcs83Zone& z, double lat, double lon_west, double& northing, double& easting) {
  static const Kruger k = kruger_constants(kA, kF);
  const double k0 = std::string(z.abbreviation) == "HI 5" ? 1.0 : 1.0 - 1.0 / z.p[3];
  double xi = 0.0, eta = 0.0, xi0 = 0.0, eta0 = 0.0;
  kruger_forward(k, kE, lat * kRad, (whole_minutes(z.p[0]) - lon_west) * kRad, xi, eta);
  kruger_forward(k, kE, whole_minutes(z.p[2]) * kRad, 0.0, xi0, eta0);
  easting = z.p[1] + k0 * k.big_a * eta;
  northing = z.p[4] + k0 * k.big_a * (xi - xi0);
}

// Hotine oblique Mercator, azimuth of the centre line given at its centre,
// u measured from the natural origin (Snyder 9-11 to 9-33).
void oblique_reference(const Spcs83Zone& z, double lat, double lon_west, double& northing, double& easting) {
  const double lamc = -whole_minutes(z.p[0]) * kRad;  // east positive
  const double alpha = z.p[3];
  const double phic = whole_minutes(z.p[4]) * kRad;
  const double k0 = 1.0 - 1.0 / z.p[5];
  const double sc = std::sin(phic), cc = std::cos(phic);
  const double b = std::sqrt(1.0 + kE2 * std::pow(cc, 4) / (1.0 - kE2));
  const double a = kA * b * k0 * std::sqrt(1.0 - kE2) / (1.0 - kE2 * sc * sc);
  const double t0 = snyder_t(phic, kE);
  const double d = b * std::sqrt(1.0 - kE2) / (cc * std::sqrt(1.0 - kE2 * sc * sc));
  const double f = d + std::sqrt(d * d - 1.0);
  const double e = f * std::pow(t0, b);
  const double g = (f - 1.0 / f) / 2.0;
  const double gamma0 = std::asin(std::sin(alpha) / d);
  const double lam0 = lamc - std::asin(g * std::tan(gamma0)) / b;

  const double lam = -lon_west * kRad;
  const double q = e / std::pow(snyder_t(lat * kRad, kE), b);
  const double s = (q - 1.0 / q) / 2.0, t = (q + 1.0 / q) / 2.0;
  const double v_ = std::sin(b * (lam - lam0));
  const double u_ = (-v_ * std::cos(gamma0) + s * std::sin(gamma0)) / t;
  const double v = a * std::log((1.0 - u_) / (1.0 + u_)) / (2.0 * b);
  const double u = a * std::atan2(s * std::cos(gamma0) + v_ * std::sin(gamma0), std::cos(b * (lam - lam0))) / b;
  easting = z.p[1] + v * std::cos(alpha) + u * std::sin(alpha);
  northing = z.p[2] + u * std::cos(alpha) - v * std::sin(alpha);
}

// Points spread over a zone: across the standard parallels and 1.5 degrees
// either side of the central meridian (Lambert), 0.5 to 4 degrees north of the
// latitude of origin and 1.5 degrees either side (transverse Mercator), around
// the centre of the skew zone (oblique).
std::vector<std::pair<double, double>> zone_points(const Spcs83Zone& z) {
  std::vector<std::pair<double, double>> points;  // (latitude, west longitude)
  if (z.type == 'L') {
    for (double lat : {z.p[3] - 0.4, 0.5 * (z.p[3] + z.p[4]), z.p[4] + 0.4})
      for (double dl : {-1.5, 0.0, 0.8, 1.5}) points.emplace_back(lat, z.p[0] + dl);
  } else if (z.type == 'T') {
    for (double dlat : {0.5, 2.0, 4.0})
      for (double dl : {-1.5, 0.0, 0.7, 1.5}) points.emplace_back(z.p[2] + dlat, z.p[0] + dl);
  } else {
    for (double lat : {55.0, 57.0, 59.5})
      for (double lon : {130.5, 133.7, 137.0, 141.0}) points.emplace_back(lat, lon);
  }
  return points;
}

}  // namespace

TEST(StatePlaneSweep, EveryZoneRoundTripsAndAgreesWithItsDefiningConstants) {
  int points = 0;
  for (const Spcs83Zone& z : spcs83_zone_table()) {
    if (z.type == 'N') continue;
    for (const auto& [lat, lon_west] : zone_points(z)) {
      SCOPED_TRACE("zone " + std::to_string(z.code) + " at " + std::to_string(lat) + " N, " +
                   std::to_string(lon_west) + " W");
      double northing = 0.0, easting = 0.0;
      ASSERT_EQ(GEO_TO_SPCS83(lon_west, lat, {z.code, 0, 0}, false, northing, easting), 1);
      double n_ref = 0.0, e_ref = 0.0;
      if (z.type == 'L') {
        lambert_reference(z, lat, lon_west, n_ref, e_ref);
      } else if (z.type == 'T') {
        tm_reference(z, lat, lon_west, n_ref, e_ref);
      } else {
        oblique_reference(z, lat, lon_west, n_ref, e_ref);
      }
      EXPECT_NEAR(northing, n_ref, kMillimetre);
      EXPECT_NEAR(easting, e_ref, kMillimetre);

      double lat_rad = 0.0, lon_rad = 0.0;
      ASSERT_EQ(SPCS83_TO_GEO(northing, easting, {z.code, 0, 0}, lat_rad, lon_rad), 1);
      EXPECT_LT(ground_distance(lat, -lon_west, lat_rad / kRad, -lon_rad / kRad), kMillimetre);
      ++points;
    }
  }
  EXPECT_EQ(points, 124 * 12);
}
