// obs_cells.cpp - observation cells: the cell lists of the four observation
// groups as the card file gives them.
//
// A list is the lines after the group's opening card, one input-grid cell
// number at the start of each line. It ends at the first line that does not
// begin with a number (its closing card, a comment, any other card: that line
// is used up), or at a line holding 0 (left for the card reader), or at the
// end of the file. Lists take any number of cells.
//
// Files: one per variable and group, "<run>_<variable>.txt", a header line
// of the cells' input-grid numbers and then one record per output time (one
// per size class for "bed"): the time and the value at each cell, grid axes.
// A group writes at the first step at or after each multiple of its
// increment, stamped with the step's time; a run continued from an earlier
// one appends a further header and writes only the records each file lacks.
#include "output/obs_cells.h"

#include <cmath>
#include <string>
#include <vector>

#include "FLOW_DATA.h"
#include "GRID_DATA.h"
#include "HOTSTART_DATA.h"
#include "OUTPUT_DATA.h"
#include "Q3D_DATA.h"
#include "RUN_DATA.h"
#include "SAL_DATA.h"
#include "SED_DATA.h"
#include "base/card_values.h"
#include "base/messages.h"
#include "base/text_format.h"
#include "base/text_list.h"
#include "flow/q3d.h"
#include "grid/cell_maps.h"
#include "output/output.h"
#include "output/appended_files.h"
#include "output/output_fields.h"
#include "output/series_records.h"
#include "output/text_output.h"

namespace {

using namespace OUTPUT_DATA;
using qel::TextOutput;
using qel::text::fmt_es;
using qel::text::fmt_f;
using qel::text::fmt_i;

// Cell numbers per header line.
constexpr int header_cells = 255;
constexpr size_t file_length = 200;

// The variables of group 3 that need a model: 1 Csus, 2 qtx, 3 qty (sediment), 4 sal (salinity).
bool has_file(int g, int j) {
  if (g != 3) return true;
  if (j <= 3) return SED_DATA::sed_on;
  if (j == 4) return SAL_DATA::calc_salinity;
  return true;
}

// Header lines: "% time(hrs)" and the cells, 255 to a line.
std::vector<std::string> header_lines(const obs_group_rec& grp) {
  std::vector<std::string> lines;
  std::string line = "% time(hrs)";
  for (int k = 1; k <= grp.nobs; ++k) {
    line += fmt_i(grp.obs_cells(k), 10);
    if (k % header_cells == 0 && k < grp.nobs) {
      lines.push_back(line);
      line = "% time(hrs)";
    }
  }
  lines.push_back(line);
  return lines;
}

// One record of variable j of group g from a per-cell field.
void record(int g, int j, const qel::Array1<float>& values) {
  const obs_group_rec& grp = obs_group(g);
  qel::append_series_record(grp.files(j), grp.obs_cells, grp.nobs, values);
}

bool due(const obs_group_rec& grp) { return grp.on && qel::series_due(grp.increment); }

// The files a continued run takes up once the restart state is read: each
// with its header and the lines of one record.
struct continued_file_rec {
  std::string file;
  std::vector<std::string> header;
  int lines_per_record;
};
std::vector<continued_file_rec> continued_files;

}  // namespace

void OBS_CELL_LIST(int g) {
  qel::text::LineFile& file = qel::card_unit();
  std::vector<int> cells;
  std::string record;
  while (file.read(record)) {
    // Blank lines are passed over; the first number of a line is taken and
    // the rest of the line ignored.
    if (record.find_first_not_of(" \t") == std::string::npos) continue;
    int cell = 0;
    if (qel::text::read_list(record, cell) != qel::text::ListStatus::ok) break;
    if (cell == 0) {
      file.backspace();
      break;
    }
    cells.push_back(cell);
  }

  // A group opened again takes the new list.
  OUTPUT_DATA::obs_group_rec& grp = OUTPUT_DATA::obs_group(g);
  grp.nobs = static_cast<int>(cells.size());
  grp.obs_cells.deallocate();
  grp.obs_names.deallocate();
  if (grp.nobs == 0) return;
  grp.obs_cells.allocate(grp.nobs);
  grp.obs_names.allocate(grp.nobs);
  for (int k = 1; k <= grp.nobs; ++k) grp.obs_cells(k) = cells[static_cast<size_t>(k - 1)];
  OUTPUT_DATA::obs_on = true;
}

void CHECK_OBS_CELLS() {
  for (int g = 1; g <= nobs_groups; ++g) {
    const obs_group_rec& grp = obs_group(g);
    if (!grp.on) continue;
    for (int k = 1; k <= grp.nobs; ++k) {
      const int cell = grp.obs_cells(k);
      if (GRID_ACTIVE_CELL(cell) < 1)
        DIAG_ERROR("Observation cell is not an active cell", "  Group: " + grp.name,
                   "  Cell: " + std::to_string(cell));
    }
  }
}

