// xmdf_readers.cpp - the XMDF dataset readers and the time-series reader.
//
// The six dataset readers share one sequence (open file, open dataset group,
// [number of steps], values of one step, [time], [reference time], close,
// map onto the active cells); read_dataset() below runs it, and a small table
// of texts and rules per member gives each its own failure behaviour.
#include "io/xmdf_readers.h"

#include <cmath>
#include <string>
#include <vector>

#include "GRID_DATA.h"
#include "grid/cell_maps.h"
#include "grid/node_maps.h"
#include "io/xmdf.h"
#include "base/messages.h"
#include "base/text_format.h"

namespace {

// Time or reference time that could not be read.
constexpr float kNoTime = -999.0f;
constexpr double kNoReftime = -999.0;

// Status of a last-step reader that finds no dataset at the path.
constexpr int kNoDataset = -2;

std::string file_line(std::string_view file) { return qel::text::free_line({"  File: ", file}); }
std::string path_line(std::string_view path) { return qel::text::free_line({"  Path: ", path}); }
std::string step_line(std::string_view label, int k) { return qel::text::free_line({label, k}); }

enum class Member { First, Step, Last };

// What differs between the members of the family.
struct Rules {
  Member member;
  bool vector;
  const char* values_error;     // first line of the fatal message for unreadable values
  const char* step_label;       // label of the step line of that message, or null for none
  bool time_warning_step_line;  // the time-stamp warning carries the step line
};

// Everything a reader hands back; the caller copies what its member returns.
struct Result {
  int status = 0;
  int nsteps = 0;
  float time = kNoTime;
  double reftime = kNoReftime;
  bool missing = false;  // last-step reader: no dataset at the path
};

// Closes the group, then the file, on every path out of a reader.
class OpenDataset {
 public:
  ~OpenDataset() { close(); }
  int close() {
    int status = 0;
    if (group >= 0) xmdf::close_group(group);
    if (file >= 0) status = xmdf::close_file(file);
    group = file = H5I_INVALID_HID;
    return status;
  }
  hid_t file = H5I_INVALID_HID;
  hid_t group = H5I_INVALID_HID;
};

// Reads step k (the last step for the last-step readers) of the dataset at
// `path` into `scratch`: ncellsfull values, or ncellsfull pairs for a vector.
Result read_dataset(const Rules& rules, std::string_view file_in, std::string_view path_in, int k,
                    std::vector<float>& scratch) {
  const std::string_view file = qel::trim_right(file_in);
  const std::string_view path = qel::trim_right(path_in);
  const int nfull = std::max(0, GRID_DATA::ncellsfull);
  const int ncomp = rules.vector ? 2 : 1;
  scratch.assign(static_cast<size_t>(nfull) * ncomp, 0.0f);
  Result result;

  OpenDataset ds;
  if (xmdf::open_file(file, true, ds.file) < 0) DIAG_ERROR("Could not open file: ", file);
  if (xmdf::open_group(ds.file, path, ds.group) < 0) {
    ds.close();
    if (rules.member == Member::Last) {
      qel::warn_xmdf_dataset_missing(file, path);
      result.status = kNoDataset;
      result.missing = true;
      return result;
    }
    DIAG_ERROR("Could not open dataset from", file_line(file), path_line(path));
  }
  // A damaged extent or type size would have the steps' times (or values)
  // allocated at a size no file of this length holds.
  if (const std::string line = qel::series_size_line(ds.group); !line.empty()) {
    ds.close();
    DIAG_ERROR(rules.values_error, file_line(file), path_line(path), line);
  }

  if (rules.member == Member::Last) {
    if (xmdf::num_timesteps(ds.group, result.nsteps) < 0) {
      ds.close();
      DIAG_ERROR(rules.vector ? "Could not read vector number of times from"
                              : "Could not read scalar number of times from",
                 file_line(file), path_line(path));
    }
    k = result.nsteps;
  }

  const int read_status = rules.vector ? xmdf::read_vector_timestep(ds.group, k, nfull, 2, scratch.data())
                                       : xmdf::read_scalar_timestep(ds.group, k, nfull, scratch.data());
  if (read_status < 0) {
    // A dataset written for another grid: name both counts (on a mesh the
    // datasets hold node values).
    int count = 0;
    if (xmdf::num_values(ds.group, count) >= 0 && count != nfull) {
      const std::string counts =
          qel::text::free_line({"  Values in the dataset:", count,
                                GRID_DATA::ncellpoly > 0 ? "  Nodes of the mesh:" : "  Cells of the grid:", nfull});
      ds.close();
      if (rules.step_label)
        DIAG_ERROR(rules.values_error, file_line(file), path_line(path), step_line(rules.step_label, k), counts);
      DIAG_ERROR(rules.values_error, file_line(file), path_line(path), counts);
    }
    ds.close();
    if (rules.step_label)
      DIAG_ERROR(rules.values_error, file_line(file), path_line(path), step_line(rules.step_label, k));
    DIAG_ERROR(rules.values_error, file_line(file), path_line(path));
  }

  if (rules.member != Member::First) {
    // The time of step k is entry k of the dataset's list of times.
    int nt = result.nsteps;
    std::vector<double> times;
    bool ok = rules.member == Member::Last || xmdf::num_timesteps(ds.group, nt) >= 0;
    if (ok && nt >= k && k >= 1) {
      times.resize(static_cast<size_t>(nt));
      ok = xmdf::read_times(ds.group, nt, times.data()) >= 0;
      if (const int bad = ok ? qel::first_time_not_finite(times.data(), nt) : 0; bad > 0) {
        ds.close();
        qel::report_time_not_finite(file, path, bad, times[static_cast<size_t>(bad - 1)]);
      }
    } else {
      ok = false;
    }
    if (ok) {
      result.time = static_cast<float>(times[static_cast<size_t>(k - 1)]);
    } else {
      result.time = kNoTime;
      if (rules.time_warning_step_line)
        DIAG_WARNING("Could not read time stamp from", file_line(file), path_line(path),
                     step_line("  Time step: ", k));
      else
        DIAG_WARNING("Could not read time stamp from", file_line(file), path_line(path));
    }
  }

  if (rules.member == Member::Last && xmdf::read_reftime(ds.group, result.reftime) < 0) {
    result.reftime = kNoReftime;
    DIAG_WARNING("Could not read reference time from", file_line(file), path_line(path));
  }

  result.status = ds.close();
  return result;
}

// Full-grid (or node) values onto the active cells; nodes that hold *none
// give no value to their elements when `none` is given.
void map_scalar(const std::vector<float>& scratch, qel::Array1<float>& values, const float* none = nullptr) {
  qel::Array1<float> full(static_cast<int>(scratch.size()));
  std::copy(scratch.begin(), scratch.end(), full.data());
  if (GRID_DATA::ncellpoly <= 0) {
    FULL2ACT_SCAL(full, values);
  } else if (none != nullptr) {
    NODE2CELL_SCAL(full, values, *none);
  } else {
    NODE2CELL_SCAL(full, values);
  }
}

void map_vector(const std::vector<float>& scratch, qel::Array1<float>& u, qel::Array1<float>& v) {
  qel::Array2<float> full(2, static_cast<int>(scratch.size() / 2));
  std::copy(scratch.begin(), scratch.end(), full.data());  // pairs: component index fastest
  if (GRID_DATA::ncellpoly <= 0) {
    FULL2ACT_VEC(full, u, v);
  } else {
    NODE2CELL_VEC(full, u, v);
  }
}

const Rules kScalarFirst{Member::First, false, "Could not read scalar dataset from", nullptr, false};
const Rules kScalarStep{Member::Step, false, "Could not read scalar time step", "  Time Step: ", false};
const Rules kScalarLast{Member::Last, false, "Could not read last time step scalar values from", "  Time step: ",
                        true};
const Rules kVectorFirst{Member::First, true, "Could not read vector dataset from", nullptr, false};
const Rules kVectorStep{Member::Step, true, "Could not vector time step values", "  Time step: ", true};
const Rules kVectorLast{Member::Last, true, "Could not read last time step vector values from", "  Time step: ",
                        true};

}  // namespace

