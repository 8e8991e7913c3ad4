// hotstart_read.cpp - reading the initial-condition file: the water level,
// the currents and the salinity of an XMDF file (such as a hot-start file of
// an earlier run) or of an ASCII dataset file.
//
// The file is read in place, read-only, through the dataset readers; nothing
// is copied and no other file is touched. It is checked as soon as the grid
// is known (HOT_CHECK_FILE), before any output file of the run is opened, so
// a file that cannot serve ends the run with its name and leaves the
// directory as it was. The reading itself follows the module set-ups.
//
// The time stored with the state taken (the level's, else the current's) is
// kept: without a time card the run starts there (see HOT_INIT).
#include <algorithm>
#include <cmath>
#include <string>
#include <vector>

#include "FLOW_DATA.h"
#include "GRID_DATA.h"
#include "HOTSTART_DATA.h"
#include "OUTPUT_DATA.h"
#include "SAL_DATA.h"
#include "SED_DATA.h"
#include "base/input_bounds.h"
#include "base/messages.h"
#include "base/platform.h"
#include "base/strings.h"
#include "base/text_format.h"
#include "base/time_lib.h"
#include "grid/cell_maps.h"
#include "grid/node_maps.h"
#include "io/ascii_datasets.h"
#include "io/xmdf.h"
#include "io/xmdf_readers.h"
#include "output/hotstart.h"
#include "output/restart.h"

