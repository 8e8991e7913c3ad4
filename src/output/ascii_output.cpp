// ascii_output.cpp - the ASCII super file, its scatter point set and its
// text datasets.
//
// A grid viewer loads the solution through the super file S + "_sol.sup",
// which names the point set S + ".xy" (the cell centres in world
// coordinates) and one dataset file S + "_<short name>.dat" per dataset; each
// dataset file holds every step of its dataset and ends with "ENDDS". A new
// step takes the place of that closing line: the file is cut before it and
// the step appended, with its own "ENDDS".
#include "output/ascii_output.h"

#include <cmath>
#include <limits>
#include <memory>
#include <string>

#include "FLOW_DATA.h"
#include "GRID_DATA.h"
#include "HOTSTART_DATA.h"
#include "OUTPUT_DATA.h"
#include "base/messages.h"
#include "base/platform.h"
#include "base/text_format.h"
#include "output/appended_files.h"
#include "output/text_output.h"

namespace {

using qel::TextOutput;
using qel::text::fmt_es;
using qel::text::fmt_f;
using qel::text::fmt_i;

// The object id that ties the datasets to the point set.
constexpr int object_id = 17255;
// Degrees to radians, in the single precision of the grid angle.
constexpr float deg2rad = 0.017453292f;
std::string trimmed(std::string_view text) { return std::string(qel::trim_right(text)); }
std::string quoted(std::string_view text) { return "\"" + std::string(text) + "\""; }

// Points of the set: the active cells, with the ghost cells in debug mode.
int point_count() { return FLOW_DATA::debug_mode ? GRID_DATA::ncellsd : GRID_DATA::ncells; }

// A value in the layout of the dataset files (1.50000E+00), NaN as -999.
std::string value_field(float v) { return std::isnan(v) ? fmt_f(-999.0, 12, 0) : fmt_es(v, 12, 5, 2); }

// The dataset file of a short name; its header and the super file's DATA
// line when it is new.
std::string dataset_file(std::string_view prefix, std::string_view short_name) {
  return trimmed(prefix) + "_" + trimmed(short_name) + ".dat";
}

// Opens the dataset file for one more step. A cold start writes the file
// anew at its first step (normally at 0 h), so an earlier run's series is
// never continued; a run continued from an earlier one appends to the
// earlier file, and starts a file it does not find. A step continues the
// file in place of its closing "ENDDS".
void open_step(std::string_view prefix, std::string_view name, const std::string& file, bool vector,
               std::unique_ptr<TextOutput>& out) {
  const bool fresh = HOTSTART_DATA::cold_start ? OUTPUT_DATA::ascii_files_started.count(file) == 0
                                               : !qel::file_exists(file);
  OUTPUT_DATA::ascii_files_started.insert(file);
  qel::note_output_received(file);
  if (!fresh) {
    qel::remove_last_line(file, "ENDDS");
    out = std::make_unique<TextOutput>(file, TextOutput::Mode::append);
    return;
  }
  out = std::make_unique<TextOutput>(file, TextOutput::Mode::rewrite);
  const int n = point_count();
  out->line("DATASET");
  out->line("OBJTYPE " + quoted("scat2d"));
  out->line(vector ? "BEGVEC" : "BEGSCL");
  out->line("OBJID " + fmt_i(object_id, 5));
  out->line("ND " + fmt_i(n, 6));
  out->line("NC " + fmt_i(n, 6));
  out->line("NAME " + quoted(trimmed(name)));
  out->line("RT_JULIAN " + fmt_f(FLOW_DATA::reftime, 15, 3));
  out->line("TIMEUNITS hours");
  // The super file names the new dataset file.
  TextOutput super(trimmed(prefix) + "_sol.sup", TextOutput::Mode::append);
  super.line("DATA    " + quoted(file));
  super.close();
}

std::string step_line(float time) { return "TS 0 " + fmt_f(time, 12, 4); }

// The time of a step as its file gives it.
double written_time(float time) { return qel::number_in_line(fmt_f(time, 12, 4)); }

}  // namespace

double qel::continue_ascii_dataset(const std::string& file) {
  double last = -std::numeric_limits<double>::infinity();
  qel::for_lines_from_end(file, [&](std::string_view line) {
    if (line.rfind("TS ", 0) != 0) return false;
    const double t = qel::number_in_line(line, 5);
    if (!std::isnan(t)) last = t;
    return true;
  });
  OUTPUT_DATA::ascii_files_held[file] = last;
  return last;
}

