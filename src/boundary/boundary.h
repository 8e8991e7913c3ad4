// boundary.h - boundary conditions: defaults, cards and blocks, set-up and
// summary, and their parts in the flow step.
#pragma once

#include <string_view>

void BND_DEFAULT();
void BND_CARD(std::string_view card, bool& found);
void BND_INIT();
void BND_PRINT();

// ---- In the flow step ----
// The forcing of every open boundary at the current time, with the ramp.
void BND_EVAL();
// Each flux boundary's discharge spread over its faces; the ghost velocities.
void BND_FLUX_DISTRIB();
// The face fluxes of flux and cross-shore boundary faces, then the fluxes
// through structures.
void BND_FACE_FLUX();
// Boundary, dry-cell and wall conditions of the U and V systems (acoef, su,
// sv, sp), and their separate sinks spu, spv.
void BOUND_UV();
// Boundary and dry-cell conditions of the pressure-correction system.
void BOUND_PP();
