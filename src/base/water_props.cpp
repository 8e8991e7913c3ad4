// water_props.cpp - water properties, Coriolis parameter, streamline curvature.
#include "base/water_props.h"

#include <algorithm>
#include <cmath>

#include "GRID_DATA.h"

namespace {

// Shared by both Coriolis functions, so the f0 of the beta plane equals CORIOLIS_PARAM at the same
// latitude.
constexpr float kTwoOmega = 1.4544411e-4f;     // 1/s, as in the flow model
constexpr float kDegToRad = 0.017453292f;
constexpr float kEarthRadius = 6.371e6f;        // m

// EOS-80 at one atmosphere: the density of pure (standard mean ocean) water
// plus the salinity terms, as S (C S + A + B sqrt(S)) + rho_w.
float eos80(float t, float s) {
  const float t2 = t * t;
  const float t3 = t2 * t;
  const float t4 = t3 * t;
  const float t5 = t4 * t;
  const float rho_w = 999.842594f + 6.793952e-2f * t - 9.095290e-3f * t2 + 1.001685e-4f * t3 -
                      1.120083e-6f * t4 + 6.536332e-9f * t5;
  const float a = 0.824493f - 4.0899e-3f * t + 7.6438e-5f * t2 - 8.2467e-7f * t3 + 5.3875e-9f * t4;
  const float b = -5.72466e-3f + 1.0227e-4f * t - 1.6546e-6f * t2;
  // Needs s >= 0 for the square root. At s = 0 only rho_w remains, 999.842594 at 0 degrees.
  return s * (4.8314e-4f * s + a + b * std::sqrt(s)) + rho_w;
}

}  // namespace

// Negative for southern latitudes; 30 degrees gives half of kTwoOmega, about 7.27e-5.
float CORIOLIS_PARAM(float latitude) { return kTwoOmega * std::sin(latitude * kDegToRad); }

float CORIOLIS_BETA_PLANE(float lat0, float y0, const qel::Array1<float>& y, qel::Array1<float>& f) {
  const float f0 = kTwoOmega * std::sin(lat0 * kDegToRad);
  // The change of f per metre northward at lat0, about 2.28e-11 at the equator. It multiplies y -
  // y0, so both must be in metres from the same origin.
  const float beta = kTwoOmega * std::cos(lat0 * kDegToRad) / kEarthRadius;
  for (int i = 1; i <= GRID_DATA::ncellsd; ++i) f(i) = f0 + beta * (y(i) - y0);
  return f0;
}

float WATER_KIN_VISCOSITY(float temp) {
  const float t = temp;
  // The polynomial gives units of 1e-6 m^2/s: at 20 degrees it is about 1.004, hence 1.004e-6.
  return 1.0e-6f * (1.793f - 0.06149f * t + 0.001519f * t * t - 2.436e-5f * t * t * t + 1.773e-7f * t * t * t * t);
}

float WATER_DYN_VISCOSITY(float temp, float sal) {
  const float t = temp;
  const float s = sal;
  return 1.802863e-3f - 6.1086e-5f * t + 1.31419e-6f * t * t - 1.35576e-8f * t * t * t + 2.15123e-6f * s +
         3.59406e-11f * s * s;
}

float WATER_DENSITY_LINEAR(float temp, float sal) {
  const float t = temp;
  // The salinity term vanishes at 35 ppt, so 10 degrees gives 1028.14 - 0.735 - 0.469 = 1026.936.
  return 1028.14f - 0.0735f * t - 0.00469f * t * t + (0.802f - 0.002f * t) * (sal - 35.0f);
}

float WATER_DENSITY_EOS80(float temp, float sal) { return eos80(temp, sal); }

float WATER_DENSITY_EOS80_FN(float temp, float sal) { return eos80(temp, sal); }

float WATER_DENSITY_ECKART(float temp, float sal) {
  const float t = temp;
  const float s = sal;
  const float p = 5890.0f + 38.0f * t - 0.375f * t * t + 3.0f * s;
  const float alpha = 1779.5f + 11.25f * t - 0.0745f * t * t - (3.8f + 0.01f * t) * s;
  // The quotient is close to 1 and the factor 1000 brings it to kg/m^3; at T = 0 and S = 0 it is
  // 5890 / 5890.72, about 999.88.
  return 1000.0f * p / (alpha + 0.698f * p);
}

float STREAMWISE_CURVATURE(float u, float v, float q, float dudx, float dudy, float dvdx, float dvdy) {
  // kappa = (u^2 dv/dx - v^2 du/dy + u v (dv/dy - du/dx)) / |U|^3.
  const float numerator = u * u * dvdx - v * v * dudy + u * v * (dvdy - dudx);
  // q is already the squared speed, so the power 1.5 gives the cube of the speed. With u = 1, v =
  // 0, q = 1 and dvdx = 0.01 the curvature is 0.01, a radius of 100 m. The floor keeps still water
  // at 0 instead of 0/0.
  return numerator / std::pow(std::max(q, 1.0e-6f), 1.5f);
}
