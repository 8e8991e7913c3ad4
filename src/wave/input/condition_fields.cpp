// condition_fields.cpp - depth, level, friction, mud, current and wind of a
// wave condition.
//
// Field files hold the grid in the depth file's order (rows from the top row
// down, each from left to right); a field is read as one list of values and
// placed on the march grid through the orientation's index map. Vectors turn
// with the grid.
#include "wave/input/condition_fields.h"

#include <cmath>
#include <string>
#include <vector>

#include "HOTSTART_DATA.h"
#include "STEER_DATA.h"
#include "WAVE_MODEL_DATA.h"
#include "base/messages.h"
#include "base/platform.h"
#include "base/text_format.h"
#include "base/text_list.h"
#include "wave/loop/orientation.h"
#include "wave/wave_io.h"
#include "wave/wave_model.h"
#include "wave/wave_storage.h"

namespace W = WAVE_MODEL_DATA;
using qel::text::ListStatus;

namespace {

bool missing(float level) { return std::fabs(level) >= 900.0f; }

// No sea carries a current faster than this (m/s): the fastest tidal races
// run at some 5 m/s. The action balance takes any current it is given, so a
// cell of 1000 m/s made wave energy from nothing downstream and a field typed
// in cm/s wiped the waves out; a faster current ends the run, naming where
// it was found, before the march sees it.
constexpr double fastest_current = 20.0;

bool faster_than_any_sea(float u, float v) {
  return std::hypot(static_cast<double>(u), static_cast<double>(v)) > fastest_current;
}

// Ends the run on the current (u, v) of input cell (ii, jj); `where` names
// the file or the source.
[[noreturn]] void stop_current(float u, float v, int ii, int jj, std::vector<std::string> where) {
  using qel::text::short_real;
  const double speed = std::hypot(static_cast<double>(u), static_cast<double>(v));
  where.insert(where.begin(), "QEL-Wave input error: a current faster than any sea carries (above " +
                                  short_real(fastest_current) + " m/s): " + short_real(speed) + " m/s");
  where.push_back("  Cell: column " + std::to_string(ii) + ", row " + std::to_string(jj) + " (u " + short_real(u) +
                  ", v " + short_real(v) + " m/s)");
  qel::wave::stop(where);
}

// The index of a record header as the file gives it (a date key of ten or
// twelve digits in whole).
std::string record_index(double index) {
  if (index == std::floor(index) && std::fabs(index) < 1.0e15) return std::to_string(std::llround(index));
  return qel::text::short_real(index);
}

// Where the forcing of a coupled condition came from: the restart state of
// a hot start at its first call, the flow model's currents after that.
std::vector<std::string> forcing_source() {
  if (qel::wave::repeats_written_condition())
    return {"  File: " + std::string(qel::trim_right(HOTSTART_DATA::ic_file)),
            "  Dataset: Restart/Steering/wave_forcing"};
  return {"  Source: the flow model's currents on the wave grid",
          "  Wave condition: " + std::to_string(STEER_DATA::steer_count)};
}

// Reads a field of `per_cell` values per input cell, rows from the top down,
// and hands each cell's values to `put(ii, jj, a, b)`. Stops the run when the
// field ends early, holds an unreadable value or leaves values over on its
// last line; false when `strict` is off and the read fails.
template <class Put>
bool read_field(qel::text::LineFile& file, int per_cell, const std::string& what, bool strict, Put put) {
  qel::text::ListCursor cursor(file);
  for (int jj = W::nj_in; jj >= 1; --jj)
    for (int ii = 1; ii <= W::ni_in; ++ii) {
      float a = 0.0f, b = 0.0f;
      auto s = cursor.read(a);
      if (s == ListStatus::ok && per_cell == 2) s = cursor.read(b);
      if (s != ListStatus::ok) {
        if (!strict) return false;
        qel::wave::stop_input((s == ListStatus::end_of_file ? "the file ends inside " : "cannot read a value of ") +
                                  what + " (" + std::to_string(W::ni_in) + " x " + std::to_string(W::nj_in) +
                                  " cells expected)",
                              file);
      }
      put(ii, jj, a, b);
    }
  if (cursor.rest().find_first_not_of(" ,") != std::string_view::npos) {
    if (!strict) return false;
    qel::wave::stop_input(what + " holds more values than the " + std::to_string(W::ni_in) + " x " +
                              std::to_string(W::nj_in) + " cells of the grid",
                          file);
  }
  return true;
}

// Missing levels between two valid ones along a column take their mean; the
// edge rows copy their inner row where the depths agree; the rest are 0.
void fill_levels() {
  const int ni = W::ni_in, nj = W::nj_in;
  for (int j = 2; j <= nj - 1; ++j)
    for (int i = 1; i <= ni; ++i)
      if (missing(W::weta(i, j)) && !missing(W::weta(i, j - 1)) && !missing(W::weta(i, j + 1)))
        W::weta(i, j) = (W::weta(i, j - 1) + W::weta(i, j + 1)) * 0.5f;
  for (int i = 1; i <= ni; ++i) {
    if (W::depth(i, 1) == W::depth(i, 2)) W::weta(i, 1) = W::weta(i, 2);
    if (W::depth(i, nj) == W::depth(i, nj - 1)) W::weta(i, nj) = W::weta(i, nj - 1);
  }
}

// The next record of the water-level file, with the depth file read again.
void reread_depth_and_level() {
  std::string line;
  double index = 0.0;
  if (!W::eta_file.read(line) || !qel::text::read_ok(qel::text::read_list(qel::text::fixed_text(line, 150), index)))
    return;
  qel::text::LineFile depth_file;
  if (!depth_file.open(W::sim_files[2])) qel::wave::stop_input("cannot open the depth grid file again", W::sim_files[2]);
  depth_file.read(line);
  for (int j = W::nj_in; j >= 1; --j) {
    qel::text::ListCursor rows(depth_file);
    for (int i = 1; i <= W::ni_in; ++i) {
      float& d = W::depth(i, j);
      if (rows.read(d) != ListStatus::ok) qel::wave::stop_input("the depth grid file ends or is unreadable", depth_file);
      d = std::max(d, -20.0f);
      if (W::iwet == 1 && d < 0.01f) d = -10.0f;
    }
    qel::text::ListCursor levels(W::eta_file);
    bool complete = true;
    for (int i = 1; i <= W::ni_in && complete; ++i) complete = levels.read(W::weta(i, j)) == ListStatus::ok;
    if (!complete) break;
  }
  fill_levels();
  for (int j = 1; j <= W::nj_in; ++j)
    for (int i = 1; i <= W::ni_in; ++i) {
      if (missing(W::weta(i, j))) W::weta(i, j) = 0.0f;
      W::depth(i, j) += W::weta(i, j);
    }
}

// The records of the wind file, with one start-again per record.
bool read_wind_header(double& index) {
  std::string line;
  if (!W::wind_file.read(line)) return false;
  return qel::text::read_list(qel::text::fixed_text(line, 150), index) == ListStatus::ok;
}

void rewind_wind_file() {
  W::wind_file.rewind();
  std::string line;
  W::wind_file.read(line);
}

// Reads the next wind record (kept on the march grid when `keep`); true when
// the file had to start again for it.
bool read_wind_record(bool keep) {
  double index = 0.0;
  const bool again = !read_wind_header(index);
  if (again) {
    rewind_wind_file();
    if (!read_wind_header(index))
      qel::wave::stop({"QEL-Wave input error: the wind file holds no record to start again from",
                       "  File: " + W::wind_file.name()});
  }
  qel::wave::screen(qel::text::free_line({"Wind Index =", index}));
  if (keep) qel::wave::screen("");
  read_field(W::wind_file, 2, "a wind field", true, [&](int ii, int jj, float u, float v) {
    if (!keep) return;
    int i, j;
    qel::wave::input_to_march(ii, jj, i, j);
    qel::wave::turn_to_march(u, v, W::wndu(i, j), W::wndv(i, j));
  });
  return again;
}

// Passes over `count` records for the cycles already run. The file starts
// again at its end, so once a whole round of its records has been read the
// rounds left are passed over at once (a large cycle number read from the
// cycle file does not read the file that many times).
void skip_wind_records(long long count) {
  int round = 0;  // records read since the file last started again (0 before it has)
  while (count > 0) {
    const bool again = read_wind_record(false);
    --count;
    if (again) {
      if (round > 0) count %= round;
      round = 1;
    } else if (round > 0) {
      ++round;
    }
  }
}

}  // namespace

