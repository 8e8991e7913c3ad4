// hotstart.h - initial condition and hot start.
#pragma once

#include <string_view>

void HOT_DEFAULT();
void HOT_CARDS(std::string_view card, bool& found);
void HOT_SUMMARY();
// Checks the initial-condition file as soon as the grid is known, before any
// output file is touched: it exists, opens, holds a level, pressure or current
// and fits the grid. Each failure ends the run naming the file.
void HOT_CHECK_FILE();
// Whether the run continues the output files of the run that wrote its
// initial-condition file (an XMDF hot-start file): it then appends to them.
// A cold start, or one from an ASCII dataset file, begins them afresh.
bool HOT_CONTINUES_FILES();
// Reads the initial-condition file (XMDF by the extension "h5", else ASCII).
void HOT_READ();
void HOT_READ_H5();
void HOT_READ_OTHER();
// The bed and sediment of an XMDF initial-condition file (sediment on).
void HOT_READ_BED();
// Brings the model in line with the state read. The copy to the previous
// time level that follows it (FLOW_UPDATE) is made by the start-up driver.
void HOT_INIT();
// Writes the hot-start file when the step reaches a hot-start time.
void HOT_WRITE();
// Writes the hot-start file at once: the state at the model time.
void HOT_WRITE_NOW();
// After the time loop: warns when a hot-start time was requested that the
// run never reached.
void FINISH_HOT_START();
