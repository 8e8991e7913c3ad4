// The seiche case of the output tests through the program: a closed basin of
// 6 x 4 cells of 100 m (tel_grid_text), started from an ASCII level
// 0.1 m cos(pi x / L), with steps of 15 s. Not part of the model.
#pragma once

#include <cmath>
#include <string>
#include <vector>

#include "support/grid_fixtures.h"
#include "support/run_helpers.h"
#include "support/run_program.h"

namespace qel::test {

inline constexpr int seiche_ni = 6, seiche_nj = 4;

// The level of the seiche, one value per cell, row by row.
inline std::vector<float> seiche_level() {
  std::vector<float> level;
  for (int j = 1; j <= seiche_nj; ++j)
    for (int i = 1; i <= seiche_ni; ++i)
      level.push_back(0.1f * static_cast<float>(std::cos(M_PI * (i - 0.5) / seiche_ni)));
  return level;
}

// An ASCII dataset file holding one step of a level.
inline std::string ascii_level(const std::vector<float>& level) {
  std::string text = "DATASET\nOBJTYPE \"grid2d\"\nBEGSCL\nND " + std::to_string(level.size()) +
                     "\nNC " + std::to_string(level.size()) + "\nNAME \"Water_Elevation\"\nTS 0 0.0\n";
  for (float v : level) text += std::to_string(v) + "\n";
  return text + "ENDDS\n";
}

// The basin in `dir` as "bay", started from ic.dat unless the cards name a
// file: `output` first (the step, statistics and lists), then `cards`.
inline void write_seiche_case(const RunDir& dir, const std::string& output, const std::string& cards) {
  dir.write("bay.tel", tel_grid_text(seiche_ni, seiche_nj));
  dir.write("ic.dat", ascii_level(seiche_level()));
  dir.write("bay.qelcards", output + cards + "END_PARAMETERS\n");
}

// Runs the case of `dir`.
inline ProgramResult run_bay(const RunDir& dir) {
  return run_program(qel_program(), {dir.file("bay.qelcards")}, "", dir.dir());
}

}  // namespace qel::test
