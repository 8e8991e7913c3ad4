// flow_run.cpp - the flow run loop and the time stepping.
//
// Each step is opened by ADVANCE_TIME_STEP and closed by FLOW_UPDATE; between
// them run the wave coupling, the hydrodynamics, the sediment and salinity
// steps, hot-start writing, output and statistics, in that order.
//
// Step size: the hydrodynamics asks for a smaller step by setting
// flow_status 3. The step is then halved, dt = dt0 / 2^ndtred, down to
// dt0/16 here. It is doubled back one halving at a time once the pressure
// correction has settled (its residual below 1 % of the target from the
// second step on, or below 10 % from the fourth), and only when the model time
// lies on a multiple of the larger step, so that output times stay on the grid
// of the input step.
//
// The run ends when the clock lies within its rounding allowance of the end
// (time_before_end): an end the steps land on, as the hours of the card held
// in single precision put it, takes no step more.
#include "run/flow_run.h"

#include <cmath>

#include "FLOW_DATA.h"
#include "MET_DATA.h"
#include "GRID_DATA.h"
#include "HOTSTART_DATA.h"
#include "RUN_DATA.h"
#include "SAL_DATA.h"
#include "SED_DATA.h"
#include "STATS_DATA.h"
#include "STEER_DATA.h"
#include "coupling/steering.h"
#include "flow/flow.h"
#include "flow/old_level.h"
#include "output/hotstart.h"
#include "output/output.h"
#include "output/statistics.h"
#include "run/flow_init.h"
#include "base/messages.h"
#include "base/platform.h"
#include "run/run_files.h"
#include "run/step_team.h"
#include "base/text_format.h"
#include "base/time_lib.h"
#include "salinity/salinity.h"
#include "sediment/sediment.h"
#include "sediment/sediment_iteration.h"

namespace {

// The output pass. A continued run appending to the files of the run it
// continues makes every pass: each dataset and series skips the times its
// own file holds, so a pass the earlier run left unfinished is completed.
//
// A run started from a hot-start file of this model samples its statistics
// at every time from its start on, also where the solution file already holds
// the time: the file carries the statistics as they stood before the sample
// of its own step. Other continued runs sample after the times the solution
// file holds.
void output_pass() {
  OUTPUT_STEP();
  if (FLOW_DATA::timehrs > HOTSTART_DATA::last_out_time || HOTSTART_DATA::restart_read) {
    if (STATS_DATA::stat_flow.on) FLOW_STAT();
    if (STATS_DATA::stat_sed.on) SED_STAT();
    if (STATS_DATA::stat_sal.on) SAL_STAT();
    if (STATS_DATA::stat_wave.on) WAVE_STAT();
    qel::finish_statistics_writes();
  }
}

// Elapsed clock time, speed and the clock time still to go.
void clock_report() {
  using namespace FLOW_DATA;
  const double clock_seconds = time_datetime2sec() - RUN_DATA::clock_start;
  const float speed = clock_seconds > 0.0 ? static_cast<float>(timesec / clock_seconds) : 0.0f;
  const double remaining = speed > 0.0f ? static_cast<double>((tstop - timesec) / speed) : 0.0;
  std::string elapsed_text(64, ' '), remaining_text(64, ' ');
  time_sec2str(clock_seconds, elapsed_text);
  time_sec2str(remaining, remaining_text);
  DIAG_MESSAGE(" ", "Elapsed Clock Time:  " + std::string(qel::trim_right(elapsed_text)));
  DIAG_MESSAGE("Computational Speed: " + qel::text::wide::fmt_f(speed, 10, 3));
  DIAG_MESSAGE("Remaining Clock Time: " + std::string(qel::trim_right(remaining_text)));
}

}  // namespace

void RUN_FLOW_MODEL() {
  FLOW_INIT();
  WRITE_START_REPORT();
  output_pass();

  while (time_before_end(FLOW_DATA::timesec, FLOW_DATA::tstop, FLOW_DATA::dt0)) {
    ADVANCE_TIME_STEP();
    if (STEER_DATA::wave_on) WAVE_EVAL();
    qel::run::step_team_begin();
    FLOW_IMP();
    if (SED_DATA::sed_on) SED_IMP();
    if (SAL_DATA::calc_salinity) SAL_IMP();
    qel::run::step_team_end();  // the writers' time is not the team's
    if (HOTSTART_DATA::hot_out_on) HOT_WRITE();
    output_pass();
    FLOW_UPDATE();
  }

  if (SED_DATA::sed_on) SED_ITERATION_WARNING();
  qel::run::step_team_finish();
  CLOSE_OUTPUT_FILES();
  FINISH_STATISTICS();
  FINISH_HOT_START();
  WRITE_END_REPORT();
  RELEASE_FLOW_ARRAYS();
}

