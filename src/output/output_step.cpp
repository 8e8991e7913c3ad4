// output_step.cpp - the output pass of one model time and the schedule that
// every global output family shares.
//
// The run calls OUTPUT_STEP once at the start time and once after every step.
// The pass decides nothing about times itself: it calls the writers of every
// output family in a fixed order, and the global writers ask OUTPUT_TIME_DUE,
// group by group, whether the group's next listed time has come.
//
// Matching a listed time. The model clock runs in steps of dt, which need not
// land on the listed times, and no output moves it: the flow of a step has
// integrated the whole step. A listed time is due at the first step at or
// after it, allowing only for the clock's rounding (time_clock_allowance:
// two units in the last place of the clock, or a thousandth of a step up to
// a second); listed times that one step passes together are written once. The datasets
// are stamped with the listed time where the step's time differs from it by
// rounding only, else with the step's time. A list run out is never due again.
#include "output/output.h"

#include <cmath>

#include "FLOW_DATA.h"
#include "HOTSTART_DATA.h"
#include "OUTPUT_DATA.h"
#include "base/messages.h"
#include "base/text_format.h"
#include "base/time_lib.h"
#include "output/ascii_output.h"
#include "output/obs_cells.h"
#include "output/save_points.h"
#include "output/tecplot.h"

void OUTPUT_STEP() {
  using namespace OUTPUT_DATA;
  bool written = false;  // the progress line of this pass

  // The Tecplot history of a continued run goes on after the times the
  // solution files hold.
  if (tecplot_on && FLOW_DATA::timehrs > HOTSTART_DATA::last_out_time) TECPLOT_STEP();
  WRITE_GLOBAL_XMDF(written);
  if (super_on) WRITE_GLOBAL_SUPER(written);
  if (obs_on) WRITE_OBS_CELLS();
  if (save_points_on) WRITE_SAVE_POINTS();
}

bool OUTPUT_TIME_DUE(int group) {
  using namespace FLOW_DATA;
  OUTPUT_DATA::out_group_rec& g = OUTPUT_DATA::out_group(group);
  if (!g.on) return false;
  // Asked again in the same pass (the ASCII writer after the XMDF one).
  if (g.due_step == ntime && g.due_clock == timehrs) {
    OUTPUT_DATA::out_time = g.stamp;
    return true;
  }
  // The clock in hours from its seconds: timehrs, a float of hours, resolves
  // less than timesec once a run has gone on for long.
  const double now = static_cast<double>(timesec) / 3600.0;
  const double rounding = time_clock_allowance(timesec, dt) / 3600.0;  // h
  // Listed times at or before the step before the run's start (a continued
  // run's) are not this run's: that step wrote them. A later one is due at
  // the start step, where the earlier run wrote it too, stamped alike. Those
  // the files a continuation appends to hold already are due all the same:
  // each dataset skips the steps its own file holds.
  const double before_start =
      (static_cast<double>(time_start_sec) - static_cast<double>(qel::step_to_the_start())) / 3600.0;
  while (g.next_time <= g.ntimes && g.times(g.next_time) <= before_start + rounding) ++g.next_time;
  if (g.next_time > g.ntimes) return false;

  if (g.times(g.next_time) > now + rounding) return false;
  int k = g.next_time;
  while (k < g.ntimes && g.times(k + 1) <= now + rounding) ++k;
  g.next_time = k + 1;

  g.due_step = ntime;
  g.due_clock = timehrs;
  g.stamp = std::fabs(now - g.times(k)) <= rounding ? static_cast<float>(g.times(k)) : timehrs;
  OUTPUT_DATA::out_time = g.stamp;
  return true;
}

float qel::step_to_the_start() {
  const float held = HOTSTART_DATA::step_before_start;
  return held > 0.0f ? held : FLOW_DATA::dt;
}

double qel::previous_step_time() {
  using namespace FLOW_DATA;
  const float step = timesec == time_start_sec ? step_to_the_start() : dt;
  return static_cast<double>(timesec) - static_cast<double>(step);
}

void OUTPUT_PROGRESS(bool& written, float time) {
  if (written) return;
  DIAG_MESSAGE(" ", " WRITING GLOBAL OUTPUT - " + qel::text::wide::fmt_f(time, 10, 4) + " hrs.");
  written = true;
}
