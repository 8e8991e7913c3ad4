// met.h - meteorological forcing: defaults, cards, set-up and summary.
#pragma once

#include <string_view>

void MET_DEFAULT();
void MET_CARDS(std::string_view card, bool& found);
void MET_INIT();
void MET_PRINT();
