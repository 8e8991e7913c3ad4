// messages.h - the writers through which every part of the model reports.
//
// Each message goes to the console first and then to the diagnostic file
// (RUN_DATA::diag_file on RUN_DATA::diag_unit). Texts are written without
// their trailing blanks, one line each. An optional text that is not passed
// writes nothing; a text of blanks writes an empty line.
//
// The writers are safe to call from several threads: one message is written
// whole before the next, and the first fatal message of a run is the one that
// ends it.
#pragma once

#include <initializer_list>
#include <mutex>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

using OptText = std::optional<std::string_view>;

// Plain lines.
void DIAG_MESSAGE(std::string_view line1, OptText line2 = {}, OptText line3 = {}, OptText line4 = {},
                  OptText line5 = {}, OptText line6 = {}, OptText line7 = {}, OptText line8 = {});

// An empty line, "WARNING: " + line1, the further lines, an empty line. The run goes on.
void DIAG_WARNING(std::string_view line1, OptText line2 = {}, OptText line3 = {}, OptText line4 = {},
                  OptText line5 = {}, OptText line6 = {}, OptText line7 = {}, OptText line8 = {});

// An empty line, "ERROR: " + line1 and the further lines; then the diagnostic
// file is closed, the console asks for a key, one console line is read and the
// run ends with exit status 1.
[[noreturn]] void DIAG_ERROR(std::string_view line1, OptText line2 = {}, OptText line3 = {},
                             OptText line4 = {}, OptText line5 = {}, OptText line6 = {},
                             OptText line7 = {}, OptText line8 = {}, OptText line9 = {});

// The fatal report of a dataset that is not in its file.
[[noreturn]] void REPORT_MISSING_DATASET(std::string_view file, std::string_view path, std::string_view name);

// The fatal report of an XMDF dataset step that did not reach its file (a
// full disk): the file and the dataset's path named, then `note` (what became
// of an unfinished file) when given. Every writer of XMDF steps stops here.
[[noreturn]] void REPORT_WRITE_FAILED(std::string_view file, std::string_view path, OptText note = {});

namespace qel {

// The stop used by the few low-level routines that end the run on the console
// only: their lines (the last one is their key prompt), one console line read,
// exit status 1. Nothing is written to the diagnostic file.
[[noreturn]] void console_stop(std::initializer_list<std::string_view> lines);

// The fatal stop of an input error that ends the run without a key prompt:
// the lines on the console and, when it is open, in the diagnostic file;
// then the run ends with exit status 1.
[[noreturn]] void block_stop(const std::vector<std::string>& lines);

// The lock under which every writer of the diagnostic file writes one whole
// message (the message writers, the solver-failure report). Recursive, so a
// writer may call another while it holds it.
std::recursive_mutex& message_mutex();

// A settings summary: every line on the console, then every line appended to
// the diagnostic file (opened when it is not open, and then closed again).
// Lines are written as given, trailing blanks included, under the message
// lock, so no other message comes between them.
void write_summary(const std::vector<std::string>& lines);

// A warning of any number of lines, written as DIAG_WARNING writes its
// lines: "WARNING: " + lines[0], the other lines, then an empty line.
void warning_lines(const std::vector<std::string>& lines);

// One line (without its trailing blanks) appended to the diagnostic file
// alone, under the message lock; the file is opened when it is not open and
// closed again only if opened here.
void write_diag_line(std::string_view line);

// What the run is reading or building, for the one failure that cannot say
// it itself: running out of memory, which ends the run from the program's
// entry. A scope names it ("reading card X on line n of the card file F",
// "setting up the modules") and puts back the text it found when it ends.
// Empty when unknown. A scope ended by an exception leaves its text, which
// the entry's handler reports.
class ActivityScope {
 public:
  explicit ActivityScope(std::string what);
  ~ActivityScope();
  ActivityScope(const ActivityScope&) = delete;
  ActivityScope& operator=(const ActivityScope&) = delete;

 private:
  std::string outer_;
  int exceptions_;
};
const std::string& current_activity();

// The fatal stop of a run whose memory ran out: "Not enough memory" and,
// when it is known, what was being read or built.
[[noreturn]] void out_of_memory_stop();

// Text without its trailing blanks.
std::string_view trim_right(std::string_view text);

// Stops the run when called from inside a parallel region: `routine` keeps
// work storage between calls (static work vectors, lagged gradients, partial
// sums) that the threads of a team would share. Such routines call it through
// QEL_SERIAL_ONLY, which debug builds keep and release builds drop.
void require_serial(std::string_view routine);

}  // namespace qel

#ifdef NDEBUG
#define QEL_SERIAL_ONLY(routine) ((void)0)
#else
#define QEL_SERIAL_ONLY(routine) ::qel::require_serial(routine)
#endif
