// sediment.h - sediment transport and bed change: defaults, cards, set-up,
// summary and the transport step.
#pragma once

#include <hdf5.h>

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

// The bed change of cell i since the start of the run (m), exact: the
// change of the single-precision bed plus its remainder zbr, in double.
double BED_CHANGE_SINCE_START(int i);

// After the equations of a step: for every sediment flux string, the rate
// (kg/s) that the face coefficients of the equations let in through its
// inflow faces, in the diagnostic file.
void REPORT_SEDIMENT_INFLOW();

// The sediment block of the restart group of a hot-start file (see
// output/restart.h): written after the step, read (twice, alike) at a hot
// start; a block or field absent from the file leaves the state as it is.
void RESTART_WRITE_SEDIMENT(hid_t group);
void RESTART_READ_SEDIMENT(hid_t group);
