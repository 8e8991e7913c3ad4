// structures.h - hydraulic structures: defaults, cards and blocks, set-up and summary.
#pragma once

#include <string_view>

void STRUCT_DEFAULT();
void STRUCT_CARD(std::string_view card, bool& found);
void STRUCT_INIT();
void STRUCT_PRINT();

// Raises the hard-bottom elevation of every tide-gate cell to the gate's
// bottom elevation where that is higher (SED_DATA::hardzb).
void STRUCT_HARDBOTTOM();
