// wind_field_files.cpp - the snapshot readers of the wind and pressure field
// files (see wind_field.h). A reader fills scratch values first and copies
// them into the caller's grid arrays only when the whole snapshot was read,
// so a file cut short leaves the last complete snapshot in place.
#include <algorithm>
#include <bit>
#include <cmath>
#include <cstdint>
#include <cstdio>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "FLOW_DATA.h"
#include "base/input_bounds.h"
#include "base/messages.h"
#include "base/platform.h"
#include "base/text_list.h"
#include "base/time_lib.h"
#include "met/wind_field.h"

namespace {

using qel::text::LineFile;
using qel::text::ListCursor;
using qel::text::ListStatus;

// Copies row-ordered values (row 1 first, columns 1..nx within a row) into
// a grid array (ny, nx), multiplied by `scale`.
void store_rows(const std::vector<float>& values, int ny, int nx, qel::Array2<float>& g, float scale = 1.0f) {
  std::size_t k = 0;
  for (int i = 1; i <= ny; ++i)
    for (int j = 1; j <= nx; ++j) g(i, j) = values[k++] * scale;
}

// n free-format values from the records that follow; the next read starts on
// the record after the one that holds the last value. False when the file
// ends first or a value is unreadable.
bool read_block(LineFile& unit, std::size_t n, std::vector<float>& values) {
  values.assign(n, 0.0f);
  ListCursor cursor(unit);
  for (std::size_t k = 0; k < n; ++k)
    if (cursor.read(values[k]) != ListStatus::ok) return false;
  return true;
}

// The header line of a fixed-column snapshot into h; false at the end of the
// file. A header that cannot be read, or that gives another grid than the
// field grid, stops the run naming the file and the line.
bool read_ow_header(LineFile& unit, int ny, int nx, const std::string& file_label, ow_header& h) {
  std::string record;
  if (!next_filled_record(unit, record)) return false;
  if (!parse_ow_header(record, h))
    DIAG_ERROR("Invalid format for " + file_label, "  File: " + unit.name(),
               "  Line " + std::to_string(unit.line_number()) + ": " + record);
  if (h.ny != ny || h.nx != nx)
    DIAG_ERROR(file_label + ": snapshot grid differs from the wind grid", "  File: " + unit.name(),
               "  Line " + std::to_string(unit.line_number()) + ": " + record,
               "  Wind grid: " + std::to_string(ny) + " rows, " + std::to_string(nx) + " columns");
  return true;
}

std::string ow_label(const char* kind) { return std::string("Oceanweather ") + kind + " File"; }

// One snapshot of a fixed-column file: header, then `blocks` blocks of
// ny x nx values. `kind` names the file in messages ("Wind", "Pressure").
void read_ow_snapshot(LineFile& unit, int ny, int nx, float& t, int blocks, const char* kind,
                      std::vector<float>* out[2], int& status) {
  const std::string file_label = ow_label(kind);
  ow_header h;
  if (!read_ow_header(unit, ny, nx, file_label, h)) {
    unit.close();
    DIAG_WARNING("End of " + file_label + " Reached");
    status = -1;
    return;
  }
  const std::size_t n = static_cast<std::size_t>(ny) * static_cast<std::size_t>(nx);
  for (int b = 0; b < blocks; ++b) {
    if (!read_block(unit, n, *out[b])) {
      unit.close();
      DIAG_WARNING("Missing data in " + file_label);
      status = -2;
      return;
    }
  }
  t = static_cast<float>(snapshot_hours(h.year, h.month, h.day, h.hour, h.minute));
  status = 0;
}

// Reads one big-endian 4-byte word.
bool read_be_word(std::FILE* f, std::uint32_t& w) {
  unsigned char b[4];
  if (std::fread(b, 1, 4, f) != 4) return false;
  w = (std::uint32_t{b[0]} << 24) | (std::uint32_t{b[1]} << 16) | (std::uint32_t{b[2]} << 8) | std::uint32_t{b[3]};
  return true;
}

// One big-endian framed record of n reals; both length words must be 4n.
bool read_be_record(std::FILE* f, std::size_t n, std::vector<float>& values) {
  std::uint32_t head = 0, tail = 0;
  if (!read_be_word(f, head) || head != 4 * n) return false;
  values.resize(n);
  std::vector<unsigned char> bytes(4 * n);
  if (std::fread(bytes.data(), 1, bytes.size(), f) != bytes.size()) return false;
  for (std::size_t k = 0; k < n; ++k) {
    const unsigned char* b = &bytes[4 * k];
    const std::uint32_t w =
        (std::uint32_t{b[0]} << 24) | (std::uint32_t{b[1]} << 16) | (std::uint32_t{b[2]} << 8) | std::uint32_t{b[3]};
    values[k] = std::bit_cast<float>(w);
  }
  return read_be_word(f, tail) && tail == head;
}

}  // namespace

