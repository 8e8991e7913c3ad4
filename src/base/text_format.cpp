// text_format.cpp - Fortran-style fields and the format-statement interpreter.
//
// Every real field is built from the decimal digits of the exact binary
// value, rounded once at the last digit the field shows (ties away from
// zero). The digits come from printf's %e, which prints the exact decimal
// expansion when asked for enough digits: a first print with 25 guard digits
// settles nearly every case; only when the guard digits read exactly "500...0"
// is the value printed again in full to tell a true tie from a near one.
#include "base/text_format.h"

#include <cctype>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <memory>
#include <mutex>
#include <stdexcept>
#include <unordered_map>

namespace qel::text {

namespace {

// Decimal digits of a positive finite value: value ~ 0.digits * 10**point.
struct Decimal {
  // Trailing zeros are stripped too, so there may be fewer digits than were asked for; the field
  // builders put the zeros back.
  std::string digits;  // no leading zeros; empty for zero
  // Power of ten of the whole 0.digits: 0.13 is "13" with point 0, and 10 is "1" with point 2.
  int point = 0;
};

// printf %.*e of a, as a digit string and the exponent of its first digit.
void print_digits(double a, int precision, std::string& digits, int& exponent) {
  // The 40 extra characters leave room for the first digit, the decimal point, the exponent and
  // the terminating null.
  std::vector<char> buf(static_cast<size_t>(precision) + 40);
  std::snprintf(buf.data(), buf.size(), "%.*e", precision, a);
  digits.clear();
  const char* p = buf.data();
  // Keeping digits only drops the decimal point, whatever character the locale uses for it.
  for (; *p && *p != 'e'; ++p)
    if (std::isdigit(static_cast<unsigned char>(*p))) digits.push_back(*p);
  exponent = (*p == 'e') ? std::atoi(p + 1) : 0;
}

// Rounds the printed digits (first digit at 10**exponent) so that the last
// digit kept stands for 10**last. Returns false when the guard digits cannot
// decide (they read "5" followed by zeros only and the print was not exact).
bool round_printed(const std::string& printed, int exponent, int last, bool exact, Decimal& out) {
  // A leading zero absorbs the carry of 9.99... -> 10.0.
  const std::string d = "0" + printed;
  // The zero put in front moves the first power up by one. Example: 9.996 at last = -2 has
  // exponent 0, so first = 1 and kept = 4; "09996..." splits into "0999" and "6...", the carry
  // gives "1000", and the result is "1" with point 2, which is 10.
  const int first = exponent + 1;  // power of d[0]
  const long kept = static_cast<long>(first) - last + 1;
  out.digits.clear();
  out.point = 0;
  // Here last is at least exponent + 2, so the value is less than a tenth of 10**last. With kept
  // == 1 the head is the added zero alone, and 0.6 at last = 0 still rounds up to 1.
  if (kept <= 0) return true;  // below half of 10**last: rounds to zero
  std::string head = d.substr(0, std::min<size_t>(static_cast<size_t>(kept), d.size()));
  while (static_cast<long>(head.size()) < kept) head.push_back('0');
  const std::string tail = static_cast<size_t>(kept) < d.size() ? d.substr(static_cast<size_t>(kept)) : "";
  bool up = false;
  if (!tail.empty() && tail[0] >= '5') {
    const bool only_zeros_after = tail.find_first_not_of('0', 1) == std::string::npos;
    // printf has rounded the guard digits itself, so a value slightly below the tie can also read
    // 5000...; the caller must print more digits and ask again with exact set.
    if (tail[0] == '5' && only_zeros_after && !exact) return false;
    up = true;  // above half, or an exact tie (away from zero)
  }
  if (up) {
    // The carry runs left through the nines and stops at the latest on the leading zero, so the
    // head never grows longer.
    long i = static_cast<long>(head.size()) - 1;
    while (i >= 0 && head[static_cast<size_t>(i)] == '9') head[static_cast<size_t>(i--)] = '0';
    if (i >= 0) ++head[static_cast<size_t>(i)];
  }
  // head[0] stands for 10**first; 0.head * 10**(first+1).
  size_t nz = head.find_first_not_of('0');
  // A head of zeros means that the value rounded to zero: digits stays empty, which the field
  // builders test for.
  if (nz == std::string::npos) return true;
  out.digits = head.substr(nz);
  out.point = first + 1 - static_cast<int>(nz);
  // Trailing zeros carry no information.
  while (!out.digits.empty() && out.digits.back() == '0') out.digits.pop_back();
  return true;
}

// |a| rounded at 10**last (a finite, non-zero).
Decimal round_at(double a, int last) {
  std::string digits;
  int exponent = 0;
  // This print serves only to find the exponent, from which the number of digits down to 10**last
  // follows. The next print replaces both digits and exponent.
  print_digits(a, 17, digits, exponent);
  const int guard = std::max(exponent - last, 0) + 25;
  print_digits(a, guard, digits, exponent);
  Decimal out;
  if (round_printed(digits, exponent, last, false, out)) return out;
  // An exact double has at most 767 significant digits, so 1100 digits past the last kept one show
  // the whole expansion and a tie is a true tie. Example: 0.125 at last = -2 leaves the tail
  // "500...", comes here, and rounds away from zero to 0.13.
  print_digits(a, std::max(exponent - last, 0) + 1100, digits, exponent);
  round_printed(digits, exponent, last, true, out);
  return out;
}

// |a| rounded to n significant digits (a finite, non-zero).
Decimal round_significant(double a, int n) {
  std::string digits;
  int exponent = 0;
  // n must be at least 1. The precision counts the digits after the first one, hence n - 1, and 25
  // guard digits follow.
  print_digits(a, n - 1 + 25, digits, exponent);
  Decimal out;
  // The last place is counted from the printed exponent. If rounding carries into a new place, as
  // with 9.996 to three digits, the result is "1" with point 2, so callers take the exponent from
  // point and not from the value.
  if (round_printed(digits, exponent, exponent - n + 1, false, out)) return out;
  print_digits(a, n - 1 + 1100, digits, exponent);
  round_printed(digits, exponent, exponent - n + 1, true, out);
  return out;
}

// The digit of d standing for 10**p.
char digit_at(const Decimal& d, int p) {
  // Places outside the stored digits read as zero, which restores both the stripped trailing zeros
  // and the zeros after the point of a small value: for "13" with point -1, the place p = -1 gives
  // index -1 and '0', and p = -2 gives '1'.
  const long index = static_cast<long>(d.point) - 1 - p;
  if (index < 0 || index >= static_cast<long>(d.digits.size())) return '0';
  return d.digits[static_cast<size_t>(index)];
}

// At least one asterisk, so that an overflow or a type mismatch stays visible even at width 0.
std::string stars(int w) { return std::string(static_cast<size_t>(std::max(w, 1)), '*'); }

// Right-justifies `field` in w columns; asterisks when it does not fit; w == 0
// keeps the field as it is.
std::string justify(const std::string& field, int w) {
  if (w <= 0) return field;
  if (static_cast<int>(field.size()) > w) return stars(w);
  return std::string(static_cast<size_t>(w) - field.size(), ' ') + field;
}

// NaN and infinities in a field of width w.
std::string special(double value, int w) {
  if (std::isnan(value)) return justify("NaN", w == 0 ? 3 : w);
  const bool neg = std::signbit(value);
  const std::string sign = neg ? "-" : "";
  // The long word is used when it fits with its sign: minus infinity needs nine columns, and in
  // eight it becomes "-Inf" right-justified.
  if (w == 0 || w >= 8 + static_cast<int>(sign.size())) return justify(sign + "Infinity", w);
  return justify(sign + "Inf", w);
}

// Fw.d of value * 10**scale.
std::string fixed_field(double value, int w, int d, int scale) {
  if (!std::isfinite(value)) return special(value, w);
  d = std::max(d, 0);
  const double a = std::fabs(value);
  Decimal r;
  if (a != 0.0) {
    // The scale is applied to the decimal digits, not by multiplying the value, which would add a
    // binary rounding error. For 0.123 with d = 1 and scale = 2 the rounding is at 10**-3, giving
    // "123" with point 0; adding the scale makes the point 2 and the field 12.3.
    r = round_at(a, -d - scale);
    if (!r.digits.empty()) r.point += scale;
  }
  // The sign follows the value before rounding, so -0.001 in F6.2 prints as " -0.00".
  const bool neg = value < 0.0;  // -0.0 prints without a sign
  // More integer digits than columns cannot fit, so a huge value is refused before its digits are
  // built.
  if (w > 0 && !r.digits.empty() && r.point > w) return stars(w);
  std::string int_part;
  for (int p = r.point - 1; p >= 0; --p) int_part.push_back(digit_at(r, p));
  std::string frac;
  for (int p = -1; p >= -d; --p) frac.push_back(digit_at(r, p));
  const std::string sign = neg ? "-" : "";
  if (int_part.empty()) {
    std::string with_zero = sign + "0." + frac;
    // The zero before the point is dropped when it is what makes the field too wide: 0.25 in F3.2
    // prints as ".25". With d == 0 it stays, because a point alone would hold no digit.
    if (w <= 0 || static_cast<int>(with_zero.size()) <= w || d == 0) return justify(with_zero, w);
    return justify(sign + "." + frac, w);
  }
  return justify(sign + int_part + "." + frac, w);
}

// The exponent part of an E field: "E+01", "+100" or, with e digits, "E+0001".
// Empty when the exponent does not fit.
std::string exponent_text(int x, int e) {
  // The sign is kept apart from the magnitude so that the digits can be zero-padded to a fixed
  // count.
  const char sign = x < 0 ? '-' : '+';
  const int ax = std::abs(x);
  char buf[32];
  if (e > 0) {
    if (e > 9) e = 9;
    std::snprintf(buf, sizeof buf, "%0*d", e, ax);
    if (static_cast<int>(std::string(buf).size()) > e) return {};
    return std::string("E") + sign + buf;
  }
  if (ax <= 99) {
    std::snprintf(buf, sizeof buf, "%02d", ax);
    return std::string("E") + sign + buf;
  }
  // A three-digit exponent takes the place of the letter E, so the field keeps its width.
  if (ax <= 999) {
    std::snprintf(buf, sizeof buf, "%03d", ax);
    return std::string(1, sign) + buf;
  }
  return {};
}

// The value is rounded once to the digits the mantissa shows, and the exponent is then shifted by
// the scale. With d = 4, 12345.678 gives "1235" and 0.1235E+05 at scale 0, "12346" and 1.2346E+04
// at scale 1, and "123" and 0.0123E+06 at scale -1.
std::string exp_field(double value, int w, int d, int scale, int e) {
  if (!std::isfinite(value)) return special(value, w);
  if (d <= 0 && scale <= 0) return stars(w);
  // Scale factor k: k <= 0 gives 0.(-k zeros)(d+k digits), k > 0 gives k
  // digits before the point and d-k+1 after.
  if (scale <= -d || scale >= d + 2) return stars(w);
  // The range check on scale just above makes nsig at least 1, as round_significant needs.
  const int nsig = scale <= 0 ? d + scale : d + 1;
  const double a = std::fabs(value);
  Decimal r;
  if (a != 0.0) r = round_significant(a, nsig);
  const bool neg = value < 0.0;
  std::string digits = r.digits;
  // Puts back the trailing zeros that the rounding stripped; for a zero value it supplies the
  // whole mantissa.
  digits.resize(static_cast<size_t>(nsig), '0');
  // point belongs to the form 0.digits, so moving the decimal point right by scale lowers the
  // exponent by as much. Zero has no digits and gets exponent 0.
  const int x = r.digits.empty() ? 0 : r.point - scale;
  const std::string exp = exponent_text(x, e);
  if (exp.empty()) return stars(w);
  std::string mantissa;
  bool leading_zero = false;
  if (scale <= 0) {
    mantissa = "." + std::string(static_cast<size_t>(-scale), '0') + digits;
    leading_zero = true;
  } else {
    mantissa = digits.substr(0, static_cast<size_t>(scale)) + "." + digits.substr(static_cast<size_t>(scale));
  }
  const std::string sign = neg ? "-" : "";
  std::string field = sign + mantissa + exp;
  // The zero before the point is optional and is added when a column is free for it: .1235E+05
  // stays as it is in nine columns and becomes 0.1235E+05 in ten.
  if (leading_zero && (w <= 0 || static_cast<int>(field.size()) < w)) field = sign + "0" + mantissa + exp;
  return justify(field, w);
}

// One digit stands before the point and d after it, so d + 1 significant digits are rounded and
// the exponent is point - 1. The scale factor in force does not enter here.
std::string es_field(double value, int w, int d, int e) {
  if (!std::isfinite(value)) return special(value, w);
  if (d < 0) return stars(w);
  const double a = std::fabs(value);
  Decimal r;
  if (a != 0.0) r = round_significant(a, d + 1);
  std::string digits = r.digits;
  digits.resize(static_cast<size_t>(d) + 1, '0');
  const int x = r.digits.empty() ? 0 : r.point - 1;
  const std::string exp = exponent_text(x, e);
  if (exp.empty()) return stars(w);
  const std::string sign = value < 0.0 ? "-" : "";
  return justify(sign + digits.substr(0, 1) + "." + digits.substr(1) + exp, w);
}

// The form is chosen from the rounded value. In G12.4, 123.456 rounds to point 3 and prints as
// F8.1 followed by four blanks, while 9999.96 rounds to 10000 with point 5, beyond d, and takes
// the E form.
std::string g_field(double value, int w, int d, int e, int scale) {
  if (!std::isfinite(value)) return special(value, w);
  // Columns of the exponent part, left blank in the F form so that both forms line their digits
  // up: four by default, e + 2 when e is given.
  const int trailing = (e > 0 ? e : 2) + 2;
  const double a = std::fabs(value);
  if (d <= 0) return exp_field(value, w, d, scale, e);
  if (a == 0.0) {
    // Zero has no magnitude to choose by and is shown with d - 1 decimals: G12.4 gives 0.000 and
    // four blanks.
    std::string f = fixed_field(value, w > 0 ? w - trailing : 0, d - 1, 0);
    return f + std::string(static_cast<size_t>(trailing), ' ');
  }
  const Decimal r = round_significant(a, d);
  if (r.point >= 0 && r.point <= d) {
    std::string f = fixed_field(value, w > 0 ? w - trailing : 0, d - r.point, 0);
    // The F form was built in the narrower width, so its asterisks are replaced by a full field of
    // them. The scale factor is not applied in this form.
    if (w > 0 && f.find('*') != std::string::npos) return stars(w);
    return f + std::string(static_cast<size_t>(trailing), ' ');
  }
  return exp_field(value, w, d, scale, e);
}

// ---- Values -------------------------------------------------------------------

bool is_integer(const Value& v) { return std::holds_alternative<int>(v) || std::holds_alternative<long long>(v); }
bool is_real(const Value& v) { return std::holds_alternative<float>(v) || std::holds_alternative<double>(v); }
bool is_text(const Value& v) {
  return std::holds_alternative<std::string_view>(v) || std::holds_alternative<const char*>(v) ||
         std::holds_alternative<std::string>(v);
}

// The value must have passed is_integer; for other types std::get throws bad_variant_access.
long long as_integer(const Value& v) {
  if (auto p = std::get_if<int>(&v)) return *p;
  return std::get<long long>(v);
}

double as_real(const Value& v) {
  if (auto p = std::get_if<float>(&v)) return *p;
  if (auto p = std::get_if<double>(&v)) return *p;
  return static_cast<double>(as_integer(v));
}

// The view points into the value or the text it refers to, so it must not outlive them. A null
// character pointer reads as an empty text.
std::string_view as_text(const Value& v) {
  if (auto p = std::get_if<std::string_view>(&v)) return *p;
  if (auto p = std::get_if<std::string>(&v)) return *p;
  const char* c = std::get<const char*>(v);
  return c ? std::string_view(c) : std::string_view();
}

// ---- Format statements ------------------------------------------------------------

enum class Kind { A, I, F, E, ES, G, L, Literal, X, T, TL, TR, Slash, Colon, Scale, Group };

// One edit descriptor of a parsed format. Groups hold their items in children, so a format is a
// tree that Writer walks.
struct Node {
  Kind kind = Kind::Literal;
  int repeat = 1;
  // -1 means not given, which differs from 0: A without a width takes the length of the text,
  // while I0 and F0.d take the width the number needs.
  int w = -1, d = -1, e = -1;  // width, digits (or minimum digits of I), exponent digits
  int n = 0;                   // X/T/TL/TR count, scale factor
  std::string literal;
  std::vector<Node> children;
};

// These are the kinds that consume a value; the others place text or move the position.
bool is_data(Kind k) {
  return k == Kind::A || k == Kind::I || k == Kind::F || k == Kind::E || k == Kind::ES || k == Kind::G || k == Kind::L;
}

bool has_data(const std::vector<Node>& nodes) {
  for (const auto& n : nodes)
    if (is_data(n.kind) || (n.kind == Kind::Group && has_data(n.children))) return true;
  return false;
}

// Recursive descent over the format text: parse reads the outer level, list reads items up to a
// closing character, and item calls list again for a group. Letters are matched in either case
// because peek returns upper case, while literals are copied from the text itself. Errors throw
// std::invalid_argument with the column reached.
class Parser {
 public:
  explicit Parser(std::string_view text) : s_(text) {}

