// output_files.h - the text output files of the wave model: opened once, at
// the first call, fresh or for appending, with their headers.
#pragma once

namespace qel::wave {

// "selhts.out" and "spec.out" (selected cells).
void open_selected_files();
// "nest.out" (nest cells), its header written later.
void open_nest_output();
// Field files: "wavfld", "break", "total.wav", "swell.wav", "sea.wav",
// "radstress", "setup.wav"; sets isteer and iidate from the simulation name.
void open_field_files();
// The header of "spec.out", once the spectrum header is known.
void write_spectra_out_header();
// Headers of "nest.out"; "wav.spc" and "nst.dat".
void open_spectra_files();

}  // namespace qel::wave
