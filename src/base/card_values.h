// card_values.h - the shared readers of card values.
//
// A card routine that has recognised its card word reads the card's values
// with these readers. Each reader first steps the card file back one line, so
// that it reads the card's own line again from its start, word included. Two
// ways of reading occur:
// - as a list-directed read from the file (READ_ON_OFF_CARD,
//   READ_DATASET_CARD, READ_BOUNDARY_ID_FILE): when the line holds too few
//   values the read goes on with the following lines, which are used up;
// - as one text of card_line_length characters taken from the card's line
//   only (READ_VALUE_WITH_UNIT, READ_DATE_CARD).
//
// The card file. While the cards are read, the run's card file is open on
// qel::card_unit(), a LineFile positioned just after the line of the card
// being handled. The main card loop opens it there and every card routine of
// every module reads its values from it (a routine that reads a block reads
// the block's lines from it too). The readers take the file as an argument so
// that a parent run's card file, read for nesting, goes through them as well;
// READ_BOUNDARY_ID_FILE always reads the run's own card file.
#pragma once

#include <initializer_list>
#include <limits>
#include <string>
#include <string_view>
#include <vector>

#include "base/text_lines.h"

namespace qel {

// The run's card file while the cards are read.
text::LineFile& card_unit();

// A card word keeps its first 37 characters (the longest keyword,
// "WAVE_DISSIPATION_SMOOTHING_ITERATIONS"); a card line is read as a text of
// 200 characters. Unit words are kept whole.
inline constexpr int card_word_length = 37;
inline constexpr int card_line_length = 200;

// A word cut to the card-word length.
std::string card_word(std::string_view word);

// ---- Card words ----------------------------------------------------------------
// Every module registers all the words its card routine takes (synonyms,
// block begin and end words, the keywords read inside its blocks) from its
// defaults routine. A value is read from the card's own line; where a read
// may go on to the following line, it never does when that line's first
// word is a registered card word or END_PARAMETERS: the card is then
// missing its value, which is fatal (card_value_missing), instead of the
// next card being taken for the value.
void register_card_word(std::string_view word);
void register_card_words(std::initializer_list<std::string_view> words);
template <class Range>
void register_card_words(const Range& words) {
  for (const auto& w : words) register_card_word(w);
}
// True when `word` (cut to the card-word length, trailing blanks ignored) is
// a registered card word or END_PARAMETERS.
bool is_card_word(std::string_view word);
// Every word registered so far, in order (END_PARAMETERS is not among them).
std::vector<std::string> registered_card_words();
// True when the first item of a record is a card word.
bool is_card_line(std::string_view record);

// ---- A reader's own words --------------------------------------------------------
// A card routine and its blocks take the words of the lists their module
// registers, and no other. Where a reader compares a card word by hand, the
// word is written as a listed_word of those lists: a literal that is in none
// of them does not compile ("card_word_not_in_its_readers_list"). So a word a
// reader takes is a registered word, and a registered word needs its row in
// the modeller's reference (docs/cards-and-files.md), which a test holds to
// registered_card_words(). Each list is a constexpr array of words.
void card_word_not_in_its_readers_list();  // not defined: named only where a word is refused

template <const auto&... Lists>
class listed_word {
 public:
  consteval listed_word(const char* word) : text_(word) {  // NOLINT: taken from a literal on purpose
    if (!(in_list(Lists) || ...)) card_word_not_in_its_readers_list();
  }
  constexpr std::string_view text() const { return text_; }
  friend constexpr bool operator==(listed_word a, std::string_view b) { return a.text_ == b; }

