// wind_field_eval.cpp - the wind, wind stress and atmospheric pressure of
// every flow cell from the field files at the current model time.
//
// Two snapshots are held on the cells, the earlier at wind_time0 and the
// later at wind_time1 (pres_time0, pres_time1 for the pressure). When the
// model time reaches the later one, the next snapshot is read on the calling
// thread, scaled by wind_factor once, interpolated to the cells with the
// fixed coefficients and turned into the grid's axes. Every call then
// interpolates in time, applies the ramp to the wind and blends the pressure
// from the ambient value, and forms the stress and the pressure gradient (as
// the water level's, pressure_gradient.cpp) in static parallel loops, each
// cell written by one thread.
//
// Before a file's first snapshot the field is interpolated from a zero
// snapshot at the time held before the first read (-1 h for a fixed-column
// file, -windpres_time_inc for fleet and single files; for the pressure, kept
// less the ambient on the cells, the ambient). A file that has ended
// is not read again: its last complete snapshot holds for the rest of the run.
#include <cmath>
#include <string>

#include "FLOW_DATA.h"
#include "GRID_DATA.h"
#include "MET_DATA.h"
#include "base/messages.h"
#include "base/text_format.h"
#include "grid/interp_curv.h"
#include "met/wind_drag.h"
#include "met/wind_field.h"
#include "solver/kernels.h"

using namespace MET_DATA;

