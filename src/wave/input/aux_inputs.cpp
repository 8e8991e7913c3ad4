// aux_inputs.cpp - wind, second spectrum and nested inputs, and the cycle
// files of a steered series.
//
// A steered series runs one simulation file per cycle (names ending in
// "\1swsteer.sim", "\2swsteer.sim", ...). Three cycle files in the working
// directory hold the number of the next cycle of each input, so that each run
// of the series starts where the previous one stopped; the first cycle
// starts them again.
#include "wave/input/aux_inputs.h"

#include <limits>
#include <string>

#include "WAVE_MODEL_DATA.h"
#include "base/platform.h"
#include "base/text_format.h"
#include "base/text_list.h"
#include "wave/input/spectrum_file.h"
#include "wave/wave_io.h"

namespace W = WAVE_MODEL_DATA;

namespace {

// The length of the name up to its end: the position before the first pair
// of blanks (at most 179 characters).
std::size_t name_end(std::string_view name) {
  const auto blanks = name.find("  ");
  const std::size_t end = blanks == std::string_view::npos ? name.size() : blanks;
  return std::min<std::size_t>(end, 179);
}

// The position of "swsteer" when it ends four characters before the end.
std::size_t steer_position(std::string_view name) {
  const std::size_t end = name_end(name);
  if (end < 11) return std::string_view::npos;
  const std::size_t p = end - 11;
  return name.substr(p, 7) == "swsteer" ? p : std::string_view::npos;
}

int read_cycle_file(const char* name) {
  qel::text::LineFile file;
  int cycle = 0;
  if (file.open(name)) qel::text::read_list(file, cycle);
  // The next run writes the cycle after this one.
  if (cycle == std::numeric_limits<int>::max())
    qel::wave::stop_input("the cycle number is beyond the largest cycle, " + std::to_string(cycle - 1), name);
  return cycle;
}

void write_cycle_file(const char* name, int cycle) {
  qel::TextUnit unit;
  if (!unit.open(name, qel::TextUnit::Mode::Write)) qel::wave::stop_input("cannot write the cycle file", name);
  unit.write_line(qel::text::free_line({cycle}));
  unit.close();
}

// Opens a wind file and reads its first record (two integers).
bool open_wind(const std::string& name) {
  W::wind_file.close();
  if (!W::wind_file.open(name)) return false;
  int a = 0, b = 0;
  return qel::text::read_list(W::wind_file, a, b) == qel::text::ListStatus::ok;
}

}  // namespace

namespace qel::wave {

bool sim_name_steered(std::string_view name) { return steer_position(name) != std::string_view::npos; }

int sim_name_cycle(std::string_view name) {
  const std::size_t p = steer_position(name);
  if (p == std::string_view::npos || p < 2) return 0;
  const auto tail = name.substr(p - 2, 9);
  if (tail == "\\1swsteer") return 1;
  if (tail == "\\2swsteer") return 2;
  return 0;
}

int sim_name_index(std::string_view name) {
  const std::size_t p = steer_position(name);
  if (p == std::string_view::npos) return 0;
  for (std::size_t k = 1; k <= 7 && k <= p; ++k) {
    if (name[p - k] != '\\') continue;
    int index = 0;
    qel::text::read_list(name.substr(p - k + 1, k - 1), index);
    return index;
  }
  return 0;
}

void write_cycle_notice(int cycle, std::string_view file) {
  screen({" ", " *** Please check Cycle Number ***"});
  screen(qel::text::free_line({"     You are in Cycle", cycle}));
  screen("     Check Cycle Number is correct not!!");
  screen(" *** Modify " + std::string(file) + " for correct cycle?");
  screen(" ");
}

void open_wind_file() {
  W::wind_on = 0;
  bool found = false;
  if (qel::file_exists("wind.dat")) {
    screen({" *** wind FILE FOUND ***", "      Read wind.dat", " "});
    log_line(" *** wind FILE FOUND ***");
    log_line("     Read wind file");
    log_line(" ");
    found = true;
    if (open_wind("wind.dat")) W::wind_on = 1;
  }
  if (W::wind_on == 0 && qel::file_exists(W::sim_files[18])) {
    screen_log({" *** wind FILE FOUND ***", "     Read wind file", " "});
    found = true;
    if (open_wind(W::sim_files[18])) W::wind_on = 1;
  }
  if (W::wind_on == 0) W::wind_file.close();

  int cycle = 0;
  if (qel::file_exists("wind1.dat")) {
    cycle = read_cycle_file("wind1.dat");
    if (sim_name_cycle(W::sim_name) == 1) {
      cycle = 0;
      screen("*** Wind Steering No.1 Cycle ***");
    }
    write_cycle_file("wind1.dat", cycle + 1);
    write_cycle_notice(cycle + 1, "wind1.dat");
  }
  if (found) {
    write_cycle_file("wind1.dat", cycle + 1);
    write_cycle_notice(cycle + 1, "wind1.dat");
  }
  W::wind_cycle = cycle;
}

void open_second_wave_file() {
  if (W::iview < 2) return;
  const std::string& name = W::sim_files[17];
  const bool exists = qel::file_exists(name);
  W::nfreq2 = 0;
  W::ndir2 = 0;
  if (exists) {
    screen({" *** 2nd Wave FILE FOUND ***", "     Read 2nd wave file", " "});
    W::second_spectrum_on = 1;
    W::second_spectrum_file.open(name);
    read_second_header();
  }
  int cycle = 0;
  if (!coupled() && qel::file_exists("wave1.dat")) {
    cycle = read_cycle_file("wave1.dat");
    if (sim_name_cycle(W::sim_name) == 1) {
      cycle = 0;
      screen("*** 2nd Wave Steering No.1 Cycle ***");
    }
  }
  if (!exists) return;
  if (sim_name_cycle(W::sim_name) == 2) cycle = 1;
  if (sim_name_steered(W::sim_name)) {
    // Move on by the cycles already run; start again when the file is used up.
    bool exhausted = false;
    for (int c = 0; c < cycle && !exhausted; ++c)
      for (int p = 0; p < W::npts2 && !exhausted; ++p)
        exhausted = !skip_record(W::second_spectrum_file, W::nfreq2, W::ndir2);
    std::string line;
    if (exhausted || !W::second_spectrum_file.read(line)) {
      W::second_spectrum_file.rewind();
      read_second_header();
      cycle = 0;
    } else {
      W::second_spectrum_file.backspace();
    }
  }
  write_cycle_file("wave1.dat", cycle + 1);
  write_cycle_notice(cycle + 1, "wave1.dat");
}

void open_nest_input() {
  W::nest_on_file = qel::file_exists("nest.dat");
  if (W::nest_on_file) {
    W::spectrum_file.close();
    if (!W::spectrum_file.open("nest.dat")) stop_input("cannot read the nested spectrum file", "nest.dat");
    screen({" ", " *** nest.dat FILE FOUND ***", "     Read new nested spectral input file", " "});
  }
  W::nest_cycle = 0;
  if (qel::file_exists("nest1.dat")) {
    W::nest_cycle = read_cycle_file("nest1.dat");
    if (sim_name_cycle(W::sim_name) == 1) {
      W::nest_cycle = 0;
      screen("*** Start Steering No.1 Cycle ***");
    }
  }
  if (W::nest_on_file) {
    write_cycle_file("nest1.dat", W::nest_cycle + 1);
    write_cycle_notice(W::nest_cycle + 1, "nest1.dat");
  }
}

}  // namespace qel::wave
