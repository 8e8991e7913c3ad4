// hotstart.h - initial condition and hot start.
#pragma once

#include <string_view>

void HOT_DEFAULT();
void HOT_CARDS(std::string_view card, bool& found);
void HOT_SUMMARY();
void HOT_READ();
void HOT_INIT();
void HOT_WRITE();
