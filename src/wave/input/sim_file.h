// sim_file.h - the simulation file: the table of the wave model's file names
// and the placement of the wave grid in map coordinates.
#pragma once

#include <string>
#include <string_view>
#include <vector>

// The simulation name of a wave-only run: the first command-line argument,
// or the file typed at the start-up's prompt when there was none. A named
// file that does not exist is reported and gives "none" (default names).
void GET_SIM_ARG(std::string& name);

// The simulation name of a coupled run, from the steering settings; the file
// is then read.
void WAVE_SIM_PATH(std::string& name);

// Reads the simulation file into sim_files and the grid placement.
void READ_SIM_FILE(const std::string& name);

namespace qel::wave {
// The default name of each entry of sim_files (index 1..20).
const std::string& default_sim_file(int entry);
// The leading letters of the key lines the file takes, in the order they are
// tested.
std::vector<std::string_view> sim_file_keys();
}  // namespace qel::wave
