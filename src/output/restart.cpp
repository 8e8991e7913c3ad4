// restart.cpp - the restart group of a hot-start file: the table of module
// blocks, the grid signature, and the property helpers the blocks use.
#include "output/restart.h"

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <limits>
#include <optional>
#include <cstring>
#include <stdexcept>
#include <string>
#include <vector>

#include "FLOW_DATA.h"
#include "GRID_DATA.h"
#include "HOTSTART_DATA.h"
#include "SED_DATA.h"
#include "base/input_bounds.h"
#include "base/messages.h"
#include "base/platform.h"
#include "base/time_lib.h"
#include "coupling/steering_restart.h"
#include "io/xmdf.h"
#include "io/xmdf_readers.h"
#include "sediment/sediment.h"
#include "salinity/salinity.h"

namespace {

constexpr const char* group_name = "Restart";

void write_grid(hid_t group);
void read_grid(hid_t) {}

// The blocks, in the order they are written and read. A module adds its
// block here (one line) with its write/read pair.
const restart_block_rec blocks[] = {
    {"Grid", write_grid, read_grid},
    {"Clock", RESTART_WRITE_CLOCK, RESTART_READ_CLOCK},
    {"Flow", RESTART_WRITE_FLOW, RESTART_READ_FLOW},
    {"Boundary", RESTART_WRITE_BOUNDARY, RESTART_READ_BOUNDARY},
    {"Structures", RESTART_WRITE_STRUCTURES, RESTART_READ_STRUCTURES},
    {"Met", RESTART_WRITE_MET, RESTART_READ_MET},
    {"Salinity", RESTART_WRITE_SALINITY, RESTART_READ_SALINITY},
    {"Statistics", RESTART_WRITE_STATISTICS, RESTART_READ_STATISTICS},
    {"Steering", RESTART_WRITE_STEERING, RESTART_READ_STEERING},
    {"Sediment", RESTART_WRITE_SEDIMENT, RESTART_READ_SEDIMENT},
};

// FNV-1a over the bytes of the active cells' centres.
std::string centre_checksum() {
  std::uint64_t hash = 1469598103934665603ull;
  const auto add = [&](float value) {
    unsigned char bytes[sizeof(float)];
    std::memcpy(bytes, &value, sizeof(float));
    for (unsigned char b : bytes) {
      hash ^= b;
      hash *= 1099511628211ull;
    }
  };
  for (int i = 1; i <= GRID_DATA::ncells; ++i) {
    add(GRID_DATA::x(i));
    add(GRID_DATA::y(i));
  }
  char text[17];
  std::snprintf(text, sizeof text, "%016llx", static_cast<unsigned long long>(hash));
  return text;
}

void write_grid(hid_t group) {
  using namespace qel::restart;
  put(group, "ncells", GRID_DATA::ncells);
  put(group, "ncellsd", GRID_DATA::ncellsd);
  put(group, "ncellsfull", GRID_DATA::ncellsfull);
  put(group, "grid_mod_number", GRID_DATA::grid_mod_number);
  if (xmdf::write_property_string(group, "centre_checksum", centre_checksum()) < 0)
    throw std::runtime_error("centre_checksum");
}

// A name the library gives an object (H5Fget_name: its file's; H5Iget_name:
// its path).
std::string library_name(ssize_t (*get)(hid_t, char*, size_t), hid_t obj) {
  const ssize_t length = get(obj, nullptr, 0);
  if (length <= 0) return {};
  std::string name(static_cast<size_t>(length) + 1, '\0');
  get(obj, name.data(), name.size());
  name.resize(static_cast<size_t>(length));
  return name;
}
// The file an object lies in, and the last part of the path of a group (the
// block), for messages.
std::string file_of(hid_t obj) { return library_name(H5Fget_name, obj); }
std::string block_of(hid_t group) {
  const std::string path = library_name(H5Iget_name, group);
  return path.substr(path.rfind('/') + 1);
}


}  // namespace

void qel::restart::misfit(hid_t group, std::string_view name) {
  DIAG_ERROR("The restart state does not fit this run: ", std::string(name),
             "  Start the run from the datasets of another file, or from a file written by this set-up",
             "  File: " + file_of(group));
}

