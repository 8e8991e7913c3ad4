// card_words.h - small helpers of the flow modules' card routines whose card
// words come in groups of synonyms (one array of words per setting).
#pragma once

#include <cstddef>
#include <string_view>

#include "base/card_values.h"

namespace qel::cards {

// True when `card` is one of the words of a group.
template <std::size_t N>
bool is_one_of(std::string_view card, const char* const (&words)[N]) {
  for (const char* w : words)
    if (card == w) return true;
  return false;
}

// Registers every word of every group as a card word.
template <class... Groups>
void register_groups(const Groups&... groups) {
  (register_card_words(groups), ...);
}

// An ON/OFF card into `value` (left unchanged, with a warning, on any other word).
inline void read_on_off(bool& value) {
  int status = 0;
  READ_ON_OFF_CARD(card_unit(), value, status);
}

}  // namespace qel::cards
