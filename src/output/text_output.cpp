// text_output.cpp - opening, writing and completing the output's text files.
#include "output/text_output.h"

#include "RUN_DATA.h"
#include "base/messages.h"

namespace qel {

std::string run_prefix() {
  return std::string(trim_right(RUN_DATA::flow_path)) + std::string(trim_right(RUN_DATA::flow_name));
}

void output_file_failed(std::string_view file) { DIAG_ERROR("Could not write output file: ", trim_right(file)); }

TextOutput::TextOutput(std::string file, Mode mode) : file_(std::move(file)), mode_(mode) {
  temp_ = mode_ == Mode::rewrite ? file_ + ".tmp" : file_;
  if (!unit_.open(temp_, mode_ == Mode::rewrite ? TextUnit::Mode::Write : TextUnit::Mode::Append))
    output_file_failed(file_);
}

TextOutput::~TextOutput() {
  if (closed_) return;
  // Left without completing (the run is stopping): an unfinished rewrite
  // never replaces the target.
  unit_.close();
  if (mode_ == Mode::rewrite) delete_file(temp_);
}

void TextOutput::close() {
  closed_ = true;
  const bool written = unit_.close();
  if (mode_ == Mode::rewrite) {
    if (!written || !rename_file(temp_, file_)) {
      delete_file(temp_);
      output_file_failed(file_);
    }
  } else if (!written) {
    output_file_failed(file_);
  }
}

}  // namespace qel
