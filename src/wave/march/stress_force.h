// stress_force.h - the wave forcing from the radiation stresses of the march.
#pragma once

// Turns the radiation stresses of the march grid into the wave forcing
// rsfx, rsfy (with the internal roller when asked for) and combines the two
// passes of a condition.
void WAVE_STRESS_FORCE();
