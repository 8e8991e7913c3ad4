// bnd_init_kinds.cpp - the preparation of each boundary kind whose forcing
// is read from the card file and its series files: flux, tidal and harmonic
// constituents, single water level, one water level (and velocity) per cell,
// cross-shore. Every record first resolves its boundary string.
#include <cmath>
#include <cstdio>
#include <string>
#include <vector>

#include "BND_DATA.h"
#include "FLOW_DATA.h"
#include "GRID_DATA.h"
#include "base/input_bounds.h"
#include "base/messages.h"
#include "base/platform.h"
#include "base/series_smooth.h"
#include "base/text_format.h"
#include "boundary/bnd_block.h"
#include "boundary/bnd_init.h"
#include "boundary/bnd_series.h"
#include "boundary/bnd_strings.h"
#include "grid/cell_maps.h"

using namespace BND_DATA;

namespace {

constexpr float ft3_to_m3 = 0.028316848f;  // cubic metres per cubic foot

// A value for messages with a fixed number of decimals.
std::string fixed_text(float value, int decimals) {
  char text[32];
  std::snprintf(text, sizeof text, "%.*f", decimals, static_cast<double>(value));
  return text;
}

// A series that does not cover the run: before its first time the boundary
// holds the first value, past its last time the last one. Kept, but said
// once at start-up; `what` names the series ("Water level", "Flux", ...).
void warn_series_span(const char* what, const std::string& file, const std::string& path,
                      const qel::Array1<float>& times, int ntimes) {
  if (ntimes < 1) return;
  const std::string file_line = "  File: " + std::string(qel::trim_right(file));
  const std::string trimmed(qel::trim_right(path));
  const std::string path_line = "  Path: " + trimmed;
  const OptText path_text = trimmed.empty() ? OptText() : OptText(path_line);
  const float start = FLOW_DATA::tstart / 3600.0f;
  if (times(1) > start)
    DIAG_WARNING(std::string(what) + " series starts after the run", file_line, path_text,
                 "  First time:  " + fixed_text(times(1), 2) + " hrs",
                 "  Run starts:  " + fixed_text(start, 2) + " hrs",
                 "  The boundary holds the first value of the series until then");
  if (times(ntimes) < FLOW_DATA::duration)
    DIAG_WARNING(std::string(what) + " series ends before the run", file_line, path_text,
                 "  Last time: " + fixed_text(times(ntimes), 2) + " hrs",
                 "  Run ends:  " + fixed_text(FLOW_DATA::duration, 2) + " hrs",
                 "  The boundary holds the last value of the series from then on");
}

// Where a boundary was defined, for its messages: its block, or the
// one-line card that made it.
std::string defined_at(const bnd_string_rec& r) {
  return std::string(r.in_block ? "  Boundary block on line " : "  Boundary defined on line ") +
         std::to_string(r.card_line) + " of the card file";
}

// A boundary series as read, after its unit and with its offset, against
// the bound of its quantity (input_bounds.h): a level or a discharge beyond
// any on earth is a unit or a column mistaken, or a damaged file, and would
// only make the flow diverge with no file named. `factor` turns the file's
// values into the unit of `unit` (`how` says how, when it is not 1), and
// `offset` is added after it, each in single precision as the boundary
// forms its values: a level of 9999.9 m with an offset of 0.1 m is the
// boundary's 10000 m. The first value out of range ends the run, naming the
// boundary, the file, the point and its time, and the value to the digits
// that show it beyond the bound.
void check_series_bound(const char* what, const bnd_string_rec& r, const std::string& file, const std::string& path,
                        const qel::Array1<float>& times, int ntimes, const float* values, float factor, float offset,
                        double bound, const char* unit, const std::string& how, const std::string& entry = {}) {
  for (int t = 1; t <= ntimes; ++t) {
    const float value = values[t - 1] * factor + offset;
    if (qel::bounds::within(value, bound)) continue;
    const std::string trimmed(qel::trim_right(path));
    const std::string path_line = "  Path: " + trimmed;
    const std::string range = qel::text::short_real(bound);
    DIAG_ERROR(std::string(what) + " out of range", defined_at(r), "  File: " + std::string(qel::trim_right(file)),
               trimmed.empty() ? OptText() : OptText(path_line), entry.empty() ? OptText() : OptText(entry),
               "  Point " + std::to_string(t) + " at " + qel::text::short_real(times(t)) +
                   " hrs: " + qel::text::short_real(value) + " " + unit,
               how.empty() ? OptText() : OptText(how), "  Range: -" + range + " to " + range + " " + unit);
  }
}

// How a level of a series becomes the boundary's: with its offset, when it has one.
std::string with_offset(float offset) {
  return offset == 0.0f ? std::string() : "  The value with the water level offset of " +
                                              qel::text::short_real(offset) + " m";
}

// Each entry's levels of a series of one level per boundary cell.
void check_level_entries(const bnd_string_rec& r, const std::string& file, const std::string& path,
                         const qel::Array1<float>& times, int ntimes, const qel::Array2<float>& values,
                         float offset) {
  for (int j = 1; j <= r.nbcells; ++j)
    check_series_bound("Water level", r, file, path, times, ntimes, values.column(j), 1.0f, offset,
                       qel::bounds::level, "m", with_offset(offset),
                       "  Boundary cell " + std::to_string(j) + " of the string, grid cell " +
                           std::to_string(GRID_INPUT_CELL(r.cells(j))));
}

void resolve_string(bnd_string_rec& r) {
  READ_BOUNDARY_STRINGS(r.bid_file, r.bid_path, r.string_type, r.id, r.nbcells, r.cells, r.faces);
}

void zeroed(qel::Array1<float>& a, int n) {
  a.allocate(n);
  a.fill(0.0f);
}

// A series interpolated with order p needs p + 1 points.
int clamped_order(int order, int ntimes) { return std::max(1, std::min(order, ntimes - 1)); }

// Temporal smoothing of one series of n samples, when asked for.
void smooth_in_time(int iter, int& width, int n, float* values) {
  if (iter > 0 && width > 0) SMOOTH_SERIES(iter, width, n, values);
}

// Spatial smoothing of per-cell series values(t, 1..nbcells) along the string,
// time by time; a width of 2 or less never smooths.
void smooth_along_string(int iter, int& width, int ntimes, int nbcells, qel::Array2<float>& values) {
  if (iter <= 0 || width <= 2) return;
  std::vector<float> row(static_cast<size_t>(nbcells));
  for (int t = 1; t <= ntimes; ++t) {
    for (int k = 1; k <= nbcells; ++k) row[static_cast<size_t>(k - 1)] = values(t, k);
    SMOOTH_SERIES(iter, width, nbcells, row.data());
    for (int k = 1; k <= nbcells; ++k) values(t, k) = row[static_cast<size_t>(k - 1)];
  }
}

void smooth_each_cell_in_time(int iter, int& width, int ntimes, int nbcells, qel::Array2<float>& values) {
  for (int k = 1; k <= nbcells; ++k) smooth_in_time(iter, width, ntimes, values.column(k));
}

// A direction as the cards give it, turned into the grid frame (degrees):
// done here, once the grid angle is known whatever the order of the cards.
float grid_direction(float given) { return bnd::fold_direction(90.0f - GRID_DATA::grid_angle - given); }

// The water-level gradients as given along east and north, onto the grid axes.
void gradients_on_grid_axes(float east, float north, float& dwsedx, float& dwsedy) {
  const float theta = GRID_DATA::grid_angle * 0.017453292f;
  dwsedx = east * std::cos(theta) + north * std::sin(theta);
  dwsedy = north * std::cos(theta) - east * std::sin(theta);
}

// The steady level deviation of each cell from the water-level gradients:
// zero at the reference cell, linear in the distance from it.
void level_deviation(const bnd_string_rec& r, float dwsedx, float dwsedy, qel::Array1<float>& dwse) {
  const int ref = r.cells(bnd_reference_position(r.nbcells));
  for (int k = 1; k <= r.nbcells; ++k) {
    const int c = r.cells(k);
    dwse(k) = (GRID_DATA::x(c) - GRID_DATA::x(ref)) * dwsedx + (GRID_DATA::y(c) - GRID_DATA::y(ref)) * dwsedy;
  }
}

// A given inflow direction must enter the domain through some face of the
// string: with no face that has an inward component the flow would be
// spread the other way and drain the domain by the boundary's discharge.
void check_inflow_direction(const flux_bnd_rec& r, int i) {
  const float theta = r.angle * 0.017453292f;
  const float cx = std::cos(theta), cy = std::sin(theta);
  for (int j = 1; j <= r.nbcells; ++j) {
    const int c = r.cells(j), k = r.faces(j);
    if (-(GRID_DATA::fnx(k, c) * cx + GRID_DATA::fny(k, c) * cy) > 1.0e-5f) return;
  }
  // The direction as the user wrote it (a negative zero written as zero).
  const float given = r.angle_given + 0.0f;
  DIAG_ERROR("Flux boundary inflow direction points out of the domain",
             "  Flux Boundary " + std::to_string(i) + ", defined on line " + std::to_string(r.card_line) +
                 " of the card file",
             "  Inflow direction: " + fixed_text(given, 1) + " deg",
             "  File: " + std::string(qel::trim_right(r.bid_file)),
             "  String: " + (qel::trim_right(r.bid_path).empty() ? std::to_string(r.id)
                                                                  : std::string(qel::trim_right(r.bid_path))),
             "  No face of the string has an inward component of this direction");
}

}  // namespace

