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
