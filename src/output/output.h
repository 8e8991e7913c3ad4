// output.h - solution output: defaults, cards, output files, the per-step
// output pass and the output summary.
#pragma once

#include <string_view>

void OUTPUT_DEFAULT();
void OUTPUT_CARDS(std::string_view card, bool& found);
void OUTPUT_FILES_INIT();
void OBS_CELL_FILES();
void SAVE_POINT_FILES();
void OUTPUT_PRINT();
void OUTPUT_STEP();
