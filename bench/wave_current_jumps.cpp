// Benchmark of the march's jumps over deep columns on a current: runs of the
// qel program at one thread, each in a fresh process and directory, timed by
// the CPU seconds of the child (user and system) and the wall clock.
//
//   Deep grid: 200 x 64 cells of 10 m, a plane bed from 40 m (column 1) to
//   26 m (column 200); one JONSWAP record of 25 frequencies from 0.04 to
//   0.5 Hz, 35 bins, Hs 1 m, Tp 6 s, gamma 3.3, wind 8 m/s along x; a uniform
//   current of -0.5 m/s along x, of 0.02 m/s and of 0.5 m/s across the waves.
//   Coupled tidal bay, its first 3 hours: a flow grid of 150 x 30 cells of
//   100 m, 40 m deep at the mouth (west) to 15 m at the head, M2 of 1 m on the
//   mouth, steps of 300 s, ramp 1 h, Manning 0.025; a wave grid of 300 x 60
//   cells of 50 m over it, JONSWAP 1.5 m, 7 s, wind 8 m/s, steered hourly
//   (4 wave runs). The flow alone is run too: the difference is the wave
//   model's share.
//
// Given more programs (built with other rules for the jumps), every case runs
// on each, one after the other, and the largest difference of the deep grid's
// heights from those of the last program (the reference) is printed. Each
// case runs three times on each program in turn; the least time counts (the
// machine may be loaded).
//
//   qel_bench_wave_current_jumps QEL [OTHER_QEL...] [REFERENCE_QEL]
//
// Build: cmake --build <dir> --target qel_bench_wave_current_jumps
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
#include <sstream>
#include <string>
#include <vector>

#include "io/xmdf.h"
#include "support/wave_cases.h"

namespace fs = std::filesystem;

namespace {

struct Timing {
  double cpu = 0.0, wall = 0.0;
  int status = -1;
};

double cpu_of_children() {
  rusage u{};
  getrusage(RUSAGE_CHILDREN, &u);
  return static_cast<double>(u.ru_utime.tv_sec + u.ru_stime.tv_sec) +
         1e-6 * static_cast<double>(u.ru_utime.tv_usec + u.ru_stime.tv_usec);
}

// Runs program with one argument in dir, its output into console.txt.
Timing run(const std::string& program, const std::string& arg, const fs::path& dir) {
  Timing t;
  const double cpu0 = cpu_of_children();
  const auto t0 = std::chrono::steady_clock::now();
  std::fflush(stdout);  // nothing of the parent's buffer goes out twice
  const pid_t pid = fork();
  if (pid == 0) {
    if (chdir(dir.c_str()) != 0) std::_Exit(127);
    if (!std::freopen("console.txt", "w", stdout)) std::_Exit(127);
    setenv("OMP_NUM_THREADS", "1", 1);
    execl(program.c_str(), program.c_str(), arg.c_str(), static_cast<char*>(nullptr));
    std::_Exit(127);
  }
  int status = 0;
  waitpid(pid, &status, 0);
  t.wall = std::chrono::duration<double>(std::chrono::steady_clock::now() - t0).count();
  t.cpu = cpu_of_children() - cpu0;
  t.status = WIFEXITED(status) ? WEXITSTATUS(status) : -1;
  return t;
}

std::vector<float> heights(const fs::path& file) {
  std::vector<float> v;
  hid_t fid = -1, gid = -1;
  if (xmdf::open_file(file.string(), true, fid) < 0) return v;
  if (xmdf::open_group(fid, "Dataset/Height", gid) >= 0) {
    int n = 0;
    xmdf::num_values(gid, n);
    v.resize(static_cast<std::size_t>(n));
    if (xmdf::read_scalar_timestep(gid, 1, n, v.data()) < 0) v.clear();
    xmdf::close_group(gid);
  }
  xmdf::close_file(fid);
  return v;
}

void deep_case(const fs::path& dir, float u, float v) {
  fs::create_directories(dir);
  qel::test::write_beach_case(dir.string() + "/", qel::test::deep_current_case(200, u, v, 1));
}

void bay_case(const fs::path& dir, bool waves) {
  fs::create_directories(dir);
  constexpr int ni = 150, nj = 30;
  std::ofstream tel(dir / "bay.tel");
  tel << "Tidal bay benchmark\n0.0 0.0 0.0 " << ni * nj << "\n";
  for (int j = 1; j <= nj; ++j)
    for (int i = 1; i <= ni; ++i) {
      const int id = i + ni * (j - 1);
      const int n = j < nj ? id + ni : 0, e = i < ni ? id + 1 : 0, s = j > 1 ? id - ni : 0, w = i > 1 ? id - 1 : 0;
      tel << id << ' ' << 100 * i - 50 << ".0 " << 100 * j - 50 << ".0 100.0 100.0 " << n << " 0 " << e << " 0 " << s
          << " 0 " << w << " 0 " << 40.0 - 25.0 * (i - 1) / (ni - 1) << "\n";
    }
  std::ofstream bid(dir / "bay.bid");
  bid << "1\n" << nj << "\n";
  for (int j = 1; j <= nj; ++j) bid << 1 + ni * (j - 1) << (j % 8 == 0 || j == nj ? "\n" : " ");
  std::ofstream(dir / "bay.qelcards")
      << "STARTING_DATE_TIME 2011-07-21 00:00:00\nHYDRO_TIMESTEP 300 sec\nDURATION_RUN 3 hrs\n"
         "DURATION_RAMP 1 hrs\nMANNINGS_N_CONSTANT 0.025\nNUM_THREADS 1\n"
      << (waves ? "WAVE_SIM_FILE case.sim\nSTEERING_INTERVAL 1 hrs\n" : "")
      << "BOUNDARY_BEGIN\n  CELLSTRING bay.bid 1\n  WSE_BEGIN\n    WSE_CONSTITUENTS TIDAL\n  WSE_END\n"
         "  TIDAL_CONSTITUENTS_BEGIN\n    CONSTITUENT M2 1.0 0.0\n  TIDAL_CONSTITUENTS_END\nBOUNDARY_END\n"
         "END_PARAMETERS\n";
  if (!waves) return;
  qel::test::BeachCase b;
  b.ni = 300;
  b.nj = 60;
  b.dx = 50.0f;
  b.depth_offshore = 40.0f;
  b.depth_shore = 15.0f;
  b.hs = 1.5f;
  b.tp = 7.0f;
  b.nfreq = 25;
  b.fmax = 0.5f;
  b.wind_speed = 8.0f;
  b.options = "0 1 0 0 0 0 0 0 0 0 1.0 0.0 0.5 0.3 0 0 0 0 0 0 0 0 1 0 0\n";
  qel::test::write_beach_case(dir.string() + "/", b);
}

constexpr int repeats = 3;

// The least CPU and wall times of the runs (a failed run marks the case).
void keep_least(Timing& best, const Timing& t) {
  if (best.status == -1) {
    best = t;
    return;
  }
  best.cpu = std::min(best.cpu, t.cpu);
  best.wall = std::min(best.wall, t.wall);
  if (t.status != 0) best.status = t.status;
}

double largest_relative(const std::vector<float>& a, const std::vector<float>& b) {
  if (a.size() != b.size() || a.empty()) return -1.0;
  double d = 0.0;
  for (std::size_t k = 0; k < a.size(); ++k)
    if (b[k] > 1e-3f) d = std::max(d, std::fabs(static_cast<double>(a[k]) / b[k] - 1.0));
  return d;
}

}  // namespace

