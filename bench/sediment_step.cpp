// Benchmark of the sediment step against the flow step: the closed basin of
// the flow benchmark (20 km x 10 km, flat bed 10 m deep, 200 x 100 cells),
// with bottom friction on (Manning 0.025), started from the first seiche
// mode at an amplitude of 1 m, whose currents (up to about 1 m/s in the
// middle) move sand over most of the basin. WU capacity; the single-size case
// is 0.2 mm sand, the three-class case 0.1, 0.2 and 0.4 mm sand in five bed
// layers of equal fractions. The program writes the card file and the grid,
// starts through qel's own start-up (FLOW_INIT), sets the level as an
// initial condition would, and runs the time loop for one hour.
//
// For each case, at 1 thread and at all cores, it prints the wall time per
// flow step and per sediment step and their ratio, the outer iterations and
// the class solves per sediment step (each solve runs the solver's fixed
// count of inner iterations, printed too), and the share of cells that
// transport (capacity above 1e-4 kg/m^3 at some step). Each case runs in a
// child process of its own.
//
// Build: cmake --build <dir> --target qel_bench_sediment_step
// Run:   <dir>/qel_bench_sediment_step               every case
//        <dir>/qel_bench_sediment_step classes threads   one case (classes 1 or 3)
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include "FLOW_DATA.h"
#include "GRID_DATA.h"
#include "RUN_DATA.h"
#include "SED_DATA.h"
#include "STEER_DATA.h"
#include "base/platform.h"
#include "flow/flow.h"
#include "flow/friction.h"
#include "basin_grid.h"
#include "run/flow_init.h"
#include "run/flow_run.h"
#include "sediment/sediment.h"