  std::vector<Node> parse() {
    skip();
    std::vector<Node> nodes;
    if (pos_ < s_.size() && s_[pos_] == '(') {
      // Outer parentheses: they must enclose the whole format.
      size_t close = matching(pos_);
      // In "(I3),(I4)" the first parenthesis closes before the end, so the text is read as a bare
      // list of two groups.
      if (close != std::string_view::npos && s_.substr(close + 1).find_first_not_of(" \t") == std::string_view::npos) {
        ++pos_;
        nodes = list(')');
        expect(')');
        skip();
        return nodes;
      }
    }
    nodes = list('\0');
    if (pos_ < s_.size()) fail("unexpected character");
    return nodes;
  }

 private:
  std::string_view s_;
  size_t pos_ = 0;

  [[noreturn]] void fail(const char* what) const {
    throw std::invalid_argument(std::string("format \"") + std::string(s_) + "\": " + what + " at column " +
                                std::to_string(pos_ + 1));
  }
  void skip() {
    while (pos_ < s_.size() && (s_[pos_] == ' ' || s_[pos_] == '\t')) ++pos_;
  }
  char peek() {
    skip();
    return pos_ < s_.size() ? static_cast<char>(std::toupper(static_cast<unsigned char>(s_[pos_]))) : '\0';
  }
  void expect(char c) {
    if (peek() != c) fail("missing character");
    ++pos_;
  }
  size_t matching(size_t open) const {
    int depth = 0;
    char quote = 0;
    for (size_t i = open; i < s_.size(); ++i) {
      const char c = s_[i];
      if (quote) {
        // A doubled quote inside a literal closes and reopens it at once, so parentheses after it
        // are still skipped as text.
        if (c == quote) quote = 0;
        continue;
      }
      if (c == '\'' || c == '"') quote = c;
      else if (c == '(') ++depth;
      else if (c == ')' && --depth == 0) return i;
    }
    return std::string_view::npos;
  }
  bool digit_next() {
    skip();
    return pos_ < s_.size() && std::isdigit(static_cast<unsigned char>(s_[pos_]));
  }
  int number() {
    skip();
    if (!digit_next()) fail("number expected");
    long v = 0;
    // Blanks between digits are ignored, as in fixed-form Fortran. Items that end and begin with a
    // number therefore need a comma: "I5 3X" reads as width 53 followed by X.
    while (pos_ < s_.size() && (std::isdigit(static_cast<unsigned char>(s_[pos_])) || s_[pos_] == ' ')) {
      if (s_[pos_] != ' ') v = v * 10 + (s_[pos_] - '0');
      // Checked after each digit, so v cannot overflow however many digits follow.
      if (v > 1000000) fail("number too large");
      ++pos_;
    }
    return static_cast<int>(v);
  }
  // w.d after a descriptor letter; d required when `need_d`.
  void width(Node& n, bool need_d, bool allow_d) {
    n.w = number();
    if (peek() == '.') {
      if (!allow_d) fail("unexpected '.'");
      ++pos_;
      n.d = number();
    } else if (need_d) {
      fail("'.d' expected");
    }
  }

