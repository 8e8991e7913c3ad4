// statistics_settings.cpp - the statistics windows: defaults, cards, the
// settling of the windows at set-up, the summary, and the end-of-run check.
//
// A kind takes the global window when it has none of its own (no end); a
// sampling interval is at least the input time step. The sediment, salinity
// and wave kinds are on only when their models take part in the run.
#include <algorithm>
#include <cmath>
#include <string>
#include <vector>

#include "FLOW_DATA.h"
#include "GRID_DATA.h"
#include "HOTSTART_DATA.h"
#include "OUTPUT_DATA.h"
#include "RUN_DATA.h"
#include "SAL_DATA.h"
#include "SED_DATA.h"
#include "STATS_DATA.h"
#include "STEER_DATA.h"
#include "base/card_values.h"
#include "base/messages.h"
#include "base/platform.h"
#include "base/text_format.h"
#include "base/text_list.h"
#include "base/time_lib.h"
#include "output/appended_files.h"
#include "output/hotstart.h"
#include "output/output.h"
#include "output/statistics.h"
#include "output/text_output.h"
#include "output/xmdf_output.h"

namespace {

using namespace STATS_DATA;
using qel::Array1;

struct StatisticsCard {
  std::string_view keyword, synonym;
  stat_window_rec* window;
};

const StatisticsCard statistics_cards[] = {
    {"GLOBAL_STATISTICS", {}, &stat_global},         {"HYDRO_STATISTICS", "FLOW_STATISTICS", &stat_flow},
    {"SEDIMENT_STATISTICS", "SED_STATISTICS", &stat_sed}, {"SALINITY_STATISTICS", "SALT_STATISTICS", &stat_sal},
    {"WAVE_STATISTICS", {}, &stat_wave}};

void allocate(std::initializer_list<Array1<float>*> arrays) {
  for (Array1<float>* a : arrays) {
    a->allocate(GRID_DATA::ncellsd);
    a->fill(0.0f);
  }
}

// An interval shorter than the input step samples every step: the interval
// in force is the step, and the summary says it was raised.
void raise_to_the_step(stat_window_rec& w) {
  if (w.tinterval >= FLOW_DATA::dt0) return;
  w.tinterval = FLOW_DATA::dt0;
  w.interval_raised = true;
}

// The window rule of a kind: the global window when it has no end of its
// own, else an interval of at least one input step.
void settle_window(stat_window_rec& w) {
  if (w.tend < 0.0f) {
    w.tstart = stat_global.tstart;
    w.tend = stat_global.tend;
    w.tinterval = stat_global.tinterval;
    w.interval_raised = stat_global.interval_raised;
    w.from_global = stat_global.on;
  } else {
    raise_to_the_step(w);
  }
}

// A kind whose window has a negative end (its card's end was negative, or
// left out) takes the global window; where no global window ends at or
// after its start, it would never sample, and the run would end without a
// word and without its statistics. The stop names the card that set the
// window and its values. Called before the window is settled.
void stop_window_never_open(const stat_window_rec& w) {
  if (!w.on || w.tend >= 0.0f || (stat_global.on && stat_global.tend >= 0.0f)) return;
  const stat_window_rec& card = w.card_line > 0 ? w : stat_global;
  if (card.card_line <= 0) return;  // a window read back from a hot start
  DIAG_ERROR("Statistics window ends before it starts: ", card.card,
             "  Line " + std::to_string(card.card_line) + " of the card file",
             "  Value: " + (card.card_value.empty() ? std::string("none") : card.card_value),
             "  Start:" + qel::text::wide::fmt_f(card.tstart / 3600.0f, 12, 4) + " hrs, end:" +
                 qel::text::wide::fmt_f(card.tend / 3600.0f, 12, 4) + " hrs",
             "  A negative end, or none, takes the window of GLOBAL_STATISTICS, and no such card gives one",
             "  The card gives start, end and interval in hours, the end at or after the start");
}

// The grid-quality start values from the flow state at set-up: the time a
// surface wave takes to cross the cell over the step, and the Froude number
// scaled the same way. Dry cells do not enter.
void grid_quality_start() {
  using namespace FLOW_DATA;
  using GRID_DATA::dx;
  using GRID_DATA::dy;
  for (int i = 1; i <= GRID_DATA::ncells; ++i) {
    if (iwet(i) != 1) continue;
    const float c = std::sqrt(9.81f * h(i));
    gq_courant_x(i) = (dx(i) / dt) / (std::fabs(u(i)) + c);
    gq_courant_y(i) = (dy(i) / dt) / (std::fabs(v(i)) + c);
    gq_froude_x(i) = (dx(i) / dt) * std::fabs(u(i)) / c;
    gq_froude_y(i) = (dy(i) / dt) * std::fabs(v(i)) / c;
  }
}

std::vector<std::string> window_lines(const char* title, const stat_window_rec& w) {
  auto hours = [](float seconds) { return qel::text::wide::fmt_f(seconds / 3600.0f, 7, 2) + " hrs"; };
  // A raised interval is the step, which two decimals of an hour may not show.
  const std::string interval =
      w.interval_raised ? qel::text::wide::fmt_f(w.tinterval / 3600.0f, 7, 4) + " hrs, raised to the time step of " +
                              qel::text::wide::fmt_f(w.tinterval, 10, 2) + " sec"
                        : hours(w.tinterval);
  return {"", title, "  Starting at:                " + hours(w.tstart),
          "  Ending at:                  " + hours(w.tend), "  Interval:                   " + interval};
}

}  // namespace

