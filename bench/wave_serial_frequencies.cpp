// Benchmark of the wave model when its frequencies must run in order: the
// nonlinear transfer on, or a wind field. Each frequency's column system is
// then solved alone, and only the sweeps of its Gauss-Seidel solve can use
// more than one thread.
//
// First, the sweeps: one solve of a column system of rows x 35 unknowns
// (the stencil of the march, diagonally dominant), repeated, on 1 and on 4
// threads, for systems from 32 to 2,500 rows. Where the four threads first
// win is the size from which GSR runs its blocks on several threads
// (gsr_parallel_unknowns; to measure below it, lower it for the run). Each
// thread count's sweeps run on the team its TeamChoice gives (gsr_choice,
// started afresh for each size), as in a run.
//
// Then whole conditions: a beach of 120 x 64 cells of 10 m, 12 m to 1.5 m
// deep with a Gaussian shoal, a JONSWAP record (Hs 2 m, Tp 8 s, gamma 3.3,
// 25 frequencies from 0.04 to 0.5 Hz, 35 bins, cos^20), the wind 12 m/s from
// 10 degrees: once with the nonlinear transfer on, once with the wind as a
// wind field; and a long narrow beach of 30 x 470 cells, the same record
// with the nonlinear transfer, whose columns of 470 rows are systems just
// above gsr_parallel_unknowns. Each in fresh processes; the wall time of the
// WAVE_MODEL call and the largest height difference from the first count.
//
// Thread counts: 1 and 4, or those given.
//
//   qel_bench_wave_serial_frequencies [THREADS...]
//   qel_bench_wave_serial_frequencies --run CASE THREADS DIR   (used by the above)
#include <sys/wait.h>
#include <unistd.h>

#include <omp.h>

#include <algorithm>
#include <chrono>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "RUN_DATA.h"
#include "STEER_DATA.h"
#include "WAVE_MODEL_DATA.h"
#include "base/platform.h"
#include "support/wave_cases.h"
#include "wave/march/column_solvers.h"
#include "wave/march/wave_column.h"
#include "wave/wave_model.h"

namespace W = WAVE_MODEL_DATA;

namespace {

using Clock = std::chrono::steady_clock;

// ---- The sweeps -----------------------------------------------------------------

// The column system of `rows` rows of 35 bins: each unknown coupled to its
// neighbours along the rows and the bins, as WAVE_COEF writes them.
void column_system(int rows) {
  const int nb = 35;
  W::ith1 = 1;
  W::ith2 = nb;
  W::ni_in = 2;
  W::nj_in = rows;
  W::ndir = nb;
  W::dx0 = 10.0f;
  qel::wave::allocate_column_work();
  auto& w = qel::wave::work();
  const int n = rows * nb;
  for (int e = 1; e <= n; ++e) {
    const int k = (e - 1) / nb, m = (e - 1) % nb;
    w.acf(1, e) = 1.0f;
    w.jcf(1, e) = e;
    const int nbr[4] = {k > 0 ? e - nb : 0, k < rows - 1 ? e + nb : 0, m > 0 ? e - 1 : 0, m < nb - 1 ? e + 1 : 0};
    for (int s = 0; s < 4; ++s) {
      w.acf(s + 2, e) = nbr[s] ? -0.22f : 0.0f;
      w.jcf(s + 2, e) = nbr[s];
    }
    w.rhs(e) = 1.0f + 0.5f * std::sin(0.1f * e);
  }
}

// Seconds per solve of the column system on `threads` threads (the work of
// thread 0 is the one GSR uses outside a parallel region).
double solve_seconds(int rows, int threads) {
  omp_set_num_threads(threads);
  qel::set_thread_count(threads);
  qel::wave::gsr_choice.forget();
  column_system(rows);
  const int n = rows * 35;
  int iflag = 0;
  GSR(2, 1, rows, n, iflag);  // warm up
  int solves = 0;
  const auto t0 = Clock::now();
  double seconds = 0.0;
  while (seconds < 0.5 || solves < 3) {
    GSR(2, 1, rows, n, iflag);
    ++solves;
    seconds = std::chrono::duration<double>(Clock::now() - t0).count();
  }
  return seconds / solves;
}

// ---- Whole conditions ----------------------------------------------------------

// A plane from 12 m to 1.5 m deep across ni columns with a shoal in the middle.
float shoal_depth(int ni, int nj, int i, int j) {
  const float plane = 12.0f - 10.5f * (i - 1) / (ni - 1);
  const float ic = 0.5f * ni, jc = 0.5f * (nj + 1);
  const float r2 = (i - ic) * (i - ic) + (j - jc) * (j - jc);
  return plane - 3.0f * std::exp(-r2 / 200.0f);
}

// Case 1: nonlinear transfer, the wind of the record. Case 2: a wind field.
// Case 3: case 1 on the long narrow beach.
int run(int which, int threads, const std::string& dir) {
  const int ni = which == 3 ? 30 : 120, nj = which == 3 ? 470 : 64;
  qel::test::BeachCase b;
  b.ni = ni;
  b.nj = nj;
  b.dx = 10.0f;
  b.hs = 2.0f;
  b.tp = 8.0f;
  b.spreading = 20.0f;
  b.nfreq = 25;
  b.fmin = 0.04f;
  b.fmax = 0.5f;
  b.wind_speed = which != 2 ? 12.0f : 0.0f;
  b.wind_dir = 10.0f;
  const std::string nonln = which != 2 ? "1" : "0";
  b.options = "0 0 0 0 0 0 0 0 0 0 1.0 0.0 0.5 0.3 0 " + nonln + " 0 0 0 0 0 0 " + std::to_string(threads) + " 0 0\n";
  std::filesystem::current_path(dir);
  qel::test::write_beach_case("", b);
  std::ofstream depth("depth.dat");
  depth << ni << " " << nj << " 10\n";
  for (int j = nj; j >= 1; --j) {
    for (int i = 1; i <= ni; ++i) depth << " " << shoal_depth(ni, nj, i, j);
    depth << "\n";
  }
  depth.close();
  if (which == 2) {
    const float u = 12.0f * std::cos(10.0f * 3.14159265f / 180.0f), v = 12.0f * std::sin(10.0f * 3.14159265f / 180.0f);
    std::ofstream wind("wind.dat");
    wind << ni << " " << nj << "\n1\n";
    for (int j = 1; j <= nj; ++j) {
      for (int i = 1; i <= ni; ++i) wind << u << " " << v << " ";
      wind << "\n";
    }
  }
  qel::parallel_start();
  STEER_DATA::run_mode = 1;
  RUN_DATA::run_args = {"case.sim"};
  RUN_DATA::diag_file = "QEL_DIAG.txt";
  std::FILE* quiet = std::freopen("console.txt", "w", stdout);
  const auto t0 = Clock::now();
  WAVE_MODEL();
  const double seconds = std::chrono::duration<double>(Clock::now() - t0).count();
  std::fflush(stdout);
  (void)quiet;
  std::ofstream out("heights.bin", std::ios::binary);
  for (int j = 1; j <= W::nj; ++j)
    for (int i = 1; i <= W::ni; ++i) {
      const float h = W::hsig(i, j);
      out.write(reinterpret_cast<const char*>(&h), sizeof h);
    }
  std::ofstream("seconds.txt") << seconds << "\n";
  return 0;
}

struct Result {
  double seconds = 0.0;
  std::vector<float> h;
};

Result child(const char* self, int which, int threads, const std::string& dir) {
  std::filesystem::create_directories(dir);
  const pid_t pid = fork();
  if (pid == 0) {
    const std::string c = std::to_string(which), n = std::to_string(threads);
    execl(self, self, "--run", c.c_str(), n.c_str(), dir.c_str(), static_cast<char*>(nullptr));
    std::_Exit(127);
  }
  int status = 0;
  waitpid(pid, &status, 0);
  Result r;
  std::ifstream(dir + "/seconds.txt") >> r.seconds;
  std::ifstream in(dir + "/heights.bin", std::ios::binary);
  float v;
  while (in.read(reinterpret_cast<char*>(&v), sizeof v)) r.h.push_back(v);
  return r;
}

}  // namespace

