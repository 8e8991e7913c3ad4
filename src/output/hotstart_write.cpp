// hotstart_write.cpp - the hot-start file: the state at the end of a step,
// from which a later run starts.
//
// A write is due at the first step that reaches the requested time, and at
// the first step that reaches each later multiple of the interval, once
// each: the model clock need not hit those times exactly. The file is
// written under a temporary name beside the hot-start file and renamed over
// it only when complete, so a failed write leaves the earlier file whole.
#include <cmath>
#include <cstdio>
#include <filesystem>
#include <string>

#include "FLOW_DATA.h"
#include "GRID_DATA.h"
#include "HOTSTART_DATA.h"
#include "SAL_DATA.h"
#include "SED_DATA.h"
#include "base/messages.h"
#include "base/platform.h"
#include "base/text_format.h"
#include "base/time_lib.h"
#include "io/xmdf.h"
#include "output/hotstart.h"
#include "output/restart.h"
#include "output/xmdf_output.h"

namespace {

using namespace HOTSTART_DATA;

// Seconds by which a step may fall short of a requested time and still meet
// it: the clock's rounding.
double time_tolerance() { return time_clock_allowance(FLOW_DATA::timesec, FLOW_DATA::dt); }

// Whole multiples of the interval reached at `seconds`.
double intervals_at(double seconds) {
  return std::floor((seconds + time_tolerance()) / (static_cast<double>(hot_interval) * 3600.0));
}

// At the first call, times reached before this step (an earlier run's, or
// the start time) are not due any more.
void set_schedule() {
  hot_schedule_set = true;
  const double start = static_cast<double>(FLOW_DATA::timesec) - static_cast<double>(FLOW_DATA::dt);
  if (hot_at_time && static_cast<double>(hot_time) * 3600.0 <= start + time_tolerance()) hot_time_written = true;
  if (hot_recurring && hot_interval > 0.0f) hot_intervals_passed = intervals_at(start);
}

bool due() {
  if (!hot_schedule_set) set_schedule();
  const double now = static_cast<double>(FLOW_DATA::timesec);
  bool write = false;
  if (hot_at_time && !hot_time_written && now + time_tolerance() >= static_cast<double>(hot_time) * 3600.0) {
    hot_time_written = true;
    write = true;
  }
  // An interval of 0 (or less) never falls due.
  if (hot_recurring && hot_interval > 0.0f) {
    const double passed = intervals_at(now);
    if (passed > hot_intervals_passed) {
      hot_intervals_passed = passed;
      write = true;
    }
  }
  return write;
}

std::string numbered(const char* name, int n) { return name + std::to_string(n); }

void write_state(const std::string& file) {
  using namespace FLOW_DATA;
  const float time = timehrs;
  WRITE_XMDF_SCALAR(file, hot_path, "Water_Pressure", p, "m^2/s^2", time, 1);
  WRITE_XMDF_SCALAR(file, hot_path, "Water_Elevation", eta, "m", time, 1);
  WRITE_XMDF_VECTOR(file, hot_path, "Current_Velocity", u, v, "m/s", time, 1);

  if (SED_DATA::sed_on) {
    using namespace SED_DATA;
    const int nd = GRID_DATA::ncellsd;
    qel::Array1<float> field(nd);
    for (int i = 1; i <= nd; ++i) field(i) = -GRID_DATA::zb(i);
    WRITE_XMDF_SCALAR(file, hot_path, "Depth", field, "m", time, 1);
    if (nsed == 1) {
      for (int i = 1; i <= nd; ++i) field(i) = Ctk(i, 1);
      WRITE_XMDF_SCALAR(file, hot_path, "Concentration", field, "kg/m^3", time, 1);
    } else {
      for (int n = 1; n <= nsed; ++n) {
        for (int i = 1; i <= nd; ++i) field(i) = Ctk(i, n);
        WRITE_XMDF_SCALAR(file, hot_path, numbered("Concentration_", n), field, "kg/m^3", time, 1);
      }
      for (int k = 1; k <= nlay; ++k) {
        for (int i = 1; i <= nd; ++i) field(i) = db(i, k);
        WRITE_XMDF_SCALAR(file, hot_path, "Thickness_(" + std::to_string(k) + ")", field, "m", time, 1);
        for (int n = 1; n <= nsed; ++n) {
          for (int i = 1; i <= nd; ++i) field(i) = pbk(i, n, k);
          WRITE_XMDF_SCALAR(file, hot_path, numbered("Fraction_", n) + "(" + std::to_string(k) + ")", field,
                            "none", time, 1);
        }
      }
    }
  }
  if (SAL_DATA::calc_salinity) WRITE_XMDF_SCALAR(file, hot_path, "Salinity", SAL_DATA::sal, "ppt", time, 1);
}

// What a failed write leaves: the torn temporary goes (when it can), and
// the earlier file, when there is one, is untouched.
[[noreturn]] void write_failed() {
  const std::string file(qel::trim_right(hot_file));
  const std::string temporary = file + ".tmp";
  std::error_code ec;
  std::filesystem::remove(temporary, ec);
  const std::string left = "  The unfinished file could not be removed: " + temporary;
  const std::string earlier = "  The earlier hot start file is left as it was";
  DIAG_ERROR("Could not write hot start file: ", file, qel::file_exists(temporary) ? OptText(left) : OptText(),
             qel::file_exists(file) ? OptText(earlier) : OptText());
}

// The complete file could not take the hot-start file's name: it stays
// under its temporary one, said in the message.
[[noreturn]] void rename_failed(const std::string& temporary) {
  const std::string file(qel::trim_right(hot_file));
  const std::string earlier = "  The earlier hot start file is left as it was";
  DIAG_ERROR("Could not write hot start file: ", file, "  The complete file could not be renamed; it is left as: " + temporary,
             qel::file_exists(file) ? OptText(earlier) : OptText());
}

}  // namespace

