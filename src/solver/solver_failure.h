// solver_failure.h - the report of one cell at which an equation went wrong.
//
// DIAG_SOLVER_FAILURE(i, ieq): active cell i of equation ieq (1 pressure
// correction, 2 U momentum, 3 V momentum, 4 sediment transport, 5 salinity
// transport) failed: a solution that is not a number, a not-a-number in the
// coefficients or sources, or a transport capacity that cannot be computed.
// The report names the equation, the outer iteration and the cell, and dumps
// the cell's flow state and that of its neighbours (for equation 4 also the
// sediment state, in a run coupled to waves also the wave fields) under labels
// that are the variables' own names. Each section goes to the console and
// then to the diagnostic file. The report decides nothing: the caller treats
// the step as failed. Reports from several threads are written one at a time.
#pragma once

void DIAG_SOLVER_FAILURE(int i, int ieq);
