// The plane beach of the wave model's tests and benchmark.
#include "support/wave_cases.h"

#include <cmath>
#include <algorithm>
#include <cstdio>
#include <fstream>
#include <vector>

namespace qel::test {

// Builds plane-beach cases and writes them out as the text input files of a run. The case builders
// return a BeachCase with the defaults plus their own overrides, and write_beach_case turns such a
// struct into files. It first computes an unscaled spectrum, integrates it to m0, and from that
// gets one scale factor that fits the densities to the wanted height. File names are appended
// straight to dir, so dir needs its final separator.
BeachCase quick_beach() { return BeachCase{}; }

BeachCase benchmark_beach() {
  BeachCase b;
  b.ni = 500;
  b.nj = 500;
  return b;
}

BeachCase deep_current_case(int ni, float u, float v, int threads) {
  BeachCase b;
  b.ni = ni;
  b.nj = 64;
  b.depth_offshore = 40.0f;
  b.depth_shore = 26.0f;
  b.nfreq = 25;
  b.fmax = 0.5f;
  b.tp = 6.0f;
  b.wind_speed = 8.0f;
  b.current = true;
  b.current_u = u;
  b.current_v = v;
  // The thread count is the 23rd of the 25 values on this line; a value added or removed before it
  // would shift it to another option.
  b.options = "0 1 0 0 0 0 0 0 0 0 1.0 0.0 0.5 0.3 0 0 0 0 0 0 0 1 " + std::to_string(threads) + " 0 0\n";
  return b;
}

namespace {

std::string number(double v) {
  char buf[32];
  std::snprintf(buf, sizeof buf, "%.7g", v);
  return buf;
}

}  // namespace

void write_beach_case(const std::string& dir, const BeachCase& b) {
  std::ofstream(dir + "case.sim") << "QEL       0.0 0.0 0.0\nOPTS  options.std\nDEP   depth.dat\n"
                                   << (b.current ? "CURR  current.dat\n" : "") << "SPEC  spectra.eng\n";
  if (b.current) {
    std::ofstream current(dir + "current.dat");
    current << b.ni << " " << b.nj << "\n1\n";
    for (int j = 1; j <= b.nj; ++j) {
      for (int i = 1; i <= b.ni; ++i) current << " " << number(b.current_u) << " " << number(b.current_v);
      current << "\n";
    }
  }
  std::ofstream(dir + "options.std") << b.options;

  std::ofstream depth(dir + "depth.dat");
  depth << b.ni << " " << b.nj << " " << number(b.dx) << "\n";
  std::string row;
  for (int i = 1; i <= b.ni; ++i) {
    // Linear in the column number: with the defaults, column 41 of 81 lies at 10 - 8 * 40 / 80 = 6
    // m. The max keeps a grid of one column from dividing by zero; it gets the offshore depth.
    const double d = b.depth_offshore + (b.depth_shore - b.depth_offshore) * (i - 1) / std::max(1, b.ni - 1);
    row += (i > 1 ? " " : "") + number(d);
  }
  for (int j = 1; j <= b.nj; ++j) depth << row << "\n";

  // JONSWAP shape with a cos^s spreading about the mean direction, on the
  // direction bins of the model (bin m at m 180/(ndir + 1) - 90 degrees).
  const double pi = 3.14159265358979323846, fp = 1.0 / b.tp;
  std::vector<double> f(static_cast<std::size_t>(b.nfreq));
  // The ratio between neighbours is constant and both ends are hit exactly: of 35 frequencies from
  // 0.04 to 1 Hz, the middle one (k = 17) is 0.2 Hz.
  for (int k = 0; k < b.nfreq; ++k) f[k] = b.fmin * std::pow(b.fmax / b.fmin, double(k) / (b.nfreq - 1));
  std::vector<double> e(static_cast<std::size_t>(b.nfreq * b.ndir));
  for (int k = 0; k < b.nfreq; ++k) {
    const double sigma = f[k] <= fp ? 0.07 : 0.09;
    const double r = std::exp(-std::pow(f[k] - fp, 2) / (2 * sigma * sigma * fp * fp));
    // The constant factor of the JONSWAP formula is left out, because the scaling to hs below
    // would cancel it.
    const double s = std::pow(f[k], -5.0) * std::exp(-1.25 * std::pow(fp / f[k], 4)) * std::pow(b.gamma, r);
    for (int m = 1; m <= b.ndir; ++m) {
      const double th = (m * 180.0 / (b.ndir + 1) - 90.0 - b.direction) * pi / 180.0;
      // Directions more than 90 degrees off the mean get no energy; a negative cosine raised to a
      // fractional power would give NaN.
      e[static_cast<std::size_t>(k * b.ndir + m - 1)] = s * std::pow(std::max(std::cos(th), 0.0), b.spreading);
    }
  }
  // The model's height: bin widths of the frequencies as the model takes them.
  double m0 = 0.0;
  for (int k = 0; k < b.nfreq; ++k) {
    // The first and last frequency borrow the width of their inner neighbour, so nfreq must be at
    // least 3.
    const int a = std::clamp(k, 1, b.nfreq - 2);
    const double df = (f[a + 1] - f[a - 1]) / 2.0;
    for (int m = 0; m < b.ndir; ++m) m0 += e[static_cast<std::size_t>(k * b.ndir + m)] * df;
  }
  m0 *= 180.0 / (b.ndir + 1) * pi / 180.0;
  // From hs = 4 sqrt(m0): a height of 1 m needs m0 = 0.0625.
  const double scale = std::pow(b.hs / 4.0, 2) / m0;

  std::ofstream spectra(dir + "spectra.eng");
  spectra << b.nfreq << " " << b.ndir << "\n";
  for (int k = 0; k < b.nfreq; ++k) spectra << (k ? " " : "") << number(f[k]);
  spectra << "\n";
  for (int rec = 1; rec <= b.records; ++rec) {
    spectra << rec << " " << number(b.wind_speed) << " " << number(b.wind_dir) << " " << number(fp) << " 0\n";
    const double hs = b.hs + (rec - 1) * static_cast<double>(b.hs_step);
    // Energy goes with the square of the height: from 1 m with a step of 0.5 m, record 2 has 2.25
    // times the energy of record 1. With hs 0 the ratio has no value, so all records stay calm
    // whatever hs_step is.
    const double rec_scale = b.hs > 0.0f ? scale * std::pow(hs / b.hs, 2) : 0.0;  // a calm start: no energy
    for (int k = 0; k < b.nfreq; ++k) {
      for (int m = 0; m < b.ndir; ++m)
        spectra << (m ? " " : "") << number(e[static_cast<std::size_t>(k * b.ndir + m)] * rec_scale);
      spectra << "\n";
    }
  }
}

}  // namespace qel::test
