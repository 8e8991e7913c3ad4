// roller.h - the surface roller: defaults, cards and summary.
#pragma once

#include <string_view>

void ROL_DEFAULT();
void ROL_CARDS(std::string_view card, bool& found);
void ROL_SUMMARY();