  std::vector<Node> list(char close) {
    std::vector<Node> nodes;
    for (;;) {
      char c = peek();
      // The closing character is left in place for the caller to check, which is how a missing
      // parenthesis is noticed. Commas are merely skipped, so "1PE12.4" and "1P,E12.4" read alike.
      if (c == '\0' || c == close) return nodes;
      if (c == ',') {
        ++pos_;
        continue;
      }
      item(nodes);
    }
  }

  void item(std::vector<Node>& nodes) {
    char c = peek();
    Node n;
    if (c == '\'' || c == '"') {
      const char quote = s_[pos_++];
      n.kind = Kind::Literal;
      for (;;) {
        if (pos_ >= s_.size()) fail("unterminated literal");
        if (s_[pos_] == quote) {
          // Two quotes in a row stand for one quote character within the literal.
          if (pos_ + 1 < s_.size() && s_[pos_ + 1] == quote) {
            n.literal.push_back(quote);
            pos_ += 2;
            continue;
          }
          ++pos_;
          break;
        }
        n.literal.push_back(s_[pos_++]);
      }
      nodes.push_back(std::move(n));
      return;
    }
    if (c == '/') {
      ++pos_;
      n.kind = Kind::Slash;
      nodes.push_back(n);
      return;
    }
    if (c == ':') {
      ++pos_;
      n.kind = Kind::Colon;
      nodes.push_back(n);
      return;
    }
    // A signed number can only be a scale factor.
    int sign = 1;
    bool has_sign = false;
    if (c == '-' || c == '+') {
      sign = c == '-' ? -1 : 1;
      has_sign = true;
      ++pos_;
    }
    // -1 marks a count that was not written, so that an explicit 0 can be told from the default of
    // 1.
    int count = -1;
    if (digit_next()) count = number();
    c = peek();
    if (c == 'P') {
      ++pos_;
      n.kind = Kind::Scale;
      n.n = sign * (count < 0 ? 0 : count);
      nodes.push_back(n);
      return;  // the descriptor that may follow without a comma is read next
    }
    if (has_sign) fail("sign without P");
    if (c == 'X') {
      ++pos_;
      n.kind = Kind::X;
      n.n = count < 0 ? 1 : count;
      nodes.push_back(n);
      return;
    }
    if (c == '/') {
      ++pos_;
      n.kind = Kind::Slash;
      n.repeat = count < 0 ? 1 : count;
      nodes.push_back(n);
      return;
    }
    if (c == '(') {
      const size_t open = pos_;
      ++pos_;
      n.kind = Kind::Group;
      n.children = list(')');
      if (peek() != ')') {
        // Moves the reported column back to the parenthesis that was left open.
        pos_ = open;
        fail("unbalanced parentheses");
      }
      ++pos_;
      n.repeat = count < 0 ? 1 : count;
      nodes.push_back(std::move(n));
      return;
    }
    n.repeat = count < 0 ? 1 : count;
    if (count == 0) fail("zero repeat count");
    ++pos_;
    switch (c) {
      case 'A':
        n.kind = Kind::A;
        if (digit_next()) n.w = number();
        break;
      case 'I':
        n.kind = Kind::I;
        n.w = number();
        if (peek() == '.') {
          ++pos_;
          n.d = number();
        }
        break;
      case 'F':
        n.kind = Kind::F;
        width(n, true, true);
        break;
      // D is read as E and is also written with the letter E.
      case 'E':
      case 'D':
        n.kind = Kind::E;
        if (c == 'E' && peek() == 'S') {
          ++pos_;
          n.kind = Kind::ES;
        }
        width(n, true, true);
        if (peek() == 'E') {
          ++pos_;
          n.e = number();
        }
        break;
      case 'G':
        n.kind = Kind::G;
        width(n, false, true);
        // Gw without digits suits integers, texts and logicals. A real value then goes to the E
        // form with d = 0, which gives asterisks unless a scale factor of 1 is in force.
        if (n.d < 0) n.d = 0;
        if (peek() == 'E') {
          ++pos_;
          n.e = number();
        }
        break;
      case 'L':
        n.kind = Kind::L;
        n.w = number();
        break;
      case 'T': {
        n.kind = Kind::T;
        if (peek() == 'L') {
          ++pos_;
          n.kind = Kind::TL;
        } else if (peek() == 'R') {
          ++pos_;
          n.kind = Kind::TR;
        }
        n.n = number();
        n.repeat = 1;
        if (count >= 0) fail("repeat count on a position edit");
        break;
      }
      default:
        // The letter was already consumed above; stepping back makes the message name its column.
        --pos_;
        fail("unknown edit descriptor");
    }
    nodes.push_back(std::move(n));
  }
};

// A parsed format. It is not changed after compile returns it, so several threads can write with
// the same one.
struct Program {
  std::vector<Node> nodes;
  size_t revert_at = 0;  // index of the last top-level group (or 0)
  bool any_data = false;  // the part from revert_at on holds a data edit
};

std::shared_ptr<const Program> compile(std::string_view fmt) {
  // Formats are few and written many times: keep each one parsed.
  static std::mutex mutex;
  // Entries are not removed, so a caller that builds format texts from changing values adds one
  // entry for each different text.
  static std::unordered_map<std::string, std::shared_ptr<const Program>> cache;
  std::string key(fmt);
  {
    std::lock_guard<std::mutex> lock(mutex);
    auto it = cache.find(key);
    if (it != cache.end()) return it->second;
  }
  auto program = std::make_shared<Program>();
  // Parsing runs outside the lock. Two threads may parse the same new format at once; emplace then
  // keeps the first and both results are equal. A format in error throws here, before anything is
  // cached.
  program->nodes = Parser(fmt).parse();
  for (size_t i = 0; i < program->nodes.size(); ++i)
    if (program->nodes[i].kind == Kind::Group) program->revert_at = i;
  // Reversion needs a data edit in the part of the format it starts again;
  // without one the values left over are not written.
  program->any_data = has_data(std::vector<Node>(program->nodes.begin() + static_cast<long>(program->revert_at),
                                                 program->nodes.end()));
  std::lock_guard<std::mutex> lock(mutex);
  cache.emplace(std::move(key), program);
  return program;
}

// Walks a parsed format and draws values in order through next_, collecting finished records. The
// state carries on from item to item, so one Writer serves one call of run.
class Writer {
 public:
  explicit Writer(std::span<const Value> values) : values_(values) {}

