// Benchmark of the wave model: one wave condition (the whole WAVE_MODEL call:
// set-up, the condition and its wave field file), once on each thread count
// asked for (by default one thread and all cores), each in a fresh process,
// in a temporary directory. Prints the wall time, the grid points per
// second, the peak resident memory, the heights along the centre row and the
// largest difference of the heights from those of the first run. The
// conditions:
//   beach  a plane beach of 500 x 500 cells of 10 m, 10 m to 2 m deep, a
//          JONSWAP record of Hs 1 m, Tp 10 s (the default);
//   calm   a sea raised from calm by 15 m/s along x, written from the wind
//          alone, over 20 km of flat bed 20 m deep in 400 x 64 cells of 50 m,
//          30 frequencies to 1 Hz, with the nonlinear transfer;
//   given  a sea of 0.5 m, 4 s (cos^4) given in the record under 20 m/s
//          along x, on the same bed, 25 frequencies to 0.5 Hz, with the
//          transfer.
//
//   qel_bench_wave_beach [CASE] [THREADS...]   runs on 1 and on all cores, or on the counts given
//   qel_bench_wave_beach --run CASE N DIR      one run on N threads (used by the above)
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

// The condition of a case name, on `threads` threads.
qel::test::BeachCase condition(const std::string& name, int threads) {
  auto beach = qel::test::benchmark_beach();
  beach.options = "1 0 0 0 0 0 0 0 0 0 1.0 0.0 0.5 0.3 0 0 0 0 0 0 0 0 " + std::to_string(threads) + " 0 0\n";
  if (name == "beach") return beach;
  qel::test::BeachCase sea;
  sea.ni = 400;
  sea.nj = 64;
  sea.dx = 50.0f;
  sea.depth_offshore = sea.depth_shore = 20.0f;
  sea.options = "0 0 0 0 0 0 0 0 0 0 0.0 0.0 0.5 0.3 0 1 0 0 0 0 0 0 " + std::to_string(threads) + " 0 0\n";
  if (name == "calm") {
    sea.hs = 0.0f;
    sea.nfreq = 30;
    sea.fmax = 1.0f;
    sea.wind_speed = 15.0f;
  } else {
    sea.hs = 0.5f;
    sea.tp = 4.0f;
    sea.spreading = 4.0f;
    sea.nfreq = 25;
    sea.fmax = 0.5f;
    sea.wind_speed = 20.0f;
  }
  return sea;
}

// A record written from the wind alone gives no peak frequency.
void wind_alone(const qel::test::BeachCase& sea) {
  std::ifstream in("spectra.eng");
  std::vector<std::string> lines;
  for (std::string line; std::getline(in, line);) lines.push_back(line);
  in.close();
  lines[2] = "1 " + std::to_string(sea.wind_speed) + " 0 0 0";
  std::ofstream out("spectra.eng");
  for (const auto& line : lines) out << line << "\n";
}

// One run in this process: writes the case, calls the wave model, writes the
// heights to heights.bin.
int run(const std::string& name, int threads, const std::string& dir) {
  const auto beach = condition(name, threads);
  std::filesystem::current_path(dir);
  qel::test::write_beach_case("", beach);
  if (name == "calm") wind_alone(beach);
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

Result child(const char* self, const std::string& name, int threads, const std::string& dir) {
  std::filesystem::create_directories(dir);
  const pid_t pid = fork();
  if (pid == 0) {
    const std::string n = std::to_string(threads);
    execl(self, self, "--run", name.c_str(), n.c_str(), dir.c_str(), static_cast<char*>(nullptr));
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
  if (argc >= 5 && std::string(argv[1]) == "--run") return run(argv[2], std::atoi(argv[3]), argv[4]);
  const auto base = std::filesystem::temp_directory_path() / ("qel_bench_wave_" + std::to_string(getpid()));
  int first = 1;
  std::string name = "beach";
  if (argc > 1 && (std::string(argv[1]) == "calm" || std::string(argv[1]) == "given" || std::string(argv[1]) == "beach"))
    name = argv[first++];
  std::vector<int> counts;
  for (int k = first; k < argc; ++k) counts.push_back(std::max(1, std::atoi(argv[k])));
  if (counts.empty()) counts = {1, qel::parallel_max_threads()};
  const auto shape = condition(name, 1);
  const int ni = shape.ni, nj = shape.nj;
  if (name == "beach") std::printf("Plane beach: 500 x 500 cells of 10 m, 10 m to 2 m deep, JONSWAP Hs 1 m, Tp 10 s, gamma 3.3\n");
  if (name == "calm") std::printf("Calm start: 15 m/s over 400 x 64 cells of 50 m, 20 m deep, 30 frequencies to 1 Hz, transfer\n");
  if (name == "given") std::printf("Given sea: Hs 0.5 m, Tp 4 s under 20 m/s over 400 x 64 cells of 50 m, 20 m deep, transfer\n");
  std::vector<Result> results;
  for (int threads : counts) {
    Result r = child(argv[0], name, threads, (base / ("t" + std::to_string(threads))).string());
    const double points = static_cast<double>(ni) * nj;
    std::printf("\n%d thread(s): %.2f s, %.0f grid points/s, peak memory %.0f MB, %d frequencies x %d bins marched\n",
                threads, r.seconds, points / r.seconds, r.memory_kb / 1024.0, r.nfreq, r.nbins);
    if (r.h.size() == static_cast<std::size_t>(points)) {
      const std::size_t row = static_cast<std::size_t>(nj / 2 - 1) * static_cast<std::size_t>(ni);
      std::printf("  Hs along the centre row:");
      for (int i = 1; i <= ni; i += ni / 20) std::printf(" %d:%.3f", i, r.h[row + static_cast<std::size_t>(i - 1)]);
      std::printf(" %d:%.3f\n", ni, r.h[row + static_cast<std::size_t>(ni - 1)]);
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
