// bnd_block_lines.cpp - the line reading shared by the boundary blocks, the
// sub-blocks and the old-form constituent blocks: first words, end cards,
// card values read from the card's own line, and the small value rules the
// sub-blocks share.
#include <algorithm>
#include <cmath>
#include <vector>

#include "base/card_values.h"
#include "base/messages.h"
#include "base/strings.h"
#include "base/text_list.h"
#include "boundary/bnd_block.h"
#include "boundary/boundary.h"

namespace {

using qel::text::ListCursor;
using qel::text::ListStatus;

// A cursor on the card's own line, positioned after the card word; a value
// missing from the line never comes from the next one.
ListCursor card_line_cursor(std::string_view card) {
  qel::text::LineFile& file = qel::card_unit();
  file.backspace();
  ListCursor cursor(file);
  cursor.hold_record();
  std::string word;
  if (cursor.read(word) != ListStatus::ok) qel::card_value_missing(card);
  return cursor;
}

void check(std::string_view card, ListStatus status) {
  if (status != ListStatus::ok) qel::card_value_missing(card);
}

std::string cut(std::string text, int width) {
  if (static_cast<int>(text.size()) > width) text.resize(static_cast<size_t>(width));
  return text;
}

using namespace bnd;
constexpr block_words_rec blocks_of_a_boundary[] = {
    {"BOUNDARY_BEGIN", boundary_words},           {"FLUX_BEGIN", flux_words},
    {"WSE_BEGIN", wse_words},                     {"VEL_BEGIN", vel_words},
    {"TIDAL_CONSTITUENTS_BEGIN", tidal_words},    {"HARMONIC_CONSTITUENTS_BEGIN", harmonic_words},
    {"PARENT_BEGIN", parent_words},               {"TIDAL_DATABASE_BEGIN", database_words}};

}  // namespace

std::string bnd::blocks_taking(std::string_view word) {
  std::string line;
  for (const bnd::block_words_rec& b : blocks_of_a_boundary) {
    if (std::find(b.words.begin(), b.words.end(), qel::trim_right(word)) == b.words.end()) continue;
    line += (line.empty() ? "  " + std::string(qel::trim_right(word)) + " belongs in a " : " or a ") +
            std::string(b.begin) + " block";
  }
  return line;
}

std::span<const bnd::block_words_rec> bnd::block_words() { return blocks_of_a_boundary; }

bool bnd::is_one_of(std::string_view word, std::initializer_list<std::string_view> keywords) {
  const std::string_view w = qel::trim_right(word);
  return std::any_of(keywords.begin(), keywords.end(), [&](std::string_view k) { return w == k; });
}

bool bnd::next_word(std::string& word) {
  std::string record;
  word.clear();
  if (!qel::card_unit().read(record)) return false;
  // A line whose first item cannot be read as a word is no card of a block.
  if (qel::text::read_list(record, word) == ListStatus::unreadable) word = "?";
  word = qel::card_word(word);
  return true;
}

bool bnd::is_comment(std::string_view word) { return !word.empty() && (word[0] == '!' || word[0] == '#'); }

std::string bnd::end_card_of(std::string_view begin) {
  const std::string_view b = qel::trim_right(begin);
  constexpr std::string_view suffix = "_BEGIN";
  if (b.size() >= suffix.size() && b.substr(b.size() - suffix.size()) == suffix)
    return std::string(b.substr(0, b.size() - suffix.size())) + "_END";
  return std::string(b) + "_END";
}

void bnd::missing_end_card(std::string_view begin, int begin_line, bool boundary_end) {
  const std::string first = "Missing end card " + end_card_of(begin);
  const std::string second =
      "  for " + std::string(qel::trim_right(begin)) + " on line " + std::to_string(begin_line) + " of the card file";
  if (boundary_end)
    DIAG_ERROR(first, second, "  BOUNDARY_END found on line " + std::to_string(qel::card_unit().line_number()));
  DIAG_ERROR(first, second, "  The card file ends first");
}

void bnd::unknown_word(std::string_view word, std::string_view begin, int begin_line) {
  qel::unknown_block_card(word, qel::card_unit().line_number(), begin, begin_line, blocks_taking(word));
}

int bnd::read_int(std::string_view card) {
  int value = 0;
  qel::read_card_value(card, value);
  return value;
}

float bnd::read_real(std::string_view card) {
  float value = 0.0f;
  qel::read_card_value(card, value);
  return value;
}

std::string bnd::read_text(std::string_view card, int width) {
  std::string value;
  qel::read_card_path(card, value);
  return cut(value, width);
}

void bnd::read_reals(std::string_view card, float& a, float& b) {
  ListCursor c = card_line_cursor(card);
  check(card, c.read_all(a, b));
}

void bnd::read_reals(std::string_view card, float& a, float& b, float& c3) {
  ListCursor c = card_line_cursor(card);
  check(card, c.read_all(a, b, c3));
}

void bnd::read_name_and_reals(std::string_view card, int width, std::string& name, float& a, float& b) {
  ListCursor c = card_line_cursor(card);
  check(card, c.read_all(name, a, b));
  name = cut(name, width);
}

void bnd::read_count_and_names(std::string_view card, int width, int& n, qel::Array1<std::string>& names) {
  ListCursor c = card_line_cursor(card);
  int count = 0;
  check(card, c.read(count));
  if (count < 0) qel::card_value_missing(card);
  // The names are read before anything is sized: the count cannot ask for
  // more room than the line holds names.
  std::vector<std::string> read_names;
  for (int k = 0; k < count; ++k) {
    std::string name;
    check(card, c.read(name));
    read_names.push_back(cut(name, width));
  }
  n = count;
  names.allocate(count);
  for (int k = 1; k <= count; ++k) names(k) = read_names[static_cast<size_t>(k - 1)];
}

int bnd::clamped(int value, int lo, int hi) { return std::clamp(value, lo, hi); }

int bnd::even_width(int width) { return width % 2 != 0 ? width + 1 : width; }

float bnd::fold_direction(float degrees) {
  // Whole turns are taken off as often as needed: below 0 up into [0, 360),
  // above 360 down into (0, 360] (720 gives 360, as repeated subtraction does).
  if (degrees < 0.0f) {
    float r = std::fmod(degrees, 360.0f);
    if (r < 0.0f) r += 360.0f;
    return r == 360.0f ? 0.0f : r;
  }
  if (degrees > 360.0f) {
    const float r = std::fmod(degrees, 360.0f);
    return r == 0.0f ? 360.0f : r;
  }
  return degrees;
}
