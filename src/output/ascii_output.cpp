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

#include <algorithm>
#include <cmath>
#include <filesystem>
#include <fstream>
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
std::string in_quotes(std::string_view text) { return "\"" + std::string(text) + "\""; }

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
  out->line("OBJTYPE " + in_quotes("scat2d"));
  out->line(vector ? "BEGVEC" : "BEGSCL");
  out->line("OBJID " + fmt_i(object_id, 5));
  out->line("ND " + fmt_i(n, 6));
  out->line("NC " + fmt_i(n, 6));
  out->line("NAME " + in_quotes(trimmed(name)));
  out->line("RT_JULIAN " + fmt_f(FLOW_DATA::reftime, 15, 3));
  out->line("TIMEUNITS hours");
  // The super file names the new dataset file, once: a file begun afresh
  // by a continuation is named there already.
  const std::string super_file = trimmed(prefix) + "_sol.sup";
  const std::string data_line = "DATA    " + in_quotes(file);
  bool named = false;
  if (!HOTSTART_DATA::cold_start) {
    std::ifstream in(super_file, std::ios::binary);
    for (std::string line; !named && std::getline(in, line);) named = line == data_line;
  }
  if (named) return;
  TextOutput super(super_file, TextOutput::Mode::append);
  super.line(data_line);
  super.close();
}

std::string step_line(float time) { return "TS 0 " + fmt_f(time, 12, 4); }

// The time of a step as its file gives it.
double written_time(float time) { return qel::number_in_line(fmt_f(time, 12, 4)); }

// The value lines of a dataset file: a scalar 12 characters, a vector two
// such fields and a blank, or the null pair (24 characters).
bool value_line(std::string_view line, bool vector) {
  return vector ? line.size() == 25 || line.size() == 24 : line.size() == 12;
}

// The points (ND) and kind of a dataset file, from its header; false when the
// file holds no whole header.
bool dataset_header(const std::string& file, int& points, bool& vector) {
  std::ifstream in(file, std::ios::binary);
  std::string line;
  points = -1;
  vector = false;
  for (int k = 0; k < 9 && std::getline(in, line); ++k) {
    if (line.rfind("BEGVEC", 0) == 0) vector = true;
    if (line.rfind("ND ", 0) == 0) points = static_cast<int>(qel::number_in_line(line, 3));
  }
  return points >= 0 && in.good();
}

// A dataset file the earlier run stopped writing in (a kill, a full disk)
// ends in a step that is not whole: fewer value lines than points, a line
// cut short, or a cut "ENDDS". A new step would be glued to it. The file is
// cut back to the end of its last whole step (closed by "ENDDS" again), with
// a warning naming the file and the time removed; that step is then written
// again. Only the file's last step is read (from its end). A file without a
// whole header is begun afresh, with a warning naming it.
void cut_unfinished_step(const std::string& file) {
  int points = 0;
  bool vector = false;
  if (!dataset_header(file, points, vector)) {
    // Empty, or cut within its header (killed as it was begun): it holds no
    // step, and a step appended to it would lack the header. It is begun
    // afresh by this run's first step of it.
    if (!qel::file_exists(file)) return;
    std::error_code ec;
    std::filesystem::remove(file, ec);
    if (ec) qel::output_file_failed(file);
    DIAG_WARNING("Output file holds no whole dataset header: " + file,
                 "  It holds no step; this run begins it afresh");
    return;
  }
  std::error_code ec;
  const auto size = static_cast<long long>(std::filesystem::file_size(file, ec));
  if (ec || size == 0) return;
  // The last step, read from the end: its "TS" line, its values and its end.
  const long long step_bytes = (static_cast<long long>(points) + 3) * 26 + 64;
  for (long long want = step_bytes;; want *= 2) {
    const long long from = std::max(0LL, size - want);
    std::string tail(static_cast<size_t>(size - from), '\0');
    {
      std::ifstream in(file, std::ios::binary);
      in.seekg(from);
      if (!in.read(tail.data(), static_cast<std::streamsize>(tail.size()))) return;
    }
    // The start of the last line that begins with "TS ".
    size_t ts = std::string::npos;
    for (size_t at = tail.size(); at > 0;) {
      const size_t start = tail.rfind('\n', at - 1);
      const size_t line = start == std::string::npos ? 0 : start + 1;
      if (line < tail.size() && tail.compare(line, 3, "TS ") == 0 && (line > 0 || from == 0)) {
        ts = line;
        break;
      }
      if (start == std::string::npos) break;
      at = start;
    }
    if (ts == std::string::npos) {
      if (from == 0) return;  // no step yet
      continue;               // a longer tail
    }
    // Walk the step: the "TS" line and `points` value lines, each ended.
    const std::string_view text(tail);
    size_t at = ts;
    const auto whole_line = [&](std::string_view& line) {
      const size_t end = text.find('\n', at);
      if (end == std::string_view::npos) return false;
      line = text.substr(at, end - at);
      at = end + 1;
      return true;
    };
    std::string_view line;
    const float time = static_cast<float>(qel::number_in_line(text.substr(ts), 5));
    bool whole = whole_line(line) && !std::isnan(time);  // the "TS" line
    for (int k = 0; whole && k < points; ++k) whole = whole_line(line) && value_line(line, vector);
    // After a whole step: its "ENDDS", or nothing (the next step was never
    // begun), or an unended start of either (cut by the kill), which goes.
    const std::string_view rest = text.substr(std::min(at, text.size()));
    const auto begins = [&](std::string_view full) {
      return rest.size() < full.size() && full.substr(0, rest.size()) == rest;
    };
    if (whole && (rest.empty() || rest == "ENDDS" || rest == "ENDDS\n")) return;
    const bool fragment = whole && (begins("ENDDS") || begins("TS "));
    std::string said;
    long long kept = from + static_cast<long long>(at);
    if (fragment) {
      said = "  A line cut short after the step at " + fmt_f(time, 10, 4) + " hrs is removed";
    } else {
      kept = from + static_cast<long long>(ts);
      said = std::isnan(time) ? std::string("  The step begun last is removed and written again")
                              : "  The step at " + fmt_f(time, 10, 4) + " hrs is removed and written again";
    }
    std::filesystem::resize_file(file, static_cast<std::uintmax_t>(kept), ec);
    if (ec) qel::output_file_failed(file);
    // The step before the one removed closes the file again.
    if (!fragment) {
      bool after_step = false;
      qel::for_lines_from_end(file, [&](std::string_view last) {
        after_step = last != "TIMEUNITS hours";
        return true;
      });
      if (after_step) {
        TextOutput out(file, TextOutput::Mode::append);
        out.line("ENDDS");
        out.close();
      }
    }
    DIAG_WARNING("Output file ends in a step cut short by the earlier run: ", file, said);
    return;
  }
}

}  // namespace

double qel::continue_ascii_dataset(const std::string& file) {
  cut_unfinished_step(file);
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
  out.line("SCAT2D\t" + in_quotes(base + ".xy"));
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
  out.line("NAME  " + in_quotes(trimmed(set_name)));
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