namespace {

using qel::restart::misfit;

[[noreturn]] void unusable(std::string_view file, std::string_view block, std::string_view field,
                           const std::string& why = {}) {
  DIAG_ERROR("The restart state holds a value no run can use", "  File: " + std::string(file),
             "  Block: " + std::string(block), "  Field: " + std::string(field), why.empty() ? OptText() : OptText(why));
}

// The stored shape of the field `name` of a block, before anything of it is
// read; none when the block has no such field. A field the block holds
// whose type or extent cannot be told (a damaged header: a field there is
// no field absent), one stored through a filter this build cannot read, or
// one that claims more bytes or chunks than its file can hold ends the run,
// naming the file, the block and the field.
std::optional<xmdf::StoredShape> field_shape(hid_t group, const std::string& name) {
  xmdf::StoredShape shape;
  const int status = xmdf::stored_shape(group, name, shape);
  if (status == xmdf::ERR_NO_PROPERTY) return std::nullopt;
  const std::string file = file_of(group), block = block_of(group);
  if (status < 0) unusable(file, block, name, "  Its type or extent cannot be read");
  if (!shape.decodable) unusable(file, block, name, "  Stored through a filter this build cannot read");
  if (const std::string line = qel::size_line(shape); !line.empty()) unusable(file, block, name, line);
  return shape;
}

// ---- Checksums of the datasets beside the group ----
//
// A hot-start file is also edited to set up a scenario (a raised level, say).
// The group then no longer describes the datasets, and the datasets are what
// the user asked for: the group stores a CRC-32 of each dataset written beside
// it, and a dataset that no longer matches leaves the group unread.

constexpr const char* checksum_block = "Checksums";

std::string hex(std::uint32_t crc) {
  char text[9];
  std::snprintf(text, sizeof text, "%08x", static_cast<unsigned>(crc));
  return text;
}

// The checksum of the dataset at `path` as text; empty when it cannot be read.
std::string checksum_of(hid_t file, const std::string& path) {
  hid_t g = H5I_INVALID_HID;
  if (xmdf::open_group(file, path, g) < 0) return {};
  xmdf::Id guard(g);
  std::uint32_t crc = 0;
  if (xmdf::dataset_checksum(g, crc) < 0) return {};
  return hex(crc);
}

bool write_checksums(hid_t file, hid_t top) {
  const std::string path(qel::trim_right(HOTSTART_DATA::hot_path));
  hid_t datasets = H5I_INVALID_HID;
  if (xmdf::open_group(file, path, datasets) < 0) return true;  // nothing written beside it
  xmdf::Id datasets_id(datasets);
  std::vector<std::string> names;
  if (xmdf::child_names(datasets, names) < 0) return false;
  hid_t g = H5I_INVALID_HID;
  if (xmdf::create_group(top, checksum_block, g) < 0) return false;
  xmdf::Id g_id(g);
  for (const std::string& name : names) {
    const std::string crc = checksum_of(datasets, name);
    if (crc.empty() || xmdf::write_property_string(g, name, crc) < 0) return false;
  }
  return true;
}

// ---- The fields a block was written with ----
//
// Each block lists the fields it was written with, so that a field lost
// from a file is told from one its writer never had (an array of a set-up
// without it, a field added to the block later). A block without the list
// (written before blocks kept one) is read as it stands.

constexpr const char* field_list = "field_list";

void write_field_list(hid_t group) {
  std::vector<std::string> names;
  if (xmdf::child_names(group, names) < 0) throw std::runtime_error(field_list);
  std::string list;
  for (const std::string& name : names) list += (list.empty() ? "" : " ") + name;
  if (xmdf::write_property_string(group, field_list, list) < 0) throw std::runtime_error(field_list);
}

// Every field the list of the block names is in the block.
void check_field_list(hid_t group, std::string_view file, const char* block) {
  int count = 0;
  if (xmdf::property_length(group, field_list, count) < 0) return;
  std::string list;
  std::vector<std::string> names;
  if (xmdf::read_property_string(group, field_list, list) < 0 || xmdf::child_names(group, names) < 0) return;
  std::size_t from = 0;
  while (from < list.size()) {
    const std::size_t end = std::min(list.find(' ', from), list.size());
    const std::string name = list.substr(from, end - from);
    from = end + 1;
    if (name.empty() || std::find(names.begin(), names.end(), name) != names.end()) continue;
    DIAG_ERROR("A field of the restart state is missing", "  File: " + std::string(file),
               "  Block: " + std::string(block), "  Field: " + name);
  }
}

// Whether the block `block` of the restart group `top` holds the field
// `field`.
bool block_holds(hid_t top, const char* block, const char* field) {
  hid_t g = H5I_INVALID_HID;
  if (xmdf::open_group(top, block, g) < 0) return false;
  xmdf::Id guard(g);
  int count = 0;
  return xmdf::property_length(g, field, count) >= 0;
}

}  // namespace

