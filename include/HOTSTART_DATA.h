// HOTSTART_DATA - cold or hot start, the initial-condition file and time, and
// the hot-start output settings. Times are model hours.
#pragma once

#include <string>

namespace HOTSTART_DATA {

inline bool cold_start = true;                    // no initial-condition file is read
inline std::string ic_file = "Initial_Cond_File.h5";
inline std::string ic_path = "Datasets/";
inline float ic_time = -999.0f;                   // h; negative: not given
inline std::string ic_time_card;                  // the card that gave ic_time; empty: none
inline float last_out_time = -1.0f;               // h; last time the solution file already holds
inline float hot_start_time = 0.0f;               // h
inline bool ic_conc_missing = false;
inline bool hot_out_on = false;                   // the run writes hot-start files
inline bool hot_at_time = false;
inline float hot_time = 0.0f;                     // h
inline bool hot_recurring = false;
inline float hot_interval = 0.0f;                 // h
inline std::string hot_interval_card;             // the card that gave the interval
inline std::string hot_file = "Hot_Start.h5";
inline std::string hot_path = "Datasets/";
inline bool hot_file_named = false;               // a card named hot_file
// What the initial-condition file gave: the time stored with the state taken
// (h; the level's, else the current's), and whether it held a restart group.
inline bool ic_state_time_read = false;
inline float ic_state_time = -999.0f;
inline bool restart_read = false;
// The step (s) that took the writing run to the state read, when its restart
// group holds it; 0 otherwise (the step before the start is then taken to be
// the card step).
inline float step_before_start = 0.0f;
// Whether the flow block of the restart group read carries the mark that
// its dry cells' held depths are the water they hold (written since the
// mark was); an unmarked file's dry cells hold the water of their written
// level instead (see FLOW_INIT).
inline bool restart_held_water = false;
// Whether the bed of the restart group read is not this run's: a run
// without sediment continuing a file whose sediment block holds the bed its
// sediment moved. The run keeps the grid's bed and the file's levels over
// it (the depths of the flow block are formed again; see FLOW_INIT).
inline bool restart_bed_left = false;
// The schedule of this run's writes: set at the first step; the single time
// written, the multiples of the interval passed so far, the files written.
inline bool hot_schedule_set = false;
inline bool hot_time_written = false;
inline double hot_intervals_passed = 0.0;
inline int hot_writes = 0;

// Names by which the run driver knows two of these.
inline bool& hot_write_on = hot_out_on;
inline float& last_output_hrs = last_out_time;

}  // namespace HOTSTART_DATA
