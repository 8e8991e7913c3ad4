// Benchmark of the flow-wave coupling: a 200 x 100 Cartesian flow grid of
// 10 m cells turned 30 degrees under a 300 x 200 wave grid of 8 m cells
// turned 10 degrees. At one thread, four and every core it prints the time
// to build both coefficient sets (and save their caches), to read them back
// from the caches, to move one scalar field each way, of one steering cycle's
// transfers (SETWAVE, then GETWAVE with its smoothing and interpolation), of
// one surface-roller solution on the wave grid, and of one flow step's
// steering (WAVE_EVAL between two wave times, then WAVE_WETDRY).
//
// Build: cmake --build <dir> --target qel_bench_coupling
#include <chrono>
#include <cmath>
#include <cstdio>
#include <filesystem>
#include <vector>

#include "BND_DATA.h"
#include "FLOW_DATA.h"
#include "GRID_DATA.h"
#include "STEER_DATA.h"
#include "WAVE_FIELD_DATA.h"
#include "WAVE_MODEL_DATA.h"
#include "base/platform.h"
#include "ROLLER_DATA.h"
#include "SED_DATA.h"
#include "coupling/interp_coefficients.h"
#include "coupling/roller.h"
#include "coupling/steering.h"
#include "coupling/wave_grid_forcing.h"
#include "coupling/wave_fields.h"
#include "grid/geometry_cart.h"
#include "grid/grid_defaults.h"
#include "grid/read_grid_cart.h"

namespace {

constexpr int flow_ni = 200, flow_nj = 100;
constexpr float flow_size = 10.0f;
constexpr int wave_ni = 300, wave_nj = 200;
constexpr float wave_size = 8.0f;

void make_flow_grid() {
  std::vector<float> ci(flow_ni), cj(flow_nj);
  for (int i = 0; i < flow_ni; ++i) ci[static_cast<std::size_t>(i)] = flow_size * static_cast<float>(i + 1);
  for (int j = 0; j < flow_nj; ++j) cj[static_cast<std::size_t>(j)] = flow_size * static_cast<float>(j + 1);
  const std::size_t n = static_cast<std::size_t>(flow_ni) * flow_nj;
  GRID_DEFAULTS();
  qel::build_grid_cart(flow_ni, flow_nj, std::vector<int>(n, 1), ci, cj, std::vector<float>(n, 5.0f));
  GRID_GEOMETRY();
  GRID_DATA::xorigin = 400000.0f;
  GRID_DATA::yorigin = 3000000.0f;
  GRID_DATA::grid_angle = 30.0f;
  FLOW_DATA::iwet.allocate(GRID_DATA::ncellsd);
  FLOW_DATA::iwet.fill(1);
  BND_DATA::n_open_bnd = 0;
}

// The wave grid as the wave model's first run leaves it, taken over by the
// coupling; it starts 150 m below and left of the flow grid's origin in the
// flow grid's axes.
void make_wave_grid() {
  namespace WM = WAVE_MODEL_DATA;
  WM::ni = wave_ni;
  WM::nj = wave_nj;
  WM::dxi.allocate(0, wave_ni + 1);
  WM::dyj.allocate(0, wave_nj + 1);
  WM::dxi.fill(wave_size);
  WM::dyj.fill(wave_size);
  WM::wforce.allocate(wave_ni, wave_nj, 4);
  WM::wforce.fill(5.0f);
  const double t = 30.0 * 3.14159265358979 / 180.0;
  WM::xorig = static_cast<float>(400000.0 - 150.0 * std::cos(t) + 150.0 * std::sin(t));
  WM::yorig = static_cast<float>(3000000.0 - 150.0 * std::sin(t) - 150.0 * std::cos(t));
  WM::azimuth = 10.0f;
  PREPARE_WAVE_GRID();
}

// The flow state the transfers read: level 0.2 m over the 5 m bed, a current
// varying across the grid, every cell wet.
void make_flow_state() {
  namespace F = FLOW_DATA;
  const int nd = GRID_DATA::ncellsd;
  for (auto* a : {&F::p, &F::u, &F::v, &F::us, &F::vs, &F::h}) a->allocate(nd), a->fill(0.0f);
  SED_DATA::zb0.allocate(nd);
  for (int c = 1; c <= nd; ++c) {
    F::p(c) = 9.81f * 0.2f;
    F::h(c) = 5.2f;
    F::u(c) = 0.3f * std::sin(0.005f * GRID_DATA::x(c));
    F::v(c) = 0.2f * std::cos(0.005f * GRID_DATA::y(c));
    SED_DATA::zb0(c) = GRID_DATA::zb(c);
  }
  F::drydep = 0.05f;
  F::mindep = 0.05f;
  F::rho_water = 1025.0f;
  F::wave_flux_on = true;
  SED_DATA::sed_on = false;
  STEER_DATA::wse_method = 1;
  STEER_DATA::vel_method = 1;
  STEER_DATA::bed_method = 0;
}

// The wave model's results of one condition: waves from the first column
// shoaling and breaking towards the last, march grid = input grid (imod 0).
void make_wave_results() {
  namespace WM = WAVE_MODEL_DATA;
  for (auto* a : {&WM::rsfx, &WM::rsfy, &WM::hsig, &WM::twave, &WM::dwave, &WM::dissw})
    a->allocate(0, wave_ni + 1, 0, wave_nj + 1), a->fill(0.0f);
  WM::ibrk.allocate(0, wave_ni + 1, 0, wave_nj + 1);
  WM::ibrk.fill(0);
  WM::imod = 0;
  for (int i = 1; i <= wave_ni; ++i) {
    const float s = static_cast<float>(i) / wave_ni;
    for (int j = 1; j <= wave_nj; ++j) {
      WM::hsig(i, j) = 1.5f - 0.8f * s;
      WM::twave(i, j) = 8.0f;
      WM::dwave(i, j) = 10.0f * std::sin(0.05f * static_cast<float>(j));
      WM::ibrk(i, j) = s > 0.6f ? 1 : 0;
      WM::dissw(i, j) = s > 0.6f ? -0.05f * s : 0.0f;
      WM::rsfx(i, j) = s > 0.6f ? 0.02f * s : 0.0f;
    }
  }
}

double seconds_since(std::chrono::steady_clock::time_point t0) {
  return std::chrono::duration<double>(std::chrono::steady_clock::now() - t0).count();
}

}  // namespace

