// utm.cpp - UTM and UPS conversions (transverse Mercator and polar
// stereographic series of USGS Professional Paper 1395, Snyder 1987).
#include "io/utm.h"

#include <algorithm>
#include <cmath>
#include <numbers>

#include "base/platform.h"
#include "base/text_format.h"

namespace {

constexpr double kPi = std::numbers::pi;
constexpr double kK0 = 0.9996;        // UTM central scale
constexpr double kUpsK0 = 0.994;      // UPS scale at the pole
constexpr double kUpsOrigin = 2000000.0;
constexpr double kDeg = 180.0 / kPi;  // degrees per radian
// Hard cap on the polar latitude iteration; it settles in a handful of steps,
// the cap only guards against a value that alternates at the last bit.
constexpr int kMaxPolarIterations = 100;

struct Ellipsoid {
  double a, e2;
};

bool ellipsoid_of(int datum, Ellipsoid& ell) {
  double a = 0.0, b = 0.0;
  switch (datum) {
    case 1: a = 6378206.4; b = 6356583.8; break;
    case 2: a = 6378137.0; b = 6356752.3; break;
    case 3: a = 6378137.0; b = 6356752.31425; break;
    default:
      qel::console_write_line(qel::text::list_line({"Unknown datum: ", datum}));
      return false;
  }
  const double f = 1.0 - b / a;
  ell = {a, 2.0 * f - f * f};
  return true;
}

// The projection a zone record stands for. One rule, read from the band in
// both directions, so that a point converted one way comes back the other:
// north of 84 degrees the polar stereographic projection of the north, south
// of -80 degrees that of the south, else transverse Mercator, its northings
// counted from 10000000 m at the equator in the southern hemisphere.
enum class Branch { north, south, polar_north, polar_south };

Branch branch_of(const UtmZone& zone) {
  const double u = 8.0 * zone.band - 80.0;  // latitude of the band
  if (u > 84.0) return Branch::polar_north;
  if (u < -80.0) return Branch::polar_south;
  return u < 0.0 ? Branch::south : Branch::north;
}

// The central meridian of a zone, 6 zone - 183 degrees, in radians. The zone
// exceptions around Norway and Svalbard move zone boundaries, never a zone's
// central meridian.
double zone_central_meridian(int zone) { return (6.0 * zone - 183.0) / kDeg; }

void report_bad_zone(const UtmZone& zone) {
  qel::console_write_line(qel::text::list_line({"Invalid grid zone format: ", zone.zone, zone.band}));
}

// Polar stereographic radius of a point at latitude phi (radians, > 0).
double ups_rho(const Ellipsoid& ell, double phi) {
  const double e = std::sqrt(ell.e2);
  const double s = std::sin(phi);
  const double c = std::sqrt(std::pow(1.0 + e, 1.0 + e) * std::pow(1.0 - e, 1.0 - e));
  return 2.0 * ell.a * kUpsK0 *
         std::sqrt(((1.0 - s) / (1.0 + s)) * std::pow((1.0 + e * s) / (1.0 - e * s), e)) / c;
}

// Latitude (radians, north) from the offsets of a point from the UPS origin,
// taken as a north-polar point.
double ups_latitude(const Ellipsoid& ell, double dx, double dy) {
  const double e = std::sqrt(ell.e2);
  const double e2 = ell.e2, e4 = e2 * e2, e6 = e4 * e2, e8 = e6 * e2;
  const double rho = std::sqrt(dx * dx + dy * dy);
  const double t = rho * std::sqrt(std::pow(1.0 + e, 1.0 + e) * std::pow(1.0 - e, 1.0 - e)) / (2.0 * ell.a * kUpsK0);
  const double chi = kPi / 2.0 - 2.0 * std::atan(t);
  double phi = chi + (e2 / 2.0 + 5.0 * e4 / 24.0 + e6 / 12.0 + 13.0 * e8 / 360.0) * std::sin(2.0 * chi) +
               (7.0 * e4 / 48.0 + 29.0 * e6 / 240.0 + 811.0 * e8 / 11520.0) * std::sin(4.0 * chi) +
               (7.0 * e6 / 120.0 + 81.0 * e8 / 1120.0) * std::sin(6.0 * chi) +
               (4279.0 * e8 / 161280.0) * std::sin(8.0 * chi);
  for (int it = 0; it < kMaxPolarIterations; ++it) {
    const double s = std::sin(phi);
    const double next = kPi / 2.0 - 2.0 * std::atan(t * std::pow((1.0 - e * s) / (1.0 + e * s), e / 2.0));
    const bool settled = std::fabs(next - phi) <= 1e-14;
    phi = next;
    if (settled) break;
  }
  return phi;
}

}  // namespace

