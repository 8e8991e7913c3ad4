// projection.h - horizontal projection records: their default value, the
// conversion of arrays of points between two projections, and the State Plane
// zone code of a zone name.
//
// Coordinates on the NAD27 datum are converted point by point by the GCTP
// projection package; coordinates on NAD83 go through the model's own State
// Plane 1983 (spcs83.h) and UTM (utm.h) conversions. Geographic coordinates are
// degrees, east longitudes positive; projected NAD83 coordinates are metres.
// Nothing here keeps state between calls.
#pragma once

#include <string>
#include <string_view>

#include "GRID_DATA.h"
#include "qel_array.h"

// Local datum and system in metres, local vertical datum in metres, no offset.
// The zone keeps whatever value the record already holds.
void DEFAULT_PROJECTION(proj_rec& rec);

// Sets hdatum, hsystem, hunits, vdatum and vunits to `code` and voffset to its
// real value; the zone is left as it is.
void SET_PROJECTION(proj_rec& rec, int code);

// Finds the State Plane zone whose name matches `zone_name` (underscores read
// as blanks, letters in upper case, trailing blanks ignored, leading blanks
// significant) and writes its four-digit code ("0901") into `zone_code`. A name
// that no zone has leaves `zone_code` unchanged.
void STATE_PLANE_ZONE_CODE(std::string_view zone_name, std::string& zone_code);

// Converts the n points (x(i), y(i)), i = 1..n, in place from the `source`
// projection to the `target` projection; every point is computed in double
// precision and stored back in single precision. Records on different
// horizontal datums, an unsupported NAD83 pair, and a point that cannot be
// converted end the run with a fatal message. x and y hold at least n values
// (the pointer forms start at x(1)).
void CONVERT_PROJECTION(const proj_rec& source, const proj_rec& target, int n, float* x, float* y);
void CONVERT_PROJECTION(const proj_rec& source, const proj_rec& target, int n, qel::Array1<float>& x,
                        qel::Array1<float>& y);

// Every point through GCTP with the record codes, with none of the tests of
// CONVERT_PROJECTION beyond a fatal refused point.
void CONVERT_PROJECTION_GCTP(const proj_rec& source, const proj_rec& target, int n, float* x, float* y);
