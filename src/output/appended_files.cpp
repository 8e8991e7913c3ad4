// appended_files.cpp - the output files a continued run appends to, and the
// warnings about those that hold times after its start.
#include "output/appended_files.h"

#include <algorithm>
#include <cmath>
#include <set>
#include <string>
#include <vector>

#include "FLOW_DATA.h"
#include "HOTSTART_DATA.h"
#include "base/messages.h"
#include "base/text_format.h"
#include "base/time_lib.h"

namespace {

struct AppendedFile {
  std::string name;
  double last_time;  // h
};

std::vector<AppendedFile> appended;
// Names are matched by exact spelling with those in the appended list, so both notes must give a
// file the same name.
std::set<std::string> received;
// The files found ahead of the start time at set-up.
std::vector<AppendedFile> ahead;

std::string hours(double h) { return qel::text::wide::fmt_f(h, 10, 4) + " hrs"; }

std::vector<std::string> file_lines(const std::vector<AppendedFile>& files) {
  std::vector<std::string> lines;
  for (const AppendedFile& f : files) lines.push_back("  " + f.name + ": last time" + hours(f.last_time));
  return lines;
}

}  // namespace

namespace qel {

void forget_appended_files() {
  appended.clear();
  received.clear();
  ahead.clear();
}

void note_appended_file(const std::string& file, double last_time) {
  // An infinite time would stay the maximum for good, and a NaN stored first would never be
  // replaced, because comparisons with it are false.
  if (!std::isfinite(last_time)) return;
  for (AppendedFile& f : appended)
    if (f.name == file) {
      // One entry per name, keeping the latest time: 12.0 h and then 10.5 h leaves 12.0 h.
      f.last_time = std::max(f.last_time, last_time);
      return;
    }
  appended.push_back({file, last_time});
}

void note_output_received(const std::string& file) {
  // Names given before the first appended file is noted are dropped, so the notes of appended
  // files must come first.
  if (!appended.empty()) received.insert(file);
}

void warn_of_files_ahead_of_the_start() {
  const double start = static_cast<double>(HOTSTART_DATA::hot_start_time);
  // The allowance is divided by 3600 to match the hours of last_time. With a start of 24 h and an
  // allowance of 0.01 h, a file ending at 24.005 h passes and one ending at 24.5 h is listed.
  const double allowance = time_clock_allowance(FLOW_DATA::timesec, FLOW_DATA::dt) / 3600.0;
  ahead.clear();
  for (const AppendedFile& f : appended)
    if (f.last_time > start + allowance) ahead.push_back(f);
  if (ahead.empty()) return;
  std::vector<std::string> lines = {"Output files hold times after the hot start time:" + hours(start)};
  for (std::string& line : file_lines(ahead)) lines.push_back(std::move(line));
  lines.push_back("  Each keeps the earlier run's values up to its last time; this run adds only later times");
  warning_lines(lines);
}

// Works on the list left by warn_of_files_ahead_of_the_start, so it stays silent unless that ran
// earlier and found files.
void warn_of_files_left_as_they_were() {
  std::vector<AppendedFile> unchanged;
  for (const AppendedFile& f : ahead)
    if (received.count(f.name) == 0) unchanged.push_back(f);
  if (unchanged.empty()) return;
  std::vector<std::string> lines = {
      "Output files received nothing from this run; they hold times after the hot start time:" +
      hours(static_cast<double>(HOTSTART_DATA::hot_start_time))};
  for (std::string& line : file_lines(unchanged)) lines.push_back(std::move(line));
  lines.push_back("  They keep the earlier run's values");
  warning_lines(lines);
}

}  // namespace qel