bool ow_snapshot_whole(LineFile& unit, int ny, int nx, int blocks, const char* kind) {
  ow_header h;
  if (!read_ow_header(unit, ny, nx, ow_label(kind), h)) return false;
  const std::size_t n = static_cast<std::size_t>(ny) * static_cast<std::size_t>(nx);
  std::string item;
  for (int b = 0; b < blocks; ++b) {
    // The items of one block, as the reader takes its values: from the
    // records that follow, the next block on the record after its last.
    ListCursor cursor(unit);
    for (std::size_t k = 0; k < n; ++k)
      if (cursor.read_path(item) != ListStatus::ok) return false;
  }
  return true;
}

double snapshot_hours(int year, int month, int day, int hour, int minute) {
  return 24.0 * (static_cast<double>(time_cal2jdn(year, month, day)) - FLOW_DATA::startjdate) + hour +
         minute / 60.0;
}

bool parse_ow_header(std::string_view line, ow_header& h) {
  auto field = [line](int first, int last) {
    const std::size_t from = static_cast<std::size_t>(first - 1);
    if (from >= line.size()) return std::string_view{};
    return line.substr(from, static_cast<std::size_t>(last - first + 1));
  };
  auto integer = [&](int first, int last, int& v) {
    const auto r = qel::text::read_i(field(first, last));
    if (!r) return false;
    v = static_cast<int>(*r);
    return true;
  };
  // Six-character reals; without a decimal point they carry four decimals.
  auto real = [&](int first, int last, float& v) {
    const auto r = qel::text::read_f(field(first, last), 4);
    if (!r) return false;
    v = static_cast<float>(*r);
    return true;
  };
  if (line.size() < 80) return false;  // the date ends in column 80
  const bool read = integer(6, 9, h.ny) && integer(16, 19, h.nx) && real(23, 28, h.dx) && real(32, 37, h.dy) &&
                    real(44, 49, h.ysouth) && real(58, 63, h.xwest) && integer(69, 72, h.year) &&
                    integer(73, 74, h.month) && integer(75, 76, h.day) && integer(77, 78, h.hour) &&
                    integer(79, 80, h.minute);
  return read && time_calendar_date(h.year, h.month, h.day, h.hour, h.minute, 0);
}

void READ_OW_WIND(LineFile& unit, int ny, int nx, float& t, qel::Array2<float>& u, qel::Array2<float>& v,
                  int& status) {
  std::vector<float> su, sv;
  std::vector<float>* out[2] = {&su, &sv};
  read_ow_snapshot(unit, ny, nx, t, 2, "Wind", out, status);
  if (status != 0) return;
  store_rows(su, ny, nx, u);
  store_rows(sv, ny, nx, v);
}

void READ_OW_PRES(LineFile& unit, int ny, int nx, float& t, qel::Array2<float>& p, int& status) {
  std::vector<float> sp;
  std::vector<float>* out[2] = {&sp, nullptr};
  read_ow_snapshot(unit, ny, nx, t, 1, "Pressure", out, status);
  if (status != 0) return;
  store_rows(sp, ny, nx, p, 100.0f);  // millibar to Pa
}

