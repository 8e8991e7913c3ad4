// Test helper: offering card lines to a module's card routine as the card
// loop of the run does, and putting hand-made open-boundary strings into
// BND_DATA. Not part of the model.
#pragma once

#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "BND_DATA.h"
#include "base/card_values.h"
#include "base/text_list.h"

namespace qel::test {

// Puts `text` on the card unit (as "bay.qelcards") and offers its first word
// to `routine`, as the card loop does; returns the found flag.
inline bool offer_first_card(const std::string& text, void (*routine)(std::string_view, bool&)) {
  qel::text::LineFile& unit = qel::card_unit();
  unit.open_text(text, "bay.qelcards");
  std::string word;
  qel::text::read_list(unit, word);
  bool found = false;
  routine(qel::card_word(word), found);
  return found;
}

// Reads `text` as a card file: each line's first word (blank lines and
// comment lines passed over) is offered to `routine`; returns the words it
// did not take.
inline std::vector<std::string> read_cards_through(const std::string& text,
                                                   void (*routine)(std::string_view, bool&)) {
  qel::text::LineFile& unit = qel::card_unit();
  unit.open_text(text, "bay.qelcards");
  std::vector<std::string> not_found;
  std::string record;
  while (unit.read(record)) {
    std::string word;
    if (qel::text::read_list(std::string_view(record), word) != qel::text::ListStatus::ok || word.empty()) continue;
    if (word[0] == '!' || word[0] == '#') continue;
    bool found = false;
    routine(qel::card_word(word), found);
    if (!found) not_found.push_back(word);
  }
  unit.close();
  return not_found;
}

// The first word of the next line the card loop would read.
inline std::string next_card_word() {
  std::string word;
  qel::text::read_list(qel::card_unit(), word);
  return word;
}

// One open-boundary string: its (cell, face) entries.
using OpenString = std::vector<std::pair<int, int>>;

// BND_DATA::open_bnd holding the given strings (kind 3 each), in order.
inline void set_open_strings(const std::vector<OpenString>& strings) {
  BND_DATA::n_open_bnd = static_cast<int>(strings.size());
  BND_DATA::open_bnd.allocate(BND_DATA::n_open_bnd);
  for (int s = 1; s <= BND_DATA::n_open_bnd; ++s) {
    const OpenString& entries = strings[static_cast<std::size_t>(s - 1)];
    open_bnd_rec& b = BND_DATA::open_bnd(s);
    b.kind = 3;
    b.nbcells = static_cast<int>(entries.size());
    b.cells.allocate(b.nbcells);
    b.faces.allocate(b.nbcells);
    for (int k = 1; k <= b.nbcells; ++k) {
      b.cells(k) = entries[static_cast<std::size_t>(k - 1)].first;
      b.faces(k) = entries[static_cast<std::size_t>(k - 1)].second;
    }
  }
}

}  // namespace qel::test
