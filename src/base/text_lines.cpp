// text_lines.cpp - the record reader over an in-memory copy of a text file.
#include "base/text_lines.h"

#include <filesystem>
#include <fstream>
#include <sstream>

namespace qel::text {

bool LineFile::open(std::string_view name) {
  // Closing first means that a failed open leaves no records of the earlier file behind; openings_
  // then stays as it was.
  close();
  std::error_code ec;
  if (!std::filesystem::is_regular_file(std::filesystem::path(name), ec)) return false;
  // Binary mode keeps '\r' in the text on every platform, so index_records() alone decides what
  // belongs to a line end.
  std::ifstream in{std::string(name), std::ios::binary};
  if (!in) return false;
  std::ostringstream buffer;
  buffer << in.rdbuf();
  // An empty file sets the fail state of buffer, not of in, so it opens normally with no records.
  if (in.bad()) return false;
  open_text(buffer.str(), name);
  return true;
}

void LineFile::open_text(std::string text, std::string_view name) {
  close();
  text_ = std::move(text);
  // A UTF-8 byte-order mark (written by some Windows editors) is no part of
  // the first record: left in, it would hide the first card word.
  if (text_.rfind("\xEF\xBB\xBF", 0) == 0) text_.erase(0, 3);
  name_ = std::string(name);
  open_ = true;
  ++openings_;
  index_records();
}

void LineFile::close() {
  // The openings_ count and the continuation guard are kept across a close.
  text_.clear();
  starts_.clear();
  ends_.clear();
  next_ = 0;
  at_eof_ = false;
  open_ = false;
  name_.clear();
}

void LineFile::index_records() {
  size_t start = 0;
  while (start < text_.size()) {
    size_t nl = text_.find('\n', start);
    const size_t line_end = nl == std::string::npos ? text_.size() : nl;
    size_t end = line_end;
    // "a\r\nb" gives starts 0 and 3, ends 1 and 4. The test end > start keeps an empty line from
    // looking at the character before its own start.
    if (end > start && text_[end - 1] == '\r') --end;
    starts_.push_back(start);
    ends_.push_back(end);
    start = line_end + 1;
  }
}

bool LineFile::read(std::string& record) {
  record.clear();
  if (!open_ || next_ >= starts_.size()) {
    // next_ does not move here, so backspace() after a failed read has only the flag to clear.
    at_eof_ = true;
    return false;
  }
  at_eof_ = false;
  record.assign(text_, starts_[next_], ends_[next_] - starts_[next_]);
  ++next_;
  return true;
}

bool LineFile::read_text(std::string& record, int w) {
  if (!read(record)) return false;
  if (w >= 0 && record.size() > static_cast<size_t>(w)) record.resize(static_cast<size_t>(w));
  return true;
}

void LineFile::backspace() {
  if (at_eof_) {
    at_eof_ = false;
    return;
  }
  if (next_ > 0) --next_;
}

void LineFile::rewind() {
  next_ = 0;
  at_eof_ = false;
}

std::string_view LineFile::record(int n) const {
  if (n < 1 || n > record_count()) return {};
  const size_t i = static_cast<size_t>(n - 1);
  // The view points into text_, so it holds only until the next open or close.
  return std::string_view(text_).substr(starts_[i], ends_[i] - starts_[i]);
}

std::string fixed_text(std::string_view record, int w) {
  if (w >= 0 && record.size() > static_cast<size_t>(w)) record = record.substr(0, static_cast<size_t>(w));
  return std::string(record);
}

}  // namespace qel::text
