// sediment.h - sediment transport and bed change: defaults, cards, set-up,
// summary and the transport step.
#pragma once

#include <string_view>

#include "qel_array.h"

void SEDIMENT_DEFAULTS();
void READ_SEDIMENT_CARD(std::string_view card, bool& found);
void PREPARE_SEDIMENT();
void REPORT_SEDIMENT_SETTINGS();
void SED_IMP();

// Reads the sediment boundary and source series of the cell strings named by
// the sediment cell-string cards.
void READ_SEDIMENT_BOUNDARY_DATA();

// Inflow capacities of the ghost cells behind inflow faces of open
// boundaries, before the equations of a step; the bed change and elevation of
// open-boundary cells copied to their ghosts at the end of the step.
void SET_SEDIMENT_INFLOW();
void COPY_SEDIMENT_AT_BOUNDARY();
