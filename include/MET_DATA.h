// MET_DATA - meteorological forcing of the flow model: which forcing kinds are
// in use, and the wind, wind stress and atmospheric pressure on the flow
// cells at the current time.
//
// Holds the names the built code reads so far; the meteorological module
// completes it.
#pragma once

#include "qel_array.h"

namespace MET_DATA {

inline bool wind_curve_on = false;      // a spatially constant wind from a curve
inline bool pres_curve_on = false;      // a spatially constant pressure from a curve
inline bool windpres_field_on = false;  // wind (or wind stress) fields from field files
inline bool pres_field_on = false;      // pressure fields from field files
inline bool metsta_on = false;          // meteorological stations

// Kind of field file: 0 Oceanweather, 1 Blended Sea Winds, 3 fleet, 6 single
// wind-and-pressure file, 7 stress-and-pressure file.
inline int windpres_field_type = 0;

// The wind of the curve at the current time (m/s) and its stress per unit
// water density (m^2/s^2).
inline float wind_curve_u = 0.0f, wind_curve_v = 0.0f;
inline float tauwind_curve_x = 0.0f, tauwind_curve_y = 0.0f;

// Per cell (ncellsd): wind (m/s; for a stress-and-pressure file the stress
// components), wind stress per unit water density (m^2/s^2), pressure (Pa).
inline qel::Array1<float> wind_u, wind_v;
inline qel::Array1<float> tauwindx, tauwindy;
inline qel::Array1<float> pressatm;

// ---- Other names by which parts of the model know these ----
inline int& wind_field_type = windpres_field_type;

}  // namespace MET_DATA
