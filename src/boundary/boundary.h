// boundary.h - boundary conditions: defaults, cards and blocks, set-up and summary.
#pragma once

#include <string_view>

void BND_DEFAULT();
void BND_CARD(std::string_view card, bool& found);
void BND_INIT();
void BND_PRINT();