void OBS_CELL_FILES() {
  const std::string prefix = qel::run_prefix();
  for (int g = 1; g <= nobs_groups; ++g) {
    obs_group_rec& grp = obs_group(g);
    if (!grp.on) {
      grp.increment = -1.0f;
      continue;
    }
    // An increment never set is one input step; one shorter than a step
    // writes every step.
    if (grp.increment > 0.0f && grp.increment < FLOW_DATA::dt0)
      DIAG_WARNING(grp.increment_card + " is shorter than the time step",
                   "  Increment:" + qel::text::wide::fmt_f(grp.increment, 12, 4) +
                       " sec, time step:" + qel::text::wide::fmt_f(FLOW_DATA::dt0, 12, 4) + " sec",
                   "  The " + grp.name + " records are written every step");
    grp.increment = std::max(grp.increment, FLOW_DATA::dt0);
    grp.units.allocate(grp.nvars);
    grp.files.allocate(grp.nvars);
    for (int j = 1; j <= grp.nvars; ++j) {
      grp.units(j) = 50 + g * j;
      std::string file = prefix + "_" + std::string(qel::trim_right(grp.var_names(j))) + ".txt";
      if (file.size() > file_length) file.resize(file_length);
      grp.files(j) = file;
    }
  }

  // Headers: a cold start writes the files anew (each once it writes there),
  // a continued run adds a header to each and takes the records its files
  // lack (OBS_CELL_CONTINUE_FILES).
  continued_files.clear();
  for (int g = 1; g <= nobs_groups; ++g) {
    const obs_group_rec& grp = obs_group(g);
    if (!grp.on) continue;
    const std::vector<std::string> header = header_lines(grp);
    for (int j = 1; j <= grp.nvars; ++j) {
      if (!has_file(g, j)) continue;
      if (HOTSTART_DATA::cold_start) {
        // Written, over an earlier file, with the first record.
        qel::begin_text_file_afresh(grp.files(j), header);
        continue;
      }
      // The bed composition's record is a line per size class.
      continued_files.push_back({grp.files(j), header, g == 4 ? SED_DATA::nsed : 1});
    }
  }

  // From now on the lists hold active cells (the headers keep the grid's numbers).
  for (int g = 1; g <= nobs_groups; ++g) {
    obs_group_rec& grp = obs_group(g);
    if (!grp.on) continue;
    for (int k = 1; k <= grp.nobs; ++k) grp.obs_cells(k) = GRID_ACTIVE_CELL(grp.obs_cells(k));
  }
}

void OBS_CELL_CONTINUE_FILES() {
  for (const continued_file_rec& f : continued_files) {
    if (qel::file_exists(f.file))
      qel::note_appended_file(f.file, qel::continue_series_file(f.file, f.lines_per_record));
    TextOutput out(f.file, TextOutput::Mode::append);
    for (const std::string& line : f.header) out.line(line);
    out.close();
  }
  continued_files.clear();
}

void WRITE_OBS_CELLS() {
  using namespace FLOW_DATA;
  const int nd = GRID_DATA::ncellsd;
  qel::Array1<float>& a = qel::output_scratch(1);
  if (due(obs_group(1))) {
    record(1, 1, u);
    record(1, 2, v);
    record(1, 3, eta);
    if (Q3D_DATA::q3d_on) WRITE_OBS_VELPRO();
  }
  if (due(obs_group(2))) {
    for (int i = 1; i <= nd; ++i) a(i) = u(i) * h(i);
    record(2, 1, a);
    for (int i = 1; i <= nd; ++i) a(i) = v(i) * h(i);
    record(2, 2, a);
  }
  if (due(obs_group(3))) {
    if (SED_DATA::sed_on) {
      for (int i = 1; i <= nd; ++i) a(i) = SED_DATA::rs(i) * SED_DATA::Ct(i) * static_cast<float>(iwet(i));
      record(3, 1, a);
      record(3, 2, SED_DATA::qtx);
      record(3, 3, SED_DATA::qty);
    }
    if (SAL_DATA::calc_salinity) record(3, 4, SAL_DATA::sal);
  }
  if (due(obs_group(4))) {
    // One line per size class: its fraction in the mixing layer.
    for (int k = 1; k <= SED_DATA::nsed; ++k) {
      for (int i = 1; i <= nd; ++i) a(i) = SED_DATA::pbk(i, k, 1);
      record(4, 1, a);
    }
  }
}

void WRITE_OBS_VELPRO() {
  using namespace FLOW_DATA;
  using namespace Q3D_DATA;
  const obs_group_rec& grp = obs_group(1);
  TextOutput out(grp.files(4), TextOutput::Mode::append);
  for (int k = 1; k <= grp.nobs; ++k) {
    const int i = grp.obs_cells(k);
    int kind = 0;
    float p[12] = {};
    Q3D_PROFILE_POINT(i, nvgrid, sig_prof.data(), kind, p[0], p[1], p[2], p[3], p[4], p[5], p[6], p[7], p[8], p[9],
                      p[10], p[11], u_prof.data(), v_prof.data());
    std::string line = " " + fmt_f(timehrs, 9, 3) + " " + fmt_i(kind, 3);
    for (float value : {h(i), u(i), v(i), us(i), vs(i)}) line += " " + fmt_es(value, 11, 4, 2);
    for (float value : p) line += " " + fmt_es(value, 11, 4, 2);
    for (int j = 1; j <= nvgrid; ++j) line += " " + fmt_es(u_prof(j), 11, 4, 2) + " " + fmt_es(v_prof(j), 11, 4, 2);
    out.line(line);
  }
  out.close();
}

void WRITE_OBS_SCALAR(int g, int j, const qel::Array1<float>& values) { record(g, j, values); }
