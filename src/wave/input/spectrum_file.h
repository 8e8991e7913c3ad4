// spectrum_file.h - the spectrum file: its header (frequency and direction
// counts, frequencies) and its records (date, wind, peak frequency, water
// level, energy block), in the plain and the nested form, and the second
// spectrum file of the opposite half-plane pass.
#pragma once

#include "base/text_lines.h"
#include "qel_array.h"

namespace qel::wave {

// Reads the header of the spectrum file (plain form when ibnd = 0, nested
// form otherwise) into nfreq_in, ndir, npts, nest_angle and freq_in.
void read_spectrum_header();

// Reads the header line and frequencies of the second spectrum file into
// nfreq2, ndir2, npts2 (nothing for an empty file).
void read_second_header();

// Reads the header line of the next record of the first (or only) pass:
// nested blocks skipped by the cycle of "nest1.dat", the date key and its
// "Wave Input Index =" line. A coupled run starts the file again at its end.
// Returns false at the end of the file of a wave-only run (no more records).
bool read_record_header();

// True when nothing but blank lines follows in the spectrum file (a plain
// file of a wave-only run has no further wave condition).
bool spectrum_file_ended();

// Reads the record header of the second spectrum file (pass 2).
void read_second_record_header();

// Reads one energy block of nf x nd densities E(f, m) into e (the block must
// end with its last line); stops the run at the end of the file.
void read_energy_block(qel::text::LineFile& file, int nf, int nd, qel::Array2<float>& e);

// The date key of a record date and its "Wave Input Index =" line.
void set_date_key(double date);
void write_date_line();

// Skips one record (a header line and an energy block of nf x nd values);
// false when the file ends.
bool skip_record(qel::text::LineFile& file, int nf, int nd);

}  // namespace qel::wave