  std::vector<std::string> run(const Program& p) {
    bool stopped = !run_list(p.nodes, 0);
    // Values left over start a new record at the last top-level group, with its repeat count, or
    // at the beginning without a group: "(I2)" with three values writes three records. Without a
    // data edit in that part no value would be consumed and the loop would not end, hence
    // any_data.
    while (!stopped && next_ < values_.size() && p.any_data) {
      end_record();
      stopped = !run_list(p.nodes, p.revert_at);
    }
    // The last record is closed even when it is empty, so an empty format gives one empty record
    // and a trailing slash adds one.
    end_record();
    return std::move(records_);
  }

 private:
  std::span<const Value> values_;
  size_t next_ = 0;
  std::vector<std::string> records_;
  std::string record_;
  // Zero-based column of the next field. It may lie beyond the end of the record; the gap is
  // filled when something is written there, so a trailing X adds no blanks.
  size_t pos_ = 0;
  int scale_ = 0;

  void end_record() {
    records_.push_back(std::move(record_));
    // A moved-from string has no specified content, so it is cleared before reuse. The scale
    // factor is not reset and holds on into the next record.
    record_.clear();
    pos_ = 0;
  }

  void put(const std::string& field) {
    if (record_.size() < pos_) record_.resize(pos_, ' ');
    // After T or TL a field overwrites what stands there and may run past the end: "XY" put at
    // column 3 of "abcdef" gives "abXYef".
    record_.replace(pos_, std::min(field.size(), record_.size() - pos_), field);
    pos_ += field.size();
  }