void UTM_ZONE(double longitude, double latitude, UtmZone& zone, double& central_meridian) {
  zone.zone = static_cast<int>(std::trunc((180.0 + longitude) / 6.0)) + 1;
  // The band whose latitude 8 band - 80 is nearest (halves away from zero),
  // kept on the same side of the equator and of the polar limits as the
  // latitude itself: the band alone then decides the projection both ways.
  int band = static_cast<int>(std::lround((80.0 + latitude) / 8.0));
  if (latitude < -80.0) {
    band = std::min(band, -1);
  } else if (latitude < 0.0) {
    band = std::min(band, 9);
  } else if (latitude <= 84.0) {
    band = std::min(band, 20);
  }
  zone.band = band;
  const Branch branch = branch_of(zone);
  central_meridian =
      branch == Branch::polar_north || branch == Branch::polar_south ? 0.0 : zone_central_meridian(zone.zone);
}

int GEO_TO_UTM(double longitude, double latitude, double& easting, double& northing, const UtmZone& zone,
               double central_meridian, int datum) {
  Ellipsoid ell{};
  if (!ellipsoid_of(datum, ell)) return -1;
  const double lam = longitude / kDeg;
  const double phi = latitude / kDeg;
  const Branch branch = branch_of(zone);
  if (branch == Branch::polar_north) {
    const double rho = ups_rho(ell, phi);
    easting = kUpsOrigin + rho * std::sin(lam - central_meridian);
    northing = kUpsOrigin - rho * std::cos(lam - central_meridian);
    return 0;
  }
  if (branch == Branch::polar_south) {
    const double rho = ups_rho(ell, -phi);
    easting = kUpsOrigin + rho * std::sin(lam - central_meridian);
    northing = kUpsOrigin + rho * std::cos(lam - central_meridian);
    return 0;
  }
  const double e2 = ell.e2, e4 = e2 * e2, e6 = e4 * e2;
  const double ep2 = e2 / (1.0 - e2);
  const double s = std::sin(phi), c = std::cos(phi), tn = std::tan(phi);
  const double a = (lam - central_meridian) * c;
  const double t = tn * tn;
  const double cc = ep2 * c * c;
  const double n = ell.a / std::sqrt(1.0 - e2 * s * s);
  const double m = ell.a * ((1.0 - e2 / 4.0 - 3.0 * e4 / 64.0 - 5.0 * e6 / 256.0) * phi -
                            (3.0 * e2 / 8.0 + 3.0 * e4 / 32.0 + 45.0 * e6 / 1024.0) * std::sin(2.0 * phi) +
                            (15.0 * e4 / 256.0 + 45.0 * e6 / 1024.0) * std::sin(4.0 * phi) -
                            (35.0 * e6 / 3072.0) * std::sin(6.0 * phi));
  const double a2 = a * a, a3 = a2 * a, a4 = a3 * a, a5 = a4 * a, a6 = a5 * a;
  easting = 500000.0 + kK0 * n *
                           (a + (1.0 - t + cc) * a3 / 6.0 +
                            (5.0 - 18.0 * t + t * t + 72.0 * cc - 58.0 * ep2) * a5 / 120.0);
  northing = kK0 * (m + n * tn *
                            (a2 / 2.0 + (5.0 - t + 9.0 * cc + 4.0 * cc * cc) * a4 / 24.0 +
                             (61.0 - 58.0 * t + t * t + 600.0 * cc - 330.0 * ep2) * a6 / 720.0));
  if (branch == Branch::south) northing += 10000000.0;
  return 0;
}

