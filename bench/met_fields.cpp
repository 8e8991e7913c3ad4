// Benchmark of the wind and pressure field files: the closed basin of
// flow_basin (200 x 100 cells of 100 m, 10 m deep) driven by a single file
// of wind and pressure (60 x 30 nodes covering the basin, hourly snapshots
// of a turning, strengthening wind and a moving low).
//
// The program writes the card file, the grid and the field file, starts
// through the same start-up as qel (FLOW_INIT, which sets up the field and
// its coefficient cache), then prints, on 1 thread and on all cores:
//   - the coefficients: computed and saved (no cache), and read from the cache;
//   - WINDPRESFIELD_EVAL between snapshots (time interpolation, stress,
//     pressure gradient and smoothing) and at a snapshot read (one more
//     snapshot read, carried to the cells and turned);
//   - one flow step (FLOW_IMP, the evaluation included) for comparison.
//
// Build: cmake --build <dir> --target qel_bench_met_fields
// Run:   <dir>/qel_bench_met_fields
#include <unistd.h>

#include <chrono>
#include <cmath>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "FLOW_DATA.h"
#include "GRID_DATA.h"
#include "MET_DATA.h"
#include "RUN_DATA.h"
#include "STEER_DATA.h"
#include "basin_grid.h"
#include "base/platform.h"
#include "flow/flow.h"
#include "met/met.h"
#include "met/wind_field.h"
#include "run/flow_init.h"
#include "run/flow_run.h"

namespace {

constexpr int ni = 200, nj = 100;  // cells of 100 m
constexpr int ny = 30, nx = 60;    // field nodes
constexpr float xmin = -500.0f, ymax = 10500.0f, dx = 360.0f, dy = 380.0f;
constexpr int snapshots = 25;      // hourly

// Snapshot k: a wind of 5 + 0.4 k m/s turning 10 degrees an hour, and a low
// of 20 hPa, 5 km across, crossing the basin eastwards.
void write_field(const std::string& file) {
  std::ofstream out(file);
  for (int k = 0; k < snapshots; ++k) {
    const float speed = 5.0f + 0.4f * k, turn = 0.17453292f * k;
    const float xc = 1000.0f * k, yc = 5000.0f;
    for (int i = 1; i <= ny; ++i)
      for (int j = 1; j <= nx; ++j) {
        const float x = xmin + dx * static_cast<float>(j - 1), y = ymax - dy * static_cast<float>(i - 1);
        const float r2 = ((x - xc) * (x - xc) + (y - yc) * (y - yc)) / (5000.0f * 5000.0f);
        out << speed * std::cos(turn) << ' ' << speed * std::sin(turn) << ' ' << 101325.0f - 2000.0f * std::exp(-r2)
            << '\n';
      }
  }
}

double seconds_since(std::chrono::steady_clock::time_point t0) {
  return std::chrono::duration<double>(std::chrono::steady_clock::now() - t0).count();
}

}  // namespace

int main(int, char** argv) {
  const int cores = static_cast<int>(sysconf(_SC_NPROCESSORS_ONLN));
  const auto dir = std::filesystem::temp_directory_path() / ("qel_bench_met_fields_" + std::to_string(getpid()));
  std::filesystem::create_directories(dir);
  if (!write_basin_grid((dir / "basin_grid.h5").string(), ni, nj, 100.0f * ni, 100.0f * nj, 10.0f)) {
    std::printf("could not write the grid\n");
    return 1;
  }
  write_field((dir / "field.txt").string());
  {
    std::ofstream out(dir / "basin.qelcards");
    out << "BATHYMETRY_DATASET basin_grid.h5 Basin/Datasets/Depth\nGRID_CELL_TYPES Basin/PROPERTIES/CellTypes\n"
           "HYDRO_TIMESTEP 300\nDURATION_RUN 24\nRAMP_DURATION 0.1 hrs\n"
           "WIND_PRESSURE_SINGLE_FILE field.txt\n"
        << "WIND_PRESSURE_GRID_PARAM " << ny << ' ' << nx << ' ' << ymax << ' ' << xmin << ' ' << dy << ' ' << dx
        << "\nWIND_PRESSURE_TIME_INCREMENT 1 hrs\nEND_PARAMETERS\n";
  }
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

  std::fprintf(stderr, "%d x %d cells, %d x %d field nodes, %d hourly snapshots, %d cores\n", ni, nj, ny, nx, snapshots,
              cores);
  qel::ConsoleCapture quiet;  // the messages and step lines of the run
  FLOW_INIT();
  for (const int threads : {1, cores}) {
    qel::set_thread_count(threads);
    // The coefficients, computed and saved, then read.
    qel::delete_file(MET_DATA::wind_intp_file);
    auto t0 = std::chrono::steady_clock::now();
    WIND_FLOW_COEFFICIENTS();
    const double build = seconds_since(t0);
    t0 = std::chrono::steady_clock::now();
    WIND_FLOW_COEFFICIENTS();
    const double read = seconds_since(t0);

    // The flow steps of two hours (each evaluates the field once).
    using namespace FLOW_DATA;
    const float t_start = timehrs;
    const int steps = 24;
    t0 = std::chrono::steady_clock::now();
    for (int s = 0; s < steps && tstop > timesec; ++s) {
      ADVANCE_TIME_STEP();
      FLOW_IMP();
      FLOW_UPDATE();
    }
    const double step = seconds_since(t0) / steps;

    // The evaluation between snapshots: the same time again, nothing read.
    const int between_calls = 200;
    t0 = std::chrono::steady_clock::now();
    for (int c = 0; c < between_calls; ++c) WINDPRESFIELD_EVAL();
    const double between = seconds_since(t0) / between_calls;

    // At a snapshot read: the model time moved onto each following snapshot.
    const float saved = timehrs;
    const int reads = 4;
    t0 = std::chrono::steady_clock::now();
    for (int r = 1; r <= reads; ++r) {
      timehrs = MET_DATA::wind_time1;
      WINDPRESFIELD_EVAL();
    }
    const double at_read = seconds_since(t0) / reads;
    timehrs = saved;

    char line[400];
    std::snprintf(line, sizeof line,
                  "%2d thr | coefficients: computed and saved %8.3f s, read %8.4f s | WINDPRESFIELD_EVAL: between "
                  "snapshots %8.3f ms, at a snapshot read %8.2f ms | flow step %8.2f ms (from %.2f h)",
                  threads, build, read, 1e3 * between, 1e3 * at_read, 1e3 * step, static_cast<double>(t_start));
    std::fprintf(stderr, "%s\n", line);
  }
  std::filesystem::remove_all(dir);
  return 0;
}
