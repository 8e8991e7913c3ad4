// Stand-ins of the output, statistics and hot-start routines not built yet:
// no text output (ASCII super file, Tecplot, observation cells, save points),
// no statistics, and a cold start.
#include "output/ascii_output.h"
#include "output/debug_output.h"
#include "output/hotstart.h"
#include "output/obs_cells.h"
#include "output/output.h"
#include "output/save_points.h"
#include "output/statistics.h"
#include "output/tecplot.h"

#include "HOTSTART_DATA.h"
#include "OUTPUT_DATA.h"
#include "RUN_DATA.h"
#include "STATS_DATA.h"
#include "base/messages.h"

void OBS_CELL_FILES() {}
void SAVE_POINT_FILES() {}
void OUTPUT_PRINT() {}
void WRITE_OBS_CELLS() {}
void WRITE_SAVE_POINTS() {}
void WRITE_TECPLOT_FIRST() {}
void WRITE_TECPLOT_ZONE() {}
void WRITE_SUPER_FILE(std::string_view) {}
void WRITE_SCATTER_SET(std::string_view, std::string_view) {}
void WRITE_SCALAR_DAT(std::string_view, std::string_view, std::string_view, const qel::Array1<float>&) {}
void WRITE_VECTOR_DAT(std::string_view, std::string_view, std::string_view, const qel::Array1<float>&,
                      const qel::Array1<float>&) {}
void WRITE_GLOBAL_SUPER(bool&) {}
void DEBUG_ASCII() {}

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
