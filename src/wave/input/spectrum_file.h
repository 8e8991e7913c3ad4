// spectrum_file.h - the spectrum file: its header (frequency and direction
// counts, frequencies) and its records (date, wind, peak frequency, water
// level, energy block), in the plain and the nested form, and the second
// spectrum file of the opposite half-plane pass.
#pragma once

#include "base/text_lines.h"
#include "base/text_list.h"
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

// Passes over the next record of a plain spectrum file as read_record_header
// and the energy read take it: at the end of the file a coupled run starts
// the file again (said as there). False when the file holds no record.
bool skip_spectrum_record();

// True when nothing but blank lines follows in the spectrum file (a plain
// file of a wave-only run has no further wave condition).
bool spectrum_file_ended();

// Reads the record header of the second spectrum file (pass 2).
void read_second_record_header();

// Reads one energy block of nf x nd densities E(f, m) into e (the block must
// end with its last line); stops the run at the end of the file and at a
// density below zero.
void read_energy_block(qel::text::LineFile& file, int nf, int nd, qel::Array2<float>& e);

// The places of the values of a record header line, from 1: date, wind
// speed, wind direction, peak frequency, water level, then (nested form) the
// point's x, y and wave height.
[[noreturn]] void stop_unreadable_header_value(const qel::text::LineFile& file, int place);
// A wind speed (place 2) or peak frequency (place 4) below zero.
[[noreturn]] void stop_negative_header_value(const qel::text::LineFile& file, int place, double value);

// Reads the values of a record header line in that order. Fewer values leave
// the rest as they were; a value that cannot be read stops the run, naming
// the file, its line and the value's place, and so does a wind speed or a
// peak frequency below zero (a sign typo that would silently calm the wind;
// zero is valid: calm records carry no wind, wind-only records no peak).
template <class... T>
qel::text::ListStatus read_header_values(qel::text::ListCursor& cursor, const qel::text::LineFile& file,
                                         T&... items) {
  using qel::text::ListStatus;
  ListStatus s = ListStatus::ok;
  int place = 0;
  auto one = [&](auto& item) {
    if (s != ListStatus::ok) return;
    ++place;
    s = cursor.read(item);
    if (s == ListStatus::ok && (place == 2 || place == 4) && item < 0)
      stop_negative_header_value(file, place, static_cast<double>(item));
  };
  (one(items), ...);
  if (s == ListStatus::unreadable) stop_unreadable_header_value(file, place);
  return s;
}

// The date key of a record date and its "Wave Input Index =" line.
void set_date_key(double date);
void write_date_line();

// Skips one record (a header line and an energy block of nf x nd values);
// false when the file ends.
bool skip_record(qel::text::LineFile& file, int nf, int nd);

}  // namespace qel::wave
