// timers.h - named stop-watches that add up clock and CPU time over
// start/stop intervals, and the table that reports them.
//
// A watch is found by its name (cut or blank-padded to 30 characters); a new
// name takes the next free record of a table of 50. Times are double seconds
// from time_cpu and time_datetime2sec.
#pragma once

#include <optional>
#include <string>
#include <string_view>

#include "qel_array.h"

struct watch_rec {
  bool started = false;  // set by the first start, never cleared
  bool running = false;
  std::string name = std::string(30, ' ');
  double cpu_start = 0.0;    // CPU time at the last start
  double cpu_total = 0.0;    // accumulated CPU time
  double clock_start = 0.0;  // clock time at the last start
  double clock_total = 0.0;  // accumulated clock time
};

namespace WATCH_DATA {

inline constexpr int max_watches = 50;
inline qel::Array1<watch_rec> watches;  // 1..max_watches once initialised
inline int nwatches = 0;                // watches in use
inline watch_rec watch_template;        // the record every watch starts from

}  // namespace WATCH_DATA

// Count 0 and a blank template.
void watch_defaults();

// Allocates the 50 records, each a copy of the template.
void watch_init();

// Releases the table and sets the count to 0.
void watch_release();

// The line of the settings summary.
void watch_summary();

// Index of the watch of that name; a new name takes the next free record.
// A 51st name is fatal.
int watch_index(std::string_view name);

// Starts the watch (creating it when new) and returns its index. Starting a
// running watch is a warning; it keeps its first start times.
int watch_start(std::string_view name);

// Stops the watch chosen by index, when one is given, else by name, and
// returns its accumulated clock time. Without either, with an index outside
// 1..50, or for a watch never started: fatal. Stopping a watch that is not
// running adds nothing.
double watch_stop(std::optional<std::string_view> name = std::nullopt, std::optional<int> index = std::nullopt);

// The table of all watches: name, clock time and CPU time, in index order.
void watch_report();
