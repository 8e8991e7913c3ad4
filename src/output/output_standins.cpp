// Stand-ins of the output, statistics and hot-start routines until they are
// built: a run writes no solution files and starts cold.
#include "output/hotstart.h"
#include "output/debug_output.h"
#include "output/output.h"
#include "output/statistics.h"

#include "HOTSTART_DATA.h"
#include "OUTPUT_DATA.h"
#include "RUN_DATA.h"
#include "STATS_DATA.h"
#include "base/messages.h"

void OUTPUT_DEFAULT() {
  OUTPUT_DATA::obs_on = false;
  OUTPUT_DATA::save_points_on = false;
}
void OUTPUT_CARDS(std::string_view, bool& found) { found = false; }
void OUTPUT_FILES_INIT() {}
void OBS_CELL_FILES() {}
void SAVE_POINT_FILES() {}
void OUTPUT_PRINT() {}
void OUTPUT_STEP() {}

void STATISTICS_DEFAULTS() {
  STATS_DATA::stat_global = {};
  STATS_DATA::stat_flow = {};
  STATS_DATA::stat_sed = {};
  STATS_DATA::stat_sal = {};
  STATS_DATA::stat_wave = {};
}
void READ_STATISTICS_CARD(std::string_view, bool& found) { found = false; }
void PREPARE_STATISTICS() {}
void REPORT_STATISTICS() {}
void FLOW_STAT() {}
void SED_STAT() {}
void SAL_STAT() {}

void HOT_DEFAULT() {
  using namespace HOTSTART_DATA;
  cold_start = true;
  hot_at_time = hot_recurring = hot_out_on = ic_conc_missing = false;
  hot_interval = hot_time = 0.0f;
  last_out_time = -1.0f;
  hot_path = "Datasets/";
  ic_file = "Initial_Cond_File.h5";
  ic_path = "Datasets/";
  ic_time = -999.0f;
  hot_file = std::string(qel::trim_right(RUN_DATA::flow_path)) + "Hot_Start.h5";
}
void HOT_CARDS(std::string_view, bool& found) { found = false; }
void HOT_SUMMARY() {}
void HOT_READ() {}
void HOT_INIT() {}
void HOT_WRITE() {}

// The debug dump of a failed step: nothing is written yet.
void DEBUG_OUTPUT() {}
void DEBUG_XMDF() {}
// TIME_SERIES text files, in their plain form until the output writers land:
// the two header lines, then one line per record (time, then the values).
#include <fstream>

#include "base/platform.h"
#include "base/text_format.h"
#include "output/time_series.h"

void WRITE_TIME_SERIES_HEADER(std::string_view file, std::string_view series, std::string_view point, int n,
                              int second, double start_date) {
  std::ofstream out{std::string(qel::trim_right(file)), std::ios::trunc};
  out << "TIME_SERIES\n\"" << series << "\"  \"" << point << "\"  " << n + 1 << "  " << second << "  " << start_date
      << "\n";
}

void APPEND_TIME_SERIES(std::string_view file, int n, float time, const qel::Array1<float>& values) {
  const std::string name(qel::trim_right(file));
  if (!qel::file_exists(name)) DIAG_ERROR("Could not find output file: ", name);
  std::ofstream out{name, std::ios::app};
  std::string line = qel::text::fmt_f(time, 13, 3) + " ";
  for (int k = 1; k <= n; ++k) line += qel::text::fmt_f(values(k), 11, 4);
  out << line << "\n";
}
