// nest_update.cpp - the nested boundaries at each step. Each keeps its own
// short window of levels (and velocities): parent records carried to its
// cells with the fixed weights of the initialisation. The window is filled
// once, then moves forward one parent record at a time while the model time
// is past its slot max(n, 2); every step the window is interpolated in time
// to the model time. Cells the parent leaves without a level take it along
// the string from their neighbours; a level of -999 m is never imposed.
//
// Velocities enter the window in this grid's axes: an ADCIRC parent gives
// east and north components, a parent of this model components along its
// own axes.
#include <algorithm>
#include <cmath>
#include <string>

#include "BND_DATA.h"
#include "FLOW_DATA.h"
#include "GRID_DATA.h"
#include "base/math_lib.h"
#include "base/messages.h"
#include "base/text_format.h"
#include "boundary/parent_runs.h"
#include "output/time_series.h"
#include "solver/kernels.h"

namespace {

constexpr float unassigned_level = -999.0f;
// A parent value below this is no value (-999 where the parent was dry or
// gave none). Levels of a run whose datum lies far above its water, 100 m
// and more below, are values: a bound near -90 m left a child nested below
// that datum without a level from its parent.
constexpr float no_value_below = -900.0f;
constexpr float velocity_limit = 3.0f;  // m/s: larger boundary velocities are reported

// Index of the first parent record later than `after`; 0 when none.
int later_record(const qel::Array1<float>& ptimes, int count, float after) {
  for (int k = 1; k <= count; ++k)
    if (ptimes(k) > after) return k;
  return 0;
}

void shift_window(qel::Array1<float>& times, qel::Array2<float>& win, int n) {
  for (int k = 1; k <= n; ++k) {
    times(k) = times(k + 1);
    std::copy(win.column(k + 1), win.column(k + 1) + win.size(1), win.column(k));
  }
}

// Lagrange weights of the window at time t over at most three levels.
struct time_fit {
  float w[3] = {0.0f, 0.0f, 0.0f};
  int degree = 0;
  int start = 1;
};

time_fit fit(const qel::Array1<float>& times, int n, float t) {
  time_fit f;
  plagr_fit(n + 1, times.data(), t, 3, f.w, n, f.degree, f.start);
  return f;
}

// The turn of parent velocities into this grid's axes, degrees.
float velocity_turn(const parent_sim_rec& par) {
  return par.parent_type == 2 ? GRID_DATA::grid_angle : GRID_DATA::grid_angle - par.angle;
}

template <class Rec>
void append_level(Rec& r, int k) {
  for (int i = 1; i <= r.nbcells; ++i) r.out_row(i) = r.wse_win(i, k);
  APPEND_TIME_SERIES(r.wse_out_file, r.nbcells, r.times(k) * 3600.0f, r.out_row);
}

void append_velocity(nest_wsevel_bnd_rec& r, int k) {
  for (int i = 1; i <= r.nbcells; ++i) {
    r.vel_row(2 * i - 1) = r.u_win(i, k);
    r.vel_row(2 * i) = r.v_win(i, k);
  }
  APPEND_TIME_SERIES(r.vel_out_file, 2 * r.nbcells, r.vel_times(k) * 3600.0f, r.vel_row);
}

template <class Rec>
void update_level(const parent_sim_rec& par, Rec& r) {
  const int n = r.interp_order, nb = r.nbcells;
  // The level each cell held before this step: where the parent gives none
  // the cell keeps it (its start level at the first step).
  if (!r.filled) {
    for (int i = 1; i <= nb; ++i) r.wse_held(i) = r.wse0(i);
    for (int k = 1; k <= n + 1; ++k) {
      NEST_SPATIAL_AVERAGE(nb, r.ncoef, r.icoef, r.wcoef, unassigned_level, par.wse_sol.column(k), r.wse_win.column(k));
      r.times(k) = par.wse_times(k);
    }
    r.filled = true;
    if (r.wse_out) {
      WRITE_TIME_SERIES_HEADER(r.wse_out_file, "Boundary WSE", "Unassigned", nb, 0, FLOW_DATA::startjdate);
      for (int k = 1; k <= n + 1; ++k) append_level(r, k);
    }
  } else {
    for (int i = 1; i <= nb; ++i) r.wse_held(i) = r.wse(i);
  }

  // Move while the time is past the pivot slot (strictly).
  const int pivot = std::max(n, 2);
  while (FLOW_DATA::timehrs > r.times(pivot)) {
    const int q = later_record(par.wse_times, par.wse_interp_order + 1, r.times(n + 1));
    if (q == 0) break;  // the parent holds nothing later yet
    shift_window(r.times, r.wse_win, n);
    r.times(n + 1) = par.wse_times(q);
    NEST_SPATIAL_AVERAGE(nb, r.ncoef, r.icoef, r.wcoef, unassigned_level, par.wse_sol.column(q),
                         r.wse_win.column(n + 1));
    if (r.wse_out) append_level(r, n + 1);
  }

  // The level now: the window's end levels outside it, else Lagrange
  // interpolation over the levels that are assigned.
  const float t = FLOW_DATA::timehrs;
  if (t <= r.times(1) + 1.0e-5f) {
    for (int i = 1; i <= nb; ++i) r.wse(i) = r.wse_win(i, 1);
  } else if (t >= r.times(n + 1)) {
    for (int i = 1; i <= nb; ++i) r.wse(i) = r.wse_win(i, n + 1);
  } else {
    const time_fit f = fit(r.times, n, t);
    for (int i = 1; i <= nb; ++i) {
      float s = 0.0f, w = 0.0f;
      for (int j = 1; j <= f.degree + 1; ++j) {
        const float value = r.wse_win(i, f.start + j - 1);
        if (value > no_value_below) {
          s += f.w[j - 1] * value;
          w += f.w[j - 1];
        }
      }
      r.wse(i) = std::fabs(w) < 1.0e-15f ? unassigned_level : s / w;
    }
  }

  // Gaps: wet cells without a level take it along the string. A dry cell
  // without one holds its level, so that no -999 enters the fill.
  for (int i = 1; i <= nb; ++i) {
    const bool missing = r.wse(i) == unassigned_level;
    const bool wet = FLOW_DATA::iwet(r.cells(i)) == 1;
    r.gap(i) = missing && wet ? 1 : 0;
    if (missing && !wet) r.wse(i) = r.wse_held(i);
  }
  NEST_FILL_GAPS(nb, r.gap, r.wse);
  for (int i = 1; i <= nb; ++i)
    if (r.wse(i) == unassigned_level) r.wse(i) = r.wse_held(i);
}

// The velocity warning: the cell, its velocity and its interpolation.
void velocity_warning(const char* first, const nest_wsevel_bnd_rec& r, int i) {
  std::string index = "   Interpolation Index: ", coeff = "   Interpolation Coeff: ";
  for (int m = 0; m <= r.ncoef; ++m) index += qel::text::free_field(r.icoef(m, i));
  for (int m = 1; m <= r.ncoef; ++m) coeff += qel::text::free_field(r.wcoef(m, i));
  DIAG_WARNING(first, "   Cell: " + std::to_string(i),
               "   Velocities: " + qel::text::free_field(r.ubnd(i)) + qel::text::free_field(r.vbnd(i)),
               index.substr(0, 100), coeff.substr(0, 100));
}

bool too_fast(const nest_wsevel_bnd_rec& r, int i) {
  return std::fabs(r.ubnd(i)) > velocity_limit || std::fabs(r.vbnd(i)) > velocity_limit;
}

// Velocities of parent record q into slot k of the boundary window, turned
// into this grid's axes.
void velocity_from_parent(const parent_sim_rec& par, nest_wsevel_bnd_rec& r, int q, int k) {
  NEST_SPATIAL_AVERAGE(r.nbcells, r.ncoef, r.icoef, r.wcoef, 0.0f, par.u_sol.column(q), r.u_win.column(k));
  NEST_SPATIAL_AVERAGE(r.nbcells, r.ncoef, r.icoef, r.wcoef, 0.0f, par.v_sol.column(q), r.v_win.column(k));
  if (r.nbcells > 0) ROTATE_VECTOR(r.nbcells, r.nbcells, velocity_turn(par), r.u_win.column(k), r.v_win.column(k));
}

}  // namespace

