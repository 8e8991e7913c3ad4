// wave_model.h - QEL-Wave, the spectral wave model: one call runs the wave
// conditions due (every condition of the spectrum file in a wave-only run,
// one condition per steering interval in a coupled run).
#pragma once

void WAVE_MODEL();

namespace qel::wave {

// The first call of a coupled run continued from a hot-start file that
// carries the writer's count of wave conditions: it solves the writer's last
// condition again, whose outputs that run has written.
bool repeats_written_condition();

// The steering count of the condition in hand (the writer's at that first
// call); its output time is (count - 1) steering intervals.
int steering_condition();

}  // namespace qel::wave
