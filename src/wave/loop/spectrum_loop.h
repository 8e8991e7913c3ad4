// spectrum_loop.h - the wave conditions of a call: every record of the
// spectrum file in a wave-only run, one record per call in a coupled run.
#pragma once

namespace qel::wave {

// A hot-started coupled run skips the records of the time already simulated.
// The conditions taken before the first one of this run (skipped records of
// a continued coupled run that knows its writer's count; else 0).
int skip_hot_start_spectra();

// The state every pass starts from: cell codes, row values, the working
// spectrum restored from the file header, the planes of the pass cleared.
void reset_pass();

// Solves the wave conditions due and returns from the wave model: closes the
// options file and leaves ni and nj in the input orientation.
void run_wave_conditions();

}  // namespace qel::wave