int main(int argc, char** argv) {
  if (argc < 2) {
    std::fprintf(stderr, "usage: %s QEL [OTHER_QEL...] [REFERENCE_QEL]\n", argv[0]);
    return 2;
  }
  std::vector<std::string> programs;
  for (int k = 1; k < argc; ++k) programs.push_back(fs::absolute(argv[k]).string());
  const fs::path base = fs::temp_directory_path() / ("qel_bench_jumps_" + std::to_string(getpid()));
  std::printf("One thread; CPU seconds of each run (wall seconds in brackets)%s\n",
              programs.size() > 1 ? "; the programs in turn, the reference last" : "");
  struct Deep {
    const char* what;
    float u, v;
  };
  for (const Deep& c : {Deep{"uniform -0.5 m/s along x", -0.5f, 0.0f}, Deep{"0.02 m/s across the waves", 0.0f, 0.02f},
                        Deep{"0.5 m/s across the waves", 0.0f, 0.5f}}) {
    std::printf("\nDeep grid 200 x 64, %s:", c.what);
    std::vector<std::vector<float>> h(programs.size());
    std::vector<Timing> best(programs.size());
    for (int repeat = 0; repeat < repeats; ++repeat)
      for (std::size_t p = 0; p < programs.size(); ++p) {
        const fs::path dir = base / ("deep" + std::to_string(p));
        deep_case(dir, c.u, c.v);
        keep_least(best[p], run(programs[p], "case.sim", dir));
        h[p] = heights(dir / "spectra_out.h5");
        fs::remove_all(dir);
      }
    for (const Timing& t : best) std::printf("  %.2f s (%.2f s)%s", t.cpu, t.wall, t.status == 0 ? "" : " FAILED");
    for (std::size_t p = 0; p + 1 < h.size(); ++p)
      std::printf("\n  largest difference of the heights of program %zu from the reference: %.2f %%", p + 1,
                  100.0 * largest_relative(h[p], h.back()));
    std::printf("\n");
  }
  for (bool waves : {true, false}) {
    std::printf("\nCoupled tidal bay, first 3 h, %s:", waves ? "flow and waves" : "flow alone");
    // The flow alone does not depend on the rule: the first program only.
    const std::size_t count = waves ? programs.size() : 1;
    std::vector<Timing> best(count);
    for (int repeat = 0; repeat < repeats; ++repeat)
      for (std::size_t p = 0; p < count; ++p) {
        const fs::path dir = base / ("bay" + std::to_string(p));
        bay_case(dir, waves);
        keep_least(best[p], run(programs[p], "bay.qelcards", dir));
        fs::remove_all(dir);
      }
    for (const Timing& t : best) std::printf("  %.2f s (%.2f s)%s", t.cpu, t.wall, t.status == 0 ? "" : " FAILED");
    std::printf("\n");
  }
  std::error_code ec;
  fs::remove_all(base, ec);
  return 0;
}
