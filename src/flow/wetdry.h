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

// A dry cell wets again when the water that can reach it stands this share
// of the drying depth above the depth at which a wet cell dries. Without the
// gap a cell at the drying depth (a rain sheet on a beach: its steady depth
// lies near drydep over kilometres) went dry, took back a millimetre of rain
// and wet again, step after step, each time entering the step at the edge
// of drying, and the outer iterations of those steps ended short of their
// targets: a rain beach on a mesh halved its step over and over (130 steps
// for the card's 72 at 300 s), a tidal one 48 times in 12 h.
inline constexpr float rewet_share = 0.5f;

// The test of whether a dry cell wets again.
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
