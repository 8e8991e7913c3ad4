// steering_restart.h - the steering's block of the restart group of a
// hot-start file (see output/restart.h).
#pragma once

#include <hdf5.h>

// The steering clock (steer_count, the two wave times and their forced
// levels), the flow-grid wave fields at both wave times and now, the record
// of cells wet since the last wave run, and the roller's wave-grid fields;
// in run mode 3 also the wave model's count of conditions taken and what the
// last of them was solved with (its forcing planes, the wave-grid fields of
// the transfers, the roller energy its solve started from).
void RESTART_WRITE_STEERING(hid_t group);
void RESTART_READ_STEERING(hid_t group);
// The coupled start of run mode 3, once it has made the wave grid and before
// its transfer back: the wave-grid fields a read before the start held are
// put in place, the roller energy at the one its solve started from. Without
// a held state (a cold start, an older file) nothing changes.
void RESTORE_WAVE_GRID_STATE();
