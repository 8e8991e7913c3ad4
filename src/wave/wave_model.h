// wave_model.h - QEL-Wave, the spectral wave model: one call runs the wave
// conditions due (every condition of the spectrum file in a wave-only run,
// one condition per steering interval in a coupled run).
#pragma once

void WAVE_MODEL();
