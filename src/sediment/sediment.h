// sediment.h - sediment transport and bed change: defaults, cards, set-up,
// summary and the transport step.
#pragma once

#include <hdf5.h>

#include <string_view>
#include <vector>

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

// Whether the time terms of the step read the older level's load: a step of
// the three-level scheme, or a step taken on two levels that continues a
// three-level run from the content its time term kept (flow/old_level.h).
bool reads_older_load();

// The load per metre of depth of a class in a column `depth` m deep holding
// the total-load concentration c at the total-load factor bt (kg/m^3): c /
// bt, its depth-mean concentration. A column below its bed (a wet cell
// drained past it in a step, or a dry cell holding that deficit) owes the
// load its faces carried beyond its water, at the concentration the faces
// carry, c. Corrected for a total load as a column of water, its time term
// turned its sink into a source: the load of such a cell came out far below
// nothing, the clip to nothing put it back and the solve stalled, and the
// bed took the exchange of a load the water never held (a storm shore lost
// 1.4 m^3 of the 80 m^3 eroded). Every time term, held load and balance of
// the load reads it here.
inline float load_per_depth(double depth, float c, float bt) { return depth > 0.0 ? c / bt : c; }
inline double load_per_depth_double(double depth, float c, float bt) {
  return depth > 0.0 ? double(c) / bt : double(c);
}

// The bed change of cell i since the start of the run (m), exact: the
// change of the single-precision bed plus its remainder zbr, in double.
double BED_CHANGE_SINCE_START(int i);

// After the equations of a step: for every sediment flux string (and, when
// the inflow is a given rate, every open-boundary string), the rate (kg/s)
// that the equations let in through its inflow faces, in the diagnostic file.
void REPORT_SEDIMENT_INFLOW();

// The load of class k (kg/s) that the equation of the step carried out of
// boundary cell i through its open face j, negative where it entered: an
// inflow face of flux q < 0 and coefficient a lets in |q| Cg + (a - |q|)
// (Cg - Ci), Cg the ghost's value; an outflow face, whose coefficient the
// boundary closes, takes q Ci with the water continuity sends out. Read
// with the concentrations as the iteration leaves them (before the bed
// update rescales them). The balance and the report both use it.
double SED_FACE_LOAD(int i, int j, int k);

// The sediment in the water of dry cells (held_load.cpp): at the start of a
// run the load of the held depth of every dry cell at its concentration; at
// the start of each step, a cell that dried keeps the load its water column
// had, and a cell that wet starts from it (its old and older concentration).
void SED_HELD_START();
void SED_START_TOTAL();  // the start state as the output writes it
void SED_HELD_UPDATE();
float SED_JOINING_LOAD(int i, int k);  // held load a cell wetting without water takes whole

// The sediment block of the restart group of a hot-start file (see
// output/restart.h): written after the step, read (twice, alike) at a hot
// start; a block or field absent from the file leaves the state as it is.
void RESTART_WRITE_SEDIMENT(hid_t group);
void RESTART_READ_SEDIMENT(hid_t group);
// A copy of the fields of the restart block: what the next step reads from
// the steps before it (every other field a step forms before it reads it).
struct SedimentStateCopy {
  std::vector<std::vector<float>> fields;
};
void SED_KEEP_STATE(SedimentStateCopy& copy);
void SED_RESTORE_STATE(const SedimentStateCopy& copy);