void READ_XMDF_SCALAR(std::string_view file, std::string_view path, qel::Array1<float>& values, int& status) {
  std::vector<float> scratch;
  const Result r = read_dataset(kScalarFirst, file, path, 1, scratch);
  status = r.status;
  map_scalar(scratch, values);
}

void READ_XMDF_SCALAR(std::string_view file, std::string_view path, qel::Array1<float>& values, int& status,
                      float none) {
  std::vector<float> scratch;
  const Result r = read_dataset(kScalarFirst, file, path, 1, scratch);
  status = r.status;
  map_scalar(scratch, values, &none);
}

void READ_XMDF_SCALAR_STEP(std::string_view file, std::string_view path, int k, float& time,
                           qel::Array1<float>& values, int& status) {
  std::vector<float> scratch;
  const Result r = read_dataset(kScalarStep, file, path, k, scratch);
  status = r.status;
  time = r.time;
  map_scalar(scratch, values);
}

void READ_XMDF_SCALAR_LAST(std::string_view file, std::string_view path, int& nsteps, qel::Array1<float>& values,
                           double& reftime, float& time, int& status) {
  std::vector<float> scratch;
  const Result r = read_dataset(kScalarLast, file, path, 0, scratch);
  status = r.status;
  if (r.missing) return;
  nsteps = r.nsteps;
  time = r.time;
  reftime = r.reftime;
  map_scalar(scratch, values);
}

