// hotstart.h - initial condition and hot start.
#pragma once

#include <string_view>

void HOT_DEFAULT();
void HOT_CARDS(std::string_view card, bool& found);
void HOT_SUMMARY();
void HOT_READ();
void HOT_INIT();
// Writes the hot-start file when the step reaches a hot-start time.
void HOT_WRITE();
// Writes the hot-start file at once: the state at the model time.
void HOT_WRITE_NOW();
// After the time loop: warns when a hot-start time was requested that the
// run never reached.
void FINISH_HOT_START();
