// sediment_parallel.h - when the cell loops of the sediment step run on a
// team of threads: above the size at which starting a team pays (the
// solvers' threshold). Every loop writes only its own cell's entries, so the
// results are the same either way.
#pragma once

#include "solver/kernels.h"

namespace qel::sediment {

inline bool team(int ncells) { return ncells > qel::solver::parallel_min; }

}  // namespace qel::sediment
