// wind_drag.cpp - the wind drag law and the wind-profile factor.
#include "met/wind_drag.h"

#include <cmath>

#include "MET_DATA.h"

float WIND_DRAG_CD(float w) {
  if (w <= 30.0f) {
    // The floor keeps the logarithm finite in a calm.
    const float l = std::log(w > 0.01f ? w : 0.01f);
    const float r = MET_DATA::wind_drag_k / (14.56f - 2.0f * l);
    return r * r;
  }
  const float cd = 0.00386f - 4.0e-5f * w;
  return cd > 0.0015f ? cd : 0.0015f;
}

float WIND_PROFILE_FACTOR(float wx, float wy) {
  const float cd = WIND_DRAG_CD(std::sqrt(wx * wx + wy * wy));
  return std::exp(1.0f - 0.4f / std::sqrt(cd));
}

float WIND_DRAG_LOGPROFILE(float w, float z) {
  // The floors keep both logarithms finite.
  const float r = 0.4f / (16.11f - 0.5f * std::log(z > 0.001f ? z : 0.001f) - 2.48f * std::log(w > 0.01f ? w : 0.01f));
  return r * r;
}

float LINEAR_RAMP_VALUE(float x, float x0, float x1, float y0, float y1) {
  if (x <= x0) return y0;
  if (x > x1) return y1;
  return y0 + (y1 - y0) * (x - x0) / (x1 - x0);
}
