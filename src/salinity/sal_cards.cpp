// sal_cards.cpp - the salinity defaults, the salinity cards and the salinity
// boundary blocks, and the growth of the boundary list.
//
// The boundary salinity of a run comes from the series "Sal_Times" and
// "Salinity" of each open flow boundary's cell-string group: the list these
// cards build is replaced when salinity is set up. The cards are read (so
// that the card file reads through) and each tells the user so.
#include <algorithm>
#include <functional>
#include <string>

#include "FLOW_DATA.h"
#include "GRID_DATA.h"
#include "OUTPUT_DATA.h"
#include "RUN_DATA.h"
#include "SAL_DATA.h"
#include "base/card_values.h"
#include "base/messages.h"
#include "base/strings.h"
#include "base/text_format.h"
#include "base/text_list.h"
#include "flow/card_words.h"
#include "output/output.h"
#include "salinity/salinity.h"

using namespace SAL_DATA;
using qel::text::ListCursor;
using qel::text::ListStatus;

namespace {

// The words of SAL_CARD, of its boundary block and of the general block reader.
constexpr const char* card_words[] = {
    "WATER_SALINITY",          "SALINITY_SCHMIDT_NUMBER", "SALT_OUT_TIMES_LIST",    "CALC_SALINITY",
    "SALINITY_MAX_ITERATIONS", "SALINITY_MAX_ITER",       "SALINITY_IC_CONSTANT",   "SALINITY_IC",
    "SALINITY_IC_DATASET",     "SALINITY_IC_ASCII",       "SALINITY_IC_SCATTERSET", "SALINITY_CELLSTRING",
    "SALINITY_BOUNDARY_BEGIN", "SALINITY_CURVE",          "SALINITY_CONSTANT",      "SALINITY_BOUNDARY_END",
    "SALT_BOUNDARY_END",       "SALINITY_END",            "SALT_END",               "SAL_END"};

// The cards whose settings only a run with salinity uses (WATER_SALINITY
// sets the density of the water of every run; the cell-string card and the
// boundary block are used by none).
constexpr const char* salinity_run_cards[] = {
    "SALINITY_SCHMIDT_NUMBER", "SALT_OUT_TIMES_LIST", "SALINITY_MAX_ITERATIONS", "SALINITY_MAX_ITER",
    "SALINITY_IC_CONSTANT",    "SALINITY_IC",         "SALINITY_IC_DATASET",     "SALINITY_IC_ASCII",
    "SALINITY_IC_SCATTERSET"};

constexpr const char* boundary_end_words[] = {"SALINITY_BOUNDARY_END", "SALT_BOUNDARY_END"};
constexpr const char* block_end_words[] = {"SALINITY_END", "SALT_END", "SAL_END"};

bool is(std::string_view card, std::initializer_list<qel::listed_word<card_words>> words) {
  return qel::is_listed(card, words);
}

constexpr std::string_view series_note =
    "  Boundary salinity comes from \"Sal_Times\" and \"Salinity\" of each open boundary's cell-string group";

// A value with a unit, default and wanted unit ppt, within the range of a
// salinity.
float salinity_with_unit(std::string_view card) {
  float value = 0.0f;
  int status = 0;
  READ_VALUE_WITH_UNIT(qel::card_unit(), "ppt", "ppt", value, status);
  qel::check_card_range(card, value, 0.0f, SAL_DATA::sal_max_value, "ppt");
  return value;
}

// The first word of a block line, cut to the card-word length ("" for a
// blank line).
std::string first_word(const std::string& record) {
  std::string word;
  if (qel::text::read_list(std::string_view(record), word) != ListStatus::ok) return {};
  return std::string(qel::trim_right(qel::card_word(word)));
}

// Reads the lines of a block up to one of its end words, handing every
// other word to `line`, which returns false for a word it does not take:
// that word is said once, with its line and the block's. Comment lines are
// skipped. The end of the card file (or END_PARAMETERS, left for the card
// loop) ends the block with a warning naming the line of its begin card.
template <std::size_t N>
void read_block(std::string_view begin_word, const char* const (&end_words)[N],
                const std::function<bool(const std::string&)>& line) {
  qel::text::LineFile& unit = qel::card_unit();
  const int begin_line = unit.line_number();
  auto cut_short = [&] {
    DIAG_WARNING("Block ended without its end card: " + std::string(begin_word),
                 "  Block opened on line " + std::to_string(begin_line) + " of the card file");
  };
  std::string record;
  for (;;) {
    if (!unit.read(record)) {
      cut_short();
      return;
    }
    const std::string word = first_word(record);
    if (word.empty() || word[0] == '!' || word[0] == '#') continue;
    if (qel::cards::is_one_of(word, end_words)) return;
    if (word == "END_PARAMETERS") {
      unit.backspace();
      cut_short();
      return;
    }
    if (!line(word) && qel::first_unknown_block_card(word))
      DIAG_WARNING("Invalid Card: " + word, "  Found in block: " + std::string(begin_word),
                   qel::block_line_place(unit.line_number(), begin_word, begin_line));
  }
}

// The two block words of a salinity curve or constant.
bool curve_or_constant(const std::string& word, std::string& file, std::string& path, float& value) {
  if (is(word, {"SALINITY_CURVE"})) {
    READ_DATASET_CARD(qel::card_unit(), RUN_DATA::params_file, RUN_DATA::flow_path, file, path);
  } else if (is(word, {"SALINITY_CONSTANT"})) {
    qel::read_card_value(word, value);
  } else {
    return false;
  }
  return true;
}

void cellstring_card(std::string_view card) {
  qel::text::LineFile& unit = qel::card_unit();
  unit.backspace();
  ListCursor cursor(unit);
  cursor.hold_record();
  std::string word, unused, name;
  if (cursor.read(word) != ListStatus::ok || cursor.read(unused) != ListStatus::ok ||
      cursor.read_path(name) != ListStatus::ok || name.empty())
    qel::card_value_missing(card);
  nsal_bnd = nsal_bnd + 1;
  sal_cellstrings.resize_keep(nsal_bnd);
  sal_cellstrings(nsal_bnd) = name.substr(0, std::min<size_t>(name.size(), qel::card_line_length));
  SAL_READ_NOT_USED("Card SALINITY_CELLSTRING");
}

void boundary_block() {
  SAL_ADD_BND();
  SAL_READ_NOT_USED("Block SALINITY_BOUNDARY_BEGIN");
  sal_bnd_rec& rec = sal_bnd(nsal_bnd);
  read_block("SALINITY_BOUNDARY_BEGIN", boundary_end_words,
             [&](const std::string& word) { return curve_or_constant(word, rec.file, rec.path, rec.val); });
}

}  // namespace