int main(int argc, char** argv) {
  if (argc >= 5 && std::string(argv[1]) == "--run") return run(std::atoi(argv[2]), std::atoi(argv[3]), argv[4]);
  qel::parallel_start();
  std::vector<int> counts;
  for (int k = 1; k < argc; ++k) counts.push_back(std::max(1, std::atoi(argv[k])));
  if (counts.empty()) counts = {1, 4};

  std::printf("GSR, one solve of a column system of rows x 35 unknowns (ms):\n");
  std::printf("%8s %10s", "rows", "unknowns");
  for (int t : counts) std::printf(" %8d thr", t);
  std::printf("\n");
  for (int rows : {32, 48, 64, 128, 256, 512, 1024, 2500}) {
    std::printf("%8d %10d", rows, rows * 35);
    for (int t : counts) std::printf(" %12.3f", solve_seconds(rows, t) * 1e3);
    std::printf("%s\n", rows * 35 < qel::wave::gsr_parallel_unknowns ? "   (below gsr_parallel_unknowns: one thread)" : "");
    std::fflush(stdout);
  }
  qel::set_thread_count(1);

  const auto base = std::filesystem::temp_directory_path() / ("qel_bench_wave_serial_" + std::to_string(getpid()));
  const char* names[] = {"", "120 x 64, nonlinear transfer, wind of the record", "120 x 64, wind field",
                         "30 x 470, nonlinear transfer, wind of the record"};
  std::printf("\nShoal beaches of cells of 10 m, frequencies in order:\n");
  for (int which : {1, 2, 3}) {
    std::vector<Result> results;
    std::printf("  %-50s", names[which]);
    for (int threads : counts) {
      results.push_back(
          child(argv[0], which, threads, (base / ("c" + std::to_string(which) + "t" + std::to_string(threads))).string()));
      std::printf(" %d thr %.2f s", threads, results.back().seconds);
      std::fflush(stdout);
    }
    double diff = 0.0;
    for (std::size_t k = 1; k < results.size(); ++k) {
      if (results[0].h.size() != results[k].h.size() || results[0].h.empty()) {
        diff = -1.0;
        break;
      }
      for (std::size_t q = 0; q < results[0].h.size(); ++q)
        diff = std::max(diff, static_cast<double>(std::fabs(results[0].h[q] - results[k].h[q])));
    }
    std::printf(", largest height difference %g\n", diff);
  }
  std::error_code ec;
  std::filesystem::remove_all(base, ec);
  return 0;
}
