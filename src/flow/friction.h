// friction.h - bottom friction: defaults, cards, roughness set-up, summary
// and the friction coefficient of every cell.
#pragma once

#include <string_view>

void FRIC_DEFAULT();
void FRIC_CARD(std::string_view card, bool& found);
void FRIC_INIT();
void FRIC_PRINT();
void FRIC_EVAL();

// The apparent relative roughness z0a/h of the depth-averaged log law of a
// wave-current flow, from uelwc, the speed and the drag coefficient (at most 0.01).
float WAVE_FRIC_FACTOR(float uelwc, float speed, float cfrict);
