// Benchmark of the output pass: the XMDF datasets of the water-level and
// velocity groups written at every step on a 200 x 100 Cartesian grid, with
// the default dataset switches and with every flow dataset switched on.
// Prints the cost of one pass and of one dataset step (each opens, appends
// to and closes its file). Then the cost of the flow statistics' writing
// step (finalisation, the smoothness of the cell sizes over every pair of
// cells, 28 datasets of two steps) on grids of 200 x 100 and 1000 x 1000
// cells whose sizes vary.
//
// Build: cmake --build <dir> --target qel_bench_output
#include <chrono>
#include <cmath>
#include <cstdio>
#include <filesystem>
#include <string>
#include <vector>

#include "DER_LIB.h"
#include "FLOW_DATA.h"
#include "FRIC_DATA.h"
#include "GRID_DATA.h"
#include "OUTPUT_DATA.h"
#include "RUN_DATA.h"
#include "flow/flow.h"
#include "grid/face_interp.h"
#include "grid/geometry_cart.h"
#include "grid/grid_defaults.h"
#include "grid/read_grid_cart.h"
#include "base/card_values.h"
#include "met/met.h"
#include "numerics/der_settings.h"
#include "output/output.h"
#include "output/statistics.h"
#include "STATS_DATA.h"
#include "output/xmdf_output.h"
#include "run/flow_init.h"
#include "base/platform.h"
#include "salinity/salinity.h"

namespace {

constexpr int ni = 200, nj = 100;  // the output pass
constexpr int passes = 100;
constexpr float step = 60.0f;  // s

// A Cartesian grid of ni x nj cells; with `varying`, column widths and row
// heights from 5 to 15 m.
void make_grid(int ni, int nj, bool varying) {
  std::vector<float> ci(static_cast<size_t>(ni)), cj(static_cast<size_t>(nj));
  float edge = 0.0f;
  for (int i = 0; i < ni; ++i)
    ci[static_cast<size_t>(i)] = edge += varying ? 10.0f + 5.0f * std::sin(0.13f * static_cast<float>(i)) : 10.0f;
  edge = 0.0f;
  for (int j = 0; j < nj; ++j)
    cj[static_cast<size_t>(j)] = edge += varying ? 10.0f + 5.0f * std::cos(0.07f * static_cast<float>(j)) : 10.0f;
  GRID_DEFAULTS();
  GRID_DATA::igridtype = 0;
  const size_t n = static_cast<size_t>(ni) * static_cast<size_t>(nj);
  qel::build_grid_cart(ni, nj, std::vector<int>(n, 1), ci, cj, std::vector<float>(n, 5.0f));
  GRID_GEOMETRY();
}

void make_state() {
  FLOW_DEFAULTS();
  ALLOCATE_FLOW_ARRAYS();
  using namespace FLOW_DATA;
  for (int i = 1; i <= GRID_DATA::ncellsd; ++i) {
    iwet(i) = i % 7 == 0 ? 0 : 1;
    eta(i) = 0.01f * static_cast<float>(i % 13);
    u(i) = 0.1f;
    v(i) = -0.2f;
    uv(i) = 0.2236f;
    h(i) = 5.0f;
    h1(i) = 5.0f;
    p(i) = 9.81f * eta(i);
  }
  for (auto* a : {&FRIC_DATA::cfrict, &FRIC_DATA::uelwc, &FRIC_DATA::z0, &FRIC_DATA::taub}) {
    a->allocate(GRID_DATA::ncellsd);
    a->fill(0.003f);
  }
  INTERP_WEIGHTS_INIT();
  DER_DEFAULTS();
  DER_INIT();
}

// The flow statistics of one sample over a window of no length: the
// sample and the whole writing step.
void time_flow_statistics(const std::string& dir, int ni, int nj) {
  make_grid(ni, nj, true);
  make_state();
  STATISTICS_DEFAULTS();
  STATS_DATA::stat_file = dir + "bench_stat.h5";
  std::filesystem::remove(STATS_DATA::stat_file);
  STATS_DATA::stat_flow.on = true;
  STATS_DATA::stat_flow.tstart = STATS_DATA::stat_flow.tend = 0.0f;
  STATS_DATA::stat_flow.tinterval = step;
  PREPARE_STATISTICS();
  FLOW_DATA::timesec = FLOW_DATA::timehrs = 0.0f;
  qel::Array1<float> s(GRID_DATA::ncellsd);
  auto start = std::chrono::steady_clock::now();
  GRID_QUALITY_SMOOTHNESS(s);
  const double smooth = std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
  start = std::chrono::steady_clock::now();
  {
    qel::ConsoleCapture quiet;
    FLOW_STAT();
  }
  const double total = std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
  std::printf("  %4d x %4d cells: flow statistics written in %8.3f s (smoothness %8.3f s)\n", ni, nj, total, smooth);
  RELEASE_FLOW_ARRAYS();
}

// Sets the output up with the given cards (a time list of every step for
// groups 1 and 2) and times `passes` output passes.
double time_passes(const std::string& dir, const std::string& switches, int& datasets) {
  const std::string cards = dir + "bench.qelcards";
  {
    std::FILE* f = std::fopen(cards.c_str(), "w");
    std::fprintf(f, "TIME_LIST_1 1 0 10 %g\nWSE_OUT_TIMES_LIST 1\nVEL_OUT_TIMES_LIST 1\n%sEND_PARAMETERS\n",
                 step / 3600.0, switches.c_str());
    std::fclose(f);
  }
  SAL_DEFAULT();
  MET_DEFAULT();
  OUTPUT_DEFAULT();
  qel::card_unit().open(cards);
  qel::read_card_chain(1000);
  qel::card_unit().close();
  RUN_DATA::input_version = 3.8f;
  FLOW_DATA::dt = step;
  FLOW_DATA::timesec = 0.0f;
  FLOW_DATA::timehrs = 0.0f;
  FLOW_DATA::ntime = 0;
  OUTPUT_FILES_INIT();

  datasets = 0;
  qel::ConsoleCapture quiet;  // the progress lines
  qel::set_xmdf_step_hook([&](std::string_view, std::string_view, std::string_view, int, int) { ++datasets; });
  const auto start = std::chrono::steady_clock::now();
  for (int n = 0; n < passes; ++n) {
    OUTPUT_STEP();
    FLOW_DATA::ntime += 1;
    FLOW_DATA::timesec += step;
    FLOW_DATA::timehrs = FLOW_DATA::timesec / 3600.0f;
  }
  const double seconds = std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
  qel::set_xmdf_step_hook(nullptr);
  return seconds;
}

}  // namespace

