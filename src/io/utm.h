// utm.h - Universal Transverse Mercator coordinates, with the Universal Polar
// Stereographic projection north of 84 degrees and south of -80 degrees, on
// three ellipsoids chosen by a datum code:
//   1 Clarke 1866, 2 WGS 84 (b = 6356752.3 m), 3 GRS 80 (b = 6356752.31425 m).
// Longitudes in degrees, east positive; latitudes in degrees, north positive;
// central meridians in radians; eastings and northings in metres (false
// easting 500000, false northing 10000000 in the southern hemisphere, UPS false
// origin 2000000, 2000000). Failures are reported on the console only.
#pragma once

// A UTM zone number (1 to 60) and a latitude-band number: band b stands for
// the latitude u = 8*b - 80 degrees (band 10 is the equator). The band decides
// the projection, in both directions alike: u above 84 the north polar
// stereographic, u below -80 the south polar stereographic, else transverse
// Mercator about the zone's central meridian 6*zone - 183 degrees, with
// northings counted from 10000000 m at the equator when u is below 0.
struct UtmZone {
  int zone = 0;
  int band = 0;
};

// Zone, band and central meridian (radians) of a point. The band is the one
// nearest the latitude, kept on the latitude's side of the equator, of 84 N
// and of 80 S (so 84 exactly is not polar, and -2 is southern). The central
// meridian is that of the zone (the exceptions around Norway and Svalbard
// move zone boundaries only); the polar caps have central meridian 0.
void UTM_ZONE(double longitude, double latitude, UtmZone& zone, double& central_meridian);

// Geographic to UTM/UPS with the given central meridian, in the projection the
// zone record's band names. Returns 0, or -1 for an unknown datum code
// (reported; outputs unchanged).
int GEO_TO_UTM(double longitude, double latitude, double& easting, double& northing, const UtmZone& zone,
               double central_meridian, int datum);

// UTM/UPS to geographic, in the projection the zone record's band names, about
// the zone's central meridian. Returns 0, or -1 when the datum code or the
// zone is refused (reported; outputs unchanged).
int UTM_TO_GEO(double easting, double northing, double& longitude, double& latitude, const UtmZone& zone, int datum);

// The central meridian (radians) that UTM_TO_GEO uses for a zone record;
// status -1 (reported) when the zone is outside 1 to 61.
void UTM_ZONE_FROM_GRID(const UtmZone& zone, double& central_meridian, int& status);