bool RESTART_DATASETS_UNCHANGED(std::string_view file) {
  hid_t id = H5I_INVALID_HID;
  if (xmdf::open_file(file, true, id) < 0) return true;
  xmdf::Id file_id(id);
  hid_t g = H5I_INVALID_HID;
  if (xmdf::open_group(file_id.get(), std::string(group_name) + "/" + checksum_block, g) < 0) return true;
  xmdf::Id g_id(g);
  std::vector<std::string> names;
  if (xmdf::child_names(g, names) < 0) return true;
  const std::string path(qel::trim_right(HOTSTART_DATA::ic_path));
  for (const std::string& name : names) {
    std::string stored;
    xmdf::read_property_string(g, name, stored);
    if (checksum_of(file_id.get(), path + name) != stored) {
      DIAG_WARNING("A dataset of the hot start file was changed after the file was written",
                   "  File: " + std::string(file), "  Dataset: " + path + name,
                   "  The restart state is not read: the run starts from the datasets");
      return false;
    }
  }
  return true;
}

bool RESTART_WRITE(std::string_view file) {
  hid_t id = H5I_INVALID_HID;
  if (xmdf::open_file(file, false, id) < 0) return false;
  xmdf::Id file_id(id);
  hid_t top = H5I_INVALID_HID;
  if (xmdf::create_group(file_id.get(), group_name, top) < 0) return false;
  xmdf::Id top_id(top);
  try {
    for (const restart_block_rec& block : blocks) {
      hid_t g = H5I_INVALID_HID;
      if (xmdf::create_group(top, block.name, g) < 0) return false;
      xmdf::Id g_id(g);
      block.write(g);
      write_field_list(g);
    }
  } catch (const std::runtime_error&) {
    return false;
  }
  if (!write_checksums(file_id.get(), top)) return false;
  top_id.reset();
  return xmdf::close_file(file_id.release()) >= 0;
}

bool RESTART_READ(std::string_view file) {
  hid_t id = H5I_INVALID_HID;
  if (xmdf::open_file(file, true, id) < 0) return false;
  xmdf::Id file_id(id);
  hid_t top = H5I_INVALID_HID;
  if (xmdf::open_group(file_id.get(), group_name, top) < 0) return false;
  xmdf::Id top_id(top);
  // A run without sediment continues the flow of a file whose sediment
  // moved its bed: the sediment state is not read, and the flow goes on
  // over the grid's bed from the levels the file holds. Said at the first
  // of the group's reads (the file is read again as the model is brought in
  // line with it).
  HOTSTART_DATA::restart_bed_left = !SED_DATA::sed_on && block_holds(top, "Sediment", "zb");
  if (HOTSTART_DATA::restart_bed_left && !HOTSTART_DATA::restart_read)
    DIAG_WARNING("Sediment transport is off: the sediment state of the hot start file is not read",
                 "  File: " + std::string(file), "  Block: Sediment",
                 "  The flow goes on over the grid's bed from the levels the file holds");
  for (const restart_block_rec& block : blocks) {
    hid_t g = H5I_INVALID_HID;
    if (xmdf::open_group(top, block.name, g) < 0) continue;
    xmdf::Id g_id(g);
    block.read(g);
  }
  return true;
}