namespace {

using namespace HOTSTART_DATA;

// Names of the level and velocity datasets, in the order tried.
constexpr const char* h5_level_names[] = {"Water_Elevation", "Water_Surface_Elevation", "Water_Level", "eta", "wse"};
constexpr const char* ascii_level_names[] = {"Water_Elevation", "Water_Surface_Elevation", "Water_Level", "wse",
                                             "WSE"};
constexpr const char* ascii_velocity_names[] = {"Current_Velocity", "Water_Velocity",
                                                "Depth-Averaged_Current_Velocity", "Depth-Averaged_Velocity"};

std::string file_name() { return std::string(qel::trim_right(ic_file)); }
std::string dataset_path(std::string_view name) { return std::string(qel::trim_right(ic_path)) + std::string(name); }

// An XMDF file by the extension rule: "h5" in lower case (an upper-case
// "H5" goes to the ASCII reader).
bool xmdf_file() { return FILE_EXTENSION(file_name()).substr(0, 2) == "h5"; }

[[noreturn]] void size_error(bool full_stop, std::string_view dataset) {
  DIAG_ERROR("Invalid initial conditions size",
             full_stop ? "  Size of dataset does not match grid." : "  Size of dataset does not match grid",
             "  File: " + file_name(), "  Dataset: " + std::string(dataset));
}

[[noreturn]] void nothing_usable() {
  const char* what = "Initial condition file holds no water level, pressure or current velocity";
  if (xmdf_file())
    DIAG_ERROR(what, "  File: " + file_name(), "  Group searched: " + std::string(qel::trim_right(ic_path)));
  DIAG_ERROR(what, "  File: " + file_name());
}

// A null level (-999, as the writers mark a dry cell) is no level: the
// pressure there comes from the pressure dataset when one is given, else the
// water stands at the bed.
constexpr float null_level = -999.0f;

// A water level, pressure or velocity that is not a finite number (an XMDF
// file can hold NaN or Inf), or one beyond any run (input_bounds.h), would
// start the run from a state no solve recovers from. `place` names where it
// stands: a cell by its number in the grid file (mesh cells by their own), or
// a mesh node. A null level is no value.
void check_value(const std::string& path, const std::string& place, float value, double bound, const char* unit) {
  if (!std::isfinite(value))
    DIAG_ERROR("Initial condition value is not a number", "  File: " + file_name(), "  Dataset: " + path, place);
  if (value != null_level && !qel::bounds::within(value, bound)) {
    const std::string limit = qel::text::short_real(bound);
    const std::string after = *unit == '\0' ? std::string() : " " + std::string(unit);
    DIAG_ERROR("Initial condition value out of range", "  File: " + file_name(), "  Dataset: " + path, place,
               "  Value: " + qel::text::short_real(value), "  Range: -" + limit + " to " + limit + after);
  }
}
void check_values(const std::string& path, const qel::Array1<float>& values, double bound, const char* unit) {
  for (int i = 1; i <= GRID_DATA::ncells; ++i)
    check_value(path, "  Cell: " + std::to_string(GRID_INPUT_CELL(i)), values(i), bound, unit);
}
constexpr double level_bound = qel::bounds::level, pressure_bound = 9.81 * qel::bounds::level,
                 velocity_bound = qel::bounds::velocity;

// ---- Checks made as soon as the grid is known ----------------------------------------------------

// The number of values of the dataset at `path`, or -1 when it is not there.
int dataset_values(hid_t file, const std::string& path) {
  hid_t group = H5I_INVALID_HID;
  if (xmdf::open_group(file, path, group) < 0) return -1;
  xmdf::Id guard(group);
  int kind = 0, count = -1;
  if (xmdf::dataset_kind(group, kind) < 0 || xmdf::num_values(group, count) < 0) return -1;
  return count;
}

// Whether a reader of this run may take the dataset `name` of the file: the
// levels, the pressure and the currents, the salinity and the bed of the
// modules that are on, and every dataset whose checksum the restart group
// keeps (each read whole to tell an edited file).
bool taken_by_a_reader(const std::string& name, const std::vector<std::string>& checksummed) {
  const auto one_of = [&](std::initializer_list<std::string_view> names) {
    return std::find(names.begin(), names.end(), name) != names.end();
  };
  const auto starts = [&](std::string_view prefix) { return name.rfind(prefix, 0) == 0; };
  if (std::find(std::begin(h5_level_names), std::end(h5_level_names), name) != std::end(h5_level_names) ||
      one_of({"Water_Pressure", "Current_Velocity", "u", "v"}))
    return true;
  if (SAL_DATA::calc_salinity && name == "Salinity") return true;
  if (SED_DATA::sed_on && (one_of({"Depth", "D35", "D50", "D90"}) || starts("Concentration") ||
                           starts("Thickness") || starts("Fraction_")))
    return true;
  return std::find(checksummed.begin(), checksummed.end(), name) != checksummed.end();
}

// A dataset a reader takes whose times or values claim more than the file
// can hold (one damaged byte of a size or an extent), or whose text of its
// kind does, ends the run before any reader sizes an array from it, naming
// the dataset. Only those are looked at, by name: nothing a reader does not
// open is opened (the library dies on some damaged objects, an attribute
// whose type size is 0 among them). The restart fields are checked with
// their block (RESTART_CHECK_VALUES).
void check_claimed_sizes(hid_t file) {
  const std::string group_path(qel::trim_right(ic_path));
  hid_t id = H5I_INVALID_HID;
  if (xmdf::open_group(file, group_path.empty() ? "/" : group_path, id) < 0) return;
  xmdf::Id group(id);
  std::vector<std::string> names, checksummed;
  if (xmdf::child_names(group.get(), names) < 0) return;
  if (xmdf::open_group(file, "Restart/Checksums", id) >= 0) {
    xmdf::Id sums(id);
    xmdf::child_names(sums.get(), checksummed);
  }
  for (const std::string& name : names) {
    if (!taken_by_a_reader(name, checksummed)) continue;
    const std::string path = dataset_path(name);
    if (xmdf::open_group(file, path, id) < 0) continue;
    xmdf::Id dataset(id);
    if (const std::string line = qel::series_size_line(dataset.get()); !line.empty())
      DIAG_ERROR("Problem reading initial condition dataset", "  File: " + file_name(), "  Dataset: " + path, line);
    unsigned long long claimed = 0;
    if (xmdf::attribute_claim(dataset.get(), "Grouptype", claimed) == xmdf::ERR_SIZE)
      DIAG_ERROR("Problem reading initial condition dataset", "  File: " + file_name(), "  Dataset: " + path,
                 "  Attribute: Grouptype",
                 "  Size claimed: " + std::to_string(claimed) + " bytes, more than the file can hold");
  }
}

void check_xmdf() {
  hid_t id = H5I_INVALID_HID;
  if (xmdf::open_file(file_name(), true, id) < 0) {
    DIAG_ERROR("Could not open Initial Condition File: ", file_name());
  }
  xmdf::Id file(id);
  check_claimed_sizes(file.get());
  bool usable = false;
  const auto check = [&](std::string_view name, bool flow_field) {
    const std::string path = dataset_path(name);
    const int count = dataset_values(file.get(), path);
    if (count < 0) return;
    if (count != GRID_DATA::ncellsfull) size_error(true, path);
    usable = usable || flow_field;
  };
  for (const char* name : h5_level_names) check(name, true);
  for (const char* name : {"Water_Pressure", "Current_Velocity", "u", "v"}) check(name, true);
  for (const char* name : {"Salinity", "Depth", "Concentration"}) check(name, false);
  if (!usable) nothing_usable();
  RESTART_CHECK_GRID(file.get(), file_name());
  RESTART_CHECK_VALUES(file.get(), file_name());
}

// The last step of the dataset at `path` as the file holds it, one value (or
// `ncomp` components) per input cell, or per node of a mesh, checked as the
// reader will take it: active cells and every node. False when the file has
// no such dataset.
bool check_dataset(hid_t file, const std::string& path, int ncomp, double bound, const char* unit) {
  hid_t group = H5I_INVALID_HID;
  if (xmdf::open_group(file, path, group) < 0) return false;
  xmdf::Id guard(group);
  int steps = 0, count = 0;
  if (xmdf::num_timesteps(group, steps) < 0 || steps < 1 || xmdf::num_values(group, count) < 0) return false;
  std::vector<float> values(static_cast<std::size_t>(count) * static_cast<std::size_t>(ncomp));
  std::vector<double> times(static_cast<std::size_t>(steps));
  int status = ncomp == 1 ? xmdf::read_scalar_timestep(group, steps, count, values.data())
                          : xmdf::read_vector_timestep(group, steps, count, ncomp, values.data());
  if (status >= 0) status = xmdf::read_times(group, steps, times.data());
  // A dataset of its kind whose values or times the library cannot read (a
  // damaged type, a damaged file) is no state to start from, nor one to pass
  // over for the next name.
  if (status == xmdf::ERR_PROPERTY_TYPE || status == xmdf::ERR_READ)
    DIAG_ERROR("Problem reading initial condition dataset", "  File: " + file_name(), "  Dataset: " + path);
  if (status < 0) return false;
  qel::check_xmdf_times(file_name(), path, times.data(), steps);
  const bool nodes = GRID_DATA::ncellpoly > 0;
  for (int f = 1; f <= count; ++f) {
    if (!nodes && GRID_ACTIVE_CELL(f) == 0) continue;
    const std::string place = (nodes ? "  Node: " : "  Cell: ") + std::to_string(f);
    for (int c = 0; c < ncomp; ++c)
      check_value(path, place, values[static_cast<std::size_t>((f - 1) * ncomp + c)], bound, unit);
  }
  return true;
}

// The bed, layer, composition and concentration datasets HOT_READ_BED may
// take, and the salinity read_salinity takes, each checked against the
// bound of its field in the restart state: the depth against the bed's,
// every other against that of any other restart real.
void check_sediment_and_salinity(hid_t file) {
  constexpr double other_bound = qel::bounds::restart_real;
  if (SAL_DATA::calc_salinity) check_dataset(file, dataset_path("Salinity"), 1, other_bound, "ppt");
  if (!SED_DATA::sed_on) return;
  check_dataset(file, dataset_path("Depth"), 1, qel::bounds::bed, "m");
  // The layer and class datasets by their prefixes, whatever their numbers.
  const std::string group_path(qel::trim_right(ic_path));
  hid_t group = H5I_INVALID_HID;
  if (xmdf::open_group(file, group_path.empty() ? "/" : group_path, group) < 0) return;
  xmdf::Id guard(group);
  std::vector<std::string> names;
  if (xmdf::child_names(group, names) < 0) return;
  const auto starts = [](const std::string& name, std::string_view prefix) { return name.rfind(prefix, 0) == 0; };
  for (const std::string& name : names) {
    const char* unit = starts(name, "Concentration") ? "kg/m^3"
                       : starts(name, "Thickness")   ? "m"
                       : starts(name, "Fraction_")   ? ""
                       : name == "D35" || name == "D50" || name == "D90" ? "mm"
                                                                         : nullptr;
    if (unit != nullptr) check_dataset(file, dataset_path(name), 1, other_bound, unit);
  }
}

// The level (else the pressure) and the current that HOT_READ_H5 will take,
// and the sediment and salinity it takes with them, each checked before the
// module set-ups open any output file.
void check_state_values() {
  hid_t id = H5I_INVALID_HID;
  if (xmdf::open_file(file_name(), true, id) < 0) return;
  xmdf::Id file(id);
  bool level = false;
  for (const char* name : h5_level_names)
    if (!level) level = check_dataset(file.get(), dataset_path(name), 1, level_bound, "m");
  if (!level) check_dataset(file.get(), dataset_path("Water_Pressure"), 1, pressure_bound, "m2/s2");
  check_sediment_and_salinity(file.get());
  if (check_dataset(file.get(), dataset_path("Current_Velocity"), 2, velocity_bound, "m/s")) return;
  if (check_dataset(file.get(), dataset_path("u"), 1, velocity_bound, "m/s"))
    check_dataset(file.get(), dataset_path("v"), 1, velocity_bound, "m/s");
}

// The first dataset of the list (file order) with one of the names.
template <class List, size_t N>
int find_dataset(int n, const List& list, const char* const (&names)[N]) {
  for (int k = 1; k <= n; ++k)
    for (const char* name : names)
      if (qel::trim_right(list(k).name) == name) return k;
  return 0;
}

void check_ascii() {
  int nscal = 0, nvec = 0;
  qel::Array1<ascii_dataset_rec> scalars;
  qel::Array1<ascii_vec_dataset_rec> vectors;
  READ_ASCII_DATASETS(file_name(), nscal, scalars, nvec, vectors);
  const int level = find_dataset(nscal, scalars, ascii_level_names);
  const int velocity = find_dataset(nvec, vectors, ascii_velocity_names);
  if (level > 0 && scalars(level).nd != GRID_DATA::ncellsfull) size_error(true, scalars(level).name);
  if (velocity > 0 && vectors(velocity).nd != GRID_DATA::ncellsfull) size_error(false, vectors(velocity).name);
  if (level == 0 && velocity == 0) nothing_usable();
  if ((level > 0 && scalars(level).ntimes < 1) || (velocity > 0 && vectors(velocity).ntimes < 1)) nothing_usable();
  // The last step's values, as the XMDF reader's: every input cell of the
  // grid, or every node of a mesh.
  const bool nodes = GRID_DATA::ncellpoly > 0;
  const auto place = [&](int f) { return (nodes ? "  Node: " : "  Cell: ") + std::to_string(f); };
  if (level > 0) {
    const ascii_dataset_rec& rec = scalars(level);
    const std::string name(qel::trim_right(rec.name));
    for (int f = 1; f <= rec.nd; ++f)
      if (nodes || GRID_ACTIVE_CELL(f) != 0) check_value(name, place(f), rec.values(f, rec.ntimes), level_bound, "m");
  }
  if (velocity > 0) {
    const ascii_vec_dataset_rec& rec = vectors(velocity);
    const std::string name(qel::trim_right(rec.name));
    for (int f = 1; f <= rec.nd; ++f)
      for (int c = 1; c <= 2 && (nodes || GRID_ACTIVE_CELL(f) != 0); ++c)
        check_value(name, place(f), rec.values(f, c, rec.ntimes), velocity_bound, "m/s");
  }
}

// ---- The XMDF reader ------------------------------------------------------------------------------

// A state time (hours) is where the clock starts: one that is no number, or
// where a step of the run no longer moves the single-precision clock in
// seconds (time_lib.h), is a time no run can go on from.
void keep_state_time(float time, const std::string& path) {
  if (ic_state_time_read || time <= -999.0f) return;
  const float seconds = 3600.0f * time;
  const float step = FLOW_DATA::dt0;
  if (!std::isfinite(seconds) || (step > 0.0f && !time_clock_moves(seconds, step)))
    DIAG_ERROR("The time of the initial condition is no time a run can go on from", "  File: " + file_name(),
               "  Dataset: " + path, "  Time: " + qel::text::wide::fmt_f(time, 12, 4) + " hrs");
  ic_state_time_read = true;
  ic_state_time = time;
}

void level_at_bed_where_null(const qel::Array1<float>* pressure) {
  using namespace FLOW_DATA;
  const int nd = GRID_DATA::ncellsd;
  for (int i = 1; i <= nd; ++i) {
    if (eta(i) != null_level) continue;
    if (pressure != nullptr && (*pressure)(i) != null_level && std::isfinite((*pressure)(i))) {
      p(i) = (*pressure)(i);
    } else {
      p(i) = 9.81f * GRID_DATA::zb(i);
    }
    eta(i) = 0.101936795f * p(i);
  }
}

void dry_cells_from_pressure() {
  const int nd = GRID_DATA::ncellsd;
  bool any_null = false;
  for (int i = 1; i <= nd && !any_null; ++i) any_null = FLOW_DATA::eta(i) == null_level;
  if (!any_null) return;
  const std::string path = dataset_path("Water_Pressure");
  bool present = false;
  hid_t id = H5I_INVALID_HID;
  if (xmdf::open_file(file_name(), true, id) >= 0) {
    xmdf::Id file(id);
    present = dataset_values(file.get(), path) == GRID_DATA::ncellsfull;
  }
  qel::Array1<float> pressure(nd);
  int nsteps = 0, status = -1;
  double reftime = 0.0;
  float time = 0.0f;
  if (present) READ_XMDF_SCALAR_LAST(file_name(), path, nsteps, pressure, reftime, time, status);
  level_at_bed_where_null(status >= 0 ? &pressure : nullptr);
}

void read_level() {
  using namespace FLOW_DATA;
  const int nd = GRID_DATA::ncellsd;
  int nsteps = 0, status = 0;
  double reftime = 0.0;
  float time = 0.0f;
  for (const char* name : h5_level_names) {
    const std::string path = dataset_path(name);
    READ_XMDF_SCALAR_LAST(file_name(), path, nsteps, eta, reftime, time, status);
    if (status < 0) continue;
    DIAG_MESSAGE("Read water level: ", path);
    check_values(path, eta, level_bound, "m");
    for (int i = 1; i <= nd; ++i) p(i) = 9.81f * eta(i);
    dry_cells_from_pressure();
    if (nsteps > 1) DIAG_MESSAGE("Found multiple time steps in: " + file_name(), "  Using last time step");
    keep_state_time(time, path);
    return;
  }
  const std::string path = dataset_path("Water_Pressure");
  READ_XMDF_SCALAR_LAST(file_name(), path, nsteps, p, reftime, time, status);
  if (status >= 0) {
    DIAG_MESSAGE("Read water pressure: " + path, "   Water level calculated from water pressure");
    check_values(path, p, pressure_bound, "m2/s2");
    for (int i = 1; i <= nd; ++i) eta(i) = 0.101936795f * p(i);
    keep_state_time(time, path);
    return;
  }
  DIAG_WARNING("Unable to find initial water level/pressure", "    Use one of the following paths and names: ",
               "      \"Datasets\\Water_Level\"", "      \"Datasets\\Water_Elevation\"",
               "      \"Datasets\\Water_Surface_Elevation\"", "    Setting water level to zero");
  eta.fill(0.0f);
  p.fill(0.0f);
}

void read_velocity() {
  using namespace FLOW_DATA;
  int nsteps = 0, status = 0;
  double reftime = 0.0;
  float time = 0.0f;
  std::string path = dataset_path("Current_Velocity");
  READ_XMDF_VECTOR_LAST(file_name(), path, nsteps, u, v, reftime, time, status);
  if (status < 0) {
    path = dataset_path("u");
    READ_XMDF_SCALAR_LAST(file_name(), path, nsteps, u, reftime, time, status);
    if (status >= 0) {
      path = dataset_path("v");
      READ_XMDF_SCALAR_LAST(file_name(), path, nsteps, v, reftime, time, status);
    }
  }
  if (status >= 0) {
    DIAG_MESSAGE("Read current velocity: " + path);
    check_values(path, u, velocity_bound, "m/s");
    check_values(path, v, velocity_bound, "m/s");
    keep_state_time(time, path);
    return;
  }
  DIAG_WARNING("Unable to find current velocities ", "    Use one of the following paths and names: ",
               "      \"Datasets\\Current_Velocity\"", "      \"Datasets\\u\"", "      \"Datasets\\v\"",
               "   Setting current velocities to zero");
  u.fill(0.0f);
  v.fill(0.0f);
}

void read_salinity() {
  // The file's salinity, or the card's, replaces a scatter field.
  SAL_DATA::sal_scatter_smoothing_due = false;
  int nsteps = 0, status = 0;
  double reftime = 0.0;
  float time = 0.0f;
  const std::string path = dataset_path("Salinity");
  READ_XMDF_SCALAR_LAST(file_name(), path, nsteps, SAL_DATA::sal, reftime, time, status);
  if (status >= 0) {
    DIAG_MESSAGE(" Read salinity concentrations: " + path);
    return;
  }
  // A salinity given on its card stands in for the file's (the summary
  // reports it as the initial salinity); without one the water is fresh.
  if (SAL_DATA::sal_ic_given) {
    std::string value = qel::text::fmt_f(SAL_DATA::sal_ic_value, 13, 3);
    value.erase(0, value.find_first_not_of(' '));
    DIAG_WARNING("Unable to find initial salinity concentrations",
                 "   Setting salinity concentrations to SALINITY_IC: " + value + " ppt");
    SAL_DATA::sal.fill(SAL_DATA::sal_ic_value);
    return;
  }
  DIAG_WARNING("Unable to find initial salinity concentrations", "   Setting salinity concentrations to zero");
  SAL_DATA::sal.fill(0.0f);
}

// The last time the run's solution files already hold: that of the level
// in the water-level group's file, else that of the current in the velocity
// group's file (the same file unless each group has its own); -1 without
// either. Each dataset of a continued file takes only the times it lacks
// (see continue_xmdf_file); this time starts the clock of a run without a
// start time and is reported.
void read_last_output_time() {
  last_out_time = -1.0f;
  const std::string label(qel::trim_right(OUTPUT_DATA::sim_label));
  const std::string level_file(qel::trim_right(OUTPUT_DATA::out_group(OUTPUT_DATA::grp_wse).file));
  const std::string current_file(qel::trim_right(OUTPUT_DATA::out_group(OUTPUT_DATA::grp_vel).file));
  std::vector<std::pair<std::string, const char*>> sought = {{level_file, "/Water_Elevation"},
                                                             {level_file, "/Current_Velocity"}};
  if (current_file != level_file) sought.emplace_back(current_file, "/Current_Velocity");
  bool any_file = false;
  for (const auto& [solution, name] : sought) {
    hid_t id = H5I_INVALID_HID;
    if (solution.empty() || xmdf::open_file(solution, true, id) < 0) continue;
    any_file = true;
    xmdf::Id file(id);
    hid_t dataset_id = H5I_INVALID_HID;
    if (xmdf::open_group(file.get(), label + name, dataset_id) < 0) continue;
    xmdf::Id dataset(dataset_id);
    int n = 0;
    if (xmdf::num_timesteps(dataset_id, n) < 0 || n < 1) return;
    std::vector<double> times(static_cast<size_t>(n));
    if (xmdf::read_times(dataset_id, n, times.data()) < 0) return;
    qel::check_xmdf_times(solution, label + name, times.data(), n);
    last_out_time = static_cast<float>(times.back());
    return;
  }
  if (!any_file) DIAG_MESSAGE(" Solution file is missing", "  Will create new solution file");
}

// ---- The ASCII reader ------------------------------------------------------------------------------

// The last step of a dataset, values (component `comp`) onto the active cells.
template <class Rec>
void map_last_step(const Rec& rec, int comp, qel::Array1<float>& dst) {
  const int nd = rec.nd;
  qel::Array1<float> full(nd);
  for (int f = 1; f <= nd; ++f) {
    if constexpr (std::is_same_v<Rec, ascii_dataset_rec>) {
      full(f) = rec.values(f, rec.ntimes);
    } else {
      full(f) = rec.values(f, comp, rec.ntimes);
    }
  }
  if (GRID_DATA::ncellpoly > 0) {
    NODE2CELL_SCAL(full, dst);
  } else {
    FULL2ACT_SCAL(full, dst);
  }
}

// Status flags of the last step, mapped as reals; each cell that receives
// one takes its integer part as its wet flag.
template <class Rec>
void map_flags(const Rec& rec) {
  if (rec.istat != 1 || rec.flags.size() == 0) return;
  const int nd = rec.nd;
  const int ncellsd = GRID_DATA::ncellsd;
  qel::Array1<float> full(nd), cells(ncellsd);
  for (int f = 1; f <= nd; ++f) full(f) = static_cast<float>(rec.flags(f, rec.ntimes));
  constexpr float untouched = -1.0e30f;
  cells.fill(untouched);
  if (GRID_DATA::ncellpoly > 0) {
    NODE2CELL_SCAL(full, cells);
  } else {
    FULL2ACT_SCAL(full, cells);
  }
  for (int i = 1; i <= ncellsd; ++i)
    if (cells(i) != untouched) FLOW_DATA::iwet(i) = static_cast<int>(cells(i));
}

// Hours of a step time in the dataset's time unit; false for a unit not known.
bool step_hours(float time, const std::string& units, float& hours) {
  std::string unit(qel::trim_right(units));
  TO_LOWER(unit);
  if (unit.rfind("sec", 0) == 0) hours = time / 3600.0f;
  else if (unit.rfind("min", 0) == 0) hours = time / 60.0f;
  else if (unit.rfind("hour", 0) == 0 || unit == "hrs" || unit == "hr") hours = time;
  else if (unit.rfind("day", 0) == 0) hours = time * 24.0f;
  else return false;
  return true;
}

}  // namespace