void STATISTICS_DEFAULTS() {
  for (const auto& c : statistics_cards) {
    qel::register_card_word(c.keyword);
    qel::register_card_word(c.synonym);
    *c.window = stat_window_rec{};
  }
  stat_file = qel::run_prefix() + "_stat.h5";
}

void READ_STATISTICS_CARD(std::string_view card, bool& found) {
  found = true;
  const std::string_view word = qel::trim_right(card);
  for (const auto& c : statistics_cards) {
    if (word != c.keyword && (c.synonym.empty() || word != c.synonym)) continue;
    stat_window_rec& w = *c.window;
    // The card's own line: start, end and interval in hours. The read stops
    // at the first value missing; that one and those after it keep their
    // values (an earlier card's, in hours). A value that is no finite number
    // ends the run. All three then become seconds; a window that ends before
    // it starts ends the run.
    qel::text::LineFile& file = qel::card_unit();
    file.backspace();
    std::string line;
    file.read_text(line, qel::card_line_length);
    qel::text::ListCursor cursor(line);
    std::string name;
    // A window never set keeps its defaults as they are; one set by an
    // earlier card is in seconds already.
    const float to_hours = w.on ? 3600.0f : 1.0f;
    float values[3] = {w.tstart / to_hours, w.tend / to_hours, w.tinterval / to_hours};
    if (cursor.read(name) == qel::text::ListStatus::ok)
      for (float& v : values) {
        float read = v;
        const qel::text::ListStatus status = cursor.read(read);
        if (status == qel::text::ListStatus::unreadable || (status == qel::text::ListStatus::ok && !std::isfinite(read)))
          qel::card_value_missing(card);
        if (status != qel::text::ListStatus::ok) break;
        v = read;
      }
    const int card_line = file.line_number();
    // An end given before the start samples nothing. A negative end asks
    // for the global window, which the set-up settles
    // (stop_window_never_open).
    if (values[1] >= 0.0f && values[1] < values[0])
      DIAG_ERROR("Statistics window ends before it starts: ", word, qel::card_line_text(card_line, file),
                 qel::card_value_text(card_line, file),
                 "  Start:" + qel::text::wide::fmt_f(values[0], 12, 4) + " hrs, end:" +
                     qel::text::wide::fmt_f(values[1], 12, 4) + " hrs",
                 "  The card gives start, end and interval in hours, the end at or after the start");
    // A value whose seconds overflow is no time a run can reach.
    for (const float v : values)
      if (!std::isfinite(v * 3600.0f))
        DIAG_ERROR("Statistics window time is beyond any run: ", word, qel::card_line_text(card_line, file),
                   "  Value: " + qel::text::short_real(v) +
                       " hrs; in seconds it is beyond any time the model clock holds");
    w.tstart = values[0] * 3600.0f;
    w.tend = values[1] * 3600.0f;
    w.tinterval = values[2] * 3600.0f;
    w.interval_raised = false;
    w.on = true;
    w.card = std::string(word);
    w.card_line = card_line;
    w.card_value = qel::card_value_as_written(card_line, file);
    return;
  }
  found = false;
}

