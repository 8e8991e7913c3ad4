// card_values.cpp - the shared readers of card values.
#include "base/card_values.h"

#include <algorithm>
#include <climits>
#include <cstdio>
#include <cstdlib>
#include <cmath>
#include <limits>
#include <mutex>
#include <set>
#include <vector>

#include "base/messages.h"
#include "base/platform.h"
#include "base/strings.h"
#include "base/text_format.h"
#include "base/text_list.h"
#include "base/time_lib.h"
#include "base/unitconv.h"

namespace qel {

text::LineFile& card_unit() {
  static text::LineFile unit;
  // Set on every call: a file assigned over the unit brings no guard.
  unit.set_continuation_guard(is_card_line);
  return unit;
}

std::string card_word(std::string_view word) {
  return std::string(word.substr(0, std::min(word.size(), static_cast<size_t>(card_word_length))));
}

namespace {

std::string_view trim_left(std::string_view t) {
  const size_t first = t.find_first_not_of(" \t");
  return first == std::string_view::npos ? std::string_view{} : t.substr(first);
}

// The registered card words, cut to the card-word length. Filled by the
// defaults routines at start-up, before any card is read; read afterwards.
std::set<std::string, std::less<>>& card_words() {
  static std::set<std::string, std::less<>> words;
  return words;
}

std::mutex& card_words_mutex() {
  static std::mutex m;
  return m;
}

}  // namespace

void register_card_word(std::string_view word) {
  const std::string w(trim_right(card_word(trim_left(word))));
  if (w.empty()) return;
  std::lock_guard<std::mutex> lock(card_words_mutex());
  card_words().insert(w);
}

void register_card_words(std::initializer_list<std::string_view> words) {
  for (std::string_view w : words) register_card_word(w);
}

bool is_card_word(std::string_view word) {
  const std::string w(trim_right(card_word(trim_left(word))));
  if (w.empty()) return false;
  if (w == "END_PARAMETERS") return true;
  std::lock_guard<std::mutex> lock(card_words_mutex());
  return card_words().count(w) > 0;
}

std::vector<std::string> registered_card_words() {
  std::lock_guard<std::mutex> lock(card_words_mutex());
  return {card_words().begin(), card_words().end()};
}

bool is_card_line(std::string_view record) {
  const std::string_view t = trim_left(record);
  const size_t end = t.find_first_of(" \t,");
  return is_card_word(t.substr(0, end == std::string_view::npos ? t.size() : end));
}

namespace {

// The first word of a record, cut to the card-word length, and where the
// text after it starts (npos when nothing follows): the word ends at a
// blank, a tab or a comma, as the card loop reads it, and the separator
// after it is blanks with at most one comma (a second comma is an empty
// value, which the text shows).
std::string first_card_word(std::string_view record, size_t& rest) {
  const size_t start = record.find_first_not_of(" \t");
  rest = std::string_view::npos;
  if (start == std::string_view::npos) return {};
  const size_t end = record.find_first_of(" \t,", start);
  const std::string_view word = record.substr(start, end == std::string_view::npos ? end : end - start);
  if (end != std::string_view::npos) {
    rest = record.find_first_not_of(" \t", end);
    if (rest != std::string_view::npos && record[rest] == ',') rest = record.find_first_not_of(" \t", rest + 1);
  }
  return std::string(trim_right(card_word(word)));
}

}  // namespace

int card_line_of(std::string_view card, const text::LineFile& file) {
  if (!file.is_open()) return 0;
  const std::string word(trim_right(card_word(trim_left(card))));
  if (word.empty()) return 0;
  size_t rest = 0;
  for (int n = std::min(file.line_number(), file.record_count()); n >= 1; --n)
    if (first_card_word(file.record(n), rest) == word) return n;
  return 0;
}

std::string card_line_text(int line, const text::LineFile& file) {
  const std::string where = &file == &card_unit() ? std::string("the card file") : file.name();
  return "  Line " + std::to_string(line) + " of " + where;
}

std::string card_value_as_written(int line, const text::LineFile& file) {
  const std::string_view record = file.record(line);
  size_t rest = 0;
  first_card_word(record, rest);
  if (rest == std::string_view::npos) return {};
  return std::string(trim_right(record.substr(rest, static_cast<size_t>(card_line_length))));
}

std::string card_value_text(int line, const text::LineFile& file) {
  const std::string value = card_value_as_written(line, file);
  return "  Value: " + (value.empty() ? std::string("none") : value);
}

namespace {

[[noreturn]] void value_stop(std::string_view card, const std::string& place, const std::string& value,
                             std::initializer_list<std::string_view> notes) {
  const std::string word(trim_right(card_word(trim_left(card))));
  std::vector<std::string_view> n(notes);
  n.resize(4);
  const auto note = [&](size_t k) { return n[k].empty() ? OptText() : OptText(n[k]); };
  if (place.empty()) DIAG_ERROR("Could not read value of card: ", word, note(0), note(1), note(2), note(3));
  DIAG_ERROR("Could not read value of card: ", word, place, value, note(0), note(1), note(2), note(3));
}

}  // namespace

void card_value_missing(std::string_view card, const text::LineFile& file, std::initializer_list<std::string_view> notes) {
  const int line = card_line_of(card, file);
  if (line == 0) value_stop(card, {}, {}, notes);
  value_stop(card, card_line_text(line, file), card_value_text(line, file), notes);
}

void card_value_missing(std::string_view card, std::initializer_list<std::string_view> notes) {
  card_value_missing(card, card_unit(), notes);
}

void card_value_missing_at(std::string_view card, int line, std::string_view place) {
  const text::LineFile& file = card_unit();
  const bool known = file.is_open() && line >= 1 && line <= file.record_count();
  // The card on the message's first line, as the structure readers' other
  // stops give it.
  DIAG_ERROR("Could not read value of card: " + std::string(trim_right(card_word(trim_left(card)))), place,
             known ? card_value_text(line, file) : std::string("  Value: none"));
}

namespace {

// A value in a message: its free-format field without the padding. A
// refused value (`refused`) whose seven digits would read back as another
// number takes nine, so that a value just beyond its bound does not print
// as the bound. A bound of zero is written 0 (the free format writes a zero
// in its exponent form).
std::string range_number(float v, bool refused = false) {
  if (!refused && v == 0.0f) return "0";
  const std::string field = text::free_field(v);
  const auto first = field.find_first_not_of(' ');
  const std::string shown = first == std::string::npos ? field : std::string(trim_right(field.substr(first)));
  if (!refused || !std::isfinite(v) || static_cast<float>(std::strtod(shown.c_str(), nullptr)) == v) return shown;
  char text[32];
  std::snprintf(text, sizeof text, "%.9g", static_cast<double>(v));
  return text;
}

// Where a card out of range stands: `place` when given (the station or block
// it belongs to), then its line when the card file shows it and `place` has
// not named it already.
std::vector<std::string> range_places(std::string_view card, std::string_view place) {
  std::vector<std::string> lines;
  if (!place.empty()) lines.emplace_back(place);
  if (const int line = card_line_of(card, card_unit()); line > 0) {
    // A place that names the line already ("  Line 21 of the card file, in
    // the WSE_BEGIN block of line 19") is not repeated.
    if (place.find("Line " + std::to_string(line) + " of") == std::string_view::npos)
      lines.push_back(card_line_text(line, card_unit()));
  }
  lines.resize(2);
  return lines;
}

[[noreturn]] void range_stop(std::string_view card, std::string_view place, const std::string& value_line,
                             const std::string& bound_line) {
  const std::vector<std::string> at = range_places(card, place);
  const auto opt = [](const std::string& t) { return t.empty() ? OptText() : OptText(t); };
  if (at[0].empty()) DIAG_ERROR("Value of card out of range: ", trim_right(card_word(card)), value_line, bound_line);
  DIAG_ERROR("Value of card out of range: ", trim_right(card_word(card)), at[0], opt(at[1]), value_line, bound_line);
}

[[noreturn]] void card_out_of_range(std::string_view card, float value, const std::string& range,
                                    std::string_view unit = {}, std::string_view place = {}) {
  const std::string after = unit.empty() ? std::string() : " " + std::string(unit);
  range_stop(card, place, "  Value: " + range_number(value, true) + after, "  Range: " + range + after);
}

// The upper end of a range: none when it is the largest float.
std::string upper_end(float high) { return high == no_card_limit ? " or more" : " to " + range_number(high); }

}  // namespace

void check_card_range(std::string_view card, float value, float low, float high, std::string_view unit,
                      std::string_view place) {
  if (value >= low && value <= high) return;
  card_out_of_range(card, value,
                    low == -no_card_limit ? "up to " + range_number(high) : range_number(low) + upper_end(high), unit,
                    place);
}

std::string card_line_place() { return "  Line " + std::to_string(card_unit().line_number()) + " of the card file"; }

void check_card_above(std::string_view card, float value, float low, float high) {
  if (value > low && value <= high) return;
  card_out_of_range(card, value, "above " + range_number(low) + (high == no_card_limit ? "" : upper_end(high)));
}

void check_card_between(std::string_view card, float value, float low, float high) {
  if (value > low && value < high) return;
  card_out_of_range(card, value, "above " + range_number(low) + " and below " + range_number(high));
}

namespace {

[[noreturn]] void below_bound(std::string_view card, float value, std::string_view bound, std::string_view place) {
  range_stop(card, place.empty() ? std::string() : "  " + std::string(place), "  Value: " + range_number(value, true),
             std::string(bound));
}

}  // namespace

void check_card_above(std::string_view card, float value, float low, std::string_view place) {
  if (!(value > low)) below_bound(card, value, "  Must be larger than " + range_number(low), place);
}

void check_card_at_least(std::string_view card, float value, float low, std::string_view place) {
  if (!(value >= low)) below_bound(card, value, "  Must be at least " + range_number(low), place);
}

namespace {

// The card's own line again: the card word, then the value as a text (a null
// value leaves it empty).
std::string card_value_text(std::string_view card, bool path, bool may_continue) {
  text::LineFile& file = card_unit();
  file.backspace();
  text::ListCursor cursor(file);
  if (!may_continue) cursor.hold_record();
  std::string word, value;
  text::ListStatus status = cursor.read(word);
  if (status == text::ListStatus::ok) status = path ? cursor.read_path(value) : cursor.read(value);
  if (status != text::ListStatus::ok || value.empty()) card_value_missing(card);
  return value;
}

}  // namespace

void read_card_value(std::string_view card, int& value, bool may_continue) {
  const auto v = text::parse_integer(card_value_text(card, false, may_continue));
  if (!v || *v < INT_MIN || *v > INT_MAX) card_value_missing(card);
  value = static_cast<int>(*v);
}

void read_card_value(std::string_view card, float& value, bool may_continue) {
  const auto v = text::parse_real_single(card_value_text(card, false, may_continue));
  if (!v) card_value_missing(card);
  value = *v;
}

void read_card_value(std::string_view card, double& value, bool may_continue) {
  const auto v = text::parse_real(card_value_text(card, false, may_continue));
  if (!v) card_value_missing(card);
  value = *v;
}

void read_card_value(std::string_view card, std::string& value, bool may_continue) {
  value = card_value_text(card, false, may_continue);
}

void read_card_path(std::string_view card, std::string& value, bool may_continue) {
  value = card_value_text(card, true, may_continue);
}

void read_card_file_and_path(std::string_view card, std::string& file, std::string& path) {
  text::LineFile& unit = card_unit();
  unit.backspace();
  text::ListCursor cursor(unit);
  cursor.hold_record();
  std::string word, f, p;
  if (cursor.read(word) != text::ListStatus::ok || cursor.read_path(f) != text::ListStatus::ok ||
      cursor.read_path(p) != text::ListStatus::ok || f.empty() || p.empty())
    card_value_missing(card);
  file = f.substr(0, std::min<size_t>(f.size(), card_line_length));
  path = p.substr(0, std::min<size_t>(p.size(), card_line_length));
}

float read_card_unit_value(std::string_view default_unit, std::string_view wanted_unit) {
  float value = 0.0f;
  int status = 0;
  READ_VALUE_WITH_UNIT(card_unit(), default_unit, wanted_unit, value, status);
  return value;
}

}  // namespace qel

