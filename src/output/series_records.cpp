// series_records.cpp - the record line of the point-series text files, their
// schedule and the records a continued file holds already.
#include "output/series_records.h"

#include <cmath>
#include <filesystem>
#include <limits>
#include <string>
#include <system_error>

#include "FLOW_DATA.h"
#include "OUTPUT_DATA.h"
#include "base/messages.h"
#include "base/text_format.h"
#include "base/time_lib.h"
#include "output/appended_files.h"
#include "output/output.h"
#include "output/text_output.h"

namespace qel {

namespace {

// The model time as a record gives it.
std::string record_time() { return text::fmt_f(FLOW_DATA::timehrs, 10, 4); }

}  // namespace

bool series_due(float increment) {
  using FLOW_DATA::dt;
  using FLOW_DATA::timesec;
  if (!(increment > 0.0f)) return true;
  const double now = static_cast<double>(timesec);
  const double allowance = time_clock_allowance(timesec, dt);
  const double interval = static_cast<double>(increment);
  // A multiple of the increment lies in (previous step, this step].
  const double previous = previous_step_time();
  return std::floor((now + allowance) / interval) > std::floor((previous + allowance) / interval);
}

namespace {

// A record of several lines (one per size class) cut between its lines by
// the kill: its lines go, with a warning naming the file and the time, so
// that the record is written again whole rather than held with lines
// missing. The last record's lines are counted from the end of the file up
// to a header, a line of another time, or the record's full count: a whole
// record stays as it is.
void cut_unfinished_record(const std::string& file, int lines_per_record) {
  double time = std::numeric_limits<double>::quiet_NaN();
  int lines = 0;
  std::uintmax_t bytes = 0;
  for_lines_from_end(file, [&](std::string_view line) {
    if (line.empty() || line[0] != ' ') return true;
    const double t = number_in_line(line);
    if (std::isnan(t) || (lines > 0 && t != time)) return true;
    time = t;
    ++lines;
    bytes += line.size() + 1;
    return lines == lines_per_record;
  });
  if (lines == 0 || lines >= lines_per_record) return;
  std::error_code ec;
  const auto size = std::filesystem::file_size(file, ec);
  if (!ec && bytes <= size) std::filesystem::resize_file(file, size - bytes, ec);
  if (ec || bytes > size) output_file_failed(file);
  DIAG_WARNING("Output file ends in a record cut short by the earlier run: ", file,
               "  The record at " + text::fmt_f(static_cast<float>(time), 10, 4) + " hrs holds " +
                   std::to_string(lines) + " of its " + std::to_string(lines_per_record) +
                   " lines; they are removed and the record written again");
}

}  // namespace

double continue_series_file(const std::string& file, int lines_per_record) {
  cut_unfinished_last_line(file);
  if (lines_per_record > 1) cut_unfinished_record(file, lines_per_record);
  double last = -std::numeric_limits<double>::infinity();
  for_lines_from_end(file, [&](std::string_view line) {
    // The header of a save-point file ends its records; the header lines an
    // observation file gains at each continuation open with "%".
    if (line.find("_TS_BEGIN") != std::string_view::npos) return true;
    if (line.empty() || line[0] != ' ') return false;
    const double t = number_in_line(line);
    if (std::isnan(t)) return false;
    last = t;
    return true;
  });
  OUTPUT_DATA::series_files_held[file] = last;
  return last;
}

void append_series_record(const std::string& file, const Array1<int>& cells, int n, const Array1<float>& x,
                          const Array1<float>* y) {
  using text::fmt_es;
  std::string line = " " + record_time();
  if (!OUTPUT_DATA::series_files_held.empty()) {
    const auto found = OUTPUT_DATA::series_files_held.find(file);
    if (found != OUTPUT_DATA::series_files_held.end() && number_in_line(line) <= found->second) return;
  }
  for (int k = 1; k <= n; ++k) {
    line += " " + fmt_es(x(cells(k)), 11, 4, 2);
    if (y) line += " " + fmt_es((*y)(cells(k)), 11, 4, 2);
  }
  start_text_file(file);
  TextOutput out(file, TextOutput::Mode::append);
  out.line(line);
  out.close();
  note_output_received(file);
}

}  // namespace qel
