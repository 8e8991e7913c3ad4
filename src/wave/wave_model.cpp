// wave_model.cpp - the entry of the spectral wave model.
//
// The first call sets the model up: the simulation file names every input and
// output; the options, the depth grid, the structures and the field files are
// read once; the output files are opened and stay open. Then the wave
// conditions of the spectrum file are solved one after the other. In a
// coupled run the coupling calls the model once per steering interval: the
// first call (steer_count 1) sets up and solves one condition, every later
// call skips the set-up and solves the next condition, the model keeping all
// of its state between calls.
#include "wave/wave_model.h"

#include <algorithm>
#include <string>

#include "HOTSTART_DATA.h"
#include "STEER_DATA.h"
#include "WAVE_MODEL_DATA.h"
#include "base/messages.h"
#include "base/platform.h"
#include "base/text_lines.h"
#include "wave/input/aux_inputs.h"
#include "wave/input/depth_grid.h"
#include "wave/input/field_files.h"
#include "wave/input/options.h"
#include "wave/input/output_files.h"
#include "wave/input/sim_file.h"
#include "wave/input/spectrum_file.h"
#include "wave/input/structures.h"
#include "wave/loop/spectrum_loop.h"
#include "wave/march/column_solvers.h"
#include "wave/wave_io.h"
#include "wave/wave_storage.h"

namespace W = WAVE_MODEL_DATA;

namespace {

const char* const wave_version = "1.0";
const char* const wave_release_date = "01/15/2025";

void write_banner() {
  qel::wave::screen(std::string("QEL-Wave V-") + wave_version + ", last update " + wave_release_date);
  qel::wave::screen({"***************************************", "***************************************", ""});
}

void open_required(qel::text::LineFile& file, int entry, const char* what) {
  file.close();
  if (!file.open(W::sim_files[entry]))
    qel::wave::stop_input(std::string("cannot open the ") + what + " (it does not exist)", W::sim_files[entry]);
}

// Opens a structures file when it holds at least one line.
void open_structures(const std::string& name) {
  W::struct_file.close();
  if (!qel::file_exists(name) || !W::struct_file.open(name)) return;
  std::string line;
  if (!W::struct_file.read(line)) {
    W::struct_file.close();
    return;
  }
  W::struct_file.rewind();
}

// The required inputs, and the structures file ("struct.dat" in the working
// directory replaces the one of the simulation file).
void open_inputs() {
  open_required(W::opts_file, 1, "options file");
  open_required(W::spectrum_file, 4, "spectrum file");
  open_required(W::depth_file, 2, "depth grid file");
  open_structures(W::sim_files[11]);
  if (qel::file_exists("struct.dat")) {
    qel::wave::screen_log({" *** struct.dat FILE FOUND ***", "     Read struct.dat file", " "});
    open_structures("struct.dat");
  }
}

// The simulation file: from the steering settings in a coupled run, else
// from the command line after the banner.
void read_simulation_file() {
  if (qel::wave::coupled()) {
    WAVE_SIM_PATH(W::sim_name);
    return;
  }
  write_banner();
  GET_SIM_ARG(W::sim_name);
  READ_SIM_FILE(W::sim_name);
}

void wave_setup() {
  using namespace qel::wave;
  reset_wave_state();
  W::grav = 9.806f;
  W::pi = 3.1415927f;
  W::pi_half = 1.5707964f;
  W::twopi = 6.2831855f;
  W::deg2rad = 0.017453292f;

  read_simulation_file();
  open_inputs();
  open_wind_file();

  const bool positional = read_options_file();
  const int min_ibk = read_std_dat();
  settle_thread_count();
  limit_options(min_ibk);

  if (sim_name_steered(W::sim_name)) W::ixmdf = 0;
  open_selected_files();
  read_depth_grid();
  read_structures();
  check_field_files();
  if (positional) read_positional_cells();
  check_option_cells();
  open_nest_output();
  if (coupled()) W::irs = W::runup_cells.empty() ? 1 : 2;
  open_field_files();

  resolve_view_conflicts();
  open_second_wave_file();
  if (W::iprp == 1 && W::second_spectrum_on == 0) W::iview = 0;
  if (W::ibnd != 0) open_nest_input();
  read_spectrum_header();
  allocate_spectral_storage();
  write_spectra_out_header();
  const int taken = skip_hot_start_spectra();
  open_spectra_files();

  W::itms = taken;
  W::imod = 0;
  if ((W::iprp == 1 && W::wind_on > 0) || W::iwnd == 1) {
    W::wind_on = 0;
    W::wind_file.close();
  }
  W::setup_done = true;
}

// The rules that every call applies before its first wave condition.
void settle_breaking_and_stress_options() {
  if (W::iwvbk != 2 && W::iwvbk != 4) W::iwvbk = 2;
  if (qel::wave::coupled() && W::irs == 0) W::irs = 1;
}

// A hot start's first call: the forcing of the written condition replaces
// what the set-up read from the depth file (the depth plane also keeps the
// depths that earlier transfers wrote where cells were wet). A forcing of
// another wave grid ends the run naming the file.
void take_hot_forcing() {
  if (W::hot_forcing.empty()) return;
  if (W::hot_forcing.size() != static_cast<std::size_t>(W::wforce.size()))
    DIAG_ERROR("The restart state does not fit this run: ", "wave_forcing",
               "  Start the run from the datasets of another file, or from a file written by this set-up",
               "  File: " + std::string(qel::trim_right(HOTSTART_DATA::ic_file)));
  std::copy(W::hot_forcing.begin(), W::hot_forcing.end(), W::wforce.data());
  W::hot_forcing = {};
}

}  // namespace

void WAVE_MODEL() {
  qel::wave::largest_team = 1;
  if (qel::wave::coupled() && STEER_DATA::steer_count > 1 && W::setup_done) {
    W::imod = 0;  // a later steering call: nothing is read again
  } else {
    wave_setup();
    if (qel::wave::repeats_written_condition()) take_hot_forcing();
  }
  settle_breaking_and_stress_options();
  qel::wave::run_wave_conditions();
  // Under the team setting of the tests a run alone says on the console
  // which team its columns had, since it writes no thread summary of its own
  // (the diagnostic file stays the same on any thread count).
  if (!qel::wave::coupled() && qel::team_min_override >= 0) {
    qel::wave::screen("    Team Threshold (QEL_TEAM_MIN_CELLS):  " + std::to_string(qel::team_min_override) + " cells");
    qel::wave::screen("    Largest Team of the Wave Model:  " + std::to_string(qel::wave::largest_team) + " threads");
  }
}

bool qel::wave::repeats_written_condition() {
  return coupled() && !HOTSTART_DATA::cold_start && STEER_DATA::steer_count == 1 && W::hot_conditions > 0;
}

int qel::wave::steering_condition() {
  return repeats_written_condition() ? W::hot_conditions : STEER_DATA::steer_count;
}