namespace {

using qel::text::ListCursor;
using qel::text::ListStatus;

// The card's own line again, as a text of the card-line length.
std::string reread_card_line(qel::text::LineFile& file) {
  file.backspace();
  std::string line;
  file.read_text(line, qel::card_line_length);
  return line;
}

// The card's line and its value as written, for a stop naming the card
// (empty when the file does not show the card).
struct CardAt {
  std::string line, value;
};
CardAt card_at(std::string_view card, const qel::text::LineFile& file) {
  const int n = qel::card_line_of(card, file);
  if (n == 0) return {};
  return {qel::card_line_text(n, file), qel::card_value_text(n, file)};
}
OptText opt(const std::string& text) { return text.empty() ? OptText() : OptText(text); }

// A directory joined with a file name (trailing blanks of the directory removed).
std::string joined(std::string_view directory, std::string_view name) {
  return std::string(qel::trim_right(directory)) + std::string(name);
}

bool is_digit(char c) { return c >= '0' && c <= '9'; }

// The fixed-layout integers of a date or time text: fields of widths w, each
// followed by one skipped character (I4,1X,I2,1X,I2 / I2,1X,I2,1X,I2). The
// text is read as the blank-padded 37-character text the layout expects.
// A digit where a field that ends in a digit ends (in a skipped place, or
// just after the last field) is a number running on past its field: read,
// the field would drop its other digits and give another date without a
// word (2011-072147483647 read as 2011-07-14), so the text cannot be read.
bool read_fields(std::string_view text, std::initializer_list<int> widths, std::initializer_list<int*> out) {
  std::string padded(text.substr(0, std::min(text.size(), static_cast<size_t>(qel::card_word_length))));
  padded.resize(static_cast<size_t>(qel::card_word_length), ' ');
  size_t pos = 0;
  auto target = out.begin();
  for (int w : widths) {
    const auto v = qel::text::read_i(std::string_view(padded).substr(pos, static_cast<size_t>(w)));
    if (!v || *v < INT_MIN || *v > INT_MAX) return false;
    **target++ = static_cast<int>(*v);
    pos += static_cast<size_t>(w);
    if (pos < padded.size() && is_digit(padded[pos - 1]) && is_digit(padded[pos])) return false;
    pos += 1;
  }
  return true;
}

}  // namespace

