// friction.h - bottom friction: defaults, cards, roughness set-up, summary
// and the friction coefficient of every cell.
#pragma once

#include <string_view>

void FRIC_DEFAULT();
void FRIC_CARD(std::string_view card, bool& found);
void FRIC_INIT();
void FRIC_PRINT();
void FRIC_EVAL();
