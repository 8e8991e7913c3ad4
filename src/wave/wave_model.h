// wave_model.h - the spectral wave model: one call runs the wave conditions
// due (all of them in a wave-only run).
#pragma once

void WAVE_MODEL();
