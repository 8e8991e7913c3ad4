// xmdf_out.h - the XMDF output of the wave model.
#pragma once

#include <string>

// Writes the wave fields of one wave condition as one time step of the
// datasets of the wave model's XMDF file.
void WAVE_XMDF_OUT();

// A coupled run continued from a hot start appends to the wave model's XMDF
// file (wave and roller datasets) as it does to the flow's: at the output
// set-up, before any series file is touched, a file the earlier run did not
// close cleanly is read back (or the run stops naming the file and the
// dataset, changing no file), and the last time each dataset holds is kept;
// every step at or before it is not written again, and the file is named in
// the warnings of files holding times after the hot start.
void WAVE_XMDF_CONTINUE();

namespace qel::wave {
// Whether the step at `time` (h) of the dataset "Dataset/<name>" of the wave
// model's XMDF file `file` is held there already (WAVE_XMDF_CONTINUE).
bool xmdf_step_held(const std::string& file, const char* name, double time);
}  // namespace qel::wave
