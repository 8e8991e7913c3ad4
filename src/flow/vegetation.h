// vegetation.h - form drag of rigid vegetation in the momentum equations:
// defaults, cards, set-up of the stem density, the summary line and the drag.
// The module is offered but not part of a run: nothing calls these.
#pragma once

#include <string_view>

void VEG_DEFAULT();
void VEG_CARDS(std::string_view card, bool& found);
// Allocates the stem density and reads its dataset (a dataset that cannot be
// read ends the run in the reader).
void VEG_INIT();
void VEG_PRINT();
// Adds the drag of the stems to the sink sp of the momentum equation being
// assembled, for the active cells.
void VEG_DRAG();
