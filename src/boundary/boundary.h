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
// "  <word> belongs in a FLUX_BEGIN block" (" or a WSE_BEGIN block", ...):
// the blocks of a boundary that take the word (PARENT_BEGIN: the
// BOUNDARY_BEGIN block); empty for a word none takes.
std::string blocks_taking(std::string_view word);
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
// Cross-shore strings: the face flux at the start of the step, which decides
// each cell's inflow or outflow branch for the whole step (called once a
// step, by BND_EVAL).
void BND_CROSS_SHORE_BRANCH();
// Cross-shore strings: the face flux the pressure correction just balanced,
// the ghost velocity's flux the continuity read plus the outflow the tie of
// an outflow cell to the string level moved (after the solve, before the
// ghosts take their cells' corrections).
void BND_CROSS_SHORE_SOLVED_FLUX();
// Cross-shore strings: that flux booked on the boundary faces (after
// BND_FACE_FLUX, which reads the depth of the corrected level), so that every
// volume the step moved is a face flux.
void BND_CROSS_SHORE_FACE_FLUX();
