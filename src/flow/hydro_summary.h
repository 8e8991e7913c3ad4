// hydro_summary.h - the hydrodynamics section of the run summary.
#pragma once

#include <string>
#include <vector>

namespace qel {

// The lines of the hydrodynamics section, from the resolved flow settings
// (after PREPARE_FLOW); REPORT_HYDRO_SETTINGS writes them to the console and
// then to the diagnostic file.
std::vector<std::string> hydro_summary_lines();

}  // namespace qel