 private:
  template <class List>
  constexpr bool in_list(const List& list) const {
    for (std::string_view w : list)
      if (w == text_) return true;
    return false;
  }
  std::string_view text_;
};

// True when `card` is one of `words` (compared as they stand).
template <const auto&... Lists>
bool is_listed(std::string_view card, std::initializer_list<listed_word<Lists...>> words) {
  for (listed_word<Lists...> w : words)
    if (w == card) return true;
  return false;
}

// ---- Plain values ----------------------------------------------------------------
// Card form: word, one value (anything after the value is ignored). The value
// is read from the card's own line; with `may_continue` (the cards whose value
// is read as a list that goes on to the next lines) a line holding only the
// word takes its value from the next line, unless that line is a card. A
// missing value, an empty value between commas, or a value that cannot be
// read as its kind, ends the run (card_value_missing). The value is
// unchanged until it is read.
void read_card_value(std::string_view card, int& value, bool may_continue = false);
void read_card_value(std::string_view card, float& value, bool may_continue = false);
void read_card_value(std::string_view card, double& value, bool may_continue = false);
// A word: ends at a blank, a comma or a slash (quoted, it may hold them).
void read_card_value(std::string_view card, std::string& value, bool may_continue = false);
// A file name or dataset path: slashes stay in it; ends at a blank or comma.
void read_card_path(std::string_view card, std::string& value, bool may_continue = false);

// Card form: word, file name, path (an XMDF file and the path of a dataset
// or group inside it), read from the card's own line. Each is cut to the
// card-line length. A missing or empty file name or path ends the run
// (card_value_missing).
void read_card_file_and_path(std::string_view card, std::string& file, std::string& path);

// Card form: word, number, optional unit word, on the run's card file: the
// number converted from the unit word (default_unit when there is none) to
// wanted_unit, as READ_VALUE_WITH_UNIT reads it.
float read_card_unit_value(std::string_view default_unit, std::string_view wanted_unit);
// The unit word the card was typed with, `default_unit` when it has none.
std::string read_card_unit_word(std::string_view default_unit);

// ---- Where a card stands -----------------------------------------------------------
// Every stop that names a card says where it stands and what it holds, as
// written: its line and the text after its word there. The line is the
// nearest one, at or before the position of the file the card is read
// from, whose first word is the card (a value read on into the next lines
// still names the card's own line); 0 when the file is closed or holds none
// (the stop then names the card alone).
int card_line_of(std::string_view card, const text::LineFile& file);
// "  Line <n> of the card file" ("of <file>" for a file other than the
// run's card file).
std::string card_line_text(int line, const text::LineFile& file);
// The text after the card word on line `line`, as written (trailing blanks
// dropped; empty when there is none).
std::string card_value_as_written(int line, const text::LineFile& file);
// "  Value: " and that text ("  Value: none" for a line without one).
std::string card_value_text(int line, const text::LineFile& file);

// The fatal report of a card whose value is missing or cannot be read:
// "Could not read value of card: ", the card word, its line and its value
// as written, then the notes (what the value should be). The card is looked
// for in `file` (the run's card file unless given).
[[noreturn]] void card_value_missing(std::string_view card, std::initializer_list<std::string_view> notes = {});
[[noreturn]] void card_value_missing(std::string_view card, const text::LineFile& file,
                                     std::initializer_list<std::string_view> notes = {});
// The same for a card whose line the reader kept (`line` of the run's card
// file), `place` saying where it stands (its line and block); the card
// stands on the message's first line, as in the structure readers' stops.
[[noreturn]] void card_value_missing_at(std::string_view card, int line, std::string_view place);

// A value with a physical range is checked where it becomes model state: a
// value outside [low, high] ends the run, "Value of card out of range: ", the
// card word, `place` when not empty (the station or block the card belongs
// to), the card's line (card_line_of), the value and the range, each
// followed by `unit` when one is given (the unit a value read with a unit
// word was converted to).
void check_card_range(std::string_view card, float value, float low, float high, std::string_view unit = {},
                      std::string_view place = {});
// "  Line <line> of the card file": the line of the card just read.
std::string card_line_place();
// A value that must exceed `low` (a height, a Schmidt number), or that must
// not fall below it (a coefficient that may be 0): otherwise the run ends,
// "Value of card out of range: ", the card word, `place` when not empty (the
// station or block the card belongs to), the card's line, the value and the
// bound.
void check_card_above(std::string_view card, float value, float low, std::string_view place = {});
void check_card_at_least(std::string_view card, float value, float low, std::string_view place = {});
// A range open at its low end, as check_card_range reports it: low < value <= high.
void check_card_above(std::string_view card, float value, float low, float high);
// A range open at both ends (an over-relaxation factor): low < value < high.
void check_card_between(std::string_view card, float value, float low, float high);
// A high end of no_card_limit bounds the value only to finite numbers; the
// report then gives the range as "x or more" ("above x"); a low end of
// -no_card_limit as "up to y".
inline constexpr float no_card_limit = std::numeric_limits<float>::max();

// ---- Words a block does not take ---------------------------------------------------
// A block reads its lines to its end card and hands each first word to its
// reader. A word no reader of the block takes (a slipped letter, a card of
// another block) would be dropped unseen and its value with it: it is said,
// once per word of the card file read (at the first line it stands on),
// "Card <word> not found" and the place line below, on the console and in
// the diagnostic file, then `note` when given (where the word belongs). The
// block goes on with its next line.
void unknown_block_card(std::string_view word, int line, std::string_view block, int block_line,
                        std::string_view note = {});
// True the first time `word` is met as a word no block takes in the card
// file open on card_unit(), and from then on false (for the blocks whose
// warning has its own first lines).
bool first_unknown_block_card(std::string_view word);
// "  Line <line> of the card file, in the <block> block of line <block_line>".
std::string block_line_place(int line, std::string_view block, int block_line);

}  // namespace qel

