// water_props.h - properties of water and the Coriolis parameter, and the
// curvature of the streamlines of the depth-averaged current.
//
// Units: temperature T in degrees Celsius, salinity S in ppt, density in
// kg/m^3, kinematic viscosity in m^2/s, dynamic viscosity in kg/(m s),
// latitude in degrees, Coriolis parameter in 1/s, lengths in metres. Single
// precision throughout.
#pragma once

#include "qel_array.h"

// Coriolis parameter f = 2 Omega sin(latitude), with the 2 Omega of the flow
// model (1.4544411e-4 1/s) so that both give the same f.
float CORIOLIS_PARAM(float latitude);

// Beta-plane Coriolis parameter for every cell 1..ncellsd of the flow grid:
// f(i) = f0 + beta (y(i) - y0), with f0 = 2 Omega sin(lat0) and
// beta = 2 Omega cos(lat0) / R (earth radius 6.371e6 m). Returns f0.
float CORIOLIS_BETA_PLANE(float lat0, float y0, const qel::Array1<float>& y, qel::Array1<float>& f);

// Kinematic viscosity of fresh water (polynomial in T).
float WATER_KIN_VISCOSITY(float temp);

// Dynamic viscosity of sea water (polynomial in T and S).
float WATER_DYN_VISCOSITY(float temp, float sal);

// Density of a state equation linearised about 35 ppt.
float WATER_DENSITY_LINEAR(float temp, float sal);

// Density of sea water at one atmosphere by the international equation of
// state of sea water (UNESCO 1981, EOS-80).
float WATER_DENSITY_EOS80(float temp, float sal);

// The same density in the form (data, x) of the secant root finder: the
// temperature is the fixed datum and the salinity the variable, so that the
// salinity of a prescribed density can be sought.
float WATER_DENSITY_EOS80_FN(float temp, float sal);

// Density of sea water by Eckart's (1958) equation at one atmosphere.
float WATER_DENSITY_ECKART(float temp, float sal);

// Curvature (1/m) of the streamline through a point with velocity (u, v),
// q = u^2 + v^2, and the velocity gradients; positive where the flow turns
// counter-clockwise. Below a squared speed of 1e-6 m^2/s^2 the speed in the
// denominator is held at 1e-3 m/s.
float STREAMWISE_CURVATURE(float u, float v, float q, float dudx, float dudy, float dvdx, float dvdy);
