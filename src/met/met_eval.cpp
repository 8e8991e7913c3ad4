// met_eval.cpp - the meteorological forcing at the current time, evaluated
// once per flow step before the outer iterations (wind curve, pressure
// curve, stations) and, in the Lagrangian frame, the wind-stress coefficient
// of every outer iteration.
//
// The ramp enters each source where its stress is formed: the curve's
// stress is ramped (the curve wind itself is reported whole), the station
// winds are ramped (so their stress grows with the square of the ramp), and
// the Lagrangian coefficient is ramped.
#include <array>
#include <cmath>
#include <vector>

#include "BND_DATA.h"
#include "FLOW_DATA.h"
#include "GRID_DATA.h"
#include "MET_DATA.h"
#include "base/math_lib.h"
#include "flow/flow_parallel.h"
#include "met/met.h"
#include "met/wind_drag.h"

namespace {

// Linear interpolation weights in a series of times at time t (hours), the
// end values held outside it; `hint` carries the bracketing sample to the
// next call.
struct SeriesWeights {
  std::array<float, 3> w{};
  int order = 0;
  int start = 1;
  SeriesWeights(const std::vector<float>& times, float t, int& hint) {
    plagr_fit(static_cast<int>(times.size()), times.data(), t, 3, w.data(), 1, order, hint);
    start = hint;
  }
  float operator()(const std::vector<float>& values) const { return plagr_eval(values.data(), w.data(), order, start); }
};

}  // namespace

void WIND_CURVE_EVAL() {
  using namespace MET_DATA;
  if (!wind_curve_span_checked && FLOW_DATA::timesec > FLOW_DATA::time_start_sec) WIND_CURVE_CHECK_SPAN();
  const float t = FLOW_DATA::timehrs;
  const SeriesWeights at(wind_curve_times, t, wind_curve_hint);
  wind_curve_u = at(wind_curve_useries);
  wind_curve_v = at(wind_curve_vseries);
  if (wind_lagrangian) return;
  const float w = std::sqrt(wind_curve_u * wind_curve_u + wind_curve_v * wind_curve_v);
  const float c = FLOW_DATA::ramp * rhoa_rhow * w * WIND_DRAG_CD(w);
  tauwind_curve_x = c * wind_curve_u;
  tauwind_curve_y = c * wind_curve_v;
}

void PRESSURE_CURVE_EVAL() {
  using namespace MET_DATA;
  const float p = SeriesWeights(pres_curve_times, FLOW_DATA::timehrs, pres_curve_hint)(pres_curve_values);
  // Inverse barometer: a pressure below ambient raises the water level.
  const float deta = (patm_amb - p) * FLOW_DATA::ramp / (9.81f * FLOW_DATA::rho_water);
  using namespace BND_DATA;
  for (int b = 1; b <= n_tide_bnd; ++b)
    for (int j = 1; j <= tide_bnd(b).nbcells; ++j) tide_bnd(b).wse(j) += deta;
  for (int b = 1; b <= n_wse_bnd; ++b)
    for (int j = 1; j <= wse_bnd(b).nbcells; ++j) wse_bnd(b).wse(j) += deta;
}

void METSTA_EVAL() {
  using namespace MET_DATA;
  if (!metsta_starts_checked && FLOW_DATA::timesec > FLOW_DATA::time_start_sec) METSTA_CHECK_START();
  const float t = FLOW_DATA::timehrs;
  const float ramp = FLOW_DATA::ramp;
  for (int s = 1; s <= nmetsta; ++s) {
    met_station_rec& st = met_station(s);
    const SeriesWeights at(st.times, t, st.hint);
    st.cur_u = ramp * at(st.usta);
    st.cur_v = ramp * at(st.vsta);
  }
  const int ncells = GRID_DATA::ncells;
  const int nsta = nmetsta;
  const bool eulerian = !wind_lagrangian;
#pragma omp parallel if (qel::flow::in_parallel(ncells))
  {
#pragma omp for schedule(static)
    for (int i = 1; i <= ncells; ++i) {
      float wu = 0.0f, wv = 0.0f;
      for (int s = 1; s <= nsta; ++s) {
        wu += metsta_wgt(i, s) * met_station(s).cur_u;
        wv += metsta_wgt(i, s) * met_station(s).cur_v;
      }
      wind_u(i) = wu;
      wind_v(i) = wv;
    }
    if (eulerian) {
#pragma omp for schedule(static)
      for (int i = 1; i <= ncells; ++i) {
        const float w = std::sqrt(wind_u(i) * wind_u(i) + wind_v(i) * wind_v(i));
        const float c = rhoa_rhow * w * WIND_DRAG_CD(w);
        tauwindx(i) = c * wind_u(i);
        tauwindy(i) = c * wind_v(i);
      }
    }
  }
}

void WIND_LAGRANGIAN_UPDATE() {
  using namespace MET_DATA;
  const bool curve = wind_curve_on;
  // Stations drive the frame like a field wind.
  if (!curve && !windpres_field_on && !metsta_on) return;
  const int ncells = GRID_DATA::ncells;
  const float ramp = FLOW_DATA::ramp;
#pragma omp parallel for schedule(static) if (qel::flow::in_parallel(ncells))
  for (int i = 1; i <= ncells; ++i) {
    using namespace FLOW_DATA;
    const float wx = curve ? wind_curve_u : wind_u(i);
    const float wy = curve ? wind_curve_v : wind_v(i);
    // The wind relative to the current without its wave mass-flux part.
    const float rx = wx - (u(i) - us(i));
    const float ry = wy - (v(i) - vs(i));
    const float w = std::sqrt(rx * rx + ry * ry);
    wind_coef(i) = ramp * rhoa_rhow * w * WIND_DRAG_CD(w) * GRID_DATA::areap(i);
  }
}
