// save_point_cards.cpp - save points as the card file defines them: the
// one-line SAVE_POINT card, the SAVE_POINT_BEGIN block, and the adding of a
// point to the groups its words name.
//
// A point carries a name, a cell, coordinates (m) and up to four group words.
// Group words are compared exactly (case-sensitive): a word that names no
// group is ignored, so a point whose words name no group is stored nowhere.
// A point named by two groups is stored in both, independently.
#include "output/save_points.h"

#include <string>

#include "OUTPUT_DATA.h"
#include "base/card_values.h"
#include "base/messages.h"
#include "base/platform.h"
#include "base/text_format.h"
#include "base/text_list.h"

namespace {

using qel::text::ListCursor;
using qel::text::ListStatus;

// The one-line card is read from its first 120 characters.
constexpr int line_length = 120;
// Lengths of a point's texts: a name as stored with its quotes, a block's
// name, a group word and a block's group text.
constexpr size_t point_name_length = 37;
constexpr size_t block_name_length = 34;
constexpr size_t word_length = 37;
constexpr size_t groups_text_length = 100;
// A save-point block ends after this many lines even without its end card.
constexpr int block_max_lines = 10;

std::string cut(std::string text, size_t n) {
  if (text.size() > n) text.resize(n);
  return text;
}

// The group a word names, 0 for none.
int group_of_word(std::string_view word) {
  const std::string_view w = qel::trim_right(word);
  if (w == "HYDRO" || w == "FLOW") return 1;
  if (w == "SEDIMENT" || w == "SED") return 2;
  if (w == "SALINITY" || w == "SAL" || w == "SALT") return 3;
  if (w == "WAVE" || w == "WAVES") return 4;
  return 0;
}

// Reads up to four group words from a list; stops at the first missing one.
void read_words(ListCursor& cursor, std::array<std::string, 4>& words) {
  for (std::string& w : words) {
    std::string item;
    if (cursor.read(item) != ListStatus::ok) return;
    w = cut(item, word_length);
  }
}

// A block card's values, read again from its own line: the card word, then
// the values. A missing or unreadable value ends the run naming the card.
template <class... T>
void read_block_values(std::string_view card, T&... values) {
  qel::text::LineFile& file = qel::card_unit();
  file.backspace();
  ListCursor cursor(file);
  cursor.hold_record();
  std::string word;
  ListStatus s = cursor.read(word);
  if (s == ListStatus::ok) s = cursor.read_all(values...);
  if (s == ListStatus::end_of_file || s == ListStatus::unreadable) qel::card_value_missing(card);
}

bool is_comment(std::string_view word) { return !word.empty() && (word[0] == '!' || word[0] == '#'); }

// A word of the save-point block, named where it is compared.
bool is(std::string_view word, std::initializer_list<qel::listed_word<save_point_block_words>> words) {
  return qel::is_listed(word, words);
}

}  // namespace

void SAVE_POINT_LINE() {
  qel::text::LineFile& file = qel::card_unit();
  file.backspace();
  std::string line;
  file.read_text(line, line_length);

  // The items are read in order and the read stops at the first one missing
  // or unreadable; what was read stays, the rest is blank or zero.
  ListCursor cursor(line);
  std::string word, name;
  int cell = 0;
  float x = 0.0f, y = 0.0f;
  std::array<std::string, 4> words;
  if (cursor.read_all(word, name, cell, x, y) == ListStatus::ok) read_words(cursor, words);
  SAVE_POINT_GROUPS(cut(name, point_name_length), cell, x, y, words);
}

void SAVE_POINT_BLOCK() {
  qel::text::LineFile& file = qel::card_unit();
  const int begin_line = file.line_number();
  std::string begin;
  qel::text::read_list(file.current(), begin);
  begin = std::string(qel::trim_right(qel::card_word(begin)));
  // A block without NAME or COORDINATES gives a blank name and the origin.
  std::string name;
  int cell = 0;
  float x = 0.0f, y = 0.0f;
  std::array<std::string, 4> words;

  for (int n = 1; n <= block_max_lines; ++n) {
    // The first item of the next line that is not blank; the end of the
    // file or an unreadable line ends the block.
    std::string record;
    bool got = false;
    while (file.read(record)) {
      if (qel::trim_right(record).find_first_not_of(" \t") == std::string_view::npos) continue;
      got = true;
      break;
    }
    if (!got) break;
    std::string word;
    if (!qel::text::read_ok(qel::text::read_list(record, word))) break;
    word = qel::card_word(word);
    if (is_comment(word)) continue;

    const std::string_view w = qel::trim_right(word);
    if (is(w, {"NAME", "LABEL"})) {
      std::string value;
      qel::read_card_value(word, value);
      name = cut(value, block_name_length);
    } else if (is(w, {"CELL"})) {
      qel::read_card_value(word, cell);
    } else if (is(w, {"COORDINATES"})) {
      read_block_values(word, x, y);
    } else if (is(w, {"GROUPS"})) {
      // One list item (quoted, it may hold several words), then the words in it.
      std::string text;
      qel::read_card_value(word, text);
      ListCursor cursor(cut(text, groups_text_length));
      words = {};
      read_words(cursor, words);
    } else if (is(w, {"SAVE_POINT_END", "SAVEPOINT_END"})) {
      break;
    } else if (qel::first_unknown_block_card(word)) {
      // Said once per word of the card file, with the line it stands on, on
      // the console and in the diagnostic file.
      std::string padded = word;
      padded.resize(qel::card_word_length, ' ');
      qel::write_summary({qel::text::free_line({"WARNING: Card ", padded, " not found in save point block"}),
                          qel::text::free_line({"  Check input QEL Card File. Skipping card."}),
                          qel::text::free_line({qel::block_line_place(file.line_number(), begin, begin_line)})});
    }
  }
  SAVE_POINT_GROUPS(name, cell, x, y, words);
}

void SAVE_POINT_GROUPS(std::string_view name, int cell, float x, float y, std::array<std::string, 4>& words) {
  for (std::string& w : words) {
    if (qel::trim_right(w).empty()) continue;
    const int g = group_of_word(w);
    if (g == 0) continue;
    SAVE_POINT_ADD(g, name, cell, x, y);
    w.clear();
    OUTPUT_DATA::save_points_on = true;
  }
}

void SAVE_POINT_ADD(int g, std::string_view name, int cell, float x, float y) {
  OUTPUT_DATA::save_point_group_rec& grp = OUTPUT_DATA::save_point_group(g);
  const int n = grp.npoints + 1;
  grp.cells.resize_keep(n);
  grp.point_names.resize_keep(n);
  grp.point_x.resize_keep(n);
  grp.point_y.resize_keep(n);
  grp.on = true;
  // The name in double quotes, kept to 37 characters: a name of 36 or more
  // characters loses its closing quote.
  grp.point_names(n) = cut("\"" + std::string(qel::trim_right(name)) + "\"", point_name_length);
  grp.cells(n) = cell;
  grp.point_x(n) = x;
  grp.point_y(n) = y;
  grp.npoints = n;
}
