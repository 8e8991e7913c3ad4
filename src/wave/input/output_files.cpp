// output_files.cpp - opening the text outputs.
//
// A fresh file replaces an old one; a file opened for appending continues
// one left by an earlier run, which is how a steered series of simulation
// files builds one output over its cycles (the first cycle starts it again).
// The files named without an entry of the simulation file ("total.wav",
// "swell.wav", "sea.wav", "setup.wav", "wav.spc", "nst.dat") are in the
// working directory.
#include "wave/input/output_files.h"

#include <string>
#include <vector>

#include "WAVE_MODEL_DATA.h"
#include "base/platform.h"
#include "base/text_format.h"
#include "wave/input/aux_inputs.h"
#include "wave/wave_io.h"

namespace W = WAVE_MODEL_DATA;
using Mode = qel::TextUnit::Mode;

namespace {

void open_unit(qel::TextUnit& unit, const std::string& name, Mode mode) {
  unit.close();
  if (!unit.open(name, mode)) qel::wave::stop_input("cannot open the output file", name);
}

void write_grid_header(qel::TextUnit& unit) { unit.write_line(qel::text::free_line({W::ni, W::nj, W::dx0})); }

// "nfreq ndir [inest azimuth]" and the frequencies, five to a line.
void write_spectrum_header(qel::TextUnit& unit, bool nest) {
  if (nest) {
    unit.write_line(qel::text::free_line({W::nfreq_in, W::ndir, W::inest, W::azimuth}));
  } else {
    unit.write_line(qel::text::free_line({W::nfreq_in, W::ndir}));
  }
  std::vector<qel::text::Value> freq;
  for (int k = 1; k <= W::nfreq_in; ++k) freq.emplace_back(W::freq_in(k));
  for (const auto& line : qel::text::format("(5E15.7)", freq)) unit.write_line(line);
}

}  // namespace

namespace qel::wave {

void open_selected_files() {
  if (W::kout == 0 || W::ixmdf == 2) return;
  if (W::kout > 0) open_unit(W::spectra_out, W::sim_files[7], Mode::Write);
  open_unit(W::selhts_out, W::sim_files[6], Mode::Write);
}

void open_nest_output() {
  if (W::inest > 0) open_unit(W::nest_out, W::sim_files[8], Mode::Write);
}

void open_field_files() {
  if (W::ixmdf == 0) {
    open_unit(W::wavfld_out, W::sim_files[5], Mode::Write);
    write_grid_header(W::wavfld_out);
  }
  if (W::ixmdf <= 0) {
    if (W::ibk > 0) {
      open_unit(W::break_out, W::sim_files[9], Mode::Write);
      write_grid_header(W::break_out);
    }
    // Older field files of a series select the total or the swell and sea outputs.
    if (qel::file_exists("total.wav")) W::iwet = -2;
    if (qel::file_exists("swell.wav")) W::iwet = -3;
  }
  W::isteer = sim_name_steered(W::sim_name) ? 1 : 0;
  W::iidate = sim_name_index(W::sim_name);
  const bool first_cycle = W::isteer == 0 || sim_name_cycle(W::sim_name) == 1;
  const Mode mode = first_cycle ? Mode::Write : Mode::Append;
  if (W::ixmdf <= 0 && W::iwet < 0) {
    if (W::iwet != -1) {
      open_unit(W::total_out, "total.wav", mode);
      if (first_cycle) write_grid_header(W::total_out);
    }
    if (W::iwet != -2) {
      open_unit(W::swell_out, "swell.wav", mode);
      if (first_cycle) write_grid_header(W::swell_out);
      open_unit(W::sea_out, "sea.wav", mode);
      if (first_cycle) write_grid_header(W::sea_out);
    }
  }
  if (W::kout >= 0 && W::irs > 0 && W::ixmdf == 0) {
    open_unit(W::rads_out, W::sim_files[10], Mode::Write);
    write_grid_header(W::rads_out);
    if (W::irs >= 2) {
      if (W::iwet == -2) {
        open_unit(W::setup_out, W::sim_files[20], Mode::Append);
        if (W::isteer == 0) write_grid_header(W::setup_out);
        if (W::isteer == 1 && sim_name_cycle(W::sim_name) == 1) {
          open_unit(W::setup_out, W::sim_files[20], Mode::Write);
          write_grid_header(W::setup_out);
        }
      } else {
        open_unit(W::setup_out, W::sim_files[20], Mode::Write);
        write_grid_header(W::setup_out);
      }
    }
  }
}

void write_spectra_out_header() {
  if (W::spectra_out.is_open()) write_spectrum_header(W::spectra_out, false);
}

void open_spectra_files() {
  if (W::inest <= 0) return;
  write_spectrum_header(W::nest_out, true);
  const bool steered = W::isteer == 1;
  const bool first_cycle = steered && sim_name_cycle(W::sim_name) == 1;
  if (W::iview > 0) {
    const bool append = qel::file_exists("wav.spc") && steered && !first_cycle;
    open_unit(W::wavspc_out, "wav.spc", append ? Mode::Append : Mode::Write);
    if (!append) write_spectrum_header(W::wavspc_out, true);
  }
  W::nst_on = 0;
  if (first_cycle) {
    open_unit(W::nst_out, "nst.dat", Mode::Write);
    write_spectrum_header(W::nst_out, true);
    W::nst_on = 1;
  } else if (qel::file_exists("nst.dat")) {
    open_unit(W::nst_out, "nst.dat", Mode::Append);
    W::nst_on = 1;
  }
}

}  // namespace qel::wave
