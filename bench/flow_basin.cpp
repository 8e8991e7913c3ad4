// Benchmark of the implicit flow step: a closed rectangular basin 20 km x
// 10 km, flat bed 10 m deep, no bottom or wall friction, every other setting
// at its default, started from the first seiche mode 0.1 cos(pi x / L) at
// rest and run for 6 hours (the 1000 x 500 case, where more threads have
// work enough to pay, for 1 hour). The program writes the card file and the
// Cartesian XMDF grid, starts through the same start-up as qel (FLOW_INIT),
// sets the level as an initial condition would, and runs the time loop.
//
// For each case, at 1 thread and at all cores, it prints the wall time (and
// the process CPU time, which tells how much of the machine it had), the
// simulated seconds per wall second, the cell-steps per second, the peak
// memory, the seiche period from the zero crossings of the level next to
// the x = 0 wall against the analytic 2L/sqrt(gh) = 4038.6 s, the amplitude
// ratio end/start and the relative volume change, and next to the outer
// iterations per step the incomplete factorisations per step. Each case runs
// in a child process of its own, so that its peak memory is its own.
//
// Build: cmake --build <dir> --target qel_bench_flow_basin
// Run:   <dir>/qel_bench_flow_basin            every case
//        <dir>/qel_bench_flow_basin quick      the 200 x 100 case at dt 50 s only
//        <dir>/qel_bench_flow_basin ni nj dt threads [two-level|three-level [hours]]   one case
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "FLOW_DATA.h"
#include "GRID_DATA.h"
#include "RUN_DATA.h"
#include "STEER_DATA.h"
#include "basin_case.h"
#include "basin_grid.h"
#include "base/platform.h"
#include "flow/flow.h"
#include "flow/friction.h"
#include "run/flow_init.h"
#include "run/flow_run.h"
#include "run/step_team.h"
#include "solver/ilu.h"

