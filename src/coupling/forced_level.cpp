// The representative water level that the open boundaries impose at a time:
// the mean over the water-level boundaries of each boundary's ramped forced
// level at the middle cell of its string. The steering moves the level handed
// to the wave model from the flow time to the wave time with it.
//
// It is an estimate: the tidal sums leave out the nodal factors, equilibrium
// arguments, per-cell phase lags and level corrections that the boundary
// forcing applies.
#include <algorithm>
#include <cmath>

#include "BND_DATA.h"
#include "FLOW_DATA.h"
#include "base/math_lib.h"
#include "coupling/steering.h"

namespace {

// Position of the cell that stands for a string: the middle one (integer
// half); a string of one cell uses that cell.
int middle_cell(int nbcells) { return std::max(1, nbcells / 2); }

// A series (times in hours) at t by the Lagrange fit of at most three points
// and at most the record's order, searching from the record's stored position
// (a local copy: the record is not changed).
float series_at(int ntimes, const float* times, const float* values, float t, int interp_order, int itime) {
  float w[3] = {0.0f, 0.0f, 0.0f};
  int order = 0;
  int start = std::max(1, itime);
  plagr_fit(ntimes, times, t, 3, w, interp_order, order, start);
  return plagr_eval(values, w, order, start);
}

}  // namespace

void FORCED_LEVEL_AT_TIME(float time, float& level) {
  namespace B = BND_DATA;
  const float t = time / 3600.0f;
  const float ramp = FLOW_DATA::ramp;
  float sum = 0.0f;
  int n = 0;
  auto add = [&](float forced, float initial) {
    sum = sum + ramp * forced + (1.0f - ramp) * initial;
    ++n;
  };

  for (int r = 1; r <= B::n_tide_bnd; ++r) {
    const auto& b = B::tide_bnd(r);
    const int m = middle_cell(b.nbcells);
    float x = b.offset;
    for (int j = 1; j <= b.nconst; ++j) x += b.amplitude(j) * std::cos(b.speed(j) * t + b.phase(j));
    add(x, b.wse0(m));
  }
  for (int r = 1; r <= B::n_wse_bnd; ++r) {
    const auto& b = B::wse_bnd(r);
    const int m = middle_cell(b.nbcells);
    float x;
    if (b.ntimes < 1) {
      x = b.wse_const + b.offset;
    } else {
      x = series_at(b.ntimes, b.times.data(), b.values.data(), t, b.interp_order, b.itime) + b.offset;
    }
    add(x, b.wse0(m));
  }
  for (int r = 1; r <= B::n_mwse_bnd; ++r) {
    const auto& b = B::mwse_bnd(r);
    const int m = middle_cell(b.nbcells);
    add(series_at(b.ntimes, b.times.data(), b.values.column(m), t, b.interp_order, b.itime), b.wse0(m));
  }
  for (int r = 1; r <= B::n_mwsevel_bnd; ++r) {
    const auto& b = B::mwsevel_bnd(r);
    const int m = middle_cell(b.nbcells);
    add(series_at(b.ntimes, b.times.data(), b.values.column(m), t, b.interp_order, b.itime), b.wse0(m));
  }
  for (int r = 1; r <= B::n_nest_wse_bnd; ++r) {
    const auto& b = B::nest_wse_bnd(r);
    const int m = middle_cell(b.nbcells);
    add(b.wse(m), b.wse0(m));
  }
  for (int r = 1; r <= B::n_nest_wsevel_bnd; ++r) {
    const auto& b = B::nest_wsevel_bnd(r);
    const int m = middle_cell(b.nbcells);
    add(b.wse(m), b.wse0(m));
  }
  auto tdb_level = [t](const auto& b, int m) {
    float x = b.offset;
    for (int j = 1; j <= b.ndb; ++j) x += b.db_amp(m, j) * std::cos(b.speed(j) * t + b.db_phase(m, j));
    return x;
  };
  for (int r = 1; r <= B::n_tdb_wse_bnd; ++r) {
    const auto& b = B::tdb_wse_bnd(r);
    const int m = middle_cell(b.nbcells);
    add(tdb_level(b, m), b.wse0(m));
  }
  for (int r = 1; r <= B::n_tdb_wsevel_bnd; ++r) {
    const auto& b = B::tdb_wsevel_bnd(r);
    const int m = middle_cell(b.nbcells);
    add(tdb_level(b, m), b.wse0(m));
  }
  level = sum / static_cast<float>(std::max(n, 1));
}
