// text_list.h - list-directed reading (Fortran "READ(unit,*)") and
// fixed-field numeric input.
//
// A list-directed read takes values, in order, from one record (an internal
// record: a string) or from the records of a LineFile:
// - values are separated by a comma, by blanks, by a slash or by the end of a
//   record; blanks around a comma or a slash belong to the separator;
// - two commas with only blanks between them, or a comma that opens the read,
//   give a null value: the item keeps its value;
// - r*value stands for r copies of the value and r* for r null values;
// - a text may be quoted with '...' or "..." (a doubled quote inside stands
//   for one); an unquoted text ends at a blank, a comma, a slash or the end
//   of the record;
// - a slash ends the read: the remaining items keep their values;
// - from a LineFile, a read that needs more values than its first record
//   holds goes on with the following records (blank records are skipped); the
//   rest of the last record used is skipped, so the next read starts with the
//   next record; a read always uses at least one record.
// Items: int, long long, float, double, bool (".TRUE.", "T", "F", "false";
// a letter T or F after an optional "."), std::string (quoted or unquoted).
// An integer item does not accept "3.5" or "1e3"; a real item accepts the
// Fortran forms 1, 1., .5, 1.5E3, 1.5D3, 1.5+3; "NaN" and "Inf" are not
// numbers, and a real beyond the range of its item (1e39 for a float) is
// unreadable. A value that does not fit its item leaves the item unchanged and
// ends the read as unreadable.
#pragma once

#include <cstddef>
#include <optional>
#include <string>
#include <string_view>

#include "base/text_lines.h"

namespace qel::text {

enum class ListStatus {
  ok,           // every item was read (or kept by a null value)
  end_of_data,  // a slash ended the list before every item was read: not an error
  end_of_file,  // the record (internal) or the file ended before every item was read
  unreadable,   // a value could not be read as its item
};

// The Fortran IOSTAT of a status: 0 for ok and end_of_data, -1 at the end of
// the file, 1 for an unreadable value.
int iostat(ListStatus status);

// A read succeeded when it left no error status: a slash that ends the list
// early is not an error (the remaining items keep their values).
inline bool read_ok(ListStatus status) { return iostat(status) == 0; }

// The token-level reader, for callers that read a variable number of items:
// one cursor is one READ statement.
class ListCursor {
 public:
  // Reads from one record (the text is copied).
  explicit ListCursor(std::string_view record);
  // Reads from a file: takes the next record at once and further records as
  // values are asked for.
  explicit ListCursor(LineFile& file);

  // Reads one item. A null value returns ok and leaves the item unchanged.
  // Once the list has ended (slash, end of file, unreadable value) every
  // further call returns that status and changes nothing.
  ListStatus read(int& item);
  ListStatus read(long long& item);
  ListStatus read(float& item);
  ListStatus read(double& item);
  ListStatus read(bool& item);
  ListStatus read(std::string& item);
  // A text item that may be a file or dataset path: unquoted, it ends only at
  // a blank, a comma or the end of the record, so that "data/grid.h5" and
  // "/home/run/grid.h5" are read whole; a slash standing alone still ends
  // the list. Quoted, it is read as any text.
  ListStatus read_path(std::string& item);

  // Reads the items in order and stops at the first that is not ok.
  template <class... T>
  ListStatus read_all(T&... items) {
    ListStatus s = ListStatus::ok;
    ((s == ListStatus::ok ? (s = read(items)) : s), ...);
    return s;
  }

  // From now on the read stays in the current record: its end ends the list
  // (end_of_file) instead of going on with the next record of the file.
  void hold_record() { hold_ = true; }

  // True when the read ended because the next record of the file failed its
  // continuation guard (see LineFile::set_continuation_guard).
  bool stopped_at_guard() const { return guarded_; }

  // The status of the last read (ok before any).
  ListStatus status() const { return status_; }
  // True when the list has ended (slash, end of file or unreadable value).
  bool ended() const { return status_ != ListStatus::ok; }
  // The rest of the current record after the values read so far.
  std::string_view rest() const;

 private:
  struct Token {
    enum Kind { Value, Null, Slash, End } kind = End;
    std::string text;
    bool quoted = false;
  };

  LineFile* file_ = nullptr;
  std::string record_;
  size_t pos_ = 0;
  bool have_record_ = false;
  bool hold_ = false;
  bool started_ = false;  // the first record is taken; later ones are continuation
  bool guarded_ = false;
  bool after_value_ = false;  // a value was just taken: the next comma is its separator
  int repeat_left_ = 0;
  Token repeat_token_;
  ListStatus status_ = ListStatus::ok;

  bool next_record();
  bool path_mode_ = false;  // the next token is read as a path
  Token next_token();
  // Takes the next token; returns nullopt for a null value (the item keeps its
  // value) and sets status_ when the list has ended.
  std::optional<Token> take();
};

// One READ statement over a record or over a file.
template <class... T>
ListStatus read_list(std::string_view record, T&... items) {
  ListCursor cursor(record);
  return cursor.read_all(items...);
}

template <class... T>
ListStatus read_list(LineFile& file, T&... items) {
  ListCursor cursor(file);
  return cursor.read_all(items...);
}

// ---- Fixed-field input ---------------------------------------------------------
// Iw: an optional sign and digits; blanks anywhere in the field are ignored
// (a field of blanks is 0). nullopt when the field holds anything else.
std::optional<long long> read_i(std::string_view field);

// Fw.d: blanks ignored; a field without a decimal point has d implied
// decimals ("1234" in F6.2 is 12.34); an exponent (E, D, or a sign after the
// digits) may follow. A field of blanks is 0. nullopt when unreadable (also
// NaN, Inf and values beyond the range of a double).
std::optional<double> read_f(std::string_view field, int d);

// Parsers of one list-directed value text (exposed for callers that split
// texts themselves). nullopt when the text is not such a value.
std::optional<long long> parse_integer(std::string_view text);
std::optional<double> parse_real(std::string_view text);
std::optional<float> parse_real_single(std::string_view text);
std::optional<bool> parse_logical(std::string_view text);

}  // namespace qel::text
