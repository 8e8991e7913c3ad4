// flow_parallel.h - when the cell loops of the flow step run on a team of
// threads.
//
// Every cell (or owned face) of these loops is computed the same way on any
// thread, so the results do not depend on this choice; only the cost does.
// Starting a team costs more than the work of a few thousand cells, and much
// more when the cores are shared, so short loops stay on the calling thread.
#pragma once

#include "base/platform.h"

namespace qel::flow {

inline int& parallel_min = qel::team_min_cells;  // cells; tests lower it to exercise the threads

inline bool in_parallel(int ncells) { return ncells > parallel_min; }

}  // namespace qel::flow
