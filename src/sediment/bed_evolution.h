// bed_evolution.h - the bed routines of the sediment step: bed-slope terms
// and corrections, the bed change of one grain size and of several classes
// with sorting, the hard-bottom limit, the mixing layer and the gradation of
// the substrate, and avalanching.
//
// Each works on the sediment state of SED_DATA in place over the active
// cells; none allocates after its first call.
#pragma once

#include "qel_array.h"

// Bed-slope diffusion: qbk(i, k) the bed-load rate, Sb(i, k) = bedslope_coef /
// A sum_f K_f (zb1(j) - zb1(i)) with K_f the harmonic mean of the bed-load
// rates on the face; acoef holds the face diffusivities afterwards.
void BEDSLOPE();

// While one lives (the outer iteration of a step holds one), BEDSLOPE lists
// the owned faces with their weights and wet flags at its first call and
// reuses the list; outside its life each call lists them afresh. Made after
// the step's wet cells are final.
class BedSlopeFacesKept {
 public:
  BedSlopeFacesKept();
  ~BedSlopeFacesKept();
  BedSlopeFacesKept(const BedSlopeFacesKept&) = delete;
  BedSlopeFacesKept& operator=(const BedSlopeFacesKept&) = delete;
};

// varsigma times the Dey factor of the slopes along and across the current.
void BEDSLOPECOR_DEY();

// CtstarP and rsk corrected by the Bailard factors of the slope along the current.
void BEDSLOPECOR_BAILARD();

// dzb of a single grain size from the net deposition of the iteration.
void BEDCHANGE();

// The bed change of one grain size closed on the exchange its water took,
// dzb(i) = morph_fac dt (Sb - taken(i, 1)) / (rhosed (1 - porosity)) at wet
// cells, taken the load per unit area and time the final class load took
// from the bed (SED_OUTER_ITERATION).
void BEDCHANGE_CLOSE(const qel::Array2<float>& taken);

// dzb, dzbk and the mixing-layer fractions of several classes, with the
// composition pbkstar that crosses the bottom of the mixing layer; raises
// SED_DATA::errpbk to the largest change of a fraction.
void BEDCHANGESORT();

// The bed change of several classes closed on the exchanges the last class
// solves booked: dzbk(i, k) = morph_fac dt (alphat ws_k (Ctk - Ctkstar) + Sb)
// / (rhosed (1 - porosity)) with the Ctkstar those solves used, dzb their sum,
// and the mixing-layer fractions from the layer's balance with that change
// (floored at 1e-20 and normalised). With `taken` (a step whose class rows
// ended above their tolerance), the exchange its final loads took instead,
// dzbk(i, k) = morph_fac dt (Sb - taken(i, k)) / (rhosed (1 - porosity)).
// What the water columns gave up is then what the bed gained, whether or
// not the iteration converged.
void BEDCHANGESORT_CLOSE(const qel::Array2<float>* taken = nullptr);

// CtstarP x 0.7 at hard-bottom cells whose bed would cut into the hard bottom.
void HARD_BOTTOM_LIMIT();

// Thickness db(i, 1) of the mixing layer.
void MIXING_LAYER();

// Layers 2..nlay after the exchange with the mixing layer: kept, merged or split.
void BEDGRAD();

// Relaxes faces steeper than the angle of repose; adds the change to zb and dzb.
void AVALANCHE();
