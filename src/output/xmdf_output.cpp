// xmdf_output.cpp - the XMDF solution dataset writers.
//
// One call: map the cell values onto the output points, open the file (or
// create it), open the dataset (or create it with its fixed attributes),
// append one step, close dataset and file. The file is complete on disk
// after every call, so several writers can take turns on one file and a run
// that stops leaves every step written so far readable.
//
// Output points are the cells of the input grid (inactive and land cells
// included) or, on a mesh, its nodes. A cell value reaches a mesh node as the
// weighted mean of the cells around it.
#include "output/xmdf_output.h"

#include <algorithm>
#include <cerrno>
#include <cstring>
#include <filesystem>
#include <limits>
#include <map>
#include <set>
#include <string>
#include <vector>

#include "FLOW_DATA.h"
#include "GRID_DATA.h"
#include "OUTPUT_DATA.h"
#include "base/messages.h"
#include "base/platform.h"
#include "base/text_format.h"
#include "base/time_lib.h"
#include "grid/cell_maps.h"
#include "grid/node_maps.h"
#include "io/xmdf.h"
#include "output/appended_files.h"
#include "io/xmdf_readers.h"

namespace {

// The null value of every output dataset.
constexpr float null_value = -999.0f;
// Data location code of every value: the cell (or node) itself.
constexpr int data_location = 0;

qel::XmdfStepHook& step_hook() {
  static qel::XmdfStepHook hook;
  return hook;
}

// The mapped values of one call, kept between calls so that a pass of the
// output allocates nothing once the first dataset has been written.
qel::Array1<float> full_scalar;
qel::Array2<float> full_vector;

const qel::Array1<float>& mapped_scalar(const qel::Array1<float>& values, int mode) {
  const int n = GRID_DATA::ncellsfull;
  if (!full_scalar.allocated() || full_scalar.size() != n) full_scalar.allocate(n);
  if (GRID_DATA::ncellpoly > 0) {
    CELL2NODE_SCAL(values, full_scalar, mode);
  } else {
    ACT2FULL_SCAL(values, full_scalar, mode);
  }
  return full_scalar;
}

const qel::Array2<float>& mapped_vector(const qel::Array1<float>& x, const qel::Array1<float>& y, int mode) {
  const int n = GRID_DATA::ncellsfull;
  if (!full_vector.allocated() || full_vector.size(2) != n) full_vector.allocate(2, n);
  if (GRID_DATA::ncellpoly > 0) {
    CELL2NODE_VEC(x, y, full_vector, mode);
  } else {
    ACT2FULL_VEC(x, y, full_vector, mode);
  }
  return full_vector;
}

std::string dataset_path(std::string_view group, std::string_view name) {
  return std::string(qel::trim_right(group)) + std::string(qel::trim_right(name));
}

// How far opening or creating a dataset got.
enum class Opened { existing, created, not_created, attributes_failed };

// Opens the dataset at `path` or creates it with the fixed attributes: units,
// time units "Hours", the run's compression, the reference time, the null
// value, local vector axes and the data locations.
Opened open_or_create(hid_t file_id, const std::string& path, int kind, std::string_view units, hid_t& dataset_id,
                      int& status) {
  status = xmdf::open_group(file_id, path, dataset_id);
  if (status >= 0) return Opened::existing;
  const int compression = OUTPUT_DATA::xmdf_compression;
  status = kind == xmdf::SCALAR
               ? xmdf::create_scalar_dataset(file_id, path, units, "Hours", compression, dataset_id)
               : xmdf::create_vector_dataset(file_id, path, units, "Hours", compression, dataset_id);
  if (status <= 0) {
    if (status == 0) status = xmdf::ERR_CREATE_DATASET;
    return Opened::not_created;
  }
  int s = xmdf::write_reftime(dataset_id, FLOW_DATA::reftime);
  if (s >= 0) s = xmdf::write_null_value(dataset_id, null_value);
  if (kind == xmdf::SCALAR) {
    if (s >= 0) s = xmdf::write_scalar_data_location(dataset_id, data_location);
  } else {
    if (s >= 0) s = xmdf::write_vectors_in_local_coords(dataset_id);
    if (s >= 0) s = xmdf::write_vector_data_locations(dataset_id, data_location, data_location);
  }
  if (s < 0) {
    status = s;
    return Opened::attributes_failed;
  }
  return Opened::created;
}

// The datasets of the files this run continues: the last time (h) each held
// when the run found it (key: the file, a line end, the path). A dataset this run has
// written to holds nothing of an earlier run any more.
std::map<std::string, double> held_until;

std::string held_key(std::string_view file, const std::string& path) {
  std::string key(file);
  key += '\n';
  key += path;
  return key;
}

void written_by_this_run(const std::string& file, const std::string& path) {
  qel::note_output_received(file);
  if (!held_until.empty()) held_until.erase(held_key(file, path));
}

// Continued files the earlier run did not close cleanly, read back whole:
// end_read_back_files_after_their_data moves each one's end past all its
// data once the set-up has read back every file (or the first opening for
// writing does, for a file read back later).
std::set<std::string> cut_files;

// Files begun afresh and not yet written, and the file a failure removes.
std::set<std::string> fresh_files;
// Files a pass of writes goes to through a copy (file + ".new"): the copy
// is made at the pass's first step not held already, of a file that exists
// and is not begun afresh; until then the pass is pending.
enum class Copy { pending, made, none };
std::map<std::string, Copy> copied_files;

std::string fresh_name(const std::string& file);

// At a step of the pass that is written: the copy, made once.
bool write_into_copy(const std::string& name) {
  const auto copy = copied_files.find(name);
  if (copy == copied_files.end()) return false;
  if (copy->second == Copy::pending) {
    copy->second = fresh_files.count(name) == 0 && qel::file_exists(name) ? Copy::made : Copy::none;
    if (copy->second == Copy::made) {
      std::error_code ec;
      std::filesystem::copy_file(name, fresh_name(name), std::filesystem::copy_options::overwrite_existing, ec);
      if (ec) {
        std::filesystem::remove(fresh_name(name), ec);
        DIAG_ERROR("Could not write output file: ", name, "  Its copy cannot be made: " + fresh_name(name),
                   "  The earlier file is left as it was");
      }
    }
  }
  return copy->second == Copy::made;
}
std::string failure_removes;

std::string fresh_name(const std::string& file) { return file + ".new"; }

[[noreturn]] void write_failed(std::string_view file, const std::string& path) {
  const std::string name(qel::trim_right(file));
  std::string removed;
  const auto copy = copied_files.find(name);
  if (copy != copied_files.end() && copy->second == Copy::made) {
    // The pass went to a copy: the earlier file stays as it was.
    std::error_code ec;
    std::filesystem::remove(fresh_name(name), ec);
    removed = "  The unfinished file was removed; the earlier file is left as it was";
  } else if (fresh_files.count(name) > 0) {
    // The first step did not complete: no unfinished file stays behind.
    std::error_code ec;
    std::filesystem::remove(fresh_name(name), ec);
    removed = qel::file_exists(name) ? "  The unfinished file was removed; the earlier file is left as it was"
                                     : "  The unfinished file was removed";
  } else if (!failure_removes.empty()) {
    std::error_code ec;
    std::filesystem::remove(failure_removes, ec);
    removed = qel::file_exists(failure_removes) ? "  The unfinished file could not be removed: " + failure_removes
                                                : "  The unfinished file was removed: " + failure_removes;
  }
  if (!removed.empty()) REPORT_WRITE_FAILED(name, path, removed);
  REPORT_WRITE_FAILED(name, path);
}

// Steps 3 to 6 of both writers: the file, the dataset, one step, the closes.
void append_step(std::string_view file, const std::string& path, int kind, std::string_view units, float time,
                 int mode, const float* values) {
  const std::string name(qel::trim_right(file));
  if (qel::xmdf_step_held(name, path, time)) return;
  const bool fresh = fresh_files.count(name) > 0;
  const bool into_copy = write_into_copy(name);
  const std::string target = fresh || into_copy ? fresh_name(name) : name;
  hid_t raw_file = H5I_INVALID_HID;
  // The system's reason when the file could not be opened or made: an
  // earlier file that cannot be opened for writing gives the open's.
  std::string reason;
  bool opened_existing = false, open_refused = false;
  if (!fresh) {
    errno = 0;
    const int status = xmdf::open_file(target, false, raw_file);
    opened_existing = status >= 0;
    if (opened_existing && cut_files.count(name) > 0 && xmdf::end_after_all_data(raw_file) < 0) {
      xmdf::close_file(raw_file);
      write_failed(file, path);
    }
    if (!opened_existing && qel::file_exists(target)) {
      raw_file = H5I_INVALID_HID;
      open_refused = !(status == xmdf::ERR_NOT_HDF5 || status == xmdf::ERR_NOT_XMDF || errno == 0);
      reason = open_refused ? std::string(std::strerror(errno))
                            : "The file exists and is no XMDF file this run can write";
    }
  }
  if (!opened_existing && reason.empty()) {
    errno = 0;
    if (xmdf::create_file(target, fresh, raw_file) < 0) {
      raw_file = H5I_INVALID_HID;
      reason = errno != 0 ? std::string(std::strerror(errno))
                          : std::string("The file exists and is no XMDF file this run can write");
    }
  }
  xmdf::Id file_guard(raw_file);

  const char* create_message =
      kind == xmdf::SCALAR ? "Could not create scalar dataset: " : "Could not create vector dataset: ";
  if (!file_guard.valid()) {
    const std::string why = "  " + reason;
    if (open_refused) DIAG_ERROR("Could not open output file: ", name, "  Dataset: " + path, why);
    if (fresh) {
      std::error_code ec;
      if (std::filesystem::remove(target, ec))  // begun and not finished
        DIAG_ERROR(create_message, path, "  File: " + name, why, "  The unfinished file was removed");
    }
    DIAG_ERROR(create_message, path, "  File: " + name, why);
  }
  hid_t raw_dataset = H5I_INVALID_HID;
  int status = 0;
  const Opened opened = open_or_create(raw_file, path, kind, units, raw_dataset, status);
  xmdf::Id dataset_guard(raw_dataset);
  if (opened == Opened::not_created) DIAG_ERROR(create_message, path, "  File: " + name);
  if (opened == Opened::attributes_failed) write_failed(file, path);

  const int n = GRID_DATA::ncellsfull;
  status = kind == xmdf::SCALAR
               ? xmdf::write_scalar_timestep(raw_dataset, static_cast<double>(time), n, values)
               : xmdf::write_vector_timestep(raw_dataset, static_cast<double>(time), n, 2, values);
  if (status < 0) write_failed(file, path);
  if (xmdf::close_group(dataset_guard.release()) < 0) write_failed(file, path);
  if (xmdf::close_file(file_guard.release()) < 0) write_failed(file, path);
  if (fresh) {
    if (!qel::rename_file(target, name)) write_failed(file, path);
    fresh_files.erase(name);
  }
  cut_files.erase(name);
  written_by_this_run(name, path);
  if (step_hook()) step_hook()(name, path, units, kind, mode);
}

}  // namespace

