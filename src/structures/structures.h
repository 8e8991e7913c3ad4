// structures.h - hydraulic structures: defaults, cards and blocks, set-up and
// summary, and their parts in the wetting and drying and the eddy viscosity.
#pragma once

#include <string_view>

#include "FLOW_DATA.h"
#include "STRUCT_DATA.h"
#include "qel_array.h"

// Counts 0, nothing described (before the card file is read); registers
// every structure card word and block keyword.
void STRUCT_DEFAULT();
// The card routine: TIDE_GATE, TIDE_GATE_OPERATION_SCHEDULE, WEIR, CULVERT
// and RUBBLE_MOUND on one line each, and the block openers TIDE_GATE_BEGIN,
// WEIR_BEGIN, CULVERT_BEGIN and RUBBLE_MOUND_BEGIN.
void STRUCT_CARD(std::string_view card, bool& found);
// The block readers, called with the card file after the begin card; each
// reads to its end card.
void STRUCT_BLOCK_TIDE_GATE();
void STRUCT_BLOCK_SCHEDULE();  // inside a tide-gate block only
void STRUCT_BLOCK_WEIR();
void STRUCT_BLOCK_CULVERT();
void STRUCT_BLOCK_RUBBLE_MOUND(std::string_view card, bool& found);
// After the grid and the boundaries: rubble mound from its datasets, cell
// ids mapped to active cells, bed elevations set at the structure cells.
void STRUCT_INIT();
// Forchheimer coefficients of every rubble-mound entry from the kinematic
// viscosity of water; FLOW_INIT calls it right after PREPARE_FLOW, which
// fixes the viscosity from the water temperature and salinity.
void STRUCT_FORCHHEIMER();
// The structures lines of the settings summary.
void STRUCT_PRINT();

// Open or closed state of every tide gate at the current time, and the wet
// flags of tide-gate and weir cells (dry unless their structure lets water
// through from a wet neighbour). Called by the wetting and drying after the
// closed-side ghosts are dried.
void STRUCT_GATE_STATE();
// In a step (not at set-up), right after STRUCT_GATE_STATE: an active cell
// across a through-flow gate (open), weir or culvert from a side whose cells
// are all wet and whose level holds water over the structure's crest, sill
// or inverts and over the cell's own bed, and stands above the cell's, is
// fed: wet, and left wet by the narrow-cell sweeps, with the wet cells
// beside it that its level stands over once it was wet at the last step
// (STRUCT_FEEDS). The structure's flow wets it as a face's would, and its
// water spreads from it as from any wetted cell, into a reach one cell
// wide or many. (With its neighbours across it dry a structure passes
// nothing, and a reach that started dry below it stayed dry for ever.)
void STRUCT_WET_DOWNSTREAM();
inline bool STRUCT_FEEDS(int i) { return STRUCT_DATA::fed.allocated() && STRUCT_DATA::fed(i) != 0; }
// After the narrow-cell sweeps: a cell a structure wet that was dry at the
// last step starts from the level it holds (its storage starts from hdry,
// old_level.h).
void STRUCT_FED_LEVELS();
// The structures as seeds of connected water (src, dst: per cell, 1..ncellsd):
// at every tide-gate and weir cell c, dst(c) = src(c) and dst(nb) = 1 for each
// face neighbour with src(nb) = 1; at both ends of a culvert dst = src.
void STRUCT_WETDRY(const qel::Array1<int>& src, qel::Array1<int>& dst);
// No eddy viscosity on the faces of rubble-mound cells (both sides).
void STRUCT_EDDYVIS();
// The structures' terms in the flow step: the momentum systems after the
// boundary conditions (BOUND_UV), the pressure-correction system after its
// boundary conditions (BOUND_PP), and the face fluxes through structures
// after the boundary face fluxes (BND_FACE_FLUX).
void STRUCT_BOUND_UV();
void STRUCT_BOUND_PP();
void STRUCT_FACE_FLUX();
// The flow each culvert brought to its receiving end in the continuity just
// solved: its flow, the other end's correction as the system took it, and
// the linear response to the end's own solved correction. Called with the
// solved correction, before the flows are recomputed.
void STRUCT_PASSED_FLOW();
// At set-up, after the output files: no series file is continued yet (a
// cold start writes them afresh).
void STRUCT_FLOW_FILES();
// A run continued from a hot start, once the file's restart state is read:
// notes the gate and weir series files of the earlier run it will append
// to, and the last time each holds.
void STRUCT_FLOW_CONTINUE_FILES();
// At the end of every flow step: the flow through every structure reported.
// The cells beside a through-flow structure keep the velocities their
// momentum gave them: the structure's flow enters their momentum as its jet
// and its sink (STRUCT_BOUND_UV).
void STRUCT_FLOW_OUT();
// Raises the hard-bottom elevation of every tide-gate cell to the gate's
// bottom elevation where that is higher (SED_DATA::hardzb). The sediment
// set-up calls it after the hard bottom is set.
void STRUCT_HARDBOTTOM();
// The sediment step, after the bed change of every iteration and before the
// hard-bottom limit: no bed change at gate and weir cells, the bed change of
// rubble-mound cells divided by their porosity (SED_DATA::dzb, dzbk).
void STRUCT_SED_BED();
// The share of wet cell i's area that stores water, salt and suspended load:
// a rubble-mound cell's porosity, 1 elsewhere (and in a dry cell, whose
// held water stands over its whole area).
inline float STRUCT_WATER_SHARE(int i) {
  return STRUCT_DATA::pore_share.allocated() && FLOW_DATA::iwet(i) == 1 ? STRUCT_DATA::pore_share(i) : 1.0f;
}
// The structure terms of the concentration equation of size class k (acoef,
// sp, and su as the right side of the rows solved for the change of the
// concentration: each term at the present concentrations), the last step of
// its boundary terms (SED_BOUND).
void STRUCT_SED_CONC(int k);
// The structure terms of the salinity equation (sp, acoef), the last step of
// its boundary terms (BOUND_SAL).
void STRUCT_SAL();
// The salt the structure flows bring to their receiving cells, the flow
// times the present salinity of the upstream side less that of the
// receiving cell, added to the right side of every sweep of the salinity
// solve (which solves for the change of the salinity): the upstream side
// gives up the salinity the sweeps solve for, and the receiving side must
// take that same salinity, not the one from before the step.
void STRUCT_SAL_INFLOW(qel::Array1<float>& su);
