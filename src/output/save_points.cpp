// save_points.cpp - the save-point files: an index "<run>.spx" and one data
// file "<run>_<variable>.sp" per variable of every group in use, each with a
// header and then one record per output time, the values at the group's
// points in world axes.
//
// A point is placed in the active cell whose centre is nearest to its
// coordinates, whatever cell the card gave (a different one is reported on
// the screen). A group writes at the first step at or after each multiple
// of its interval, stamped with the step's time; a run continued from an
// earlier one writes only the records each file lacks.
#include "output/save_points.h"

#include <cmath>
#include <vector>
#include <string>

#include "FLOW_DATA.h"
#include "GRID_DATA.h"
#include "HOTSTART_DATA.h"
#include "OUTPUT_DATA.h"
#include "RUN_DATA.h"
#include "SAL_DATA.h"
#include "SED_DATA.h"
#include "STEER_DATA.h"
#include "WAVE_FIELD_DATA.h"
#include "base/messages.h"
#include "base/platform.h"
#include "base/text_format.h"
#include "grid/cell_maps.h"
#include "output/appended_files.h"
#include "output/output_fields.h"
#include "output/series_records.h"
#include "output/text_output.h"

namespace {

using namespace OUTPUT_DATA;
using qel::TextOutput;
using qel::text::fmt_f;
using qel::text::fmt_i;

// Degrees to radians, in the single precision of the grid angle.
constexpr float deg2rad = 0.017453292f;

std::string quoted_label() { return "\"" + std::string(qel::trim_right(save_point_label)) + "\""; }

// A keyword padded to the 20 columns of the header.
std::string key(std::string_view word) {
  std::string k(word);
  k.resize(20, ' ');
  return k;
}

// year-mm-dd hh:mm of a date.
std::string date_minutes(int year, int month, int day, int hour, int minute) {
  return fmt_i(year, 4) + "-" + fmt_i(month, 2, 2) + "-" + fmt_i(day, 2, 2) + " " + fmt_i(hour, 2, 2) + ":" +
         fmt_i(minute, 2, 2);
}

// The groups whose model takes part in the run.
bool model_runs(int g) {
  if (g == 2) return SED_DATA::sed_on;
  if (g == 3) return SAL_DATA::calc_salinity;
  if (g == 4) return STEER_DATA::wave_on;
  return true;
}

// The active cell whose centre is nearest to (px, py): among equally near
// cells the lowest number.
int nearest_cell(float px, float py, float& best) {
  const grid_world_centres centre = GRID_WORLD_CENTRES();
  best = 1.0e10f;
  int cell = 1;
  for (int i = 1; i <= GRID_DATA::ncells; ++i) {
    const float dx = centre.x(i) - px;
    const float dy = centre.y(i) - py;
    const float d = std::sqrt(dx * dx + dy * dy);
    if (d < best) {
      best = d;
      cell = i;
    }
  }
  return cell;
}

// One record: the time and the values at the group's points. The first
// record of a run writes the index too.
void write_record(int g, int j, const qel::Array1<float>& x, const qel::Array1<float>* y) {
  const save_point_group_rec& grp = save_point_group(g);
  if (!OUTPUT_DATA::text_files_pending.empty()) qel::start_text_file(qel::run_prefix() + ".spx");
  qel::append_series_record(grp.files(j), grp.cells, grp.npoints, x, y);
}

// (x, y) of every cell turned from the grid's axes to the world's.
void rotate(const qel::Array1<float>& x, const qel::Array1<float>& y, qel::Array1<float>& wx,
            qel::Array1<float>& wy) {
  const float theta = GRID_DATA::grid_angle * deg2rad;
  const float c = std::cos(theta), s = std::sin(theta);
  for (int i = 1; i <= GRID_DATA::ncellsd; ++i) {
    const float a = x(i), b = y(i);
    wx(i) = c * a - s * b;
    wy(i) = s * a + c * b;
  }
}

void write_hydro() {
  using namespace FLOW_DATA;
  qel::Array1<float>& cx = qel::output_scratch(1);
  qel::Array1<float>& cy = qel::output_scratch(2);
  WRITE_SP_SCALAR(1, 1, eta);
  // The current without the wave mass flux, and the flux per unit width.
  qel::output_current(cx, cy);
  rotate(cx, cy, cx, cy);
  WRITE_SP_VECTOR(1, 2, cx, cy);
  for (int i = 1; i <= GRID_DATA::ncellsd; ++i) {
    cx(i) = h(i) * cx(i);
    cy(i) = h(i) * cy(i);
  }
  WRITE_SP_VECTOR(1, 3, cx, cy);
  WRITE_SP_SCALAR(1, 4, h);
}

void write_sediment() {
  using namespace SED_DATA;
  using FLOW_DATA::iwet;
  qel::Array1<float>& a = qel::output_scratch(1);
  qel::Array1<float>& b = qel::output_scratch(2);
  const int nd = GRID_DATA::ncellsd;
  for (int i = 1; i <= nd; ++i) a(i) = rs(i) * Ct(i) * static_cast<float>(iwet(i));
  WRITE_SP_SCALAR(2, 1, a);
  rotate(qtx, qty, a, b);
  WRITE_SP_VECTOR(2, 2, a, b);
  // Mixing coefficient and suspended-load factor of the mixing layer's
  // material, zero at dry cells.
  for (int i = 1; i <= nd; ++i) a(i) = b(i) = 0.0f;
  for (int i = 1; i <= GRID_DATA::ncells; ++i) {
    float mix = 0.0f, beta = 0.0f;
    for (int k = 1; k <= nsed; ++k) {
      mix += sed_mix(i, k) * pbk(i, k, 1);
      beta += bsk(i, k) * pbk(i, k, 1);
    }
    a(i) = static_cast<float>(iwet(i)) * mix;
    b(i) = static_cast<float>(iwet(i)) * beta;
  }
  WRITE_SP_SCALAR(2, 3, a);
  WRITE_SP_SCALAR(2, 4, b);
}

void write_waves() {
  using namespace WAVE_FIELD_DATA;
  qel::Array1<float>& a = qel::output_scratch(1);
  qel::Array1<float>& b = qel::output_scratch(2);
  WRITE_SP_SCALAR(4, 1, Whgt);
  WRITE_SP_SCALAR(4, 2, Wper);
  for (int i = 1; i <= GRID_DATA::ncellsd; ++i) {
    a(i) = Whgt(i) * wunitx(i);
    b(i) = Whgt(i) * wunity(i);
  }
  rotate(a, b, a, b);
  WRITE_SP_VECTOR(4, 3, a, b);
  WRITE_SP_SCALAR(4, 4, Wdiss);
}

}  // namespace

