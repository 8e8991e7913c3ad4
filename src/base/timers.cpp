// timers.cpp - the stop-watches and their report.
#include "base/timers.h"

#include "base/messages.h"
#include "base/text_format.h"
#include "base/time_lib.h"

using qel::text::free_line;

namespace {

// The name as the table holds it: cut or blank-padded to 30 characters.
std::string watch_name(std::string_view name) {
  // substr stops at the end of a shorter name and resize then pads it, so every key has 30
  // characters and plain equality finds it. Names that agree in their first 30 characters share
  // one watch.
  std::string padded(name.substr(0, 30));
  padded.resize(30, ' ');
  return padded;
}

}  // namespace

// Touches the template and the count but not the table, so changes to the template reach the
// records only through a later watch_init.
void watch_defaults() {
  WATCH_DATA::watch_template = watch_rec{};
  WATCH_DATA::nwatches = 0;
}

void watch_init() {
  WATCH_DATA::watches.allocate(WATCH_DATA::max_watches);
  WATCH_DATA::watches.fill(WATCH_DATA::watch_template);
}

void watch_release() {
  // The check lets this run when no table was ever allocated.
  if (WATCH_DATA::watches.allocated()) WATCH_DATA::watches.deallocate();
  WATCH_DATA::nwatches = 0;
}

void watch_summary() { DIAG_MESSAGE("Watches                         ON"); }

int watch_index(std::string_view name) {
  // A watch used before the table was set up finds it set up here rather
  // than writing outside it.
  if (!WATCH_DATA::watches.allocated()) watch_init();
  const std::string key = watch_name(name);
  // Only records in use are compared, so the blank names of the free ones cannot match.
  for (int i = 1; i <= WATCH_DATA::nwatches; ++i)
    if (WATCH_DATA::watches(i).name == key) return i;
  if (WATCH_DATA::nwatches + 1 > WATCH_DATA::max_watches)
    DIAG_ERROR(free_line({"Maximum size of watches", WATCH_DATA::max_watches, "exceeded"}));
  // The count goes up first because records are numbered from 1: the first new name takes record
  // 1.
  ++WATCH_DATA::nwatches;
  WATCH_DATA::watches(WATCH_DATA::nwatches).name = key;
  return WATCH_DATA::nwatches;
}

int watch_start(std::string_view name) {
  const int i = watch_index(name);
  watch_rec& w = WATCH_DATA::watches(i);
  if (w.running) {
    DIAG_WARNING("Trying to starts running watch: ", w.name);
    return i;
  }
  w.cpu_start = time_cpu();
  w.clock_start = time_datetime2sec();
  w.started = true;
  w.running = true;
  return i;
}

double watch_stop(std::optional<std::string_view> name, std::optional<int> index) {
  int i = 0;
  // The index wins when both arguments are given.
  if (index) {
    i = *index;
    if (i > WATCH_DATA::max_watches)
      DIAG_ERROR(free_line({"Invalid watch index: ", i, " >", WATCH_DATA::max_watches}));
    if (i < 1) DIAG_ERROR(free_line({"Invalid watch index: ", i, " <", 1}));
    if (!WATCH_DATA::watches.allocated()) watch_init();
  } else if (name) {
    // An unknown name takes a new record here; its started flag, false by default, then makes the
    // stop fatal below.
    i = watch_index(*name);
  } else {
    DIAG_ERROR("Call to watch_stop requires a watch name or index");
  }
  watch_rec& w = WATCH_DATA::watches(i);
  if (!w.started) DIAG_ERROR(free_line({"Trying to stop inactive watch: ", i}));
  // A second stop without a new start would add the last interval again.
  if (!w.running) return w.clock_total;
  // Each interval adds to the totals: CPU readings 10.0 to 12.5 and later 20.0 to 21.0 leave 3.5
  // s.
  w.cpu_total += time_cpu() - w.cpu_start;
  w.running = false;
  w.clock_total += time_datetime2sec() - w.clock_start;
  return w.clock_total;
}

void watch_report() {
  DIAG_MESSAGE("");
  DIAG_MESSAGE(" Watch Name                    Clock Time (sec)   CPU Time (sec)");
  // Totals change only in watch_stop, so a watch still running is listed without its open
  // interval.
  for (int i = 1; i <= WATCH_DATA::nwatches; ++i) {
    const watch_rec& w = WATCH_DATA::watches(i);
    DIAG_MESSAGE(qel::text::format_text("(1X,A30,F10.4,6X,F10.4)", {w.name, w.clock_total, w.cpu_total}));
  }
}
