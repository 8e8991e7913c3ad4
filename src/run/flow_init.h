// flow_init.h - the start-up order of a flow run.
#pragma once

// Reads the card file through the chain of card routines, with every module's
// defaults before the cards and every module's initialisation after them and
// after the grid, then the settings summaries, the initial condition, the
// start of the wave coupling and the first wet/dry state, face values,
// fluxes, friction and eddy viscosity.
void FLOW_INIT();

namespace qel {

// The defaults routines of the fourteen flow modules in their fixed order;
// each registers the card words its card routine takes.
void module_defaults();

// The input version: the number of the first card whose word begins with
// "QEL_VERSION" among the first 1000 first words of the card file (0 when
// there is none), into RUN_DATA::input_version. Opens and closes the card
// file.
void read_input_version();

// The last steps of FLOW_INIT, on an initialised grid and flow state: the
// first wet/dry pass (repeated with ponding when every cell is dry) with the
// refresh of the wet-cell gradient operator after each, the previous-level
// flags, the first water-surface elevations (-999 on dry cells), the
// water-balance depth, the bed slopes and face bed elevations, and the first
// face values, fluxes, friction and eddy viscosity.
void first_flow_state();

// The card loop of FLOW_INIT on an open card file: the first word of at
// most max_words non-blank lines is offered to the card routines in their
// fixed order; a word no routine takes is reported " not found".
void read_card_chain(int max_words = 1000);

}  // namespace qel