void WRITE_XMDF_SCALAR(std::string_view file, std::string_view group, std::string_view name,
                       const qel::Array1<float>& values, std::string_view units, float time, int mode) {
  const qel::Array1<float>& mapped = mapped_scalar(values, mode);
  append_step(file, dataset_path(group, name), xmdf::SCALAR, units, time, mode, mapped.data());
}

void WRITE_XMDF_VECTOR(std::string_view file, std::string_view group, std::string_view name,
                       const qel::Array1<float>& values_x, const qel::Array1<float>& values_y,
                       std::string_view units, float time, int mode) {
  const qel::Array2<float>& mapped = mapped_vector(values_x, values_y, mode);
  append_step(file, dataset_path(group, name), xmdf::VECTOR, units, time, mode, mapped.data());
}

void WRITE_XMDF_DATASET(hid_t file_id, std::string_view path, hid_t& dataset_id, int kind, std::string_view units,
                        int& status) {
  if (kind != xmdf::SCALAR && kind != xmdf::VECTOR) return;
  open_or_create(file_id, std::string(path), kind, units, dataset_id, status);
}

void qel::set_xmdf_step_hook(XmdfStepHook hook) { step_hook() = std::move(hook); }

void qel::begin_xmdf_file_afresh(const std::string& file) {
  const std::string name(qel::trim_right(file));
  std::error_code ec;
  std::filesystem::remove(fresh_name(name), ec);  // left by a run that failed
  fresh_files.insert(name);
}

