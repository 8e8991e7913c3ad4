// boundary.h - boundary conditions: defaults, cards and blocks, set-up and
// summary, and their parts in the flow step.
#pragma once

#include <string>
#include <string_view>
#include <vector>

void BND_DEFAULT();
void BND_CARD(std::string_view card, bool& found);

// After the cards and the grid: every boundary string resolved and its series
// read, the open-boundary list and the wall-face list built.
void BND_INIT();

// The boundary section of the settings report, to the console and then to
// the diagnostic file.
void BND_PRINT();

namespace bnd {
// The lines BND_PRINT writes.
std::vector<std::string> summary_lines();
}  // namespace bnd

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
