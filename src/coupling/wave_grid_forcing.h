// wave_grid_forcing.h - wave forcing and dissipation on the wave grid from
// the wave fields (height, period, direction, current, total depth), with
// centred differences over the roller's spacings.
#pragma once

// With the wave mass flux on: removes from wxrs1, wyrs1 the divergence of the
// momentum that the mass flux itself carries (d us us, d us vs, d vs vs).
// Interior cells only; a grid of fewer than 3 columns or rows is unchanged.
void WAVE_FLUX_FORCE_GRID();
// wxrs1, wyrs1 from the divergence of the linear-theory radiation stresses
// (no caller).
void WAVE_FORCE_GRID();
// wdiss from the divergence of the energy flux where waves break (no caller).
void WAVE_DISS_GRID();