void qel::write_xmdf_file_into_copy(const std::string& file) {
  const std::string name(qel::trim_right(file));
  // A file begun afresh in this run's pass is written under its temporary
  // name already; a missing file is begun as a new one (write_into_copy).
  copied_files.emplace(name, Copy::pending);
}

void qel::replace_xmdf_file_by_copy(const std::string& file) {
  const std::string name(qel::trim_right(file));
  const auto copy = copied_files.find(name);
  if (copy == copied_files.end()) return;
  const bool made = copy->second == Copy::made;
  copied_files.erase(copy);
  if (made && !qel::rename_file(fresh_name(name), name)) write_failed(name, "/");
}

void qel::remove_stale_xmdf_copy(const std::string& file) {
  const std::string name(qel::trim_right(file));
  std::error_code ec;
  if (qel::file_exists(fresh_name(name))) std::filesystem::remove(fresh_name(name), ec);
}

void qel::finish_fresh_xmdf_files() {
  for (const std::string& name : fresh_files) {
    if (!qel::file_exists(name)) continue;
    if (!qel::delete_file(name)) DIAG_ERROR("Could not access output file ", name);
    DIAG_WARNING("Output file of an earlier run removed; this run wrote nothing there: ", name);
  }
  fresh_files.clear();
}

void qel::forget_fresh_xmdf_files() {
  fresh_files.clear();
  copied_files.clear();
  held_until.clear();
  cut_files.clear();
}

