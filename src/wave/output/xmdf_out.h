// xmdf_out.h - the XMDF output of the wave model.
#pragma once

// Writes the wave fields of one wave condition as one time step of the
// datasets of the wave model's XMDF file.
void WAVE_XMDF_OUT();