void SAL_DEFAULT() {
  calc_salinity = false;
  nsal_bnd = 0;
  sal_maxiter = 30;
  sal_tol = 1.0e-5f;
  sal_ic_value = 35.0f;
  sal_ic_kind = 1;
  sal_ic_given = false;
  sal_schmidt = 1.0f;
  sal_first_card.clear();
  sal_first_card_line = 0;
  qel::register_card_words(card_words);
  qel::register_card_words(salinity_run_cards);
  qel::register_card_words(boundary_end_words);
  qel::register_card_words(block_end_words);
}

void WARN_OF_SALINITY_CARDS() {
  if (calc_salinity || sal_first_card_line == 0) return;
  DIAG_WARNING("Salinity cards are read and not used: CALC_SALINITY is not ON",
               "  First: " + sal_first_card + " on line " + std::to_string(sal_first_card_line) +
                   " of the card file");
}

void SAL_READ_NOT_USED(std::string_view what, std::string_view place) {
  const std::string first = std::string(what) + " is read and not used";
  if (place.empty()) DIAG_WARNING(first, series_note);
  else DIAG_WARNING(first, place, series_note);
}

void SAL_ADD_BND() {
  nsal_bnd = nsal_bnd + 1;
  const int old = sal_bnd.allocated() ? sal_bnd.size() : 0;
  sal_bnd.resize_keep(nsal_bnd);
  for (int b = old + 1; b <= nsal_bnd; ++b) sal_bnd(b) = sal_bnd_rec{};
}

void SAL_CARD(std::string_view card_in, bool& found) {
  found = true;
  const std::string card(qel::trim_right(card_in));
  if (qel::cards::is_one_of(card, salinity_run_cards) && sal_first_card_line == 0) {
    sal_first_card = card;
    sal_first_card_line = qel::card_unit().line_number();
  }
  if (is(card, {"WATER_SALINITY"})) {
    sal_ic_value = salinity_with_unit(card);
    FLOW_DATA::water_sal = sal_ic_value;
  } else if (is(card, {"SALINITY_SCHMIDT_NUMBER"})) {
    // The diffusivity is the eddy viscosity over the Schmidt number.
    qel::read_card_value(card, sal_schmidt);
    qel::check_card_above(card, sal_schmidt, 0.0f);
  } else if (is(card, {"SALT_OUT_TIMES_LIST"})) {
    OUTPUT_LIST_CARD(card, OUTPUT_DATA::grp_salt);
  } else if (is(card, {"CALC_SALINITY"})) {
    qel::cards::read_on_off(calc_salinity);
  } else if (is(card, {"SALINITY_MAX_ITERATIONS", "SALINITY_MAX_ITER"})) {
    // 0 leaves the salinity as it stands; fewer sweeps than none is no setting.
    qel::read_card_value(card, sal_maxiter);
    qel::check_card_at_least(card, static_cast<float>(sal_maxiter), 0.0f);
  } else if (is(card, {"SALINITY_IC_CONSTANT", "SALINITY_IC"})) {
    sal_ic_value = salinity_with_unit(card);
    sal_ic_kind = 1;
    sal_ic_given = true;
  } else if (is(card, {"SALINITY_IC_DATASET"})) {
    READ_DATASET_CARD(qel::card_unit(), GRID_DATA::grid_file, RUN_DATA::flow_path, sal_ic_file, sal_ic_path);
    sal_ic_kind = 2;
  } else if (is(card, {"SALINITY_IC_ASCII", "SALINITY_IC_SCATTERSET"})) {
    qel::read_card_path(card, sal_scat_file);
    sal_ic_kind = 3;
  } else if (is(card, {"SALINITY_CELLSTRING"})) {
    cellstring_card(card);
  } else if (is(card, {"SALINITY_BOUNDARY_BEGIN"})) {
    boundary_block();
  } else {
    found = false;
  }
}

void SAL_BLOCK(int& kind, std::string& file, std::string& path, float& value) {
  read_block("SALINITY", block_end_words, [&](const std::string& word) {
    if (!curve_or_constant(word, file, path, value)) return false;
    kind = is(word, {"SALINITY_CURVE"}) ? 2 : 1;
    return true;
  });
}
