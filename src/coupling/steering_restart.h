// steering_restart.h - the steering's block of the restart group of a
// hot-start file (see output/restart.h).
#pragma once

#include <hdf5.h>

// The steering clock (steer_count, the two wave times and their forced
// levels), the flow-grid wave fields at both wave times and now, the record
// of cells wet since the last wave run, and the roller's wave-grid fields.
void RESTART_WRITE_STEERING(hid_t group);
void RESTART_READ_STEERING(hid_t group);
