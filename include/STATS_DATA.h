// STATS_DATA - windows, sample counters and accumulators of the flow,
// sediment, salinity and wave statistics.
#pragma once

#include <string>

namespace STATS_DATA {

// Settings and progress of one kind of statistics (times in seconds once set by a card).
struct stat_window_rec {
  bool on = false;
  int nsamples = 0;
  float tstart = -1.0f;
  float tend = -1.0f;
  float tinterval = -1.0f;
};

inline stat_window_rec stat_global;
inline stat_window_rec stat_flow;
inline stat_window_rec stat_sed;
inline stat_window_rec stat_sal;
inline stat_window_rec stat_wave;
inline std::string stat_file;
inline std::string stat_path;

}  // namespace STATS_DATA