float bnd_flux_factor(int units, int nbcells) {
  switch (units) {
    case 0: return static_cast<float>(nbcells);
    case 2: return ft3_to_m3;
    case 3: return ft3_to_m3 * static_cast<float>(nbcells);
    default: return 1.0f;
  }
}

void BND_INIT_FLUX() {
  for (int i = 1; i <= n_flux_bnd; ++i) {
    flux_bnd_rec& r = flux_bnd(i);
    resolve_string(r);
    // Without a given direction the flow enters along the inward normal of
    // the reference face: degrees counter-clockwise from the grid's x axis.
    // A mesh has no face directions; its faces carry their outward normals,
    // whether a cell string or a node string names them (the offset of a
    // triangle's face from its centroid is no normal: on a west side it
    // points 27 degrees off it).
    if (r.angle_is_given) {
      r.angle = grid_direction(r.angle_given);
      check_inflow_direction(r, i);
    } else {
      const int m = bnd_reference_position(r.nbcells);
      const int c = r.cells(m), k = r.faces(m);
      if (GRID_DATA::igridtype == 2) {
        r.angle = std::atan2(-GRID_DATA::fny(k, c), -GRID_DATA::fnx(k, c)) * 57.29578f;
      } else if (r.string_type == 1) {
        r.angle = static_cast<float>(4 - GRID_DATA::idirface(k, c)) * 90.0f;
      } else {
        r.angle = std::atan2(GRID_DATA::ry(k, c), GRID_DATA::rx(k, c)) * 57.29578f - 180.0f;
      }
    }
    // The flux becomes cubic metres per second for the whole string.
    const float f = bnd_flux_factor(r.units, r.nbcells);
    const std::string cells = "the string's " + std::to_string(r.nbcells) + " cells";
    const std::string how = r.units == 0   ? "  The value per cell times " + cells
                            : r.units == 2 ? std::string("  The value in ft^3/s")
                            : r.units == 3 ? "  The value in ft^3/s per cell times " + cells
                                           : std::string();
    if (r.flux_type == 2) {
      READ_FLUX_BND_SERIES(r.flux_file, r.flux_path, r.ntimes, r.times, r.values);
      check_series_bound("Boundary flux", r, r.flux_file, r.flux_path, r.times, r.ntimes, r.values.data(), f, 0.0f,
                         qel::bounds::flux, "m^3/s", how);
      warn_series_span("Flux", r.flux_file, r.flux_path, r.times, r.ntimes);
      r.interp_order = clamped_order(r.interp_order, r.ntimes);
      smooth_in_time(r.tsmooth_iter, r.tsmooth_width, r.ntimes, r.values.data());
      for (int t = 1; t <= r.ntimes; ++t) r.values(t) *= f;
    } else {
      // Bounded at its card for one cell; per cell, only the string's cells
      // give the discharge.
      const double total = static_cast<double>(r.qconst) * f;
      if (!qel::bounds::within(total, qel::bounds::flux)) {
        const std::string range = qel::text::short_real(qel::bounds::flux);
        DIAG_ERROR("Value of card out of range: ", r.value_card,
                   "  Line " + std::to_string(r.value_line) + " of the card file: " + r.value_card + " " +
                       r.value_text,
                   "  Boundary block on line " + std::to_string(r.card_line) + " of the card file, cell string " +
                       std::string(qel::trim_right(r.bid_file)) + " " + std::string(qel::trim_right(r.bid_path)),
                   "  Value: " + qel::text::short_real(total) + " m^3/s", how.empty() ? OptText() : OptText(how),
                   "  Range: -" + range + " to " + range + " m^3/s");
      }
      r.qconst *= f;
    }
  }
}

