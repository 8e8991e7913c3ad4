// platform.cpp - console, clocks, floating-point environment, parallel
// run-time and file system for a POSIX machine.
#include "base/platform.h"

#include "base/messages.h"

#include <omp.h>

#include <chrono>
#include <ctime>
#include <filesystem>
#include <iostream>
#include <limits>
#include <sstream>
#include <system_error>

#if defined(__SSE__) || defined(__x86_64__)
#include <xmmintrin.h>
#endif

#include <cstdlib>
#include <cstring>

#include <fcntl.h>
#include <sys/resource.h>
#include <unistd.h>

#include "RUN_DATA.h"

namespace qel {

namespace {

std::mutex console_mutex;

struct CaptureState {
  bool active = false;
  std::string output;
  std::istringstream input;
};
CaptureState& capture() {
  static CaptureState state;
  return state;
}

std::function<void(int)>& stop_hook() {
  static std::function<void(int)> hook;
  return hook;
}

int threads_in_force = 1;
// The run-time's maximum as it stood before the model set any count.
const int initial_max_threads = omp_get_max_threads();

}  // namespace

void console_write_line(std::string_view line) {
  std::lock_guard<std::mutex> lock(console_mutex);
  if (capture().active) {
    capture().output.append(line);
    capture().output.push_back('\n');
    return;
  }
  // An empty view may hold no buffer at all, and fwrite takes none.
  if (!line.empty()) std::fwrite(line.data(), 1, line.size(), stdout);
  std::fputc('\n', stdout);
  std::fflush(stdout);
}

bool console_read_line(std::string& line) {
  std::lock_guard<std::mutex> lock(console_mutex);
  line.clear();
  if (capture().active) {
    return static_cast<bool>(std::getline(capture().input, line));
  }
  if (!std::getline(std::cin, line)) return false;
  if (!line.empty() && line.back() == '\r') line.pop_back();
  return true;
}

ConsoleCapture::ConsoleCapture(std::string input) {
  std::lock_guard<std::mutex> lock(console_mutex);
  capture().active = true;
  capture().output.clear();
  capture().input.clear();
  capture().input.str(std::move(input));
}

ConsoleCapture::~ConsoleCapture() {
  std::lock_guard<std::mutex> lock(console_mutex);
  capture().active = false;
}

std::string ConsoleCapture::text() const {
  std::lock_guard<std::mutex> lock(console_mutex);
  return capture().output;
}

void set_stop_hook(std::function<void(int)> hook) { stop_hook() = std::move(hook); }

// The run may be stopped from any thread, also from inside a parallel loop
// while other threads still work. std::exit would run the static destructors
// under their feet (the message lock among them), so the process ends with
// std::_Exit once the diagnostic file is closed (under the message lock) and
// every output stream is flushed.
void stop_run(int status) {
  if (stop_hook()) {
    stop_hook()(status);
  }
  {
    std::lock_guard<std::recursive_mutex> lock(message_mutex());
    RUN_DATA::diag_unit.close();
  }
  std::fflush(nullptr);
  std::_Exit(status);
}

long long machine_memory_bytes() {
  const long pages = sysconf(_SC_PHYS_PAGES), page_size = sysconf(_SC_PAGESIZE);
  long long bytes = pages > 0 && page_size > 0 ? static_cast<long long>(pages) * page_size
                                                : std::numeric_limits<long long>::max();
  rlimit limit{};
  if (getrlimit(RLIMIT_AS, &limit) == 0 && limit.rlim_cur != RLIM_INFINITY &&
      limit.rlim_cur < static_cast<rlim_t>(bytes))
    bytes = static_cast<long long>(limit.rlim_cur);
  return bytes;
}

double cpu_seconds() {
  std::timespec ts{};
  clock_gettime(CLOCK_PROCESS_CPUTIME_ID, &ts);
  return static_cast<double>(ts.tv_sec) + 1.0e-9 * static_cast<double>(ts.tv_nsec);
}

DateTime local_date_time() {
  const auto now = std::chrono::system_clock::now();
  const std::time_t t = std::chrono::system_clock::to_time_t(now);
  std::tm tm{};
  localtime_r(&t, &tm);
  const auto ms = std::chrono::duration_cast<std::chrono::milliseconds>(now.time_since_epoch()).count() % 1000;
  DateTime dt;
  dt.year = tm.tm_year + 1900;
  dt.month = tm.tm_mon + 1;
  dt.day = tm.tm_mday;
  dt.utc_offset_minutes = static_cast<int>(tm.tm_gmtoff / 60);
  dt.hour = tm.tm_hour;
  dt.minute = tm.tm_min;
  dt.second = tm.tm_sec;
  dt.millisecond = static_cast<int>(ms);
  return dt;
}

long long clock_ticks() {
  return std::chrono::duration_cast<std::chrono::microseconds>(
             std::chrono::steady_clock::now().time_since_epoch())
      .count();
}

long long clock_rate() { return 1000000; }

void enable_ftz_daz() {
#if defined(__SSE__) || defined(__x86_64__)
  _mm_setcsr(_mm_getcsr() | 0x8040u);  // bit 15 flush-to-zero, bit 6 denormals-are-zero
#endif
}

void parallel_start() {
  set_thread_count(1);
  team_min_cells = team_min_cells_default;
  team_min_override = -1;
  team_setting_warning.clear();
  const char* text = std::getenv("QEL_TEAM_MIN_CELLS");
  if (text == nullptr || *text == '\0') return;
  // Digits only: strtol would pass over leading blanks and a sign.
  bool digits = std::strlen(text) <= 5;
  for (const char* c = text; *c != '\0'; ++c) digits = digits && *c >= '0' && *c <= '9';
  const long value = digits ? std::strtol(text, nullptr, 10) : -1;
  if (value < 0 || value > team_min_cells_default) {
    team_setting_warning = std::string("QEL_TEAM_MIN_CELLS ignored: \"") + text +
                           "\" is not a whole number from 0 to " + std::to_string(team_min_cells_default);
    return;
  }
  team_min_cells = static_cast<int>(value);
  team_min_override = team_min_cells;
}

int parallel_max_threads() { return initial_max_threads > 0 ? initial_max_threads : 1; }

int clamp_thread_count(int n) {
  const int max_threads = parallel_max_threads();
  if (n < 1) return 1;
  return n > max_threads ? max_threads : n;
}

void set_thread_count(int n) {
  threads_in_force = clamp_thread_count(n);
  omp_set_num_threads(threads_in_force);
}

int thread_count() { return threads_in_force; }

double machine_idle_core_seconds() {
  // The first line of /proc/stat: "cpu  user nice system idle iowait ...", in
  // clock ticks. The file stays open; each call reads it again from its start.
  static const int fd = ::open("/proc/stat", O_RDONLY | O_CLOEXEC);
  static const double tick = sysconf(_SC_CLK_TCK) > 0 ? 1.0 / static_cast<double>(sysconf(_SC_CLK_TCK)) : 0.0;
  if (fd < 0 || tick <= 0.0) return -1.0;
  char text[256];
  const ssize_t n = ::pread(fd, text, sizeof text - 1, 0);
  if (n <= 4 || std::strncmp(text, "cpu ", 4) != 0) return -1.0;
  text[n] = '\0';
  unsigned long long field[5] = {};
  if (std::sscanf(text + 4, "%llu %llu %llu %llu %llu", &field[0], &field[1], &field[2], &field[3], &field[4]) != 5)
    return -1.0;
  return static_cast<double>(field[3] + field[4]) * tick;
}

bool file_exists(std::string_view name) {
  std::error_code ec;
  return std::filesystem::is_regular_file(std::filesystem::path(name), ec);
}

bool delete_file(std::string_view name) {
  std::error_code ec;
  return std::filesystem::remove(std::filesystem::path(name), ec);
}

bool copy_file(std::string_view from, std::string_view to) {
  std::error_code ec;
  std::filesystem::copy_file(std::filesystem::path(from), std::filesystem::path(to),
                             std::filesystem::copy_options::overwrite_existing, ec);
  return !ec;
}

bool rename_file(std::string_view from, std::string_view to) {
  std::error_code ec;
  std::filesystem::rename(std::filesystem::path(from), std::filesystem::path(to), ec);
  return !ec;
}

bool remove_last_line(std::string_view name, std::string_view line) {
  const std::string path(name);
  std::FILE* f = std::fopen(path.c_str(), "rb");
  if (!f) return false;
  // The last line and its line end, read from the end of the file.
  const long want = static_cast<long>(line.size()) + 2;
  std::fseek(f, 0, SEEK_END);
  const long size = std::ftell(f);
  const long from = size > want ? size - want : 0;
  std::string tail(static_cast<size_t>(size - from), '\0');
  std::fseek(f, from, SEEK_SET);
  const size_t got = std::fread(tail.data(), 1, tail.size(), f);
  std::fclose(f);
  if (got != tail.size()) return false;
  std::string ending = std::string(line) + "\n";
  size_t cut = std::string::npos;
  if (tail.size() >= ending.size() && tail.compare(tail.size() - ending.size(), ending.size(), ending) == 0) {
    cut = tail.size() - ending.size();
  } else if (tail.size() >= line.size() && tail.compare(tail.size() - line.size(), line.size(), line) == 0) {
    cut = tail.size() - line.size();  // a last line without its line end
  }
  if (cut == std::string::npos) return false;
  // The text must be a whole line, not the end of a longer one.
  const bool line_start = from + static_cast<long>(cut) == 0 || (cut > 0 && tail[cut - 1] == '\n');
  if (!line_start) return false;
  std::error_code ec;
  std::filesystem::resize_file(path, static_cast<std::uintmax_t>(from) + cut, ec);
  return !ec;
}

TextUnit::~TextUnit() { close(); }

bool TextUnit::open(std::string_view name, Mode mode) {
  std::lock_guard<std::recursive_mutex> lock(mutex_);
  if (file_) std::fclose(file_);
  name_ = std::string(name);
  failed_ = false;
  file_ = std::fopen(name_.c_str(), mode == Mode::Append ? "a" : "w");
  return file_ != nullptr;
}

bool TextUnit::close() {
  std::lock_guard<std::recursive_mutex> lock(mutex_);
  bool ok = !failed_;
  if (file_) ok = std::fclose(file_) == 0 && ok;
  file_ = nullptr;
  failed_ = false;
  return ok;
}

bool TextUnit::is_open() const {
  std::lock_guard<std::recursive_mutex> lock(mutex_);
  return file_ != nullptr;
}

void TextUnit::write_line(std::string_view line) {
  std::lock_guard<std::recursive_mutex> lock(mutex_);
  if (!file_) return;
  // An empty line passes no buffer to fwrite (its data pointer may be null).
  if ((!line.empty() && std::fwrite(line.data(), 1, line.size(), file_) != line.size()) ||
      std::fputc('\n', file_) == EOF)
    failed_ = true;
}

void TextUnit::flush() {
  std::lock_guard<std::recursive_mutex> lock(mutex_);
  if (file_) std::fflush(file_);
}

}  // namespace qel
