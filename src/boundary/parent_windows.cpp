// parent_windows.cpp - the sliding windows of parent solution records. Each
// parent keeps n + 1 consecutive records of its water level (n its
// interpolation order) and, when a nested boundary takes its currents, a
// window of velocity records of its own order. The first call fills a window;
// every call then moves it forward one record at a time while the model time
// has reached its slot max(n, 2), so that the time lies inside the window.
//
// Records come from an XMDF solution file (".h5": a scalar or vector
// dataset, opened for each record) or from ADCIRC text output (".63" levels,
// ".64" velocities, read in sequence from a file kept open for the run).
// Record times become hours after this run's start: t time_scale + start_hrs.
#include <algorithm>
#include <string>
#include <vector>

#include "BND_DATA.h"
#include "FLOW_DATA.h"
#include "base/messages.h"
#include "base/strings.h"
#include "boundary/parent_runs.h"
#include "io/adcirc_files.h"
#include "io/xmdf.h"

namespace {

enum class source { xmdf, adcirc };

// The file's format by the first two characters of its extension, as written.
source format_of(const std::string& file, std::string_view adcirc_ext) {
  std::string ext;
  FILE_EXTENSION(file, ext);
  if (ext.substr(0, 2) == "h5") return source::xmdf;
  if (ext.substr(0, 2) == adcirc_ext) return source::adcirc;
  DIAG_ERROR("Format not understood for file: ", file);
}

// The dataset group of one step: opens file and group; -999 when the dataset
// has fewer steps.
int open_step(std::string_view file, std::string_view path, int step, hid_t& fid, hid_t& gid, float& time) {
  fid = gid = -1;
  int status = xmdf::open_file(qel::trim_right(file), true, fid);
  if (status >= 0) status = xmdf::open_group(fid, qel::trim_right(path), gid);
  int count = 0;
  if (status >= 0) status = xmdf::num_timesteps(gid, count);
  if (status >= 0 && step > count) status = -999;
  if (status >= 0) {
    std::vector<double> times(static_cast<size_t>(count));
    status = xmdf::read_times(gid, count, times.data());
    if (status >= 0) time = static_cast<float>(times[static_cast<size_t>(step - 1)]);
  }
  return status;
}

void close_step(hid_t fid, hid_t gid) {
  if (gid >= 0) xmdf::close_group(gid);
  if (fid >= 0) xmdf::close_file(fid);
}

// Shifts every slot of a window down by one: slot n + 1 is then free.
void shift(qel::Array1<float>& times, qel::Array2<float>& sol, int n) {
  for (int k = 1; k <= n; ++k) {
    times(k) = times(k + 1);
    std::copy(sol.column(k + 1), sol.column(k + 1) + sol.size(1), sol.column(k));
  }
}

// Reads the next level record into slot k of the window.
void next_level(parent_sim_rec& p, source src, int k) {
  ++p.wse_nread;
  float t = 0.0f;
  if (src == source::xmdf) {
    int status = 0;
    READ_PARENT_SCALAR_STEP(p.wse_file, p.wse_path, p.npts_parent, p.wse_nread, t, p.wse_sol.column(k), status);
    if (status < 0) REPORT_MISSING_DATASET(p.wse_file, p.wse_path, "Water Elevation");
  } else {
    qel::Array1<float> values(p.npts_parent);
    int status = 0;
    READ_FORT63_RECORD(p.wse_stream, p.npts_parent, t, values, status);
    std::copy(values.data(), values.data() + p.npts_parent, p.wse_sol.column(k));
  }
  p.wse_times(k) = t * p.time_scale + p.start_hrs;
}

void next_velocity(parent_sim_rec& p, source src, int k) {
  ++p.vel_nread;
  float t = 0.0f;
  if (src == source::xmdf) {
    int status = 0;
    READ_PARENT_VECTOR_STEP(p.vel_file, p.vel_path, p.vel_nread, p.npts_parent, t, p.u_sol.column(k),
                            p.v_sol.column(k), status);
    if (status < 0) REPORT_MISSING_DATASET(p.vel_file, p.vel_path, "Current Velocity");
  } else {
    qel::Array1<float> u(p.npts_parent), v(p.npts_parent);
    int status = 0;
    READ_FORT64_RECORD(p.vel_stream, p.npts_parent, t, u, v, status);
    std::copy(u.data(), u.data() + p.npts_parent, p.u_sol.column(k));
    std::copy(v.data(), v.data() + p.npts_parent, p.v_sol.column(k));
  }
  p.vel_times(k) = t * p.time_scale + p.start_hrs;
}

// An ADCIRC output file opened at its first record (two header lines).
void open_stream(qel::text::LineFile& stream, const std::string& file) {
  if (!stream.open(qel::trim_right(file))) DIAG_ERROR("Could not find parent solution file: ", file);
  std::string header;
  stream.read(header);
  stream.read(header);
}

}  // namespace

void READ_PARENT_WSE(parent_sim_rec& p) {
  const int n = p.wse_interp_order;
  const source src = format_of(p.wse_file, "63");
  if (p.wse_nread == 0) {
    if (src == source::adcirc) open_stream(p.wse_stream, p.wse_file);
    for (int k = 1; k <= n + 1; ++k) next_level(p, src, k);
  }
  const int pivot = std::max(n, 2);
  while (FLOW_DATA::timehrs >= p.wse_times(pivot)) {
    shift(p.wse_times, p.wse_sol, n);
    next_level(p, src, n + 1);
  }
}

void READ_PARENT_VEL(parent_sim_rec& p) {
  const int n = p.vel_interp_order;
  const source src = format_of(p.vel_file, "64");
  if (p.vel_nread == 0) {
    if (src == source::adcirc) open_stream(p.vel_stream, p.vel_file);
    for (int k = 1; k <= n + 1; ++k) next_velocity(p, src, k);
  }
  const int pivot = std::max(n, 2);
  while (FLOW_DATA::timehrs >= p.vel_times(pivot)) {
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
