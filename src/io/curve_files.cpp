// curve_files.cpp - the XYS curve and TSD time-series readers.
//
// Both read through the list-directed layer, so a value list may run over as
// many lines as it likes. Counts read from a file are never trusted for an
// allocation: values are gathered as they are read, and a count larger than
// what the file holds ends at the file's end with the reader's own message.
#include "io/curve_files.h"

#include <string>
#include <vector>

#include "base/messages.h"
#include "base/platform.h"
#include "base/text_format.h"
#include "base/text_lines.h"
#include "base/text_list.h"
#include "base/time_lib.h"

using qel::text::free_line;
using qel::text::iostat;
using qel::text::LineFile;
using qel::text::ListCursor;
using qel::text::ListStatus;
using qel::text::read_ok;

namespace {

[[noreturn]] void missing_file(const std::string& file) {
  DIAG_ERROR(free_line({"Could not find file: ", file}));
}

// True when the record holds nothing but blanks.
bool blank_record(std::string_view record) {
  return record.find_first_not_of(" \t") == std::string_view::npos;
}

// The reference date of a TSD header: month in characters 1-2, day 4-5, year
// 7-10, hour 12-13, minute 15-16, second 18-19; blanks inside a field are
// ignored and the separators between the fields are not looked at. A text
// shorter than 19 characters is read as if padded with blanks. False when a
// field is not a number, as when an unquoted date was cut at its first slash
// by the header read.
bool read_tsd_date(std::string date, int& year, int& month, int& day, int& hour, int& minute, int& second) {
  date.resize(19, ' ');
  auto field = [&](int first, int last, int& value) {
    const auto v = qel::text::read_i(std::string_view(date).substr(first - 1, last - first + 1));
    if (!v) return false;
    value = static_cast<int>(*v);
    return true;
  };
  return field(1, 2, month) && field(4, 5, day) && field(7, 10, year) && field(12, 13, hour) &&
         field(15, 16, minute) && field(18, 19, second);
}

}  // namespace

void READ_XYS_FILE(std::string_view file_name, int& n, qel::Array1<float>& x, qel::Array1<float>& y) {
  const std::string file(qel::trim_right(file_name));
  if (!qel::file_exists(file)) missing_file(file);

  LineFile in;
  if (!in.open(file)) DIAG_ERROR("Problem reading header of XYS file: ", file);

  // Line 1: a word (only its first three characters mean anything to a user
  // and nothing is checked), an identifier that is not used, the point count.
  std::string word;
  int identifier = 0;
  n = 0;
  if (!read_ok(qel::text::read_list(in, word, identifier, n)))
    DIAG_ERROR("Problem reading header of XYS file: ", file);

  x.deallocate();
  y.deallocate();
  if (n >= 1) {
    // All pairs in one read: x(1) y(1) x(2) y(2) ... in any layout.
    std::vector<float> xy;
    ListCursor cursor(in);
    const long long count = 2LL * n;
    for (long long k = 0; k < count; ++k) {
      float value = 0.0f;
      if (!read_ok(cursor.read(value))) DIAG_ERROR("Problem reading data in XYS file: ", file);
      xy.push_back(value);
    }
    x.allocate(n);
    y.allocate(n);
    for (int i = 1; i <= n; ++i) {
      x(i) = xy[2 * static_cast<std::size_t>(i - 1)];
      y(i) = xy[2 * static_cast<std::size_t>(i - 1) + 1];
    }
  }
  in.close();
}

void READ_TSD_FILE(std::string_view file_name, std::string& word, std::string& name, int& nval, int& nrow,
                   double& reftime, qel::Array1<float>& times, qel::Array2<float>& values) {
  const std::string file(qel::trim_right(file_name));
  if (!qel::file_exists(file)) missing_file(file);

  LineFile in;
  if (!in.open(file)) DIAG_ERROR("Problem reading file: ", file);

  // An optional "TIME_SERIES" line; without it the first line is the header.
  word.clear();
  if (!read_ok(qel::text::read_list(in, word))) DIAG_ERROR("Problem reading file: ", file);
  if (word.substr(0, 11) != "TIME_SERIES") in.backspace();

  int ncol = 0;
  nrow = 0;
  std::string date;
  name.clear();
  if (!read_ok(qel::text::read_list(in, word, name, ncol, nrow, date)))
    DIAG_ERROR("Problem reading header in TSD file: ", file);

  // Without a row count every line after the header is a row. Blank lines are
  // not rows: the reading of a row passes over them, and a line end at the
  // end of the file must not make a row that is then missing.
  if (nrow < 1) {
    nrow = 0;
    for (int line = in.line_number() + 1; line <= in.record_count(); ++line)
      if (!blank_record(in.record(line))) ++nrow;
  }

  if (ncol < 2) DIAG_ERROR("Invalid Number of Colums in TSD File: ", file, "  Must be equal or greater than 2");
  nval = ncol - 1;

  // A date that is no date of the calendar (30 February, 24:00, year 0)
  // would move the whole series by a day or more without a word.
  int year = 0, month = 0, day = 0, hour = 0, minute = 0, second = 0;
  const bool read = read_tsd_date(date, year, month, day, hour, minute, second);
  if (!read || !time_calendar_date(year, month, day, hour, minute, second))
    DIAG_ERROR("Invalid reference date in TSD file: ", file,
               "  Line " + std::to_string(in.line_number()) + ": " + std::string(qel::trim_right(in.current())),
               "  Date: \"" + date + "\"",
               read ? "  Not a date of the calendar: month 01 to 12, a day of its month, hour 00 to 23, year from 1"
                    : "  Expected a quoted date and time \"MM/DD/YYYY hh:mm:ss\"");
  reftime = time_cal2jul(year, month, day, hour, minute, second);

  // One read per row: the time, then nval values; the row may run on over
  // further lines and the rest of its last line is skipped.
  std::vector<float> t, v;
  for (int r = 1; r <= nrow; ++r) {
    ListCursor cursor(in);
    float time = 0.0f;
    bool ok = read_ok(cursor.read(time));
    t.push_back(time);
    for (int j = 1; ok && j <= nval; ++j) {
      float value = 0.0f;
      ok = read_ok(cursor.read(value));
      v.push_back(value);
    }
    if (!ok) DIAG_ERROR("Problem reading data in TSD file: ", file, free_line({"  at line", r + 2}));
  }
  in.close();

  times.allocate(nrow);
  values.allocate(nrow, nval);
  for (int r = 1; r <= nrow; ++r) {
    times(r) = t[static_cast<std::size_t>(r - 1)];
    for (int j = 1; j <= nval; ++j)
      values(r, j) = v[static_cast<std::size_t>(r - 1) * static_cast<std::size_t>(nval) + static_cast<std::size_t>(j - 1)];
  }
}