namespace {

constexpr float basin_length = 20000.0f;  // m, along x
constexpr float basin_width = 10000.0f;   // m
constexpr float depth = 10.0f;            // m
constexpr float amplitude = 0.1f;         // m
constexpr double analytic_period = 2.0 * 20000.0 / 9.904544411531507;  // 2L / sqrt(9.81 x 10)

struct Case {
  int ni, nj;
  float dt;
  bool three_level;
  int threads;
  double hours = 6.0;  // simulated
};

// The grid file: a Cartesian grid of ni x nj cells covering the basin.
bool write_grid(const std::string& file, int ni, int nj) {
  return write_basin_grid(file, ni, nj, basin_length, basin_width, depth);
}

void write_cards(const std::filesystem::path& dir, const Case& c) {
  std::ofstream out(dir / "basin.qelcards");
  out << "BATHYMETRY_DATASET basin_grid.h5 Basin/Datasets/Depth\n"
         "GRID_CELL_TYPES Basin/PROPERTIES/CellTypes\n"
      << "HYDRO_TIMESTEP " << c.dt << "\nDURATION_RUN " << c.hours << "\n"
      << "BOTTOM_FRICTION_COEF_CONSTANT 0\nUSE_WALL_FRICTION OFF\n"
      << "NUM_THREADS " << c.threads << "\n"
      << (c.three_level ? "TEMPORAL_SCHEME THREE-LEVEL\n" : "") << "END_PARAMETERS\n";
}

double volume() {
  double v = 0.0;
  for (int i = 1; i <= GRID_DATA::ncells; ++i) v += static_cast<double>(GRID_DATA::areap(i)) * FLOW_DATA::h(i);
  return v;
}

long peak_memory_kb() {
  std::ifstream in("/proc/self/status");
  std::string line;
  while (std::getline(in, line))
    if (line.rfind("VmHWM:", 0) == 0) return std::stol(line.substr(6));
  return -1;
}

// One case, in this process.
void run_case(const Case& c) {
  const auto dir = std::filesystem::temp_directory_path() /
                   ("qel_bench_flow_basin_" + std::to_string(getpid()));
  std::filesystem::create_directories(dir);
  if (!write_grid((dir / "basin_grid.h5").string(), c.ni, c.nj)) {
    std::printf("could not write the grid\n");
    return;
  }
  write_cards(dir, c);

  qel::parallel_start();
  qel::bench::set_basin_run_files(dir);

  std::vector<double> times, levels;
  double v0 = 0.0, wall = 0.0, cpu = 0.0;
  long outer_iterations = 0;
  long factorisations = 0;
  {
    qel::ConsoleCapture quiet;  // the step lines of the run
    FLOW_INIT();
    qel::bench::start_seiche(amplitude, basin_length);
    v0 = volume();
    // The cell next to the x = 0 wall, halfway across.
    const int probe = 1 + (c.nj / 2) * c.ni;
    const auto t0 = std::chrono::steady_clock::now();
    const double cpu0 = qel::cpu_seconds();
    const long factorisations0 = qel::solver::ilu_factorisations;
    using namespace FLOW_DATA;
    while (tstop > timesec) {
      ADVANCE_TIME_STEP();
      qel::run::step_team_begin();
      FLOW_IMP();
      outer_iterations += iter;
      FLOW_UPDATE();
      qel::run::step_team_end();
      times.push_back(timesec);
      levels.push_back(p(probe) * gravinv);
    }
    wall = std::chrono::duration<double>(std::chrono::steady_clock::now() - t0).count();
    cpu = qel::cpu_seconds() - cpu0;
    factorisations = qel::solver::ilu_factorisations - factorisations0;
  }

  // Period from the zero crossings (linear interpolation between steps).
  std::vector<double> crossings;
  for (size_t k = 1; k < levels.size(); ++k)
    if ((levels[k - 1] > 0.0) != (levels[k] > 0.0))
      crossings.push_back(times[k - 1] + (times[k] - times[k - 1]) * levels[k - 1] / (levels[k - 1] - levels[k]));
  double period = 0.0;
  if (crossings.size() >= 3)
    period = 2.0 * (crossings.back() - crossings.front()) / static_cast<double>(crossings.size() - 1);
  // Amplitude: the largest level over the last period, against the start.
  double last = 0.0;
  for (size_t k = 0; k < levels.size(); ++k)
    if (times[k] >= times.back() - analytic_period) last = std::max(last, std::fabs(levels[k]));
  const double start = amplitude * std::cos(3.14159265 * GRID_DATA::x(1) / basin_length);

  const double simulated = c.hours * 3600.0;
  const double cell_steps = static_cast<double>(GRID_DATA::ncells) * static_cast<double>(FLOW_DATA::ntime);
  const double steps = static_cast<double>(std::max(FLOW_DATA::ntime, 1));
  std::printf("%4dx%-4d dt %4.1f %-11s %2d thr | wall %8.2f s (cpu %8.2f s) | %9.0f sim s/s | %10.3e cell-steps/s |"
              " %5.2f outer it/step %5.2f factorisations/step | peak %7.1f MB | period %8.1f s (%+6.3f %%) |"
              " amplitude end/start %6.4f | volume %+9.2e\n",
              c.ni, c.nj, c.dt, c.three_level ? "three-level" : "two-level", c.threads, wall, cpu, simulated / wall,
              cell_steps / wall, static_cast<double>(outer_iterations) / steps,
              static_cast<double>(factorisations) / steps, peak_memory_kb() / 1024.0, period,
              period > 0.0 ? 100.0 * (period / analytic_period - 1.0) : 0.0, last / start, volume() / v0 - 1.0);
  std::fflush(stdout);
  std::filesystem::remove_all(dir);
}

}  // namespace

int main(int argc, char** argv) {
  const bool quick = argc > 1 && std::strcmp(argv[1], "quick") == 0;
  const int cores = static_cast<int>(sysconf(_SC_NPROCESSORS_ONLN));
  std::vector<Case> cases;
  if (argc >= 5) {
    const bool three = argc > 5 && std::strcmp(argv[5], "two-level") != 0;
    cases.push_back({std::atoi(argv[1]), std::atoi(argv[2]), static_cast<float>(std::atof(argv[3])), three,
                     std::atoi(argv[4]), argc > 6 ? std::atof(argv[6]) : 6.0});
  }
  for (int threads : {1, cores}) {
    if (!cases.empty()) break;
    cases.push_back({200, 100, 50.0f, false, threads});
    if (quick) continue;
    cases.push_back({400, 200, 50.0f, false, threads});
    cases.push_back({200, 100, 50.0f, true, threads});
    cases.push_back({200, 100, 25.0f, false, threads});
    cases.push_back({1000, 500, 12.5f, false, threads, 1.0});
  }
  std::printf("Closed basin %g x %g km, %g m deep; analytic period %.1f s\n", basin_length / 1000.0,
              basin_width / 1000.0, depth, analytic_period);
  for (const Case& c : cases) {
    // Each case in a child of its own: its own peak memory, its own thread team.
    const pid_t pid = fork();
    if (pid == 0) {
      run_case(c);
      _exit(0);
    }
    int status = 0;
    waitpid(pid, &status, 0);
  }
  return 0;
}