namespace {

// A card of the form word, number, optional unit word, read again from its
// line: the word, the number, the unit word (`default_unit` when missing or
// a comment) and whether the line ended before it (-1) or not (0).
struct ValueCard {
  std::string word, unit;
  float value = 0.0f;
  int status = 0;
};

ValueCard read_value_card(qel::text::LineFile& file, std::string_view default_unit) {
  const std::string line = reread_card_line(file);
  ListCursor cursor(line);
  ValueCard card;
  std::string& word = card.word;
  std::string& unit = card.unit;
  cursor.read(word);
  // A card whose number is missing (the line ends, a slash or an empty value
  // between commas) or cannot be read must not go on with a stale value taken
  // for one in the default unit. A null value leaves the NaN in place.
  float read_value = std::numeric_limits<float>::quiet_NaN();
  const ListStatus value_status = cursor.read(read_value);
  if (value_status != ListStatus::ok || std::isnan(read_value)) qel::card_value_missing(word, file);
  card.value = read_value;
  // Unit words such as "m/s" and "kg/m^3" hold a slash: read as a path, so
  // that the slash stays in the word instead of ending the list.
  const ListStatus unit_status = cursor.read_path(unit);
  card.status = unit_status == ListStatus::end_of_file ? -1 : 0;
  // The unit word is kept whole: the unit table holds names of more than ten
  // characters ("centimeters/second"), which a shorter cut would refuse or
  // take for a unit of another kind.
  if (card.status == -1 || unit.empty() || unit[0] == ' ' || unit[0] == '!' || unit[0] == '#')
    unit = std::string(default_unit);
  return card;
}

}  // namespace