namespace qel::wave {

void take_depth_and_level() {
  if (W::ipass == 2) return;
  if (coupled()) {
    shape_weta(W::ni_in, W::nj_in);
    for (int j = 1; j <= W::nj_in; ++j)
      for (int i = 1; i <= W::ni_in; ++i) {
        float level = W::wforce(i, j, 2);
        if (level < -900.0f) level = 0.0f;
        W::weta(i, j) = level;
        W::depth(i, j) = W::wforce(i, j, 1) + level;
      }
    return;
  }
  if (W::itms <= 1) return;
  shape_weta(W::ni_in, W::nj_in);
  if (W::eta_file.is_open()) {
    reread_depth_and_level();
  } else {
    W::weta.fill(0.0f);
  }
}

void take_friction() {
  bool from_file = false;
  if (W::ibf != 0 && qel::file_exists(W::sim_files[14])) {
    qel::text::LineFile file;
    int n1 = 0, n2 = 0;
    from_file = file.open(W::sim_files[14]) && qel::text::read_ok(qel::text::read_list(file, n1, n2)) &&
                read_field(file, 1, "the friction field", false, [](int ii, int jj, float f, float) {
                  int i, j;
                  input_to_march(ii, jj, i, j);
                  W::fric_f(i, j) = f;
                });
    if (!from_file) screen(" *** Error reading friction field data ***");
  }
  if (!from_file) {
    screen(qel::text::free_line({"Use friction coef=", W::bf}));
    screen("");
    if (W::hs_in * W::bf > 0.05f && W::ibf == 1) W::ibf = 3;
    for (int j = 1; j <= W::nrow; ++j)
      for (int i = 1; i <= W::ncol; ++i) W::fric_f(i, j) = W::bf;
  }
  W::fric_max = 0.0f;
  for (int j = 1; j <= W::nrow; ++j)
    for (int i = 1; i <= W::ncol; ++i) {
      float& f = W::fric_f(i, j);
      f = std::max(0.001f, f);
      // A Manning-type coefficient becomes a drag coefficient over the depth.
      if (W::ibf > 2) f = f * f / std::pow(std::max(0.3f, W::dep(i, j)), 0.333333f);
      W::fric_max = std::max(W::fric_max, f);
    }
}

void take_mud() {
  if (!W::mud_on_file || W::imud >= 1) return;
  qel::text::LineFile file;
  if (!file.open(W::sim_files[13])) stop_input("cannot open the mud field file", W::sim_files[13]);
  float n1 = 0.0f, n2 = 0.0f;
  qel::text::read_list(file, n1, n2);
  read_field(file, 1, "the mud field", true, [](int ii, int jj, float m, float) {
    int i, j;
    input_to_march(ii, jj, i, j);
    W::mud_f(i, j) = m;
  });
}

void take_current() {
  if (coupled()) {
    for (int jj = 1; jj <= W::nj_in; ++jj)
      for (int ii = 1; ii <= W::ni_in; ++ii) {
        // A missing component (cells without flow data) is no current.
        float u = W::wforce(ii, jj, 3), v = W::wforce(ii, jj, 4);
        if (u < -900.0f) u = 0.0f;
        if (v < -900.0f) v = 0.0f;
        if (faster_than_any_sea(u, v)) stop_current(u, v, ii, jj, forcing_source());
        int i, j;
        input_to_march(ii, jj, i, j);
        turn_to_march(u, v, W::ucur(i, j), W::vcur(i, j));
      }
    return;
  }
  if (W::icur <= 0) return;
  if (W::ipass == 2) {
    // Pass 2 meets the current of pass 1 from the opposite side.
    for (int j = 1; j <= W::nrow; ++j)
      for (int i = 1; i <= W::ncol; ++i) {
        W::ucur(i, j) = -W::ucur(i, j);
        W::vcur(i, j) = -W::vcur(i, j);
      }
  } else {
    auto& file = W::curr_file;
    if (W::itms == 1 || W::icur > 1 || !file.is_open()) {
      if (!file.open(W::sim_files[3])) stop_input("cannot open the current file", W::sim_files[3]);
      int n1 = 0, n2 = 0;
      qel::text::read_list(file, n1, n2);
      if (n1 != W::ni_in || n2 != W::nj_in)
        stop({" current field size does not match depth grid size", "  File: " + file.name()});
    }
    std::string line;
    double index = 0.0;
    if (!file.read(line) || !qel::text::read_ok(qel::text::read_list(qel::text::fixed_text(line, 150), index)))
      stop({"Current Input Index Error", "  File: " + file.name(), "  Line: " + std::to_string(file.line_number())});
    screen(qel::text::free_line({"Current Index =", index}));
    screen("");
    read_field(file, 2, "a current field", true, [&](int ii, int jj, float u, float v) {
      if (faster_than_any_sea(u, v))
        stop_current(u, v, ii, jj,
                     {"  File: " + file.name(), "  Line: " + std::to_string(file.line_number()),
                      "  Record: " + record_index(index)});
      int i, j;
      input_to_march(ii, jj, i, j);
      turn_to_march(u, v, W::ucur(i, j), W::vcur(i, j));
      if (W::igrav > 0) {
        W::ucur(i, j) *= 1.2f;
        W::vcur(i, j) *= 1.2f;
      }
    });
    // Read ahead: after the last record the file starts again at its first.
    if (!file.read(line)) {
      file.close();
      W::icur = 3;
    } else {
      const auto s = qel::text::read_list(qel::text::fixed_text(line, 150), index);
      if (s == ListStatus::end_of_file) {
        file.close();
        W::icur = 3;
      } else if (s == ListStatus::unreadable) {
        stop({"Current Input Index Error", "  File: " + file.name(), "  Line: " + std::to_string(file.line_number())});
      } else {
        file.backspace();
      }
    }
  }
  // Edge rows keep the current of their inner row where the depth does not change.
  if (W::nrow >= 2)
    for (int i = 1; i <= W::ncol; ++i) {
      const int m = W::nrow;
      if (std::fabs(W::dep(i, 1) - W::dep(i, 2)) < 0.01f && std::fabs(W::vcur(i, 1) - W::vcur(i, 2)) > 0.01f)
        W::vcur(i, 1) = W::vcur(i, 2);
      if (std::fabs(W::dep(i, m) - W::dep(i, m - 1)) < 0.01f && std::fabs(W::vcur(i, m) - W::vcur(i, m - 1)) > 0.01f)
        W::vcur(i, m) = W::vcur(i, m - 1);
    }
  if (W::hs_in >= 0.002f && W::imod == 0 && W::fric_max >= 0.01f)
    for (int j = 1; j <= W::nrow; ++j)
      for (int i = 1; i <= W::ncol; ++i)
        if (std::fabs(W::ucur(i, j)) < std::fabs(W::vcur(i, j))) W::ucur(i, j) = -std::fabs(W::vcur(i, j));
}

void take_wind() {
  if (W::wind_on <= 0) return;
  if (W::ipass == 2) {
    for (int j = 1; j <= W::nrow; ++j)
      for (int i = 1; i <= W::ncol; ++i) {
        W::wndu(i, j) = -W::wndu(i, j);
        W::wndv(i, j) = -W::wndv(i, j);
      }
  } else {
    skip_wind_records(W::wind_cycle);
    read_wind_record(true);
  }
  // The speed of the condition: the mean cell speed over twice the cells; the
  // direction of the strongest cell.
  float sum = 0.0f, vmax = 0.0f;
  for (int j = 1; j <= W::nrow; ++j)
    for (int i = 1; i <= W::ncol; ++i) {
      const float u = W::wndu(i, j), v = W::wndv(i, j);
      const float speed = std::sqrt(u * u + v * v);
      sum += speed;
      if (speed > vmax) {
        vmax = speed;
        W::wdir = std::atan2(v, u + 0.0001f) / W::deg2rad;
      }
    }
  W::wspd = sum / (2.0f * W::ncol * W::nrow);
  if (W::hs_in < 0.005f && W::wspd >= 0.1f) {
    // A pure wind sea: the offshore side is closed.
    for (int j = 1; j <= W::nrow; ++j) W::dep(1, j) = -100.0f;
    W::dir_inc = W::wdir * W::deg2rad;
  }
  screen(qel::text::free_line({"Max internal-grid wind (m/sec, deg)=", vmax, W::wdir}));
  screen("");
}

}  // namespace qel::wave