namespace {

// A file the earlier run did not close cleanly (killed while it wrote):
// data and steps may lie past the end its superblock records, where new
// data would be laid over them. Every dataset it lists is opened and every
// step read back, past that end; the file is then continued after all its
// data. A dataset that cannot be opened, or a step that cannot be read, ends
// the run before anything is written, naming the file and the dataset, or,
// where the caller allows, has the file begun afresh (every dataset it holds
// is written again by this run) with a warning naming it.
void read_back_cut_file(hid_t file_id, const std::string& file, const std::string& group, bool may_begin_afresh) {
  bool cut = false;
  if (xmdf::end_short_of_data(file_id, cut) < 0 || !cut) return;
  // The first dataset that cannot be read back, and why.
  std::string unreadable, why;
  if (xmdf::end_after_all_data(file_id) < 0) {
    why = "  Its end cannot be found";
  } else if (cut_files.count(file) > 0) {
    return;  // read back already
  }
  hid_t g = H5I_INVALID_HID;
  std::vector<std::string> names;
  if (why.empty() && xmdf::open_group(file_id, group, g) >= 0) {
    xmdf::Id group_id(g);
    if (xmdf::child_names(g, names) < 0) {
      unreadable = group;
      why = "  Its datasets cannot be listed";
    }
    for (const std::string& name : names) {
      if (!why.empty()) break;
      hid_t d = H5I_INVALID_HID;
      if (xmdf::open_group(g, name, d) < 0) {
        why = "  It cannot be opened";
      } else {
        xmdf::Id dataset(d);
        int kind = 0, step = 0;
        double time = 0.0;
        if (xmdf::dataset_kind(d, kind) < 0) {
          why = "  Its kind cannot be read";
        } else if (xmdf::read_back_steps(d, step, time) < 0) {
          why = step > 0 ? "  Time: " + qel::text::wide::fmt_f(time, 10, 4) + " hrs"
                         : std::string("  Its times cannot be read");
        }
      }
      if (!why.empty()) unreadable = dataset_path(group, name);
    }
  }
  if (!why.empty()) {
    if (may_begin_afresh) {
      DIAG_WARNING("Output file was not closed cleanly by the earlier run and cannot be read back: " + file,
                   unreadable.empty() ? why : "  Dataset: " + unreadable,
                   "  This run writes every dataset it held again: the file is begun afresh");
      qel::begin_xmdf_file_afresh(file);
      return;
    }
    const bool step = why.rfind("  Time", 0) == 0 || why == "  Its times cannot be read";
    const std::string what = std::string("Output file was not closed cleanly by the earlier run and ") +
                             (unreadable.empty() ? "cannot be read: "
                              : step             ? "a step cannot be read: "
                                                 : "a dataset cannot be read: ");
    const std::string advice =
        "  No file was changed; continue from a hot start whose files are whole, or start afresh";
    if (unreadable.empty()) DIAG_ERROR(what, file, why, advice);
    DIAG_ERROR(what, file, "  Dataset: " + unreadable, why, advice);
  }
  DIAG_WARNING("Output file was not closed cleanly by the earlier run: " + file,
               "  Every step it lists was read back; this run writes its new steps after its data");
  cut_files.insert(file);
}

}  // namespace

