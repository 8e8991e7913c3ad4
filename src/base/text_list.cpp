// text_list.cpp - list-directed reading and fixed-field numeric input.
#include "base/text_list.h"

#include <cctype>
#include <cerrno>
#include <climits>
#include <cmath>
#include <cstdlib>

namespace qel::text {

namespace {

bool is_blank(char c) { return c == ' ' || c == '\t'; }
bool is_separator(char c) { return is_blank(c) || c == ',' || c == '/'; }
bool is_digit(char c) { return c >= '0' && c <= '9'; }

// The cast is needed because toupper is undefined for negative values other than EOF, which a char
// above 127 can be.
char upper(char c) { return static_cast<char>(std::toupper(static_cast<unsigned char>(c))); }

// A real number text in the Fortran input forms, rewritten for strtod:
// [sign] (digits [. [digits]] | . digits) [(E|D|Q) [sign] digits | sign digits].
// `implied` decimals are applied when the text has no decimal point.
std::optional<std::string> normal_real(std::string_view t, int implied) {
  // The digits are gathered without the point and the exponent makes up for it: "-1.5D3" becomes
  // "-15e2", "2.25" becomes "225e-2". With no point in the result, strtod reads it alike in every
  // locale.
  size_t i = 0;
  std::string sign;
  if (i < t.size() && (t[i] == '+' || t[i] == '-')) {
    if (t[i] == '-') sign = "-";
    ++i;
  }
  std::string mant;
  int int_digits = 0, frac_digits = 0;
  bool point = false;
  while (i < t.size() && is_digit(t[i])) {
    mant.push_back(t[i++]);
    ++int_digits;
  }
  if (i < t.size() && t[i] == '.') {
    point = true;
    ++i;
    while (i < t.size() && is_digit(t[i])) {
      mant.push_back(t[i++]);
      ++frac_digits;
    }
  }
  // Empty text, a lone sign and a lone point all end here.
  if (int_digits + frac_digits == 0) return std::nullopt;
  long exponent = 0;
  if (i < t.size()) {
    const char c = upper(t[i]);
    // The exponent may start with a bare sign ("1+5" is 1e5), so the sign is left in place for the
    // step below.
    if (c == 'E' || c == 'D' || c == 'Q') ++i;
    else if (c != '+' && c != '-') return std::nullopt;
    int esign = 1;
    if (i < t.size() && (t[i] == '+' || t[i] == '-')) {
      if (t[i] == '-') esign = -1;
      ++i;
    }
    if (i >= t.size()) return std::nullopt;
    while (i < t.size()) {
      if (!is_digit(t[i])) return std::nullopt;
      // The exponent stops growing once it reaches 100000, so a long run of digits cannot overflow
      // it, while the remaining characters are still checked.
      if (exponent < 100000) exponent = exponent * 10 + (t[i] - '0');
      ++i;
    }
    exponent *= esign;
  }
  // With implied = 2, "1234" becomes "1234e-2", that is 12.34, while "12.5" keeps its own one
  // place. A written exponent does not switch this off: "15E1" with implied = 1 gives "15e0".
  if (!point) frac_digits = implied;
  exponent -= frac_digits;
  return sign + mant + "e" + std::to_string(exponent);
}

}  // namespace

int iostat(ListStatus status) {
  switch (status) {
    case ListStatus::ok:
    // A slash that ends the list early is a success: the items not reached keep their values.
    case ListStatus::end_of_data: return 0;
    case ListStatus::end_of_file: return -1;
    case ListStatus::unreadable: return 1;
  }
  return 1;
}

// ---- Value parsers ------------------------------------------------------------------

std::optional<long long> parse_integer(std::string_view t) {
  size_t i = 0;
  bool neg = false;
  if (i < t.size() && (t[i] == '+' || t[i] == '-')) {
    neg = t[i] == '-';
    ++i;
  }
  if (i >= t.size()) return std::nullopt;
  unsigned long long v = 0;
  // The magnitude is built unsigned. A negative number may reach 2^63, one more than a positive
  // one, so LLONG_MIN itself can be read.
  const unsigned long long limit = neg ? 0ULL - static_cast<unsigned long long>(LLONG_MIN) : LLONG_MAX;
  for (; i < t.size(); ++i) {
    if (!is_digit(t[i])) return std::nullopt;
    const unsigned d = static_cast<unsigned>(t[i] - '0');
    // Tested before multiplying, so v never wraps. For a positive number with v =
    // 922337203685477580, the digit 7 still passes and 8 is refused.
    if (v > (limit - d) / 10) return std::nullopt;
    v = v * 10 + d;
  }
  if (neg) return v == 0 ? 0LL : static_cast<long long>(0ULL - v);
  return static_cast<long long>(v);
}

// A value beyond the range of its type is unreadable, not infinite: a card
// such as "GRID_ANGLE 1e39" must not enter the model as Inf.
std::optional<double> parse_real(std::string_view text) {
  auto n = normal_real(text, 0);
  if (!n) return std::nullopt;
  const double v = std::strtod(n->c_str(), nullptr);
  if (!std::isfinite(v)) return std::nullopt;
  return v;
}

std::optional<float> parse_real_single(std::string_view text) {
  auto n = normal_real(text, 0);
  if (!n) return std::nullopt;
  // strtof rounds the decimal once, straight to single precision.
  const float v = std::strtof(n->c_str(), nullptr);
  // 1e39 is refused here although parse_real() accepts it, because it is finite only in double
  // precision.
  if (!std::isfinite(v)) return std::nullopt;
  return v;
}

std::optional<bool> parse_logical(std::string_view t) {
  size_t i = 0;
  // Only the first letter after an optional point counts, so ".TRUE.", "t" and "Tab" are all true.
  if (i < t.size() && t[i] == '.') ++i;
  if (i >= t.size()) return std::nullopt;
  const char c = upper(t[i]);
  if (c == 'T') return true;
  if (c == 'F') return false;
  return std::nullopt;
}

// ---- Fixed-field input ----------------------------------------------------------------

std::optional<long long> read_i(std::string_view field) {
  std::string packed;
  for (char c : field)
    if (!is_blank(c)) packed.push_back(c);
  // Blanks are dropped wherever they stand, so "1 2" reads as 12; a field of blanks alone is 0,
  // not unreadable.
  if (packed.empty()) return 0LL;
  return parse_integer(packed);
}

std::optional<double> read_f(std::string_view field, int d) {
  std::string packed;
  for (char c : field)
    if (!is_blank(c)) packed.push_back(c);
  // An all-blank field is zero, as in read_i(). Otherwise d places are implied when no point is
  // written: "314" with d = 2 is 3.14.
  if (packed.empty()) return 0.0;
  auto n = normal_real(packed, d < 0 ? 0 : d);
  if (!n) return std::nullopt;
  const double v = std::strtod(n->c_str(), nullptr);
  if (!std::isfinite(v)) return std::nullopt;
  return v;
}

// ---- List cursor ----------------------------------------------------------------------

ListCursor::ListCursor(std::string_view record) : record_(record), have_record_(true) {}

// The first record is read at once, and the continuation guard is not asked about it.
ListCursor::ListCursor(LineFile& file) : file_(&file) { have_record_ = next_record(); }

bool ListCursor::next_record() {
  if (!file_ || hold_ || guarded_) return false;
  if (started_) {
    const LineFile::ContinuationGuard guard = file_->continuation_guard();
    // The guard sees the coming record without reading it, so a refused record is still there for
    // the file's next read. guarded_ then makes the refusal final for this cursor. After the last
    // record there is nothing to ask about, and read() below reports the end.
    if (guard && file_->line_number() < file_->record_count() && guard(file_->record(file_->line_number() + 1))) {
      guarded_ = true;
      return false;
    }
  }
  started_ = true;
  if (!file_->read(record_)) return false;
  pos_ = 0;
  return true;
}

std::string_view ListCursor::rest() const {
  if (!have_record_ || pos_ >= record_.size()) return {};
  return std::string_view(record_).substr(pos_);
}

ListCursor::Token ListCursor::next_token() {
  // Copies owed by an earlier "n*value" are handed out before any more text is looked at.
  if (repeat_left_ > 0) {
    --repeat_left_;
    return repeat_token_;
  }
  for (;;) {
    if (!have_record_) return Token{};
    while (pos_ < record_.size() && is_blank(record_[pos_])) ++pos_;
    if (pos_ >= record_.size()) {
      // The end of a record separates like a blank; the read goes on with
      // the next record of a file.
      if (!next_record()) return Token{};
      continue;
    }
    const char c = record_[pos_];
    if (c == ',') {
      ++pos_;
      // The first comma after a value only closes that value; a further one marks an omitted item.
      // "1,,2" therefore gives 1, a null and 2. The flag survives a change of record, so a comma
      // opening the next line can still close the last value.
      if (after_value_) {
        after_value_ = false;
        continue;
      }
      Token null;
      null.kind = Token::Null;
      return null;
    }
    // In path mode "/data/x" is a value, but a slash followed by a separator or the end of the
    // record still ends the list.
    const bool lone_slash = c == '/' && (pos_ + 1 >= record_.size() || is_separator(record_[pos_ + 1]));
    if (c == '/' && (!path_mode_ || lone_slash)) {
      ++pos_;
      Token slash;
      slash.kind = Token::Slash;
      return slash;
    }
    // A repeat count: digits followed by '*'.
    int repeat = 1;
    {
      size_t j = pos_;
      while (j < record_.size() && is_digit(record_[j])) ++j;
      // Without the star, pos_ has not moved and the digits are read below as an ordinary value.
      if (j > pos_ && j < record_.size() && record_[j] == '*') {
        const auto r = parse_integer(std::string_view(record_).substr(pos_, j - pos_));
        repeat = (r && *r > 0 && *r < INT_MAX) ? static_cast<int>(*r) : 0;
        pos_ = j + 1;
        if (repeat == 0) {
          // "0*" is not a value.
          Token bad;
          // The text "*" parses neither as a number nor as a logical, so such a read reports
          // unreadable.
          bad.kind = Token::Value;
          bad.text = "*";
          after_value_ = true;
          return bad;
        }
        if (pos_ >= record_.size() || is_separator(record_[pos_])) {
          Token null;
          null.kind = Token::Null;
          // Set although the item is null, so that the comma in "2*,5" closes the repeat: the
          // result is two nulls and then 5.
          after_value_ = true;
          repeat_token_ = null;
          repeat_left_ = repeat - 1;
          return null;
        }
      }
    }
    Token t;
    t.kind = Token::Value;
    const char q = record_[pos_];
    if (q == '\'' || q == '"') {
      t.quoted = true;
      ++pos_;
      while (pos_ < record_.size()) {
        // A doubled quote stands for one: 'it''s' gives it's. Blanks, commas and slashes inside
        // quotes are plain text.
        if (record_[pos_] == q) {
          if (pos_ + 1 < record_.size() && record_[pos_ + 1] == q) {
            t.text.push_back(q);
            pos_ += 2;
            continue;
          }
          ++pos_;
          break;
        }
        t.text.push_back(record_[pos_++]);
      }
    } else {
      // Outside path mode a slash also ends the value: "a/b" gives a, and the slash then ends the
      // list.
      auto ends_value = [this](char ch) { return path_mode_ ? (is_blank(ch) || ch == ',') : is_separator(ch); };
      while (pos_ < record_.size() && !ends_value(record_[pos_])) t.text.push_back(record_[pos_++]);
    }
    after_value_ = true;
    if (repeat > 1) {
      repeat_token_ = t;
      repeat_left_ = repeat - 1;
    }
    return t;
  }
}

std::optional<ListCursor::Token> ListCursor::take() {
  // Any status but ok is final: later reads return it again without using up text.
  if (status_ != ListStatus::ok) return std::nullopt;
  Token t = next_token();
  switch (t.kind) {
    case Token::End: status_ = ListStatus::end_of_file; return std::nullopt;
    case Token::Slash: status_ = ListStatus::end_of_data; return std::nullopt;
    // A null leaves status_ at ok, which is how the read methods tell a skipped item from a
    // failure.
    case Token::Null: return std::nullopt;
    case Token::Value: return t;
  }
  return std::nullopt;
}

// Each item type: take a token, parse it, keep the item on a null value.
#define QEL_LIST_READ(TYPE, EXPR)                   \
  ListStatus ListCursor::read(TYPE& item) {         \
    auto t = take();                                \
    if (status_ != ListStatus::ok) return status_;  \
    if (!t) return ListStatus::ok;                  \
    auto v = EXPR;                                  \
    if (!v) {                                       \
      status_ = ListStatus::unreadable;             \
      return status_;                               \
    }                                               \
    item = static_cast<TYPE>(*v);                   \
    return ListStatus::ok;                          \
  }

namespace {
std::optional<long long> integer_of(const std::string& text, bool quoted, long long lo, long long hi) {
  // A quoted '5' is a text and is not accepted as an integer.
  if (quoted) return std::nullopt;
  auto v = parse_integer(text);
  if (!v || *v < lo || *v > hi) return std::nullopt;
  return v;
}
}  // namespace

// An item is assigned only after its text has parsed, so a null or a failure leaves the caller's
// value unchanged. For "1 x 3" read into three ints, the first is set and the other two reads
// return unreadable. Only the text version accepts quoted values.
QEL_LIST_READ(int, integer_of(t->text, t->quoted, INT_MIN, INT_MAX))
QEL_LIST_READ(long long, integer_of(t->text, t->quoted, LLONG_MIN, LLONG_MAX))
QEL_LIST_READ(float, (t->quoted ? std::nullopt : parse_real_single(t->text)))
QEL_LIST_READ(double, (t->quoted ? std::nullopt : parse_real(t->text)))
QEL_LIST_READ(bool, (t->quoted ? std::nullopt : parse_logical(t->text)))
QEL_LIST_READ(std::string, std::optional<std::string>(t->text))

#undef QEL_LIST_READ

ListStatus ListCursor::read_path(std::string& item) {
  path_mode_ = true;
  const ListStatus s = read(item);
  // Reset at once, so that a slash ends the list again for the reads that follow.
  path_mode_ = false;
  return s;
}

}  // namespace qel::text
