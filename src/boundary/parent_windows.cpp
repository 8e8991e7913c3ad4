// parent_windows.cpp - the sliding windows of parent solution records. Each
// parent keeps n + 1 consecutive records of its water level (n its
// interpolation order) and, when a nested boundary takes its currents, a
// window of velocity records of its own order. The first call fills a window;
// every call then moves it forward one record at a time while the model time
// has reached its slot max(n, 2), so that the time lies inside the window.
// At the parent's last record the window stays put: through the final step
// when that record is at or after the run's end, else until the time passes
// it, which stops the run.
//
// Records come from an XMDF solution file (".h5": a scalar or vector
// dataset, opened for each record, its record times read once for the run)
// or from ADCIRC text output (".63" levels, ".64" velocities, read in
// sequence from a file kept open for the run, whose end is the end of its
// records). Record times become hours after this run's start:
// t time_scale + start_hrs.
#include <algorithm>
#include <cstdio>
#include <string>
#include <vector>

#include "BND_DATA.h"
#include "FLOW_DATA.h"
#include "base/messages.h"
#include "base/platform.h"
#include "base/strings.h"
#include "base/text_format.h"
#include "base/time_lib.h"
#include "boundary/parent_runs.h"
#include "io/adcirc_files.h"
#include "io/xmdf.h"
#include "io/xmdf_readers.h"