void READ_VALUE_WITH_UNIT(qel::text::LineFile& file, std::string_view default_unit, std::string_view wanted_unit,
                          float& value, int& status) {
  const ValueCard c = read_value_card(file, default_unit);
  const std::string& word = c.word;
  const std::string& unit = c.unit;
  value = c.value;
  status = c.status;
  // A unit word the table does not know, or one of another kind than the
  // card's, stops the run naming the card and its line.
  UNIT_CHECK(unit, wanted_unit,
             "Card " + std::string(qel::trim_right(qel::card_word(word))) + ", line " +
                 std::to_string(file.line_number()));
  UNITCONV(unit, wanted_unit, value);
  // A number the unit conversion takes beyond the single-precision range.
  if (!std::isfinite(value)) qel::card_value_missing(word, file);
}

void READ_ON_OFF_CARD(qel::text::LineFile& file, bool& value, int& status) {
  status = 0;
  file.backspace();
  std::string word, setting;
  ListCursor cursor(file);
  const ListStatus s = cursor.read_all(word, setting);
  if (cursor.stopped_at_guard()) qel::card_value_missing(word);
  word = qel::card_word(word);
  if (s == ListStatus::end_of_file || s == ListStatus::unreadable) {
    DIAG_WARNING("Could not read QEL-Flow Control file card: ", word);
    status = -1;
    return;
  }
  setting = qel::card_word(setting);
  TO_UPPER(setting);
  if (setting.rfind("ON", 0) == 0) {
    value = true;
  } else if (setting.rfind("OFF", 0) == 0) {
    value = false;
  } else {
    DIAG_WARNING("Invalid value for card: ", word, "  Value must be either ON or OFF");
    status = -2;
  }
}

