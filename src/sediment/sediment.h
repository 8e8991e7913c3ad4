// sediment.h - sediment transport and bed change: defaults, cards, set-up,
// summary and the transport step.
#pragma once

#include <string_view>

void SEDIMENT_DEFAULTS();
void READ_SEDIMENT_CARD(std::string_view card, bool& found);
void PREPARE_SEDIMENT();
void REPORT_SEDIMENT_SETTINGS();
void SED_IMP();

// Reads the sediment boundary and source series of the cell strings named by
// the sediment cell-string cards.
void READ_SEDIMENT_BOUNDARY_DATA();