namespace {

enum class source { xmdf, adcirc };

// Hours for messages, to a third of a second: times a step apart differ.
std::string hours_text(float hours) {
  char text[32];
  std::snprintf(text, sizeof text, "%.4f", static_cast<double>(hours));
  return text;
}

// A time within a second of the parent's last record has not passed it.
constexpr float time_slack = 1.0f / 3600.0f;

// Whether the model time has passed the parent's last record in a way the
// parent cannot serve. A last record at or after the run's end serves the
// whole run: the final step, which may end up to one step past the run's
// end, holds it.
bool passed_the_last_record(float last_hrs) {
  return FLOW_DATA::timehrs > last_hrs + time_slack && last_hrs + time_slack < FLOW_DATA::duration;
}

// The file's format by the first two characters of its extension, as written.
source format_of(const std::string& file, std::string_view adcirc_ext) {
  std::string ext;
  FILE_EXTENSION(file, ext);
  if (ext.substr(0, 2) == "h5") return source::xmdf;
  if (ext.substr(0, 2) == adcirc_ext) return source::adcirc;
  DIAG_ERROR("Format not understood for file: ", file);
}

// The dataset group of a parent solution: opens file and group.
int open_dataset(std::string_view file, std::string_view path, hid_t& fid, hid_t& gid) {
  fid = gid = -1;
  int status = xmdf::open_file(qel::trim_right(file), true, fid);
  if (status >= 0) status = xmdf::open_group(fid, qel::trim_right(path), gid);
  return status;
}

void close_step(hid_t fid, hid_t gid) {
  if (gid >= 0) xmdf::close_group(gid);
  if (fid >= 0) xmdf::close_file(fid);
}

// The dataset group of one step: opens file and group; -999 when the dataset
// has fewer steps.
int open_step(std::string_view file, std::string_view path, int step, hid_t& fid, hid_t& gid, float& time) {
  int status = open_dataset(file, path, fid, gid);
  int count = 0;
  if (status >= 0) status = xmdf::num_timesteps(gid, count);
  if (status >= 0 && step > count) status = -999;
  if (status >= 0) {
    std::vector<double> times(static_cast<size_t>(count));
    status = xmdf::read_times(gid, count, times.data());
    if (const int bad = status >= 0 ? qel::first_time_not_finite(times.data(), count) : 0; bad > 0) {
      close_step(fid, gid);
      qel::report_time_not_finite(file, path, bad, times[static_cast<size_t>(bad - 1)]);
    }
    if (status >= 0) time = static_cast<float>(times[static_cast<size_t>(step - 1)]);
  }
  return status;
}

// Shifts every slot of a window down by one: slot n + 1 is then free.
void shift(qel::Array1<float>& times, qel::Array2<float>& sol, int n) {
  for (int k = 1; k <= n; ++k) {
    times(k) = times(k + 1);
    std::copy(sol.column(k + 1), sol.column(k + 1) + sol.size(1), sol.column(k));
  }
}

// The values of step `step` of an XMDF dataset whose record times are
// already known: status negative when it cannot be read.
int read_values(std::string_view file, std::string_view path, int step, int npts, int ncomp, float* values) {
  hid_t fid, gid;
  int status = open_dataset(file, path, fid, gid);
  if (status >= 0)
    status = ncomp == 1 ? xmdf::read_scalar_timestep(gid, step, npts, values)
                        : xmdf::read_vector_timestep(gid, step, npts, ncomp, values);
  close_step(fid, gid);
  return status;
}

// The time of record `step` from the list of the dataset's record times.
float listed_time(const std::vector<double>& list, int step) {
  return static_cast<float>(list[static_cast<size_t>(step - 1)]);
}

// A record of an ADCIRC file, read in sequence into slot k, must come after
// the record before it, in slot k - 1 (the whole time list of an XMDF file
// is checked when it is read). The times are named as the file holds them.
void check_next_record(const std::string& file, int step, const qel::Array1<float>& times, int k,
                       const parent_sim_rec& p) {
  if (k < 2 || times(k) > times(k - 1)) return;
  const auto stored = [&p](float hrs) { return static_cast<double>((hrs - p.start_hrs) / p.time_scale); };
  PARENT_TIMES_GO_BACK(file, "", step, stored(times(k - 1)), stored(times(k)));
}

// Reads the next level record into slot k of the window.
void next_level(parent_sim_rec& p, source src, int k) {
  ++p.wse_nread;
  float t = 0.0f;
  if (src == source::xmdf) {
    const int status = p.wse_nread <= static_cast<int>(p.wse_time_list.size())
                           ? read_values(p.wse_file, p.wse_path, p.wse_nread, p.npts_parent, 1, p.wse_sol.column(k))
                           : -999;
    if (status < 0) REPORT_MISSING_DATASET(p.wse_file, p.wse_path, "Water Elevation");
    t = listed_time(p.wse_time_list, p.wse_nread);
  } else {
    qel::Array1<float> values(p.npts_parent);
    int status = 0;
    READ_FORT63_RECORD(p.wse_stream, p.npts_parent, t, values, status);
    std::copy(values.data(), values.data() + p.npts_parent, p.wse_sol.column(k));
  }
  p.wse_times(k) = t * p.time_scale + p.start_hrs;
  if (src == source::adcirc) check_next_record(p.wse_file, p.wse_nread, p.wse_times, k, p);
}

void next_velocity(parent_sim_rec& p, source src, int k) {
  ++p.vel_nread;
  float t = 0.0f;
  if (src == source::xmdf) {
    std::vector<float> pairs(2 * static_cast<size_t>(p.npts_parent));
    const int status = p.vel_nread <= static_cast<int>(p.vel_time_list.size())
                           ? read_values(p.vel_file, p.vel_path, p.vel_nread, p.npts_parent, 2, pairs.data())
                           : -999;
    if (status < 0) REPORT_MISSING_DATASET(p.vel_file, p.vel_path, "Current Velocity");
    for (int j = 0; j < p.npts_parent; ++j) {
      p.u_sol.column(k)[j] = pairs[2 * static_cast<size_t>(j)];
      p.v_sol.column(k)[j] = pairs[2 * static_cast<size_t>(j) + 1];
    }
    t = listed_time(p.vel_time_list, p.vel_nread);
  } else {
    qel::Array1<float> u(p.npts_parent), v(p.npts_parent);
    int status = 0;
    READ_FORT64_RECORD(p.vel_stream, p.npts_parent, t, u, v, status);
    std::copy(u.data(), u.data() + p.npts_parent, p.u_sol.column(k));
    std::copy(v.data(), v.data() + p.npts_parent, p.v_sol.column(k));
  }
  p.vel_times(k) = t * p.time_scale + p.start_hrs;
  if (src == source::adcirc) check_next_record(p.vel_file, p.vel_nread, p.vel_times, k, p);
}

// Whether an ADCIRC output file holds a further record: anything but blank
// lines before its end. Blank lines passed over stay read.
bool stream_has_record(qel::text::LineFile& stream) {
  std::string line;
  while (stream.read(line))
    if (!qel::trim_right(line).empty()) {
      stream.backspace();
      return true;
    }
  return false;
}

// Whether the parent has a record after the `nread` read so far.
bool has_next(const std::vector<double>& list, int nread, qel::text::LineFile& stream, source src) {
  return src == source::xmdf ? nread < static_cast<int>(list.size()) : stream_has_record(stream);
}

// An ADCIRC parent, read in sequence, that ends before its first window of
// order n is full.
[[noreturn]] void first_window_short(const std::string& file, int records, int n) {
  DIAG_ERROR("Parent run ends within its first window of records",
             "  Parent solution file: " + std::string(qel::trim_right(file)),
             "  Records found: " + std::to_string(records),
             "  Interpolation order " + std::to_string(n) + " needs " + std::to_string(n + 1) + " records");
}

// An ADCIRC output file opened at its first record (two header lines).
void open_stream(qel::text::LineFile& stream, const std::string& file) {
  if (!stream.open(qel::trim_right(file))) DIAG_ERROR("Could not find parent solution file: ", file);
  std::string header;
  stream.read(header);
  stream.read(header);
}

}  // namespace

