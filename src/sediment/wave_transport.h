// wave_transport.h - wave-induced sediment transport: the wave fields of
// constant wave conditions given on the sediment cards.
#pragma once

// Near-bed orbital velocity Worb of every active cell from the constant
// wave (height const_whgt, period const_wper) by linear theory, the wave
// length from an explicit fit of the dispersion relation; 0 everywhere for
// a height of 0 or less, and where the cell is dry.
void CONSTANT_WAVE_ORBITAL();

// Every wave field on the flow grid that the sediment routines read, from
// the constant wave and the present depth: height min(H, 0.78 h) (also the
// later-time height), period, direction and its unit vector, length,
// orbital and representative orbital velocity; no dissipation and no
// roller. Called at set-up and again as the depth changes.
void CONST_WAVE_FIELDS();