namespace {

std::vector<std::string> header_lines(int npoints, int g, int j) {
  const save_point_group_rec& grp = save_point_group(g);
  const int* sd = FLOW_DATA::start_date;
  const qel::DateTime now = qel::local_date_time();
  std::string units = grp.var_units(j);
  units.resize(10, ' ');
  std::vector<std::string> lines;
  lines.push_back(key("SAVE_POINT_OUTPUT") + std::string(qel::trim_right(grp.var_names(j))));
  lines.push_back(key("REFERENCE_TIME") + date_minutes(sd[0], sd[1], sd[2], sd[3], sd[4]) + ":00 UTC");
  lines.push_back(key("SAVE_POINT_LABEL") + quoted_label());
  lines.push_back(key("CREATION_DATE") + date_minutes(now.year, now.month, now.day, now.hour, now.minute));
  lines.push_back(std::string("QEL_VERSION").append(8, ' ') + fmt_f(RUN_DATA::ver_number, 5, 2) + "." +
                  fmt_i(RUN_DATA::ver_revision, 2, 2));
  lines.push_back(key("HORIZ_PROJECTION") + std::string(qel::trim_right(GRID_DATA::hproj_text)));
  lines.push_back(key("VERT_DATUM") + std::string(qel::trim_right(GRID_DATA::vproj_text)));
  lines.push_back(key("TIME_UNITS") + "hrs");
  lines.push_back(key("OUTPUT_UNITS") + units);
  lines.push_back(key("NUMBER_POINTS") + std::to_string(npoints));
  lines.push_back(" ");
  lines.push_back("NAME_BEGIN");
  for (int k = 1; k <= npoints; ++k) lines.push_back("  " + std::string(qel::trim_right(grp.point_names(k))));
  lines.push_back("NAME_END");
  lines.push_back(" ");
  lines.push_back("XY_BEGIN");
  for (int k = 1; k <= npoints; ++k)
    lines.push_back("  " + fmt_f(grp.point_x(k), 12, 4) + " " + fmt_f(grp.point_y(k), 12, 4));
  lines.push_back("XY_END");
  lines.push_back(" ");
  lines.push_back(grp.var_kinds(j) == 2 ? "VECTOR_TS_BEGIN    !Global space" : "SCALAR_TS_BEGIN");
  return lines;
}

}  // namespace

void SAVE_POINT_HEADER(qel::TextOutput& out, int npoints, int g, int j) {
  for (const std::string& line : header_lines(npoints, g, j)) out.line(line);
}

