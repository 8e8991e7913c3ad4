// Stand-ins of the hot-start routines not built yet: a cold start.
#include "output/hotstart.h"

#include "HOTSTART_DATA.h"
#include "RUN_DATA.h"
#include "base/messages.h"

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
