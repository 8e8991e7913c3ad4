// salinity.h - salinity transport: defaults, cards, set-up, summary and step.
#pragma once

#include <string_view>

void SAL_DEFAULT();
void SAL_CARD(std::string_view card, bool& found);
void SAL_INIT();
void SAL_PRINT();
void SAL_IMP();
