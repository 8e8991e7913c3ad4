// Benchmark of the flow-wave coupling's interpolation: a 200 x 100 Cartesian
// flow grid of 10 m cells turned 30 degrees under a 300 x 200 wave grid of
// 8 m cells turned 10 degrees. At one and at four threads it prints the time
// to build both coefficient sets (and save their caches), to read them back
// from the caches, and to move one scalar field each way.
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
#include "coupling/interp_coefficients.h"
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

double seconds_since(std::chrono::steady_clock::time_point t0) {
  return std::chrono::duration<double>(std::chrono::steady_clock::now() - t0).count();
}

}  // namespace

int main(int, char** argv) {
  qel::settle_thread_wait(argv);  // the program's wait policy for idle threads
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

  for (int threads : {1, 4}) {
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
  }
  std::filesystem::remove_all(dir);
  return 0;
}