// Card form: word, number, optional unit word. The number is converted from
// the unit word (the default unit when the word is missing or begins with
// "!" or "#") to the wanted unit. status: 0 when the unit word was read, -1
// when the line ended before it. A number that cannot be read, or a card
// without its number (also an empty value between commas), or one that
// overflows in the conversion, is fatal (qel::card_value_missing, on
// `file`). An unknown unit word or a unit of another kind
// is fatal in UNITCONV.
void READ_VALUE_WITH_UNIT(qel::text::LineFile& file, std::string_view default_unit, std::string_view wanted_unit,
                          float& value, int& status);

// Card form: word, ON or OFF. A value word beginning with "ON" (any letter
// case) sets the switch, one beginning with "OFF" clears it. status 0; -1 with
// the warning "Could not read QEL-Flow Control file card: " when no value word
// can be read; -2 with the warning "Invalid value for card: " for any other
// word. The switch is unchanged unless status is 0.
void READ_ON_OFF_CARD(qel::text::LineFile& file, bool& value, int& status);

// Card forms: word, path; word, file name; word, file name ending in ".h5",
// path. A value without an extension is a path inside `default_file`
// (file_name = default_file, path = the value; no existence test). A file
// name is used as written when that file exists, else with `directory` in
// front; a file found neither way is fatal ("Could not find file: "). For an
// extension beginning with "h5" the path must follow the file name on the same
// line; for other extensions `path` is left as it was. A card whose value (or
// ".h5" path) cannot be read is fatal: "Could not read dataset card: " + word.
void READ_DATASET_CARD(qel::text::LineFile& file, std::string_view default_file, std::string_view directory,
                       std::string& file_name, std::string& path);

// Card form: word, date yyyy-mm-dd, time hh:mm:ss (2011-07-21 08:30:00). The
// date is read from four characters before the first "-" of the line, the
// time from two characters before the first ":"; fatal "Could not read date: "
// when either cannot be read (a one-digit month, a missing part), and
// "Invalid date of card: " when the date and time name no moment of the
// calendar (2011-02-29, 24:00:00). Each stop names the card, its line (of the
// card file, or of `file` when that is another), the value as written and
// the form of a date.
void READ_DATE_CARD(qel::text::LineFile& file, int& year, int& month, int& day, int& hour, int& minute,
                    int& second);

// Card form (on the run's card file): word, boundary ID file, identifier text.
// The file is looked for as named, then (when the name has no directory) with
// `directory` in front; fatal "Could not find Boundary ID file: " otherwise.
// By the lower-cased extension: "h5" takes the identifier from the text by
// PARSE_STRING_ID; "2dm" and "bid" read it as an integer; any other extension
// is fatal ("Unsupported Boundary ID File type: "). An unreadable card or
// identifier is fatal ("Could not read Boundary ID card: " and the card word).
void READ_BOUNDARY_ID_FILE(std::string_view directory, std::string& file_name, std::string& id_text, int& id);

// The cell-string number of a reference text: the number after the last "#",
// or the number between "(" and ")", else 1 (also at a "/" met scanning from
// the end). A number that cannot be read is fatal.
void PARSE_STRING_ID(std::string_view text, int& id);
