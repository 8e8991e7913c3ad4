// struct_transport.cpp - the structures in the other fields of the flow
// model: no horizontal mixing across the faces of rubble-mound cells.
#include "FLOW_DATA.h"
#include "GRID_DATA.h"
#include "STRUCT_DATA.h"
#include "structures/structures.h"

using namespace STRUCT_DATA;

void STRUCT_EDDYVIS() {
  // The rock of a rubble mound damps the horizontal eddies: every face of a
  // rubble-mound cell carries no eddy viscosity, seen from either side.
  using FLOW_DATA::visk;
  for (int m = 1; m <= nrm; ++m) {
    for (int j = rm_ptr(m - 1) + 1; j <= rm_ptr(m); ++j) {
      const int c = rm_cell(j);
      for (int k = 1; k <= GRID_DATA::ncface(c); ++k) {
        visk(k, c) = 0.0f;
        visk(GRID_DATA::face_back(k, c), GRID_DATA::cell2cell(k, c)) = 0.0f;
      }
    }
  }
}