void PARENT_TIME_LIST(std::string_view file, std::string_view path, std::vector<double>& times) {
  hid_t fid, gid;
  int status = open_dataset(file, path, fid, gid);
  int count = 0;
  if (status >= 0) status = xmdf::num_timesteps(gid, count);
  if (status >= 0 && count >= 0) {
    times.assign(static_cast<size_t>(count), 0.0);
    if (count > 0) status = xmdf::read_times(gid, count, times.data());
  }
  close_step(fid, gid);
  if (status < 0) {
    times.clear();
    return;
  }
  const int n = static_cast<int>(times.size());
  qel::check_xmdf_times(file, path, times.data(), n);
  if (const int step = qel::first_time_not_increasing(times.data(), n); step > 0)
    PARENT_TIMES_GO_BACK(file, path, step, times[static_cast<size_t>(step - 2)], times[static_cast<size_t>(step - 1)]);
}

void PARENT_TIMES_GO_BACK(std::string_view file, std::string_view path, int step, double before, double time) {
  const std::string path_line = "  Path: " + std::string(qel::trim_right(path));
  DIAG_ERROR("Parent solution times must increase", "  Parent solution file: " + std::string(qel::trim_right(file)),
             qel::trim_right(path).empty() ? OptText() : OptText(path_line),
             "  Step " + std::to_string(step) + " (time " + qel::text::short_real(time) + ") is not later than step " +
                 std::to_string(step - 1) + " (time " + qel::text::short_real(before) + ")");
}

[[noreturn]] void PARENT_RECORDS_END(std::string_view file, std::string_view path, float last_hrs, float end_hrs) {
  const std::string path_line = "  Path: " + std::string(qel::trim_right(path));
  DIAG_ERROR("Parent run ends before this run", "  Parent solution file: " + std::string(qel::trim_right(file)),
             qel::trim_right(path).empty() ? OptText() : OptText(path_line),
             "  Last parent record: " + hours_text(last_hrs) + " hrs after this run's start",
             "  This run ends:      " + hours_text(end_hrs) + " hrs");
}

void PARENT_RECORDS_LATE(std::string_view file, std::string_view path, float first_hrs) {
  int year = 0, month = 0, day = 0, hour = 0, minute = 0, second = 0;
  time_jul2cal(FLOW_DATA::startjdate, year, month, day, hour, minute, second);
  std::string start(21, ' ');
  time_cal2str(start, year, month, day, hour, minute, second);
  const std::string path_line = "  Path: " + std::string(qel::trim_right(path));
  DIAG_WARNING("Parent run starts after this run", "  Parent solution file: " + std::string(qel::trim_right(file)),
               qel::trim_right(path).empty() ? OptText() : OptText(path_line),
               "  First parent record: " + hours_text(first_hrs) + " hrs after this run's start",
               "  This run starts:     " + start.substr(start.find_first_not_of(' ')),
               "  The boundary holds the first parent record until then");
}

