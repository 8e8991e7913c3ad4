// time_series.cpp - the TIME_SERIES text files.
#include "output/time_series.h"

#include <string>

#include "base/messages.h"
#include "base/platform.h"
#include "base/text_format.h"
#include "base/time_lib.h"
#include "output/text_output.h"

namespace {

using qel::TextOutput;
using qel::text::fmt_f;
using qel::text::fmt_i;

// A record continues on further lines beyond this many values.
constexpr int values_per_line = 10000;

// month/day/year hour:minute:second; two-digit fields zero-padded, or
// right-aligned with a leading blank.
std::string date_text(double day_number, bool zeros) {
  int year = 0, month = 0, day = 0, hour = 0, minute = 0, second = 0;
  time_jul2cal(day_number, year, month, day, hour, minute, second);
  // Both forms give two characters per field, so the text keeps its width: 7 March 2005, 9:05:03
  // becomes "03/07/2005 09:05:03" with zeros and " 3/ 7/2005  9: 5: 3" without.
  auto two = [zeros](int v) { return zeros ? fmt_i(v, 2, 2) : fmt_i(v, 2); };
  return two(month) + "/" + two(day) + "/" + fmt_i(year, 4) + " " + two(hour) + ":" + two(minute) + ":" +
         two(second);
}

std::string quoted(std::string_view text) { return "\"" + std::string(text) + "\""; }

}  // namespace

void WRITE_TIME_SERIES_HEADER(std::string_view file, std::string_view series, std::string_view point, int n,
                              int second, double start_date) {
  TextOutput out(std::string(qel::trim_right(file)), TextOutput::Mode::rewrite);
  out.line("TIME_SERIES");
  // The column count includes the time, so 5 points are written as 6.
  out.line(quoted(series) + "  " + quoted(point) + "  " + fmt_i(n + 1, 6) + "  " + fmt_i(second, 6) + "  " +
           quoted(date_text(start_date, true)));
  out.close();
}

void APPEND_TIME_SERIES(std::string_view file, int n, float time, const qel::Array1<float>& values) {
  const std::string name(qel::trim_right(file));
  // Append mode would create a missing file, leaving records without the two header lines, so
  // existence is checked first.
  if (!qel::file_exists(name)) DIAG_ERROR("Could not find output file: ", name);
  TextOutput out(name, TextOutput::Mode::append);
  std::string line = fmt_f(time, 13, 3) + " ";
  for (int k = 1; k <= n; ++k) {
    line += fmt_f(values(k), 11, 4);
    // The test k < n leaves the last values to the write after the loop, so no empty line follows
    // a full one: 20000 values give two lines of 10000, and 10001 give a second line with one
    // value.
    if (k % values_per_line == 0 && k < n) {
      out.line(line);
      line.clear();
    }
  }
  out.line(line);
  out.close();
}

void WRITE_TIME_SERIES_FILE(std::string_view file, std::string_view first_text, int mode,
                            std::string_view second_text, int m, int r, double start_date,
                            const qel::Array1<float>& times, const qel::Array2<float>& values) {
  const std::string name(qel::trim_right(file));
  if (!qel::file_exists(name)) DIAG_ERROR("Could not open file: ", name, "  File does not exist");
  // The file must exist in either case, but below mode 2 its old contents are replaced as a whole
  // when close succeeds.
  TextOutput out(name, mode < 2 ? TextOutput::Mode::rewrite : TextOutput::Mode::append);
  if (mode < 2) {
    // A free-layout record: a blank, the texts as they are, the numbers in
    // their free fields.
    out.line(" " + std::string(first_text) + std::string(second_text) + qel::text::free_field(m) +
             qel::text::free_field(r) + date_text(start_date, false));
  }
  // Mode 1 comes through both branches, header first; mode 0 skips the records.
  if (mode >= 1) {
    // One line per record that the table holds.
    for (int t = 1; t <= r; ++t) {
      std::string row = " " + qel::text::free_field(times(t));
      // The first index of values is the point and the second the record, so times needs at least
      // r entries and values at least m by r. Unlike in APPEND_TIME_SERIES, a long record is not
      // split over lines.
      for (int j = 1; j <= m; ++j) row += qel::text::free_field(values(j, t));
      out.line(row);
    }
  }
  out.close();
}
