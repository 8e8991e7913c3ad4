// spcs83.h - State Plane Coordinate System of 1983 on the GRS 80 ellipsoid:
// geodetic coordinates to grid coordinates and back, in the three projection
// types of the system (Lambert conformal conic with two standard parallels,
// transverse Mercator, and the oblique Mercator of Alaska zone 1).
//
// Zones are given as a list of three codes (101 for zone 0101); the codes are
// used in order and a code of 0 ends the list. Each usable code overwrites the
// outputs, so with several valid codes the last one wins; a code that is not in
// the table, or a zone without constants, is reported on the console and
// leaves the outputs as they were. Every routine here works on one point in
// double precision and keeps nothing between calls but the constant zone table.
#pragma once

#include <array>
#include <span>

// One row of the zone-constant table. Angles in decimal degrees (longitudes
// positive west), distances in metres, except the oblique azimuth (radians).
//   T: p1 central meridian, p2 false easting, p3 latitude of origin,
//      p4 scale denominator D (k0 = 1 - 1/D), p5 false northing
//   L: p1 central meridian, p2 false easting, p3 false northing at the latitude
//      of origin, p4 southern and p5 northern standard parallel, p6 latitude of origin
//   O: p1 longitude of the centre, p2 false easting, p3 false northing,
//      p4 azimuth of the skew axis (radians), p5 latitude of the centre, p6 D
//   N: no constants available
struct Spcs83Zone {
  int code;
  char type;
  const char* abbreviation;
  double p[6];
};

using ZoneList = std::array<int, 3>;

// The constant table, in its fixed order.
std::span<const Spcs83Zone> spcs83_zone_table();
// The row of a code, or nullptr when no row has it.
const Spcs83Zone* spcs83_zone(int code);

// Grid to geodetic: latitude in radians and longitude in radians, positive
// west. Returns the number of codes of the list that were converted (0: the
// outputs are unchanged).
int SPCS83_TO_GEO(double northing, double easting, const ZoneList& zones, double& latitude, double& longitude);

// Geodetic (degrees) to grid. With `east` false the longitude is positive west;
// with `east` true it is positive east and 360 minus it is used. Returns the
// number of codes converted, as above.
int GEO_TO_SPCS83(double longitude, double latitude, const ZoneList& zones, bool east, double& northing,
                  double& easting);

// Runs the zone-list rule alone: status 0, or -1 when a code was rejected
// (reported on the console as by SPCS83_TO_GEO).
void SPCS83_ZONE_CHECK(const ZoneList& zones, int& status);

// ---- The projection steps on their own (GRS 80; angles in radians, longitudes
// positive west). Each returns also the meridian convergence (radians) and the
// grid scale factor where named.
struct LambertConstants {
  double cm, fe, fn, sinp0, k, rb;
};
LambertConstants lambert_constants(const Spcs83Zone& zone);
void LAMBERT_FORWARD(const LambertConstants& c, double lat, double lon, double& northing, double& easting,
                     double& convergence, double& scale);
void LAMBERT_INVERSE(const LambertConstants& c, double northing, double easting, double& lat, double& lon,
                     double& convergence, double& scale);

struct ObliqueConstants {
  double fe, fn, alpha, k0, b, a, lne, singam, cosgam, lon0;
};
ObliqueConstants oblique_constants(const Spcs83Zone& zone);
void OBLIQUE_FORWARD(const ObliqueConstants& c, double lat, double lon, double& northing, double& easting);
void OBLIQUE_INVERSE(const ObliqueConstants& c, double northing, double easting, double& lat, double& lon);

// Transverse Mercator zone constants: rectifying radius r, the series
// coefficients and S0, the meridian distance of the latitude of origin. The
// first form takes the minor axis from the inverse flattening, the second from
// the GRS 80 axis ratio 0.9966471893188177.
struct TmConstants {
  double cm, fe, fn, k0, n, r, u2, u4, u6, s0;
};
TmConstants tm_constants_flattening(const Spcs83Zone& zone);
TmConstants tm_constants_axis_ratio(const Spcs83Zone& zone);
void TM_FORWARD(const TmConstants& c, double lat, double lon, double& northing, double& easting);
void TM_INVERSE(const TmConstants& c, double northing, double easting, double& lat, double& lon);
