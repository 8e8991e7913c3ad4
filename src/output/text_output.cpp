// text_output.cpp - opening, writing and completing the output's text files.
#include "output/text_output.h"

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <limits>

#include "OUTPUT_DATA.h"
#include "RUN_DATA.h"
#include "base/messages.h"
#include "base/text_format.h"

namespace qel {

// The two parts are joined as they stand, so any separator between directory and name has to come
// with flow_path itself.
std::string run_prefix() {
  return std::string(trim_right(RUN_DATA::flow_path)) + std::string(trim_right(RUN_DATA::flow_name));
}

// Nothing is written to disk here; a second call for the same file replaces the header kept for
// it.
void begin_text_file_afresh(const std::string& file, std::vector<std::string> header) {
  OUTPUT_DATA::text_files_pending[file] = std::move(header);
}

void start_text_file(const std::string& file) {
  if (OUTPUT_DATA::text_files_pending.empty()) return;
  const auto found = OUTPUT_DATA::text_files_pending.find(file);
  if (found == OUTPUT_DATA::text_files_pending.end()) return;
  const std::string name = found->first;
  const std::vector<std::string> header = std::move(found->second);
  // The entry goes before the file is written, so a later call for this file returns early and
  // cannot wipe records appended since. finish_fresh_text_files also needs this for its loop to
  // end.
  OUTPUT_DATA::text_files_pending.erase(found);
  TextOutput out(name, TextOutput::Mode::rewrite);
  for (const std::string& line : header) out.line(line);
  out.close();
}

void finish_fresh_text_files() {
  while (!OUTPUT_DATA::text_files_pending.empty()) {
    // Copied, because start_text_file erases the entry that owns this key.
    const std::string file = OUTPUT_DATA::text_files_pending.begin()->first;
    start_text_file(file);
  }
}

void for_lines_from_end(const std::string& file, const std::function<bool(std::string_view line)>& visit) {
  std::ifstream in(file, std::ios::binary);
  if (!in) return;
  in.seekg(0, std::ios::end);
  long long position = static_cast<long long>(in.tellg());
  if (position < 0) return;
  constexpr long long block = 65536;
  // The text not visited yet: a part of a line at its start, then whole lines.
  std::string text;
  // The first pass has no text yet and goes straight to reading. A file of 150000 bytes is read
  // from offset 84464, then 18928, then 0.
  for (;;) {
    size_t end = text.size();
    while (end > 0) {
      const size_t newline = text.rfind('\n', end - 1);
      if (newline == std::string::npos) break;
      std::string_view line(text.data() + newline + 1, end - newline - 1);
      if (!line.empty() && line.back() == '\r') line.remove_suffix(1);
      if (newline + 1 < text.size() || !line.empty())
        if (visit(line)) return;
      end = newline;
    }
    // What is left is the tail of a line whose start lies in an earlier block. The next chunk is
    // put in front of it, so a line may span several blocks.
    text.resize(end);
    if (position == 0) {
      if (!text.empty()) visit(text);
      return;
    }
    const long long n = std::min(block, position);
    position -= n;
    std::string chunk(static_cast<size_t>(n), '\0');
    in.seekg(position);
    if (!in.read(chunk.data(), n)) return;
    text.insert(0, chunk);
  }
}

void cut_unfinished_last_line(const std::string& file) {
  std::error_code ec;
  const auto size = std::filesystem::file_size(file, ec);
  if (ec || size == 0) return;
  char last = '\n';
  {
    // The inner scope closes this stream before resize_file, which on Windows can fail while the
    // file is open.
    std::ifstream in(file, std::ios::binary);
    in.seekg(static_cast<std::streamoff>(size - 1));
    if (!in.get(last)) return;
  }
  if (last == '\n') return;
  std::string line;
  for_lines_from_end(file, [&](std::string_view text) {
    // Copied, because the view points into a buffer that is gone once for_lines_from_end returns.
    line = text;
    return true;
  });
  // The cut falls just behind the previous newline: with 20 bytes ending in the unfinished "12.5
  // 3." (7 characters), 13 are kept.
  const auto kept = size - line.size() - (last == '\r' ? 1 : 0);
  std::filesystem::resize_file(file, kept, ec);
  if (ec) output_file_failed(file);
  const double time = number_in_line(line);
  DIAG_WARNING("Output file ends in a line cut short by the earlier run: ", file,
               std::isnan(time) ? std::string("  The line is removed")
                                : "  The line began at " + text::fmt_f(static_cast<float>(time), 10, 4) +
                                      " hrs; it is removed and its record written again");
}

double number_in_line(std::string_view line, size_t skip) {
  if (line.size() <= skip) return std::numeric_limits<double>::quiet_NaN();
  // strtod needs a terminated string, which a view does not promise. It skips leading blanks and
  // stops after the first number, so "  12.5 3.1" gives 12.5.
  const std::string text(line.substr(skip));
  char* end = nullptr;
  const double value = std::strtod(text.c_str(), &end);
  if (end == text.c_str()) return std::numeric_limits<double>::quiet_NaN();
  return value;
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
  // In append mode temp_ is the target itself, so deleting it there would lose the earlier
  // records.
  if (mode_ == Mode::rewrite) delete_file(temp_);
}

void TextOutput::close() {
  // Set first, so that the destructor does nothing more whichever way the steps below end.
  closed_ = true;
  const bool written = unit_.close();
  if (mode_ == Mode::rewrite) {
    // The rename is not tried after a failed write, so a truncated temporary file cannot replace
    // the target.
    if (!written || !rename_file(temp_, file_)) {
      delete_file(temp_);
      output_file_failed(file_);
    }
  } else if (!written) {
    output_file_failed(file_);
  }
}

}  // namespace qel
