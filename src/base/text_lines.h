// text_lines.h - a text file read record by record, as a Fortran sequential
// formatted unit is read: the next record, one record back (backspace),
// rewind, the end of the file.
//
// The whole file is read into memory when it is opened and the start of every
// record is kept, so stepping back and re-reading a record (which the card
// readers do for every card) costs nothing. A record is one line without its
// line end; a trailing carriage return (a file written on Windows) is
// removed. A last line without a line end is a record; a file that ends with
// a line end has no empty record after it.
//
// Texts read here carry no blank padding: a record read "as A200" is the line
// cut to 200 characters, and a shorter line stays as short as it is (a
// caller comparing texts ignores trailing blanks, as Fortran would).
#pragma once

#include <string>
#include <string_view>
#include <vector>

namespace qel::text {

class LineFile {
 public:
  LineFile() = default;

  // Opens and reads the whole file; false (and closed) when it cannot be read.
  bool open(std::string_view name);
  // Opens a text held in memory as if it were a file of that name.
  void open_text(std::string text, std::string_view name = {});
  void close();
  bool is_open() const { return open_; }
  const std::string& name() const { return name_; }
  // How many times this file has been opened: what is said once per file
  // read (a word a block does not take) is said again when it is read anew.
  int openings() const { return openings_; }

  // Reads the next record into `record`. At the end of the file (or when the
  // file is not open) returns false, sets eof() and leaves `record` empty.
  bool read(std::string& record);
  // The next record as a fixed-width text of w characters (Aw): the record
  // cut to w characters.
  bool read_text(std::string& record, int w);

  // Steps back one record, so that the next read gives the record last read
  // again. After an end-of-file read it only clears the end-of-file state
  // (the file is then positioned after its last record, as after a Fortran
  // BACKSPACE over the end of the file). At the start it does nothing.
  void backspace();
  void rewind();

  // The number of the record last read (1 for the first line of the file;
  // 0 before any read or after a rewind).
  int line_number() const { return static_cast<int>(next_); }
  // True when the last read met the end of the file.
  bool eof() const { return at_eof_; }
  // The number of records in the file.
  int record_count() const { return static_cast<int>(starts_.size()); }
  // The record last read, without moving (empty before any read).
  std::string_view current() const { return record(line_number()); }
  // Record n (1-based) without moving; empty when out of range.
  std::string_view record(int n) const;

  // A test that keeps a list-directed read from going on into the next
  // record: when it holds for that record, the read ends there as if the
  // file had ended (the record is not used up). The card file sets one, so
  // that a card without its value never takes the next card for it.
  using ContinuationGuard = bool (*)(std::string_view record);
  void set_continuation_guard(ContinuationGuard guard) { guard_ = guard; }
  ContinuationGuard continuation_guard() const { return guard_; }

 private:
  std::string text_;
  std::vector<size_t> starts_;  // start of each record; the end follows from the next start
  std::vector<size_t> ends_;    // end of each record (line end and '\r' excluded)
  size_t next_ = 0;             // index of the next record to read
  bool at_eof_ = false;
  bool open_ = false;
  std::string name_;
  int openings_ = 0;
  ContinuationGuard guard_ = nullptr;

  void index_records();
};

// A record cut to w characters (the Aw reading of a record; w < 0 keeps it whole).
std::string fixed_text(std::string_view record, int w);

}  // namespace qel::text
