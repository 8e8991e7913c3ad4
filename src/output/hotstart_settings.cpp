// hotstart_settings.cpp - the initial-condition and hot-start settings: their
// defaults, the cards and the summary.
//
// An initial-condition file makes the run a hot start; its name is taken
// beside the card file unless it holds a directory. Only the whole names
// "NONE" and "DEFAULT" (any letter case) keep the cold start, so that a file
// such as "Defaults.h5" is read as named.
#include <string>
#include <vector>

#include "FLOW_DATA.h"
#include "HOTSTART_DATA.h"
#include "RUN_DATA.h"
#include "base/card_values.h"
#include "base/messages.h"
#include "base/strings.h"
#include "base/text_format.h"
#include "base/time_lib.h"
#include "output/hotstart.h"

namespace {

using namespace HOTSTART_DATA;

constexpr size_t name_length = 200;

// The words HOT_CARDS takes.
constexpr std::string_view hot_card_words[] = {
    "INITIAL_STARTUP_FILE",   "INITIAL_CONDITION_FILE", "INITIAL_CONDITION_TIME",  "INITIAL_CONDITION_DATE_TIME",
    "HOT_START_OUTPUT_FILE",  "HOT_START_FILE",         "HOT_START_TIME",          "AUTO_HOT_START_INTERVAL",
    "HOT_START_INTERVAL",     "HOT_START_OUTPUT_INTERVAL"};

bool is(std::string_view card, std::initializer_list<qel::listed_word<hot_card_words>> words) {
  return qel::is_listed(card, words);
}

// A file name without a directory lies beside the card file.
std::string beside_card_file(const std::string& name) {
  std::string directory, base, extension;
  SPLIT_PATH(name, directory, base, extension);
  std::string full = directory.empty() ? std::string(qel::trim_right(RUN_DATA::flow_path)) + name : name;
  if (full.size() > name_length) full.resize(name_length);
  return full;
}

// Hours from a value with an optional unit word ("hrs" without one).
float hours() {
  float value = 0.0f;
  int status = 0;
  READ_VALUE_WITH_UNIT(qel::card_unit(), "hrs", "hrs", value, status);
  return value;
}

void initial_condition_file(std::string_view card) {
  qel::read_card_path(card, ic_file);
  std::string upper(qel::trim_right(ic_file));
  TO_UPPER(upper);
  if (upper == "NONE" || upper == "DEFAULT") {
    ic_file = "NONE";
    cold_start = true;
    return;
  }
  cold_start = false;
  ic_file = beside_card_file(ic_file);
}

// The start time from a calendar date, in hours after the run's start date,
// which a start-date card must have given on an earlier line. A date before
// the run's start names no time of the run, and one read before the start
// date would be counted from day 0: both stop, naming the card, its line
// and the date. A date equal to the start starts the continued run at 0 h.
void initial_condition_date(std::string_view card) {
  int year = 0, month = 0, day = 0, hour = 0, minute = 0, second = 0;
  READ_DATE_CARD(qel::card_unit(), year, month, day, hour, minute, second);
  const double d = time_cal2jul(year, month, day, hour, minute, second);
  std::string value(21, ' ');
  time_cal2str(value, year, month, day, hour, minute, second);
  if (!FLOW_DATA::start_date_given)
    DIAG_ERROR("Initial condition date read before any start date: ", card, "  Value: " + value.substr(2),
               qel::card_line_place(), "  Move the STARTING_DATE_TIME (or STARTING_JDATE) card to a line before this one");
  if (d < FLOW_DATA::startjdate) {
    const int* s = FLOW_DATA::start_date;
    std::string start(21, ' ');
    time_cal2str(start, s[0], s[1], s[2], s[3], s[4], s[5]);
    DIAG_ERROR("Initial condition date before the start of the run: ", card, "  Value: " + value.substr(2),
               qel::card_line_place(), "  Start of the run: " + start.substr(2),
               "  The continued run starts at this date: the start of the run or later");
  }
  ic_time = static_cast<float>((d - FLOW_DATA::startjdate) * 24.0);
  ic_time_card = "INITIAL_CONDITION_DATE_TIME";
}

}  // namespace

void HOT_DEFAULT() {
  cold_start = true;
  hot_at_time = hot_recurring = hot_out_on = ic_conc_missing = false;
  hot_interval = hot_time = 0.0f;
  hot_interval_card = "HOT_START_INTERVAL";
  last_out_time = -1.0f;
  hot_path = "Datasets/";
  ic_file = "Initial_Cond_File.h5";
  ic_path = "Datasets/";
  ic_time = -999.0f;
  ic_time_card.clear();
  hot_start_time = 0.0f;
  hot_file = std::string(qel::trim_right(RUN_DATA::flow_path)) + "Hot_Start.h5";
  hot_file_named = false;
  hot_schedule_set = hot_time_written = false;
  step_before_start = 0.0f;
  hot_intervals_passed = 0.0;
  hot_writes = 0;
  qel::register_card_words(hot_card_words);
}

void HOT_CARDS(std::string_view card, bool& found) {
  found = true;
  if (is(card, {"INITIAL_STARTUP_FILE", "INITIAL_CONDITION_FILE"})) {
    initial_condition_file(card);
  } else if (is(card, {"INITIAL_CONDITION_TIME"})) {
    ic_time = hours();
    ic_time_card = "INITIAL_CONDITION_TIME";
  } else if (is(card, {"INITIAL_CONDITION_DATE_TIME"})) {
    initial_condition_date(card);
  } else if (is(card, {"HOT_START_OUTPUT_FILE", "HOT_START_FILE"})) {
    qel::read_card_path(card, hot_file);
    hot_file = beside_card_file(hot_file);
    hot_file_named = true;
  } else if (is(card, {"HOT_START_TIME"})) {
    // A time beyond the run's end is said at set-up (a card file may be
    // used again for a shorter run); a negative one is no time.
    hot_time = hours();
    qel::check_card_range(card, hot_time, 0.0f, qel::no_card_limit);
    hot_at_time = hot_out_on = true;
  } else if (is(card, {"AUTO_HOT_START_INTERVAL", "HOT_START_INTERVAL", "HOT_START_OUTPUT_INTERVAL"})) {
    // Hours; a unit word after the value is not read. An interval of 0 asks
    // for no file (said at set-up); a negative one is no interval.
    qel::read_card_value(card, hot_interval);
    qel::check_card_range(card, hot_interval, 0.0f, qel::no_card_limit);
    hot_interval_card = std::string(qel::trim_right(card));
    hot_recurring = hot_out_on = true;
  } else {
    found = false;
  }
}

void HOT_SUMMARY() {
  std::vector<std::string> lines = {"", cold_start ? "Cold Start" : "Hot Start"};
  if (hot_out_on) {
    if (hot_at_time) lines.push_back("  Hot Start Output Time:    " + qel::text::wide::fmt_f(hot_time, 8, 2) + " hrs");
    if (hot_recurring)
      lines.push_back("  Hot Start Recurring Interval: " + qel::text::wide::fmt_f(hot_interval, 6, 2) + " hrs");
  }
  qel::write_summary(lines);
}