namespace {

// The largest magnitude a value of a restart block can have in any run
// (input_bounds.h): a level or velocity of the flow state beyond its bound is
// no state a run reached, whatever else the file holds (the pressure is 9.81
// times the level, a depth a level above a bed of the same bound); so is a
// bed of the sediment block beyond the bed bound. Every other real of the
// flow and sediment blocks (fluxes, gradients, system coefficients,
// viscosities, friction, concentrations, loads, fractions, layer
// thicknesses, balances) follows from these on cells from a millimetre to a
// thousand kilometres across, and stays far below the bound of the other
// restart reals. The statistics gathered from them are bounded alike
// (qel::restart::statistics_value_bound).
double value_bound(hid_t group, std::string_view block, std::string_view field) {
  using namespace qel::bounds;
  if (block == "Statistics") return qel::restart::statistics_value_bound(group, field);
  if (block == "Sediment") {
    for (std::string_view name : {"zb", "zb0", "zb1", "zbk"})
      if (field == name) return bed;
    return restart_real;
  }
  if (block != "Flow") return static_cast<double>(std::numeric_limits<float>::max());
  for (std::string_view name : {"eta"})
    if (field == name) return level;
  for (std::string_view name : {"p", "p1", "p2"})
    if (field == name) return 9.81 * level;
  for (std::string_view name : {"h", "h1", "h2", "hk", "hdry", "hwb0"})
    if (field == name) return 2.0 * level;
  for (std::string_view name : {"u", "v", "u1", "v1", "u2", "v2", "uv", "us", "vs"})
    if (field == name) return velocity;
  return restart_real;
}

// The size classes and bed layers of a run's sediment fields: this run's,
// or those a file's sediment block was written with.
struct sediment_counts {
  long long classes = 0, layers = 0;
};

// The counts the sediment block of the restart group `top` holds; none for
// a file without them (written before blocks kept them). A damaged count
// only widens the bound it enters, up to the largest count there is.
sediment_counts file_sediment_counts(hid_t top) {
  sediment_counts counts;
  hid_t g = H5I_INVALID_HID;
  if (xmdf::open_group(top, "Sediment", g) < 0) return counts;
  xmdf::Id guard(g);
  const auto count = [&](const char* name) {
    int length = 0, value = 0;
    if (xmdf::property_length(g, name, length) < 0 || length != 1 || xmdf::read_property_int(g, name, 1, &value) < 0)
      return 0LL;
    return static_cast<long long>(std::max(value, 0));
  };
  counts.classes = count("nsed");
  counts.layers = count("nlay");
  return counts;
}

// The most values a field of a block holds on this run's grid: one per face
// of every cell (the flow's face fields) or one per size class in every
// bed layer of every cell (the bed composition, of at least five layers
// with several classes), of this run's sediment or of the file's own, and
// never fewer than a thousand (the counts of strings and series). A field
// beyond it is read by no block: a damaged extent, which a field of
// one-value chunks or a deflated one would have read at a cost of seconds
// to minutes and gigabytes. A field within it that is not of this run's
// size (a file of more classes, or of sediment continued without) is left
// to the block's reader, which says that the state does not fit the run.
// The fields of the wave grid are not bounded so (-1): the wave grid is
// made later.
long long most_values(std::string_view block, std::string_view field, const sediment_counts& file_counts) {
  if (block == "Steering")
    for (std::string_view name :
         {"wtotdepth", "weta", "wu", "wv", "wdepth", "wdepth0", "rol_e2_start", "wave_forcing"})
      if (field == name) return -1;
  const auto per_cell_of = [](const sediment_counts& c) {
    return c.classes > 0 ? std::max(c.classes, 1LL) * std::max(c.layers, 5LL) : 0LL;
  };
  sediment_counts run_counts;
  if (SED_DATA::sed_on) run_counts = {SED_DATA::nsed, SED_DATA::nlay};
  const long long per_cell =
      std::max({static_cast<long long>(std::max(GRID_DATA::nmaxfaces, 1)), per_cell_of(run_counts),
                per_cell_of(file_counts)});
  // In double: damaged counts may hold any int.
  const double most = std::max(1000.0, static_cast<double>(per_cell) * std::max(GRID_DATA::ncellsd, 1));
  return most >= 9.0e18 ? std::numeric_limits<long long>::max() : static_cast<long long>(most);
}

// One real of the clock block; false when it is absent.
bool clock_value(hid_t clock, const char* name, double& value) {
  int count = 0;
  return xmdf::property_length(clock, name, count) >= 0 && count == 1 &&
         xmdf::read_property_double(clock, name, 1, &value) >= 0;
}

}  // namespace