  // Runs nodes[from..]; false when writing stops for want of values.
  bool run_list(const std::vector<Node>& nodes, size_t from) {
    for (size_t i = from; i < nodes.size(); ++i) {
      const Node& n = nodes[i];
      switch (n.kind) {
        case Kind::Group:
          for (int r = 0; r < n.repeat; ++r)
            if (!run_list(n.children, 0)) return false;
          break;
        case Kind::Literal: put(n.literal); break;
        case Kind::X:
        case Kind::TR: pos_ += static_cast<size_t>(n.n); break;
        // T counts columns from 1, while pos_ counts from 0.
        case Kind::T: pos_ = static_cast<size_t>(std::max(n.n - 1, 0)); break;
        // TL stops at the first column; the comparison also keeps the unsigned subtraction from
        // wrapping.
        case Kind::TL: pos_ = pos_ > static_cast<size_t>(n.n) ? pos_ - static_cast<size_t>(n.n) : 0; break;
        case Kind::Slash:
          for (int r = 0; r < n.repeat; ++r) end_record();
          break;
        case Kind::Colon:
          // Without a colon, literals are still written until the next data edit finds no value.
          if (next_ >= values_.size()) return false;
          break;
        // Holds for the F, E and G edits that follow, also outside the group it stands in, until
        // another P changes it.
        case Kind::Scale: scale_ = n.n; break;
        default:
          for (int r = 0; r < n.repeat; ++r) {
            // Text before this point stays in the record: ('a=',I2,' b=',I2) with the single value
            // 5 writes "a= 5 b=".
            if (next_ >= values_.size()) return false;
            put(edit(n, values_[next_++]));
          }
      }
    }
    return true;
  }