void HOT_WRITE() {
  if (!due()) return;
  const std::string line = qel::text::free_line({"Writing Hotstart File at: ", FLOW_DATA::timehrs, " hrs"});
  qel::write_summary({"", line});
  HOT_WRITE_NOW();
}

void HOT_WRITE_NOW() {
  const std::string file(qel::trim_right(hot_file));
  const std::string temporary = file + ".tmp";
  if (qel::file_exists(temporary) && !qel::delete_file(temporary)) write_failed();
  hid_t id = H5I_INVALID_HID;
  if (xmdf::create_file(temporary, true, id) < 0 || xmdf::close_file(id) < 0) write_failed();
  qel::remove_on_write_failure(temporary);
  write_state(temporary);
  if (!RESTART_WRITE(temporary)) write_failed();
  // A continuation from this hot start takes the records after its time
  // from the series files: those kept open and buffered (the structures'
  // flows) reach their files before the hot start is made whole, or a kill
  // after it would lose them.
  std::fflush(nullptr);
  if (!qel::rename_file(temporary, file)) rename_failed(temporary);
  qel::remove_on_write_failure("");
  ++hot_writes;
}

void FINISH_HOT_START() {
  if (!hot_out_on) return;
  if (hot_at_time && !hot_time_written) {
    DIAG_WARNING("Hot start file was not written: the run did not reach the hot start time",
                 "  File: " + std::string(qel::trim_right(hot_file)),
                 "  Time: " + qel::text::wide::fmt_f(hot_time, 10, 4) + " hrs");
  } else if (hot_recurring && hot_interval > 0.0f && hot_writes == 0) {
    DIAG_WARNING("Hot start file was not written: the run did not reach the hot start interval",
                 "  File: " + std::string(qel::trim_right(hot_file)),
                 "  Interval: " + qel::text::wide::fmt_f(hot_interval, 10, 4) + " hrs");
  }
}