void BND_INIT_TIDAL() {
  for (int i = 1; i <= n_tide_bnd; ++i) {
    tide_bnd_rec& r = tide_bnd(i);
    // Kept as it is read (the boundary holds its offset), but said, in the
    // block form and the old form alike.
    if (r.nconst <= 0)
      DIAG_WARNING("Tidal boundary without constituents",
                   "  Boundary defined on line " + std::to_string(r.card_line) + " of the card file",
                   "  The boundary holds its water level offset");
    resolve_string(r);
    const int nb = r.nbcells;
    if (nb < 3) r.wind_corr = false;
    zeroed(r.wse0, nb);
    zeroed(r.wse, nb);
    zeroed(r.dwse, nb);
    if (r.wind_corr) zeroed(r.wse_corr, nb);
    r.phase_lag.allocate(nb, r.nconst);
    r.phase_lag.fill(0.0f);

    // With an incident direction the tide runs along the string as a long
    // wave of speed sqrt(g h): each cell lags the reference cell by the
    // travel time of its distance along the direction, in hours.
    const bool incident = r.angle_is_given;
    if (incident) r.angle = grid_direction(r.angle_given) * 0.017453292f;
    gradients_on_grid_axes(r.dwse_east, r.dwse_north, r.dwsedx, r.dwsedy);
    float s = 0.0f, co = 0.0f, p = 0.0f;
    if (incident) {
      float sum = 0.0f;
      for (int k = 1; k <= nb; ++k) sum += r.offset - GRID_DATA::zb(r.cells(k));
      const float h = (1.0f / static_cast<float>(nb)) * sum;
      if (!(h > 0.0f))
        DIAG_ERROR("Tidal boundary with an incident direction lies dry",
                   "  Boundary defined on line " + std::to_string(r.card_line) + " of the card file",
                   "  Mean depth below the water level offset: " + std::to_string(h) + " m");
      s = static_cast<float>(std::sin(static_cast<double>(r.angle)));
      co = static_cast<float>(std::cos(static_cast<double>(r.angle)));
      p = 1.0f / std::sqrt(9.81f * h);
    }
    level_deviation(r, r.dwsedx, r.dwsedy, r.dwse);
    if (!incident) continue;
    const int ref = r.cells(bnd_reference_position(nb));
    for (int k = 1; k <= nb; ++k) {
      const int c = r.cells(k);
      const float dx = GRID_DATA::x(c) - GRID_DATA::x(ref), dy = GRID_DATA::y(c) - GRID_DATA::y(ref);
      const float lag = (dx * co + dy * s) * p / 3600.0f;
      for (int j = 1; j <= r.nconst; ++j) r.phase_lag(k, j) += r.speed(j) * lag;
    }
  }
}

