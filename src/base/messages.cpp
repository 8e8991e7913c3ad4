// messages.cpp - message writers and the opening rules of the diagnostic file.
//
// A writer opens the diagnostic file for appending when it is not open
// already, and closes it again only when it opened it itself; so a settings
// summary that holds the file open across several writes finds it still open.
// The fatal writers always close it.
#include "base/messages.h"

#include <omp.h>

#include <exception>
#include <mutex>
#include <string>
#include <utility>
#include <vector>

#include "RUN_DATA.h"
#include "base/platform.h"

namespace qel {

void require_serial(std::string_view routine) {
  if (!omp_in_parallel()) return;
  DIAG_ERROR("Internal error: " + std::string(routine) + " called inside a parallel region",
             "  It keeps work storage between calls and must be called from serial code");
}

namespace {
// Set and read by the serial parts of a run (the cards, the grid, the set-up).
std::string& activity() {
  static std::string text;
  return text;
}
}  // namespace

ActivityScope::ActivityScope(std::string what) : outer_(std::move(what)), exceptions_(std::uncaught_exceptions()) {
  activity().swap(outer_);
}
// A scope left by an exception keeps its text for the handler at the entry.
ActivityScope::~ActivityScope() {
  if (std::uncaught_exceptions() == exceptions_) activity().swap(outer_);
}
const std::string& current_activity() { return activity(); }

void out_of_memory_stop() {
  const std::string& what = current_activity();
  if (what.empty()) DIAG_ERROR("Not enough memory");
  DIAG_ERROR("Not enough memory", "  While " + what);
}

std::string_view trim_right(std::string_view text) {
  const auto last = text.find_last_not_of(' ');
  return last == std::string_view::npos ? std::string_view{} : text.substr(0, last + 1);
}

std::recursive_mutex& message_mutex() {
  static std::recursive_mutex m;
  return m;
}

namespace {

// Opens the diagnostic file for appending (created when missing). A file that
// cannot be opened is told once on the console; the messages still reach the
// console. Called with the message lock held.
bool open_diag_for_append() {
  if (RUN_DATA::diag_file.empty()) return false;
  if (RUN_DATA::diag_unit.open(RUN_DATA::diag_file, TextUnit::Mode::Append)) return true;
  static bool warned = false;
  if (!warned) {
    warned = true;
    console_write_line(" Could not open the diagnostic file " + RUN_DATA::diag_file);
  }
  return false;
}

// Opens the diagnostic file when it is not open; true when this call opened it.
bool open_diag_if_closed() {
  if (RUN_DATA::diag_unit.is_open() && RUN_DATA::diag_unit.name() == RUN_DATA::diag_file) return false;
  RUN_DATA::diag_unit.close();
  return open_diag_for_append();
}

void write_both(const std::vector<std::string>& lines) {
  for (const auto& line : lines) console_write_line(line);
  for (const auto& line : lines) RUN_DATA::diag_unit.write_line(line);
}

void add_optional(std::vector<std::string>& lines, const OptText& text) {
  if (text) lines.emplace_back(trim_right(*text));
}

[[noreturn]] void acknowledge_and_stop(std::string_view prompt) {
  console_write_line(prompt);
  std::string answer;
  console_read_line(answer);
  stop_run(1);
}

}  // namespace

void write_summary(const std::vector<std::string>& lines) {
  std::lock_guard<std::recursive_mutex> lock(message_mutex());
  for (const auto& line : lines) console_write_line(line);
  const bool opened = open_diag_if_closed();
  for (const auto& line : lines) RUN_DATA::diag_unit.write_line(line);
  if (opened) RUN_DATA::diag_unit.close();
}

void warning_lines(const std::vector<std::string>& lines) {
  if (lines.empty()) return;
  std::lock_guard<std::recursive_mutex> lock(message_mutex());
  std::vector<std::string> text = {"", "WARNING: " + std::string(trim_right(lines.front()))};
  for (size_t k = 1; k < lines.size(); ++k) text.emplace_back(trim_right(lines[k]));
  text.emplace_back();
  const bool opened = open_diag_if_closed();
  write_both(text);
  if (opened) RUN_DATA::diag_unit.close();
}

void write_diag_line(std::string_view line) {
  std::lock_guard<std::recursive_mutex> lock(message_mutex());
  const bool opened = open_diag_if_closed();
  RUN_DATA::diag_unit.write_line(trim_right(line));
  if (opened) RUN_DATA::diag_unit.close();
}

void console_stop(std::initializer_list<std::string_view> lines) {
  std::lock_guard<std::recursive_mutex> lock(message_mutex());
  for (auto line : lines) console_write_line(trim_right(line));
  std::string answer;
  console_read_line(answer);
  stop_run(1);
}

void block_stop(const std::vector<std::string>& lines) {
  std::lock_guard<std::recursive_mutex> lock(message_mutex());
  for (const auto& line : lines) console_write_line(trim_right(line));
  if (RUN_DATA::diag_unit.is_open())
    for (const auto& line : lines) RUN_DATA::diag_unit.write_line(trim_right(line));
  stop_run(1);
}

}  // namespace qel

