// statistics_restart.cpp - statistics windows across a restart: the sample
// counts and accumulators of every kind are kept in the restart group of a
// hot-start file, and a run started from it continues the windows open at
// its start time.
#include <algorithm>
#include <cmath>
#include <limits>
#include <string>
#include <utility>
#include <vector>

#include "FLOW_DATA.h"
#include "HOTSTART_DATA.h"
#include "SAL_DATA.h"
#include "SED_DATA.h"
#include "STATS_DATA.h"
#include "STEER_DATA.h"
#include "base/input_bounds.h"
#include "base/messages.h"
#include "base/platform.h"
#include "base/text_format.h"
#include "base/time_lib.h"
#include "io/xmdf.h"
#include "output/restart.h"

namespace {

using namespace STATS_DATA;
using qel::Array1;

// What an accumulator gathers, for the bound of its restart values: a
// level or a current of the flow (its largest, or their sum over the
// window's samples) is bounded as the flow block bounds that field; every
// other accumulator as the flow and sediment blocks bound their other reals.
enum class gathers { other, level, current, current_sum };

struct accumulator_rec {
  const char* name;
  Array1<float>* array;
  gathers what = gathers::other;
};

struct kind_rec {
  const char* name;
  const char* card;  // the card of the window
  stat_window_rec* window;
  std::vector<accumulator_rec> accumulators;
};

std::vector<kind_rec> kinds() {
  return {
      {"Flow",
       "FLOW_STATISTICS",
       &stat_flow,
       {{"cur_max_mag", &cur_max_mag, gathers::current},
        {"cur_max_x", &cur_max_x, gathers::current},
        {"cur_max_y", &cur_max_y, gathers::current},
        {"water_level_max", &water_level_max, gathers::level},
        {"cur_res_mag", &cur_res_mag, gathers::current},
        {"cur_res_x", &cur_res_x, gathers::current_sum},
        {"cur_res_y", &cur_res_y, gathers::current_sum},
        {"flow_curv", &flow_curv},
        {"hydroperiod", &hydroperiod},
        {"water_level_grad_max", &water_level_grad_max},
        {"cur_grad_max", &cur_grad_max},
        {"pres_res_avg", &pres_res_avg},
        {"velx_res_avg", &velx_res_avg},
        {"vely_res_avg", &vely_res_avg},
        {"pres_res_max", &pres_res_max},
        {"velx_res_max", &velx_res_max},
        {"vely_res_max", &vely_res_max},
        {"courant_max_x", &courant_max_x},
        {"courant_max_y", &courant_max_y},
        {"froude_max_x", &froude_max_x},
        {"froude_max_y", &froude_max_y},
        {"dudx_max", &dudx_max},
        {"dudy_max", &dudy_max},
        {"dvdx_max", &dvdx_max},
        {"dvdy_max", &dvdy_max},
        {"gq_courant_x", &gq_courant_x},
        {"gq_courant_y", &gq_courant_y},
        {"gq_froude_x", &gq_froude_x},
        {"gq_froude_y", &gq_froude_y}}},
      {"Sediment",
       "SED_STATISTICS",
       &stat_sed,
       {{"sed_max_x", &sed_max_x},
        {"sed_max_y", &sed_max_y},
        {"sed_max_mag", &sed_max_mag},
        {"sed_net_x", &sed_net_x},
        {"sed_net_y", &sed_net_y},
        {"sed_net_mag", &sed_net_mag},
        {"sed_gross_mag", &sed_gross_mag},
        {"conc_res", &conc_res}}},
      {"Salinity", "SALINITY_STATISTICS", &stat_sal, {{"sal_avg", &sal_avg}, {"sal_res", &sal_res}}},
      {"Wave", "WAVE_STATISTICS", &stat_wave, {{"whgt_max", &whgt_max}, {"ursell_max", &ursell_max}, {"wbrk_max", &wbrk_max}}},
  };
}

std::string window_text(float tstart, float tend, float tinterval) {
  const auto hours = [](float seconds) { return qel::text::wide::fmt_f(seconds / 3600.0f, 10, 4); };
  return hours(tstart) + " to" + hours(tend) + " hrs every" + hours(tinterval) + " hrs";
}

// Whether the samples of the earlier run belong to this run's window: the
// same start and interval, within the clock's rounding (a changed end alone
// keeps them: a longer run is ordinary). A file without the earlier window
// counts as the same. A window that differs is said, naming the card and
// both windows.
bool same_window(hid_t group, const kind_rec& kind, double allowance) {
  const std::string prefix = std::string(kind.name) + "_";
  const stat_window_rec& w = *kind.window;
  float tstart = w.tstart, tend = w.tend, tinterval = w.tinterval;
  if (!qel::restart::get(group, prefix + "tstart", tstart) || !qel::restart::get(group, prefix + "tinterval", tinterval))
    return true;
  qel::restart::get(group, prefix + "tend", tend);
  const auto differs = [&](float a, float b) {
    return std::fabs(static_cast<double>(a) - static_cast<double>(b)) > allowance;
  };
  if (!differs(tstart, w.tstart) && !differs(tinterval, w.tinterval)) return true;
  DIAG_WARNING(std::string(kind.name) + " statistics window differs from the earlier run's: " + kind.card,
               "  Earlier run:" + window_text(tstart, tend, tinterval),
               "  This run:   " + window_text(w.tstart, w.tend, w.tinterval),
               "  The statistics cover the time after the restart only");
  return false;
}

// Whether this run computes what the kind gathers: the flow always, the
// other kinds when their model is on.
bool model_on(const kind_rec& kind) {
  const std::string_view name = kind.name;
  return name == "Flow" || (name == "Sediment" && SED_DATA::sed_on) ||
         (name == "Salinity" && SAL_DATA::calc_salinity) || (name == "Wave" && STEER_DATA::run_mode >= 3);
}

// A window open at model time t (s): on, and not yet written.
bool open_at(const stat_window_rec& w, float t) { return w.on && w.tstart <= t && t <= w.tend; }

}  // namespace