int main(int, char** argv) {
  qel::parallel_start();
  const auto dir = std::filesystem::temp_directory_path() / "qel_bench_coupling";
  std::filesystem::create_directories(dir);
  make_flow_grid();
  make_wave_grid();
  WAVE_FIELD_DATA::f2w_file = (dir / "Intpcoef_flwav.bin").string();
  WAVE_FIELD_DATA::w2f_file = (dir / "Intpcoef_wavfl.bin").string();
  STEER_DATA::f2w_extrap_mode = STEER_DATA::w2f_extrap_mode = 2;
  std::printf("Flow grid %d x %d (%d cells, %d with ghosts), wave grid %d x %d; cores available: %d\n", flow_ni,
              flow_nj, GRID_DATA::ncells, GRID_DATA::ncellsd, wave_ni, wave_nj, qel::parallel_max_threads());

  qel::Array1<float> flow_field(GRID_DATA::ncellsd);
  for (int c = 1; c <= GRID_DATA::ncellsd; ++c) flow_field(c) = std::sin(0.01f * GRID_DATA::x(c));
  qel::Array2<float> wave_field(wave_ni, wave_nj);
  wave_field.fill(1.0f);
  qel::Array1<float> back(GRID_DATA::ncellsd);
  constexpr int repeats = 50;

  make_flow_state();
  make_wave_results();
  ROLLER_DATA::calc_roller = true;
  ROL_WAVEGRID();  // the spacings, while the axes exist
  ROLLER_DATA::calc_roller = false;
  const int all = qel::parallel_max_threads();
  std::vector<int> counts = {1, 4};
  if (all != 1 && all != 4) counts.push_back(all);

  for (int threads : counts) {
    qel::set_thread_count(threads);
    double build = 0.0, read = 0.0;
    {
      qel::ConsoleCapture quiet;  // the builders' progress lines
      std::filesystem::remove(WAVE_FIELD_DATA::f2w_file);
      std::filesystem::remove(WAVE_FIELD_DATA::w2f_file);
      auto t0 = std::chrono::steady_clock::now();
      FLOW_TO_WAVE_COEFFICIENTS();
      WAVE_TO_FLOW_COEFFICIENTS();
      build = seconds_since(t0);
      t0 = std::chrono::steady_clock::now();
      FLOW_TO_WAVE_COEFFICIENTS();
      WAVE_TO_FLOW_COEFFICIENTS();
      read = seconds_since(t0);
    }
    auto t0 = std::chrono::steady_clock::now();
    for (int r = 0; r < repeats; ++r) TO_WAVE_GRID_SCALAR(flow_field, wave_field, 1);
    const double to_wave = seconds_since(t0) / repeats;
    t0 = std::chrono::steady_clock::now();
    for (int r = 0; r < repeats; ++r) TO_FLOW_GRID_SCALAR(wave_field, back);
    const double to_flow = seconds_since(t0) / repeats;
    std::printf("threads %d (in force %d): build and save both %.3f s, read both caches %.3f s, "
                "flow to wave %.3f ms, wave to flow %.3f ms\n",
                threads, qel::thread_count(), build, read, 1e3 * to_wave, 1e3 * to_flow);

    // One steering cycle's transfers, without the roller.
    constexpr int cycles = 5;
    double setwave = 0.0, getwave = 0.0;
    {
      qel::ConsoleCapture quiet;
      for (int r = 0; r < cycles; ++r) {
        auto t1 = std::chrono::steady_clock::now();
        SETWAVE();
        setwave += seconds_since(t1);
        t1 = std::chrono::steady_clock::now();
        GETWAVE();
        getwave += seconds_since(t1);
      }
    }
    // One roller solution from rest on the fields GETWAVE left.
    double roller = 0.0;
    {
      qel::ConsoleCapture quiet;
      namespace R = ROLLER_DATA;
      for (auto* a : {&R::rol_e2, &R::rol_diss, &R::rol_fx, &R::rol_fy}) a->allocate(wave_ni, wave_nj), a->fill(0.0f);
      WAVE_MODEL_DATA::sim_files[19] = (dir / "roller.h5").string();
      STEER_DATA::steer_count = 1;
      ROL_SOLVE();  // once first: the XMDF library's start-up and the file's creation
      for (auto* a : {&R::rol_e2, &R::rol_diss}) a->fill(0.0f);
      auto t1 = std::chrono::steady_clock::now();
      ROL_SOLVE();
      roller = seconds_since(t1);
      std::filesystem::remove(WAVE_MODEL_DATA::sim_files[19]);
    }
    // One flow step's steering between two wave times.
    STEER_DATA::run_mode = 3;
    STEER_DATA::wave_time_old = 0.0f;
    STEER_DATA::wave_time = 3600.0f;
    FLOW_DATA::ramp = 1.0f;
    constexpr int steps = 50;
    double eval = 0.0, wetdry = 0.0;
    for (int r = 0; r < steps; ++r) {
      FLOW_DATA::timesec = 60.0f * static_cast<float>(r + 1);
      auto t1 = std::chrono::steady_clock::now();
      WAVE_EVAL();
      eval += seconds_since(t1);
      t1 = std::chrono::steady_clock::now();
      WAVE_WETDRY();
      wetdry += seconds_since(t1);
    }
    // The share of GETWAVE that the wave-mass-flux forcing takes (a wave
    // number per wave cell).
    t0 = std::chrono::steady_clock::now();
    WAVE_FLUX_FORCE_GRID();
    const double flux = seconds_since(t0);
    std::printf("           SETWAVE %.2f ms + GETWAVE %.2f ms per cycle (of it the mass-flux forcing %.2f ms); "
                "roller %.3f s; WAVE_EVAL %.3f ms + WAVE_WETDRY %.3f ms per flow step\n",
                1e3 * setwave / cycles, 1e3 * getwave / cycles, 1e3 * flux, roller, 1e3 * eval / steps,
                1e3 * wetdry / steps);
  }
  std::filesystem::remove_all(dir);
  return 0;
}
