// wave_io.cpp - the wave model's console, its log lines and its fatal stops.
#include "wave/wave_io.h"

#include <cstdio>
#include <mutex>
#include <string>
#include <utility>
#include <vector>

#include "RUN_DATA.h"
#include "STEER_DATA.h"
#include "base/messages.h"
#include "base/platform.h"

namespace qel::wave {

bool coupled() { return STEER_DATA::run_mode == 3; }

namespace {

// Lines held back (a march that may be solved again): each with whether it
// goes to the diagnostic file rather than the console.
bool holding = false;
std::vector<std::pair<bool, std::string>> held_lines;  // kept between calls

void write_log(std::string_view line);

// Holds a line back while lines are held (under the message lock, as the
// writers take it): true when held.
bool held(bool to_log, std::string_view line) {
  std::lock_guard<std::recursive_mutex> lock(qel::message_mutex());
  if (!holding) return false;
  held_lines.emplace_back(to_log, std::string(line));
  return true;
}

}  // namespace

void screen(std::string_view line) {
  if (held(false, line)) return;
  qel::console_write_line(qel::trim_right(line));
}

void hold_lines() {
  holding = true;
  held_lines.clear();
}

void release_lines(bool write) {
  holding = false;
  if (write)
    for (const auto& [to_log, line] : held_lines) {
      if (to_log) {
        write_log(line);
      } else {
        screen(line);
      }
    }
  held_lines.clear();
}

void log_line(std::string_view line) {
  if (!coupled() || held(true, line)) return;
  write_log(line);
}

namespace {

void write_log(std::string_view line) {
  std::lock_guard<std::recursive_mutex> lock(qel::message_mutex());
  // The coupling holds the file open around the call; a direct call (a test,
  // a set-up outside the steering cycle) opens it for the line.
  if (RUN_DATA::diag_unit.is_open()) {
    RUN_DATA::diag_unit.write_line(qel::trim_right(line));
    return;
  }
  if (RUN_DATA::diag_file.empty()) return;
  if (!RUN_DATA::diag_unit.open(RUN_DATA::diag_file, qel::TextUnit::Mode::Append)) return;
  RUN_DATA::diag_unit.write_line(qel::trim_right(line));
  RUN_DATA::diag_unit.close();
}

}  // namespace

void screen_log(std::string_view line) {
  screen(line);
  log_line(line);
}

void screen(std::initializer_list<std::string_view> lines) {
  for (auto line : lines) screen(line);
}

void screen_log(std::initializer_list<std::string_view> lines) {
  for (auto line : lines) screen_log(line);
}

void stop(const std::vector<std::string>& lines) {
  release_lines(true);  // what the run said before it stops
  // In a coupled run the diagnostic file keeps the lines that end the run;
  // as for a log line, the file is opened for them when no caller holds it.
  if (coupled() && !RUN_DATA::diag_unit.is_open() && !RUN_DATA::diag_file.empty()) {
    std::lock_guard<std::recursive_mutex> lock(qel::message_mutex());
    RUN_DATA::diag_unit.open(RUN_DATA::diag_file, qel::TextUnit::Mode::Append);
  }
  qel::block_stop(lines);
}

void stop_input(std::string_view what, std::string_view file, int line) {
  std::vector<std::string> lines{"QEL-Wave input error: " + std::string(what), "  File: " + std::string(file)};
  if (line > 0) lines.push_back("  Line: " + std::to_string(line));
  stop(lines);
}

void stop_input(std::string_view what, const qel::text::LineFile& file) {
  stop_input(what, file.name(), file.line_number());
}

}  // namespace qel::wave