bool qel::ascii_step_held(std::string_view prefix, std::string_view short_name, float time) {
  if (HOTSTART_DATA::cold_start) return false;
  const std::string file = dataset_file(prefix, short_name);
  auto found = OUTPUT_DATA::ascii_files_held.find(file);
  if (found == OUTPUT_DATA::ascii_files_held.end()) {
    if (OUTPUT_DATA::ascii_files_started.count(file) > 0 || !qel::file_exists(file)) return false;
    continue_ascii_dataset(file);
    found = OUTPUT_DATA::ascii_files_held.find(file);
  }
  return written_time(time) <= found->second;
}

void WRITE_SUPER_FILE(std::string_view prefix) {
  const std::string base = trimmed(prefix);
  TextOutput out(base + "_sol.sup", TextOutput::Mode::rewrite);
  out.line("SUPER");
  out.line("SCAT2D\t" + quoted(base + ".xy"));
  out.close();
}

void WRITE_SCATTER_SET(std::string_view prefix, std::string_view set_name) {
  using namespace GRID_DATA;
  const int n = point_count();
  const float theta = grid_angle * deg2rad;
  const float c = std::cos(theta), s = std::sin(theta);
  TextOutput out(trimmed(prefix) + ".xy", TextOutput::Mode::rewrite);
  out.line("SCAT2D");
  out.line("BEGSET");
  out.line("NAME  " + quoted(trimmed(set_name)));
  out.line("ID " + fmt_i(object_id, 5));
  out.line("DELEV 0.0");
  out.line("IXY " + fmt_i(n, 6));
  // The points from the last to the first, in world coordinates.
  for (int k = n; k >= 1; --k) {
    const float xw = xorigin + x(k) * c - y(k) * s;
    const float yw = yorigin + x(k) * s + y(k) * c;
    out.line(qel::text::list_line({k, xw, yw}).substr(1));
  }
  out.line("ENDSET");
  out.close();
}

void WRITE_SCALAR_DAT(std::string_view prefix, std::string_view name, std::string_view short_name,
                      const qel::Array1<float>& values) {
  WRITE_SCALAR_DAT(prefix, name, short_name, values, FLOW_DATA::timehrs);
}

void WRITE_SCALAR_DAT(std::string_view prefix, std::string_view name, std::string_view short_name,
                      const qel::Array1<float>& values, float time) {
  const std::string file = dataset_file(prefix, short_name);
  std::unique_ptr<TextOutput> out;
  open_step(prefix, name, file, false, out);
  out->line(step_line(time));
  const int n = point_count();
  for (int k = 1; k <= n; ++k) out->line(value_field(values(k)));
  out->line("ENDDS");
  out->close();
}

void WRITE_VECTOR_DAT(std::string_view prefix, std::string_view name, std::string_view short_name,
                      const qel::Array1<float>& values_x, const qel::Array1<float>& values_y) {
  WRITE_VECTOR_DAT(prefix, name, short_name, values_x, values_y, FLOW_DATA::timehrs);
}

void WRITE_VECTOR_DAT(std::string_view prefix, std::string_view name, std::string_view short_name,
                      const qel::Array1<float>& values_x, const qel::Array1<float>& values_y, float time) {
  const std::string file = dataset_file(prefix, short_name);
  std::unique_ptr<TextOutput> out;
  open_step(prefix, name, file, true, out);
  out->line(step_line(time));
  // Components turned from the grid's axes to the world's.
  const float theta = GRID_DATA::grid_angle * deg2rad;
  const float c = std::cos(theta), s = std::sin(theta);
  const std::string null_pair = fmt_f(-999.0, 12, 0) + fmt_f(-999.0, 12, 0);
  const int n = point_count();
  for (int k = 1; k <= n; ++k) {
    const float x = values_x(k), y = values_y(k);
    if (std::isnan(x)) {
      out->line(null_pair);
      continue;
    }
    out->line(fmt_es(x * c - y * s, 12, 5, 2) + " " + fmt_es(x * s + y * c, 12, 5, 2));
  }
  out->line("ENDDS");
  out->close();
}