void RESTART_CHECK_VALUES(hid_t file_id, std::string_view file) {
  hid_t top = H5I_INVALID_HID;
  if (xmdf::open_group(file_id, group_name, top) < 0) return;
  xmdf::Id top_id(top);
  const auto refuse = [&](const char* block, const std::string& field) { unusable(file, block, field); };
  const sediment_counts file_counts = file_sediment_counts(top);
  hid_t clock = H5I_INVALID_HID;
  const bool has_clock = xmdf::open_group(top, "Clock", clock) >= 0;
  xmdf::Id clock_id(has_clock ? clock : H5I_INVALID_HID);
  // The clock time (s) the file was written at (checked with the clock
  // below); -1 for the statistics' counts when it is none a run reaches.
  double timesec = 0.0;
  const bool has_timesec = has_clock && clock_value(clock, "timesec", timesec);
  const double file_seconds = has_timesec && std::isfinite(timesec) ? timesec : -1.0;
  // Every field of every block of a shape a run writes, and every real of
  // it finite, within single precision and, for the levels and velocities
  // of the flow, within what a run can reach.
  for (const restart_block_rec& block : blocks) {
    hid_t g = H5I_INVALID_HID;
    if (xmdf::open_group(top, block.name, g) < 0) continue;
    xmdf::Id g_id(g);
    check_field_list(g, file, block.name);
    std::vector<std::string> names;
    if (xmdf::child_names(g, names) < 0) continue;
    for (const std::string& name : names) {
      const std::optional<xmdf::StoredShape> shape = field_shape(g, name);
      if (!shape) refuse(block.name, name);  // a link to nothing
      const long long most = most_values(block.name, name, file_counts);
      if (most >= 0 && shape->elements > most)
        unusable(file, block.name, name,
                 "  Values: " + std::to_string(shape->elements) + ", more than a field of this grid holds");
      if (most < 0 && !shape->bounded)
        unusable(file, block.name, name, "  Stored through a filter the file's length does not bound");
      if (shape->elements <= 0 || shape->elements > std::numeric_limits<int>::max()) continue;
      const int count = static_cast<int>(shape->elements);
      std::vector<double> values(static_cast<size_t>(count));
      if (xmdf::read_property_double(g, name, count, values.data()) < 0) {
        // Not real: an integer or a text, else a field no reader can take (a
        // number type of a size no number has, as a damaged byte makes it).
        std::vector<int> integers(static_cast<size_t>(count));
        std::string text;
        if (xmdf::read_property_int(g, name, count, integers.data()) < 0 &&
            xmdf::read_property_string(g, name, text) < 0)
          refuse(block.name, name);
        continue;
      }
      const double bound = value_bound(g, block.name, name);
      for (double v : values)
        if (!std::isfinite(v) || std::fabs(v) > bound) refuse(block.name, name);
    }
    // The statistics' sample counts, by the windows they belong to and the
    // time the file was written at.
    if (std::string_view(block.name) == "Statistics") {
      std::string why;
      if (const std::string field = qel::restart::statistics_count_misfit(g, file_seconds, why); !field.empty())
        unusable(file, block.name, field, why);
    }
  }
  // The checksums of the datasets, texts read whole to tell an edited file.
  {
    hid_t g = H5I_INVALID_HID;
    if (xmdf::open_group(top, checksum_block, g) >= 0) {
      xmdf::Id g_id(g);
      std::vector<std::string> names;
      if (xmdf::child_names(g, names) >= 0)
        for (const std::string& name : names)
          if (!field_shape(g, name)) refuse(checksum_block, name);
    }
  }
  // The clock: step counts that can grow, a step that moves the clock on.
  if (!has_clock) return;
  int count = 0;
  // The step counts go on counting in the continuation: no run wrote more
  // than half their range, which leaves the continuation as many steps
  // again before the 32-bit count would overflow.
  const int count_limit = std::numeric_limits<int>::max() / 2;
  const auto steps = [&](const char* name) {
    int value = 0;
    if (xmdf::property_length(clock, name, count) >= 0 && count == 1) xmdf::read_property_int(clock, name, 1, &value);
    return value;
  };
  const int ntime = steps("ntime");
  if (ntime < 0 || ntime > count_limit) refuse("Clock", "ntime");
  if (steps("ndtsteps") > count_limit) refuse("Clock", "ndtsteps");
  // The halvings of the step in force: 0 to 7, the eighth ends the run.
  int ndtred = 0;
  const bool has_ndtred = xmdf::property_length(clock, "ndtred", count) >= 0 && count == 1 &&
                          xmdf::read_property_int(clock, "ndtred", 1, &ndtred) >= 0;
  if (has_ndtred && (ndtred < 0 || ndtred > 7)) refuse("Clock", "ndtred");
  // A step of the run that wrote the file: positive and at most its input
  // step (the card step for a file that does not keep it), which the
  // reductions only ever halve: every state a run writes holds the input
  // step divided by 2 to the power of its halvings.
  double dt = 1.0;
  const bool has_dt = clock_value(clock, "dt", dt);
  if (has_dt && !(dt > 0.0)) refuse("Clock", "dt");
  double dt0 = static_cast<double>(FLOW_DATA::dt0);
  const bool has_dt0 = clock_value(clock, "dt0", dt0);
  if (has_dt && dt > dt0 * (1.0 + 1.0e-6)) refuse("Clock", "dt");
  const float file_step = static_cast<float>(dt), file_input_step = static_cast<float>(dt0);
  if (has_dt && has_dt0 && has_ndtred && file_step != file_input_step / std::pow(2.0f, static_cast<float>(ndtred)))
    refuse("Clock", "dt");
  // The clock runs in single precision: a time from which the run's input
  // step no longer moves it on would never reach the end of the run
  // (time_lib.h).
  if (has_timesec && !time_clock_moves(static_cast<float>(timesec), FLOW_DATA::dt0)) refuse("Clock", "timesec");
  // A reduced step the run goes on with (the file's input step is the
  // card's) must move the clock on from the time the run starts at: the
  // file's, or the one the cards give.
  if (has_dt && has_timesec && file_input_step == FLOW_DATA::dt0 && file_step < FLOW_DATA::dt0) {
    const float start = HOTSTART_DATA::ic_time > -1.0e-20f ? HOTSTART_DATA::ic_time * 3600.0f
                                                           : static_cast<float>(timesec);
    if (!time_clock_moves(start, file_step)) time_clock_stopped(start, file_step, FLOW_DATA::dt0);
  }
  // The clock in hours is the clock in seconds, to within a step (and the
  // rounding of a float of hours).
  double timehrs = 0.0;
  if (has_timesec && clock_value(clock, "timehrs", timehrs) &&
      !(std::fabs(timehrs - timesec / 3600.0) <= dt / 3600.0 + 1.0e-6 * std::fabs(timesec / 3600.0)))
    refuse("Clock", "timehrs");
  // The weighting of the three-level scheme: not set (-1, the two-level
  // scheme) or a weight from 0 to 1.
  double weight = -1.0;
  if (clock_value(clock, "impl_weight", weight) && weight != -1.0 && !(weight >= 0.0 && weight <= 1.0))
    refuse("Clock", "impl_weight");
}