namespace {

// A new snapshot is due once the model time is within 1e-5 h of the later one.
bool due(float t1, float t) { return static_cast<double>(t1) < static_cast<double>(t) + 1.0e-5; }

void copy_cells(const qel::Array1<float>& from, qel::Array1<float>& to, int n) {
#pragma omp parallel for schedule(static) if (n > qel::team_min_cells)
  for (int i = 1; i <= n; ++i) to(i) = from(i);
}

// The earlier snapshot takes the later one's place.
void shift_wind() {
  wind_time0 = wind_time1;
  copy_cells(wind_u1, wind_u0, GRID_DATA::ncellsd);
  copy_cells(wind_v1, wind_v0, GRID_DATA::ncellsd);
}

void shift_pressure(float t0) {
  pres_time0 = t0;
  copy_cells(pres1, pres0, GRID_DATA::ncellsd);
}

// Snapshot times of a file must increase: a file out of order would make the
// time interpolation run backwards.
void check_order(const char* what, const std::string& file, int count, float previous, float t) {
  if (count > 0 && !(t > previous))
    DIAG_ERROR(std::string("Snapshot times do not increase in ") + what + " file: " + file,
               "  Snapshot " + std::to_string(count + 1) + " at " + std::to_string(t) + " hrs after one at " +
                   std::to_string(previous) + " hrs");
}

// Nodes of a new snapshot that hold a value (not the undefined mark) no
// atmosphere has, or no number: the interpolation passes them over as it
// does undefined ones, and the modeller is told once per file and snapshot.
long long out_of_range(const qel::Array2<float>& a, const qel::Array2<float>* b, float undef, float lo, float hi) {
  const auto dropped = [&](float v) { return std::fabs(v - undef) > 0.001f && !(v > lo && v < hi); };
  long long count = 0;
  for (int j = 1; j <= wind_grid_nx; ++j)
    for (int i = 1; i <= wind_grid_ny; ++i) count += dropped(a(i, j)) || (b != nullptr && dropped((*b)(i, j)));
  return count;
}

void warn_of_dropped(const std::string& file, float t, long long count) {
  if (count == 0) return;
  DIAG_WARNING("Field values out of range are taken as missing", "  File: " + file,
               "  Snapshot time: " + qel::text::wide::fmt_f(t, 12, 4) + " hrs",
               "  Values dropped: " + std::to_string(count));
}

long long wind_out_of_range() { return out_of_range(wind_grid_u, &wind_grid_v, wind_undef, wind_min, wind_max); }
long long pressure_out_of_range() { return out_of_range(pres_grid, nullptr, pres_undef, pres_min, pres_max); }

// The new wind snapshot on the field grid: scaled once, carried to cells
// 1..n and turned into the grid's axes on the active cells.
void wind_to_cells(int n) {
  const int ny = wind_grid_ny, nx = wind_grid_nx;
  if (wind_factor != 1.0f)
    for (int j = 1; j <= nx; ++j)
      for (int i = 1; i <= ny; ++i) {
        wind_grid_u(i, j) *= wind_factor;
        wind_grid_v(i, j) *= wind_factor;
      }
  INTERP_VEC_CURV2TEL(ny, nx, GRID_DATA::ncellsd, n, wind_cell_idx, wind_cell_wgt, wind_undef, wind_min, wind_max,
                      wind_default, wind_grid_u, wind_grid_v, wind_u1, wind_v1);
  ROTATE_VECTOR(GRID_DATA::ncellsd, GRID_DATA::ncells, GRID_DATA::grid_angle, wind_u1.data(), wind_v1.data());
}

// The snapshot's pressures less the ambient, on the field grid (sized with it).
qel::Array2<float> pres_anomaly_grid;

// The new pressure snapshot carried to every cell, ghost cells included: the
// gradient's stencils reach into the ghost cells. A cell without a valid
// node takes the ambient pressure unless DEFAULT_PRESSURE was given. The
// cells keep the pressure less the ambient, in the digits of the field's
// differences: a pressure near 1e5 Pa has 0.0078 Pa as its last digit,
// 7.8e-7 m of the level that balances it. Interpolated whole, the sums left
// a few such digits in each cell apart from its neighbours', and the blend
// in time moved them by one or two from step to step: the rest level of a
// basin stood 3.2e-6 m off the field's, and was pushed anew each step.
// (The difference from the ambient is exact, so the undefined mark and the
// bounds select the same nodes.)
void pressure_to_cells() {
  const int ny = wind_grid_ny, nx = wind_grid_nx;
  const float ambient = patm_amb;
  const float fill = pres_default_given ? pres_default : patm_amb;
  if (!pres_anomaly_grid.allocated() || pres_anomaly_grid.size(1) != ny || pres_anomaly_grid.size(2) != nx)
    pres_anomaly_grid.allocate(ny, nx);
  for (int j = 1; j <= nx; ++j)
    for (int i = 1; i <= ny; ++i) pres_anomaly_grid(i, j) = pres_grid(i, j) - ambient;
  INTERP_SCAL_CURV2TEL(ny, nx, GRID_DATA::ncellsd, GRID_DATA::ncellsd, wind_cell_idx, wind_cell_wgt,
                       pres_undef - ambient, pres_min - ambient, pres_max - ambient, fill - ambient,
                       pres_anomaly_grid, pres1);
}

// Fixed-column, fleet and daily files: wind snapshots until the later one
// lies after t.
void wind_snapshots_due(float t) {
  const int kind = windpres_field_type;
  const int ny = wind_grid_ny, nx = wind_grid_nx;
  while (!wind_file_ended && due(wind_time1, t)) {
    shift_wind();
    float t1 = wind_time1;
    int status = 0;
    if (kind == 0) {
      READ_OW_WIND(wind_file_unit, ny, nx, t1, wind_grid_u, wind_grid_v, status);
    } else if (kind == 3) {
      READ_MET_FLEET(wind_file_unit, ny, nx, t1, wind_grid_u, wind_grid_v, status);
    } else {
      wind_undef = -9999.0f;
      t1 = wind_time1 + 6.0f;
      READ_BSW_WIND(wind_file, ny, nx, t1, wind_grid_u, wind_grid_v, status);
    }
    if (status != 0) {
      wind_file_ended = true;
      break;
    }
    if (kind != 1) check_order("wind", wind_file, wind_snapshots, wind_time1, t1);
    wind_time1 = t1;
    ++wind_snapshots;
    if (kind == 1) {
      pres_time0 = wind_time0;
      pres_time1 = wind_time1;
    }
    wind_to_cells(GRID_DATA::ncells);
    warn_of_dropped(wind_file, t1, wind_out_of_range());
  }
}

// The fixed-column pressure file alongside its wind file.
void pressure_snapshots_due(float t) {
  while (!pres_file_ended && due(pres_time1, t)) {
    shift_pressure(pres_time1);
    float t1 = pres_time1;
    int status = 0;
    READ_OW_PRES(pres_file_unit, wind_grid_ny, wind_grid_nx, t1, pres_grid, status);
    if (status != 0) {
      pres_file_ended = true;
      break;
    }
    check_order("pressure", pres_file, pres_snapshots, pres_time1, t1);
    pres_time1 = t1;
    ++pres_snapshots;
    pressure_to_cells();
    warn_of_dropped(pres_file, t1, pressure_out_of_range());
  }
}

// Single files: wind (or stress) and pressure of one snapshot together, at
// times windpres_time_inc apart.
void single_snapshots_due(float t) {
  while (!wind_file_ended && due(wind_time1, t)) {
    shift_wind();
    shift_pressure(wind_time1);
    int status = 0;
    READ_MET_SINGLE(wind_file_unit, wind_grid_ny, wind_grid_nx, wind_time1, wind_grid_u, wind_grid_v, pres_grid,
                    windpres_time_inc, status);
    pres_time1 = wind_time1;
    if (status != 0) {
      wind_file_ended = true;
      break;
    }
    ++wind_snapshots;
    wind_to_cells(GRID_DATA::ncellsd);
    pressure_to_cells();
    warn_of_dropped(wind_file, wind_time1, wind_out_of_range() + pressure_out_of_range());
  }
}

}  // namespace