void PREPARE_STATISTICS() {
  stat_path = std::string(qel::trim_right(OUTPUT_DATA::sim_label)) + "/";
  const bool waves = STEER_DATA::run_mode >= 3;

  // The global window switches every kind on whose model runs.
  if (stat_global.on) {
    stat_flow.on = true;
    if (waves) stat_wave.on = true;
    raise_to_the_step(stat_global);
    if (SED_DATA::sed_on) stat_sed.on = true;
    if (SAL_DATA::calc_salinity) stat_sal.on = true;
  }
  if (stat_flow.on) {
    stop_window_never_open(stat_flow);
    settle_window(stat_flow);
    allocate({&cur_max_mag, &cur_max_x, &cur_max_y, &water_level_max, &cur_res_mag, &cur_res_x, &cur_res_y, &flow_curv,
              &hydroperiod, &water_level_grad_max, &cur_grad_max, &pres_res_avg, &velx_res_avg, &vely_res_avg, &pres_res_max,
              &velx_res_max, &vely_res_max, &courant_max_x, &courant_max_y, &froude_max_x, &froude_max_y, &dudx_max,
              &dudy_max, &dvdx_max, &dvdy_max, &gq_courant_x, &gq_courant_y, &gq_froude_x, &gq_froude_y});
    // The maximum level is that of the samples in which the cell was wet:
    // the null value until it is first wet.
    water_level_max.fill(-999.0f);
    if (GRID_DATA::ncellpoly == 0) grid_quality_start();
  }
  if (!SED_DATA::sed_on) stat_sed.on = false;
  if (stat_sed.on) {
    stop_window_never_open(stat_sed);
    settle_window(stat_sed);
    allocate({&sed_max_x, &sed_max_y, &sed_max_mag, &sed_net_x, &sed_net_y, &sed_net_mag, &sed_gross_mag, &conc_res});
  }
  if (!SAL_DATA::calc_salinity) stat_sal.on = false;
  if (stat_sal.on) {
    stop_window_never_open(stat_sal);
    settle_window(stat_sal);
    allocate({&sal_avg, &sal_res});
  }
  if (!waves) stat_wave.on = false;
  if (stat_wave.on) {
    // An interval of 0 would sample at every call: at least one input step.
    if (stat_wave.tinterval <= 0.0f) raise_to_the_step(stat_wave);
    stop_window_never_open(stat_wave);
    if (stat_wave.tend < 0.0f) {
      stat_wave.tstart = stat_global.tstart;
      stat_wave.tend = stat_global.tend;
      stat_wave.tinterval = stat_global.tinterval;
      stat_wave.interval_raised = stat_global.interval_raised;
      stat_wave.from_global = stat_global.on;
    }
    allocate({&whgt_max, &ursell_max, &wbrk_max});
  }

  // A cold start that writes statistics replaces an earlier run's file, once
  // its first dataset is written (a run that fails before leaves the earlier
  // file whole); a run without statistics leaves it alone, a continued run
  // continues it, each dataset taking only the times it lacks. A continued
  // run that finds no file (the earlier run was killed while it made it
  // under its temporary name) begins it as a cold start does; one whose file
  // cannot be read back may have begun it afresh already.
  const bool any = stat_flow.on || stat_sed.on || stat_sal.on || stat_wave.on;
  const bool continued = any && HOT_CONTINUES_FILES();
  if (any && (HOTSTART_DATA::cold_start || (continued && !qel::file_exists(stat_file)))) {
    qel::begin_xmdf_file_afresh(stat_file);
  } else if (continued && !qel::xmdf_file_begun_afresh(stat_file)) {
    // A copy a run killed while it added a window left beside the file.
    qel::remove_stale_xmdf_copy(stat_file);
    qel::note_appended_file(stat_file, qel::continue_xmdf_file(stat_file, stat_path));
  }
}

