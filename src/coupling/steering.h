// steering.h - flow-wave steering: defaults, steering cards, the first wave
// run and the per-step steering.
#pragma once

#include <string_view>

void STEERING_DEFAULTS();
void READ_STEERING_CARD(std::string_view card);
void STEER_CARDS(std::string_view card, bool& found);
void STEER_SUMMARY();
void STEER_START();
void WAVE_EVAL();
// Keeps the wave fields on the flow grid in step with the wet/dry state of
// the flow step.
void WAVE_WETDRY();
