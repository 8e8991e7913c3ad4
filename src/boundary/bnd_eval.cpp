// bnd_eval.cpp - BND_EVAL: the forcing of every open boundary at the current
// time. Once per time step, before the outer iterations, each record's flow,
// levels and velocities are evaluated from its series, constituents or
// database and blended in by the ramp r:
//   value = r * forced + (1 - r) * start value       (levels, velocities)
//   qcur  = r * forced flow                          (flux boundaries)
// so that a run starts from its initial state and is fully forced at the end
// of the ramp.
//
// Series are interpolated with Lagrange weights over at most four points; the
// record keeps the start of the last interval found (itime, vel_itime) as the
// hint of the next search. Constituents sum
//   f A cos(speed (t + t0) + V0+u - phase)
// with t the model time (h) and t0 the hours from 1 January 00:00 of the start
// year to the start of the run (the equilibrium arguments refer to that
// instant); harmonic components sum A cos(speed t - phase).
//
// Everything runs on the calling thread, kind after kind in a fixed order, in
// single precision.
#include <cmath>

#include "BND_DATA.h"
#include "FLOW_DATA.h"
#include "GRID_DATA.h"
#include "base/math_lib.h"
#include "boundary/boundary.h"
#include "boundary/parent_runs.h"
#include "solver/kernels.h"

using namespace BND_DATA;

