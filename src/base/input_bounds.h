// input_bounds.h - the largest magnitudes an input value can have in any run.
//
// Each bound lies far beyond every coastal run (the deepest trench is 11 km,
// the fastest tidal constituent turns a few hundred degrees an hour), yet far
// inside single precision: a value beyond it is a slip of sign, unit or
// keyboard, or a damaged file, and would run the model on numbers no solve
// can carry (a level of 1e30 m, a bed of 2e9 m, an angle whose sine is
// noise). The readers refuse such values where they read them, naming the
// card, file, dataset or cell; every reader takes its bound from here.
#pragma once

namespace qel::bounds {

inline constexpr double level = 1.0e4;            // water level (m)
inline constexpr double bed = 2.0e4;              // bed and structure elevation, depth (m)
inline constexpr double velocity = 1.0e3;         // current (m/s)
inline constexpr double restart_real = 1.0e20;    // any other real of a restart state
inline constexpr double angle = 1.0e6;            // direction, angle or phase (deg)
inline constexpr double tidal_speed = 1.0e4;      // speed of a tidal constituent (deg/h)
inline constexpr double tidal_amplitude = 100.0;  // amplitude of a tidal constituent (m)
inline constexpr double flux = 1.0e8;             // boundary discharge (m^3/s; the Florida Current 3e7)
inline constexpr double wind_speed = 200.0;       // curve and station wind speed (m/s; the strongest gust 113)
inline constexpr double morph_factor = 1.0e4;     // morphological acceleration factor
inline constexpr double sediment_inflow = 1.0e4;  // sediment inflow rate (kg/m/s)

// Whether `value` is a finite number of at most `bound` in magnitude.
inline bool within(double value, double bound) { return value >= -bound && value <= bound; }

}  // namespace qel::bounds