void READ_DATASET_CARD(qel::text::LineFile& file, std::string_view default_file, std::string_view directory,
                       std::string& file_name, std::string& path) {
  file.backspace();
  ListCursor cursor(file);
  std::string word, name;
  cursor.read(word);
  const ListStatus name_status = cursor.read_path(name);
  if (cursor.stopped_at_guard()) qel::card_value_missing(word);
  const auto unreadable = [&] {
    const CardAt at = card_at(word, file);
    DIAG_ERROR("Could not read dataset card: ", qel::trim_right(qel::card_word(word)), opt(at.line), opt(at.value));
  };
  if (name_status != ListStatus::ok) unreadable();

  std::string dir, base, ext;
  SPLIT_PATH(name, dir, base, ext);
  if (ext.empty()) {
    path = name;
    file_name = std::string(default_file);
    return;
  }
  if (ext.rfind("h5", 0) == 0) {
    // The path follows the file name on the card's own line; the next card
    // line is never taken for it.
    cursor.hold_record();
    std::string h5_path;
    if (cursor.read_path(h5_path) != ListStatus::ok) unreadable();
    path = h5_path;
  }
  if (qel::file_exists(name)) {
    file_name = name;
    return;
  }
  const std::string full = joined(directory, name);
  if (!qel::file_exists(full)) DIAG_ERROR("Could not find file: ", full);
  file_name = full;
}

