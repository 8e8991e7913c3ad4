// flow_run.h - the flow run: initialisation, the time loop and its step
// bookkeeping.
#pragma once

// The whole flow run: FLOW_INIT, the start report, the output pass at the
// start time, the time loop, the end report.
void RUN_FLOW_MODEL();

// Opens a step: step counter, clock report, step halving and restoration,
// model time, ramp and temporal scheme.
void ADVANCE_TIME_STEP();

// Closes a step: the new state becomes the previous time level.
void FLOW_UPDATE();

// Releases the flow arrays (offered by the module; the run releases them itself).
void FLOW_END();

// Column means of a Cartesian grid's flow (card "MAKE_FLOW_1D" 1).
void FLOW_AVERAGE_1D();
