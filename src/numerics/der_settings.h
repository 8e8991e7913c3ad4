// der_settings.h - the settings of the gradient operators, their cards, the
// building of the two operators at set-up and their refresh while cells
// flood and dry. The module state is in DER_LIB.h.
#pragma once

#include <string_view>

#include "DER_LIB.h"

// Starting values: method 2 (Green-Gauss with cell reconstruction), inverse
// distance power 2, no slope limiter. Run before the card file is read.
void DER_DEFAULTS();

// Card routine of the card chain: SPATIAL_DERIVATIVE_METHOD (and its three
// synonyms), INVERSE_DISTANCE_POWER and SLOPE_LIMITER. found is false when
// `card` is none of these words. Values are read again from the card's line
// on qel::card_unit().
void DER_CARDS(std::string_view card, bool& found);

// Builds both operators once the grid, its geometry, the face weights
// (INTERP_LIB::fintp) and the wet/dry flags exist: the method fallback, the
// stencil capacity, the initial weights and the spacing ratios of the slope
// limiters. Both operators are built with the flags of now, so the refresh
// that follows lists no cell.
void DER_INIT();

// Allocation of both operators, the cell list and the spacing ratios (called
// by DER_INIT only).
void DER_ALLOC();

// Allocates and zeroes the arrays of one operator from its method, ncellsd
// and nstenmax.
void DER_OP_ALLOC(der_op_rec& op);

// Allocates the spacing ratios under the condition of DER_INIT and sets them
// to 1.0 (kept for completeness; DER_ALLOC does this).
void DER_RATIO_ALLOC();

// Recomputes der_op_wet for every active cell whose wet/dry flag differs
// from the flag its stencil was built with, for the active face neighbours of
// such cells, for the active cells facing a ghost cell whose flag changed,
// and, with least squares on a mesh, for the corner neighbours of changed
// cells. Called by the flow step after the flags are set.
void DER_WETDRY_UPDATE();

// The stencil capacity of an operator of method `method` on the present grid:
// the rule of the grid kind, raised where needed to the number of working
// positions of the method (cell, faces and, for least squares, corner
// neighbours), so that no column is ever written past its end.
int DER_STENCIL_CAPACITY(int method);
