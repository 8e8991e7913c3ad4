// RUN_DATA - the run's own state: the version record, the run-file names and
// the diagnostic file through which every message of the run is written.
#pragma once

#include <string>
#include <vector>

#include "base/platform.h"

namespace RUN_DATA {

// Version record, printed by the banner.
inline float ver_number = 0.0f;
inline int ver_revision = 0;
inline bool ver_release = false;
inline std::string ver_date;  // mm/dd/yyyy

// The one handle of the diagnostic file; every writer and every summary of
// the model opens, writes and closes the file through it.
inline qel::TextUnit diag_unit;
inline std::string diag_file;  // directory + "QEL_DIAG.txt"

// The command-line arguments of the program, as the run driver received them.
inline std::vector<std::string> run_args;

// Card file and the names derived from it.
inline std::string flow_path;    // directory of the card file with its final separator, or empty
inline std::string flow_name;    // stem of the card-file name
inline std::string card_file;    // stem + ".qelcards", later prefixed by flow_path
inline std::string params_file;  // flow_path + flow_name + "_mp.h5"

// Number of the card "QEL_VERSION"; 0 when the card file has none.
inline float input_version = 0.0f;

// Clocks at the start report.
inline double cpu_start = 0.0;
inline double clock_start = 0.0;

}  // namespace RUN_DATA
