// Test helpers of the wave model: the input files of small cases, a working
// directory of their own (the model reads and writes several files there),
// and a scope that starts each test from the state of a new process.
//
// Not part of the model.
#pragma once

#include <gtest/gtest.h>

#include <filesystem>
#include <string>
#include <utility>
#include <vector>

#include "HOTSTART_DATA.h"
#include "FLOW_DATA.h"
#include "RUN_DATA.h"
#include "STEER_DATA.h"
#include "WAVE_MODEL_DATA.h"
#include "base/platform.h"
#include "io/xmdf.h"
#include "support/run_helpers.h"
#include "wave/input/condition_fields.h"
#include "wave/input/depth_grid.h"
#include "wave/loop/cell_codes.h"
#include "wave/loop/orientation.h"
#include "wave/loop/spectrum_prep.h"
#include "wave/march/spectrum_to_grid.h"
#include "wave/loop/spectrum_loop.h"
#include "wave/wave_storage.h"

namespace qel::test {

// A key line of the simulation file: the key in columns 1-6, the name from 7.
inline std::string sim_key(const std::string& key, const std::string& name) {
  std::string k = key;
  k.resize(6, ' ');
  return k + name + "\n";
}

// A simulation file: header (model keyword in columns 1-10, then the grid
// origin and angle) and key lines.
inline std::string sim_text(const std::vector<std::pair<std::string, std::string>>& keys, float x0 = 0.0f,
                            float y0 = 0.0f, float azimuth = 0.0f, const std::string& keyword = "QEL") {
  std::string header = keyword;
  header.resize(10, ' ');
  std::string text = header + std::to_string(x0) + " " + std::to_string(y0) + " " + std::to_string(azimuth) + "\n";
  for (const auto& [key, name] : keys) text += sim_key(key, name);
  return text;
}

// A depth file: header and the rows from the top row (j = nj) down, one line
// each; depth(i, j) given by a function.
template <class F>
std::string depth_text(int ni, int nj, float dx, F depth, const std::string& extra_header = "") {
  std::string text = std::to_string(ni) + " " + std::to_string(nj) + " " + std::to_string(dx) + extra_header + "\n";
  for (int j = nj; j >= 1; --j) {
    for (int i = 1; i <= ni; ++i) text += " " + std::to_string(depth(i, j));
    text += "\n";
  }
  return text;
}

// A plain spectrum file of nrec records with the same energy block: every
// frequency and direction holds `e`.
inline std::string spectrum_text(const std::vector<float>& freqs, int ndir, int nrec, float e = 0.0f,
                                 const std::string& record_line = "1 0 0 0.1 0") {
  std::string text = std::to_string(freqs.size()) + " " + std::to_string(ndir) + "\n";
  for (float f : freqs) text += " " + std::to_string(f);
  text += "\n";
  for (int r = 1; r <= nrec; ++r) {
    text += record_line + "\n";
    for (std::size_t f = 0; f < freqs.size(); ++f) {
      for (int m = 0; m < ndir; ++m) text += " " + std::to_string(e);
      text += "\n";
    }
  }
  return text;
}

// Runs the test in a fresh directory of its own and gives the wave model the
// state of a new process: a wave-only run (run mode 1) on `sim` unless the
// test says otherwise.
class WaveScope {
 public:
  WaveScope() : old_(std::filesystem::current_path()) {
    std::filesystem::current_path(dir_.path());
    qel::wave::reset_wave_state();
    STEER_DATA::run_mode = 1;
    STEER_DATA::steer_count = 0;
    STEER_DATA::steer_interval = 3.0f;
    STEER_DATA::wave_path.clear();
    STEER_DATA::wave_sim_file.clear();
    RUN_DATA::run_args.clear();
    RUN_DATA::diag_unit.close();
    RUN_DATA::diag_file = dir_.file("QEL_DIAG.txt");
    FLOW_DATA::timesec = 0.0f;
    HOTSTART_DATA::cold_start = true;
  }
  ~WaveScope() {
    qel::wave::reset_wave_state();
    RUN_DATA::diag_unit.close();
    RUN_DATA::diag_file.clear();
    RUN_DATA::run_args.clear();
    STEER_DATA::run_mode = 3;
    std::filesystem::current_path(old_);
  }
  const TempDir& dir() const { return dir_; }
  void write(const std::string& name, const std::string& text) const { dir_.write(name, text); }
  std::string read(const std::string& name) const { return read_file(dir_.file(name)); }
  bool exists(const std::string& name) const { return std::filesystem::exists(dir_.file(name)); }
  // The command line of a wave-only run: the simulation file.
  void command_line(const std::string& sim) const { RUN_DATA::run_args = {sim}; }
  std::string diag() const { return read_file(RUN_DATA::diag_file); }