void RESTART_WRITE_STATISTICS(hid_t group) {
  using qel::restart::put;
  for (const kind_rec& kind : kinds()) {
    if (!kind.window->on) continue;
    const std::string prefix = std::string(kind.name) + "_";
    put(group, prefix + "nsamples", kind.window->nsamples);
    // The window the samples belong to (s).
    put(group, prefix + "tstart", kind.window->tstart);
    put(group, prefix + "tend", kind.window->tend);
    put(group, prefix + "tinterval", kind.window->tinterval);
    // Whether the window is the global card's, for the card a continuation
    // repeats to continue it.
    put(group, prefix + "global", kind.window->from_global);
    for (const accumulator_rec& a : kind.accumulators) put(group, prefix + a.name, *a.array);
  }
}

// The windows are taken by READ_STATISTICS_FILE, for the kinds open at the
// start time only.
void RESTART_READ_STATISTICS(hid_t) {}

double qel::restart::statistics_value_bound(hid_t group, std::string_view field) {
  using namespace qel::bounds;
  for (const kind_rec& kind : kinds()) {
    const std::string prefix = std::string(kind.name) + "_";
    if (field.substr(0, prefix.size()) != prefix) continue;
    for (const accumulator_rec& a : kind.accumulators) {
      if (field.substr(prefix.size()) != a.name) continue;
      switch (a.what) {
        case gathers::level: return level;
        case gathers::current: return velocity;
        case gathers::current_sum: {
          // A sum of one current a sample: the block's own count of samples
          // (a damaged count only widens the bound).
          int samples = 0;
          int count = 0;
          if (xmdf::property_length(group, prefix + "nsamples", count) >= 0 && count == 1)
            xmdf::read_property_int(group, prefix + "nsamples", 1, &samples);
          return velocity * std::max(samples, 1);
        }
        case gathers::other: return restart_real;
      }
    }
  }
  return restart_real;
}

