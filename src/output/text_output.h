// text_output.h - the text files of the output, each open only while one
// record (or one whole rewrite) is written.
//
// A rewrite goes to a temporary file beside the target, renamed over it when
// complete, so a failed rewrite leaves the earlier file whole. An append that
// fails ends the run naming the file; the records before it stay.
#pragma once

#include <string>
#include <string_view>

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

// The prefix of the run's text outputs beside the card file: its directory
// and the run name, without trailing blanks.
std::string run_prefix();

// Ends the run: a text output file that cannot be written.
[[noreturn]] void output_file_failed(std::string_view file);

}  // namespace qel