int UTM_TO_GEO(double easting, double northing, double& longitude, double& latitude, const UtmZone& zone, int datum) {
  Ellipsoid ell{};
  if (!ellipsoid_of(datum, ell)) return -1;
  if (zone.zone < 1 || zone.zone > 61) {
    report_bad_zone(zone);
    qel::console_write_line(qel::text::list_line({"Unable to translate UTM to LL"}));
    return -1;
  }
  const Branch branch = branch_of(zone);
  double phi = 0.0, lam = 0.0;
  if (branch == Branch::polar_north) {
    const double dx = easting - kUpsOrigin, dy = northing - kUpsOrigin;
    phi = ups_latitude(ell, dx, dy);
    lam = std::atan2(dx, -dy);
  } else if (branch == Branch::polar_south) {
    const double dx = -(easting - kUpsOrigin), dy = -(northing - kUpsOrigin);
    phi = -ups_latitude(ell, dx, dy);
    lam = -std::atan2(dx, -dy);
  } else {
    const double lam0 = zone_central_meridian(zone.zone);
    const double e2 = ell.e2, e4 = e2 * e2, e6 = e4 * e2;
    const double ep2 = e2 / (1.0 - e2);
    const double y = branch == Branch::south ? northing - 10000000.0 : northing;
    const double m = y / kK0;
    const double mu = m / (ell.a * (1.0 - e2 / 4.0 - 3.0 * e4 / 64.0 - 5.0 * e6 / 256.0));
    const double r1e = std::sqrt(1.0 - e2);
    const double e1 = (1.0 - r1e) / (1.0 + r1e);
    const double e12 = e1 * e1, e13 = e12 * e1, e14 = e13 * e1;
    const double phi1 = mu + (3.0 * e1 / 2.0 - 27.0 * e13 / 32.0) * std::sin(2.0 * mu) +
                        (21.0 * e12 / 16.0 - 55.0 * e14 / 32.0) * std::sin(4.0 * mu) +
                        (151.0 * e13 / 96.0) * std::sin(6.0 * mu) + (1097.0 * e14 / 512.0) * std::sin(8.0 * mu);
    const double s1 = std::sin(phi1), c1 = std::cos(phi1), tn1 = std::tan(phi1);
    const double n1 = ell.a / std::sqrt(1.0 - e2 * s1 * s1);
    const double r1 = ell.a * (1.0 - e2) / std::pow(1.0 - e2 * s1 * s1, 1.5);
    const double t1 = tn1 * tn1;
    const double c1e = ep2 * c1 * c1;
    const double d = (easting - 500000.0) / (n1 * kK0);
    const double d2 = d * d, d3 = d2 * d, d4 = d3 * d, d5 = d4 * d, d6 = d5 * d;
    phi = phi1 - (n1 * tn1 / r1) *
                     (d2 / 2.0 - (5.0 + 3.0 * t1 + 10.0 * c1e - 4.0 * c1e * c1e - 9.0 * ep2) * d4 / 24.0 +
                      (61.0 + 90.0 * t1 + 298.0 * c1e + 45.0 * t1 * t1 - 252.0 * ep2 - 3.0 * c1e * c1e) * d6 / 720.0);
    lam = lam0 + (d - (1.0 + 2.0 * t1 + c1e) * d3 / 6.0 +
                  (5.0 - 2.0 * c1e + 28.0 * t1 - 3.0 * c1e * c1e + 8.0 * ep2 + 24.0 * t1 * t1) * d5 / 120.0) /
                     c1;
  }
  latitude = phi * kDeg;
  longitude = lam * kDeg;
  return 0;
}

void UTM_ZONE_FROM_GRID(const UtmZone& zone, double& central_meridian, int& status) {
  if (zone.zone <= 0 || zone.zone > 61) {
    report_bad_zone(zone);
    status = -1;
    return;
  }
  status = 0;
  const Branch branch = branch_of(zone);
  central_meridian =
      branch == Branch::polar_north || branch == Branch::polar_south ? 0.0 : zone_central_meridian(zone.zone);
}