void BND_INIT_WSE() {
  for (int i = 1; i <= n_wse_bnd; ++i) {
    wse_bnd_rec& r = wse_bnd(i);
    resolve_string(r);
    const int nb = r.nbcells;
    if (nb < 3) r.wind_corr = false;
    // Without a series file the boundary holds its constant level.
    if (!qel::trim_right(r.wse_file).empty()) {
      READ_WSE_BND_SERIES(r.wse_file, r.wse_path, r.ntimes, r.times, r.values);
      check_series_bound("Water level", r, r.wse_file, r.wse_path, r.times, r.ntimes, r.values.data(), 1.0f, r.offset,
                         qel::bounds::level, "m", with_offset(r.offset));
      warn_series_span("Water level", r.wse_file, r.wse_path, r.times, r.ntimes);
      r.interp_order = clamped_order(r.interp_order, r.ntimes);
      smooth_in_time(r.tsmooth_iter, r.tsmooth_width, r.ntimes, r.values.data());
    }
    zeroed(r.wse0, nb);
    zeroed(r.wse, nb);
    zeroed(r.dwse, nb);
    if (r.wind_corr) zeroed(r.wse_corr, nb);
    gradients_on_grid_axes(r.dwse_east, r.dwse_north, r.dwsedx, r.dwsedy);
    if (std::fabs(r.dwsedx) > 1e-20f || std::fabs(r.dwsedy) > 1e-20f) level_deviation(r, r.dwsedx, r.dwsedy, r.dwse);
  }
}