void RESTART_CHECK_GRID(hid_t file_id, std::string_view file) {
  hid_t g = H5I_INVALID_HID;
  if (xmdf::open_group(file_id, std::string(group_name) + "/Grid", g) < 0) return;
  xmdf::Id guard(g);
  using qel::restart::get;
  int ncells = -1, ncellsd = -1, ncellsfull = -1, mod = -1;
  std::string checksum;
  get(g, "ncells", ncells);
  get(g, "ncellsd", ncellsd);
  get(g, "ncellsfull", ncellsfull);
  get(g, "grid_mod_number", mod);
  // A checksum the block holds and that cannot be read as its text is said
  // as such, as the counts beside it are; a block without one (an older
  // file, a damaged one) cannot say which grid it was written for: it is
  // taken as written for another, and the field is named.
  const bool has_checksum = field_shape(g, "centre_checksum").has_value();
  if (has_checksum && xmdf::read_property_string(g, "centre_checksum", checksum) < 0)
    unusable(file, "Grid", "centre_checksum", "  Its text cannot be read");
  if (!has_checksum)
    DIAG_ERROR("Hot start file was written for another grid", "  File: " + std::string(file), "  Block: Grid",
               "  Field: centre_checksum",
               "  The field is missing: the grid the file was written for cannot be told");
  if (ncells != GRID_DATA::ncells || ncellsd != GRID_DATA::ncellsd || ncellsfull != GRID_DATA::ncellsfull ||
      mod != GRID_DATA::grid_mod_number || checksum != centre_checksum()) {
    DIAG_ERROR("Hot start file was written for another grid", "  File: " + std::string(file));
  }
}

