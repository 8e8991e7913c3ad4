// output_step.cpp - the output pass of one model time and the schedule that
// every global output family shares.
//
// The run calls OUTPUT_STEP once at the start time and once after every step.
// The pass decides nothing about times itself: it calls the writers of every
// output family in a fixed order, and the global writers ask OUTPUT_TIME_DUE,
// group by group, whether the group's next listed time has come.
//
// Matching a listed time. The model clock runs in steps of dt, which need not
// land on the listed times. A listed time t_k is due when the model time lies
// within a tolerance of it: a third of a step for the implicit scheme, half a
// step for the others. The clock is then moved onto t_k exactly (by less than
// the tolerance), so every dataset of the group carries the listed time and
// the next step starts from it. A listed time further than the tolerance from
// every model time is passed over; a list run out is never due again.
#include "output/output.h"

#include <cmath>

#include "FLOW_DATA.h"
#include "OUTPUT_DATA.h"
#include "base/messages.h"
#include "base/text_format.h"
#include "output/ascii_output.h"
#include "output/obs_cells.h"
#include "output/save_points.h"
#include "output/tecplot.h"

void OUTPUT_STEP() {
  using namespace OUTPUT_DATA;
  bool written = false;  // the progress line of this pass

  if (tecplot_on) TECPLOT_STEP();
  WRITE_GLOBAL_XMDF(written);
  if (super_on) WRITE_GLOBAL_SUPER(written);
  if (obs_on) WRITE_OBS_CELLS();
  if (save_points_on) WRITE_SAVE_POINTS();
}

bool OUTPUT_TIME_DUE(int group) {
  using namespace FLOW_DATA;
  OUTPUT_DATA::out_group_rec& g = OUTPUT_DATA::out_group(group);
  if (!g.on || g.next_time > g.ntimes) return false;

  const float tol = solution_scheme != 0 ? dt / 7200.0f : dt / 10800.0f;  // h

  // Pass over the listed times the model time has left behind, stopping at
  // the last one.
  int k = g.next_time;
  while (k < g.ntimes && static_cast<double>(timehrs) > g.times(k) + static_cast<double>(tol)) ++k;
  g.next_time = k;

  const float tk = static_cast<float>(g.times(k));
  if (!(tol > std::fabs(timehrs - tk))) return false;
  timehrs = tk;
  timesec = timehrs * 3600.0f;
  return true;
}

void OUTPUT_PROGRESS(bool& written, float time) {
  if (written) return;
  DIAG_MESSAGE(" ", " WRITING GLOBAL OUTPUT - " + qel::text::wide::fmt_f(time, 10, 4) + " hrs.");
  written = true;
}