std::string qel::restart::statistics_count_misfit(hid_t group, double file_seconds, std::string& why) {
  const auto text = [](double v) { return qel::text::short_real(v); };
  for (const kind_rec& kind : kinds()) {
    const std::string prefix = std::string(kind.name) + "_";
    int count = 0, nsamples = 0;
    if (xmdf::property_length(group, prefix + "nsamples", count) < 0 || count != 1 ||
        xmdf::read_property_int(group, prefix + "nsamples", 1, &nsamples) < 0)
      continue;
    // The samples of the window the block keeps: one at each multiple of
    // its interval from its start to its end, and one where it closes.
    float tstart = 0.0f, tend = 0.0f, tinterval = 0.0f;
    const auto window_value = [&](const char* name, float& value) {
      int n = 0;
      return xmdf::property_length(group, prefix + name, n) >= 0 && n == 1 &&
             xmdf::read_property_float(group, prefix + name, 1, &value) >= 0;
    };
    const bool window = window_value("tstart", tstart) && window_value("tend", tend) &&
                        window_value("tinterval", tinterval);
    if (window && !(tinterval > 0.0f)) {
      why = "  Interval: " + text(tinterval) + " s; a window samples at an interval above 0";
      return prefix + "tinterval";
    }
    if (window && !(tend >= tstart)) {
      why = "  End: " + text(tend) + " s, before the start " + text(tstart) + " s";
      return prefix + "tend";
    }
    const double most =
        window ? std::ceil((static_cast<double>(tend) - tstart) / static_cast<double>(tinterval)) + 1.0
               : static_cast<double>(std::numeric_limits<int>::max());
    // Of those, the ones taken before the file was written: at most one for
    // each multiple of the interval (counted from time 0, as the samples
    // are) from the one at or below the start to the last one before the
    // file's time, whose own sample follows the file's writing.
    double most_by_then = most;
    if (window && file_seconds >= 0.0) {
      const double interval = static_cast<double>(tinterval);
      const double first = std::max(0.0, std::floor(static_cast<double>(tstart) / interval));
      const double last = std::ceil(file_seconds / interval) - 1.0;
      most_by_then = std::min(most, std::max(0.0, last - first + 1.0));
    }
    if (nsamples < 0 || static_cast<double>(nsamples) > most_by_then) {
      why = "  Samples: " + std::to_string(nsamples) +
            (most_by_then < most ? "; by the file's time, " + qel::text::rounded_real(file_seconds / 3600.0, 4) +
                                       " hrs, its window holds 0 to " + text(most_by_then) + " samples"
                                 : "; its window holds 0 to " + text(most) + " samples");
      return prefix + "nsamples";
    }
    // The wet samples of each cell: no more than the samples.
    if (kind.window != &stat_flow) continue;
    const std::string name = prefix + "hydroperiod";
    int n = 0;
    if (xmdf::property_length(group, name, n) < 0 || n <= 0) continue;
    std::vector<float> wet(static_cast<size_t>(n));
    if (xmdf::read_property_float(group, name, n, wet.data()) < 0) continue;
    for (const float w : wet)
      if (!(w >= 0.0f && w <= static_cast<float>(nsamples))) {
        why = "  Wet samples: " + text(w) + "; of " + std::to_string(nsamples) + " samples";
        return name;
      }
  }
  return {};
}

namespace {

// The kinds whose window the file carries unfinished at model time `now`
// (s), holding samples, and this run, with the kind's model on, does not
// continue (no window of its own open then): their samples are dropped,
// said once, naming the file and each window as the card that continues it
// (GLOBAL_STATISTICS where the window was the global card's; kinds of one
// card on one line). A window that has taken no sample yet (it opens after
// the file's time) drops nothing: a continuation that repeats its card
// writes it whole, one that does not writes none, as a run without the
// card would.
void warn_of_windows_dropped(hid_t group, const std::string& file, float now, double allowance) {
  std::vector<std::pair<std::string, std::string>> dropped;  // card with its window, kinds
  for (const kind_rec& kind : kinds()) {
    if (!model_on(kind) || open_at(*kind.window, now)) continue;
    const std::string prefix = std::string(kind.name) + "_";
    int nsamples = 0;
    float tstart = 0.0f, tend = 0.0f, tinterval = 0.0f;
    if (!qel::restart::get(group, prefix + "nsamples", nsamples) || !qel::restart::get(group, prefix + "tstart", tstart) ||
        !qel::restart::get(group, prefix + "tend", tend) || !qel::restart::get(group, prefix + "tinterval", tinterval))
      continue;
    if (nsamples <= 0 || static_cast<double>(tend) <= static_cast<double>(now) + allowance) continue;
    bool global = false;
    qel::restart::get(group, prefix + "global", global);
    // In hours as the card reads them back, to the seconds the file keeps.
    const auto hours = [](float seconds) { return qel::text::short_real(seconds / 3600.0f); };
    const std::string card = std::string(global ? "GLOBAL_STATISTICS" : kind.card) + " " + hours(tstart) + " " +
                             hours(tend) + " " + hours(tinterval);
    const auto same = std::find_if(dropped.begin(), dropped.end(), [&](const auto& d) { return d.first == card; });
    if (same == dropped.end()) dropped.emplace_back(card, kind.name);
    else same->second += std::string(", ") + kind.name;
  }
  if (dropped.empty()) return;
  std::vector<std::string> lines = {"The hot start file carries statistics windows this run does not continue",
                                    "  File: " + file};
  for (const auto& [card, names] : dropped) lines.push_back("  " + names + ": " + card);
  lines.push_back("  Their samples are dropped; repeat each window's card (start, end and interval in hours) to "
                  "write it whole");
  qel::warning_lines(lines);
}

}  // namespace