 private:
  TempDir dir_;
  std::filesystem::path old_;
};

// A small complete case in the working directory with the default file
// names: options "options.std" (given text), a 6 x 4 depth grid of 5 m with
// variable column widths, a plain spectrum of three frequencies and five
// directions with three calm records, and the simulation file "case.sim".
inline void write_small_case(const TempDir& scope, const std::string& options = "1 0 0 0 0 0 0 0 0 0\n") {
  scope.write("case.sim", sim_text({{"OPTS", "options.std"}, {"DEP", "depth.dat"}, {"SPEC", "spectra.eng"}}));
  scope.write("options.std", options);
  std::string depth = depth_text(6, 4, 10.0f, [](int, int) { return 5.0f; }, " 999");
  depth += "10 10 12 12 14 14\n10 10 10 10\n";
  scope.write("depth.dat", depth);
  scope.write("spectra.eng", spectrum_text({0.08f, 0.1f, 0.12f}, 5, 3));
}

// The blocks that a calm sea writes to the wave field file (hsig 0.01 m,
// period 1 s, direction 0) and to the breaking file of flags (all 0), one per
// record r = 1..records, for the ni x nj grid of write_small_case.
inline std::string calm_field_blocks(int ni, int nj, int records, bool flags) {
  std::string text;
  auto rows = [&](const std::string& value) {
    for (int j = 0; j < nj; ++j) {
      for (int i = 0; i < ni; ++i) text += value;
      text += "\n";
    }
  };
  for (int r = 1; r <= records; ++r) {
    text += "       " + std::to_string(r) + "\n";
    if (flags) {
      rows("    0");
    } else {
      rows("  0.010");
      rows("  1.0");
      rows("   0.0");
    }
  }
  return text;
}

// A dataset of the group "Dataset" of a wave XMDF output file, read whole:
// its times, reference time and steps (vector pairs adjacent). `found` is
// false when the file or the dataset is missing.
struct WaveDataset {
  bool found = false;
  std::vector<double> times;
  bool has_reftime = false;
  double reftime = 0.0;
  int location_i = -1, location_j = -1;
  std::vector<std::vector<float>> steps;
};

inline WaveDataset read_wave_dataset(const std::string& file, const std::string& name) {
  WaveDataset d;
  hid_t fid = -1, gid = -1;
  if (xmdf::open_file(file, true, fid) < 0) return d;
  if (xmdf::open_group(fid, "Dataset/" + name, gid) >= 0) {
    d.found = true;
    int kind = 0, count = 0, n = 0;
    xmdf::dataset_kind(gid, kind);
    xmdf::num_timesteps(gid, count);
    xmdf::num_values(gid, n);
    d.times.resize(static_cast<std::size_t>(count));
    if (count > 0) xmdf::read_times(gid, count, d.times.data());
    d.has_reftime = xmdf::read_reftime(gid, d.reftime) >= 0;
    if (kind == 2) {
      xmdf::read_vector_data_locations(gid, d.location_i, d.location_j);
    } else {
      xmdf::read_scalar_data_location(gid, d.location_i);
    }
    for (int k = 1; k <= count; ++k) {
      std::vector<float> v(static_cast<std::size_t>(n * (kind == 2 ? 2 : 1)));
      if (kind == 2) {
        xmdf::read_vector_timestep(gid, k, n, 2, v.data());
      } else {
        xmdf::read_scalar_timestep(gid, k, n, v.data());
      }
      d.steps.push_back(std::move(v));
    }
    xmdf::close_group(gid);
  }
  xmdf::close_file(fid);
  return d;
}

// The state of a pass ready for its spectrum: an ni x nj grid of depth(i, j)
// and cell size dx read by the depth reader, a spectrum header of the given
// frequencies and ndir direction bins, the pass reset (all E zero).
template <class F>
void spectral_state(const WaveScope& scope, int ni, int nj, float dx, F depth, const std::vector<float>& freqs,
                    int ndir) {
  namespace W = WAVE_MODEL_DATA;
  scope.write("state.dep", depth_text(ni, nj, dx, depth));
  W::depth_file.open("state.dep");
  qel::wave::read_depth_grid();
  W::nfreq_in = static_cast<int>(freqs.size());
  W::ndir = ndir;
  W::freq_in.allocate(1, W::nfreq_in);
  for (int k = 1; k <= W::nfreq_in; ++k) W::freq_in(k) = freqs[static_cast<std::size_t>(k - 1)];
  qel::wave::allocate_spectral_storage();
  qel::wave::reset_pass();
}

// A wave condition ready for the march: the pass state of spectral_state,
// the densities set by `fill`, then every step of the preparation in the
// order of the spectrum loop, up to the boundary spectrum of column 1.
template <class F, class Fill>
void prepared_condition(const WaveScope& scope, int ni, int nj, float dx, F depth, const std::vector<float>& freqs,
                        int ndir, Fill fill) {
  spectral_state(scope, ni, nj, dx, depth, freqs, ndir);
  fill();
  qel::wave::prepare_spectrum_first();
  qel::wave::cap_incident_height();
  qel::wave::choose_orientation();
  qel::wave::build_march_grid();
  qel::wave::take_friction();
  qel::wave::take_mud();
  qel::wave::take_current();
  qel::wave::take_wind();
  qel::wave::classify_cells();
  qel::wave::prepare_spectrum_second();
  qel::wave::prepare_march();
  SPECTRUM_TO_GRID();
}

// The number that follows `label` in a console text (0 when absent).
inline double number_after(const std::string& text, const std::string& label) {
  const auto at = text.find(label);
  if (at == std::string::npos) return 0.0;
  return std::stod(text.substr(at + label.size()));
}

}  // namespace qel::test