bool HOT_CONTINUES_FILES() { return !cold_start && xmdf_file(); }

void HOT_CHECK_FILE() {
  if (cold_start) return;
  if (!qel::file_exists(file_name())) DIAG_ERROR("Unable to find Initial Condition File: ", file_name());
  if (xmdf_file()) {
    check_xmdf();
    check_state_values();
  } else {
    check_ascii();
  }
}

void HOT_READ() {
  if (!qel::file_exists(file_name())) DIAG_ERROR("Unable to find Initial Condition File: ", file_name());
  ic_state_time_read = false;
  ic_state_time = -999.0f;
  restart_read = false;
  restart_bed_left = false;
  step_before_start = 0.0f;
  if (xmdf_file()) {
    HOT_READ_H5();
  } else {
    HOT_READ_OTHER();
  }
}

void HOT_READ_H5() {
  DIAG_MESSAGE("", "*** Reading Hot Start File ***");
  read_level();
  read_velocity();
  if (SED_DATA::sed_on) HOT_READ_BED();
  if (SAL_DATA::calc_salinity) read_salinity();
  read_last_output_time();
  restart_read = RESTART_DATASETS_UNCHANGED(file_name()) && RESTART_READ(file_name());
}

void HOT_READ_OTHER() {
  using namespace FLOW_DATA;
  int nscal = 0, nvec = 0;
  qel::Array1<ascii_dataset_rec> scalars;
  qel::Array1<ascii_vec_dataset_rec> vectors;
  READ_ASCII_DATASETS(file_name(), nscal, scalars, nvec, vectors);
  const int nd = GRID_DATA::ncellsd;

  const int level = find_dataset(nscal, scalars, ascii_level_names);
  if (level > 0) {
    const ascii_dataset_rec& rec = scalars(level);
    if (rec.nd != GRID_DATA::ncellsfull) size_error(true, rec.name);
    map_last_step(rec, 1, eta);
    map_flags(rec);
    for (int i = 1; i <= nd; ++i) p(i) = 9.81f * eta(i);
    level_at_bed_where_null(nullptr);
    float hours = 0.0f;
    if (rec.ntimes > 0 && step_hours(rec.times(rec.ntimes), rec.timeunits, hours))
      keep_state_time(hours, std::string(qel::trim_right(rec.name)));
  }

  const int velocity = find_dataset(nvec, vectors, ascii_velocity_names);
  if (velocity == 0) return;
  const ascii_vec_dataset_rec& rec = vectors(velocity);
  if (rec.nd != GRID_DATA::ncellsfull) size_error(false, rec.name);
  map_last_step(rec, 1, u);
  map_last_step(rec, 2, v);
  map_flags(rec);
  // Dry cells start at rest.
  for (int i = 1; i <= nd; ++i) {
    u(i) *= static_cast<float>(iwet(i));
    v(i) *= static_cast<float>(iwet(i));
  }
  float hours = 0.0f;
  if (rec.ntimes > 0 && step_hours(rec.times(rec.ntimes), rec.timeunits, hours))
    keep_state_time(hours, std::string(qel::trim_right(rec.name)));
}