void ADVANCE_TIME_STEP() {
  using namespace FLOW_DATA;
  ntime = ntime + 1;

  if (ntime == 11 || (nreport > 0 && ntime % nreport == 0)) clock_report();

  bool changed = false;
  if (flow_status == 3 && dt0 / dt <= 8.0f) {
    // Halve the step.
    qel::console_write_line(qel::text::free_line({"Time Step Reduced"}));
    ndtred = ndtred + 1;
    dt = dt0 / std::pow(2.0f, static_cast<float>(ndtred));
    changed = true;
  } else if (ndtred > 0 && ndtsteps >= 2 &&
             (resnorm(1) < pres_target_res / 100.0f || (ndtsteps >= 4 && resnorm(1) < pres_target_res / 10.0f))) {
    // Double back one halving when the time lies on a multiple of the larger step.
    const float candidate = dt0 / std::pow(2.0f, static_cast<float>(ndtred - 1));
    const float rtime = std::fmod(timesec + candidate, candidate);
    const double err = std::fabs(static_cast<double>(rtime)) / static_cast<double>(candidate);
    qel::console_write_line(qel::text::free_line({"rtime: ", rtime, ", err: ", err}));
    if (rtime < 0.01f || err < 0.01) {
      dt = candidate;
      ndtred = ndtred - 1;
      changed = true;
    }
  }
  ndtsteps = changed ? 1 : ndtsteps + 1;

  // The input step moves the clock on up to the run's end (checked at
  // set-up); a reduced one may not, far into a run.
  if (!time_clock_moves(timesec, dt)) time_clock_stopped(timesec, dt, dt0);
  timesec = timesec + dt;
  timehrs = timesec / 3600.0f;
  ramp = time_ramp(timehrs, rampdur);

  // The three-level scheme needs two earlier levels a step apart.
  tscheme = (ntime > 1 && impl_weight > 1e-4f && std::fabs(dt - dtprev) < 1e-4f) ? 2 : 1;
}

