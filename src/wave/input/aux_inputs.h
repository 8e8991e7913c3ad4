// aux_inputs.h - the wind file, the second spectrum file, the nested
// spectrum input "nest.dat" and the cycle files of a steered series of
// simulation files ("wind1.dat", "wave1.dat", "nest1.dat").
#pragma once

#include <string>
#include <string_view>

namespace qel::wave {

// Tests on the tail of the simulation name: a name ending in "swsteer" and a
// four-character extension belongs to a steered series; "\1swsteer" and
// "\2swsteer" mark its first and second cycle.
bool sim_name_steered(std::string_view name);
int sim_name_cycle(std::string_view name);  // 1, 2 or 0
// The cycle index written between a backslash and "swsteer" (0 without).
int sim_name_index(std::string_view name);

// Opens the wind file ("wind.dat" in the working directory, else the WIND
// entry) and keeps its cycle number in "wind1.dat".
void open_wind_file();

// With iview >= 2: opens the second spectrum file, reads its header and
// moves it on by the cycles of "wave1.dat".
void open_second_wave_file();

// With ibnd != 0: "nest.dat" in the working directory replaces the spectrum
// file; the cycle number of "nest1.dat".
void open_nest_input();

// The notice written whenever a cycle file is rewritten.
void write_cycle_notice(int cycle, std::string_view file);

}  // namespace qel::wave
