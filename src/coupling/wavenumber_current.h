// wavenumber_current.h - the dispersion relation with a current on the flow
// side, with its report of wave blocking.
#pragma once

// Wave number wk, intrinsic frequency sg, phase speed c and group velocity cg
// (relative to the water) of direction th (rad) in depth h with the current
// (u, v), absolute angular frequency om: sigma = om - k un, sigma^2 = g k
// tanh(k h), by Newton's method (at most 10 steps). When no wave can travel
// against the current (blocking) or the iteration gives no number, the wave
// number is 2.5 times the current-free one and the case is reported.
void WAVENUMBER_CURRENT(float th, float h, float u, float v, float om, float& c, float& cg, float& sg, float& wk);
