// The plane beach of the wave model's tests and benchmark: a grid whose
// depth falls linearly from the offshore column to the last, uniform
// alongshore, and one JONSWAP wave condition travelling towards the beach.
// Written as the files of a wave-only run (case.sim and its inputs).
//
// Not part of the model.
#pragma once

#include <string>

namespace qel::test {

struct BeachCase {
  int ni = 81, nj = 5;          // columns (cross-shore) and rows (alongshore)
  float dx = 10.0f;             // cell size, m
  float depth_offshore = 10.0f, depth_shore = 2.0f;  // depth of the first and the last column, m
  float hs = 1.0f;              // significant height of the condition, m (0: a calm record)
  float tp = 10.0f;             // peak period, s
  float gamma = 3.3f;           // peak enhancement
  float spreading = 260.0f;     // cos^s of the direction from the mean direction
  float direction = 0.0f;       // the mean direction from the beach normal, degrees
  int ndir = 35;                // direction bins of the spectrum file
  int nfreq = 35;               // frequencies, spaced logarithmically
  float fmin = 0.04f, fmax = 1.0f;  // Hz
  int records = 1;              // wave conditions in the spectrum file
  float hs_step = 0.0f;         // height added from one record to the next, m (0: identical records)
  float wind_speed = 0.0f;      // wind of every record, m/s
  float wind_dir = 0.0f;        // and its direction, degrees
  std::string options = "1 0 0 0 0\n";  // the options file
  bool current = false;         // a uniform current field (read when the options ask for currents)
  float current_u = 0.0f, current_v = 0.0f;  // its components, m/s
};

// The quick beach of the tests: 81 x 5 cells of 10 m, 10 m to 2 m deep.
BeachCase quick_beach();
// The benchmark's beach: 500 x 500 cells of 10 m, 10 m to 2 m deep.
BeachCase benchmark_beach();

// A deep grid on a uniform current, where the march jumps over columns: ni x
// 64 cells of 10 m, a plane bed from 40 m (column 1) to 26 m (column ni); one
// JONSWAP record of 25 frequencies from 0.04 to 0.5 Hz, 35 bins, Hs 1 m,
// Tp 6 s, gamma 3.3, wind 8 m/s along x; the current (u, v); diffraction
// on, the XMDF output, `threads` threads.
BeachCase deep_current_case(int ni, float u, float v, int threads);

// Writes case.sim, options.std, depth.dat and spectra.eng (and current.dat
// with a current) into dir (with its final separator). The spectrum densities are scaled so that the wave
// model's height of the record, 4 sqrt(dtheta sum E df), is hs.
void write_beach_case(const std::string& dir, const BeachCase& beach);

}  // namespace qel::test
