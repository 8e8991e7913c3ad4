// Benchmark of the wave model: one wave condition on a plane beach of
// 500 x 500 cells (the whole WAVE_MODEL call: set-up, the condition and its
// wave field file), once on each thread count asked for (by default one
// thread and all cores), each in a fresh process, in a temporary directory.
// Prints the wall time, the grid points per second, the peak resident
// memory, the heights along the centre row and the largest difference of
// the heights from those of the first run.
//
//   qel_bench_wave_beach [THREADS...]    runs on 1 and on all cores, or on the counts given
//   qel_bench_wave_beach --run N DIR     one run on N threads (used by the above)
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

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
#include "wave/wave_model.h"

namespace W = WAVE_MODEL_DATA;

namespace {

// One run in this process: writes the case, calls the wave model, writes the
// heights to heights.bin.
int run(int threads, const std::string& dir) {
  auto beach = qel::test::benchmark_beach();
  beach.options = "1 0 0 0 0 0 0 0 0 0 1.0 0.0 0.5 0.3 0 0 0 0 0 0 0 0 " + std::to_string(threads) + " 0 0\n";
  std::filesystem::current_path(dir);
  qel::test::write_beach_case("", beach);
  qel::parallel_start();
  STEER_DATA::run_mode = 1;
  RUN_DATA::run_args = {"case.sim"};
  RUN_DATA::diag_file = "QEL_DIAG.txt";
  std::FILE* quiet = std::freopen("console.txt", "w", stdout);
  const auto t0 = std::chrono::steady_clock::now();
  WAVE_MODEL();
  const double seconds = std::chrono::duration<double>(std::chrono::steady_clock::now() - t0).count();
  std::fflush(stdout);
  (void)quiet;
  std::ofstream out("heights.bin", std::ios::binary);
  for (int j = 1; j <= W::nj; ++j)
    for (int i = 1; i <= W::ni; ++i) {
      const float h = W::hsig(i, j);
      out.write(reinterpret_cast<const char*>(&h), sizeof h);
    }
  std::ofstream("seconds.txt") << seconds << "\n" << W::nfreq << " " << (W::ith2 - W::ith1 + 1) << "\n";
  return 0;
}

long peak_memory_kb_of_children() {
  rusage usage{};
  getrusage(RUSAGE_CHILDREN, &usage);
  return usage.ru_maxrss;
}

struct Result {
  double seconds = 0.0;
  long memory_kb = 0;
  int nfreq = 0, nbins = 0;
  std::vector<float> h;
};

Result child(const char* self, int threads, const std::string& dir) {
  std::filesystem::create_directories(dir);
  const pid_t pid = fork();
  if (pid == 0) {
    const std::string n = std::to_string(threads);
    execl(self, self, "--run", n.c_str(), dir.c_str(), static_cast<char*>(nullptr));
    std::_Exit(127);
  }
  int status = 0;
  waitpid(pid, &status, 0);
  Result r;
  r.memory_kb = peak_memory_kb_of_children();
  std::ifstream t(dir + "/seconds.txt");
  t >> r.seconds >> r.nfreq >> r.nbins;
  std::ifstream in(dir + "/heights.bin", std::ios::binary);
  float v;
  while (in.read(reinterpret_cast<char*>(&v), sizeof v)) r.h.push_back(v);
  return r;
}

}  // namespace

int main(int argc, char** argv) {
  if (argc >= 4 && std::string(argv[1]) == "--run") return run(std::atoi(argv[2]), argv[3]);
  const auto base = std::filesystem::temp_directory_path() / ("qel_bench_wave_" + std::to_string(getpid()));
  std::vector<int> counts;
  for (int k = 1; k < argc; ++k) counts.push_back(std::max(1, std::atoi(argv[k])));
  if (counts.empty()) counts = {1, qel::parallel_max_threads()};
  std::printf("Plane beach: 500 x 500 cells of 10 m, 10 m to 2 m deep, JONSWAP Hs 1 m, Tp 10 s, gamma 3.3\n");
  std::vector<Result> results;
  for (int threads : counts) {
    Result r = child(argv[0], threads, (base / ("t" + std::to_string(threads))).string());
    std::printf("\n%d thread(s): %.2f s, %.0f grid points/s, peak memory %.0f MB, %d frequencies x %d bins marched\n",
                threads, r.seconds, 250000.0 / r.seconds, r.memory_kb / 1024.0, r.nfreq, r.nbins);
    if (r.h.size() == 250000u) {
      std::printf("  Hs along the centre row:");
      for (int i = 1; i <= 500; i += 25) std::printf(" %d:%.3f", i, r.h[static_cast<std::size_t>(249 * 500 + i - 1)]);
      std::printf(" 500:%.3f\n", r.h[static_cast<std::size_t>(249 * 500 + 499)]);
    }
    results.push_back(std::move(r));
  }
  for (std::size_t k = 1; k < results.size(); ++k) {
    double diff = 0.0;
    if (results[0].h.size() == results[k].h.size() && !results[0].h.empty())
      for (std::size_t q = 0; q < results[0].h.size(); ++q)
        diff = std::max(diff, static_cast<double>(std::fabs(results[0].h[q] - results[k].h[q])));
    else
      diff = -1.0;
    std::printf("\nLargest difference of the heights between %d and %d threads: %g\n", counts[0], counts[k], diff);
  }
  std::error_code ec;
  std::filesystem::remove_all(base, ec);
  return 0;
}