using qel::add_optional;
using qel::trim_right;

void DIAG_MESSAGE(std::string_view line1, OptText line2, OptText line3, OptText line4, OptText line5,
                  OptText line6, OptText line7, OptText line8) {
  std::lock_guard<std::recursive_mutex> lock(qel::message_mutex());
  std::vector<std::string> lines;
  lines.emplace_back(trim_right(line1));
  for (const OptText* t : {&line2, &line3, &line4, &line5, &line6, &line7, &line8}) add_optional(lines, *t);
  const bool opened = qel::open_diag_if_closed();
  qel::write_both(lines);
  if (opened) RUN_DATA::diag_unit.close();
}

void DIAG_WARNING(std::string_view line1, OptText line2, OptText line3, OptText line4, OptText line5,
                  OptText line6, OptText line7, OptText line8) {
  std::vector<std::string> lines = {std::string(line1)};
  for (const OptText* t : {&line2, &line3, &line4, &line5, &line6, &line7, &line8}) add_optional(lines, *t);
  qel::warning_lines(lines);
}

void DIAG_ERROR(std::string_view line1, OptText line2, OptText line3, OptText line4, OptText line5,
                OptText line6, OptText line7, OptText line8, OptText line9) {
  // Held until the process ends: a second fatal message from another thread
  // waits here, so the first one is the one the user sees.
  std::lock_guard<std::recursive_mutex> lock(qel::message_mutex());
  std::vector<std::string> lines;
  lines.emplace_back();
  lines.push_back("ERROR: " + std::string(trim_right(line1)));
  for (const OptText* t : {&line2, &line3, &line4, &line5, &line6, &line7, &line8, &line9}) add_optional(lines, *t);
  qel::open_diag_if_closed();
  qel::write_both(lines);
  RUN_DATA::diag_unit.close();
  qel::acknowledge_and_stop("   Press any key to continue.");
}

void REPORT_WRITE_FAILED(std::string_view file, std::string_view path, OptText note) {
  DIAG_ERROR("Could not write XMDF dataset", "  File: " + std::string(trim_right(file)),
             "  Path: " + std::string(trim_right(path)), note);
}

void REPORT_MISSING_DATASET(std::string_view file, std::string_view path, std::string_view name) {
  std::lock_guard<std::recursive_mutex> lock(qel::message_mutex());
  std::vector<std::string> lines;
  lines.push_back(" ERROR: Dataset " + std::string(trim_right(name)) + " not found");
  lines.push_back("  File: " + std::string(trim_right(file)));
  lines.push_back("  Path: " + std::string(trim_right(path)));
  RUN_DATA::diag_unit.close();
  qel::open_diag_for_append();
  qel::write_both(lines);
  RUN_DATA::diag_unit.close();
  qel::acknowledge_and_stop("  Press any key to continue.");
}
