// restart.cpp - the restart group of a hot-start file: the table of module
// blocks, the grid signature, and the property helpers the blocks use.
#include "output/restart.h"

#include <cstdint>
#include <cstring>
#include <stdexcept>
#include <string>
#include <vector>

#include "GRID_DATA.h"
#include "base/messages.h"
#include "coupling/steering_restart.h"
#include "io/xmdf.h"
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

// The file RESTART_READ is reading, for the message of a state that does not fit.
std::string reading_file;

[[noreturn]] void misfit(std::string_view name) {
  DIAG_ERROR("The restart state does not fit this run: ", std::string(name),
             "  Start the run from the datasets of another file, or from a file written by this set-up",
             "  File: " + reading_file);
}

}  // namespace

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
    }
  } catch (const std::runtime_error&) {
    return false;
  }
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
  reading_file = std::string(file);
  for (const restart_block_rec& block : blocks) {
    hid_t g = H5I_INVALID_HID;
    if (xmdf::open_group(top, block.name, g) < 0) continue;
    xmdf::Id g_id(g);
    block.read(g);
  }
  reading_file.clear();
  return true;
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
  xmdf::read_property_string(g, "centre_checksum", checksum);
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

// The stored length of a property; -1 when absent. A stored length that
// differs from the asked one ends the run.
bool present(hid_t group, std::string_view name, std::size_t n) {
  int count = 0;
  if (xmdf::property_length(group, name, count) < 0) return false;
  if (static_cast<std::size_t>(count) != n) misfit(name);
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
  if (xmdf::read_property_double(group, name, 1, &value) < 0) misfit(name);
  return true;
}
bool get(hid_t group, std::string_view name, float* values, std::size_t n) {
  if (!present(group, name, n)) return false;
  if (xmdf::read_property_float(group, name, static_cast<int>(n), values) < 0) misfit(name);
  return true;
}
bool get(hid_t group, std::string_view name, int* values, std::size_t n) {
  if (!present(group, name, n)) return false;
  if (xmdf::read_property_int(group, name, static_cast<int>(n), values) < 0) misfit(name);
  return true;
}
bool get(hid_t group, std::string_view name, double* values, std::size_t n) {
  if (!present(group, name, n)) return false;
  if (xmdf::read_property_double(group, name, static_cast<int>(n), values) < 0) misfit(name);
  return true;
}

}  // namespace qel::restart
