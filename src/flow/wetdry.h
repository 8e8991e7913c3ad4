// wetdry.h - the stages of the wetting and drying pass (FLOW_WETDRY is
// declared in flow.h with the other routines the driver calls).
#pragma once

// Pond removal: every wet cell that no chain of wet cells joins to an open
// boundary or a structure is dried. Called by the wet/dry passes when water
// ponding is not allowed.
void FLOW_POND();

// The earlier form of the pass (nothing calls it): depths and flags always
// as in mode 0, open-boundary ghosts take the flag of their boundary cell, and
// only faces whose wet state changed since the previous step are updated
// (a face that opens gets an interpolated flux and face viscosity).
void FLOW_WETDRY0();