void FLOW_UPDATE() {
  using namespace FLOW_DATA;
  const int ncells = GRID_DATA::ncells;
  const int ncellsd = GRID_DATA::ncellsd;
  const int nmaxfaces = GRID_DATA::nmaxfaces;
  const bool three_level = impl_weight > 1e-4f && sol_scheme == 0;
  const bool sediment = SED_DATA::sed_on;
  const bool sorting = sediment && !SED_DATA::single_size;
  const bool salinity = SAL_DATA::calc_salinity;
  dtprev = dt;
  const bool rain = MET_DATA::rainevap_on;
  // A step taken on two levels (the first, or one whose length changed)
  // ended with its water alone: the history starts afresh from the new
  // level (old_level.h), and the older level took no rain since.
  const bool afresh = three_level && qel::flow::history_restarts();

#pragma omp parallel if (GRID_DATA::ncells > qel::team_min_cells)
  {
    if (afresh) {
#pragma omp for schedule(static)
      for (int i = 1; i <= ncellsd; ++i) {
        u2(i) = u(i);
        v2(i) = v(i);
        h2(i) = h(i);
        p2(i) = p(i);
        prem2(i) = prem(i);
        for (int k = 1; k <= nmaxfaces; ++k) flux2(k, i) = flux(k, i);
      }
    } else if (three_level) {
#pragma omp for schedule(static)
      for (int i = 1; i <= ncellsd; ++i) {
        // The older level is the old level this step read: the held level of
        // an active cell that has just wetted (old_level.h), not its carried
        // p1. A ghost holds no water of its own. The rain less evaporation
        // a wet level took at the end of the step is no change the flow made:
        // it joins the older level too (its remainder kept below p2's last
        // digit), so the next time term does not extrapolate it again.
        const bool active = i <= ncells;
        u2(i) = u1(i);
        v2(i) = v1(i);
        for (int k = 1; k <= nmaxfaces; ++k) flux2(k, i) = flux1(k, i);
        h2(i) = active ? qel::flow::old_depth(i) : h1(i);
        p2(i) = active ? qel::flow::old_pressure(i) : p1(i);
        prem2(i) = active ? qel::flow::old_remainder(i) : prem1(i);
        // The rain of a run continued without rain from a rainy one's
        // restart block (the copy after reading it) too: its first step
        // would otherwise carry that run's last rain forward once more (a
        // beach whose rain stopped at a hot start held 36 m^3 it was not
        // given).
        if (active && iwet(i) == 1 && (rain || hrain(i) != 0.0f)) {
          // As FLOW_RAINEVAP raised the level.
          const double level = static_cast<double>(p2(i)) + 9.81f * hrain(i) + prem2(i);
          p2(i) = static_cast<float>(level);
          prem2(i) = static_cast<float>(level - static_cast<double>(p2(i)));
          h2(i) = h2(i) + hrain(i);
        }
      }
      // implicit barrier: the three-level copies read the old previous level
    }

#pragma omp for schedule(static) nowait
    for (int i = 1; i <= ncellsd; ++i) {
      iwet1(i) = iwet(i);
      hdry1(i) = hdry(i);
      hrain1(i) = afresh ? 0.0f : hrain(i);
      if (!rain) hrain(i) = 0.0f;  // no step of this run rains
      for (int k = 1; k <= nmaxfaces; ++k) flux1(k, i) = flux(k, i);
      u1(i) = u(i);
      v1(i) = v(i);
      p1(i) = p(i);
      prem1(i) = prem(i);
      h1(i) = h(i);
      if (sol_scheme == 0) {
        pp(i) = 0.0f;
        dppx(i) = 0.0f;
        dppy(i) = 0.0f;
      }
    }

    if (sediment) {
      // One cell's iteration makes all its copies, in this order; each copy
      // runs over its own array's classes or bed layers.
      using namespace SED_DATA;
      const bool three_level_sed = impl_weight > 1e-4f;
#pragma omp for schedule(static) nowait
      for (int i = 1; i <= ncellsd; ++i) {
        zb1(i) = GRID_DATA::zb(i);
        if (three_level_sed)
          for (int k = 1; k <= ctk2.size(2); ++k) ctk2(i, k) = afresh ? Ctk(i, k) : Ctk1(i, k);
        if (afresh && ctk_exchanged.size() > 0)  // the older level took no exchange since
          for (int k = 1; k <= ctk_exchanged.size(2); ++k) ctk_exchanged(i, k) = 0.0f;
        for (int k = 1; k <= Ctk1.size(2); ++k) Ctk1(i, k) = Ctk(i, k);
        if (conc_profile > 0) {
          if (three_level_sed)
            for (int k = 1; k <= btk2.size(2); ++k) btk2(i, k) = afresh ? btk(i, k) : btk1(i, k);
          for (int k = 1; k <= btk1.size(2); ++k) btk1(i, k) = btk(i, k);
        }
        if (sorting) {
          for (int k = 1; k <= pbk1.size(2); ++k) pbk1(i, k) = pbk(i, k, 1);
          for (int l = 1; l <= db1.size(2); ++l) db1(i, l) = db(i, l);
        }
      }
    }

    if (salinity) {
      using namespace SAL_DATA;
      if (three_level) {
#pragma omp for schedule(static)
        for (int i = 1; i <= ncellsd; ++i) {
          sal_old2(i) = afresh ? sal(i) : sal_old(i);
          sal_old2_rem(i) = afresh ? sal_rem(i) : sal_old_rem(i);
        }
      }
#pragma omp for schedule(static)
      for (int i = 1; i <= ncellsd; ++i) {
        sal_old(i) = sal(i);
        sal_old_rem(i) = sal_rem(i);
      }
    }
  }
}

void FLOW_END() { RELEASE_FLOW_ARRAYS(); }

void FLOW_AVERAGE_1D() {
  using namespace FLOW_DATA;
  if (make_flow_1d != 1) return;
  const int ni = GRID_DATA::ni;
  const int nj = GRID_DATA::nj;
  for (int ic = 1; ic <= ni; ++ic) {
    float su_ = 0.0f, sv_ = 0.0f, sp_ = 0.0f;
    int count = 0;
    for (int jr = 1; jr <= nj; ++jr) {
      const int i = GRID_DATA::full2act(ic + (jr - 1) * ni);
      if (i <= 0) continue;
      su_ += u(i);
      sv_ += v(i);
      sp_ += p(i);
      ++count;
    }
    if (count == 0) continue;
    const float um = su_ / count, vm = sv_ / count, pm = sp_ / count;
    for (int jr = 1; jr <= nj; ++jr) {
      const int i = GRID_DATA::full2act(ic + (jr - 1) * ni);
      if (i <= 0) continue;
      u(i) = um;
      v(i) = vm;
      p(i) = pm;
      uv(i) = std::sqrt(um * um + vm * vm);
    }
  }
}