void BND_INIT_MULTI_WSE() {
  for (int i = 1; i <= n_mwse_bnd; ++i) {
    mwse_bnd_rec& r = mwse_bnd(i);
    resolve_string(r);
    READ_MULTI_WSE_BND_SERIES(r.wse_file, r.wse_path, r.nbcells, r.cells, r.ntimes, r.times, r.values);
    check_level_entries(r, r.wse_file, r.wse_path, r.times, r.ntimes, r.values, r.offset);
    warn_series_span("Water level", r.wse_file, r.wse_path, r.times, r.ntimes);
    // Along the string first, then in time.
    smooth_along_string(r.ssmooth_iter, r.ssmooth_width, r.ntimes, r.nbcells, r.values);
    if (r.tsmooth_iter > 0 && r.tsmooth_width > 0)
      smooth_each_cell_in_time(r.tsmooth_iter, r.tsmooth_width, r.ntimes, r.nbcells, r.values);
    zeroed(r.wse, r.nbcells);
    zeroed(r.wse0, r.nbcells);
  }
}

void BND_INIT_MULTI_WSEVEL() {
  for (int i = 1; i <= n_mwsevel_bnd; ++i) {
    mwsevel_bnd_rec& r = mwsevel_bnd(i);
    resolve_string(r);
    const int nb = r.nbcells;
    READ_MULTI_WSE_BND_SERIES(r.wse_file, r.wse_path, nb, r.cells, r.ntimes, r.times, r.values);
    check_level_entries(r, r.wse_file, r.wse_path, r.times, r.ntimes, r.values, r.offset);
    READ_MULTI_WSEVEL_BND_SERIES(r.vel_file, r.vel_path, nb, r.cells, r.vel_ntimes, r.vel_times, r.u_values,
                                 r.v_values);
    warn_series_span("Water level", r.wse_file, r.wse_path, r.times, r.ntimes);
    warn_series_span("Velocity", r.vel_file, r.vel_path, r.vel_times, r.vel_ntimes);
    smooth_along_string(r.ssmooth_iter, r.ssmooth_width, r.ntimes, nb, r.values);
    smooth_along_string(r.vel_ssmooth_iter, r.vel_ssmooth_width, r.vel_ntimes, nb, r.u_values);
    smooth_along_string(r.vel_ssmooth_iter, r.vel_ssmooth_width, r.vel_ntimes, nb, r.v_values);
    if (r.tsmooth_iter > 0 && r.tsmooth_width > 0)
      smooth_each_cell_in_time(r.tsmooth_iter, r.tsmooth_width, r.ntimes, nb, r.values);
    if (r.vel_tsmooth_iter > 0 && r.vel_tsmooth_width > 0) {
      smooth_each_cell_in_time(r.vel_tsmooth_iter, r.vel_tsmooth_width, r.vel_ntimes, nb, r.u_values);
      smooth_each_cell_in_time(r.vel_tsmooth_iter, r.vel_tsmooth_width, r.vel_ntimes, nb, r.v_values);
    }
    for (auto* a : {&r.wse, &r.wse0, &r.ubnd, &r.ubnd0, &r.vbnd, &r.vbnd0}) zeroed(*a, nb);
  }
}

void BND_INIT_CROSS_SHORE() {
  // The cross-shore computation runs along rows or columns of cells, which a
  // mesh does not have: refused before anything is read, naming the card.
  if (n_cs_bnd > 0 && GRID_DATA::igridtype == 2)
    DIAG_ERROR("Cross-shore boundary condition not supported",
               "  Card: " + cs_bnd(1).card + " on line " + std::to_string(cs_bnd(1).card_line) + " of the card file",
               "  Cross-shore boundaries need a Cartesian or telescoping grid, not a 2dm mesh");
  for (int i = 1; i <= n_cs_bnd; ++i) {
    cs_bnd_rec& r = cs_bnd(i);
    resolve_string(r);
    const int nb = r.nbcells;
    // The cross-shore computation runs along the string from one end to the
    // other: it needs two cells at least.
    if (nb < 2)
      DIAG_ERROR("Cross-shore boundary string has fewer than two cells",
                 "  Boundary defined on line " + std::to_string(r.card_line) + " of the card file");
    // The string starts at its deeper end.
    if (GRID_DATA::zb(r.cells(nb)) < GRID_DATA::zb(r.cells(1))) {
      for (int k = 1; k <= nb / 2; ++k) {
        std::swap(r.cells(k), r.cells(nb + 1 - k));
        std::swap(r.faces(k), r.faces(nb + 1 - k));
      }
    }
    zeroed(r.wse, nb);
    zeroed(r.cs_aux1, nb);
    zeroed(r.cs_aux2, nb);
    zeroed(r.flux0, nb);
    zeroed(r.tie_coef, nb);
    zeroed(r.solved_flux, nb);
  }
}