void SAVE_POINT_FILES() {
  const std::string prefix = qel::run_prefix();

  // 1 and 2. Files, and the groups that write.
  for (int g = 1; g <= nsp_groups; ++g) {
    save_point_group_rec& grp = save_point_group(g);
    // An interval never set is one step; one shorter than a step writes
    // every step.
    if (grp.on && grp.interval > 0.0f && grp.interval < FLOW_DATA::dt && model_runs(g))
      DIAG_WARNING(grp.interval_card + " is shorter than the time step",
                   "  Interval:" + qel::text::wide::fmt_f(grp.interval, 12, 4) +
                       " sec, time step:" + qel::text::wide::fmt_f(FLOW_DATA::dt, 12, 4) + " sec",
                   "  The " + grp.name + " save points are written every step");
    if (grp.interval < FLOW_DATA::dt) grp.interval = FLOW_DATA::dt;
    grp.units.allocate(grp.nvars);
    grp.files.allocate(grp.nvars);
    for (int j = 1; j <= grp.nvars; ++j) {
      grp.units(j) = 50 + g * j;
      grp.files(j) = prefix + "_" + std::string(qel::trim_right(grp.var_names(j))) + ".sp";
    }
    if (!grp.on) grp.interval = -1.0f;
    if (!model_runs(g)) grp.on = false;
  }

  // 3 and 4. The index and the headers: a cold start writes every file of
  // the groups in use anew, each (and the index) once this run writes its
  // first record; a continued run keeps the earlier files and only starts
  // the missing ones (SAVE_POINT_CONTINUE_FILES), and writes its index as a
  // cold start does, listing this run's files: a run continued under a
  // card file of its own names files no earlier index lists, and the
  // modeller's tools find a run's files by its index.
  const bool cold = HOTSTART_DATA::cold_start;
  std::vector<std::string> index = {"QEL_FLOW_SAVE_PTS_FILENAMES", key("SAVE_POINT_LABEL") + quoted_label()};
  for (int g = 1; g <= nsp_groups; ++g) {
    const save_point_group_rec& grp = save_point_group(g);
    if (!grp.on) continue;
    for (int j = 1; j <= grp.nvars; ++j) {
      index.push_back(qel::text::fmt_a(grp.files(j) + std::string(200, ' '), 200));
      if (cold) qel::begin_text_file_afresh(grp.files(j), header_lines(grp.npoints, g, j));
    }
  }
  qel::begin_text_file_afresh(prefix + ".spx", index);

  // 5 and 6. Every point in the active cell nearest to it.
  for (int g = 1; g <= nsp_groups; ++g) {
    save_point_group_rec& grp = save_point_group(g);
    if (!grp.on) continue;
    for (int k = 1; k <= grp.npoints; ++k) {
      // The card names a cell by its grid number; the search finds an active
      // cell: both are compared, and shown, as grid numbers.
      const int given = grp.cells(k);
      float distance = 0.0f;
      const int nearest = nearest_cell(grp.point_x(k), grp.point_y(k), distance);
      const int nearest_grid = SAVE_POINT_GRID_CELL(nearest);
      if (given >= 1 && given <= GRID_INPUT_CELLS() && given != nearest_grid) {
        qel::console_write_line(qel::text::free_line({"WARNING: Specifie cell ID for Save Point may be incorrect"}));
        qel::console_write_line(qel::text::free_line({" Specified Cell ID: ", given}));
        qel::console_write_line(qel::text::free_line({" Calculated Cell ID: ", nearest_grid}));
      }
      // A point further from every cell centre than the nearest cell's size
      // lies off the grid: it is kept at that cell, and said so.
      const float size = std::sqrt(GRID_DATA::areap(nearest));
      if (distance > size)
        DIAG_WARNING("Save point lies outside the grid: " + std::string(qel::trim_right(grp.point_names(k))),
                     "  Distance to the nearest cell centre:" + qel::text::wide::fmt_f(distance, 14, 2) + " m",
                     "  Recorded at cell " + std::to_string(nearest_grid));
      grp.cells(k) = nearest;
    }
  }
}

void SAVE_POINT_CONTINUE_FILES() {
  if (HOTSTART_DATA::cold_start) return;
  for (int g = 1; g <= nsp_groups; ++g) {
    const save_point_group_rec& grp = save_point_group(g);
    if (!grp.on) continue;
    for (int j = 1; j <= grp.nvars; ++j) {
      if (qel::file_exists(grp.files(j))) {
        qel::note_appended_file(grp.files(j), qel::continue_series_file(grp.files(j)));
        continue;
      }
      TextOutput out(grp.files(j), TextOutput::Mode::rewrite);
      SAVE_POINT_HEADER(out, grp.npoints, g, j);
      out.close();
    }
  }
}

void WRITE_SP_SCALAR(int g, int j, const qel::Array1<float>& values) { write_record(g, j, values, nullptr); }

void WRITE_SP_VECTOR(int g, int j, const qel::Array1<float>& values_x, const qel::Array1<float>& values_y) {
  write_record(g, j, values_x, &values_y);
}

void WRITE_SAVE_POINTS() {
  for (int g = 1; g <= nsp_groups; ++g) {
    const save_point_group_rec& grp = save_point_group(g);
    if (!grp.on || !model_runs(g) || !qel::series_due(grp.interval)) continue;
    switch (g) {
      case 1: write_hydro(); break;
      case 2: write_sediment(); break;
      case 3: WRITE_SP_SCALAR(3, 1, SAL_DATA::sal); break;
      case 4: write_waves(); break;
    }
  }
}

int SAVE_POINT_GRID_CELL(int active) { return GRID_INPUT_CELL(active); }