void READ_MET_FLEET(LineFile& unit, int ny, int nx, float& t, qel::Array2<float>& u, qel::Array2<float>& v,
                    int& status) {
  const std::string name = unit.name();
  auto ended = [&unit, &status]() {
    unit.close();
    DIAG_WARNING("End of Meteorologic Fleet File Reached");
    status = -1;
  };
  auto invalid = [&unit, &name](const std::string& record) {
    const int line = unit.line_number();
    unit.close();
    DIAG_ERROR("Invalid format for Meteorologic Fleet File", "  File: " + name,
               "  Line " + std::to_string(line) + ": " + record);
  };
  std::string record;
  if (!next_filled_record(unit, record)) return ended();
  // Year, month, day and hour in columns 1-4, 5-6, 7-8, 9-10.
  const std::string_view line = record;
  auto column = [line](std::size_t from, std::size_t n) {
    return from < line.size() ? line.substr(from, n) : std::string_view{};
  };
  const auto year = qel::text::read_i(column(0, 4)), month = qel::text::read_i(column(4, 2)),
             day = qel::text::read_i(column(6, 2)), hour = qel::text::read_i(column(8, 2));
  if (record.size() < 10 || !year || !month || !day || !hour ||
      !time_calendar_date(static_cast<int>(*year), static_cast<int>(*month), static_cast<int>(*day),
                          static_cast<int>(*hour), 0, 0))
    invalid(record);
  const std::size_t n = static_cast<std::size_t>(ny) * static_cast<std::size_t>(nx);
  std::vector<float> speed(n), dir(n);
  for (std::vector<float>* block : {&speed, &dir})
    for (std::size_t k = 0; k < n; ++k) {
      if (!next_filled_record(unit, record)) return ended();
      if (qel::text::read_list(record, (*block)[k]) != ListStatus::ok) invalid(record);
      if (block == &dir && !qel::bounds::within((*block)[k], qel::bounds::angle)) {
        const int line = unit.line_number();
        unit.close();
        wind_direction_out_of_range(name, "  Line " + std::to_string(line) + ": " + record);
      }
    }
  t = static_cast<float>(snapshot_hours(static_cast<int>(*year), static_cast<int>(*month), static_cast<int>(*day),
                                        static_cast<int>(*hour), 0));
  const float deg2rad = 0.017453292f;
  std::size_t k = 0;
  for (int i = 1; i <= ny; ++i)
    for (int j = 1; j <= nx; ++j, ++k) {
      const float theta = dir[k] * deg2rad;
      u(i, j) = -speed[k] * std::sin(theta);
      v(i, j) = -speed[k] * std::cos(theta);
    }
  status = 0;
}

void READ_MET_SINGLE(LineFile& unit, int ny, int nx, float& t, qel::Array2<float>& a, qel::Array2<float>& b,
                     qel::Array2<float>& c, float dt, int& status) {
  status = 0;
  t = t + dt;
  if (!unit.is_open()) return;
  const std::size_t n = static_cast<std::size_t>(ny) * static_cast<std::size_t>(nx);
  std::vector<float> sa(n), sb(n), sc(n);
  std::string record;
  for (std::size_t k = 0; k < n; ++k) {
    if (!next_filled_record(unit, record)) {
      unit.close();
      DIAG_WARNING("End of Meteorologic Single File Reached");
      status = -1;
      return;
    }
    // Three values on the node's own line; more are ignored.
    if (qel::text::read_list(record, sa[k], sb[k], sc[k]) != ListStatus::ok) {
      const std::string name = unit.name();
      const int line = unit.line_number();
      unit.close();
      DIAG_ERROR("Invalid format for Meteorologic Single File", "  File: " + name,
                 "  Line " + std::to_string(line) + ": " + record);
    }
  }
  store_rows(sa, ny, nx, a);
  store_rows(sb, ny, nx, b);
  store_rows(sc, ny, nx, c);
}

std::string bsw_file_name(const std::string& pattern, int year, int month, int day) {
  std::string name = pattern;
  const std::size_t at = name.find("YYYYMMDD");
  if (at == std::string::npos) return name;
  char date[16];
  std::snprintf(date, sizeof date, "%04d%02d%02d", year, month, day);
  name.replace(at, 8, date);
  return name;
}

void READ_BSW_WIND(const std::string& pattern, int ny, int nx, float t, qel::Array2<float>& u,
                   qel::Array2<float>& v, int& status) {
  int year = 0, month = 0, day = 0, hour = 0, minute = 0, second = 0;
  time_jul2cal(static_cast<double>(t) / 24.0 + FLOW_DATA::startjdate, year, month, day, hour, minute, second);
  const std::string name = bsw_file_name(pattern, year, month, day);
  qel::console_write_line(" Reading Blended Sea Winds File: " + name);
  std::FILE* f = std::fopen(name.c_str(), "rb");
  if (!f) DIAG_ERROR("Could not find Blended Sea Winds File: " + name);
  const std::size_t n = static_cast<std::size_t>(ny) * static_cast<std::size_t>(nx);
  std::vector<float> su, sv;
  // Pairs of hours 0, 6, 12, 18: the first at or after the wanted hour.
  int pairs = 0;
  bool ok = read_be_record(f, n, su) && read_be_record(f, n, sv);
  ++pairs;
  while (ok && (pairs - 1) * 6 < hour && pairs < 4) {
    ok = read_be_record(f, n, su) && read_be_record(f, n, sv);
    ++pairs;
  }
  std::fclose(f);
  if (!ok) DIAG_ERROR("Problem reading Blended Sea Winds File: " + name);
  store_rows(su, ny, nx, u);
  store_rows(sv, ny, nx, v);
  status = 0;
}