namespace qel::restart {

namespace {

void check(int status, std::string_view name) {
  if (status < 0) throw std::runtime_error(std::string(name));
}

// Whether the block holds the property, of the asked length: a stored
// length that differs ends the run, as does a field whose shape no run
// wrote (field_shape), before anything of it is read.
bool present(hid_t group, std::string_view name, std::size_t n) {
  const std::optional<xmdf::StoredShape> shape = field_shape(group, std::string(name));
  if (!shape) return false;
  if (shape->elements < 0 || static_cast<unsigned long long>(shape->elements) != n) misfit(group, name);
  return true;
}

}  // namespace

void put(hid_t group, std::string_view name, float value) { put(group, name, &value, 1); }
void put(hid_t group, std::string_view name, int value) { put(group, name, &value, 1); }
void put(hid_t group, std::string_view name, bool value) { put(group, name, value ? 1 : 0); }
void put(hid_t group, std::string_view name, double value) {
  check(xmdf::write_property_double(group, name, 1, &value), name);
}
void put(hid_t group, std::string_view name, const float* values, std::size_t n) {
  check(xmdf::write_property_float(group, name, static_cast<int>(n), values), name);
}
void put(hid_t group, std::string_view name, const int* values, std::size_t n) {
  check(xmdf::write_property_int(group, name, static_cast<int>(n), values), name);
}
void put(hid_t group, std::string_view name, const double* values, std::size_t n) {
  check(xmdf::write_property_double(group, name, static_cast<int>(n), values), name);
}

bool get(hid_t group, std::string_view name, float& value) { return get(group, name, &value, 1); }
bool get(hid_t group, std::string_view name, int& value) { return get(group, name, &value, 1); }
bool get(hid_t group, std::string_view name, bool& value) {
  int flag = 0;
  if (!get(group, name, flag)) return false;
  value = flag != 0;
  return true;
}
bool get(hid_t group, std::string_view name, double& value) {
  if (!present(group, name, 1)) return false;
  if (xmdf::read_property_double(group, name, 1, &value) < 0) misfit(group, name);
  return true;
}
bool get(hid_t group, std::string_view name, float* values, std::size_t n) {
  if (!present(group, name, n)) return false;
  if (xmdf::read_property_float(group, name, static_cast<int>(n), values) < 0) misfit(group, name);
  return true;
}
bool get(hid_t group, std::string_view name, int* values, std::size_t n) {
  if (!present(group, name, n)) return false;
  if (xmdf::read_property_int(group, name, static_cast<int>(n), values) < 0) misfit(group, name);
  return true;
}
bool get(hid_t group, std::string_view name, double* values, std::size_t n) {
  if (!present(group, name, n)) return false;
  if (xmdf::read_property_double(group, name, static_cast<int>(n), values) < 0) misfit(group, name);
  return true;
}

}  // namespace qel::restart
