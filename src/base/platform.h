// platform.h - what the model needs of the machine: the console, the clocks,
// the floating-point environment, the parallel run-time, the file system and
// the stop of the run. Everything else in the model reaches the machine
// through these routines (and through the XMDF layer for HDF5 files).
#pragma once

#include <cstdio>
#include <functional>
#include <mutex>
#include <string>
#include <string_view>

namespace qel {

// ---- Console --------------------------------------------------------------
// Writes one line (a newline is added). Safe to call from several threads:
// each line is written whole.
void console_write_line(std::string_view line);

// Reads one line from the console, without its line end. Returns false at end
// of input (a closed or exhausted standard input never blocks a run).
bool console_read_line(std::string& line);

// Test support: while a ConsoleCapture lives, console lines go to a buffer
// instead of standard output, and console reads come from the given input.
class ConsoleCapture {
 public:
  explicit ConsoleCapture(std::string input = {});
  ~ConsoleCapture();
  ConsoleCapture(const ConsoleCapture&) = delete;
  ConsoleCapture& operator=(const ConsoleCapture&) = delete;
  std::string text() const;  // everything written, one '\n' after each line
};

// ---- Stop of the run --------------------------------------------------------
// Ends the run with the given exit status after flushing the console and
// closing the diagnostic file. Every fatal path of the model ends here.
[[noreturn]] void stop_run(int status);

// Test support: a hook called by stop_run instead of ending the process. The
// hook must not return (a test hook throws RunStopped).
struct RunStopped {
  int status;
};
void set_stop_hook(std::function<void(int)> hook);

// ---- Clocks -----------------------------------------------------------------
double cpu_seconds();  // process CPU time in seconds

struct DateTime {
  int year = 0, month = 0, day = 0;
  int utc_offset_minutes = 0;
  int hour = 0, minute = 0, second = 0, millisecond = 0;
};
DateTime local_date_time();  // the calendar date and time of the wall clock

// Monotonic clock: a tick count and the ticks per second.
long long clock_ticks();
long long clock_rate();

// ---- Memory ---------------------------------------------------------------------
// The bytes a process of this machine can hold at most: its physical memory,
// lowered to the process's address-space limit when one is set. Storage a
// count from the input asks beyond it is refused before it is sized (a host
// that overcommits would grant it and the run would swap or be killed).
long long machine_memory_bytes();

// ---- Floating-point environment ----------------------------------------------
// Flush-to-zero and denormals-are-zero for SSE arithmetic (MXCSR bits 15 and 6).
// On processors without them this does nothing.
void enable_ftz_daz();

// ---- Parallel run-time --------------------------------------------------------
void parallel_start();            // start the run-time (one thread until a card sets more)
int parallel_max_threads();       // the run-time's maximum
int clamp_thread_count(int n);    // n limited to 1 .. maximum
void set_thread_count(int n);     // sets the count for later parallel regions (clamped)
int thread_count();               // the count in force
// Seconds the machine's cores have been idle, summed over its cores, from the
// kernel's counters (a steady count: take differences); negative where the
// system does not tell. The first call opens the counters for the process.
double machine_idle_core_seconds();
// Cells a loop must have before waking a team of threads pays: shorter cell
// loops, vector kernels and sweeps run on the calling thread, and so does a
// whole time step of a grid below it, whatever the thread count. The value
// is the crossover measured on an 8-core machine by bench/solvers (the
// "team threshold" lines); tests lower it to exercise the threads.
inline constexpr int team_min_cells_default = 32768;
inline int team_min_cells = team_min_cells_default;
// A diagnostic setting, not a feature: the environment variable
// QEL_TEAM_MIN_CELLS (a whole number >= 0), read once by parallel_start,
// lowers team_min_cells and, through the driver, the thresholds of the
// wavefront sweeps and the wave model's column solves to that value, so that
// a test can run the team on a small grid. -1 when it is not set. Each
// start (parallel_start) sets both again from the environment, so a second
// run in one process does not inherit the first one's setting.
inline int team_min_override = -1;
// The warning for a value of QEL_TEAM_MIN_CELLS that was refused (empty when
// none was): the driver writes it once the diagnostic file is open.
inline std::string team_setting_warning;

// ---- File system ----------------------------------------------------------------
bool file_exists(std::string_view name);     // a regular file of that name exists
bool delete_file(std::string_view name);     // true when the file was removed
bool copy_file(std::string_view from, std::string_view to);  // overwrites `to`
bool rename_file(std::string_view from, std::string_view to);  // replaces `to` in one step
// Removes the last line of a text file when it reads `line` (without its
// line end); true when it did. Used to reopen a text file in front of its
// closing line.
bool remove_last_line(std::string_view name, std::string_view line);

// ---- Text files opened by the model ----------------------------------------------
// A handle on which a text file is opened, written line by line and closed.
// The diagnostic file is one such unit (RUN_DATA::diag_unit), shared by every
// writer of the model; its writes are serialised.
class TextUnit {
 public:
  enum class Mode { Write, Append };
  TextUnit() = default;
  ~TextUnit();
  TextUnit(const TextUnit&) = delete;
  TextUnit& operator=(const TextUnit&) = delete;

  bool open(std::string_view name, Mode mode);  // false when the file cannot be opened
  // Closes the file; false when a write since opening or the close failed.
  bool close();
  bool is_open() const;
  const std::string& name() const { return name_; }
  void write_line(std::string_view line);  // one record; ignored when closed
  void flush();

 private:
  std::FILE* file_ = nullptr;
  std::string name_;
  bool failed_ = false;
  mutable std::recursive_mutex mutex_;
};

}  // namespace qel
