// Benchmark of the salinity step beside the flow step: the closed basin of
// the flow benchmark (20 km x 10 km, 10 m deep, 200 x 100 cells, dt 50 s),
// sloshing in its first seiche mode, with a salinity front across its middle
// (35 ppt in the west half, 5 ppt in the east), run for 2 hours.
//
// For 1 thread and for all cores (each in a child process of its own) it
// prints, per flow step, the wall time of the flow step, of the whole
// salinity step and of its assembly (series, coefficients, boundary and
// dry-cell terms: the rest of the salinity step is its sweeps), the mean
// number of sweeps, and the relative change of the salt in the basin.
//
// Build: cmake --build <dir> --target qel_bench_salinity
// Run:   <dir>/qel_bench_salinity [threads]
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include "FLOW_DATA.h"
#include "GRID_DATA.h"
#include "RUN_DATA.h"
#include "SAL_DATA.h"
#include "STEER_DATA.h"
#include "base/platform.h"
#include "flow/flow.h"
#include "flow/friction.h"
#include "io/xmdf.h"
#include "run/flow_init.h"
#include "run/flow_run.h"
#include "salinity/salinity.h"
#include "basin_case.h"
#include "basin_grid.h"

namespace {

constexpr int ni = 200, nj = 100;
constexpr float basin_length = 20000.0f, basin_width = 10000.0f, depth = 10.0f, amplitude = 0.1f;

// The seiche at rest and the salinity front on the started state.
void set_initial_state() {
  qel::bench::start_seiche(amplitude, basin_length);
  for (int i = 1; i <= GRID_DATA::ncellsd; ++i)
    SAL_DATA::sal(i) = SAL_DATA::sal_old(i) = GRID_DATA::x(i) < 0.5f * basin_length ? 35.0f : 5.0f;
}

double salt() {
  double s = 0.0;
  for (int i = 1; i <= GRID_DATA::ncells; ++i)
    s += static_cast<double>(GRID_DATA::areap(i)) * FLOW_DATA::h(i) * SAL_DATA::sal(i);
  return s;
}

double seconds_since(std::chrono::steady_clock::time_point t0) {
  return std::chrono::duration<double>(std::chrono::steady_clock::now() - t0).count();
}

// The mean sweep count of the salinity lines in the diagnostic file: the
// count is the number on the line before each summary line.
double mean_sweeps(const std::string& diag_file) {
  std::ifstream in(diag_file);
  std::string line, previous;
  double total = 0.0;
  int steps = 0;
  while (std::getline(in, line)) {
    if (line.rfind("   salavg=", 0) == 0 && previous.size() >= 15) {
      total += std::atof(previous.substr(5, 10).c_str());
      ++steps;
    }
    previous = line;
  }
  return steps > 0 ? total / steps : 0.0;
}

void run_case(int threads) {
  const auto dir = std::filesystem::temp_directory_path() / ("qel_bench_salinity_" + std::to_string(getpid()));
  std::filesystem::create_directories(dir);
  if (!write_basin_grid((dir / "basin_grid.h5").string(), ni, nj, basin_length, basin_width, depth)) {
    std::printf("could not write the grid\n");
    return;
  }
  {
    std::ofstream out(dir / "basin.qelcards");
    out << "BATHYMETRY_DATASET basin_grid.h5 Basin/Datasets/Depth\nGRID_CELL_TYPES Basin/PROPERTIES/CellTypes\n"
           "HYDRO_TIMESTEP 50\nDURATION_RUN 2\nBOTTOM_FRICTION_COEF_CONSTANT 0\nUSE_WALL_FRICTION OFF\n"
           "CALC_SALINITY ON\nNUM_THREADS "
        << threads << "\nEND_PARAMETERS\n";
  }
  qel::parallel_start();
  qel::bench::set_basin_run_files(dir);

  double flow = 0.0, sal = 0.0, assembly = 0.0, s0 = 0.0, s1 = 0.0;
  int steps = 0;
  {
    qel::ConsoleCapture quiet;
    FLOW_INIT();
    set_initial_state();
    s0 = salt();
    using namespace FLOW_DATA;
    while (tstop > timesec) {
      ADVANCE_TIME_STEP();
      auto t0 = std::chrono::steady_clock::now();
      FLOW_IMP();
      flow += seconds_since(t0);
      // The assembly alone (the salinity step makes it again).
      t0 = std::chrono::steady_clock::now();
      SAL_BND_EVAL();
      COEFFSOURCESINK_SAL(conv_weight_transport(adv_scheme));
      BOUND_SAL();
      assembly += seconds_since(t0);
      t0 = std::chrono::steady_clock::now();
      SAL_IMP();
      sal += seconds_since(t0);
      FLOW_UPDATE();
      ++steps;
    }
    s1 = salt();
  }
  RUN_DATA::diag_unit.close();
  const double per = 1000.0 / std::max(steps, 1);
  std::printf("%dx%d %2d thr | %d steps | flow step %8.2f ms | salinity step %7.2f ms (assembly %6.2f ms, sweeps %7.2f ms,"
              " %.1f sweeps) | salinity/flow %5.3f | salt %+9.2e\n",
              ni, nj, threads, steps, flow * per, sal * per, assembly * per, (sal - assembly) * per,
              mean_sweeps(RUN_DATA::diag_file), sal / flow, s1 / s0 - 1.0);
  std::fflush(stdout);
  std::filesystem::remove_all(dir);
}

}  // namespace

int main(int argc, char** argv) {
  const int cores = static_cast<int>(sysconf(_SC_NPROCESSORS_ONLN));
  std::vector<int> counts = {1, cores};
  if (argc > 1) counts = {std::atoi(argv[1])};
  for (int threads : counts) {
    const pid_t pid = fork();
    if (pid == 0) {
      run_case(threads);
      _exit(0);
    }
    int status = 0;
    waitpid(pid, &status, 0);
  }
  return 0;
}