void READ_PARENT_WSE(parent_sim_rec& p) {
  const int n = p.wse_interp_order;
  const source src = format_of(p.wse_file, "63");
  if (p.wse_nread == 0) {
    if (src == source::adcirc) open_stream(p.wse_stream, p.wse_file);
    else if (p.wse_time_list.empty()) PARENT_TIME_LIST(p.wse_file, p.wse_path, p.wse_time_list);
    for (int k = 1; k <= n + 1; ++k) {
      if (src == source::adcirc && !stream_has_record(p.wse_stream)) first_window_short(p.wse_file, k - 1, n);
      next_level(p, src, k);
    }
    if (src == source::adcirc && p.wse_times(1) > time_slack) PARENT_RECORDS_LATE(p.wse_file, "", p.wse_times(1));
  }
  const int pivot = std::max(n, 2);
  while (FLOW_DATA::timehrs >= p.wse_times(pivot)) {
    // Without a further record the window stays put up to its last record.
    if (!has_next(p.wse_time_list, p.wse_nread, p.wse_stream, src)) {
      if (passed_the_last_record(p.wse_times(n + 1)))
        PARENT_RECORDS_END(p.wse_file, src == source::xmdf ? p.wse_path : std::string(), p.wse_times(n + 1),
                           FLOW_DATA::duration);
      break;
    }
    shift(p.wse_times, p.wse_sol, n);
    next_level(p, src, n + 1);
  }
}

void READ_PARENT_VEL(parent_sim_rec& p) {
  const int n = p.vel_interp_order;
  const source src = format_of(p.vel_file, "64");
  if (p.vel_nread == 0) {
    if (src == source::adcirc) open_stream(p.vel_stream, p.vel_file);
    else if (p.vel_time_list.empty()) PARENT_TIME_LIST(p.vel_file, p.vel_path, p.vel_time_list);
    for (int k = 1; k <= n + 1; ++k) {
      if (src == source::adcirc && !stream_has_record(p.vel_stream)) first_window_short(p.vel_file, k - 1, n);
      next_velocity(p, src, k);
    }
    if (src == source::adcirc && p.vel_times(1) > time_slack) PARENT_RECORDS_LATE(p.vel_file, "", p.vel_times(1));
  }
  const int pivot = std::max(n, 2);
  while (FLOW_DATA::timehrs >= p.vel_times(pivot)) {
    if (!has_next(p.vel_time_list, p.vel_nread, p.vel_stream, src)) {
      if (passed_the_last_record(p.vel_times(n + 1)))
        PARENT_RECORDS_END(p.vel_file, src == source::xmdf ? p.vel_path : std::string(), p.vel_times(n + 1),
                           FLOW_DATA::duration);
      break;
    }
    for (int k = 1; k <= n; ++k) p.vel_times(k) = p.vel_times(k + 1);
    for (qel::Array2<float>* sol : {&p.u_sol, &p.v_sol})
      for (int k = 1; k <= n; ++k) std::copy(sol->column(k + 1), sol->column(k + 1) + sol->size(1), sol->column(k));
    next_velocity(p, src, n + 1);
  }
}

void READ_PARENT_SCALAR_STEP(std::string_view file, std::string_view path, int npts, int step, float& time,
                             float* values, int& status) {
  hid_t fid, gid;
  status = open_step(file, path, step, fid, gid, time);
  if (status >= 0) status = xmdf::read_scalar_timestep(gid, step, npts, values);
  close_step(fid, gid);
}

void READ_PARENT_VECTOR_STEP(std::string_view file, std::string_view path, int step, int npts, float& time, float* u,
                             float* v, int& status) {
  hid_t fid, gid;
  status = open_step(file, path, step, fid, gid, time);
  if (status >= 0) {
    std::vector<float> pairs(2 * static_cast<size_t>(npts));
    status = xmdf::read_vector_timestep(gid, step, npts, 2, pairs.data());
    for (int k = 0; k < npts && status >= 0; ++k) {
      u[k] = pairs[2 * static_cast<size_t>(k)];
      v[k] = pairs[2 * static_cast<size_t>(k) + 1];
    }
  }
  close_step(fid, gid);
}