void INTERP_MET2HR(float t, float t0, float t1, float r, int ndim, int n, qel::Array1<float>& out,
                   const qel::Array1<float>& a0, const qel::Array1<float>& a1, qel::Array1<float>* out2,
                   const qel::Array1<float>* b0, const qel::Array1<float>* b1) {
  (void)ndim;
  // Weights of the two snapshots; t <= t0 first, so t0 = t1 = t gives a0.
  float w0 = 0.0f, w1 = 0.0f;
  if (t <= t0) {
    w0 = r;
  } else if (t > t1) {
    w1 = r;
  } else {
    float w = (t - t0) / (t1 - t0);
    w = std::fmin(std::fmax(w, 0.0f), 1.0f);
    w0 = (1.0f - w) * r;
    w1 = w * r;
  }
  const bool two = out2 && b0 && b1;
#pragma omp parallel for schedule(static) if (n > qel::team_min_cells)
  for (int i = 1; i <= n; ++i) {
    out(i) = w0 * a0(i) + w1 * a1(i);
    if (two) (*out2)(i) = w0 * (*b0)(i) + w1 * (*b1)(i);
  }
}

void WINDPRESFIELD_EVAL() {
  if (!windpres_field_on) return;
  const float t = FLOW_DATA::timehrs;
  const float ramp = FLOW_DATA::ramp;
  const int kind = windpres_field_type;
  const int ncells = GRID_DATA::ncells, ncellsd = GRID_DATA::ncellsd;

  // 1. Snapshots due. Fleet and single files place a zero snapshot one
  // interval before their first, so that the first of a single file is at 0.
  if (!field_reads_started && (kind == 3 || kind == 6 || kind == 7)) wind_time1 = -windpres_time_inc;
  field_reads_started = true;
  if (kind == 0 || kind == 1 || kind == 3) {
    wind_snapshots_due(t);
    if (kind == 0 && pres_field_on) pressure_snapshots_due(t);
  } else if (kind == 6 || kind == 7) {
    single_snapshots_due(t);
  }

  // 2. Wind (for kind 7 the stress) at t; the ramp multiplies the wind.
  INTERP_MET2HR(t, wind_time0, wind_time1, ramp, ncellsd, ncellsd, wind_u, wind_u0, wind_u1, &wind_v, &wind_v0,
                &wind_v1);

  // 3. Stress per unit water density on the active cells; the Lagrangian
  // frame forms its own from the wind relative to the current.
  if (kind == 7) {
#pragma omp parallel for schedule(static) if (ncells > qel::team_min_cells)
    for (int i = 1; i <= ncells; ++i) {
      tauwindx(i) = wind_u(i);
      tauwindy(i) = wind_v(i);
    }
  } else if (!wind_lagrangian) {
#pragma omp parallel for schedule(static) if (ncells > qel::team_min_cells)
    for (int i = 1; i <= ncells; ++i) {
      const float w = std::sqrt(wind_u(i) * wind_u(i) + wind_v(i) * wind_v(i));
      const float c = rhoa_rhow * w * WIND_DRAG_CD(w);
      tauwindx(i) = c * wind_u(i);
      tauwindy(i) = c * wind_v(i);
    }
  }

  // 4. Pressure: the field grows from the ambient pressure over the ramp;
  // its gradient formed as the water level's (pressure_gradient.cpp) from
  // the pressure less the ambient, which keeps the field's digits; the
  // ambient is added for the pressure the run writes.
  if (pres_field_on) {
    INTERP_MET2HR(t, pres_time0, pres_time1, ramp, ncellsd, ncellsd, pressatm, pres0, pres1);
    atmospheric_pressure_gradient(pressatm, dpatmx, dpatmy);
    const float ambient = patm_amb;
#pragma omp parallel for schedule(static) if (ncellsd > qel::team_min_cells)
    for (int i = 1; i <= ncellsd; ++i) pressatm(i) += ambient;
  }
}
