// text_output.h - the text files of the output, each open only while one
// record (or one whole rewrite) is written.
//
// A rewrite goes to a temporary file beside the target, renamed over it when
// complete, so a failed rewrite leaves the earlier file whole. An append that
// fails ends the run naming the file; the records before it stay.
#pragma once

#include <functional>
#include <string>
#include <string_view>
#include <vector>

#include "base/platform.h"

namespace qel {

class TextOutput {
 public:
  enum class Mode {
    rewrite,  // a new file, or the whole file anew
    append,   // records after the existing ones (the file is created when missing)
  };
  // Opens the file; one that cannot be opened ends the run.
  TextOutput(std::string file, Mode mode);
  ~TextOutput();
  TextOutput(const TextOutput&) = delete;
  TextOutput& operator=(const TextOutput&) = delete;

  void line(std::string_view text) { unit_.write_line(text); }
  // Completes the file (a rewrite replaces the target); a write that failed
  // ends the run.
  void close();

 private:
  std::string file_;
  std::string temp_;
  Mode mode_;
  TextUnit unit_;
  bool closed_ = false;
};

// Text files a cold start begins afresh (the series files and the
// save-point index): an earlier run's file stays until this run writes there,
// and is then replaced by the header lines given here followed by what this
// run writes, so a run that fails before its first record leaves the earlier
// files whole. start_text_file writes a pending file's header now (nothing
// when the file is not pending); at the end of a run finish_fresh_text_files
// writes the headers of those that received nothing.
void begin_text_file_afresh(const std::string& file, std::vector<std::string> header);
void start_text_file(const std::string& file);
void finish_fresh_text_files();

// The prefix of the run's text outputs beside the card file: its directory
// and the run name, without trailing blanks.
std::string run_prefix();

// The lines of a text file from its last to its first (without their line
// ends), read from the end of the file block by block, until `visit`
// returns true. A file that cannot be read has no lines.
void for_lines_from_end(const std::string& file, const std::function<bool(std::string_view line)>& visit);

// A text file this run appends to whose last line lacks its line end (the
// earlier run stopped while writing it: a full disk, a kill) loses that
// line, with a warning naming the file and the time the line began with, so
// that no record is glued to it and its record is written again. A file
// that cannot be cut ends the run.
void cut_unfinished_last_line(const std::string& file);

// The number a text line holds after `skip` characters (its first item), or
// NaN when it holds none there.
double number_in_line(std::string_view line, size_t skip = 0);

// Ends the run: a text output file that cannot be written.
[[noreturn]] void output_file_failed(std::string_view file);

}  // namespace qel