void REPORT_STATISTICS() {
  std::vector<std::string> lines;
  const std::pair<const char*, const stat_window_rec*> kinds[] = {
      {"Flow Statistics:                ON", &stat_flow},
      {"Sediment Statistics:            ON", &stat_sed},
      {"Salinity Statistics:            ON", &stat_sal},
      {"Wave Statistics:                ON", &stat_wave}};
  for (const auto& [title, w] : kinds)
    if (w->on)
      for (std::string& line : window_lines(title, *w)) lines.push_back(std::move(line));
  qel::write_summary(lines);
}

void FINISH_STATISTICS() {
  const std::pair<const char*, const stat_window_rec*> kinds[] = {
      {"Flow", &stat_flow}, {"Sediment", &stat_sed}, {"Salinity", &stat_sal}, {"Wave", &stat_wave}};
  for (const auto& [kind, w] : kinds) {
    if (!w->on) continue;
    // A window closes at the first step at or after its end: one still open
    // is one the run ended before.
    auto hours = [](float seconds) { return qel::text::wide::fmt_f(seconds / 3600.0f, 10, 4); };
    DIAG_WARNING(std::string(kind) + " statistics were not written: the run ended before the end of the window",
                 "  Run end:" + hours(FLOW_DATA::timesec) + " hrs, window end:" + hours(w->tend) + " hrs",
                 "  Window:" + hours(w->tstart) + " to" + hours(w->tend) + " hrs, every" + hours(w->tinterval) +
                     " hrs");
  }
}

namespace qel {

namespace {
// The clock's rounding allowed for (s).
double rounding() { return time_clock_allowance(FLOW_DATA::timesec, FLOW_DATA::dt); }
}  // namespace

bool statistics_sample_due(const STATS_DATA::stat_window_rec& window, float t) {
  const double now = static_cast<double>(t), eps = rounding();
  if (static_cast<double>(window.tstart) > now + eps) return false;
  const double interval = static_cast<double>(window.tinterval);
  if (!(interval > 0.0)) return true;  // every step
  // A multiple of the interval lies in (previous step, this step].
  const double previous = now - (static_cast<double>(FLOW_DATA::timesec) - previous_step_time());
  return std::floor((now + eps) / interval) > std::floor((previous + eps) / interval);
}

bool statistics_window_ends(const STATS_DATA::stat_window_rec& window, float t) {
  return static_cast<double>(t) >= static_cast<double>(window.tend) - rounding();
}

bool statistics_sample(STATS_DATA::stat_window_rec& window, float t, bool& closes) {
  closes = statistics_window_ends(window, t);
  if (!closes) return statistics_sample_due(window, t);
  if (std::fabs(static_cast<double>(t) - static_cast<double>(window.tend)) > rounding()) window.tend = t;
  return true;
}

void write_statistics_scalar(const STATS_DATA::stat_window_rec& window, std::string_view name,
                             std::string_view units, const Array1<float>& first, const Array1<float>& second) {
  write_xmdf_file_into_copy(stat_file);
  WRITE_XMDF_SCALAR(stat_file, stat_path, name, first, units, window.tstart, 1);
  WRITE_XMDF_SCALAR(stat_file, stat_path, name, second, units, window.tend, 1);
}

void write_statistics_vector(const STATS_DATA::stat_window_rec& window, std::string_view name,
                             std::string_view units, const Array1<float>& first_x, const Array1<float>& first_y,
                             const Array1<float>& second_x, const Array1<float>& second_y) {
  write_xmdf_file_into_copy(stat_file);
  WRITE_XMDF_VECTOR(stat_file, stat_path, name, first_x, first_y, units, window.tstart, 1);
  WRITE_XMDF_VECTOR(stat_file, stat_path, name, second_x, second_y, units, window.tend, 1);
}

void finish_statistics_writes() { replace_xmdf_file_by_copy(stat_file); }

}  // namespace qel
