// eddy_viscosity.h - the wall distance of the mixing-length model
// (FLOW_EDDYVIS itself is declared in flow.h with the other routines the
// driver calls).
#pragma once

#include "qel_array.h"

// dist(i), i = 1..ncells: the distance from the centre of cell i to the edge
// of the nearest other dry cell (active or ghost), each dry cell j taken as a
// disc of radius sqrt(areap(j)) / 2 about its centre:
//   min(1e6, min over j != i with iwet(j) = 0 of |x_i - x_j| - sqrt(areap(j)) / 2).
// 1e6 when no cell is dry. Found through a k-d tree of the dry cells, which
// gives the same minimum as the search over every pair.
void DISTANCE2WALL(qel::Array1<float>& dist);
