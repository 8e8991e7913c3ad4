// structures.h - hydraulic structures: defaults, cards and blocks, set-up and
// summary, and their parts in the wetting and drying and the eddy viscosity.
#pragma once

#include <string_view>

#include "qel_array.h"

void STRUCT_DEFAULT();
void STRUCT_CARD(std::string_view card, bool& found);
void STRUCT_INIT();
void STRUCT_PRINT();

// Open or closed state of every tide gate at the current time, and the wet
// flags of tide-gate and weir cells (dry unless their structure lets water
// through from a wet neighbour). Called by the wetting and drying after the
// closed-side ghosts are dried.
void STRUCT_GATE_STATE();
// The structures as seeds of connected water (src, dst: per cell, 1..ncellsd):
// at every tide-gate and weir cell c, dst(c) = src(c) and dst(nb) = 1 for each
// face neighbour with src(nb) = 1; at both ends of a culvert dst = src.
void STRUCT_WETDRY(const qel::Array1<int>& src, qel::Array1<int>& dst);
// No eddy viscosity on the faces of rubble-mound cells (both sides).
void STRUCT_EDDYVIS();
// Raises the hard-bottom elevation of every tide-gate cell to the gate's
// bottom elevation where that is higher (SED_DATA::hardzb).
void STRUCT_HARDBOTTOM();