void UPDATE_NESTED_WSE(const parent_sim_rec& par, nest_wse_bnd_rec& r) { update_level(par, r); }
void UPDATE_NESTED_WSE(const parent_sim_rec& par, nest_wsevel_bnd_rec& r) { update_level(par, r); }

void UPDATE_NESTED_VELOCITY(const parent_sim_rec& par, nest_wsevel_bnd_rec& r) {
  const int n = r.vel_interp_order, nb = r.nbcells;
  if (!r.vel_filled) {
    for (int k = 1; k <= n + 1; ++k) {
      velocity_from_parent(par, r, k, k);
      r.vel_times(k) = par.vel_times(k);
    }
    r.vel_filled = true;
    if (r.vel_out) {
      WRITE_TIME_SERIES_HEADER(r.vel_out_file, "Boundary Vel", "Unassigned", 2 * nb, 0, FLOW_DATA::startjdate);
      for (int k = 1; k <= n + 1; ++k) append_velocity(r, k);
    }
  }

  const int pivot = std::max(n, 2);
  while (FLOW_DATA::timehrs > r.vel_times(pivot)) {
    const int q = later_record(par.vel_times, par.vel_interp_order + 1, r.vel_times(n + 1));
    if (q == 0) break;
    for (int k = 1; k <= n; ++k) r.vel_times(k) = r.vel_times(k + 1);
    for (qel::Array2<float>* win : {&r.u_win, &r.v_win})
      for (int k = 1; k <= n; ++k) std::copy(win->column(k + 1), win->column(k + 1) + win->size(1), win->column(k));
    r.vel_times(n + 1) = par.vel_times(q);
    velocity_from_parent(par, r, q, n + 1);
    if (r.vel_out) append_velocity(r, n + 1);
  }

  // The velocity now; each cell is checked as it is set.
  const float t = FLOW_DATA::timehrs;
  if (t <= r.vel_times(1) || t >= r.vel_times(n + 1)) {
    const int k = t <= r.vel_times(1) ? 1 : n + 1;
    const char* first = k == 1 ? "Large forcing velocities" : "Large forcing velocities found";
    for (int i = 1; i <= nb; ++i) {
      r.ubnd(i) = r.u_win(i, k);
      r.vbnd(i) = r.v_win(i, k);
      if (too_fast(r, i)) velocity_warning(first, r, i);
    }
  } else {
    const time_fit f = fit(r.vel_times, n, t);
    for (int i = 1; i <= nb; ++i) {
      float u = 0.0f, v = 0.0f;
      for (int j = 1; j <= f.degree + 1; ++j) {
        u += f.w[j - 1] * r.u_win(i, f.start + j - 1);
        v += f.w[j - 1] * r.v_win(i, f.start + j - 1);
      }
      r.ubnd(i) = u;
      r.vbnd(i) = v;
      if (too_fast(r, i)) velocity_warning("Large forcing velocities found", r, i);
    }
  }
  for (int i = 1; i <= nb; ++i)
    if (too_fast(r, i)) velocity_warning("Large forcing velocities found", r, i);
}