namespace {

constexpr int ni = 200, nj = 100;
constexpr float basin_length = 20000.0f;  // m, along x
constexpr float basin_width = 10000.0f;   // m
constexpr float depth = 10.0f;            // m
constexpr float amplitude = 1.0f;         // m
constexpr double hours = 1.0;
constexpr float dt = 50.0f;               // s

struct Case {
  int classes;
  int threads;
};

void write_cards(const std::filesystem::path& dir, const Case& c) {
  std::ofstream out(dir / "basin.qelcards");
  out << "BATHYMETRY_DATASET basin_grid.h5 Basin/Datasets/Depth\n"
         "GRID_CELL_TYPES Basin/PROPERTIES/CellTypes\n"
      << "HYDRO_TIMESTEP " << dt << "\nDURATION_RUN " << hours << "\n"
      << "MANNINGS_N_CONSTANT 0.025\n"
      << "NUM_THREADS " << c.threads << "\n"
      << "CALC_SEDIMENT_TRANSPORT ON\nTRANSPORT_FORMULA WU\n";
  if (c.classes == 1)
    out << "SEDIMENT_GRAIN_SIZE 0.2\n";
  else
    out << "MULTIPLE_GRAIN_SIZES 3 0.1 0.2 0.4\nBED_LAYERS_MAX_NUMBER 5\nSEDIMENT_SIZE_CLASS_FRACTIONS 3 1 1 1\n";
  out << "END_PARAMETERS\n";
}

// The first seiche mode at rest, and the set-up passes that reading an
// initial condition makes.
void set_initial_level() {
  using namespace FLOW_DATA;
  using namespace GRID_DATA;
  for (int i = 1; i <= ncellsd; ++i) {
    p(i) = 9.81f * amplitude * std::cos(3.14159265f * x(i) / basin_length);
    h(i) = std::max(mindep, p(i) * gravinv - zb(i));
    u(i) = v(i) = 0.0f;
  }
  FLOW_WETDRY(0);
  for (int i = 1; i <= ncellsd; ++i) {
    iwet1(i) = iwet(i);
    eta(i) = p(i) * gravinv;
  }
  FLOW_GRAD_INTERP();
  FLOW_CONVFLUX();
  FRIC_EVAL();
  FLOW_EDDYVIS();
  for (int i = 1; i <= ncellsd; ++i) {
    u1(i) = u(i);
    v1(i) = v(i);
    p1(i) = p(i);
    h1(i) = h(i);
    for (int k = 1; k <= nmaxfaces; ++k) flux1(k, i) = flux(k, i);
  }
}

// The outer iterations of every sediment step: the line after each
// iteration header of the diagnostic file starts with the count.
long outer_iterations(const std::string& diag_file, int& steps) {
  std::ifstream in(diag_file);
  std::string line;
  long total = 0;
  steps = 0;
  bool next = false;
  while (std::getline(in, line)) {
    if (next) {
      std::istringstream s(line);
      long n = 0;
      if (s >> n) {
        total += n;
        ++steps;
      }
    }
    next = line.rfind(" Sediment: iter", 0) == 0;
  }
  return total;
}

void run_case(const Case& c) {
  const auto dir = std::filesystem::temp_directory_path() / ("qel_bench_sediment_" + std::to_string(getpid()));
  std::filesystem::create_directories(dir);
  if (!write_basin_grid((dir / "basin_grid.h5").string(), ni, nj, basin_length, basin_width, depth)) {
    std::printf("could not write the grid\n");
    return;
  }
  write_cards(dir, c);

  qel::parallel_start();
  RUN_DATA::flow_path = dir.string() + "/";
  RUN_DATA::flow_name = "basin";
  RUN_DATA::card_file = (dir / "basin.qelcards").string();
  RUN_DATA::params_file = (dir / "basin_mp.h5").string();
  RUN_DATA::diag_file = (dir / "QEL_DIAG.txt").string();
  GRID_DATA::grid_file = (dir / "basin_grid.h5").string();
  GRID_DATA::tel_file = (dir / "basin.tel").string();
  STEER_DATA::run_mode = 2;
  STEER_DATA::wave_on = false;

  double flow_wall = 0.0, sed_wall = 0.0;
  int steps = 0;
  std::vector<char> moved(static_cast<size_t>(ni * nj), 0);  // cells whose capacity passed 1e-4 kg/m^3
  {
    qel::ConsoleCapture quiet;  // the step lines of the run
    FLOW_INIT();
    set_initial_level();
    using namespace FLOW_DATA;
    using clock = std::chrono::steady_clock;
    while (tstop > timesec) {
      ADVANCE_TIME_STEP();
      const auto t0 = clock::now();
      FLOW_IMP();
      const auto t1 = clock::now();
      SED_IMP();
      const auto t2 = clock::now();
      FLOW_UPDATE();
      flow_wall += std::chrono::duration<double>(t1 - t0).count();
      sed_wall += std::chrono::duration<double>(t2 - t1).count();
      ++steps;
      for (int i = 1; i <= GRID_DATA::ncells; ++i)
        if (SED_DATA::Ctstar(i) > 1.0e-4f) moved[static_cast<size_t>(i - 1)] = 1;
    }
  }
  RUN_DATA::diag_unit.close();
  // A fingerprint of the final concentrations, their gradients, the bed and
  // the transport rates, to the last bit: a change that must keep the
  // results shows the same value.
  unsigned long long print = 1469598103934665603ull;
  auto mix = [&print](float v) {
    unsigned int b;
    std::memcpy(&b, &v, sizeof b);
    print = (print ^ b) * 1099511628211ull;
  };
  for (int i = 1; i <= GRID_DATA::ncells; ++i) {
    for (int k = 1; k <= SED_DATA::nsed; ++k) {
      mix(SED_DATA::Ctk(i, k));
      mix(SED_DATA::dCtkx(i, k));
      mix(SED_DATA::dCtky(i, k));
    }
    mix(GRID_DATA::zb(i));
    mix(SED_DATA::qtx(i));
    mix(SED_DATA::qty(i));
  }
  int sed_steps = 0;
  const long outer = outer_iterations(RUN_DATA::diag_file, sed_steps);
  int transporting = 0;
  for (int i = 1; i <= GRID_DATA::ncells; ++i)
    if (moved[static_cast<size_t>(i - 1)]) ++transporting;
  const double per_step_outer = static_cast<double>(outer) / std::max(sed_steps, 1);
  std::printf("%d class%s %2d thr | flow %7.2f ms/step | sediment %7.2f ms/step | ratio %5.2f | %5.2f outer it/step |"
              " %5.1f class solves/step x %d inner | %5.1f %% of cells transport | %d steps | results %016llx\n",
              c.classes, c.classes == 1 ? " " : "es", c.threads, 1e3 * flow_wall / steps, 1e3 * sed_wall / steps,
              sed_wall / flow_wall, per_step_outer, per_step_outer * c.classes, FLOW_DATA::niter(4),
              100.0 * transporting / GRID_DATA::ncells, steps, print);
  std::fflush(stdout);
  std::filesystem::remove_all(dir);
}

}  // namespace

int main(int argc, char** argv) {
  const int cores = static_cast<int>(sysconf(_SC_NPROCESSORS_ONLN));
  std::vector<Case> cases;
  if (argc >= 3) cases.push_back({std::atoi(argv[1]), std::atoi(argv[2])});
  for (int classes : {1, 3})
    for (int threads : {1, cores})
      if (argc < 3) cases.push_back({classes, threads});
  std::printf("Closed basin %g x %g km, %g m deep, %d x %d cells, seiche of %.1f m, Manning 0.025, WU, %g h at %g s\n",
              basin_length / 1000.0, basin_width / 1000.0, depth, ni, nj, amplitude, hours, dt);
  std::fflush(stdout);
  for (const Case& c : cases) {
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
