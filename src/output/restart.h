// restart.h - the restart state of a hot-start file: the group "Restart" at
// the root of the file, beside the datasets under hot_path, holding what the
// next step reads from earlier steps and cannot recompute exactly from the
// datasets (previous time levels, face fluxes, wet/dry flags of both levels,
// the clock and step state, open statistics windows, structure memories),
// plus the signature of the grid it was written on. A run started from the
// file continues as the run that wrote it would have, bit for bit on the same
// thread count.
//
// Each module keeps its own block: a subgroup of "Restart" written and read
// by a pair of routines listed in the table of restart.cpp. A block holds
// plain HDF5 properties (one-dimensional arrays) written with the helpers
// below; a read routine takes what its block holds and must give the same
// state when called twice. A module adds its block by writing its pair (in
// its own folder, declared in its own header) and adding one line to the
// table. A file without the group (another tool's, an ASCII file) starts the
// run from its datasets alone. Each block also keeps "field_list", the names
// of the fields it was written with: a listed field missing from the block
// ends the run; a block without the list (written before blocks kept one) is
// read as it stands, any field it lacks keeping its set-up value.
#pragma once

#include <hdf5.h>

#include <string>
#include <string_view>

#include "qel_array.h"

// One module's block of the restart group.
struct restart_block_rec {
  const char* name;              // subgroup of "Restart"
  void (*write)(hid_t group);    // writes the module's state into the open subgroup
  void (*read)(hid_t group);     // sets the module's state from it
};

// Writes the restart group into the (already written) hot-start file.
// Returns false when the file cannot be written.
bool RESTART_WRITE(std::string_view file);
// Sets every module's state from the group of `file`; false (nothing set)
// when the file has no restart group.
bool RESTART_READ(std::string_view file);
// False, with a warning naming the file and the dataset, when a dataset
// beside the restart group no longer has the checksum stored when the group
// was written (the file was edited): the group is then not read. A group
// without checksums counts as unchanged.
bool RESTART_DATASETS_UNCHANGED(std::string_view file);
// One pass over what the restart group delivers: every real value of every
// block finite (and within single precision), the flow's levels and
// velocities within what a run reaches (|eta| up to 1e4 m, the pressures
// 9.81 times that, depths up to twice that, |u|, |v|, the speed and the wave
// mass-flux velocities up to 1e3 m/s, at every time level; every other real
// of the flow block up to 1e20; the statistics as the fields they gather,
// statistics_value_bound), every field of a block's field list present
// in the block, the clock's
// step count not negative, its step positive and no longer than its input
// step, its hours its seconds to within a step, its weighting not set or from
// 0 to 1, the statistics' sample counts within their windows
// (statistics_count_misfit). A value that fails ends the run naming the
// file, the block and the field.
void RESTART_CHECK_VALUES(hid_t file_id, std::string_view file);
// A restart group written for another grid ends the run naming the file.
void RESTART_CHECK_GRID(hid_t file_id, std::string_view file);

// The blocks of the model's own modules.
void RESTART_WRITE_CLOCK(hid_t group);
void RESTART_READ_CLOCK(hid_t group);
void RESTART_WRITE_FLOW(hid_t group);
void RESTART_READ_FLOW(hid_t group);
void RESTART_WRITE_BOUNDARY(hid_t group);
void RESTART_READ_BOUNDARY(hid_t group);
void RESTART_WRITE_STRUCTURES(hid_t group);
void RESTART_READ_STRUCTURES(hid_t group);
void RESTART_WRITE_MET(hid_t group);
void RESTART_READ_MET(hid_t group);
void RESTART_WRITE_STATISTICS(hid_t group);
void RESTART_READ_STATISTICS(hid_t group);

// Reads the accumulators and sample counts of every statistics kind whose
// window is open at the model time from the restart group of the initial-
// condition file; a kind open with nothing stored is warned about.
void READ_STATISTICS_FILE();
// Whether a continuation writes every statistics dataset again: each window
// this run keeps closes at or after the time it continues from (the start
// time on the cards, else the clock of the initial-condition file's restart
// group). False when that time cannot be told.
bool STATISTICS_ALL_WRITTEN_AGAIN();

namespace qel::restart {

// Plain values and whole arrays as properties of a block. A write failure
// throws std::runtime_error (RESTART_WRITE turns it into its false); `get`
// returns false when the property is absent and ends the run when its
// length differs from the array's (a state of another run set-up).
void put(hid_t group, std::string_view name, float value);
void put(hid_t group, std::string_view name, double value);
void put(hid_t group, std::string_view name, int value);
void put(hid_t group, std::string_view name, bool value);
void put(hid_t group, std::string_view name, const float* values, std::size_t n);
void put(hid_t group, std::string_view name, const int* values, std::size_t n);
void put(hid_t group, std::string_view name, const double* values, std::size_t n);
bool get(hid_t group, std::string_view name, float& value);
bool get(hid_t group, std::string_view name, double& value);
bool get(hid_t group, std::string_view name, int& value);
bool get(hid_t group, std::string_view name, bool& value);
bool get(hid_t group, std::string_view name, float* values, std::size_t n);
bool get(hid_t group, std::string_view name, int* values, std::size_t n);
bool get(hid_t group, std::string_view name, double* values, std::size_t n);

// The fatal report of a restart state written by another set-up of the
// run (a field of another length, sediment continued without): "The
// restart state does not fit this run: " and `name`, naming the file.
[[noreturn]] void misfit(hid_t group, std::string_view name);

// The largest magnitude a real of the statistics block can hold: an
// accumulator of the flow's levels or currents as the flow block bounds
// them (a sum of currents times the samples the block counts for its
// window), every other real as the flow block's other reals.
double statistics_value_bound(hid_t group, std::string_view field);

// The first field of the statistics block `group` holding a count no run
// writes, with the line that says why; empty when there is none: a kind's
// sample count outside what the window the block keeps holds (0 to its
// length over its interval, plus one; that window's interval not above 0
// or its end before its start are named instead) and, when the file's
// clock time `file_seconds` is known (not negative), outside what the
// window held by that time; or a cell's wet samples of the flow
// ("hydroperiod") outside 0 to that count.
std::string statistics_count_misfit(hid_t group, double file_seconds, std::string& why);

// Arrays of any rank; unallocated arrays are skipped on both sides.
template <class A>
void put(hid_t group, std::string_view name, const A& a) {
  if (a.allocated() && a.size() > 0) put(group, name, a.data(), static_cast<std::size_t>(a.size()));
}
template <class A>
bool get(hid_t group, std::string_view name, A& a) {
  if (!a.allocated() || a.size() == 0) return false;
  return get(group, name, a.data(), static_cast<std::size_t>(a.size()));
}

}  // namespace qel::restart
