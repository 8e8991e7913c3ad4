// spectrum_file.h - the spectrum file: its header (frequency and direction
// counts, frequencies) and its records (date, wind, peak frequency, water
// level, energy block), in the plain and the nested form, and the second
// spectrum file of the opposite half-plane pass.
#pragma once

#include "base/text_lines.h"

namespace qel::wave {

// Reads the header of the spectrum file (plain form when ibnd = 0, nested
// form otherwise) into nfreq_in, ndir, npts, nest_angle and freq_in.
void read_spectrum_header();

// Reads the header line and frequencies of the second spectrum file into
// nfreq2, ndir2, npts2 (nothing for an empty file).
void read_second_header();

// Skips one record (a header line and an energy block of nf x nd values);
// false when the file ends.
bool skip_record(qel::text::LineFile& file, int nf, int nd);

}  // namespace qel::wave