  // Matches the edit with the type of the value. Integers are accepted by the real edits and
  // converted; other mismatches give asterisks instead of an error, and G picks the form from the
  // type.
  std::string edit(const Node& n, const Value& v) const {
    const int w = n.w;
    switch (n.kind) {
      case Kind::A:
        if (is_text(v)) return fmt_a(as_text(v), w);
        return stars(w < 0 ? 1 : w);
      case Kind::I:
        if (is_integer(v)) return fmt_i(as_integer(v), w, n.d);
        return stars(w);
      case Kind::F:
        if (is_real(v) || is_integer(v)) return fixed_field(as_real(v), w, n.d, scale_);
        return stars(w);
      case Kind::E:
        if (is_real(v) || is_integer(v)) return exp_field(as_real(v), w, n.d, scale_, n.e);
        return stars(w);
      case Kind::ES:
        if (is_real(v) || is_integer(v)) return es_field(as_real(v), w, n.d, n.e);
        return stars(w);
      case Kind::G:
        if (is_real(v)) return g_field(as_real(v), w, n.d, n.e, scale_);
        if (is_integer(v)) return fmt_i(as_integer(v), w);
        if (is_text(v)) return fmt_a(as_text(v), w);
        return fmt_l(std::get<bool>(v), w);
      case Kind::L:
        if (auto b = std::get_if<bool>(&v)) return fmt_l(*b, w);
        return stars(w);
      default: return {};
    }
  }
};

std::string join(const std::vector<std::string>& records) {
  std::string out;
  for (size_t i = 0; i < records.size(); ++i) {
    if (i) out.push_back('\n');
    out += records[i];
  }
  return out;
}

std::string trim_blanks(const std::string& s) {
  const size_t b = s.find_first_not_of(' ');
  if (b == std::string::npos) return {};
  return s.substr(b, s.find_last_not_of(' ') - b + 1);
}

}  // namespace

// ---- Field formatters -------------------------------------------------------------

std::string fmt_i(long long value, int w, int m) {
  // Negating in unsigned arithmetic is defined for the most negative value too, whose magnitude
  // does not fit a long long.
  const unsigned long long mag =
      value < 0 ? 0ULL - static_cast<unsigned long long>(value) : static_cast<unsigned long long>(value);
  // With m == 0 a zero has no digits, and the field is blank.
  std::string digits = (m == 0 && value == 0) ? std::string() : std::to_string(mag);
  // The zeros go in before the sign, so -5 with m = 3 becomes -005.
  if (m > 0 && static_cast<int>(digits.size()) < m) digits.insert(0, static_cast<size_t>(m) - digits.size(), '0');
  if (value < 0) digits.insert(0, 1, '-');
  return justify(digits, w);
}

std::string fmt_f(double value, int w, int d) { return fixed_field(value, w, d, 0); }

std::string fmt_e(double value, int w, int d, int scale, int e) { return exp_field(value, w, d, scale, e); }

namespace wide {

std::string fmt_i(long long value, int w, int m) {
  std::string field = text::fmt_i(value, w, m);
  // A number's text does not begin with an asterisk, so the first character tells an overflow. The
  // qualified text::fmt_i is needed because the plain name would call this function again.
  if (field.empty() || field[0] != '*') return field;
  // The number is written in full, with a blank that keeps it apart from the column before: 12345
  // in width 4 gives " 12345".
  return " " + text::fmt_i(value, 0, m);
}

std::string fmt_f(double value, int w, int d) {
  std::string field = text::fmt_f(value, w, d);
  if (field.empty() || field[0] != '*') return field;
  return " " + text::fmt_f(value, 0, d);
}

}  // namespace wide

std::string fmt_es(double value, int w, int d, int e) { return es_field(value, w, d, e); }

std::string fmt_g(double value, int w, int d, int e, int scale) { return g_field(value, w, d, e, scale); }

std::string fmt_a(std::string_view text, int w) {
  if (w < 0) return std::string(text);
  // A text that is too long keeps its first w characters; a shorter one is right-justified, so
  // "ab" in width 4 becomes "  ab".
  if (static_cast<int>(text.size()) >= w) return std::string(text.substr(0, static_cast<size_t>(w)));
  return std::string(static_cast<size_t>(w) - text.size(), ' ') + std::string(text);
}

std::string fmt_l(bool value, int w) {
  return std::string(static_cast<size_t>(std::max(w - 1, 0)), ' ') + (value ? "T" : "F");
}

std::string fmt_x(int n) { return std::string(static_cast<size_t>(std::max(n, 0)), ' '); }

// ---- Format statements -------------------------------------------------------------

std::vector<std::string> format(std::string_view fmt, std::span<const Value> values) {
  // Throws std::invalid_argument when the format cannot be parsed. The records returned carry no
  // line ends.
  const auto program = compile(fmt);
  return Writer(values).run(*program);
}

std::vector<std::string> format(std::string_view fmt, std::initializer_list<Value> values) {
  return format(fmt, std::span<const Value>(values.begin(), values.size()));
}

std::string format_text(std::string_view fmt, std::span<const Value> values) { return join(format(fmt, values)); }

std::string format_text(std::string_view fmt, std::initializer_list<Value> values) {
  return join(format(fmt, values));
}

// ---- Free-form and list-directed output ---------------------------------------------------

std::string short_real(double value) {
  char text[32];
  // Six digits are kept as long as they name the same float: 0.1000000001 prints as 0.1, while
  // 1234567 would read 1.23457e+06 and is printed again as 1234567.
  std::snprintf(text, sizeof text, "%g", value);
  // Six digits that read back as another single-precision number (a value
  // refused just beyond its bound would print as the bound): nine, which
  // tell every float apart.
  if (std::isfinite(value) && static_cast<float>(std::strtod(text, nullptr)) != static_cast<float>(value))
    std::snprintf(text, sizeof text, "%.9g", value);
  return text;
}

std::string rounded_real(double value, int decimals) {
  // The first call measures the length; the second writes into the string, where the added 1
  // admits the terminating null.
  std::string s(static_cast<size_t>(std::snprintf(nullptr, 0, "%.*f", decimals, value)), ' ');
  std::snprintf(s.data(), s.size() + 1, "%.*f", decimals, value);
  // Zeros are stripped only behind a decimal point; otherwise 100 with no decimals would become 1.
  if (s.find('.') != std::string::npos && std::isfinite(value)) {
    s.erase(s.find_last_not_of('0') + 1);
    if (s.back() == '.') s.pop_back();
  }
  // A small negative value can round to zero: -0.0004 with three decimals goes from -0.000 to -0,
  // which is shown as 0.
  if (s == "-0") s = "0";
  return s;
}

std::string free_field(const Value& value) {
  // Width 12 holds a 32-bit integer with its sign and at least one leading blank, as 22 does for a
  // 64-bit one, so neighbouring numbers stay apart.
  if (auto p = std::get_if<int>(&value)) return fmt_i(*p, 12);
  if (auto p = std::get_if<long long>(&value)) return fmt_i(*p, 22);
  if (auto p = std::get_if<float>(&value)) {
    // Zero is sent to the E form directly, since g_field would show it without an exponent.
    if (*p == 0.0f) return exp_field(*p, 15, 7, 1, 2);
    // A float of 1.5 has point 1, so it prints as F11.6 and four blanks, 15 columns in all. The
    // scale of 1 affects the E form alone.
    return g_field(*p, 15, 7, 2, 1);
  }
  if (auto p = std::get_if<double>(&value)) {
    if (*p == 0.0) return exp_field(*p, 24, 15, 1, 3);
    return g_field(*p, 24, 15, 3, 1);
  }
  if (auto p = std::get_if<bool>(&value)) return fmt_l(*p, 2);
  return std::string(as_text(value));
}

std::string free_line(std::span<const Value> values) {
  std::string line = " ";
  // Nothing is put between the values: numbers are parted by their padding, while adjacent texts
  // run together.
  for (const auto& v : values) line += free_field(v);
  return line;
}

std::string free_line(std::initializer_list<Value> values) {
  return free_line(std::span<const Value>(values.begin(), values.size()));
}

std::string list_line(std::span<const Value> values) {
  std::string line;
  for (const auto& v : values) {
    line.push_back(' ');
    // Numbers lose their column padding, including the blanks g_field leaves for an exponent;
    // texts keep their own blanks.
    line += is_text(v) ? std::string(as_text(v)) : trim_blanks(free_field(v));
  }
  return line.empty() ? std::string(" ") : line;
}

std::string list_line(std::initializer_list<Value> values) {
  return list_line(std::span<const Value>(values.begin(), values.size()));
}

}  // namespace qel::text
