// wetdry.h - the stages of the wetting and drying pass (FLOW_WETDRY is
// declared in flow.h with the other routines the driver calls).
#pragma once

#include "FLOW_DATA.h"
#include "flow/old_level.h"

namespace qel::flow {

// How far above the drying depth a cell's water must stand for the cell to
// hold water, m. A dry cell keeps the film mindep = drydep; without the
// allowance a cell holding its film alone would count as wet or dry as the
// last digit of its level fell, which differs from datum to datum.
inline constexpr float wet_allowance = 1.0e-4f;

// The one test of whether water stands in a cell: the wet/dry pass and the
// end-of-step update both use it.
inline bool holds_water(double depth) { return depth > static_cast<double>(FLOW_DATA::drydep + wet_allowance); }

// Whether a wet neighbour of cell i that holds water stands with its level
// drydep + wet_allowance above the bed of i (the flags and levels as they
// stand): the water that keeps a cell wet though its own depth fell below
// the drying depth, or has not yet reached it.
bool fed_by_a_neighbour(int i);

// A dry cell whose only water is its own (no wet neighbour's level stands
// over its bed, and it lies on no open boundary) wets again when that water
// stands this share of the drying depth above the depth at which a wet cell
// dries; one that a wet neighbour's water reaches wets at the drying depth
// (holds_water), so a flood over dry land is not held back. Without the gap
// rain held on dry land (its steady depth near drydep over kilometres of a
// rain beach) went dry, took back a millimetre of rain and wet again, step
// after step, each time entering the step at the edge of drying, and the
// outer iterations of those steps ended short of their targets: the tidal
// rain beach at 300 s halved its step 19 times in 12 h under two levels
// (173 steps for the card's 144), 13 under three, against 5 and 3 with it
// (149 and 148 steps).
// "Only its own" is decided on the levels in double (level_depth), so alike
// at any datum.
inline constexpr float rewet_share = 0.5f;

// The test of whether a dry cell holding only its own water wets again.
inline bool wets_again(double depth) {
  return depth > static_cast<double>(FLOW_DATA::drydep + wet_allowance) + rewet_share * FLOW_DATA::drydep;
}

}  // namespace qel::flow

// Pond removal: every wet cell that no chain of wet cells joins to an open
// boundary or a structure is dried. Called by the wet/dry passes when water
// ponding is not allowed.
void FLOW_POND();

// The earlier form of the pass (nothing calls it): depths and flags always
// as in mode 0, open-boundary ghosts take the flag of their boundary cell, and
// only faces whose wet state changed since the previous step are updated
// (a face that opens gets an interpolated flux and face viscosity).
void FLOW_WETDRY0();