void qel::read_back_if_cut(const std::string& file, const std::string& group, bool may_begin_afresh) {
  hid_t id = H5I_INVALID_HID;
  if (xmdf::open_file(file, true, id) < 0) {
    // Killed as it was made: not even its superblock is whole.
    if (!qel::file_exists(file)) return;
    if (may_begin_afresh) {
      DIAG_WARNING("Output file cannot be opened: " + file,
                   "  This run writes every dataset it held again: the file is begun afresh");
      qel::begin_xmdf_file_afresh(file);
      return;
    }
    DIAG_ERROR("Could not open output file: ", file, "  The file exists and is no XMDF file this run can write",
               "  No file was changed; continue from a hot start whose files are whole, or start afresh");
  }
  xmdf::Id file_id(id);
  read_back_cut_file(id, file, group, may_begin_afresh);
}

void qel::end_read_back_files_after_their_data() {
  // A file read back whole is written past its recorded end by the step the
  // kill cut short; until its end is moved after that data, no reader can
  // reach it. This run may write nothing more there (a window that ended
  // before the kill), so every such file has its end set now, at once,
  // once every file of the set-up has been read back and no stop of the
  // set-up can leave one changed.
  for (const std::string& name : cut_files) {
    hid_t id = H5I_INVALID_HID;
    if (xmdf::open_file(name, false, id) < 0) write_failed(name, "/");
    if (xmdf::end_after_all_data(id) < 0) {
      xmdf::close_file(id);
      write_failed(name, "/");
    }
    if (xmdf::close_file(id) < 0) write_failed(name, "/");
  }
  cut_files.clear();
}

bool qel::xmdf_file_begun_afresh(const std::string& file) { return fresh_files.count(file) > 0; }

double qel::continue_xmdf_file(const std::string& file, const std::string& group) {
  double latest = -std::numeric_limits<double>::infinity();
  hid_t id = H5I_INVALID_HID;
  if (xmdf::open_file(file, true, id) < 0) return latest;
  xmdf::Id file_id(id);
  read_back_cut_file(id, file, group, false);
  hid_t g = H5I_INVALID_HID;
  if (xmdf::open_group(id, group, g) < 0) return latest;
  xmdf::Id group_id(g);
  std::vector<std::string> names;
  if (xmdf::child_names(g, names) < 0) return latest;
  for (const std::string& name : names) {
    hid_t d = H5I_INVALID_HID;
    if (xmdf::open_group(g, name, d) < 0) continue;
    xmdf::Id dataset(d);
    int n = 0;
    if (xmdf::num_timesteps(d, n) < 0 || n < 1) continue;
    std::vector<double> times(static_cast<size_t>(n));
    if (xmdf::read_times(d, n, times.data()) < 0) continue;
    qel::check_xmdf_times(file, dataset_path(group, name), times.data(), n);
    const double last = *std::max_element(times.begin(), times.end());
    held_until[held_key(file, dataset_path(group, name))] = last;
    latest = std::max(latest, last);
  }
  return latest;
}

bool qel::xmdf_step_held(std::string_view file, const std::string& path, float time) {
  if (held_until.empty()) return false;
  const auto found = held_until.find(held_key(file, path));
  if (found == held_until.end()) return false;
  const double allowance = time_clock_allowance(FLOW_DATA::timesec, FLOW_DATA::dt) / 3600.0;
  return static_cast<double>(time) <= found->second + allowance;
}

void qel::remove_on_write_failure(const std::string& file) { failure_removes = file; }
