// MET_DATA - meteorological forcing of the flow model: which forcing kinds
// are in use, the wind and pressure of the curves at the current time, the
// per-cell wind, wind stress and atmospheric pressure gradient, and the rain
// and evaporation rates.
//
// Holds what the flow step reads so far; the meteorological subsystem
// completes it. Wind stresses are per unit water density (m^2/s^2); per-cell
// arrays have length ncellsd and are allocated by the meteorological set-up
// only when their forcing is in use.
#pragma once

#include "qel_array.h"

namespace MET_DATA {

// ---- Switches ----
inline bool wind_curve_on = false;      // spatially constant wind from a curve
inline bool pres_curve_on = false;      // spatially constant atmospheric pressure from a curve
inline bool windpres_field_on = false;  // wind (or wind stress) fields from field files
inline bool pres_field_on = false;      // atmospheric pressure fields from field files
inline bool metsta_on = false;          // meteorological stations
inline bool rainevap_on = false;        // rain or evaporation given
inline bool wind_lagrangian = false;    // wind stress from the wind relative to the current

// ---- Scalars ----
inline float rhoa_rhow = 0.0012f;  // air density over water density
inline float wind_drag_k = 0.4f;   // drag parameter of the wind drag law
inline float wind_curve_u = 0.0f, wind_curve_v = 0.0f;        // wind of the curve now, m/s
inline float tauwind_curve_x = 0.0f, tauwind_curve_y = 0.0f;  // its stress per unit water density
inline float rain_rate = 0.0f;  // precipitation, m/hr
inline float evap_rate = 0.0f;  // evaporation, m/hr

// ---- Per cell (ncellsd) ----
inline qel::Array1<float> wind_u, wind_v;      // wind of the fields or stations, m/s
inline qel::Array1<float> tauwindx, tauwindy;  // wind stress per unit water density (Eulerian frame)
inline qel::Array1<float> wind_coef;           // Lagrangian wind-stress coefficient including the cell area, m^3/s
inline qel::Array1<float> pressatm;            // atmospheric pressure, Pa
inline qel::Array1<float> dpatmx, dpatmy;      // its smoothed gradient, Pa/m

}  // namespace MET_DATA
