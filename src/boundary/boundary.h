// boundary.h - boundary conditions: defaults, cards and blocks, set-up and summary.
#pragma once

#include <string>
#include <string_view>
#include <vector>

void BND_DEFAULT();
void BND_CARD(std::string_view card, bool& found);

// After the cards and the grid: every boundary string resolved and its series
// read, the open-boundary list and the wall-face list built.
void BND_INIT();

// The boundary section of the settings report, to the console and then to
// the diagnostic file.
void BND_PRINT();

namespace bnd {
// The lines BND_PRINT writes.
std::vector<std::string> summary_lines();
}  // namespace bnd
