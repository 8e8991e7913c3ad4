// hotstart_init.cpp - bringing the model in line with the state read from an
// initial-condition file before the first step: the clock, the statistics
// windows, wet and dry cells, the previous time level, the ghost cells of
// open boundaries, equilibrium concentrations when the file had none, and
// the start values from which the boundary forcing ramps.
//
// A file with a restart group (a hot-start file of this model) then has its
// exact state set from the group over what was derived here.
#include <algorithm>
#include <cmath>
#include <string>

#include "BND_DATA.h"
#include "FLOW_DATA.h"
#include "GRID_DATA.h"
#include "HOTSTART_DATA.h"
#include "SAL_DATA.h"
#include "SED_DATA.h"
#include "base/messages.h"
#include "base/text_format.h"
#include "base/time_lib.h"
#include "flow/flow.h"
#include "output/appended_files.h"
#include "output/hotstart.h"
#include "output/restart.h"
#include "sediment/sediment_step.h"

namespace {

using namespace HOTSTART_DATA;

// Below this a start time counts as not given.
constexpr float not_given = -1.0e-20f;

void set_clock() {
  using namespace FLOW_DATA;
  if (ic_time > not_given) {
    timehrs = ic_time;
  } else if (restart_read) {
    // The clock of the run that wrote the file, as it stood (timehrs and
    // timesec from the restart group).
  } else if (ic_state_time_read) {
    timehrs = ic_state_time;
  } else if (last_out_time > not_given) {
    timehrs = last_out_time;
  } else {
    timehrs = 0.0f;
  }
  if (restart_read && ic_time <= not_given) {
    time_start_sec = timesec;
  } else {
    time_start_sec = timehrs * 3600.0f;
    timesec = time_start_sec;
  }
  hot_start_time = timehrs;
  // A start time before the start of the run counts as none given: the
  // modeller is told which time the run starts from instead.
  if (!ic_time_card.empty() && ic_time <= not_given)
    DIAG_WARNING("A start time before the start of the run is taken as not given: " + ic_time_card,
                 "  Value:" + qel::text::wide::fmt_f(ic_time, 14, 4) + " hrs",
                 "  The run starts at:" + qel::text::wide::fmt_f(timehrs, 12, 4) + " hrs");
  // A run that starts at its end (within the clock's allowance) or after it
  // runs no step.
  if (tstop > 0.0f && !time_before_end(time_start_sec, tstop, dt0))
    DIAG_WARNING("The hot start time lies at or after the end of the run: no step is run",
                 "  Hot start time:" + qel::text::wide::fmt_f(timehrs, 12, 4) +
                     " hrs, end of the run:" + qel::text::wide::fmt_f(tstop / 3600.0f, 12, 4) + " hrs");
}

std::string report_line(const char* label, float hours) {
  return " " + std::string(label) + qel::text::wide::fmt_f(hours, 10, 3) + " hours";
}

// Wet and dry from the state read; a state without a wet cell lets water pond.
void wet_and_dry() {
  FLOW_WETDRY(0);
  const int ncells = GRID_DATA::ncells;
  int ndry = 0;
  for (int i = 1; i <= ncells; ++i) ndry += 1 - FLOW_DATA::iwet(i);
  if (ncells > 0 && ndry == ncells) {
    FLOW_DATA::ponding_on = true;
    FLOW_WETDRY(0);
  }
}

void previous_level() {
  using namespace FLOW_DATA;
  const int nd = GRID_DATA::ncellsd;
  for (int i = 1; i <= nd; ++i) {
    iwet1(i) = iwet(i);
    eta(i) = iwet(i) == 1 ? p(i) * gravinv : -999.0f;
    u1(i) = u(i);
    v1(i) = v(i);
    uv(i) = std::sqrt(u(i) * u(i) + v(i) * v(i));
    h1(i) = h(i);
    p1(i) = p(i);
  }
}

// The ghost cell behind each open-boundary face takes its cell's state; both
// get the cell's depth, never less than the minimum depth.
void open_boundary_ghosts() {
  using namespace FLOW_DATA;
  for (int s = 1; s <= BND_DATA::n_open_bnd; ++s) {
    const auto& string = BND_DATA::open_bnd(s);
    for (int j = 1; j <= string.nbcells; ++j) {
      const int i = string.cells(j);
      const int g = GRID_DATA::cell2cell(string.faces(j), i);
      if (g <= 0) continue;
      u(g) = u(i);
      v(g) = v(i);
      p(g) = p(i);
      eta(g) = eta(i);
      GRID_DATA::zb(g) = GRID_DATA::zb(i);
      const float depth = std::max(mindep, p(i) * gravinv - GRID_DATA::zb(i));
      h(i) = depth;
      h(g) = depth;
    }
  }
}

void equilibrium_concentrations() {
  using namespace SED_DATA;
  HIDING_EXPOSURE();
  TRANSPORT_CAPACITY();
  const int nd = GRID_DATA::ncellsd;
  for (int k = 1; k <= nsed; ++k)
    for (int i = 1; i <= nd; ++i) Ctkstar(i, k) = pbk(i, k, 1) * CtstarP(i, k);
  for (int k = 1; k <= nsed; ++k)
    for (int i = 1; i <= nd; ++i) {
      Ctk(i, k) = Ctkstar(i, k);
      Ctk1(i, k) = Ctk(i, k);
    }
}

// The level a boundary starts from: the state's, also at a dry cell (from
// its pressure, not the dry-cell mark -999).
float start_level(int c) { return FLOW_DATA::p(c) * FLOW_DATA::gravinv; }

template <class Records>
void boundary_starts(int n, Records& records) {
  for (int r = 1; r <= n; ++r) {
    auto& rec = records(r);
    for (int j = 1; j <= rec.nbcells; ++j) {
      const int c = rec.cells(j);
      if (rec.wse0.allocated() && j <= rec.wse0.size()) rec.wse0(j) = start_level(c);
      if constexpr (requires { rec.ubnd0; }) {
        if (rec.ubnd0.allocated() && j <= rec.ubnd0.size()) rec.ubnd0(j) = FLOW_DATA::u(c);
        if (rec.vbnd0.allocated() && j <= rec.vbnd0.size()) rec.vbnd0(j) = FLOW_DATA::v(c);
      }
    }
  }
}

void boundary_start_values() {
  using namespace BND_DATA;
  boundary_starts(n_tide_bnd, tide_bnd);
  boundary_starts(n_wse_bnd, wse_bnd);
  boundary_starts(n_mwse_bnd, mwse_bnd);
  boundary_starts(n_mwsevel_bnd, mwsevel_bnd);
  boundary_starts(n_nest_wse_bnd, nest_wse_bnd);
  boundary_starts(n_nest_wsevel_bnd, nest_wsevel_bnd);
  boundary_starts(n_tdb_wse_bnd, tdb_wse_bnd);
  boundary_starts(n_tdb_wsevel_bnd, tdb_wsevel_bnd);
  // The salinity of each salinity boundary cell at the start of this run.
  if (SAL_DATA::calc_salinity)
    for (int b = 1; b <= SAL_DATA::nsal_bnd; ++b) {
      sal_bnd_rec& r = SAL_DATA::sal_bnd(b);
      for (int j = 1; j <= r.ncells; ++j) r.cellval(j) = SAL_DATA::sal(r.cells(j));
    }
}

}  // namespace

void HOT_INIT() {
  set_clock();
  DIAG_MESSAGE(report_line("  Hot Start Time:   ", FLOW_DATA::timehrs),
               report_line("  Last Output Time: ", last_out_time));
  qel::warn_of_files_ahead_of_the_start();
  READ_STATISTICS_FILE();
  wet_and_dry();
  previous_level();
  open_boundary_ghosts();
  if (ic_conc_missing && SED_DATA::sed_on) equilibrium_concentrations();
  boundary_start_values();
  // The exact state of the run that wrote the file, over what was derived.
  if (restart_read) RESTART_READ(std::string(qel::trim_right(ic_file)));
  DIAG_MESSAGE(" *** Hot Start Initialization Complete ***");
}