int main() {
  const std::string dir = (std::filesystem::temp_directory_path() / "qel_bench_output/").string();
  std::filesystem::remove_all(dir);
  std::filesystem::create_directories(dir);
  RUN_DATA::flow_path = dir;
  RUN_DATA::flow_name = "bench";
  RUN_DATA::diag_file = dir + "QEL_DIAG.txt";
  make_grid(ni, nj, false);
  make_state();

  const std::string all_flow =
      "PRESSURE_RESIDUALS_OUTPUT ON\nPRESSURE_OUTPUT ON\nTOTAL_DEPTH_OUTPUT ON\nWATER_LEVEL_GRADIENT_OUTPUT ON\n"
      "PRESSURE_GRADIENT_OUTPUT ON\nPRESSURE_CORRECTION_OUTPUT ON\nPRES_COR_GRAD_OUTPUT ON\nVOL_RES_OUTPUT ON\n"
      "VELOCITY_GRADIENT_OUTPUT ON\nVELOCITY_CURVATURE_OUTPUT ON\nSTREAMWISE_CURVATURE_OUTPUT ON\n"
      "VELOCITY_RESIDUALS_OUTPUT ON\n";
  std::printf("Output pass on a %d x %d Cartesian grid (%d cells), groups 1 and 2 due at every pass\n", ni, nj,
              GRID_DATA::ncells);
  for (const auto& [name, switches] : std::vector<std::pair<std::string, std::string>>{
           {"default switches", ""},
           {"every flow switch", all_flow},
           {"every flow, deflate", all_flow + "XMDF_COMPRESSION ON\n"}}) {
    int datasets = 0;
    time_passes(dir, switches, datasets);  // a first round to warm the file system
    const double seconds = time_passes(dir, switches, datasets);
    std::printf("  %-20s %3d datasets per pass: %8.3f ms per pass, %7.3f ms per dataset step\n", name.c_str(),
                datasets / passes, 1e3 * seconds / passes, 1e3 * seconds / datasets);
  }
  std::printf("  (the flow step is not built yet: no flow-step cost beside these)\n");
  qel::set_thread_count(qel::parallel_max_threads());
  std::printf("Flow statistics, cell sizes from 5 to 15 m, %d threads\n", qel::thread_count());
  time_flow_statistics(dir, 200, 100);
  time_flow_statistics(dir, 1000, 1000);
  std::filesystem::remove_all(dir);
  return 0;
}