namespace {

constexpr int max_points = 4;  // at most cubic interpolation in time

// Weights of the series `times` at time t; `start` is the record's hint.
struct series_fit {
  float w[max_points] = {0.0f, 0.0f, 0.0f, 0.0f};
  int order = 0;
  int start = 1;
};

series_fit fit(int ntimes, const qel::Array1<float>& times, float t, int interp_order, int& hint) {
  series_fit f;
  plagr_fit(ntimes, times.data(), t, max_points, f.w, interp_order, f.order, hint);
  f.start = hint;
  return f;
}

float value_at(const series_fit& f, const float* values) { return plagr_eval(values, f.w, f.order, f.start); }

float blend(float r, float forced, float start) { return (1.0f - r) * start + r * forced; }

void flux_boundaries(float t, float r) {
  for (int b = 1; b <= n_flux_bnd; ++b) {
    flux_bnd_rec& rec = flux_bnd(b);
    float q = rec.qconst;
    if (rec.flux_type == 2) q = value_at(fit(rec.ntimes, rec.times, t, rec.interp_order, rec.itime), rec.values.data());
    rec.qcur = r * q;
  }
}

void tidal_boundaries(float t, float t0, float r) {
  for (int b = 1; b <= n_tide_bnd; ++b) {
    tide_bnd_rec& rec = tide_bnd(b);
    for (int i = 1; i <= rec.nbcells; ++i) {
      float s = rec.offset;
      for (int j = 1; j <= rec.nconst; ++j) {
        if (rec.nodal) {
          s += rec.nodal_f(j) * rec.amplitude(j) *
               std::cos(rec.speed(j) * (t + t0) + rec.eq_arg(j) - rec.phase(j) + rec.phase_lag(i, j));
        } else {
          s += rec.amplitude(j) * std::cos(rec.speed(j) * t - rec.phase(j) + rec.phase_lag(i, j));
        }
      }
      rec.wse(i) = blend(r, s + rec.dwse(i), rec.wse0(i));
    }
  }
}

void single_level_boundaries(float t, float r) {
  for (int b = 1; b <= n_wse_bnd; ++b) {
    wse_bnd_rec& rec = wse_bnd(b);
    float level = rec.wse_const;
    if (rec.ntimes >= 1)
      level = value_at(fit(rec.ntimes, rec.times, t, rec.interp_order, rec.itime), rec.values.data());
    for (int i = 1; i <= rec.nbcells; ++i) rec.wse(i) = blend(r, level + rec.offset + rec.dwse(i), rec.wse0(i));
  }
}

void multiple_level_boundaries(float t, float r) {
  for (int b = 1; b <= n_mwse_bnd; ++b) {
    mwse_bnd_rec& rec = mwse_bnd(b);
    const series_fit f = fit(rec.ntimes, rec.times, t, rec.interp_order, rec.itime);
    for (int i = 1; i <= rec.nbcells; ++i)
      rec.wse(i) = blend(r, value_at(f, rec.values.column(i)) + rec.offset, rec.wse0(i));
  }
}

void multiple_level_velocity_boundaries(float t, float r) {
  for (int b = 1; b <= n_mwsevel_bnd; ++b) {
    mwsevel_bnd_rec& rec = mwsevel_bnd(b);
    const series_fit fl = fit(rec.ntimes, rec.times, t, rec.interp_order, rec.itime);
    const series_fit fv = fit(rec.vel_ntimes, rec.vel_times, t, rec.vel_interp_order, rec.vel_itime);
    for (int i = 1; i <= rec.nbcells; ++i) {
      rec.wse(i) = blend(r, value_at(fl, rec.values.column(i)) + rec.offset, rec.wse0(i));
      rec.ubnd(i) = blend(r, value_at(fv, rec.u_values.column(i)), rec.ubnd0(i));
      rec.vbnd(i) = blend(r, value_at(fv, rec.v_values.column(i)), rec.vbnd0(i));
    }
  }
}

// Parent windows brought up to the current time, then the nested
// boundaries' levels (and velocities) from them.
void nested_boundaries(float r) {
  for (int p = 1; p <= n_parent_sim; ++p) {
    READ_PARENT_WSE(parent_sim(p));
    if (parent_sim(p).has_vel) READ_PARENT_VEL(parent_sim(p));
  }
  for (int b = 1; b <= n_nest_wse_bnd; ++b) {
    nest_wse_bnd_rec& rec = nest_wse_bnd(b);
    UPDATE_NESTED_WSE(parent_sim(rec.parent), rec);
    for (int i = 1; i <= rec.nbcells; ++i) rec.wse(i) = blend(r, rec.wse(i), rec.wse0(i));
  }
  for (int b = 1; b <= n_nest_wsevel_bnd; ++b) {
    nest_wsevel_bnd_rec& rec = nest_wsevel_bnd(b);
    UPDATE_NESTED_WSE(parent_sim(rec.parent), rec);
    UPDATE_NESTED_VELOCITY(parent_sim(rec.parent), rec);
    for (int i = 1; i <= rec.nbcells; ++i) {
      rec.wse(i) = blend(r, rec.wse(i), rec.wse0(i));
      rec.ubnd(i) = blend(r, rec.ubnd(i), rec.ubnd0(i));
      rec.vbnd(i) = blend(r, rec.vbnd(i), rec.vbnd0(i));
    }
  }
}

// Sum of the database constituents of cell i for one component.
float constituent_sum(int ndb, const qel::Array1<float>& nodal_f, const qel::Array1<float>& speed,
                      const qel::Array1<float>& eq_arg, float tt, const qel::Array2<float>& amp,
                      const qel::Array2<float>& phase, int i) {
  float s = 0.0f;
  for (int j = 1; j <= ndb; ++j) s += nodal_f(j) * amp(i, j) * std::cos(speed(j) * tt + eq_arg(j) - phase(i, j));
  return s;
}

void database_level_boundaries(float t, float t0, float r) {
  for (int b = 1; b <= n_tdb_wse_bnd; ++b) {
    tdb_wse_bnd_rec& rec = tdb_wse_bnd(b);
    for (int i = 1; i <= rec.nbcells; ++i) {
      const float level =
          rec.offset + constituent_sum(rec.ndb, rec.nodal_f, rec.speed, rec.eq_arg, t + t0, rec.db_amp, rec.db_phase, i);
      rec.wse(i) = blend(r, level, rec.wse0(i));
    }
  }
}

void database_level_velocity_boundaries(float t, float t0, float r) {
  for (int b = 1; b <= n_tdb_wsevel_bnd; ++b) {
    tdb_wsevel_bnd_rec& rec = tdb_wsevel_bnd(b);
    const int n = rec.nbcells;
    for (int i = 1; i <= n; ++i) {
      const float tt = t + t0;
      rec.vbnd(i) = constituent_sum(rec.ndb, rec.nodal_f, rec.speed, rec.eq_arg, tt, rec.db_v_amp, rec.db_v_phase, i);
      rec.ubnd(i) = constituent_sum(rec.ndb, rec.nodal_f, rec.speed, rec.eq_arg, tt, rec.db_u_amp, rec.db_u_phase, i);
      rec.wse(i) =
          rec.offset + constituent_sum(rec.ndb, rec.nodal_f, rec.speed, rec.eq_arg, tt, rec.db_amp, rec.db_phase, i);
    }
    // East and north components into the grid's axes.
    if (n > 0) ROTATE_VECTOR(n, n, rec.grid_rad * 57.29578f, rec.ubnd.data(), rec.vbnd.data());
    for (int i = 1; i <= n; ++i) {
      rec.wse(i) = blend(r, rec.wse(i), rec.wse0(i));
      rec.ubnd(i) = blend(r, rec.ubnd(i), rec.ubnd0(i));
      rec.vbnd(i) = blend(r, rec.vbnd(i), rec.vbnd0(i));
    }
  }
}

}  // namespace

void BND_EVAL() {
  const float t = FLOW_DATA::timehrs;
  const float t0 = FLOW_DATA::tyear0;
  const float r = FLOW_DATA::ramp;
  flux_boundaries(t, r);
  tidal_boundaries(t, t0, r);
  single_level_boundaries(t, r);
  multiple_level_boundaries(t, r);
  multiple_level_velocity_boundaries(t, r);
  nested_boundaries(r);
  database_level_boundaries(t, t0, r);
  database_level_velocity_boundaries(t, t0, r);
  BND_CROSS_SHORE_BRANCH();
}