void READ_XMDF_VECTOR(std::string_view file, std::string_view path, qel::Array1<float>& u, qel::Array1<float>& v,
                      int& status) {
  std::vector<float> scratch;
  const Result r = read_dataset(kVectorFirst, file, path, 1, scratch);
  status = r.status;
  map_vector(scratch, u, v);
}

void READ_XMDF_VECTOR_STEP(std::string_view file, std::string_view path, int k, float& time, qel::Array1<float>& u,
                           qel::Array1<float>& v, int& status) {
  std::vector<float> scratch;
  const Result r = read_dataset(kVectorStep, file, path, k, scratch);
  status = r.status;
  time = r.time;
  map_vector(scratch, u, v);
}

void READ_XMDF_VECTOR_LAST(std::string_view file, std::string_view path, int& nsteps, qel::Array1<float>& u,
                           qel::Array1<float>& v, double& reftime, float& time, int& status) {
  std::vector<float> scratch;
  const Result r = read_dataset(kVectorLast, file, path, 0, scratch);
  status = r.status;
  if (r.missing) return;
  nsteps = r.nsteps;
  time = r.time;
  reftime = r.reftime;
  map_vector(scratch, u, v);
}

void READ_XMDF_TIME_SERIES(std::string_view file_in, std::string_view group_in, std::string_view name_in, int& count,
                           qel::Array1<float>& values) {
  const std::string_view file = qel::trim_right(file_in);
  const std::string_view group = qel::trim_right(group_in);
  const std::string_view name = qel::trim_right(name_in);
  OpenDataset ds;
  int n = 0;
  std::vector<float> temp;
  bool ok = xmdf::open_file(file, true, ds.file) >= 0 && xmdf::open_group(ds.file, group, ds.group) >= 0;
  if (xmdf::StoredShape shape; ok && xmdf::stored_shape(ds.group, name, shape) == xmdf::OK &&
                                 !qel::size_line(shape).empty()) {
    ds.close();
    DIAG_ERROR("Could not read time series from", file_line(file), qel::text::free_line({"  Group: ", group}),
               qel::text::free_line({"  Property: ", name}), qel::size_line(shape));
  }
  ok = ok && xmdf::property_length(ds.group, name, n) >= 0;
  if (ok) {
    temp.resize(static_cast<size_t>(std::max(n, 0)));
    ok = xmdf::read_property_float(ds.group, name, n, temp.data()) >= 0;
  }
  ds.close();
  if (!ok)
    DIAG_ERROR("Could not read time series from", file_line(file), qel::text::free_line({"  Group: ", group}),
               qel::text::free_line({"  Property: ", name}));
  count = n;
  values.allocate(std::max(n, 0));
  std::copy(temp.begin(), temp.end(), values.data());
}

bool qel::xmdf_dataset_present(std::string_view file_in, std::string_view path_in) {
  const std::string_view file = qel::trim_right(file_in);
  OpenDataset ds;
  if (xmdf::open_file(file, true, ds.file) < 0) DIAG_ERROR("Could not open file: ", file);
  return xmdf::open_group(ds.file, qel::trim_right(path_in), ds.group) >= 0;
}

void qel::warn_xmdf_dataset_missing(std::string_view file, std::string_view path) {
  DIAG_WARNING("Could not open dataset from", file_line(qel::trim_right(file)), path_line(qel::trim_right(path)));
}

namespace {

template <class T>
int first_not_finite(const T* times, int count) {
  for (int k = 1; k <= count; ++k)
    if (!std::isfinite(times[k - 1])) return k;
  return 0;
}

}  // namespace

int qel::first_time_not_finite(const double* times, int count) { return first_not_finite(times, count); }
int qel::first_time_not_finite(const float* times, int count) { return first_not_finite(times, count); }

void qel::report_time_not_finite(std::string_view file, std::string_view dataset, int step, double time,
                                 std::string_view times_name) {
  const char* value = std::isnan(time) ? "nan" : time > 0.0 ? "inf" : "-inf";
  DIAG_ERROR("Time of an XMDF dataset is not a finite number", "  File: " + std::string(qel::trim_right(file)),
             "  Dataset: " + std::string(qel::trim_right(dataset)),
             "  " + std::string(times_name) + ": " + std::string(value) + " at step " + std::to_string(step));
}

std::string qel::size_line(const xmdf::StoredShape& shape) {
  if (!shape.fits)
    return "  Size claimed: " + std::to_string(shape.claimed) + " bytes, more than the file can hold";
  if (!shape.chunks_fit) return "  Chunks: " + std::to_string(shape.chunks) + ", more than the file can hold";
  return {};
}

std::string qel::series_size_line(hid_t group) {
  for (const char* name : {"Times", "Values"}) {
    xmdf::StoredShape shape;
    if (xmdf::stored_shape(group, name, shape) != xmdf::OK) continue;
    if (std::string line = size_line(shape); !line.empty()) return line;
  }
  return {};
}