void READ_STATISTICS_FILE() {
  using namespace HOTSTART_DATA;
  const float now = FLOW_DATA::timesec;
  const double allowance = time_clock_allowance(now, FLOW_DATA::dt);
  // A window that ended before the start is not this run's: it would close
  // at the first step with none of its samples.
  for (const kind_rec& kind : kinds()) {
    stat_window_rec& w = *kind.window;
    if (!w.on || static_cast<double>(w.tend) >= static_cast<double>(now) - allowance) continue;
    w.on = false;
    const auto hours = [](float seconds) { return qel::text::wide::fmt_f(seconds / 3600.0f, 10, 4); };
    DIAG_WARNING(std::string(kind.name) + " statistics window ends before the start of this run: not written",
                 "  Window:" + hours(w.tstart) + " to" + hours(w.tend) + " hrs, start:" + hours(now) + " hrs");
  }
  const std::string file(qel::trim_right(ic_file));
  hid_t id = H5I_INVALID_HID, group = H5I_INVALID_HID;
  xmdf::Id file_id, group_id;
  if (xmdf::open_file(file, true, id) >= 0) {
    file_id.reset(id);
    if (xmdf::open_group(id, "Restart/Statistics", group) >= 0) group_id.reset(group);
  }
  if (group_id.valid()) warn_of_windows_dropped(group_id.get(), file, now, allowance);
  for (const kind_rec& kind : kinds()) {
    if (!open_at(*kind.window, now)) continue;
    const std::string prefix = std::string(kind.name) + "_";
    int nsamples = 0;
    if (!group_id.valid() || !qel::restart::get(group_id.get(), prefix + "nsamples", nsamples)) {
      // A run starting where the window starts has no earlier samples.
      if (static_cast<double>(now) <= static_cast<double>(kind.window->tstart) + allowance) continue;
      DIAG_WARNING(std::string(kind.name) + " statistics of the earlier run are not in the initial condition file",
                   "  File: " + file, "  The statistics cover the time after the restart only");
      continue;
    }
    if (!same_window(group_id.get(), kind, allowance)) continue;
    kind.window->nsamples = nsamples;
    for (const accumulator_rec& a : kind.accumulators) qel::restart::get(group_id.get(), prefix + a.name, *a.array);
  }
}

bool STATISTICS_ALL_WRITTEN_AGAIN() {
  using namespace HOTSTART_DATA;
  float start = 0.0f;
  if (ic_time > -1.0e-20f) {
    start = ic_time * 3600.0f;
  } else {
    hid_t id = H5I_INVALID_HID, clock = H5I_INVALID_HID;
    if (xmdf::open_file(std::string(qel::trim_right(ic_file)), true, id) < 0) return false;
    xmdf::Id file_id(id);
    if (xmdf::open_group(id, "Restart/Clock", clock) < 0) return false;
    xmdf::Id clock_id(clock);
    if (!qel::restart::get(clock, "timesec", start)) return false;
  }
  const double allowance = time_clock_allowance(start, FLOW_DATA::dt0);
  bool any = false;
  for (const kind_rec& kind : kinds()) {
    // The window as the set-up settles it: the global one where the kind
    // has no end of its own (the models a kind needs are checked there).
    const stat_window_rec& w = *kind.window;
    if (!model_on(kind) || (!w.on && !stat_global.on)) continue;
    const float end = w.tend < 0.0f ? stat_global.tend : w.tend;
    if (static_cast<double>(end) < static_cast<double>(start) - allowance) return false;
    any = true;
  }
  return any;
}