void NEST_SPATIAL_AVERAGE(int nbcells, int /*ncoef*/, const qel::Array2<int>& icoef, const qel::Array2<float>& wcoef,
                          float unassigned, const float* parent_values, float* values) {
  for (int i = 1; i <= nbcells; ++i) {
    float s = 0.0f, w = 0.0f;
    for (int k = 1; k <= icoef(0, i); ++k) {
      const float p = parent_values[icoef(k, i) - 1];
      if (p > no_value_below) {
        s += wcoef(k, i) * p;
        w += wcoef(k, i);
      }
    }
    values[i - 1] = w < 1.0e-4f ? unassigned : s / w;
  }
}

void NEST_FILL_GAPS(int nbcells, const qel::Array1<int>& gap, qel::Array1<float>& values) {
  for (int i = 1; i <= nbcells; ++i) {
    if (gap(i) != 1) continue;
    int lo = 0, hi = 0;
    for (int j = i - 1; j >= 1 && lo == 0; --j)
      if (gap(j) != 1) lo = j;
    for (int j = i + 1; j <= nbcells && hi == 0; ++j)
      if (gap(j) != 1) hi = j;
    if (lo > 0 && hi > 0) {
      const float w = std::clamp(static_cast<float>(i - lo) / static_cast<float>(hi - lo), 0.0f, 1.0f);
      values(i) = (1.0f - w) * values(lo) + w * values(hi);
    } else if (lo > 0) {
      values(i) = values(lo);
    } else if (hi > 0) {
      values(i) = values(hi);
    } else {
      DIAG_WARNING("Could not fill-in gap", "  Boundary String Cell: " + std::to_string(i));
    }
  }
}
