// Sea-water formulas the flow tests compute their expected values with, in
// double precision and written out here rather than taken from the model.
#pragma once

#include <cmath>

namespace qel::test {

// UNESCO (1981) density of sea water at one atmosphere, kg/m^3; t in deg C,
// s in ppt.
inline double eos80(double t, double s) {
  const double rho_w = 999.842594 + 6.793952e-2 * t - 9.095290e-3 * t * t + 1.001685e-4 * t * t * t -
                       1.120083e-6 * std::pow(t, 4) + 6.536332e-9 * std::pow(t, 5);
  const double a = 0.824493 - 4.0899e-3 * t + 7.6438e-5 * t * t - 8.2467e-7 * t * t * t + 5.3875e-9 * std::pow(t, 4);
  const double b = -5.72466e-3 + 1.0227e-4 * t - 1.6546e-6 * t * t;
  return rho_w + a * s + b * std::pow(s, 1.5) + 4.8314e-4 * s * s;
}

// Dynamic viscosity of sea water, kg/(m s).
inline double dyn_viscosity(double t, double s) {
  return 0.001802863 - 6.1086e-5 * t + 1.31419e-6 * t * t - 1.35576e-8 * t * t * t + 2.15123e-6 * s +
         3.59406e-11 * s * s;
}

// Twice the earth's rotation rate of the flow model (1/s) and degrees to radians.
inline constexpr double two_omega = 1.4544411e-4;
inline constexpr double deg = 3.14159265358979 / 180.0;

// Coriolis parameter at a latitude in degrees, 1/s.
inline double coriolis(double lat) { return two_omega * std::sin(lat * deg); }

}  // namespace qel::test