namespace {

// A date card as the date stops name it: its word, where it stands (line and
// file) and its value as written.
struct DateCard {
  std::string word, value;
  int line = 0;
  std::string file;  // "the card file", or the name of the file read
};

// Where the value of a card line starts: after the card word and the blanks
// or commas that follow it; npos when there is none.
size_t value_start(std::string_view line) {
  const size_t start = line.find_first_not_of(" \t");
  const size_t after = start == std::string_view::npos ? start : line.find_first_of(" \t,", start);
  return after == std::string_view::npos ? after : line.find_first_not_of(" \t,", after);
}

DateCard date_card(const qel::text::LineFile& file, std::string_view line) {
  DateCard c;
  ListCursor(line).read(c.word);
  c.word = std::string(qel::trim_right(qel::card_word(c.word)));
  const size_t first = value_start(line);
  c.value = first == std::string_view::npos ? std::string() : std::string(qel::trim_right(line.substr(first)));
  c.line = file.line_number();
  c.file = &file == &qel::card_unit() ? std::string("the card file") : file.name();
  return c;
}

constexpr std::string_view date_form =
    "  A date and time are written yyyy-mm-dd hh:mm:ss, as 2011-07-21 08:30:00";

// What may follow a date: blanks or commas, then nothing or a comment ("!"
// or "#" and what follows it).
bool nothing_but_a_comment(std::string_view rest) {
  const size_t first = rest.find_first_not_of(" \t,");
  return first == std::string_view::npos || rest[first] == '!' || rest[first] == '#';
}

}  // namespace

void READ_DATE_CARD(qel::text::LineFile& file, int& year, int& month, int& day, int& hour, int& minute,
                    int& second) {
  const std::string line = reread_card_line(file);
  const std::string_view text(line);
  const auto unreadable = [&](std::string_view shown) {
    const DateCard c = date_card(file, text);
    const std::string place = "  Card " + c.word + " on line " + std::to_string(c.line) + " of " + c.file;
    DIAG_ERROR("Could not read date: ", shown, place, "  Value: " + c.value, date_form);
  };

  // The year and the hour are read from a fixed number of places before
  // the first dash and colon: a digit just before a digit there runs on
  // into the field.
  const auto runs_on_into = [&](size_t first) {
    return first > 0 && is_digit(text[first - 1]) && is_digit(text[first]);
  };
  const size_t dash = text.find('-');
  if (dash == std::string_view::npos || dash < 4 || runs_on_into(dash - 4) ||
      !read_fields(text.substr(dash - 4), {4, 2, 2}, {&year, &month, &day}))
    unreadable(line);

  const size_t colon = text.find(':');
  if (colon == std::string_view::npos || colon < 2) unreadable(line);
  const std::string_view time_text = text.substr(colon - 2, qel::card_word_length);
  if (runs_on_into(colon - 2) || !read_fields(time_text, {2, 2, 2}, {&hour, &minute, &second})) unreadable(time_text);

  // The value is the date, blanks, the time, and nothing after it but a
  // comment: text before the year or between the day and the hour
  // (2012-02-29T00:00:00), or a time zone or offset after the seconds
  // (00:00:00Z, 00:00:00 UTC, 00:00:00+01:00), would be dropped without a
  // word, and an offset with it the hours it stands for.
  // (A one-digit hour may stand in the time's first place, after one blank.)
  const size_t date_end = dash - 4 + 10, time_start = colon - 2;
  const bool parted = time_start >= date_end &&
                      text.substr(date_end, time_start - date_end).find_first_not_of(" \t,") == std::string_view::npos &&
                      (time_start > date_end || text[time_start] == ' ');
  if (value_start(text) != dash - 4 || !parted) unreadable(line);
  if (!nothing_but_a_comment(text.substr(std::min(text.size(), time_start + 8)))) {
    const DateCard c = date_card(file, text);
    const std::string place = "  Card " + c.word + " on line " + std::to_string(c.line) + " of " + c.file;
    DIAG_ERROR("Could not read date: ", qel::trim_right(time_text), place, "  Value: " + c.value, date_form,
               "  Nothing follows the seconds: a date carries no time zone or offset (a run keeps one clock)");
  }

  // A date and time that name no moment of the calendar (2011-99-99, 29
  // February of a common year, 24:00:00, year 0) would give another day than
  // meant.
  if (!time_calendar_date(year, month, day, hour, minute, second)) {
    const DateCard c = date_card(file, text);
    DIAG_ERROR("Invalid date of card: ", c.word, "  Value: " + c.value,
               "  Line " + std::to_string(c.line) + " of " + c.file, date_form);
  }
}

void READ_BOUNDARY_ID_FILE(std::string_view directory, std::string& file_name, std::string& id_text, int& id) {
  qel::text::LineFile& file = qel::card_unit();
  file.backspace();
  std::string word, name, text;
  ListCursor cursor(file);
  cursor.read(word);
  cursor.read_path(name);
  const ListStatus s = cursor.read_path(text);
  if (cursor.stopped_at_guard()) qel::card_value_missing(word);
  const CardAt at = s == ListStatus::ok ? CardAt{} : card_at(word, file);
  if (s != ListStatus::ok)
    DIAG_ERROR("Could not read Boundary ID card: ", qel::trim_right(qel::card_word(word)), opt(at.line), opt(at.value));

  std::string dir, base, ext;
  SPLIT_PATH(name, dir, base, ext);
  if (!qel::file_exists(name)) {
    if (!dir.empty()) DIAG_ERROR("Could not find Boundary ID file: ", name);
    name = joined(directory, name);
    if (!qel::file_exists(name)) DIAG_ERROR("Could not find Boundary ID file: ", name);
  }
  file_name = name;
  id_text = text;

  TO_LOWER(ext);
  if (ext == "h5") {
    PARSE_STRING_ID(id_text, id);
  } else if (ext == "2dm" || ext == "bid") {
    int number = 0;
    if (qel::text::read_list(id_text, number) != ListStatus::ok) {
      const CardAt id_at = card_at(word, file);
      DIAG_ERROR("Could not read Boundary ID card: ", qel::trim_right(qel::card_word(word)), opt(id_at.line),
                 opt(id_at.value), "  Boundary ID must be an integer");
    }
    id = number;
  } else {
    DIAG_ERROR("Unsupported Boundary ID File type: ", file_name, "  File must be *.h5, *.2dm, or *.bid");
  }
}

void PARSE_STRING_ID(std::string_view text, int& id) {
  id = 1;
  const std::string_view t = qel::trim_right(text);
  if (t.empty()) return;
  auto read_number = [&](std::string_view number) {
    int value = id;
    const ListStatus s = qel::text::read_list(number, value);
    if (s == ListStatus::unreadable || s == ListStatus::end_of_file)
      DIAG_ERROR("Could not read cell string ID: ", text);
    id = value;
  };
  for (size_t i = t.size(); i > 0; --i) {
    const char c = t[i - 1];
    if (c == '#') {
      read_number(t.substr(i));
      return;
    }
    if (c == '(') {
      const size_t close = t.find(')', i + 1);
      if (close != std::string_view::npos) {
        read_number(t.substr(i, close - i));
        return;
      }
    }
    if (c == '/') return;
  }
}

namespace qel {

std::string read_card_unit_word(std::string_view default_unit) {
  return read_value_card(card_unit(), default_unit).unit;
}

namespace {

// The words said so far and the opening of the card file they belong to.
struct UnknownBlockCards {
  int openings = -1;
  std::set<std::string, std::less<>> said;
};

UnknownBlockCards& unknown_block_cards() {
  static UnknownBlockCards cards;
  return cards;
}

}  // namespace

bool first_unknown_block_card(std::string_view word) {
  UnknownBlockCards& u = unknown_block_cards();
  const int openings = card_unit().openings();
  if (u.openings != openings) {
    u.said.clear();
    u.openings = openings;
  }
  return u.said.emplace(trim_right(card_word(word))).second;
}

std::string block_line_place(int line, std::string_view block, int block_line) {
  return "  Line " + std::to_string(line) + " of the card file, in the " + std::string(trim_right(block)) +
         " block of line " + std::to_string(block_line);
}

void unknown_block_card(std::string_view word, int line, std::string_view block, int block_line,
                        std::string_view note) {
  if (!first_unknown_block_card(word)) return;
  DIAG_WARNING("Card " + std::string(trim_right(card_word(word))) + " not found",
               block_line_place(line, block, block_line), note.empty() ? OptText() : OptText(note));
}

}  // namespace qel
